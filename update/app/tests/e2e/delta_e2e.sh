#!/usr/bin/env bash
# End-to-end delta updates of the real Update program against nginx serving
# the publisher's guide's example site, over http and over https (the test
# authority trusted for the run): a program folder holds release 1 of a
# package made by package-sign pack; release 2, in which one file changed, is
# served; Update runs in a window, and the test checks what was installed,
# the record, and what nginx sent (its own count of the bytes, headers
# included): about the changed file, not the package.
#
#   delta_e2e.sh UPDATE HOST PACKAGE_SIGN CERTIFICATE_SCRIPT [RUNNER TRUST_TOOL]
#
# UPDATE is the end-to-end build of Update, HOST the stand-in host,
# PACKAGE_SIGN the signing tool, CERTIFICATE_SCRIPT the tests' certificate
# maker, RUNNER an optional launcher (wine) and TRUST_TOOL the program that
# adds the test authority to Wine's root store.
set -euo pipefail

update=$1 host=$2 tool=$3 certificates=$4 runner=${5:-} trust=${6:-}
[ -n "${DISPLAY:-}" ] || { echo "delta_e2e: needs a display (DISPLAY)" >&2; exit 1; }
nginx=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$nginx" ] || { echo "delta_e2e: nginx is not installed" >&2; exit 1; }
guide="$(dirname "$0")/../../../../docs/publishing.md"
exe=Update
[ "${update##*.}" = exe ] && exe=Update.exe

work=$(mktemp -d)
pids=()
trusted=
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "$trusted" ] && $runner "$trust" remove "$(native "$work/tls/ca.der")" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL [$case]: $*" >&2; failures=$((failures + 1)); }
check() { if ! eval "$1"; then fail "$2"; fi; }
native() { if [ -n "$runner" ]; then winepath -w "$1" 2>/dev/null; else echo "$1"; fi; }
tool() { $runner "$tool" "$@" | tr -d '\r'; }
freePort() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
waitFor() {
  local deadline=$((SECONDS + $1)); shift
  until eval "$*"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.1
  done
}
windowId() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
pressKey() {
  local id; id=$(windowId "$1")
  [ -n "$id" ] || return 1
  xdotool windowfocus "$id" 2>/dev/null || true
  sleep 0.2
  xdotool key --clearmodifiers "$2"
}
if [ -n "$runner" ]; then
  temporaryFolder=$(winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')" 2>/dev/null)
else
  temporaryFolder=
fi

case=setup
mkdir -p "$work"/{tls,v1/data,v2,serve,nginx,logs}
bash "$certificates" "$work/tls"
# Release 1: 24 files of 64 KiB; release 2: one of them changed (256 KiB).
python3 - "$work/v1/data" <<'PY'
import os, sys
for i in range(24):
    with open(os.path.join(sys.argv[1], "file%02d.bin" % i), "wb") as f:
        f.write(os.urandom(64 * 1024))
PY
printf 'readme 1\n' > "$work/v1/readme.txt"
cp -r "$work/v1/." "$work/v2"
python3 -c 'import os, sys; open(sys.argv[1], "wb").write(os.urandom(256 * 1024))' "$work/v2/data/file07.bin"
changedSize=$((256 * 1024))
publisherKey=$(tool keygen "$(native "$work/publisher.key")")
tool pack --release 1.0 "$(native "$work/publisher.key")" "$(native "$work/v1")" "$(native "$work/v1.zip")" >/dev/null
tool pack --release 2.0 "$(native "$work/publisher.key")" "$(native "$work/v2")" "$(native "$work/serve/Arvendel.zip")" >/dev/null
packageSize=$(stat -c %s "$work/serve/Arvendel.zip")

# The guide's site on a loopback port, and the same site over TLS with the
# test authority's certificate for localhost.
port=$(freePort) tlsPort=$(freePort)
site=$(sed -n '/^```nginx$/,/^```$/p' "$guide" | sed '1d;$d' |
       sed "s|/srv/arvendel/|$work/serve/|")
[ -n "$site" ] || { echo "the guide holds no nginx example" >&2; exit 1; }
plain=$(echo "$site" | sed "s|listen 80;|listen 127.0.0.1:$port;|")
secure=$(echo "$site" | sed "s|listen 80;|listen 127.0.0.1:$tlsPort ssl; ssl_certificate $work/tls/good.pem; ssl_certificate_key $work/tls/good.key;|")
userLine=""
[ "$(id -u)" = 0 ] && userLine="user root;"
cat > "$work/nginx/nginx.conf" <<CONF
$userLine
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 64; }
http {
  log_format sent '\$status \$bytes_sent "\$http_range" "\$http_if_range"';
  access_log $work/logs/access.log sent;
  client_body_temp_path $work/nginx;
  proxy_temp_path $work/nginx;
  fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx;
  scgi_temp_path $work/nginx;
$plain
$secure
}
CONF
chmod -R a+rX "$work/serve"
"$nginx" -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' >"$work/nginx/output.log" 2>&1 &
pids+=($!)
nginxPid=$!
for listening in $port $tlsPort; do
  waitFor 10 "python3 -c 'import socket; socket.create_connection((\"127.0.0.1\", $listening), 1)' 2>/dev/null" ||
    { echo "nginx did not start: $(cat "$work/nginx/error.log")" >&2; exit 1; }
done
if [ -n "$runner" ]; then
  # The Windows program has its own trust; the Linux variables stay out.
  unset SSL_CERT_FILE SSL_CERT_DIR
  $runner "$trust" add "$(native "$work/tls/ca.der")" >/dev/null && trusted=1
else
  export SSL_CERT_FILE="$work/tls/ca.pem"
  unset SSL_CERT_DIR
fi

done_text="Installation complete. Please close this window to restart Arvendel."

# deltaCase NAME URL: release 1 installed, release 2 served at URL; one run.
deltaCase() {
  case=$1
  local url=$2 dir="$work/$1"
  echo "--- $case"
  mkdir -p "$dir/program" "$dir/tmp"
  (cd "$dir/program" && unzip -q "$work/v1.zip" && rm -f Arvendel.entries)
  printf '1.0.0.0\n' > "$dir/program/Arvendel.release"
  cp "$update" "$dir/program/$exe"
  cp "$host" "$dir/program/Arvendel.exe"
  chmod +x "$dir/program/$exe" "$dir/program/Arvendel.exe"
  local tmp="${temporaryFolder:-$dir/tmp}"
  rm -rf "$tmp/Arvendel.zip" "$tmp/Arvendel.fetched"
  : > "$work/logs/access.log"
  kill -USR1 "$nginxPid"
  sleep 0.3
  # TMPDIR is the Linux program's temporary folder. The Windows program has
  # Wine's own, and a TMPDIR of the case's makes Wine's certificate check
  # fail its revocation step (WinInet error 12057), so it stays out there.
  local tmpdir=("TMPDIR=$dir/tmp")
  [ -n "$runner" ] && tmpdir=()
  (cd "$dir" && status=0 && env ARVENDEL_TEST_PACKAGE_URL="$url" ARVENDEL_TEST_PACKAGE_KEY="$publisherKey" \
     ARVENDEL_TEST_STATUS_LOG="$(native "$dir/status.log")" "${tmpdir[@]}" \
     $runner "$dir/program/$exe" >"$dir/update.log" 2>&1 || status=$?
   echo "$status" > "$dir/exit-status") &
  local updatePid=$!
  pids+=($updatePid)
  waitFor 60 'grep -qxF "$done_text" "$dir/status.log" 2>/dev/null' ||
    fail "no completion text: $(cat "$dir/status.log" 2>/dev/null) $(tr -d '\r' < "$tmp/Arvendel-Update.log" 2>/dev/null)"
  # A message box of a failure first, then the window.
  pressKey '^Update$' Return 2>/dev/null || true
  pressKey '^Arvendel Update$' Escape || fail "no window to close"
  waitFor 30 '[ -s "$dir/exit-status" ]' || fail "Update did not end"
  check '[ "$(cat "$dir/exit-status" 2>/dev/null)" = 0 ]' "exit status $(cat "$dir/exit-status" 2>/dev/null)"
  check 'cmp -s "$dir/program/data/file07.bin" "$work/v2/data/file07.bin"' "the changed file was not installed"
  check 'cmp -s "$dir/program/data/file08.bin" "$work/v1/data/file08.bin"' "an unchanged file changed"
  check '[ "$(cat "$dir/program/Arvendel.release")" = 2.0.0.0 ]' "record $(cat "$dir/program/Arvendel.release")"
  check '[ ! -e "$dir/program/Arvendel.entries" ]' "the entry list was installed as a file"
  sleep 0.3
  local bytes requests
  bytes=$(awk '{ sum += $2 } END { print sum + 0 }' "$work/logs/access.log")
  requests=$(wc -l < "$work/logs/access.log")
  echo "$case: $bytes bytes in $requests requests for a changed file of $changedSize in a package of $packageSize"
  check 'head -1 "$work/logs/access.log" | grep -q "^206 .* \"bytes=-"' \
    "the first request was no suffix range: $(head -1 "$work/logs/access.log")"
  check '! grep -q "^200 " "$work/logs/access.log"' "a whole download: $(cat "$work/logs/access.log")"
  check '! awk '"'"'NR > 1 && $4 == "\"-\""'"'"' "$work/logs/access.log" | grep -q .' \
    "a range request without If-Range: $(cat "$work/logs/access.log")"
  # The changed entry, the end of the package with its directory and list,
  # and a few header blocks; far from the package.
  check '[ "$bytes" -ge "$changedSize" ] && [ "$bytes" -le $((changedSize + 64 * 1024 + 16 * 1024)) ]' \
    "$bytes bytes on the wire: $(cat "$work/logs/access.log")"
}

deltaCase http "http://127.0.0.1:$port/download.php?id=1"
deltaCase https "https://localhost:$tlsPort/download.php?id=1"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "all delta end-to-end cases passed"
