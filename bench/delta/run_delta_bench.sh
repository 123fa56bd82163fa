#!/usr/bin/env bash
# A delta update against a whole one: a package of 2,000 files and 200 MiB of
# incompressible data, installed, then a release in which one 1 MiB file
# changed, served by a private nginx on a loopback port with the guide's
# nginx site (ranges and ETag as nginx gives them), throttled to 8 MB/s
# (limit_rate). For each build, delta_bench runs the update the way Update
# does (delta path first) and the whole download and installation alone,
# each from the same installed folder; the bytes on the wire are nginx's own
# count ($bytes_sent, headers included), and the hashing of the installed
# files is timed on its own. nginx is stopped when the script ends.
#
# With WINDOWS_BUILD_DIR, the Windows build's delta_bench.exe runs too, under
# Wine in that build's test prefix.
#
#     bench/delta/run_delta_bench.sh BUILD_DIR [WINDOWS_BUILD_DIR]
set -euo pipefail

buildDir=$(cd "${1:?usage: $0 BUILD_DIR [WINDOWS_BUILD_DIR]}" && pwd)
windowsBuild=${2:+$(cd "$2" && pwd)}
bench="$buildDir/bench/delta/delta_bench"
tool="$buildDir/update/tools/package-sign"
for program in "$bench" "$tool"; do
  [ -x "$program" ] || { echo "build $program first" >&2; exit 2; }
done
nginx=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$nginx" ] || { echo "nginx is not installed" >&2; exit 2; }

work="$buildDir/bench-delta"
rm -rf "$work"
mkdir -p "$work"/{serve,logs,temp,old,new,tmp}
nginxPid=
cleanup() { [ -n "$nginxPid" ] && kill "$nginxPid" 2>/dev/null || true; }
trap cleanup EXIT

# Release 1: 1,999 files of 100 KiB and one of 1 MiB in 20 folders; release
# 2: the same with the 1 MiB file changed.
python3 - "$work/old" "$work/new" <<'PY'
import os, sys, shutil
old, new = sys.argv[1], sys.argv[2]
for i in range(2000):
    folder = os.path.join(old, "data%02d" % (i % 20))
    os.makedirs(folder, exist_ok=True)
    size = 1024 * 1024 if i == 1000 else 100 * 1024 + (i % 7)
    with open(os.path.join(folder, "file%04d.bin" % i), "wb") as f:
        f.write(os.urandom(size))
shutil.copytree(old, new, dirs_exist_ok=True)
with open(os.path.join(new, "data00", "file1000.bin"), "wb") as f:
    f.write(os.urandom(1024 * 1024))
PY
key=$("$tool" keygen "$work/publisher.key")
"$tool" pack --release 1.0 "$work/publisher.key" "$work/old" "$work/old.zip" >/dev/null
"$tool" pack --release 1.1 "$work/publisher.key" "$work/new" "$work/serve/Arvendel.zip" >/dev/null
packageSize=$(stat -c %s "$work/serve/Arvendel.zip")
changedSize=$((1024 * 1024))

freePort() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(freePort)
site=$(sed -n '/^```nginx$/,/^```$/p' "$(dirname "$0")/../../docs/publishing.md" | sed '1d;$d' |
       sed "s|listen 80;|listen 127.0.0.1:$port;|; s|/srv/arvendel/|$work/serve/|")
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
  log_format sent '\$request_method \$status \$bytes_sent "\$http_range"';
  access_log $work/logs/access.log sent;
  client_body_temp_path $work/temp/body;
  proxy_temp_path $work/temp/proxy;
  fastcgi_temp_path $work/temp/fastcgi;
  uwsgi_temp_path $work/temp/uwsgi;
  scgi_temp_path $work/temp/scgi;
  # The link of the figures: 8 MB/s for every answer.
  limit_rate 8000000;
$site
}
CONF
"$nginx" -p "$work" -c "$work/nginx.conf" >"$work/logs/nginx.out" 2>&1 &
nginxPid=$!
for _ in $(seq 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port))" 2>/dev/null && break
  sleep 0.1
done
url="http://127.0.0.1:$port/download.php?id=1"

# install FOLDER: release 1 installed in FOLDER, as an earlier update left it.
install() {
  rm -rf "$1"
  mkdir -p "$1"
  (cd "$1" && unzip -q "$work/old.zip" && rm -f Arvendel.entries && printf '1.0.0.0\n' > Arvendel.release)
}

# run NAME RUNNER BENCH FOLDER_ARG TEMP_ARG MODE: one update, its time and
# what nginx sent for it.
run() {
  local name=$1 runner=$2 program=$3 folder=$4 temp=$5 mode=$6
  : > "$work/logs/access.log"
  kill -USR1 "$nginxPid"  # reopen the log
  sleep 0.2
  local output
  output=$($runner "$program" "$mode" "$url" "$key" "$folder" "$temp" | tr -d '\r')
  sleep 0.5
  local seconds bytes requests
  seconds=$(echo "$output" | sed -n 's/^seconds //p')
  bytes=$(awk '{ sum += $3 } END { print sum + 0 }' "$work/logs/access.log")
  requests=$(wc -l < "$work/logs/access.log")
  echo "$name $mode: $seconds s, $bytes bytes on the wire in $requests requests" \
       "($(python3 -c "print(f'{$bytes / $packageSize:.4f}')") of the package)"
  echo "$output" | grep '^log: .*delta' | sed 's/^/    /' || true
}

echo "package: $packageSize bytes, 2,000 files; changed: one entry of $changedSize bytes"
echo "--- linux"
install "$work/program"
"$bench" hash "$work/serve/Arvendel.zip" "$key" "$work/program" | sed 's/^/hashing the installed files: /'
run linux "" "$bench" "$work/program" "$work/tmp" delta
cmp -s "$work/program/data00/file1000.bin" "$work/new/data00/file1000.bin" || echo "linux delta: WRONG RESULT"
install "$work/program"
run linux "" "$bench" "$work/program" "$work/tmp" whole
if [ -n "$windowsBuild" ]; then
  echo "--- windows (Wine)"
  set -a
  . "$windowsBuild/wine-environment.sh"
  set +a
  winBench="$windowsBuild/bench/delta/delta_bench.exe"
  install "$work/program"
  wine "$winBench" hash "$(winepath -w "$work/serve/Arvendel.zip")" "$key" \
       "$(winepath -w "$work/program")" | tr -d '\r' | sed 's/^/hashing the installed files: /'
  run windows wine "$winBench" "$(winepath -w "$work/program")" "$(winepath -w "$work/tmp")" delta
  cmp -s "$work/program/data00/file1000.bin" "$work/new/data00/file1000.bin" || echo "windows delta: WRONG RESULT"
  install "$work/program"
  run windows wine "$winBench" "$(winepath -w "$work/program")" "$(winepath -w "$work/tmp")" whole
fi
