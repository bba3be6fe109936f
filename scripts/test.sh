#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds, starts the two shared MariaDB test
# servers on loopback and runs every test (tests that stop a server start private ones). Then,
# one function a pass:
#   sanitize_pass  every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer
#                  (build-sanitize/);
#   thread_pass    the whole tree built by Clang with its lock checks as errors, and the tests
#                  that start threads run under ThreadSanitizer (build-thread/);
#   release_pass   the release executable as the package builds it (build-release/): no warning,
#                  and no fault-injection code in it;
#   then the Windows build, cross-built and tested under Wine (scripts/test-windows.sh).
# Every build here turns warnings into errors. MONITOR_SANITIZE_PASS=0, MONITOR_THREAD_PASS=0,
# MONITOR_RELEASE_PASS=0 and MONITOR_WINDOWS_PASS=0 skip a pass.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install.sh"
"$root/scripts/build.sh" -DMONITOR_WERROR=ON
. "$root/scripts/test-servers.sh"
start_test_servers
trap stop_started_servers EXIT

# run_suite TITLE BUILD_DIR [CTEST_ARGS...]
run_suite() {
  echo "== $1"
  local dir=$2
  shift 2
  (cd "$dir" && ctest --output-on-failure --timeout 300 -j 4 "$@")
}

configure() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja -DMONITOR_WERROR=ON "$@" >/dev/null
}

sanitize_pass() {
  configure "$root/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMONITOR_SANITIZE=ON
  cmake --build "$root/build-sanitize" -j "$(nproc)"
  # Leaks are checked too; a sanitizer report fails the test that caused it.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite "tests under AddressSanitizer and UndefinedBehaviorSanitizer" "$root/build-sanitize"
}

# Clang checks every GUARDED_BY and REQUIRES while compiling the whole tree; the same build runs
# the tests of the service host, the processes, the cycle and the data layer under
# ThreadSanitizer, the ones where more than one thread touches shared state.
thread_pass() {
  configure "$root/build-thread" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMONITOR_TSAN=ON
  cmake --build "$root/build-thread" -j "$(nproc)"
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    run_suite "threaded tests under ThreadSanitizer" "$root/build-thread" \
    -R '^(ServiceApplication|MessageLoop|ServicoProcesso|ProcessoMorto|Resumo|Sincroniza|Dataset|Tls|RecebePedidosFalha)|^RecebePedidosTest\.FailedDuplicateCheck'
}

release_pass() {
  echo "== release executable"
  configure "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DMONITOR_TESTS=OFF
  cmake --build "$root/build-release" -j "$(nproc)" --target MonitorPedidoCozimar
  local exe="$root/build-release/MonitorPedidoCozimar"
  if nm -C "$exe" | grep -E 'ArmFault|SinceArm|CountStatement|ConnectFault|FaultAction' ||
    grep -a -q '(injected)' "$exe"; then
    echo "the release executable carries fault-injection code" >&2
    return 1
  fi
}

run_suite "tests" "$root/build"
if [ "${MONITOR_SANITIZE_PASS:-1}" != 0 ]; then sanitize_pass; fi
if [ "${MONITOR_THREAD_PASS:-1}" != 0 ]; then thread_pass; fi
if [ "${MONITOR_RELEASE_PASS:-1}" != 0 ]; then release_pass; fi
# Windows: cross-built, tested under Wine (unit tests, the service, the MSI).
if [ "${MONITOR_WINDOWS_PASS:-1}" != 0 ]; then "$root/scripts/test-windows.sh"; fi
