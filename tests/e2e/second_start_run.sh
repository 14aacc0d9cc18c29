#!/usr/bin/env bash
# A second start of the desktop program beside a running one, under an X server of its own: the
# second shows the box "Pentrel已经打开！" (titled 提示) alone, maps no main window of its own, and
# ends with status 0 once the box is answered, leaving the game folder's files as they were; the
# first goes on. A screenshot of the box is left in the build folder.
#
#   second_start_run.sh BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/desktop_session.sh"
start_x_server
start_demo_program
start_window_program
first=$app
list_before=$(cat "$game/Game/ClientZips.txt")

"$program/talvane" >"$work/second.log" 2>&1 &
second=$!
pids+=($second)
box=$(window_named 300 '^提示$' last) || fail "the second start showed no box: $(tail -n 5 "$work/second.log")"
# Every window the second start has mapped: the box alone.
shown=$(xdotool search --onlyvisible --pid "$second" 2>/dev/null || true)
for w in $shown; do
  name=$(xdotool getwindowname "$w" 2>/dev/null || true)
  [ "$name" = "提示" ] || fail "the second start mapped the window \"$name\" beside its box"
done
[ "$(xdotool search --onlyvisible --name '^Talvane$' | wc -l)" = 1 ] || fail "a second main window is mapped"
"$build/tests/x_screenshot" "$box" "$build/e2e_second_start.png" || true

xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return
for _ in $(seq 100); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && fail "the second start did not end after its box"
status=0
wait "$second" || status=$?
[ "$status" = 0 ] || fail "the second start ended with status $status"
[ "$(cat "$game/Game/ClientZips.txt")" = "$list_before" ] || fail "the second start changed the package list"
kill -0 "$first" 2>/dev/null || fail "the first copy ended"

# The first ends as a close answered with Yes does.
kill -TERM "$first"
for _ in $(seq 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
kill -0 "$first" 2>/dev/null && fail "the first copy did not end on its signal"
echo "second start: 1 passed, 0 failed"
