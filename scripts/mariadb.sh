#!/usr/bin/env bash
# Throwaway MariaDB servers on loopback, each under .run/mariadb/NAME, never touching a system
# MariaDB. Every server accepts the user "monitor" (password "monitor") from 127.0.0.1.
#
#   mariadb.sh start NAME PORT [CERT]
#                                start (or keep running) server NAME on 127.0.0.1:PORT; with
#                                CERT (a name from scripts/tls-certs.sh: server, elsewhere) it
#                                offers TLS with that certificate, signed by the test CA
#   mariadb.sh stop NAME         stop server NAME (nothing happens when it is not running)
#   mariadb.sh stop-all          stop every server of the project
#   mariadb.sh status NAME       exit status 0 when server NAME is running
#   mariadb.sh client NAME ...   run the mariadb client against server NAME, as root
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
base="$root/.run/mariadb"
mkdir -p "$base"

as_user=()
if [ "$(id -u)" -eq 0 ]; then as_user=(--user=root); fi

template() {
  # One initialized data folder is copied for every new server: initializing takes seconds.
  local t="$base/.template"
  if [ ! -f "$t/.ready" ]; then
    rm -rf "$t.tmp" && mkdir -p "$t.tmp"
    mariadb-install-db --no-defaults --datadir="$t.tmp" "${as_user[@]}" \
      --auth-root-authentication-method=normal --skip-test-db >"$base/.template.log" 2>&1
    touch "$t.tmp/.ready"
    rm -rf "$t" && mv "$t.tmp" "$t"
  fi
  echo "$t"
}

running() {
  local pidfile="$base/$1/mariadbd.pid"
  [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null
}

start() {
  local name=$1 port=$2 cert=${3:-} dir="$base/$1"
  if running "$name"; then return 0; fi
  if [ ! -f "$dir/data/.ready" ]; then
    local t; t=$(template)
    rm -rf "$dir" && mkdir -p "$dir" && cp -a "$t" "$dir/data"
  fi
  cat >"$dir/init.sql" <<SQL
CREATE USER IF NOT EXISTS 'monitor'@'127.0.0.1' IDENTIFIED BY 'monitor';
CREATE USER IF NOT EXISTS 'monitor'@'localhost' IDENTIFIED BY 'monitor';
GRANT ALL PRIVILEGES ON *.* TO 'monitor'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO 'monitor'@'localhost' WITH GRANT OPTION;
SQL
  local tls=()
  if [ -n "$cert" ]; then
    local certs; certs=$("$root/scripts/tls-certs.sh")
    tls=(--ssl-ca="$certs/ca.pem" --ssl-cert="$certs/$cert.pem" --ssl-key="$certs/$cert.key")
  fi
  rm -f "$dir/mysqld.sock"
  mariadbd --no-defaults "${as_user[@]}" --datadir="$dir/data" --port="$port" \
    --bind-address=127.0.0.1 --socket="$dir/mysqld.sock" --pid-file="$dir/mariadbd.pid" \
    --log-error="$dir/error.log" --init-file="$dir/init.sql" --skip-name-resolve \
    --innodb-buffer-pool-size=64M --innodb-log-file-size=16M --innodb-flush-log-at-trx-commit=2 \
    --max-connections=500 --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
    "${tls[@]}" </dev/null >/dev/null 2>&1 9>&- &
  for _ in $(seq 1 300); do
    if mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -uroot ping >/dev/null 2>&1 \
       && mariadb --no-defaults -h127.0.0.1 -P"$port" -umonitor -pmonitor -e 'select 1' >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
  echo "mariadb server $name did not start; see $dir/error.log" >&2
  tail -n 20 "$dir/error.log" >&2 || true
  return 1
}

stop() {
  local name=$1 pidfile="$base/$1/mariadbd.pid"
  running "$name" || return 0
  local pid; pid=$(cat "$pidfile")
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

locked() {
  # Test processes run in parallel and may ask for the same server at once.
  local name=$1; shift
  mkdir -p "$base/$name"
  exec 9>"$base/$name.lock"
  flock 9
  "$@"
}

case "${1:-}" in
  start) locked "$2" start "$2" "$3" "${4:-}" ;;
  stop) locked "$2" stop "$2" ;;
  stop-all)
    for d in "$base"/*/; do [ -d "$d" ] && (locked "$(basename "$d")" stop "$(basename "$d")"); done ;;
  status) running "$2" ;;
  client) name=$2; shift 2
    exec mariadb --no-defaults --socket="$base/$name/mysqld.sock" -uroot "$@" ;;
  *) echo "usage: $0 start NAME PORT [CERT] | stop NAME | stop-all | client NAME [args]" >&2; exit 2 ;;
esac
