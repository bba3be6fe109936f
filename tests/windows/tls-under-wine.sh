#!/usr/bin/env bash
# TLS through SChannel under Wine, seen by /CHECK against a private server that offers TLS with
# the test CA's certificate: encrypted by default, the certificate verified with SSL_CA and
# VERIFY_IDENTITY, a wrong CA refused. Also /CHECK's and --help's output reach the console.
# Usage: tls-under-wine.sh MonitorPedidoCozimar.exe
set -euo pipefail
exe=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
offset=${MONITOR_TEST_PORT_OFFSET:-0}
local_port=$((33061 + offset)) tls_port=$((33063 + offset))
folder="$(dirname "$exe")/tls-test"
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wineprefix}
export WINEDEBUG=-all
wine=/usr/lib/wine/wine64

fail() { echo "FAIL: $*" >&2; exit 1; }
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }

rm -rf "$folder" && mkdir -p "$folder"
cp "$exe" "$folder/MonitorPedidoCozimar.exe"
certs=$("$root/scripts/tls-certs.sh")
"$root/scripts/mariadb.sh" start wintls "$tls_port" server >/dev/null
trap '"$root/scripts/mariadb.sh" stop wintls; /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
for port in "$local_port" "$tls_port"; do
  mariadb --no-defaults -h127.0.0.1 -P"$port" -umonitor -pmonitor -e "CREATE DATABASE IF NOT EXISTS win_tls"
done

# Runs /CHECK with the online side on the TLS server and the given extra settings; prints the
# online database's line.
check() { local host=$1; shift
  { printf '[MONITORECOMERCE]\r\nHOST=%s\r\nBANCO=win_tls\r\nPORTA=%s\r\nUSUARIO=monitor\r\nSENHA=monitor\r\n' "$host" "$tls_port"
    printf 'HOST_I=127.0.0.1\r\nBANCO_I=win_tls\r\nPORTA_I=%s\r\nUSUARIO_I=monitor\r\nSENHA_I=monitor\r\n' "$local_port"
    for setting in "$@"; do printf '%s\r\n' "$setting"; done; } >"$folder/MONITOR.INI"
  timeout 60 "$wine" "$folder/MonitorPedidoCozimar.exe" /CHECK 2>&1 | tr -d '\r' |
    grep '^  online database' || true
}

echo "== TLS preferred by default"
line=$(check 127.0.0.1)
[[ "$line" == *"reached"* && "$line" != *"not encrypted"* && "$line" == *"encrypted"* ]] ||
  fail "default: $line"
echo "== the certificate verified (VERIFY_IDENTITY, SSL_CA)"
line=$(check localhost SSL_MODE=VERIFY_IDENTITY "SSL_CA=$(windows_path "$certs/ca.pem")")
[[ "$line" == *"reached"* && "$line" != *"not encrypted"* ]] || fail "verified: $line"
echo "== a wrong CA refused"
line=$(check localhost SSL_MODE=VERIFY_CA "SSL_CA=$(windows_path "$certs/other-ca.pem")")
[[ "$line" == *"not reached"*"certificate"* ]] || fail "wrong CA: $line"

echo "== --help on the console"
out=$(timeout 60 "$wine" "$folder/MonitorPedidoCozimar.exe" --help | tr -d '\r')
grep -q '^Usage: MonitorPedidoCozimar \[switch\]' <<<"$out" || fail "--help: $out"
grep -q 'under the Service Control Manager' <<<"$out" || fail "--help: $out"
echo "PASS"
