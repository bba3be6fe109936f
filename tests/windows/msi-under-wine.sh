#!/usr/bin/env bash
# The MSI: its tables as msiinfo reads them, then installed and removed with Wine's msiexec. The
# service is registered on install; uninstalling stops it while it runs (against the project's
# MariaDB servers) and removes it; an edited MONITOR.INI survives the uninstall.
# Usage: msi-under-wine.sh MonitorPedidoCozimar.msi
set -euo pipefail
msi=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wineprefix}
export WINEDEBUG=-all
wine=/usr/lib/wine/wine64
installed="$WINEPREFIX/drive_c/Program Files/VELMORA"
key='HKLM\System\CurrentControlSet\Services\cadMonitorCozimar'

offset=${MONITOR_TEST_PORT_OFFSET:-0}
local_port=$((33061 + offset)) online_port=$((33062 + offset))

fail() { echo "FAIL: $*" >&2; exit 1; }
state() { "$wine" sc query cadMonitorCozimar 2>/dev/null | tr -d '\r' | sed -n 's/^ *STATE *: *\([0-9]*\).*/\1/p'; }
row() { msiinfo export "$msi" "$1" | tail -n +4 | tr -d '\r' | tr '\t' '|'; }

echo "== the tables"
[ "$(row ServiceInstall)" = "Service|cadMonitorCozimar|VELMORA - Monitor Cozimar|16|2|1|VELMORA|||||Exe|" ] ||
  fail "ServiceInstall: $(row ServiceInstall)"
# Stop on install and uninstall (2 + 32), remove on uninstall (128), waiting.
[ "$(row ServiceControl)" = "Service|cadMonitorCozimar|162||1|Exe" ] || fail "ServiceControl: $(row ServiceControl)"
# 64-bit (256); MONITOR.INI also permanent (16) and never overwritten (128).
row Component | grep -q '^Exe|.*|INSTALLDIR|256||Exe$' || fail "Component: $(row Component)"
row Component | grep -q '^Ini|.*|INSTALLDIR|400||Ini$' || fail "Component: $(row Component)"
row Directory | grep -q '^INSTALLDIR|ProgramFiles64Folder|VELMORA$' || fail "Directory: $(row Directory)"

/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -w 2>/dev/null || true
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
rm -rf "$installed"

echo "== install"
timeout 120 "$wine" msiexec /i "$(printf 'Z:%s' "${msi//\//\\}")" /qn || fail "msiexec /i"
[ -f "$installed/MonitorPedidoCozimar.exe" ] || fail "no executable in $installed"
grep -q '^\[MONITORECOMERCE\]' "$installed/MONITOR.INI" || fail "no MONITOR.INI in $installed"
registry=$("$wine" reg query "$key" 2>/dev/null | tr -d '\r') || fail "the service is not registered"
grep -q 'DisplayName.*VELMORA - Monitor Cozimar' <<<"$registry" || fail "display name: $registry"
grep -q 'Group.*VELMORA' <<<"$registry" || fail "load order group: $registry"
grep -q 'Start.*0x2' <<<"$registry" || fail "start type: $registry"
grep -qi 'ImagePath.*Program Files\\VELMORA\\MonitorPedidoCozimar.exe' <<<"$registry" ||
  fail "image path: $registry"
out=$(timeout 60 "$wine" "$installed/MonitorPedidoCozimar.exe" --version 2>&1 | tr -d '\r')
[[ "$out" == "MonitorPedidoCozimar "* ]] || fail "the installed executable printed: $out"

echo "== uninstall stops the running service and keeps the edited MONITOR.INI"
for target in "$local_port msi_erp local.sql" "$online_port msi_online online.sql"; do
  set -- $target
  mariadb --no-defaults -h127.0.0.1 -P"$1" -umonitor -pmonitor \
    -e "DROP DATABASE IF EXISTS $2; CREATE DATABASE $2"
  mariadb --no-defaults -h127.0.0.1 -P"$1" -umonitor -pmonitor "$2" <"$root/sql/$3"
done
printf '[MONITORECOMERCE]\r\nHOST=127.0.0.1\r\nBANCO=msi_online\r\nPORTA=%s\r\n' "$online_port" >"$installed/MONITOR.INI"
printf 'HOST_I=127.0.0.1\r\nBANCO_I=msi_erp\r\nPORTA_I=%s\r\n' "$local_port" >>"$installed/MONITOR.INI"
printf 'USUARIO=monitor\r\nSENHA=monitor\r\nUSUARIO_I=monitor\r\nSENHA_I=monitor\r\n; edited\r\n' >>"$installed/MONITOR.INI"
"$wine" sc start cadMonitorCozimar >/dev/null
for _ in $(seq 150); do [ "$(state)" = 4 ] && break; sleep 0.2; done
[ "$(state)" = 4 ] || fail "the installed service did not start"
timeout 120 "$wine" msiexec /x "$(printf 'Z:%s' "${msi//\//\\}")" /qn || fail "msiexec /x"
[ ! -f "$installed/MonitorPedidoCozimar.exe" ] || fail "the executable is still there"
grep -q '^; edited' "$installed/MONITOR.INI" || fail "MONITOR.INI is gone or replaced"
"$wine" reg query "$key" >/dev/null 2>&1 && fail "the service is still registered"
[ "$(mariadb --no-defaults -h127.0.0.1 -P"$local_port" -umonitor -pmonitor msi_erp -N \
  -e "select descricao from log_monitor order by id desc limit 1")" = "PAROU SERVICO" ] ||
  fail "the service was not stopped by the uninstall"
rm -rf "$installed"
echo "PASS"
