#!/bin/sh
# Makes the TLS material of the tests' local HTTPS server: a test certificate authority and a
# server certificate for the IP address 127.0.0.1 signed by it. The tests trust the authority
# only through their own QSslConfiguration; nothing is installed on the system. The CA's key is
# thrown away, so nothing else can ever be signed with it.
#
#     tools/make-test-certs.sh        (writes tests/support/certs/)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
OUT="$HERE/../tests/support/certs"
DAYS=36500
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"

cat >"$WORK/ca.cnf" <<CNF
[req]
distinguished_name = dn
prompt = no
x509_extensions = ext
[dn]
CN = Korvane Desktop test CA
[ext]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
CNF

cat >"$WORK/server.cnf" <<CNF
[req]
distinguished_name = dn
prompt = no
[dn]
CN = 127.0.0.1
[ext]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1
authorityKeyIdentifier = keyid
subjectKeyIdentifier = hash
CNF

openssl req -x509 -new -newkey rsa:2048 -nodes -sha256 -days "$DAYS" \
    -config "$WORK/ca.cnf" -keyout "$WORK/ca.key" -out "$OUT/test-ca.crt"
openssl req -new -newkey rsa:2048 -nodes -sha256 -config "$WORK/server.cnf" \
    -keyout "$OUT/server.key" -out "$WORK/server.csr"
openssl x509 -req -in "$WORK/server.csr" -CA "$OUT/test-ca.crt" -CAkey "$WORK/ca.key" \
    -CAcreateserial -days "$DAYS" -sha256 -extfile "$WORK/server.cnf" -extensions ext \
    -out "$OUT/server.crt"
echo "written: $OUT/test-ca.crt $OUT/server.crt $OUT/server.key"
