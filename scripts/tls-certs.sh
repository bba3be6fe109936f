#!/usr/bin/env bash
# Throwaway certificates for the TLS tests, made once under .run/tls (never committed):
#
#   ca.pem, ca.key              the test CA
#   server.pem, server.key      server certificate signed by it, for 127.0.0.1 and localhost
#   elsewhere.pem, elsewhere.key  server certificate signed by it for another host only
#                               (db.elsewhere.invalid): a host name mismatch
#   client.pem, client.key      client certificate signed by it
#   other-ca.pem, other-ca.key  a second CA that signed none of the above: a wrong CA
#
# Prints the folder. Safe to run again, also from several test processes at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/.run/tls"
mkdir -p "$root/.run"
exec 8>"$root/.run/tls.lock"
flock 8
if [ -f "$dir/.ready" ]; then
  echo "$dir"
  exit 0
fi

rm -rf "$dir.tmp" && mkdir -p "$dir.tmp" && cd "$dir.tmp"
umask 077

ca() {  # NAME SUBJECT
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -subj "$2" \
    -keyout "$1.key" -out "$1.pem" 2>/dev/null
}

signed() {  # NAME SUBJECT SAN
  openssl req -newkey rsa:2048 -nodes -sha256 -subj "$2" -keyout "$1.key" -out "$1.csr" 2>/dev/null
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\n' "$3" >"$1.ext"
  openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 3650 -sha256 \
    -extfile "$1.ext" -out "$1.pem" 2>/dev/null
  rm -f "$1.csr" "$1.ext"
}

ca ca "/CN=MonitorPedidoCozimar test CA"
ca other-ca "/CN=Some other CA"
signed server "/CN=localhost" "DNS:localhost,IP:127.0.0.1"
signed elsewhere "/CN=db.elsewhere.invalid" "DNS:db.elsewhere.invalid"
signed client "/CN=monitor" "DNS:monitor"
# The server may run as another user than the one who made the files.
chmod 644 ./*.pem ./*.key
touch .ready
cd "$root/.run" && rm -rf "$dir" && mv "$dir.tmp" "$dir"
echo "$dir"
