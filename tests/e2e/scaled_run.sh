#!/usr/bin/env bash
# The desktop program on a screen scaled to twice the size (QT_SCALE_FACTOR=2), under an X server of
# its own, against the demo site holding its pictures: the program's own drawings are sharp (the
# logo's edges pass in one pixel, as a picture drawn for the screen's pixels does, not smeared as an
# enlarged one), the category captions still fit their buttons, a hero opened for the first time
# shows the placeholder where its splash will be, the window answers a click while the pictures are
# held, and the names over the splash stand out from it. Every coordinate below is in layout pixels;
# the screen has two for each. Screenshots are left in the build folder.
#
#   scaled_run.sh BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/desktop_session.sh"
start_x_server 2400x1600
start_demo_program --hold-pictures
export QT_SCALE_FACTOR=2
start_window_program

click2() { click $(($1 * 2)) $(($2 * 2)); }
measure() { python3 "$(dirname "$0")/screen_measure.py" "$@" || fail "cannot measure the screenshot"; }
colour_near() {  # colour_near "R G B" "R G B" TOLERANCE
  python3 -c 'import sys; a, b = sys.argv[1].split(), sys.argv[2].split()
sys.exit(max(abs(int(p) - int(q)) for p, q in zip(a, b)) > int(sys.argv[3]))' "$1" "$2" "$3"
}

click2 80 137   # page 1, the heroes
settle 0.5
shot="$build/e2e_scaled_heroes.png"
"$build/tests/x_screenshot" "$main" "$shot"
# The logo (8,8, 152 x 96): its middle row crosses the disc's edges and the T's stem.
edge=$(measure edge "$shot" 16 $(((8 + 48) * 2)) 304)
echo "logo: widest edge $edge px at 2x"
[ "$edge" -le 1 ] || fail "the logo's edges are $edge pixels wide: an enlarged picture, not one drawn at 2x"
for b in 0 1 2 3 4 5 6; do
  margins=$(measure caption "$shot" $(((168 + (b == 0 ? 9 : 56 + 48 * (b - 1))) * 2)) 128 92 64 2)
  read -r left right <<<"$margins"
  echo "category caption $((b + 1)): margins $margins px at 2x"
  [ "$left" -gt 12 ] && [ "$right" -gt 12 ] || fail "category caption $((b + 1)) is cut at 2x (margins $margins)"
done
margins=$(measure caption "$shot" $((888 * 2)) 128 244 68 2)
read -r left right <<<"$margins"
echo "clear button caption: margins $margins px at 2x"
[ "$left" -gt 12 ] && [ "$right" -gt 12 ] || fail "the clear button's caption is cut at 2x (margins $margins)"

click2 580 80   # the search box empties on a click
xdotool type --delay 50 '安妮'
xdotool key Return
settle 0.5
# Annie, whose pictures the site holds. On a loaded machine the search may not have laid the grid
# out again by the first click: a click that opened no panel is made again, a few times at most.
asked=
for _ in 1 2 3; do
  click2 218 178
  if wait_for 30 grep -q "^held /html/yxpic/Annie_0.jpg" "$work/site.log"; then asked=1; break; fi
done
[ -n "$asked" ] || fail "the panel did not ask for Annie's pictures"
settle 1        # the panel slides in meanwhile
shot="$build/e2e_scaled_placeholder.png"
"$build/tests/x_screenshot" "$main" "$shot"
# The preview (window 200,115, 824 x 493) shows the placeholder right of the list column: the skin's
# frame colour at its top, the faint logo's orange in its middle.
top=$(measure colour "$shot" $((800 * 2)) $((118 * 2)))
middle=$(measure colour "$shot" $((612 * 2)) $((361 * 2 - 60)))
echo "placeholder: top $top, middle $middle"
colour_near "$top" "38 42 51" 6 || fail "no placeholder at the preview's top ($top)"
read -r red green blue <<<"$middle"
[ "$red" -gt $((blue + 20)) ] || fail "no logo in the placeholder's middle ($middle)"
# While the pictures are held, the clear button's question comes at once (Esc answers it No).
grep -q '^[0-9]* /html/yxpic/' "$work/site.log" && fail "a picture was answered before the site let it go"
click2 949 81   # 清除所有皮肤
box=$(window_named 50 '^询问$') || fail "the window did not answer a click while the panel's pictures were held"
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Escape
settle 0.5
find_window '^询问$' && fail "Esc did not answer the question"
"$program/talvane-cli" fetch "http://127.0.0.1:$port/hold/release" >/dev/null || fail "the site did not let the pictures go"
wait_for 50 grep -q "^200 /html/yxpic/Annie_Splash_0.jpg" "$work/site.log" || fail "the panel did not fetch Annie's splash"
settle 1
shot="$build/e2e_scaled_skin_panel.png"
"$build/tests/x_screenshot" "$main" "$shot"
after=$(measure colour "$shot" $((800 * 2)) $((118 * 2)))
colour_near "$after" "38 42 51" 6 && fail "the splash did not replace the placeholder ($after)"
# The hero's name (window 200,115, 240 x 45) on its backdrop over the splash.
name_contrast=$(measure contrast "$shot" 400 230 480 90)
echo "hero name: contrast $name_contrast:1 at 2x"
awk -v c="$name_contrast" 'BEGIN { exit !(c >= 4.5) }' || fail "the hero's name stands out by $name_contrast:1 only"
echo "scaled run: 1 passed, 0 failed"
