#!/usr/bin/env bash
# The desktop program for real, under an X server of its own, against the demo site and a sandbox
# game folder, driven with real X input. The site answers the configuration page only after a few
# seconds, and half a second after the window appears it shows its skin all the same. Then page 8
# and back to 3, the settings window from the menu (centred on the main window), then closing with
# Yes, after which it ends with status 0. Afterwards the package list holds only the game's lines
# and the stash the program's. A screenshot of the main window is left in the build folder.
#
#   desktop_run.sh BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/desktop_session.sh"
start_x_server
start_demo_program --slow-config 3
"$program/talvane-cli" mount add ditu3.zip 'Logz\ditu' --game-root "$game"

"$program/talvane" >"$work/program.log" 2>&1 &
app=$!
pids+=($app)
main=$(window_named 900 '^Talvane$') || fail "no main window"
geometry=$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "1016x678" ] || fail "main window is $geometry"
hints=$(xprop -id "$main" _MOTIF_WM_HINTS)
[[ "$hints" == *"= 0x2, 0x1, 0x0"* ]] || fail "main window has a frame: $hints"
# The configuration page is still on its way: the start-up waits for it, the window's paint does not.
settle 0.5
"$build/tests/x_screenshot" "$main" "$work/early.png"
more_matches 0 '^200 /blog/config.html' "$work/site.log" && fail "the configuration page came before the screenshot"
black=$(python3 "$(dirname "$0")/screen_measure.py" black "$work/early.png" 0 0 1016 678)
awk -v b="$black" 'BEGIN { exit !(b < 0.05) }' || fail "the window is still black half a second after it appeared ($black of it)"
wait_for 900 grep -q '^200 /vip/zixun/z.php' "$work/site.log" || fail "the home panel did not load the news page"
settle 1
"$build/tests/x_screenshot" "$main" "$build/e2e_main_window.png"

click() { xdotool mousemove --window "$main" "$1" "$2" click 1; settle 0.5; }
click 80 452    # page 8, the message board
wait_for 100 grep -q '^200 /vip/liuyan/aliuyan.php?s=' "$work/site.log" || fail "page 8 did not load the board"
click 80 227    # page 3, home
click 948 20    # the menu button
xdotool mousemove_relative 30 12 click 1   # its first item, "游戏设置"
settings=$(window_named 100 '^软件设置$') || fail "no settings window"
# The settings window opens over the main window's centre (to the pixel).
centre() { xdotool getwindowgeometry --shell "$1" | awk -F= '{ v[$1] = $2 } END { print int((2 * v["X"] + v["WIDTH"]) / 2), int((2 * v["Y"] + v["HEIGHT"]) / 2) }'; }
wait_for 50 test "$(centre "$settings")" = "$(centre "$main")" ||
  fail "the settings window is not centred on the main window: $(centre "$settings") against $(centre "$main")"
xdotool mousemove --window "$settings" 505 332 click 1   # 取消
wait_for 50 bash -c '! xdotool search --onlyvisible --name "^软件设置$"' || fail "the settings window stayed"

grep -q 'Logz\\ditu3.zip' "$game/Game/ClientZips.txt" || fail "the program's line is not in the list while it runs"
click 996 20    # close
box=$(window_named 100 '^是否关闭软件$') || fail "no close question"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return   # the question's default button, 是
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program did not end after Yes"
status=0
wait "$app" || status=$?
[ "$status" = 0 ] || fail "the program ended with status $status: $(tail -n 5 "$work/program.log")"

list=$(cat "$game/Game/ClientZips.txt")
[[ "$list" != *'Logz\'* ]] || fail "program lines left in the list: $list"
grep -q 'Logz\\ditu3.zip' "$game/Cross/Teni.txt" || fail "the stash lacks the program's line"
echo "desktop run: 1 passed, 0 failed"
