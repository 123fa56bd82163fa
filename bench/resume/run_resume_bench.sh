#!/usr/bin/env bash
# A package download cut off at 90 % and continued at the next start: the
# bytes the second start fetched, set against the package. A private nginx
# on a loopback port serves a 200 MiB package (random bytes, as a compressed
# package is); between it and Update a small proxy counts the bytes each
# connection brings and, for the first start, cuts the connection once 90 %
# of the package has passed. resume_bench runs one start's DownloadPackage;
# it runs twice in one temporary folder, the Linux build's natively and,
# with WINDOWS_BUILD_DIR, the Windows build's under Wine in that build's test
# prefix. nginx and the proxy are stopped when the script ends, however it
# ends.
#
#     bench/resume/run_resume_bench.sh BUILD_DIR [WINDOWS_BUILD_DIR]
set -euo pipefail

buildDir=$(cd "${1:?usage: $0 BUILD_DIR [WINDOWS_BUILD_DIR]}" && pwd)
windowsBuild=${2:+$(cd "$2" && pwd)}
bench="$buildDir/bench/resume/resume_bench"
[ -x "$bench" ] || { echo "build the target resume_bench in $buildDir first" >&2; exit 2; }
nginx=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$nginx" ] || { echo "nginx is not installed" >&2; exit 2; }

work="$buildDir/bench-resume"
rm -rf "$work"
mkdir -p "$work"/{html,logs,temp}
head -c 200M /dev/urandom > "$work/html/Arvendel.zip"
size=$(stat -c %s "$work/html/Arvendel.zip")

freePort() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(freePort)
proxyPort=$(freePort)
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
}
CONF

# The proxy: one line "CONNECTION BYTES" per connection into counts.txt, the
# bytes it brought from nginx, headers included. While the file "cut" exists
# a connection ends once CUT bytes have passed.
cat > "$work/proxy.py" <<'PY'
import os, socket, sys, threading
listenPort, serverPort, cutAt, work = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
counter = [0]
lock = threading.Lock()
def serve(client, number):
    request = client.recv(65536)
    if not request:
        client.close()
        return
    server = socket.create_connection(("127.0.0.1", serverPort))
    server.sendall(request)
    cut = os.path.exists(os.path.join(work, "cut"))
    passed = 0
    try:
        while True:
            data = server.recv(262144)
            if not data:
                break
            if cut and passed + len(data) >= cutAt:
                data = data[:cutAt - passed]
                client.sendall(data)
                passed += len(data)
                break
            client.sendall(data)
            passed += len(data)
    except OSError:
        pass
    with lock:
        with open(os.path.join(work, "counts.txt"), "a") as counts:
            counts.write("%d %d\n" % (number, passed))
    client.close()
    server.close()
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", listenPort))
listener.listen(8)
while True:
    client, _ = listener.accept()
    counter[0] += 1
    threading.Thread(target=serve, args=(client, counter[0]), daemon=True).start()
PY

"$nginx" -p "$work" -c "$work/nginx.conf" -e "$work/logs/error.log" &
nginxPid=$!
python3 "$work/proxy.py" "$proxyPort" "$port" $((size * 9 / 10)) "$work" &
proxyPid=$!
stop() {
  kill "$proxyPid" "$nginxPid" 2>/dev/null || true
  wait "$proxyPid" "$nginxPid" 2>/dev/null || true
}
trap stop EXIT
for _ in $(seq 50); do
  curl -s -o /dev/null -r 0-0 "http://127.0.0.1:$port/Arvendel.zip" && break
  sleep 0.1
done
for _ in $(seq 50); do
  python3 -c "import socket, sys; socket.create_connection((\"127.0.0.1\", int(sys.argv[1]))).close()" "$proxyPort" 2>/dev/null && break
  sleep 0.1
done
address="http://127.0.0.1:$proxyPort/Arvendel.zip"

# run NAME FOLDER UNIX_FOLDER COMMAND...: the two starts, COMMAND given the
# address and the temporary folder FOLDER (UNIX_FOLDER as this shell sees it);
# then the bytes of the second start against the package, which must have
# arrived whole.
run() {
  local name=$1 folder=$2 unixFolder=$3
  shift 3
  rm -f "$work/counts.txt"
  touch "$work/cut"
  echo "$name, first start:  $("$@" "$address" "$folder")"
  rm -f "$work/cut"
  echo "$name, second start: $("$@" "$address" "$folder")"
  sleep 0.2
  local second
  second=$(awk 'NR == 2 { print $2 }' "$work/counts.txt")
  cmp -s "$unixFolder/Arvendel.zip" "$work/html/Arvendel.zip" ||
    { echo "$name: the package did not arrive whole" >&2; exit 1; }
  python3 -c "import sys; b, s = int(sys.argv[1]), int(sys.argv[2]); print('%s: second start fetched %d bytes of a %d-byte package: %.4f x' % (sys.argv[3], b, s, b / s))" "$second" "$size" "$name"
}

mkdir -p "$work/linux-temp"
run linux "$work/linux-temp/" "$work/linux-temp" "$bench"

if [ -n "$windowsBuild" ]; then
  windowsBench="$windowsBuild/bench/resume/resume_bench.exe"
  [ -f "$windowsBench" ] || { echo "build the target resume_bench in $windowsBuild first" >&2; exit 2; }
  set -a
  . "$windowsBuild/wine-environment.sh"
  set +a
  mkdir -p "$work/wine-temp"
  run wine "$(winepath -w "$work/wine-temp")\\" "$work/wine-temp" wine "$windowsBench"
fi
