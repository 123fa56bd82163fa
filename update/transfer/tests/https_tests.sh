#!/usr/bin/env bash
# Runs the https tests against the loopback TLS server: makes a test
# authority and the server's certificates, starts the server, trusts the
# authority the platform's way (SSL_CERT_FILE on Linux, the Wine prefix's
# root store under Wine, taken out again at the end) and runs the tests.
#
#   https_tests.sh TLS_FOLDER TEST_PROGRAM [TRUST_PROGRAM RUNNER]
set -uo pipefail
tls=$1 program=$2 trust=${3:-} runner=${4:-}
work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  if [ -n "$trust" ]; then
    $runner "$trust" remove "$(winepath -w "$work/ca.der")" >/dev/null 2>&1
  fi
  rm -rf "$work"
}
trap cleanup EXIT

bash "$tls/make_test_certificates.sh" "$work" || exit 1
# The signed package that a test writes and the server then serves.
export ARVENDEL_TLS_SIGNED_PACKAGE="$work/signed.zip"
python3 "$tls/tls_test_server.py" "$work" "$work/ports" &
server=$!
for _ in $(seq 100); do [ -f "$work/ports" ] && break; sleep 0.1; done
[ -f "$work/ports" ] || { echo "the TLS server did not start" >&2; exit 1; }
while read -r name port; do
  export "ARVENDEL_TLS_$(echo "$name" | tr a-z A-Z)_PORT=$port"
done <"$work/ports"

if [ -n "$trust" ]; then
  $runner "$trust" add "$(winepath -w "$work/ca.der")" || { echo "the authority is not trusted" >&2; exit 1; }
  # The Windows program has its own trust; the Linux variables stay out.
  unset SSL_CERT_FILE SSL_CERT_DIR
  ARVENDEL_TLS_SIGNED_PACKAGE=$(winepath -w "$ARVENDEL_TLS_SIGNED_PACKAGE") \
    $runner "$program" --gtest_color=no
else
  # The test authority alone: the system's folder stays out.
  unset SSL_CERT_DIR
  SSL_CERT_FILE="$work/ca.pem" "$program" --gtest_color=no || exit 1
  # Then the authority in a folder of its own in place of the system's
  # folder, the system's bundle left as it is: the certificates are judged
  # the same way.
  mkdir "$work/authorities" && cp "$work/ca.pem" "$work/authorities/" &&
    openssl rehash "$work/authorities" || exit 1
  unset SSL_CERT_FILE
  SSL_CERT_DIR="$work/authorities" "$program" --gtest_color=no \
    --gtest_filter='HttpsTest.AGoodCertificateDownloads:HttpsTest.ACertificateThatFails*'
fi
