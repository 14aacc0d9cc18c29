#!/usr/bin/env bash
# Talvane.exe for real under Wine, in a prefix and an X server of the run's own, against the demo
# site, driven with real X input as the Linux window runs drive theirs: the edition line is the demo
# site's edition and the hero grid shows its icons (both read from the screen), a hero's third skin
# is applied and every skin cleared (talvane-cli, pz.ini and the package list agree) with the
# question box's Chinese drawn (read from the screen too), map 3 is installed through the download
# window, a zip is imported through the system's file chooser, a second start in the same session
# shows its box alone and ends, and the close question answered 是 ends the program with its lines
# withdrawn.
# Screenshots of the grid, the skin panel, a message box, a pack page and the download window are
# left in the build folder.
#
#   window_run.sh BUILD_WINDOWS_DIR LINUX_BIN_DIR
. "$(dirname "$0")/window_session.sh"
measure() { python3 "$here/../e2e/screen_measure.py" "$@" || fail "cannot measure the screenshot"; }
holds_at_least() { [ "$(ls "$2" 2>/dev/null | wc -l)" -ge "$1" ]; }
heroes_json=$(cli heroes --json)
key_of() { python3 -c "import json,sys; print(json.loads(sys.argv[1])[$1 - 1]['key'])" "$heroes_json"; }
applied_of() {
  cli heroes --json | python3 -c "import json,sys; print('%g' % float(json.load(sys.stdin)[$1 - 1]['appliedSkin']))"
}

start_window_program
geometry=$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "1016x678" ] || fail "the main window is $geometry"

# The edition line (the label at 16,620, 148 x 24, its text from its left edge): the program named
# Talvane.exe is the demo site's edition, "Talvane 演示版 " before the version label. Its ink spans
# 136 pixels in this face, where a program of another name shows "不可用v7.13.1" in 82.
edition=$("$host_bin/talvane-cli" config "http://127.0.0.1:$port/blog/config.html" --exe Talvane.exe --json |
  python3 -c "import json,sys; print(json.load(sys.stdin)['EditionText'])")
[ "$edition" = "Talvane 演示版 " ] || fail "the demo site's edition for Talvane.exe is \"$edition\""
edition_shown() {
  shot "$work/edition.png"
  local margins
  margins=$(python3 "$here/../e2e/screen_measure.py" caption "$work/edition.png" 16 620 148 24 0) || return 1
  edition_width=$((148 - ${margins% *} - ${margins#* }))
  [ "${margins% *}" -le 2 ] && [ "$edition_width" -ge 120 ]
}
wait_for 100 edition_shown || { cp "$work/edition.png" "$build/window_edition.png"; fail "the edition line's text is ${edition_width:-no} pixels wide, not the demo's edition (see $build/window_edition.png)"; }
echo "edition line: the demo's edition, $edition_width pixels of text"

# Page 1: the grid's icons. Each is a tile of its hero's own colour: the top of each of the first
# row's icons reads as a saturated colour unlike the grid's ground and unlike its neighbour's.
click 80 137
columns=7
grid_shown() {
  shot "$work/grid.png"
  local boxes=(168 118 5 480) item ground previous= grid=
  for item in $(seq 0 $((columns - 1))); do boxes+=($((173 + 105 * item + 30)) $((123 + 14)) 40 10); done
  while read -r ground; do
    if [ -z "$grid" ]; then grid=$ground; continue; fi
    [ "$ground" != "$grid" ] && [ "$ground" != "$previous" ] || return 1
    python3 -c "import sys; c = [int(v) for v in sys.argv[1:]]; sys.exit(max(c) - min(c) < 40)" $ground || return 1
    previous=$ground
  done < <(measure ground "$work/grid.png" "${boxes[@]}")
}
wait_for 100 grid_shown || { cp "$work/grid.png" "$build/window_hero_grid.png"; fail "the hero grid shows no icons (see $build/window_hero_grid.png)"; }
cp "$work/grid.png" "$build/window_hero_grid.png"
echo "hero grid: the first row's $columns icons shown"

# Annie, whose skins the demo site has six of: her panel, her third skin, 应用皮肤.
annie=$(cli heroes find 安妮 --json | sed -E 's/.*\[([0-9]+).*/\1/')
first=$(key_of "$annie")
click $((173 + 105 * ((annie - 1) % columns) + 45)) $((123 + 125 * ((annie - 1) / columns) + 55))
wait_for 300 grep -q "^200 /html/yxpic/${first}_0.jpg" "$work/site.log" || fail "the panel did not fetch ${first}'s pictures"
wait_for 300 [ -s "$program/x/${first}_3.jpg" ] || fail "${first}'s third thumbnail did not reach the cache"
sleep 1  # the panel slides in
click 390 274
sleep 0.5
shot "$build/window_skin_panel.png"
click 320 580
wait_for 50 grep -qi "^${first}=3" "$program/pz.ini" || fail "pz.ini after 应用皮肤: $(cat "$program/pz.ini" 2>/dev/null)"
[ "$(applied_of "$annie")" = 3 ] || fail "${first}'s applied skin is $(applied_of "$annie")"
echo "skin: ${first}'s third applied"

# 清除所有皮肤: its question (是), then its note; the list is the stock list again.
click 949 81
# The question is the system's task dialog, in the system's face: its text (right of the icon, above
# the buttons) is Chinese glyphs of many shapes, not the one hollow box a face without Chinese draws
# for each character (before Tahoma's link: 64 glyphs of 4 shapes, 1009 pixels of ink; after it: 71
# of 46, 2259).
question=$(window_named 200 '^询问$' last) || fail "no message box \"询问\""
sleep 0.5
shot "$build/window_message_box.png" "$question"
read -r box_width box_height < <(xdotool getwindowgeometry "$question" | sed -nE 's/.*Geometry: ([0-9]+)x([0-9]+).*/\1 \2/p')
read -r glyph_count shape_count ink < <(measure glyphs "$build/window_message_box.png" 44 0 $((box_width - 52)) $((box_height - 45)))
[ "$glyph_count" -ge 20 ] && [ $((shape_count * 2)) -ge "$glyph_count" ] ||
  fail "the message box's text is $glyph_count glyphs of $shape_count shapes (see $build/window_message_box.png)"
echo "message box: $glyph_count glyphs of $shape_count shapes, $ink pixels of ink"
answer 询问
answer 提示
stock=$("$host_bin/talvane-cli" stock "http://127.0.0.1:$port/blog/stock.html" | tr -d '\r')
wait_for 50 [ ! -e "$program/pz.ini" ] || fail "pz.ini is left after clearing"
[ "$(tr -d '\r' <"$game/Game/ClientZips.txt")" = "$stock" ] || fail "the list is not the stock list"
[ ! -e "$game/Game/Logz" ] || fail "the mod folder is left"
[ "$(applied_of "$annie")" = 1 ] || fail "${first}'s applied skin after clearing is $(applied_of "$annie")"
echo "skins cleared"

# Page 4, the maps: its previews come, map 3's question (是), the download window, the install.
click 80 $((137 + 45 * 3))
wait_for 300 holds_at_least 7 "$program/ditu" || fail "the map page's previews were not cached"
sleep 1.5
shot "$build/window_pack_list.png"
click 373 486
answer 询问
download_window() {
  local w
  for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    [ "$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -nE 's/.*Geometry: ([0-9]+x[0-9]+).*/\1/p')" = 534x154 ] &&
      { echo "$w"; return 0; }
  done
  return 1
}
window=$(wait_for 100 download_window && download_window) || fail "no download window"
wait_for 300 grep -q 'Logz\\ditu3.zip' "$game/Game/ClientZips.txt" || fail "map 3 was not listed: $(cat "$game/Game/ClientZips.txt")"
site_file() { python3 -c "import sys, urllib.request; sys.stdout.buffer.write(urllib.request.urlopen(sys.argv[1]).read())" "$1"; }
cmp -s "$game/Game/Logz/ditu3.zip" <(site_file "http://127.0.0.1:$port/packs/ditu3.zip") ||
  fail "Logz\\ditu3.zip is not the site's map 3"
sleep 0.5
shot "$build/window_download_window.png" "$window"
xdotool mousemove --window "$window" 513 12 click 1
wait_for 50 eval "! shown $window" || fail "the download window stayed"
echo "pack: map 3 installed through the download window"

# 导入资源: the system's file chooser takes the zip's path, typed, and Enter.
mkdir -p "$work/packs"
printf 'PK\003\004 a pack of my own' >"$work/packs/my.zip"
click 840 81
chooser=$(window_named 100 '^选择已经下载好的地图或音效文件$') || fail "no file chooser"
focus "$chooser"
sleep 0.5
xdotool type --delay 20 "$(windows_path "$work/packs/my.zip")"
xdotool key Return
answer 提示
cmp -s "$work/packs/my.zip" "$game/Game/Logz/my.zip" || fail "my.zip was not copied"
list=$(tr -d '\r' <"$game/Game/ClientZips.txt")
grep -qx 'Logz\\ditu3.zip' <<<"$list" || fail "the list lost map 3: $list"
grep -qx 'Logz\\my.zip' <<<"$list" || fail "the list does not name my.zip: $list"
echo "import: my.zip copied and listed"

# A second start in the same session: its box alone, then its end with status 0, the files as they were.
list_before=$(cat "$game/Game/ClientZips.txt")
wine "$program/Talvane.exe" >"$work/second.log" 2>&1 &
second=$!
pids+=($second)
box=$(window_named 300 '^提示$' last) || fail "the second start showed no box"
shot "$build/window_second_start.png" "$box"
[ "$(xdotool search --onlyvisible --name '^Talvane$' | wc -l)" = 1 ] || fail "a second main window is mapped"
answer 提示
ends_within 100 "$second" || fail "the second start did not end after its box"
status=0
wait "$second" || status=$?
[ "$status" = 0 ] || fail "the second start ended with status $status"
[ "$(cat "$game/Game/ClientZips.txt")" = "$list_before" ] || fail "the second start changed the package list"
kill -0 "$app" 2>/dev/null || fail "the first copy ended"
echo "second start: refused"

# The close button: its question, 是, the end; the program's lines wait in the stash.
click 996 20
answer 是否关闭软件
ends_within 100 "$app" || fail "the program did not end after 是"
status=0
wait "$app" || status=$?
[ "$status" = 0 ] || fail "the program ended with status $status"
list=$(tr -d '\r' <"$game/Game/ClientZips.txt")
[ "$list" = "$stock" ] || fail "program lines left in the list: $list"
grep -q 'Logz\\ditu3.zip' "$game/Cross/Teni.txt" && grep -q 'Logz\\my.zip' "$game/Cross/Teni.txt" ||
  fail "the stash lacks the program's lines: $(cat "$game/Cross/Teni.txt" 2>/dev/null)"
echo "window run: 1 passed, 0 failed"
