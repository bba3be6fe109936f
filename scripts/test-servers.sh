# Sourced by the test scripts (after `root` is set): starts the two shared MariaDB test servers
# that are not running yet, on 127.0.0.1 at 33061/33062 moved by MONITOR_TEST_PORT_OFFSET, and
# stops on request only the ones it started (a developer's servers are left running).
started_servers=()

start_test_servers() {
  local offset=${MONITOR_TEST_PORT_OFFSET:-0} server
  for server in "local $((33061 + offset))" "online $((33062 + offset))"; do
    set -- $server
    if ! "$root/scripts/mariadb.sh" status "$1"; then
      "$root/scripts/mariadb.sh" start "$1" "$2"
      started_servers+=("$1")
    fi
  done
}

stop_started_servers() {
  local s
  for s in "${started_servers[@]}"; do "$root/scripts/mariadb.sh" stop "$s"; done
}
