#!/usr/bin/env bash
# The desktop program for real, under an X server of its own, against the demo site and a sandbox
# game folder, ended by a real signal as a desktop session, a terminal or `kill` ends it: once for
# each of SIGTERM, SIGINT and SIGHUP. Each time the start-up has put the program's line back into
# the package list; after the signal the program ends with status 0 within 10 seconds, the list
# holds only the game's lines, the stash holds the program's line once, and no process the program
# started (the web views' helpers) is left.
#
#   signal_run.sh BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/desktop_session.sh"
# Job control, so that the program is not started with SIGINT ignored, as a script's background
# jobs otherwise are; a program started ignoring a signal keeps ignoring it.
set -m
start_x_server
start_demo_program
"$program/talvane-cli" mount add ditu3.zip 'Logz\ditu' --game-root "$game" >/dev/null
"$program/talvane-cli" mount withdraw --game-root "$game" >/dev/null
list="$game/Game/ClientZips.txt" stash="$game/Cross/Teni.txt"
if grep -q 'Logz\\' "$list"; then fail "the line was not withdrawn before the start"; fi

# The process and every process under it, the web views' helpers among them.
descendants() {
  local p
  for p in $(pgrep -P "$1"); do echo "$p"; descendants "$p"; done
}
alive() { for p in "$@"; do kill -0 "$p" 2>/dev/null && return 0; done; return 1; }

for signal in TERM INT HUP; do
  start_window_program
  grep -q 'Logz\\ditu3.zip' "$list" || fail "SIG$signal: the start-up did not restore the program's line"
  started=$(descendants "$app")
  [ -n "$started" ] || fail "SIG$signal: the program started no helper processes"

  kill -s "$signal" "$app"
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "SIG$signal: the program did not end within 10 s"
  status=0
  wait "$app" || status=$?
  [ "$status" = 0 ] || fail "SIG$signal: the program ended with status $status"

  [[ "$(cat "$list")" != *'Logz\'* ]] || fail "SIG$signal: program lines left in the list: $(cat "$list")"
  [ "$(grep -c 'Logz\\ditu3.zip' "$stash")" = 1 ] || fail "SIG$signal: the stash holds: $(cat "$stash")"
  # The helpers end when their parent has gone; a few seconds are theirs.
  for _ in $(seq 50); do alive $started || break; sleep 0.1; done
  if alive $started; then fail "SIG$signal: processes left: $(ps -o pid=,args= -p "$(echo $started | tr ' ' ,)")"; fi
  if pgrep -f "^$program/talvane( |$)" >/dev/null; then fail "SIG$signal: a copy of the program is left"; fi
done
echo "signal run: 3 passed, 0 failed"
