#!/usr/bin/env bash
# Builds the project and runs a benchmark against the test servers, printing its figures:
#   bench.sh [import]   the order import (1,000 online orders of three items)
#   bench.sh idle       the idle cycle of a store with 1,000,000 items of history, without and
#                       with the index advice of /CHECK (loads the history: a few minutes)
#   bench.sh backlog    the service executable from a cold start against backlogs (orders,
#                       sign-ups, products) on servers of its own, then orders placed while
#                       products are published (about 15 minutes; sizes from BENCH_* variables,
#                       see README)
#   bench.sh wan [COMMIT]
#                       the service executable behind a proxy delaying the online link, this
#                       build and the build of COMMIT (default 295435a; "none" skips it), which
#                       is built once into .run/bench-base/COMMIT from a temporary worktree
# MONITOR_TEST_PORT_OFFSET moves the servers' ports, as for the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
offset=${MONITOR_TEST_PORT_OFFSET:-0}
modo=${1:-import}

# The temporary worktree of a baseline build, removed however the script ends.
tmp=""
limpa() {
  if [ -n "$tmp" ]; then
    git -C "$root" worktree remove --force "$tmp/src" >/dev/null 2>&1 || true
    rm -rf "$tmp"
    git -C "$root" worktree prune
  fi
}
trap limpa EXIT
# Sets `outra` to the executable of commit $1, built Release without the tests (once).
baseline() {
  local commit dir
  commit=$(git -C "$root" rev-parse --short=12 "$1^{commit}")
  dir="$root/.run/bench-base/$commit"
  if [ ! -x "$dir/MonitorPedidoCozimar" ]; then
    tmp=$(mktemp -d)
    git -C "$root" worktree add --detach "$tmp/src" "$commit" >/dev/null 2>&1
    cmake -S "$tmp/src" -B "$tmp/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMONITOR_TESTS=OFF \
      >/dev/null
    cmake --build "$tmp/build" --target MonitorPedidoCozimar -j "$(nproc)" >/dev/null
    mkdir -p "$dir"
    cp "$tmp/build/MonitorPedidoCozimar" "$dir/"
    limpa
    tmp=""
  fi
  outra="$dir/MonitorPedidoCozimar"
}

"$root/scripts/build.sh"
case "$modo" in
  import | idle)
    "$root/scripts/mariadb.sh" start local $((33061 + offset))
    "$root/scripts/mariadb.sh" start online $((33062 + offset))
    exec "$root/build/monitor_bench" "$modo" ;;
  backlog)
    # Servers of its own, started and stopped by the benchmark.
    exec "$root/build/monitor_bench" backlog ;;
  wan)
    base=${2:-295435a}
    outra=""
    if [ "$base" != none ]; then baseline "$base"; fi
    "$root/build/monitor_bench" wan "$outra" ;;
  *) echo "usage: $0 [import | idle | backlog | wan [COMMIT | none]]" >&2; exit 2 ;;
esac
