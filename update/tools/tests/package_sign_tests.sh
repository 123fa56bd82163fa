#!/usr/bin/env bash
# Drives the built package-sign: keygen, sign, verify round trip with the
# release, re-signing, refusal of tampered packages, packing a folder tree,
# and clear errors for bad input, malformed releases among it.
#
# usage: package_sign_tests.sh [RUNNER...] TOOL
# A Windows build's tool runs under its runner (Wine); it is given relative
# paths only, which mean the same on both sides.
set -uo pipefail
runner=("${@:1:$#-1}")
tool=$(realpath "${!#}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
windows=false
[[ "$tool" == *.exe ]] && windows=true
# The text for a missing file: the system's on Linux, the tool's own on Windows.
if $windows; then no_such_file="there is no such file"; else no_such_file="No such file"; fi

# package-sign ARGS...: the tool, its output without the carriage returns of
# a Windows console program.
package_sign() {
  local status
  "${runner[@]}" "$tool" "$@" >"$work/.stdout" 2>"$work/.stderr"
  status=$?
  tr -d '\r' <"$work/.stdout"
  tr -d '\r' <"$work/.stderr" >&2
  return $status
}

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

# keygen: a 0600 key file and 64 hex digits on stdout, and not a word on
# stderr (no notes of the crypto library's gatherers).
public=$(package_sign keygen secret.key 2>"$work/keygen.stderr") || fail "keygen failed"
[[ "$public" =~ ^[0-9a-f]{64}$ ]] || fail "keygen printed '$public'"
[ ! -s "$work/keygen.stderr" ] || fail "keygen wrote to stderr: $(cat "$work/keygen.stderr")"
# On Windows the access list does it; the platform tests check that one.
$windows || [ "$(stat -c %a secret.key)" = 600 ] || fail "secret key mode $(stat -c %a secret.key)"
cp secret.key secret.copy
expect 1 "never overwritten" package_sign keygen secret.key
cmp -s secret.key secret.copy || fail "keygen changed an existing key file"
other=$(package_sign keygen other.key) || fail "second keygen failed"
[ "$other" != "$public" ] || fail "two keygens gave the same key"

# A package made by the zip program, with a comment of its own.
mkdir -p content/bin
echo "hello" > content/readme.txt
head -c 200000 /dev/urandom > content/bin/data.bin
(cd content && zip -q -r ../package.zip . && echo "old comment" | zip -q -z ../package.zip)

expect 0 "signed package.zip as release 1.2.3.0" package_sign sign --release 1.2.3 secret.key package.zip
expect 0 "valid signature, 3 entries, and an entry list that is signed" package_sign verify "$public" package.zip
# Standard output is the release alone, all four parts.
released=$(package_sign verify "$public" package.zip 2>/dev/null) || fail "verify failed"
[ "$released" = "release 1.2.3.0" ] || fail "verify printed '$released'"
unzip -tq package.zip >/dev/null || fail "the signed package is no longer a valid ZIP archive"
unzip -z package.zip | grep -q "^arvendel-signature ed25519 release 1\.2\.3\.0 [0-9a-f]\{128\}$" ||
  fail "the comment is not the signature text form"
# The entry list is the last entry, stored, in its text form.
[ "$(unzip -Z1 package.zip | tail -n 1)" = Arvendel.entries ] || fail "the list is not the last entry"
zipinfo package.zip Arvendel.entries | grep -q " stor " || fail "the list is not stored"
list=$(unzip -p package.zip Arvendel.entries)
[ "$(head -n 2 <<<"$list")" = "$(printf 'arvendel-entry-list 1\nrelease 1.2.3.0')" ] ||
  fail "the list begins '$(head -n 2 <<<"$list")'"
grep -q "^file 6 $(printf 'hello\n' | sha256sum | cut -c1-64) [0-9a-f]\{4\} [0-9a-f]\{4\} 03 [0-9a-f]\{8\} oem readme\.txt$" <<<"$list" ||
  fail "the list does not hold readme.txt: $list"
grep -q "^signature ed25519 [0-9a-f]\{128\}$" <<<"$list" || fail "the list is not signed: $list"

# The option in either form, anywhere among the arguments; missing parts are 0.
for arguments in "--release=2.1 secret.key package.zip" "secret.key package.zip --release 2.1" \
                 "secret.key --release 2.1.0.0 package.zip"; do
  # shellcheck disable=SC2086 # the words are the arguments
  expect 0 "as release 2.1.0.0" package_sign sign $arguments
  released=$(package_sign verify "$public" package.zip 2>/dev/null)
  [ "$released" = "release 2.1.0.0" ] || fail "sign $arguments: verify printed '$released'"
done
expect 0 "release 65535.65535.65535.65535" package_sign sign --release 65535.65535.65535.65535 \
  secret.key package.zip
expect 0 "release 0.0.0.0" package_sign sign --release 0 secret.key package.zip

# Signing again replaces the signature: same size for a release of the same
# length, valid for the new key only.
expect 0 "signed" package_sign sign --release 1.2.3 secret.key package.zip
size=$(stat -c %s package.zip)
expect 0 "signed" package_sign sign --release 1.2.4 other.key package.zip
[ "$(stat -c %s package.zip)" = "$size" ] || fail "re-signing changed the package's size"
expect 0 "release 1.2.4.0" package_sign verify "$other" package.zip
expect 1 "does not verify" package_sign verify "$public" package.zip
expect 0 "signed" package_sign sign --release 1.2.3 secret.key package.zip
[ "$(unzip -Z1 package.zip | grep -c '^Arvendel\.entries$')" = 1 ] || fail "signing again left two lists"
# An entry added after signing lies after the list: signing again takes the
# old list out, moves the entry down and puts the new list last.
cp package.zip appended.zip
echo "added later" > added.txt
zip -q appended.zip added.txt
[ "$(unzip -Z1 appended.zip | tail -n 1)" = added.txt ] || fail "zip did not append: $(unzip -Z1 appended.zip)"
expect 0 "signed" package_sign sign --release 1.2.5 secret.key appended.zip
expect 0 "4 entries, and an entry list" package_sign verify "$public" appended.zip
[ "$(unzip -Z1 appended.zip | tail -n 1)" = Arvendel.entries ] || fail "the new list is not last"
[ "$(unzip -Z1 appended.zip | grep -c '^Arvendel\.entries$')" = 1 ] || fail "the old list stayed"
unzip -tq appended.zip >/dev/null || fail "the package with the entry moved down is not a valid ZIP archive"
[ "$(unzip -p appended.zip added.txt)" = "added later" ] || fail "the moved entry lost its data"
cmp -s <(unzip -p appended.zip bin/data.bin) content/bin/data.bin || fail "an entry before the list changed"
rm -f appended.zip added.txt

# The release is signed: another one written into the comment breaks the
# signature, and so does the former form without a release.
cp package.zip relabelled.zip
offset=$(grep -abo "release 1\.2\.3\.0 " relabelled.zip | cut -d: -f1)
printf 'release 9.2.3.0 ' | dd of=relabelled.zip bs=1 seek="$offset" conv=notrunc status=none
expect 1 "does not verify" package_sign verify "$public" relabelled.zip
cp package.zip former.zip
digits=$(unzip -z former.zip | tail -n 1 | sed 's/.* //')
printf 'arvendel-signature ed25519 %s' "$digits" | zip -q -z former.zip
expect 1 "malformed" package_sign verify "$public" former.zip

# One byte changed anywhere before the comment: refused.
for offset in 40 $((size / 2)) $((size - 160)); do
  cp package.zip tampered.zip
  byte=$(od -An -tu1 -j "$offset" -N1 tampered.zip | tr -d ' ')
  printf "$(printf '\\%03o' $(((byte + 1) % 256)))" |
    dd of=tampered.zip bs=1 seek="$offset" conv=notrunc status=none
  expect 1 "" package_sign verify "$public" tampered.zip
done
printf 'PK\005\006\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' > empty.zip
expect 1 "no signature" package_sign verify "$public" empty.zip

# Bad input: clear errors, nothing changed.
expect 1 "$no_such_file" package_sign sign --release 1 secret.key missing.zip
expect 1 "$no_such_file" package_sign verify "$public" missing.zip
expect 1 "cannot open the key file" package_sign sign --release 1 missing.key package.zip
echo "not a key" > bad.key
cp package.zip before.zip
expect 1 "bad key file" package_sign sign --release 1 bad.key package.zip
expect 1 "bad key file" package_sign sign --release 1 package.zip package.zip
cmp -s package.zip before.zip || fail "a failed sign changed the package"
# A missing or malformed release is a usage error, and changes nothing.
expect 2 "--release RELEASE is required" package_sign sign secret.key package.zip
for release in 1.2.3.4.5 65536 1..2 "" -1 1.2a 1. .1 " 1" 1,2 +1; do
  expect 2 "malformed release '$release'" package_sign sign --release "$release" secret.key package.zip
  expect 2 "usage" package_sign sign "--release=$release" secret.key package.zip
done
expect 2 "--release needs a release" package_sign sign secret.key package.zip --release
expect 2 "more than once" package_sign sign --release 1 --release 2 secret.key package.zip
expect 2 "takes SECRET_FILE and PACKAGE" package_sign sign --release 1 secret.key
cmp -s package.zip before.zip || fail "a sign with a bad release changed the package"
echo "just some text, long enough to look for an end record in it" > notes.txt
cp notes.txt notes.before
expect 1 "not a ZIP archive" package_sign sign --release 1 secret.key notes.txt
cmp -s notes.txt notes.before || fail "signing a non-ZIP file changed it"
expect 1 "not a ZIP archive" package_sign verify "$public" notes.txt
(cd content && zip -q -P secret ../encrypted.zip readme.txt)
cp encrypted.zip encrypted.before
expect 1 "encrypted" package_sign sign --release 1 secret.key encrypted.zip
cmp -s encrypted.zip encrypted.before || fail "signing an unusable package changed it"
expect 1 "not 64 hex digits" package_sign verify "${public:1}" package.zip
expect 1 "not 64 hex digits" package_sign verify "${public:1}x" package.zip
# A key the crypto library would abort on is refused, not a crash.
expect 1 "usable Ed25519" package_sign verify 0102030405060708091011121314151617181920212223240000000000000000 package.zip
# pack: nested folders, an empty file, an empty folder, text that deflates,
# noise that does not, a file with a time of its own.
mkdir -p tree/bin/lib/deep "tree/empty folder" out
echo "hello" > tree/readme.txt
: > tree/bin/empty.txt
seq 1 50000 > tree/bin/lib/numbers.txt
head -c 100000 /dev/urandom > tree/bin/lib/deep/noise.bin
touch -d "2024-03-05 06:07:08" tree/readme.txt
expect 0 "packed and signed out/tree.zip as release 1.2.0.0, 8 entries" package_sign pack --release 1.2 secret.key tree out/tree.zip
expect 0 "valid signature, 8 entries" package_sign verify "$public" out/tree.zip
released=$(package_sign verify "$public" out/tree.zip 2>/dev/null)
[ "$released" = "release 1.2.0.0" ] || fail "verify of the packed package printed '$released'"
unzip -tq out/tree.zip >/dev/null || fail "the packed package is not a valid ZIP archive"
mkdir unpacked && (cd unpacked && unzip -q ../out/tree.zip -x Arvendel.entries) || fail "unzip of the package failed"
diff -r tree unpacked >/dev/null || fail "the unpacked package differs from its folder: $(diff -r tree unpacked)"
[ "$(stat -c %Y unpacked/readme.txt)" = "$(stat -c %Y tree/readme.txt)" ] ||
  fail "the time of readme.txt was not kept"
# The tree's entries sorted, the list after them.
names=$(unzip -Z1 out/tree.zip)
[ "$(tail -n 1 <<<"$names")" = Arvendel.entries ] || fail "the list is not the last entry: $names"
names=$(sed '$d' <<<"$names")
[ "$names" = "$(LC_ALL=C sort <<<"$names")" ] || fail "the entries are not sorted: $names"
[ "$(head -1 <<<"$names")" = "bin/" ] || fail "the names are not relative: $names"
methods=$(zipinfo out/tree.zip | awk '{print $6, $9}')
for expected in "defN bin/lib/numbers.txt" "stor bin/lib/deep/noise.bin" "stor bin/empty.txt"; do
  grep -qx "$expected" <<<"$methods" || fail "expected '$expected' in: $methods"
done
# The same folder gives the same package, byte for byte.
expect 0 "packed" package_sign pack --release 1.2 secret.key tree out/again.zip
cmp -s out/tree.zip out/again.zip || fail "packing the same folder twice gave different packages"
rm out/again.zip

# What pack refuses: a clear message, no package and no temporary file left,
# and an older package at the target kept as it was.
cp out/tree.zip out/old.zip
cp out/tree.zip old.before
refuse() {
  local part=$1
  shift
  expect 1 "$part" package_sign pack --release 1.2 secret.key "$@" out/old.zip
  cmp -s out/old.zip old.before || fail "a refused pack ($part) changed the older package"
  [ "$(ls -A out)" = "$(printf 'old.zip\ntree.zip')" ] || fail "a refused pack ($part) left: $(ls -A out)"
}
# Wine shows a link to a file as the file itself, but a link to a folder as
# a link.
mkdir -p linked/sub && echo "data" > linked/sub/real.txt && ln -s /tmp linked/sub/folder-link
refuse "symbolic link" linked
if ! $windows; then
  rm linked/sub/folder-link && ln -s real.txt linked/sub/file-link
  refuse "symbolic link" linked
  mkdir -p piped && mkfifo piped/pipe
  refuse "named pipe" piped
fi
# Names that Update takes as leading out of its folder.
for name in "..." ". ." ".. "; do
  rm -rf dotted && mkdir -p dotted/sub && echo "data" > "dotted/sub/$name"
  refuse "Update refuses the name" dotted
done
# Update keeps its release record under this name.
rm -rf recorded && mkdir recorded && echo "1.0.0.0" > recorded/Arvendel.release
refuse "record of the installed release" recorded
# The package's entry list takes this name.
rm -rf listed && mkdir listed && echo "not a list" > listed/Arvendel.entries
refuse "entry list takes that name" listed
refuse "not a folder" tree/readme.txt
refuse "$no_such_file" missing-folder
expect 1 "bad key file" package_sign pack --release 1.2 bad.key tree out/old.zip
cmp -s out/old.zip old.before || fail "a pack with a bad key changed the older package"
# The package would be part of what it is made of.
expect 1 "inside the folder" package_sign pack --release 1.2 secret.key tree tree/self.zip
[ -z "$(find tree -name 'self.zip*')" ] || fail "a refused pack left: $(find tree -name 'self.zip*')"
expect 1 "cannot create a file beside" package_sign pack --release 1.2 secret.key tree missing-folder/x.zip
expect 2 "usage" package_sign pack --release 1.2 secret.key tree
# Without a release nothing is read or written.
expect 2 "usage" package_sign pack secret.key tree out/unreleased.zip
[ ! -e out/unreleased.zip ] || fail "a pack without a release wrote a package"

expect 2 "usage" package_sign sign --release 1 secret.key
expect 2 "usage" package_sign frobnicate
expect 2 "usage" package_sign

# --help on stdout, every command in it; --version names the tool.
help=$(package_sign --help 2>/dev/null) || fail "--help failed"
for command in keygen sign verify pack; do
  [[ "$help" == *"package-sign $command "* ]] || fail "--help does not show $command: $help"
done
expect 0 "package-sign " package_sign --version

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "package-sign: all checks passed"
