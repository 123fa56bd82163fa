#!/usr/bin/env bash
# Times a file-mode DownloadUrl (transfer_bench) against `curl -s -o FILE` of
# the same 1 GiB file, served by a private nginx on a loopback port over http
# and over https (a test authority and a certificate for localhost, made as
# the tests make them, trusted through SSL_CERT_FILE and curl's --cacert),
# several runs each, and compares the engine's peak memory for a 1 GiB and a
# 64 MiB body. nginx runs with a configuration, prefix and temporary folders of its
# own under the work folder and is stopped when the script ends, however it
# ends.
#
# With WINDOWS_BUILD_DIR, the Windows build's transfer_bench.exe runs too,
# under Wine in that build's test prefix, whose root store trusts the test
# authority for the length of the run.
#
#     bench/transfer/run_transfer_bench.sh BUILD_DIR [RUNS [WINDOWS_BUILD_DIR]]
set -euo pipefail

buildDir=$(cd "${1:?usage: $0 BUILD_DIR [RUNS]}" && pwd)
runs=${2:-5}
windowsBuild=${3:+$(cd "$3" && pwd)}
bench="$buildDir/bench/transfer/transfer_bench"
[ -x "$bench" ] || { echo "build the target transfer_bench in $buildDir first" >&2; exit 2; }
nginx=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$nginx" ] || { echo "nginx is not installed" >&2; exit 2; }

work="$buildDir/bench-transfer"
rm -rf "$work"
mkdir -p "$work"/{html,logs,temp,out,tls}
bash "$(dirname "$0")/../../update/testsupport/http/tls/make_test_certificates.sh" "$work/tls"
# Sparse: 1 GiB of zeros that take no disk space.
truncate -s 1G "$work/html/large.bin"
truncate -s 64M "$work/html/small.bin"

freePort() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(freePort)
tlsPort=$(freePort)
userLine=""
[ "$(id -u)" = 0 ] && userLine="user root;"
cat > "$work/nginx.conf" <<CONF
$userLine
worker_processes 1;
daemon off;
pid $work/logs/nginx.pid;
error_log $work/logs/error.log warn;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $work/temp/body;
  proxy_temp_path $work/temp/proxy;
  fastcgi_temp_path $work/temp/fastcgi;
  uwsgi_temp_path $work/temp/uwsgi;
  scgi_temp_path $work/temp/scgi;
  sendfile on;
  server {
    listen 127.0.0.1:$port;
    root $work/html;
  }
  server {
    listen 127.0.0.1:$tlsPort ssl;
    ssl_certificate $work/tls/good.pem;
    ssl_certificate_key $work/tls/good.key;
    root $work/html;
  }
}
CONF

"$nginx" -p "$work" -c "$work/nginx.conf" -e "$work/logs/error.log" &
nginxPid=$!
trusted=
stop() {
  kill "$nginxPid" 2>/dev/null || true
  wait "$nginxPid" 2>/dev/null || true
  [ -n "$trusted" ] && wine "$trusted" remove "$(winepath -w "$work/tls/ca.der")" >/dev/null 2>&1 || true
}
trap stop EXIT
for _ in $(seq 50); do
  curl -s -o /dev/null "http://127.0.0.1:$port/small.bin" && break
  sleep 0.1
done

out="$work/out/large.bin"
now() { date +%s.%N; }
since() { awk -v end="$(now)" -v start="$1" 'BEGIN { printf "%.3f", end - start }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
export SSL_CERT_FILE="$work/tls/ca.pem"
unset SSL_CERT_DIR

# measure NAME URL [ENGINE...]: the timed runs of both clients on one address;
# ENGINE runs transfer_bench (default: the Linux build's).
measure() {
  local name=$1 url=$2
  shift 2
  local engine=("$@")
  [ ${#engine[@]} -gt 0 ] || engine=("$bench")
  engineTimes=()
  curlTimes=()
  engineRss=()
  # Each timed run starts with the previous run's file written out, so that
  # neither client pays for the other's writeback.
  for run in $(seq "$runs"); do
    rm -f "$out"
    sync
    start=$(now)
    curl -s --cacert "$work/tls/ca.pem" -o "$out" "$url"
    curlTimes+=("$(since "$start")")
    [ "$(stat -c %s "$out")" = 1073741824 ] || { echo "curl: wrong size" >&2; exit 1; }

    rm -f "$out"
    sync
    start=$(now)
    if [ "${engine[0]}" = wine ]; then
      line=$("${engine[@]}" "$url" "$(winepath -w "$out")" | tr -d '\r')
    else
      line=$("${engine[@]}" "$url" "$out")
    fi
    engineTimes+=("$(since "$start")")
    engineRss+=("$(echo "$line" | awk '{print $4}')")
    [ "$(stat -c %s "$out")" = 1073741824 ] || { echo "transfer_bench: wrong size" >&2; exit 1; }
    echo "$name run $run: curl ${curlTimes[-1]} s, DownloadUrl ${engineTimes[-1]} s, max RSS ${engineRss[-1]} KB"
  done
  rm -f "$out"
  local curlMedian engineMedian
  curlMedian=$(median "${curlTimes[@]}")
  engineMedian=$(median "${engineTimes[@]}")
  echo "$name median of $runs runs, 1 GiB: curl $curlMedian s ($(awk -v t="$curlMedian" 'BEGIN { printf "%.0f", 1024 / t }') MiB/s)," \
       "DownloadUrl $engineMedian s ($(awk -v t="$engineMedian" 'BEGIN { printf "%.0f", 1024 / t }') MiB/s)," \
       "ratio $(awk -v e="$engineMedian" -v c="$curlMedian" 'BEGIN { printf "%.3f", e / c }')"
}

measure http "http://127.0.0.1:$port/large.bin"
httpRss=$(median "${engineRss[@]}")
measure https "https://localhost:$tlsPort/large.bin"
httpsRss=$(median "${engineRss[@]}")

if [ -n "$windowsBuild" ]; then
  # shellcheck disable=SC1091  # written by the Windows build
  source "$windowsBuild/wine-environment.sh"
  wineBench="$windowsBuild/bench/transfer/transfer_bench.exe"
  trusted="$windowsBuild/update/testsupport/http/trust_test_authority.exe"
  wine "$trusted" add "$(winepath -w "$work/tls/ca.der")"
  measure "http under Wine" "http://127.0.0.1:$port/large.bin" wine "$wineBench"
  measure "https under Wine" "https://localhost:$tlsPort/large.bin" wine "$wineBench"
fi

smallLine=$("$bench" "http://127.0.0.1:$port/small.bin" "$work/out/small.bin")
smallRss=$(echo "$smallLine" | awk '{print $4}')
rm -f "$work/out/small.bin"
echo "DownloadUrl max RSS: 1 GiB body $httpRss KB (http), $httpsRss KB (https), 64 MiB body $smallRss KB"
