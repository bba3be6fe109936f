#!/usr/bin/env bash
# Builds the project and runs a benchmark against the test servers, printing its figures:
#   bench.sh [import]   the order import (1,000 online orders of three items)
#   bench.sh idle       the idle cycle of a store with 1,000,000 items of history, without and
#                       with the index advice of /CHECK (loads the history: a few minutes)
# MONITOR_TEST_PORT_OFFSET moves the servers' ports, as for the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
offset=${MONITOR_TEST_PORT_OFFSET:-0}
"$root/scripts/build.sh"
"$root/scripts/mariadb.sh" start local $((33061 + offset))
"$root/scripts/mariadb.sh" start online $((33062 + offset))
exec "$root/build/monitor_bench" "${1:-import}"
