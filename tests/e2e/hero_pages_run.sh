#!/usr/bin/env bash
# The hero pages of the desktop program for real, under an X server of its own, against the demo
# site, driven with real X input: page 1, a category, a search, a hero opened while the site holds
# its pictures' answers (the window answers another click meanwhile, and the pictures come once
# the site lets them go), its third skin picked and applied (talvane-cli and pz.ini then agree),
# every skin cleared (the package list is the stock list again), heroes opened and closed with the
# arrows, Enter and Esc, and a search without a match told in place. Screenshots of the grid, of
# the open panel and of the note are left in the build folder.
#
#   hero_pages_run.sh BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/desktop_session.sh"
start_x_server
start_demo_program --hold-pictures
cli() { "$program/talvane-cli" "$@" --program-dir "$program"; }
annie=$(cli heroes find 安妮 --json | sed -E 's/.*\[([0-9]+).*/\1/')

start_window_program

click 80 137    # page 1, the heroes
settle 0.5
# Read from the screen: the first hero's name stands out from the grid by 4.5:1 at least, and no
# category caption touches its button's edges (the padding is 6 pixels a side).
"$build/tests/x_screenshot" "$main" "$work/all_heroes.png"
measure() { python3 "$(dirname "$0")/screen_measure.py" "$@" || fail "cannot measure the screenshot"; }
name_contrast=$(measure contrast "$work/all_heroes.png" 173 218 100 20)
awk -v c="$name_contrast" 'BEGIN { exit !(c >= 4.5) }' || fail "the hero names stand out by $name_contrast:1 only"
for b in 0 1 2 3 4 5 6; do
  margins=$(measure caption "$work/all_heroes.png" $((168 + (b == 0 ? 9 : 56 + 48 * (b - 1)))) 64 46 32)
  read -r left right <<<"$margins"
  [ "$left" -gt 6 ] && [ "$right" -gt 6 ] || fail "category caption $((b + 1)) is cut (margins $margins)"
done
margins=$(measure caption "$work/all_heroes.png" 888 64 122 34)
read -r left right <<<"$margins"
[ "$left" -gt 6 ] && [ "$right" -gt 6 ] || fail "the clear button's caption is cut (margins $margins)"
click 291 80    # 英雄类型按钮3, the mages
settle 0.5
"$build/tests/x_screenshot" "$main" "$build/e2e_hero_grid.png"

click 580 80    # the search box empties on a click
xdotool type --delay 50 '安妮'
xdotool key Return
settle 0.5
click 218 178   # the first item of the result: Annie
wait_for 50 grep -q "^held /html/yxpic/Annie_0.jpg" "$work/site.log" || fail "the panel did not ask for Annie's pictures"
# While her first picture is held, a search for nobody is answered in place, with no message box,
# and the clear button's question comes at once (Esc answers it No).
click 580 80
xdotool type --delay 50 'xx9'
xdotool key Return
window_named 6 '^错误！$' >/dev/null && fail "a search without a match opened a message box"
click 949 81    # 清除所有皮肤
box=$(window_named 50 '^询问$') || fail "the window did not answer a click while the panel's pictures were held"
grep -q '^[0-9]* /html/yxpic/' "$work/site.log" && fail "a picture was answered before the site let it go"
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Escape
settle 0.5
find_window '^询问$' && fail "Esc did not answer the question"
"$program/talvane-cli" fetch "http://127.0.0.1:$port/hold/release" >/dev/null || fail "the site did not let the pictures go"
wait_for 50 grep -q "^200 /html/yxpic/Annie_0.jpg" "$work/site.log" || fail "the panel did not fetch Annie's pictures"
wait_for 50 [ -s "$program/x/Annie_3.jpg" ] || fail "Annie's last thumbnail did not reach the cache"
settle 1         # the panel slides in, its pictures shown
click 390 274   # her third skin
settle 0.5
"$build/tests/x_screenshot" "$main" "$build/e2e_skin_panel.png"
click 320 580   # 应用皮肤
settle 0.5

applied=$(cli heroes --json | python3 -c "import json,sys; print(json.load(sys.stdin)[$annie-1]['appliedSkin'])")
[ "$applied" = "3.0" ] || [ "$applied" = "3" ] || fail "Annie's applied skin is $applied"
grep -qi '^annie=3' "$program/pz.ini" || fail "pz.ini: $(cat "$program/pz.ini" 2>/dev/null)"

click 949 81    # 清除所有皮肤, captioned 清除皮肤和资源包
answer 询问      # it asks first; Return is its default button, 是
box=$(window_named 100 '^提示$') || fail "no message after clearing"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return
stock=$("$program/talvane-cli" stock "http://127.0.0.1:$port/blog/stock.html" | tr -d '\r')
[ "$(tr -d '\r' <"$game/Game/ClientZips.txt")" = "$stock" ] || fail "the list is not the stock list"
[ ! -e "$program/pz.ini" ] || fail "pz.ini is left"
[ ! -e "$game/Game/Logz" ] || fail "the mod folder is left"
applied=$(cli heroes --json | python3 -c "import json,sys; print(json.load(sys.stdin)[$annie-1]['appliedSkin'])")
[ "$applied" = "1.0" ] || [ "$applied" = "1" ] || fail "Annie's applied skin after clearing is $applied"

# The keyboard: Esc closes the open panel, the arrows move the grid's current item, Enter opens
# its hero (the panel then asks the site for that hero's pictures).
heroes_json=$(cli heroes --json)
key_of() { python3 -c "import json,sys; print(json.loads(sys.argv[1])[$1 - 1]['key'])" "$heroes_json"; }
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key Escape
settle 1
xdotool key Right Right Return
second=$(key_of 2)
wait_for 50 grep -q "/html/yxpic/${second}_0.jpg" "$work/site.log" || fail "Enter on the second hero did not open it"
settle 1
xdotool key Escape
settle 1
xdotool key Right Return    # the grid has the focus back, its current item still the second
third=$(key_of 3)
wait_for 50 grep -q "/html/yxpic/${third}_0.jpg" "$work/site.log" || fail "after Esc, Enter on the third hero did not open it"
settle 1
xdotool key Escape
settle 1
# A search without a match: no message box, the note over the empty grid, legible on the skin.
click 580 80
xdotool type --delay 50 'xx9'
xdotool key Return
settle 0.5
window_named 6 '^错误！$' >/dev/null && fail "a search without a match opened a message box"
"$build/tests/x_screenshot" "$main" "$build/e2e_no_result.png"
note_contrast=$(measure contrast "$build/e2e_no_result.png" 376 152 432 40)
awk -v c="$note_contrast" 'BEGIN { exit !(c >= 4.5) }' || fail "the no-result note stands out by $note_contrast:1 only"
echo "hero pages run: 1 passed, 0 failed"
