#!/usr/bin/env bash
# End-to-end tests of the real Update program: each case builds a program
# folder with Update, a stand-in host "Arvendel.exe" and some old files, serves
# a package on a loopback port, runs Update in a window, closes the window by a
# key press and checks what was installed, what was kept and when the host
# started.
#
#   update_e2e.sh UPDATE HOST TOOL PACKAGE_SIGN OLD_UPDATE [RUNNER]
#
# UPDATE is the end-to-end build of Update, HOST the stand-in host, TOOL the
# signing helper (keygen, sign --release), PACKAGE_SIGN the publisher's tool,
# OLD_UPDATE the end-to-end build of an Update from before packages carried
# their entry list, compressed with xz (fixtures/rebuild-old-update.sh makes
# it), RUNNER an optional launcher (wine).
set -euo pipefail

update=$1 host=$2 tool=$3 packageSign=$4 oldUpdate=$5 runner=${6:-}
[ -n "${DISPLAY:-}" ] || { echo "update_e2e: needs a display (DISPLAY)" >&2; exit 1; }
exe=Update
[ "${update##*.}" = exe ] && exe=Update.exe

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL [$case]: $*" >&2; failures=$((failures + 1)); }
check() { if ! eval "$1"; then fail "$2"; fi; }

tool() { $runner "$tool" "$@" | tr -d '\r'; }
# A path as the program sees it.
native() { if [ -n "$runner" ]; then winepath -w "$1" 2>/dev/null; else echo "$1"; fi; }

freePort() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# The folder in which the program keeps the package.
if [ -n "$runner" ]; then
  temporaryFolder=$(winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')" 2>/dev/null)
else
  temporaryFolder=
fi

publisherKey=$(tool keygen "$work/publisher.key")
tool keygen "$work/stranger.key" >/dev/null

# The package: a new readme.txt over the old one and a new file in a subfolder.
mkdir -p "$work/content/data"
printf 'new readme\n' > "$work/content/readme.txt"
printf 'release notes\n' > "$work/content/data/notes.txt"
(cd "$work/content" && zip -q -r "$work/package.zip" readme.txt data)
cp "$work/package.zip" "$work/package-stranger.zip"
cp "$work/package.zip" "$work/package-older.zip"
tool sign --release 2.0 "$work/publisher.key" "$work/package.zip"
tool sign --release 2.0 "$work/stranger.key" "$work/package-stranger.zip"
tool sign --release 1.9.9 "$work/publisher.key" "$work/package-older.zip"
# A package that carries the updater itself (here: the stand-in host's bytes
# under its name), installed by the running updater.
mkdir -p "$work/content-self"
cp "$host" "$work/content-self/$exe"
printf 'new readme\n' > "$work/content-self/readme.txt"
(cd "$work/content-self" && zip -q -r "$work/package-self.zip" "$exe" readme.txt)
tool sign --release 2.0 "$work/publisher.key" "$work/package-self.zip"
# The same files packed by the publisher's tool, and signed again by it.
(cd "$work" && $runner "$packageSign" pack --release 2.0 publisher.key content package-packed.zip >/dev/null)
cp "$work/package.zip" "$work/package-resigned.zip"
(cd "$work" && $runner "$packageSign" sign --release 2.0 publisher.key package-resigned.zip >/dev/null)
xz -dc "$oldUpdate" >"$work/old-update"

# showFailedCase: what the last case's program printed, when the case failed.
caseFailures=0
showFailedCase() {
  [ -n "${dir:-}" ] && [ "$failures" -gt "$caseFailures" ] || return 0
  echo "[$case] exit status: $(cat "$dir/exit-status" 2>/dev/null); its output:" >&2
  sed 's/^/  | /' "$dir/update.log" >&2 2>/dev/null || true
  caseFailures=$failures
}

# newCase NAME: a fresh program folder and temporary folder.
newCase() {
  showFailedCase
  case=$1
  dir="$work/$case"
  mkdir -p "$dir/program" "$dir/tmp" "$dir/serve"
  cp "$update" "$dir/program/$exe"
  cp "$host" "$dir/program/Arvendel.exe"
  chmod +x "$dir/program/$exe" "$dir/program/Arvendel.exe"
  printf 'old readme\n' > "$dir/program/readme.txt"
  printf 'keep me\n' > "$dir/program/keep.txt"
  packageFile="${temporaryFolder:-$dir/tmp}/Arvendel.zip"
  logFile="${temporaryFolder:-$dir/tmp}/Arvendel-Update.log"
  rm -f "$packageFile" "$logFile"
  echo "--- $case"
}

# serve FILE: serves FILE as download.php on a fresh loopback port (no FILE:
# every request gets 404). Sets url and the server's log.
serve() {
  [ -n "${1:-}" ] && cp "$1" "$dir/serve/download.php"
  local port; port=$(freePort)
  python3 -m http.server --bind 127.0.0.1 --directory "$dir/serve" "$port" \
    >"$dir/server.log" 2>&1 &
  pids+=($!)
  url="http://127.0.0.1:$port/download.php?id=1"
  for _ in $(seq 50); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1',$port),1)" 2>/dev/null && return
    sleep 0.1
  done
  fail "server did not start"
}

# serveStalling: answers with a large length, sends a little and then holds
# the connection open, so that the download is still running when the test
# closes the window.
serveStalling() {
  local port; port=$(freePort)
  python3 - "$port" >"$dir/server.log" 2>&1 <<'PY' &
import http.server, sys, time
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Length", str(100 * 1024 * 1024))
        self.end_headers()
        self.wfile.write(b"PK" * 32768)
        self.wfile.flush()
        time.sleep(600)
http.server.HTTPServer(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
PY
  pids+=($!)
  url="http://127.0.0.1:$port/download.php?id=1"
  for _ in $(seq 50); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1',$port),1)" 2>/dev/null && return
    sleep 0.1
  done
  fail "server did not start"
}

noServer() { url="http://127.0.0.1:$(freePort)/download.php?id=1"; }

# run KEY [ARGUMENTS...]: starts Update against $url with KEY; its exit
# status goes to $dir/exit-status when it ends. Under Wine a program can, now
# and then, get no window at all: Wine's display driver or its desktop process
# failed to start, and Wine and the program say so on the standard error. Such
# a start is made once more, once Wine's desktop of the failed start has
# closed, and the case goes on with the second.
run() {
  launch "$@"
  [ -n "$runner" ] || return 0
  waitFor 60 '[ -n "$(windowId "^(Arvendel )?Update\$")" ] || [ -s "$dir/exit-status" ]' || return 0
  if [ -s "$dir/exit-status" ] && grep -qE "window could not be opened|nodrv_CreateWindow" "$dir/update.log"; then
    echo "[$case] Wine gave the program no window; started once more:" >&2
    sed 's/^/  | /' "$dir/update.log" >&2
    rm -f "$dir/exit-status" "$logFile"
    sleep 5
    launch "$@"
  fi
}
launch() {
  local key=$1; shift
  (cd "$dir" && status=0 && ARVENDEL_TEST_PACKAGE_URL="$url" ARVENDEL_TEST_PACKAGE_KEY="$key" \
     ARVENDEL_TEST_STATUS_LOG="$(native "$dir/status.log")" TMPDIR="$dir/tmp" \
     WINEDEBUG=err+all,fixme-all \
     $runner "$dir/program/$exe" "$@" >"$dir/update.log" 2>&1 || status=$?
   echo "$status" > "$dir/exit-status") &
  updatePid=$!
  pids+=($updatePid)
}

# checkExit STATUS: Update has ended with STATUS.
checkExit() {
  local expected=$1
  waitFor 20 '[ -s "$dir/exit-status" ]' || { fail "no exit status"; return; }
  check '[ "$(cat "$dir/exit-status")" = "$expected" ]' "exit status $(cat "$dir/exit-status"), not $expected"
}

windowId() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }

# waitFor SECONDS COMMAND: polls COMMAND until it succeeds.
waitFor() {
  local deadline=$((SECONDS + $1)); shift
  until eval "$*"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.1
  done
}

pressKey() {  # pressKey WINDOW_NAME KEY
  local id; id=$(windowId "$1")
  [ -n "$id" ] || return 1
  xdotool windowfocus "$id" 2>/dev/null || true
  sleep 0.2
  xdotool key --clearmodifiers "$2"
}

statusLogHas() { grep -qxF "$1" "$dir/status.log" 2>/dev/null; }
# logHas LINE: the run's log holds LINE after its time.
logHas() {
  tr -d '\r' <"$logFile" 2>/dev/null | sed -E 's/^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} //' |
    grep -qxF -- "$1"
}
checkLog() {  # checkLog LINE...: the log holds every LINE
  local line
  for line in "$@"; do
    check 'logHas "$line"' "the log lacks '$line': $(cat "$logFile" 2>/dev/null)"
  done
}
record() { cat "$dir/program/Arvendel.release" 2>/dev/null; }
installed() { [ "$(cat "$dir/program/readme.txt")" = "new readme" ] && [ -f "$dir/program/data/notes.txt" ]; }
unchanged() { [ "$(cat "$dir/program/readme.txt")" = "old readme" ] && [ ! -e "$dir/program/data" ]; }

# closeAndCheckHost: the host has not started while the window is open; it
# starts once the key press has ended the window.
closeAndCheckHost() {
  check '[ ! -e "$dir/program/host-started" ]' "host started while the window was open"
  pressKey '^Arvendel Update$' Escape || fail "no window to close"
  waitFor 20 '[ -z "$(windowId "^Arvendel Update\$")" ]' || fail "window did not close"
  waitFor 20 '[ -e "$dir/program/host-started" ]' || fail "host not started after the window ended"
  waitFor 20 '! kill -0 $updatePid 2>/dev/null' || fail "Update did not end"
}

done_text="Installation complete. Please close this window to restart Arvendel."
failed_text="Error encountered while installing. Please re-run Update."

newCase success
serve "$work/package.zip"
# An argument Update does not know is ignored.
run "$publisherKey" --no-such-option
waitFor 30 'statusLogHas "$done_text"' || fail "no completion text"
waitFor 5 '[ -n "$(windowId "^Arvendel Update\$")" ]' || fail "the window did not stay open"
check 'installed' "package not installed"
check '[ "$(record)" = "2.0.0.0" ]' "installed release recorded as '$(record)'"
check '[ "$(cat "$dir/program/keep.txt")" = "keep me" ]' "a file outside the package changed"
check '[ ! -e "$packageFile" ]' "package not deleted"
check 'statusLogHas "Downloading Arvendel.zip..." && statusLogHas "Installing Arvendel..."' \
  "steps not shown"
check 'grep -q "GET /download.php?id=1" "$dir/server.log"' "package not requested"
closeAndCheckHost
checkExit 0
checkLog "Downloading Arvendel.zip..." "Installing Arvendel..." "$done_text" \
  "installed; the update succeeded"
[ -z "$runner" ] && check '[ "$(stat -c %a "$logFile")" = 600 ]' "the log is readable by others"

# Back to the version before, then the same release again: declined.
newCase restore-previous
printf '1.0.0.0\n' > "$dir/program/Arvendel.release"
serve "$work/package.zip"
run "$publisherKey"
waitFor 30 'statusLogHas "$done_text"' || fail "no completion text"
check 'installed' "package not installed"
closeAndCheckHost
checkExit 0
rm -f "$dir/program/host-started" "$dir/status.log" "$dir/exit-status"
run "$publisherKey" --restore-previous
waitFor 30 'statusLogHas "The previous version is back. Please close this window to restart Arvendel."' ||
  fail "no text of the return"
check 'unchanged' "the old files are not back"
check '[ "$(record | tr "\n" " ")" = "1.0.0.0 declined 2.0.0.0 " ] ' "the record reads '$(record)'"
check '[ "$(grep -c "GET " "$dir/server.log")" = 1 ]' "the return downloaded something"
closeAndCheckHost
checkExit 0
rm -f "$dir/program/host-started" "$dir/status.log" "$dir/exit-status"
run "$publisherKey"
waitFor 30 'statusLogHas "$failed_text"' || fail "the declined release was not refused"
check 'unchanged' "the declined release changed the files"
closeAndCheckHost
checkExit 1

# The running updater replaces its own file: it is moved aside into the
# backup, the new one takes its place.
newCase replaces-itself
serve "$work/package-self.zip"
run "$publisherKey"
waitFor 30 'statusLogHas "$done_text"' || fail "no completion text"
check 'cmp -s "$host" "$dir/program/$exe"' "the updater's file was not replaced"
check 'cmp -s "$update" "$dir/program/Arvendel.previous/old/0"' "the old updater is not in the backup"
closeAndCheckHost
checkExit 0

# An Update from before the entry lists installs the packages that carry
# one, the list as a file of its own, the accepted cost of the change; the
# next run of today's Update takes that file away with its commit.
for made in packed resigned; do
  newCase "older-update-$made"
  cp "$work/old-update" "$dir/program/$exe"
  serve "$work/package-$made.zip"
  run "$publisherKey"
  waitFor 30 'statusLogHas "$done_text"' || fail "no completion text from the older Update"
  check 'installed' "the older Update did not install the package"
  check '[ "$(record)" = "2.0.0.0" ]' "installed release recorded as '$(record)'"
  check '[ -f "$dir/program/Arvendel.entries" ]' "the older Update did not install the list as a file"
  check '[ ! -e "$packageFile" ]' "package not deleted"
  closeAndCheckHost
  checkExit 0
  cp "$update" "$dir/program/$exe"
  rm -f "$dir/program/host-started" "$dir/status.log" "$dir/exit-status"
  run "$publisherKey"
  waitFor 30 'statusLogHas "$done_text"' || fail "no completion text"
  check 'installed' "package not installed"
  check '[ ! -e "$dir/program/Arvendel.entries" ]' "the list's file stayed in the program folder"
  check '[ "$(cat "$dir/program/keep.txt")" = "keep me" ]' "a file outside the package changed"
  closeAndCheckHost
  checkExit 0
done

newCase bad-signature
serve "$work/package-stranger.zip"
run "$publisherKey"
waitFor 30 'statusLogHas "$failed_text"' || fail "no failure text"
check 'unchanged' "files changed by a package with a bad signature"
check '[ -e "$packageFile" ]' "package not kept"
closeAndCheckHost
checkExit 1
checkLog "$failed_text" "reason: The package is not signed with this program's key."

newCase not-found
serve ""
run "$publisherKey"
waitFor 30 'statusLogHas "$failed_text"' || fail "no failure text"
check '[ -z "$(windowId "^Update\$")" ]' "a message box for a 404"
check 'unchanged' "files changed after a 404"
check 'grep -q "\" 404 " "$dir/server.log"' "server did not answer 404"
closeAndCheckHost
checkExit 1
checkLog "reason: The server answered 404 (Not Found)."

# A package that an earlier run left behind, older than the installed release:
# refused and deleted, so that no later run tries it again.
newCase older-left-over
printf '2.0.0.0\n' > "$dir/program/Arvendel.release"
cp "$work/package-older.zip" "$packageFile"
serve ""
run "$publisherKey"
waitFor 30 'statusLogHas "$failed_text"' || fail "no failure text"
check 'unchanged' "files changed by an older package"
check '[ "$(record)" = "2.0.0.0" ]' "the record changed to '$(record)'"
check '[ ! -e "$packageFile" ]' "the older package was kept"
closeAndCheckHost
checkExit 1
checkLog "reason: Release 1.9.9.0 is older than the installed 2.0.0.0."

newCase no-server
noServer
run "$publisherKey"
waitFor 60 '[ -n "$(windowId "^Update\$")" ]' || fail "no message box"
check '! statusLogHas "$failed_text"' "failure shown before the message box was dismissed"
pressKey '^Update$' Return || fail "cannot dismiss the message box"
waitFor 30 'statusLogHas "$failed_text"' || fail "no failure text after the message box"
check 'unchanged' "files changed without a server"
closeAndCheckHost
checkExit 1
checkLog "reason: No package arrived from the update server."
check 'tr -d "\r" <"$logFile" | grep -q "network failure: ."' "the log lacks the network failure"

newCase closed-at-once
serve "$work/package.zip"
run "$publisherKey"
waitFor 20 '[ -n "$(windowId "^Arvendel Update\$")" ]' || fail "no window"
pressKey '^Arvendel Update$' Escape || fail "no window to close"
waitFor 20 '[ -e "$dir/program/host-started" ]' || fail "host not started"
sleep 1.5
check '[ ! -s "$dir/status.log" ]' "the update began although the window was closed"
check '! grep -q "GET " "$dir/server.log"' "a download although the window was closed"
check 'unchanged' "files changed"
checkExit 1

# The worker is blocked in the download when the window closes: the host
# starts and the program ends without waiting for it.
newCase closed-during-download
serveStalling
run "$publisherKey"
waitFor 30 'statusLogHas "Downloading Arvendel.zip..."' || fail "the download did not begin"
waitFor 10 'grep -q "GET /download.php?id=1" "$dir/server.log"' || fail "package not requested"
sleep 1
closeAndCheckHost
checkExit 1
check '! statusLogHas "Installing Arvendel..."' "the installation began after the window closed"
check 'unchanged' "files changed"

# --version answers and ends: no window, no download, no host, nothing in
# the temporary folder; on Linux without a display, on standard output.
newCase version
printf '2.0.0.0\n' > "$dir/program/Arvendel.release"
url="http://127.0.0.1:9/download.php?id=1"
if [ -z "$runner" ]; then
  status=0
  (cd "$dir" && env -u DISPLAY ARVENDEL_TEST_PACKAGE_URL="$url" ARVENDEL_TEST_PACKAGE_KEY="$publisherKey" \
     TMPDIR="$dir/tmp" "$dir/program/$exe" --no-such-option --version >"$dir/version.txt" 2>"$dir/update.log") ||
    status=$?
  check '[ "$status" = 0 ]' "exit status $status, not 0"
  check 'grep -qx "Update [0-9.]*" "$dir/version.txt"' "no version line: $(cat "$dir/version.txt")"
  for line in "Package address: $url" "Package key: ${publisherKey:0:16}..." "Installed release: 2.0.0.0"; do
    check 'grep -qxF "$line" "$dir/version.txt"' "no line '$line'"
  done
else
  run "$publisherKey" --version
  waitFor 30 '[ -n "$(windowId "^Update\$")" ]' || fail "no message box"
  check '[ -z "$(windowId "^Arvendel Update\$")" ]' "the update window opened"
  pressKey '^Update$' Return || fail "cannot dismiss the message box"
  waitFor 20 '! kill -0 $updatePid 2>/dev/null' || fail "Update did not end"
  checkExit 0
fi
sleep 0.5
check '[ ! -e "$dir/program/host-started" ]' "the host was started"
check '[ ! -e "$packageFile" ] && [ ! -e "$logFile" ]' "a package or a log in the temporary folder"
# Wine keeps files of its own in TMPDIR; the program's temporary folder is
# checked above.
[ -z "$runner" ] && check '[ -z "$(ls -A "$dir/tmp")" ]' "the temporary folder was touched: $(ls -A "$dir/tmp")"
check '[ ! -s "$dir/status.log" ]' "an update ran"
check 'unchanged' "files changed"

showFailedCase
if [ $failures -ne 0 ]; then
  echo "update_e2e: $failures failure(s)" >&2
  exit 1
fi
echo "update_e2e: all cases passed"
