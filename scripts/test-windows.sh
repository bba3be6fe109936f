#!/usr/bin/env bash
# The Windows tests under Wine: builds the Windows executable, its unit tests and the MSI
# and the private Wine prefix (scripts/build-windows.sh), starts the two MariaDB test servers
# when they are not running, and runs with ctest the unit tests under wine64, the service under
# Wine's service manager and the MSI with Wine's msiexec. Headless: no display is needed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-windows"
"$root/scripts/build-windows.sh"

export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY

. "$root/scripts/test-servers.sh"
start_test_servers
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  stop_started_servers
}
trap cleanup EXIT

echo "== Windows tests under Wine"
# One Wine session for the unit tests: each test then starts in a fraction of a second. The
# service and MSI tests make sessions of their own, one after the other.
/usr/lib/wine/wineserver -p
# The session's first process starts Wine's own services, which keep its output open: not ctest's.
/usr/lib/wine/wine64 cmd /c exit >/dev/null 2>&1
(cd "$out/build" && ctest --output-on-failure --timeout 300 -E 'UnderWine$')
/usr/lib/wine/wineserver -k 2>/dev/null || true
(cd "$out/build" && ctest --output-on-failure --timeout 300 -R 'UnderWine$')
