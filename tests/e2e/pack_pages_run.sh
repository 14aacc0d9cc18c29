#!/usr/bin/env bash
# The resource pack pages of the desktop program for real, under an X server of its own, against
# the demo site, driven with real X input: each pack page is opened and its list loaded (a
# screenshot of each is left in the build folder), map 3 is installed through the download window
# (screenshot too), and a zip is imported through the file chooser. The game folder's package list
# then names both packs; the map page marks map 3 as in use, and the 已安装 page shows a row for
# each of the program's lines (screenshots of both, measured).
#
#   pack_pages_run.sh BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/desktop_session.sh"
start_x_server
start_demo_program

start_window_program

# Every pack page: its list loads with all seven previews, then the label goes.
for entry in "2 zzpf he" "4 ditu ditu" "5 jiem jm" "6 qita qt" "7 yanp yan"; do
  set -- $entry
  page=$1 tag=$2 folder=$3
  click 80 $((137 + 45 * (page - 1)))
  [ "$page" = 2 ] && { answer 提示; settle 0.5; }  # the custom skins' notice
  wait_for 300 holds_at_least 7 "$program/$folder" || fail "page $page: the previews were not cached"
  settle 1.5
  "$build/tests/x_screenshot" "$main" "$build/e2e_pack_list_$tag.png"
done

# Map 3: the question, the download window, the install.
click 80 $((137 + 45 * 3))
settle 1
click 373 486
answer 询问
settle 0.5
wait_for 300 grep -q 'Logz\\ditu3.zip' "$game/Game/ClientZips.txt" || fail "map 3 was not listed: $(cat "$game/Game/ClientZips.txt")"
[ -s "$game/Game/Logz/ditu3.zip" ] || fail "no ditu3.zip"
settle 1
window=
for w in $(xdotool search --onlyvisible --class talvane); do
  [ "$(xdotool getwindowgeometry "$w" | sed -nE 's/.*Geometry: ([0-9]+)x.*/\1/p')" = 534 ] && window=$w
done
[ -n "$window" ] || fail "no download window"
"$build/tests/x_screenshot" "$window" "$build/e2e_download_window.png"
xdotool mousemove --window "$window" 513 12 click 1
wait_for 50 bash -c "! xdotool search --onlyvisible --class talvane | grep -qx '$window'" || fail "the download window stayed"

# The import: the file chooser takes a typed path.
mkdir -p "$work/downloads"
printf 'PK\003\004 a pack of my own' >"$work/downloads/my.zip"
click 840 81
chooser=$(window_named 100 '^选择已经下载好的地图或音效文件$') || fail "no file chooser"
xdotool windowactivate --sync "$chooser" 2>/dev/null || xdotool windowfocus --sync "$chooser" 2>/dev/null || true
settle 0.5
xdotool type --delay 20 "$work/downloads/my.zip"
xdotool key Return
answer 提示
settle 0.5
cmp -s "$work/downloads/my.zip" "$game/Game/Logz/my.zip" || fail "my.zip was not copied"
list=$(tr -d '\r' <"$game/Game/ClientZips.txt")
grep -qx 'Logz\\ditu3.zip' <<<"$list" || fail "the list lost map 3: $list"
grep -qx 'Logz\\my.zip' <<<"$list" || fail "the list does not name my.zip: $list"
measure() { python3 "$(dirname "$0")/screen_measure.py" "$@" || fail "cannot measure the screenshot"; }
at_least() { awk -v v="$1" -v m="$2" 'BEGIN { exit !(v >= m) }'; }

# The map page again: map 3, the third item (the first of the second row), marks its pack as in use
# ("使用中", dark text on the skin's orange) at its upper right.
click 80 $((137 + 45 * 3))
settle 1.5
"$build/tests/x_screenshot" "$main" "$build/e2e_pack_marks.png"
mark="$((168 + 410 - 8 - 64)) $((118 + 240 + 8 + 8)) 64 24"
mark_ground=$(measure ground "$build/e2e_pack_marks.png" $mark)
[ "$mark_ground" = "255 128 0" ] || fail "map 3's mark is not the in-use mark (its ground reads $mark_ground)"
mark_contrast=$(measure contrast "$build/e2e_pack_marks.png" $mark)
at_least "$mark_contrast" 4.5 || fail "map 3's mark stands out by $mark_contrast:1 only"
map1_ground=$(measure ground "$build/e2e_pack_marks.png" $((168 + 410 - 8 - 64)) $((118 + 8)) 64 24)
[ "$map1_ground" != "255 128 0" ] || fail "map 1 is marked in use too"

# The 已安装 page, the last of the side menu: one row per program line of the package list.
click 80 $((137 + 45 * 8))
settle 1
"$build/tests/x_screenshot" "$main" "$build/e2e_installed_page.png"
lines=$(tr -d '\r' <"$game/Game/ClientZips.txt" | grep -c 'Logz\\' || true)
rows=0
for row in 0 1 2 3 4 5 6 7; do
  [ "$(measure ground "$build/e2e_installed_page.png" 172 $((158 + 48 * row + 4)) 100 8)" = "34 37 45" ] &&
    rows=$((rows + 1))
done
[ "$rows" = "$lines" ] || fail "the 已安装 page shows $rows rows for the $lines lines of the package list"
button_contrast=$(measure contrast "$build/e2e_installed_page.png" $((168 + 828 - 108 + 2)) $((158 + 7 + 2)) 92 26)
at_least "$button_contrast" 4.5 || fail "a row's 删除 stands out by $button_contrast:1 only"
row_contrast=$(measure contrast "$build/e2e_installed_page.png" 280 158 300 44)
at_least "$row_contrast" 4.5 || fail "a row's name stands out by $row_contrast:1 only"
echo "marks: ground $mark_ground, contrast $mark_contrast; installed page: $rows rows, 删除 $button_contrast, name $row_contrast"

# A click on the import's row removes my.zip after its question; the row goes with it.
row=$(tr -d '\r' <"$game/Game/ClientZips.txt" | grep 'Logz\\' | grep -nx 'Logz\\my.zip' | cut -d: -f1)
[ -n "$row" ] || fail "no line for my.zip"
click 400 $((158 + 48 * (row - 1) + 22))
answer 询问
settle 1
[ ! -e "$game/Game/Logz/my.zip" ] || fail "my.zip was not removed"
grep -q 'my.zip' "$game/Game/ClientZips.txt" && fail "the list still names my.zip"
"$build/tests/x_screenshot" "$main" "$build/e2e_installed_page_after.png"
[ "$(measure ground "$build/e2e_installed_page_after.png" 172 $((158 + 48 * lines - 48 + 4)) 100 8)" != "34 37 45" ] ||
  fail "the 已安装 page kept the removed row"
echo "pack pages run: 1 passed, 0 failed"
