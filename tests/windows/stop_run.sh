#!/usr/bin/env bash
# Ctrl+C ends a download of talvane-cli.exe as stopped, with no temporary file left: Wine hands the
# SIGINT sent here to the program as the console's Ctrl+C, which SetConsoleCtrlHandler receives.
# Run by ctest with WINEPREFIX set.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/sandbox.sh"

python3 "$here/trickle_server.py" >"$work/port" &
server=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(head -n 1 "$work/port")
mkdir "$work/out"
wine "$build/bin/talvane-cli.exe" download "http://127.0.0.1:$port/p.zip" "Z:$work/out/p.zip" >"$work/log" 2>&1 &
cli=$!
# The download has begun once its temporary file is there.
for _ in $(seq 200); do
  compgen -G "$work/out/.p.zip.talvane-tmp-*" >/dev/null && break
  sleep 0.1
done
compgen -G "$work/out/.p.zip.talvane-tmp-*" >/dev/null || fail "the download did not begin: $(cat "$work/log")"
program=$(pgrep -f "talvane-cli.exe download http://127.0.0.1:$port/" | head -n 1)
[ -n "$program" ] || fail "no talvane-cli.exe process"
kill -INT "$program"
for _ in $(seq 100); do kill -0 "$cli" 2>/dev/null || break; sleep 0.1; done
kill -0 "$cli" 2>/dev/null && fail "talvane-cli.exe still runs after Ctrl+C"
wait "$cli" && fail "a stopped download ended with success"
grep -q 'talvane-cli download: stopped' "$work/log" || fail "no stop reported: $(tr '\r' '\n' <"$work/log" | tail -n 3)"
left=$(ls -A "$work/out")
[ -z "$left" ] || fail "left in the folder: $left"
echo "Ctrl+C stopped the download and nothing was left"
