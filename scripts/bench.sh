#!/usr/bin/env bash
# Builds the project and runs the order import benchmark (1,000 online orders of three items)
# against the shared test servers, printing its figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
"$root/scripts/mariadb.sh" start local 33061
"$root/scripts/mariadb.sh" start online 33062
exec "$root/build/monitor_bench"
