#!/usr/bin/env bash
# Drives the built package-sign: keygen, sign, verify round trip, re-signing,
# refusal of tampered packages and clear errors for bad input.
set -uo pipefail
tool=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# expect STATUS MESSAGE-PART command...: runs the command, checks its exit
# status and that its output holds the message part.
expect() {
  local status=$1 part=$2
  shift 2
  local output actual
  output=$("$@" 2>&1)
  actual=$?
  [ "$actual" -eq "$status" ] || fail "'$*' exited $actual, expected $status: $output"
  [[ "$output" == *"$part"* ]] || fail "'$*' said '$output', expected '$part'"
}

# keygen: a 0600 key file and 64 hex digits on stdout.
public=$("$tool" keygen secret.key) || fail "keygen failed"
[[ "$public" =~ ^[0-9a-f]{64}$ ]] || fail "keygen printed '$public'"
[ "$(stat -c %a secret.key)" = 600 ] || fail "secret key mode $(stat -c %a secret.key)"
cp secret.key secret.copy
expect 1 "never overwritten" "$tool" keygen secret.key
cmp -s secret.key secret.copy || fail "keygen changed an existing key file"
other=$("$tool" keygen other.key) || fail "second keygen failed"
[ "$other" != "$public" ] || fail "two keygens gave the same key"

# A package made by the zip program, with a comment of its own.
mkdir -p content/bin
echo "hello" > content/readme.txt
head -c 200000 /dev/urandom > content/bin/data.bin
(cd content && zip -q -r ../package.zip . && echo "old comment" | zip -q -z ../package.zip)

expect 0 "signed" "$tool" sign secret.key package.zip
expect 0 "valid signature, 3 entries" "$tool" verify "$public" package.zip
unzip -tq package.zip >/dev/null || fail "the signed package is no longer a valid ZIP archive"
unzip -z package.zip | grep -q "^arvendel-signature ed25519 [0-9a-f]\{128\}$" ||
  fail "the comment is not the signature text form"

# Signing again replaces the signature: same size, valid for the new key only.
size=$(stat -c %s package.zip)
expect 0 "signed" "$tool" sign other.key package.zip
[ "$(stat -c %s package.zip)" = "$size" ] || fail "re-signing changed the package's size"
expect 0 "valid signature" "$tool" verify "$other" package.zip
expect 1 "does not verify" "$tool" verify "$public" package.zip
expect 0 "signed" "$tool" sign secret.key package.zip

# One byte changed anywhere before the comment: refused.
for offset in 40 $((size / 2)) $((size - 160)); do
  cp package.zip tampered.zip
  byte=$(od -An -tu1 -j "$offset" -N1 tampered.zip | tr -d ' ')
  printf "$(printf '\\%03o' $(((byte + 1) % 256)))" |
    dd of=tampered.zip bs=1 seek="$offset" conv=notrunc status=none
  expect 1 "" "$tool" verify "$public" tampered.zip
done
printf 'PK\005\006\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' > empty.zip
expect 1 "no signature" "$tool" verify "$public" empty.zip

# Bad input: clear errors, nothing changed.
expect 1 "No such file" "$tool" sign secret.key missing.zip
expect 1 "No such file" "$tool" verify "$public" missing.zip
expect 1 "cannot open the key file" "$tool" sign missing.key package.zip
echo "not a key" > bad.key
cp package.zip before.zip
expect 1 "bad key file" "$tool" sign bad.key package.zip
expect 1 "bad key file" "$tool" sign package.zip package.zip
cmp -s package.zip before.zip || fail "a failed sign changed the package"
echo "just some text, long enough to look for an end record in it" > notes.txt
cp notes.txt notes.before
expect 1 "not a ZIP archive" "$tool" sign secret.key notes.txt
cmp -s notes.txt notes.before || fail "signing a non-ZIP file changed it"
expect 1 "not a ZIP archive" "$tool" verify "$public" notes.txt
(cd content && zip -q -P secret ../encrypted.zip readme.txt)
cp encrypted.zip encrypted.before
expect 1 "encrypted" "$tool" sign secret.key encrypted.zip
cmp -s encrypted.zip encrypted.before || fail "signing an unusable package changed it"
expect 1 "not 64 hex digits" "$tool" verify "${public:1}" package.zip
expect 1 "not 64 hex digits" "$tool" verify "${public:1}x" package.zip
# A key the crypto library would abort on is refused, not a crash.
expect 1 "usable Ed25519" "$tool" verify 0102030405060708091011121314151617181920212223240000000000000000 package.zip
expect 2 "usage" "$tool" sign secret.key
expect 2 "usage" "$tool" frobnicate

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "package-sign: all checks passed"
