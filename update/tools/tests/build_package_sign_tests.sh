#!/usr/bin/env bash
# Builds package-sign alone with scripts/build-package-sign, as a publisher
# does first on a fresh machine, into a scratch folder: nothing but the tool's
# own rooms is configured, and the tool it leaves makes a key.
#
#   build_package_sign_tests.sh SOURCE_DIR
set -uo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

build="$work/build"
if ! PACKAGE_SIGN_BUILD_FOLDER="$build" "$source/scripts/build-package-sign" >"$work/output.log" 2>&1; then
  cat "$work/output.log" >&2
  fail "scripts/build-package-sign failed"
else
  tool="$build/package-sign"
  [ -x "$tool" ] || fail "no package-sign at $tool"
  publicKey=$("$tool" keygen "$work/publisher.key" 2>&1)
  [[ $publicKey =~ ^[0-9a-f]{64}$ ]] || fail "keygen printed '$publicKey', not a public key"
  [ "$(stat -c %a "$work/publisher.key" 2>/dev/null)" = 600 ] || fail "the secret key is not private"
  # Alone: no other room was configured, no toolkit, HTTP library or test
  # framework looked for.
  folders=$(cd "$build" && find update -mindepth 1 -maxdepth 1 -type d | sort | tr '\n' ' ')
  [ "$folders" = "update/package update/sequence update/tools " ] || fail "configured rooms: $folders"
  for library in wxWidgets CURL GTest; do
    grep -q "^${library}_" "$build/CMakeCache.txt" && fail "configure looked for $library"
  done
  [ -z "$(cd "$build" && find . -name '*_tests' -type f)" ] || fail "a test program was built"
fi

[ $failures -eq 0 ] && echo "build-package-sign: all checks passed"
exit $((failures > 0))
