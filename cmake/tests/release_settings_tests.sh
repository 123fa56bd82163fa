#!/usr/bin/env bash
# Configures the release-linux preset into scratch folders as a publisher
# would, with and without the package address and key, and checks what
# configure refuses and what a release records.
#
#   release_settings_tests.sh SOURCE_DIR
set -uo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$source"

url=http://updates.publisher.example/download.php?id=1
key=d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a
exampleUrl=http://update.arvendel.example/download.php?id=1
exampleKey=142fc9332b528b2569b3959c33991f222d52fed1ea8abb0657fed09c9d084508

failures=0
fail() { echo "FAIL [$name]: $*" >&2; failures=$((failures + 1)); }

# Refused configures: name | arguments | a text the error must hold | one it must not.
while IFS='|' read -r name arguments expected unexpected; do
  out="$work/$name.log"
  # shellcheck disable=SC2086  # the arguments are split on purpose
  if cmake --preset release-linux -B "$work/$name" $arguments >"$out" 2>&1; then
    fail "configure succeeded"
    continue
  fi
  grep -qF -- "$expected" "$out" || { fail "the error does not say '$expected':"; cat "$out" >&2; }
  if [ -n "$unexpected" ] && grep -qF -- "$unexpected" "$out"; then
    fail "the error names '$unexpected', which was given"
  fi
done <<CASES
neither|-DARVENDEL_VERSION=2.1|-DARVENDEL_PACKAGE_URL=|
neither_names_key|-DARVENDEL_VERSION=2.1|-DARVENDEL_PACKAGE_KEY=|
address_only|-DARVENDEL_PACKAGE_URL=$url|-DARVENDEL_PACKAGE_KEY=|-DARVENDEL_PACKAGE_URL=
key_only|-DARVENDEL_PACKAGE_KEY=$key|-DARVENDEL_PACKAGE_URL=|-DARVENDEL_PACKAGE_KEY=
empty_key|-DARVENDEL_PACKAGE_URL=$url -DARVENDEL_PACKAGE_KEY=|-DARVENDEL_PACKAGE_KEY=|-DARVENDEL_PACKAGE_URL=
example_key|-DARVENDEL_PACKAGE_URL=$url -DARVENDEL_PACKAGE_KEY=$exampleKey|the tree's example key|
example_address|-DARVENDEL_PACKAGE_URL=$exampleUrl -DARVENDEL_PACKAGE_KEY=$key|the tree's example address|
version_not_numbers|-DARVENDEL_PACKAGE_URL=$url -DARVENDEL_PACKAGE_KEY=$key -DARVENDEL_VERSION=2.x|ARVENDEL_VERSION must be|
version_five_parts|-DARVENDEL_PACKAGE_URL=$url -DARVENDEL_PACKAGE_KEY=$key -DARVENDEL_VERSION=1.2.3.4.5|ARVENDEL_VERSION must be|
version_too_large|-DARVENDEL_PACKAGE_URL=$url -DARVENDEL_PACKAGE_KEY=$key -DARVENDEL_VERSION=2.65536|at most 65535|
company_with_quote|-DARVENDEL_PACKAGE_URL=$url -DARVENDEL_PACKAGE_KEY=$key -DARVENDEL_COMPANY=A"B|ARVENDEL_COMPANY must not|
CASES

# With both, configure works; the version names the archive, and the archive's
# record and the version block hold what was passed.
name=both
build="$work/both"
if ! cmake --preset release-linux -B "$build" "-DARVENDEL_PACKAGE_URL=$url" "-DARVENDEL_PACKAGE_KEY=$key" \
     -DARVENDEL_VERSION=2.1 "-DARVENDEL_COMPANY=Example Publishing" >"$work/both.log" 2>&1; then
  fail "configure with the address and the key failed:"
  cat "$work/both.log" >&2
else
  info="$build/generated/build-info.txt"
  for line in "version: 2.1" "package address: $url" "package key: $key" "company: Example Publishing"; do
    grep -qxF "$line" "$info" || fail "build-info.txt lacks '$line'"
  done
  grep -qF 'set(CPACK_PACKAGE_FILE_NAME "Arvendel-Companions-2.1-linux-' "$build/CPackConfig.cmake" ||
    fail "the archive is not named after the version"
  grep -qF '"/Arvendel-Companions-2.1"' "$build/CPackConfig.cmake" ||
    fail "the archive's folder is not named after the version"
  grep -qxF '#define ARVENDEL_VERSION_NUMBERS 2,1,0,0' "$build/generated/update/version_block.h" ||
    fail "the version block's numbers are not 2,1,0,0"
  grep -qxF '#define ARVENDEL_COMPANY "Example Publishing"' "$build/generated/update/version_block.h" ||
    fail "the version block does not name the company"
fi

[ $failures -eq 0 ] && echo "release settings: all cases passed"
exit $((failures > 0))
