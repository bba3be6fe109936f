#!/usr/bin/env bash
# The soak: builds the project and runs the service for SECONDS (default 90) against two MariaDB
# servers of its own (soak-local, soak-online on 127.0.0.1:33171/33172, moved by
# MONITOR_TEST_PORT_OFFSET) while orders and sign-ups keep arriving and faults hit the service and
# both servers; then lets the backlog drain, checks the invariants and prints a summary.
# Exit status 0 when every invariant holds, 1 when any is broken, 2 when the soak itself failed.
# With "edicoes" the ERP's staff also edit the rows the service pushes (and a few poison rows are
# refused online): no row marked sent may differ online, nothing may stay pending unreported.
# With "backlog" the online server holds 5,000 pending orders before the service first starts.
#
#   scripts/soak.sh [SECONDS [SEED [edicoes] [backlog]]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
# The soak stops its servers itself; this covers an interrupted run.
trap '"$root/scripts/mariadb.sh" stop soak-local; "$root/scripts/mariadb.sh" stop soak-online' EXIT
"$root/build/monitor_soak" "$@"
