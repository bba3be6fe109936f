#!/usr/bin/env bash
# The demo: installs and builds what is missing, starts two MariaDB servers on loopback, creates
# a sample ERP database and a sample online-ordering database, and runs the real service (as a
# service manager would, through its console switch) for a few cycles. Then it shows what
# happened: the online orders now in the ERP with their numbers and settled amounts, the online
# sign-ups now ERP customers, an item status flowing back online, and the activity log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install.sh"
"$root/scripts/build.sh" >/dev/null
"$root/scripts/mariadb.sh" start local 33061
"$root/scripts/mariadb.sh" start online 33062

sql() { local port=$1 db=$2; shift 2
  mariadb --no-defaults -h127.0.0.1 -P"$port" -umonitor -pmonitor --default-character-set=utf8mb4 "$db" "$@"; }

echo "== Creating the sample databases demo_erp (port 33061) and demo_online (port 33062)"
for target in "33061 demo_erp local.sql demo/erp.sql" "33062 demo_online online.sql demo/online.sql"; do
  set -- $target
  sql "$1" "" -e "DROP DATABASE IF EXISTS $2; CREATE DATABASE $2"
  sql "$1" "$2" <"$root/sql/$3"
  sql "$1" "$2" <"$root/sql/$4"
done

demo="$root/demo"
mkdir -p "$demo"
cp "$root/build/MonitorPedidoCozimar" "$demo/"
cat >"$demo/MONITOR.INI" <<INI
[MONITORECOMERCE]
HOST=127.0.0.1
BANCO=demo_online
PORTA=33062
USUARIO=monitor
SENHA=monitor
HOST_I=127.0.0.1
BANCO_I=demo_erp
PORTA_I=33061
USUARIO_I=monitor
SENHA_I=monitor
EMPRESA=1
USUARIO_IMPORTACAO=99
SETOR=3
TEMPOPEDIDOCOZIMAR=1500
HORAINICIAL=18:00:00
HORAFINAL=23:30:00
INI
chmod 600 "$demo/MONITOR.INI"  # it holds both passwords

# Waits until `query` on `port`/`db` answers `expected`, polling; gives up after a minute.
wait_for() { local port=$1 db=$2 query=$3 expected=$4
  for _ in $(seq 300); do
    [ "$(sql "$port" "$db" -N -e "$query")" = "$expected" ] && return 0
    kill -0 "$pid" 2>/dev/null || { echo "the service ended early" >&2; exit 1; }
    sleep 0.2
  done
  echo "timed out waiting for: $query = $expected" >&2; exit 1; }

echo "== Starting the service: $demo/MonitorPedidoCozimar /CONSOLE (one cycle every 1.5 s)"
"$demo/MonitorPedidoCozimar" /CONSOLE &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
# Every sign-up, customer state and online order taken, and every imported order settled.
wait_for 33062 demo_online "select (select count(*) from usuario where sincronizado = 'N')
  + (select count(*) from items_atendimento where sincronizado = 'N')" 0
wait_for 33061 demo_erp "select count(*) from cliente where sincronizado = 'N'" 0
wait_for 33061 demo_erp "select count(*) > 0 and sum(receber is null) = 0 from items_atendimento" 1

echo
echo "== Online orders now in the ERP (local items_atendimento)"
sql 33061 demo_erp -t -e "select codigo, cod as pedido_local, id_integracao as item_online,
  cliente, nomeproduto, quantidade as qtd, total, taxaentrega as taxa, receber, troco, entregue,
  status, status_integracao as st_int from items_atendimento order by codigo"
echo "== Order numbers handed out (numero_nota)"
sql 33061 demo_erp -t -e "select tipo, numero from numero_nota order by numero"
echo "== ERP customers (the two sign-ups arrived; Ana Souza matched by CPF; addresses refreshed)"
sql 33061 demo_erp -t -e "select codigo, id_internet, cpf, razao, fone1, endereco, numero,
  complemento, ativo from cliente order by codigo"
echo "== Online accounts (linked back through cod; Carlos deactivated by the ERP)"
sql 33062 demo_online -t -e "select codigo, nome, sincronizado, cod, ativo from usuario order by codigo"
echo "== Store settings published online"
sql 33062 demo_online -t -e "select codigo, fantasia, tipoatendimento, forma_dinheiro,
  forma_cartao, forma_online, forma_transferencia, horario_atendimento_inicial as abre,
  horario_atendimento_final as fecha, ultima_atualizacao from parametros"

echo "== The kitchen marks the Margherita of order 1001 as out for delivery ('E') in the ERP"
sql 33061 demo_erp -e "update items_atendimento set status = 'E', status_integracao = 'A' where id_integracao = 11"
wait_for 33062 demo_online "select status from items_atendimento where codigo = 11" E
sql 33062 demo_online -t -e "select codigo, nomeproduto, status, sincronizado from items_atendimento order by codigo"

echo "== Stopping the service (SIGTERM, as systemd does)"
kill -TERM $pid
wait $pid || true
trap - EXIT
echo
echo "== Activity log (log_monitor)"
sql 33061 demo_erp -t -e "select data, hora, replace(replace(descricao, '\r', ''), '\n', ' ') as descricao from log_monitor order by id"
