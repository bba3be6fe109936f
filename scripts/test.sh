#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds, starts the two shared MariaDB test
# servers on loopback and runs every test (tests that stop a server start private ones); then
# builds again with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ and runs
# every test once more. MONITOR_SANITIZE_PASS=0 skips the second run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install.sh"
"$root/scripts/build.sh"
# Servers that were already running (a developer's) are left running afterwards.
started=()
offset=${MONITOR_TEST_PORT_OFFSET:-0}
for server in "local $((33061 + offset))" "online $((33062 + offset))"; do
  set -- $server
  if ! "$root/scripts/mariadb.sh" status "$1"; then
    "$root/scripts/mariadb.sh" start "$1" "$2"
    started+=("$1")
  fi
done
trap 'for s in "${started[@]}"; do "$root/scripts/mariadb.sh" stop "$s"; done' EXIT

run_suite() {
  echo "== $1"
  (cd "$2" && ctest --output-on-failure --timeout 300 -j 4)
}
run_suite "tests" "$root/build"

# --- Windows: cross-built, tested under Wine (unit tests, the service, the MSI) ---------------
# MONITOR_WINDOWS_PASS=0 skips it.
if [ "${MONITOR_WINDOWS_PASS:-1}" != 0 ]; then
  "$root/scripts/test-windows.sh"
fi

if [ "${MONITOR_SANITIZE_PASS:-1}" != 0 ]; then
  cmake -S "$root" -B "$root/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMONITOR_SANITIZE=ON >/dev/null
  cmake --build "$root/build-sanitize" -j "$(nproc)"
  # Leaks are checked too; a sanitizer report fails the test that caused it.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_suite "tests under AddressSanitizer and UndefinedBehaviorSanitizer" "$root/build-sanitize"
fi
