#!/usr/bin/env bash
# The MSI: its tables as msiinfo reads them, then installed and removed with Wine's msiexec. The
# service is registered on install and removed on uninstall; an edited MONITOR.INI survives the
# uninstall. Usage: msi-under-wine.sh MonitorPedidoCozimar.msi
set -euo pipefail
msi=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wineprefix}
export WINEDEBUG=-all
wine=/usr/lib/wine/wine64
installed="$WINEPREFIX/drive_c/Program Files/VELMORA"
key='HKLM\System\CurrentControlSet\Services\cadMonitorCozimar'

fail() { echo "FAIL: $*" >&2; exit 1; }
row() { msiinfo export "$msi" "$1" | tail -n +4 | tr -d '\r' | tr '\t' '|'; }

echo "== the tables"
[ "$(row ServiceInstall)" = "Service|cadMonitorCozimar|VELMORA - Monitor Cozimar|16|2|1|VELMORA|||||Exe|" ] ||
  fail "ServiceInstall: $(row ServiceInstall)"
# Stop on install and uninstall (2 + 32), remove on uninstall (128), waiting.
[ "$(row ServiceControl)" = "Service|cadMonitorCozimar|162||1|Exe" ] || fail "ServiceControl: $(row ServiceControl)"
# 64-bit (256); MONITOR.INI also permanent (16) and never overwritten (128).
row Component | grep -q '^Exe|.*|INSTALLDIR|256||Exe$' || fail "Component: $(row Component)"
row Component | grep -q '^Ini|.*|INSTALLDIR|400||Ini$' || fail "Component: $(row Component)"
row Directory | grep -q '^INSTALLDIR|ProgramFiles64Folder|VELMORA$' || fail "Directory: $(row Directory)"

/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -w 2>/dev/null || true
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
rm -rf "$installed"

echo "== install"
timeout 120 "$wine" msiexec /i "$(printf 'Z:%s' "${msi//\//\\}")" /qn || fail "msiexec /i"
[ -f "$installed/MonitorPedidoCozimar.exe" ] || fail "no executable in $installed"
grep -q '^\[MONITORECOMERCE\]' "$installed/MONITOR.INI" || fail "no MONITOR.INI in $installed"
registry=$("$wine" reg query "$key" 2>/dev/null | tr -d '\r') || fail "the service is not registered"
grep -q 'DisplayName.*VELMORA - Monitor Cozimar' <<<"$registry" || fail "display name: $registry"
grep -q 'Group.*VELMORA' <<<"$registry" || fail "load order group: $registry"
grep -q 'Start.*0x2' <<<"$registry" || fail "start type: $registry"
grep -qi 'ImagePath.*Program Files\\VELMORA\\MonitorPedidoCozimar.exe' <<<"$registry" ||
  fail "image path: $registry"
out=$(timeout 60 "$wine" "$installed/MonitorPedidoCozimar.exe" --version 2>&1 | tr -d '\r')
[[ "$out" == "MonitorPedidoCozimar "* ]] || fail "the installed executable printed: $out"

echo "== uninstall keeps an edited MONITOR.INI"
printf '; edited\r\n' >>"$installed/MONITOR.INI"
timeout 120 "$wine" msiexec /x "$(printf 'Z:%s' "${msi//\//\\}")" /qn || fail "msiexec /x"
[ ! -f "$installed/MonitorPedidoCozimar.exe" ] || fail "the executable is still there"
grep -q '^; edited' "$installed/MONITOR.INI" || fail "MONITOR.INI is gone or replaced"
"$wine" reg query "$key" >/dev/null 2>&1 && fail "the service is still registered"
rm -rf "$installed"
echo "PASS"
