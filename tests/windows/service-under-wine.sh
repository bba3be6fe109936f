#!/usr/bin/env bash
# The Windows executable as the Service Control Manager runs it, under Wine, against the
# project's MariaDB servers on 127.0.0.1: /INSTALL into a folder whose path holds a space, start,
# an order imported and settled with accented texts, pause (cycles go on) and continue, stop, the
# start and stop lines in log_monitor, a start with a wrong password (never running, one event
# entry naming the side), /UNINSTALL, and a start from a command prompt.
# Usage: service-under-wine.sh MonitorPedidoCozimar.exe ControlaServico.exe
# Wine keeps no event log: its entries are printed on the standard error of the session's first
# Wine process, which is kept in events.log.
set -euo pipefail
exe=$1 control=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
offset=${MONITOR_TEST_PORT_OFFSET:-0}
local_port=$((33061 + offset)) online_port=$((33062 + offset))
work="$(dirname "$exe")/service-test"
folder="$work/Pasta do Monitor"
events="$work/events.log"
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wineprefix}
export WINEDEBUG=-all,err+eventlog,warn+eventlog
wine=/usr/lib/wine/wine64
service=cadMonitorCozimar

fail() { echo "FAIL: $*" >&2; echo "--- events.log" >&2; cat "$events" >&2 || true; exit 1; }
sql() { local port=$1 db=$2; shift 2
  mariadb --no-defaults -h127.0.0.1 -P"$port" -umonitor -pmonitor --default-character-set=utf8mb4 \
    "$db" -N "$@"; }
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }
state() { "$wine" "$control" "$service" interrogate 2>/dev/null | tr -d '\r' || echo 1; }
# Waits up to a minute for `check` (a shell command) to succeed.
wait_until() { local what=$1; shift
  for _ in $(seq 300); do "$@" && return 0; sleep 0.2; done
  fail "timed out waiting for: $what"; }
equals() { [ "$(eval "$1")" = "$2" ]; }

rm -rf "$work" && mkdir -p "$folder"
cp "$exe" "$folder/MonitorPedidoCozimar.exe"
winexe=$(windows_path "$folder/MonitorPedidoCozimar.exe")

for target in "$local_port win_erp local.sql demo/erp.sql" "$online_port win_online online.sql demo/online.sql"; do
  set -- $target
  sql "$1" "" -e "DROP DATABASE IF EXISTS $2; CREATE DATABASE $2"
  sql "$1" "$2" <"$root/sql/$3"
  sql "$1" "$2" <"$root/sql/$4"
done
write_ini() { cat >"$folder/MONITOR.INI" <<INI
[MONITORECOMERCE]
HOST=127.0.0.1
BANCO=win_online
PORTA=$online_port
USUARIO=monitor
SENHA=$1
HOST_I=127.0.0.1
BANCO_I=win_erp
PORTA_I=$local_port
USUARIO_I=monitor
SENHA_I=monitor
USUARIO_IMPORTACAO=99
SETOR=3
TEMPOPEDIDOCOZIMAR=1000
INI
}
write_ini monitor

# A session of its own, kept alive between the commands (services die with their session).
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -w 2>/dev/null || true
/usr/lib/wine/wineserver -p
cleanup() {
  "$wine" sc stop $service >/dev/null 2>&1 || true
  "$wine" sc delete $service >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
"$wine" cmd /c exit 2>"$events"
key='HKLM\System\CurrentControlSet\Services\cadMonitorCozimar'
if "$wine" reg query "$key" >/dev/null 2>&1; then
  # Left by an interrupted run: remove it behind the service manager's back and begin again.
  "$wine" reg delete "$key" /f >/dev/null 2>&1
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  /usr/lib/wine/wineserver -w 2>/dev/null || true
  /usr/lib/wine/wineserver -p
  "$wine" cmd /c exit 2>"$events"
fi

echo "== /INSTALL"
out=$(timeout 60 "$wine" "$winexe" /INSTALL 2>&1 | tr -d '\r') || fail "/INSTALL: $out"
[ "$out" = "Service installed successfully" ] || fail "/INSTALL printed: $out"
registry=$("$wine" reg query "$key" 2>/dev/null | tr -d '\r')
grep -qF "\"$winexe\"" <<<"$registry" || fail "the path is not quoted: $registry"
grep -q 'DisplayName.*VELMORA - Monitor Cozimar' <<<"$registry" || fail "display name: $registry"
grep -q 'Group.*VELMORA' <<<"$registry" || fail "load order group: $registry"
grep -q 'Start.*0x2' <<<"$registry" || fail "start type: $registry"
out=$(timeout 60 "$wine" "$winexe" /INSTALL /SILENT 2>&1 | tr -d '\r') && fail "a second /INSTALL succeeded"
grep -q '^VELMORA - Monitor Cozimar: .' <<<"$out" || fail "a failed /INSTALL printed: $out"

echo "== start, an order imported and settled"
"$wine" sc start $service >/dev/null
wait_until "running" equals state 4
wait_until "the start line" equals "sql $local_port win_erp -e \"select count(*) from log_monitor where descricao = 'TIMER CNFIGURADO PARA 1000'\"" 1
pending() { sql $online_port win_online -e "select count(*) from items_atendimento where sincronizado = 'N'"; }
wait_until "every online order imported" equals pending 0
wait_until "every imported order settled" equals "sql $local_port win_erp -e \"select count(*) > 0 and sum(receber is null) = 0 from items_atendimento\"" 1
# Names and addresses are folded to capitals without accents; an order's note keeps them.
[ "$(sql $local_port win_erp -e "select razao from cliente where id_internet = 20")" = "CONCEICAO D AVILA" ] ||
  fail "the accented sign-up is not an ERP customer in capitals"
[ "$(sql $local_port win_erp -e "select endereco from cliente where id_internet = 7")" = "RUA SAO JOAO" ] ||
  fail "the accented address was not folded"
[ "$(sql $local_port win_erp -e "select obs_pedido from items_atendimento where id_integracao = 14")" = "Retiro no balcão" ] ||
  fail "the order's accented note did not reach the ERP"

echo "== pause: cycles go on"
"$wine" "$control" $service pause >/dev/null || fail "pause refused"
wait_until "paused" equals state 7
sql $online_port win_online -e "insert into items_atendimento (codigo, mesa, produto, nomeproduto,
  usuario, valor, data, hora_pedido, cod, status, tipo, quantidade, total, obs, sabor1, sabor2,
  borda1, adicional, sincronizado, endereco, forma_pagto, vembuscar, troco, taxaentrega,
  obs_pedido, envianota, pedidopago) select 16, mesa, produto, 'Pizza à moda', usuario, valor,
  data, hora_pedido, 1004, status, tipo, quantidade, total, obs, sabor1, sabor2, borda1,
  adicional, 'N', endereco, forma_pagto, vembuscar, troco, taxaentrega, obs_pedido, envianota,
  pedidopago from items_atendimento where codigo = 14"
wait_until "an order imported while paused" equals "sql $local_port win_erp -e \"select count(*) from items_atendimento where id_integracao = 16 and receber is not null\"" 1
[ "$(state)" = 7 ] || fail "the service left the paused state"
echo "== continue"
"$wine" "$control" $service continue >/dev/null || fail "continue refused"
wait_until "running again" equals state 4

echo "== stop"
"$wine" sc stop $service >/dev/null
wait_until "stopped" equals state 1
[ "$(sql $local_port win_erp -e "select descricao from log_monitor order by id desc limit 1")" = "PAROU SERVICO" ] ||
  fail "the last log line is not the stop line"

echo "== a start with a wrong password"
write_ini wrong
lines_before=$(sql $local_port win_erp -e "select count(*) from log_monitor")
"$wine" sc start $service >/dev/null 2>&1 || true
wait_until "stopped after the failed start" equals state 1
sleep 1
[ "$(sql $local_port win_erp -e "select count(*) from log_monitor")" = "$lines_before" ] ||
  fail "the failed start wrote to the activity log"
[ "$(grep -c 'Service failed on start: online database: Access denied' "$events")" = 1 ] ||
  fail "not one event entry naming the online database"

echo "== /UNINSTALL"
out=$(timeout 60 "$wine" "$winexe" /UNINSTALL /SILENT 2>&1 | tr -d '\r') || fail "/UNINSTALL: $out"
[ -z "$out" ] || fail "/UNINSTALL /SILENT printed: $out"
"$wine" reg query "$key" >/dev/null 2>&1 && fail "the service is still registered"

echo "== started from a command prompt: one event entry, exit status 1"
status=0
timeout 60 "$wine" "$winexe" >/dev/null 2>"$work/prompt.err" || status=$?
[ "$status" = 1 ] || fail "exit status $status"
[ "$(grep -c 'err:eventlog' "$work/prompt.err")" = 1 ] ||
  fail "not one event entry: $(cat "$work/prompt.err")"
echo "PASS"
