#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds, starts the two shared MariaDB test
# servers on loopback and runs every test (tests that stop a server start private ones).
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
cd "$root/build"
ctest --output-on-failure --timeout 300 -j 4
