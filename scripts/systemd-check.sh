#!/usr/bin/env bash
# Checks the package under a real systemd: boots a Debian 12 container with systemd as its init,
# installs the package built by scripts/package.sh, starts the service against two MariaDB
# servers of the project on the host, stops the ERP's server and then the service, and checks
# that `systemctl stop` returned within 20 s, that the service ended cleanly and that the journal
# holds the stop's event entry. Run by hand, as root; not part of the test command. The first run
# builds the container's root in /var/tmp/sd-root (a few minutes); later runs reuse it.
#
#   MONITOR_TEST_PORT_OFFSET   moves the two servers' ports, as for the tests
#   MONITOR_SD_ROOT            the container's root (default /var/tmp/sd-root)
#   MONITOR_SD_PREPARE_ONLY=1  only build the container's root
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "run as root" >&2; exit 1; }
sdroot=${MONITOR_SD_ROOT:-/var/tmp/sd-root}
offset=${MONITOR_TEST_PORT_OFFSET:-0}
local_port=$((33067 + offset))  # apart from the test servers
online_port=$((33068 + offset))
unit=cadMonitorCozimar

prepare_root() {
  [ -f "$sdroot/.monitor-ready" ] && return
  echo "== Building the container's root in $sdroot"
  apt-get install -y debootstrap systemd-container >/dev/null
  local mirror
  mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  rm -rf "$sdroot"
  debootstrap --variant=minbase bookworm "$sdroot" "$mirror" >/dev/null
  cp /etc/apt/sources.list.d/debian.sources "$sdroot/etc/apt/sources.list.d/"
  rm -f "$sdroot/etc/apt/sources.list"
  cp /etc/resolv.conf "$sdroot/etc/resolv.conf"
  for m in proc sys dev; do mount --bind "/$m" "$sdroot/$m"; done
  chroot "$sdroot" apt-get update >/dev/null
  chroot "$sdroot" apt-get install -y systemd systemd-sysv dbus >/dev/null || true
  for m in dev sys proc; do umount "$sdroot/$m"; done
  chroot "$sdroot" test -x /lib/systemd/systemd
  touch "$sdroot/.monitor-ready"
}

prepare_root
[ "${MONITOR_SD_PREPARE_ONLY:-0}" = 1 ] && exit 0

echo "== Building the package"
deb=$("$root/scripts/package.sh" 2>/dev/null | tail -n 1)
echo "$deb"
rm -f "$sdroot"/root/velmora-monitor_*.deb
cp "$deb" "$sdroot/root/"

echo "== MariaDB servers on the host: local (the ERP) on $local_port, online on $online_port"
"$root/scripts/mariadb.sh" start sd-local "$local_port"
"$root/scripts/mariadb.sh" start sd-online "$online_port"
sql() { local port=$1 db=$2; shift 2
  mariadb --no-defaults -h127.0.0.1 -P"$port" -umonitor -pmonitor "$db" "$@"; }
for target in "$local_port sd_erp local.sql" "$online_port sd_online online.sql"; do
  set -- $target
  sql "$1" "" -e "DROP DATABASE IF EXISTS $2; CREATE DATABASE $2"
  sql "$1" "$2" <"$root/sql/$3"
done

echo "== Booting the container"
log=$(mktemp /var/tmp/sd-console.XXXXXX)
setsid script -qfc "systemd-nspawn -b -D $sdroot --register=no --keep-unit" "$log" \
  </dev/null >/dev/null 2>&1 &
nspawn=""
init=""
for _ in $(seq 100); do
  # Our own nspawn: the one whose root is this folder and whose parent is not an nspawn (its
  # child is one too for a moment); the container's systemd is its child.
  for pid in $(pgrep -x systemd-nspawn); do
    parent=$(ps -o comm= -p "$(ps -o ppid= -p "$pid" | tr -d ' ')" || true)
    if [ "$parent" != systemd-nspawn ] &&
      tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -- "-D $sdroot "; then
      nspawn=$pid
    fi
  done
  [ -n "$nspawn" ] && init=$(pgrep -x -P "$nspawn" systemd | head -n 1)
  [ -n "$init" ] && break
  sleep 0.2
done
[ -n "$init" ] || { echo "the container did not boot" >&2; cat "$log" >&2; exit 1; }
c() { nsenter -t "$init" -a env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb \
  SYSTEMD_PAGER= "$@"; }
finish() {
  c apt-get purge -y velmora-monitor >/dev/null 2>&1 || true
  c systemctl poweroff >/dev/null 2>&1 || true
  for _ in $(seq 100); do kill -0 "$nspawn" 2>/dev/null || break; sleep 0.2; done
  kill -0 "$nspawn" 2>/dev/null && kill "$nspawn"
  "$root/scripts/mariadb.sh" stop sd-local
  "$root/scripts/mariadb.sh" stop sd-online
  rm -f "$log"
}
trap finish EXIT
# The manager answers once its bus is up.
for _ in $(seq 100); do c systemctl is-system-running --wait >/dev/null 2>&1 && break; sleep 0.2; done

echo "== Installing the package"
# A root kept from an earlier run starts clean: no package, no journal of its own.
c apt-get purge -y velmora-monitor >/dev/null 2>&1 || true
c journalctl --rotate >/dev/null 2>&1 && c journalctl --vacuum-time=1s >/dev/null 2>&1 || true
c apt-get install -y "/root/$(basename "$deb")" >/dev/null
c systemctl is-enabled "$unit"
c sh -c "cat >/opt/velmora/MONITOR.INI" <<INI
[MONITORECOMERCE]
HOST=127.0.0.1
BANCO=sd_online
PORTA=$online_port
USUARIO=monitor
SENHA=monitor
HOST_I=127.0.0.1
BANCO_I=sd_erp
PORTA_I=$local_port
USUARIO_I=monitor
SENHA_I=monitor
TEMPOPEDIDOCOZIMAR=1000
INI
c chmod 600 /opt/velmora/MONITOR.INI
c systemctl show -p TimeoutStopUSec "$unit"

echo "== Starting the service"
c systemctl start "$unit"
c systemctl is-active "$unit"
sleep 3
c systemctl show -p StatusText "$unit"

failed=0
# Times `systemctl stop` and checks that it ended in time and cleanly.
timed_stop() {
  local start end took
  start=$(date +%s.%N)
  c systemctl stop "$unit"
  end=$(date +%s.%N)
  took=$(echo "$end - $start" | bc)
  echo "systemctl stop returned after $took s"
  c systemctl show -p ActiveState -p Result -p ExecMainStatus "$unit"
  (($(echo "$took < 20" | bc))) || { echo "FAIL: the stop took $took s" >&2; failed=1; }
  [ "$(c systemctl show -p Result --value "$unit")" = success ] ||
    { echo "FAIL: the service did not end cleanly" >&2; failed=1; }
}

echo "== Stopping the ERP's server, then the service"
"$root/scripts/mariadb.sh" stop sd-local
sleep 3
c systemctl show -p StatusText "$unit"
timed_stop
echo "== The journal"
c journalctl -b -o cat --no-pager -t "$unit" -t MonitorPedidoCozimar -u "$unit" | tail -n 20
c journalctl -b -o cat --no-pager -t "$unit" | grep -q '^Service failed on stop: ' ||
  { echo "FAIL: no stop entry in the journal" >&2; failed=1; }

echo "== Freezing the ERP's server (SIGSTOP) while the service runs, then stopping the service"
"$root/scripts/mariadb.sh" start sd-local "$local_port"
c systemctl reset-failed "$unit" 2>/dev/null || true
c systemctl start "$unit"
sleep 3
erp=$(cat "$root/.run/mariadb/sd-local/mariadbd.pid")
kill -STOP "$erp"
sleep 3
timed_stop
kill -CONT "$erp"
c journalctl -b -o cat --no-pager -t "$unit" -t MonitorPedidoCozimar | tail -n 3

[ "$failed" = 0 ] && echo "== OK: both stops ended within 20 s, the first with its entry"
exit "$failed"
