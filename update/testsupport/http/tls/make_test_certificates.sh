#!/usr/bin/env bash
# Makes, into DIR, a test certificate authority and the certificates of the
# loopback TLS server: one it signed for localhost and 127.0.0.1 (good), one
# for another name (wronghost), one that expired (expired), and one for
# localhost signed by an authority nobody trusts (unknown). ca.pem / ca.der
# is the authority a test trusts.
#
#   make_test_certificates.sh DIR
set -euo pipefail
dir=$1
cd "$dir"
quiet() { "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }; }

authority() {  # authority NAME SUBJECT
  quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.pem" -days 2 \
    -subj "/CN=$2" -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
}
authority ca "Arvendel Test Authority"
authority stranger "Stranger Test Authority"
quiet openssl x509 -in ca.pem -outform DER -out ca.der

# The signing configuration of `openssl ca`, which alone takes explicit dates.
mkdir -p signed
: >index.txt
cat >ca.cnf <<CNF
[ca]
default_ca = test
[test]
database = index.txt
new_certs_dir = signed
serial = serial
default_md = sha256
policy = any
unique_subject = no
copy_extensions = copy
[any]
commonName = supplied
CNF

leaf() {  # leaf NAME ISSUER SUBJECT_NAME SAN START END
  quiet openssl req -new -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=$3" \
    -addext "subjectAltName=$4" -addext "extendedKeyUsage=serverAuth" \
    -addext "basicConstraints=CA:FALSE"
  openssl rand -hex 8 >serial
  quiet openssl ca -batch -config ca.cnf -cert "$2.pem" -keyfile "$2.key" -in "$1.csr" \
    -out "$1.pem" -startdate "$5" -enddate "$6" -notext
}
now=$(date -u -d '-1 hour' +%Y%m%d%H%M%SZ)
later=$(date -u -d '+2 days' +%Y%m%d%H%M%SZ)
leaf good ca localhost "DNS:localhost,IP:127.0.0.1,DNS:127.0.0.1" "$now" "$later"
leaf wronghost ca elsewhere.example "DNS:elsewhere.example" "$now" "$later"
leaf expired ca localhost "DNS:localhost,IP:127.0.0.1" 20200101000000Z 20200102000000Z
leaf unknown stranger localhost "DNS:localhost,IP:127.0.0.1" "$now" "$later"
