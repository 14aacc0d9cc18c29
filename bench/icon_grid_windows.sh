#!/usr/bin/env bash
# The hero grid's fill on the Win32 toolkit's icon list under Wine against a bare loop that decodes
# the same icons with WIC to the 80 x 80 the grid keeps them at (bench/icon_grid_windows.cpp):
# prints both medians and their ratio (goal <= 1.3). The fill decodes on two threads, as the
# hero page does; the bare loop on one.
#
#   bench/icon_grid_windows.sh [WINDOWS_BUILD_DIR] [ROUNDS]
#
# Skips, saying so, when Wine, Xvfb or the Windows build (scripts/build-windows) is missing. Uses the
# prefix WINEPREFIX names when it is made, else makes one of its own; the list's window gets an X
# server of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
winbuild=$(cd "${1:-$root/build-windows}" 2>/dev/null && pwd || echo "${1:-$root/build-windows}")
rounds=${2:-15}
for tool in wine wineboot wineserver Xvfb; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 0; }
done
program=$winbuild/bench/icon_grid_windows.exe
[ -f "$program" ] || { echo "skipped: no $program (scripts/build-windows)"; exit 0; }
[ -d "$winbuild/bin/t" ] || { echo "skipped: no $winbuild/bin/t (scripts/build-windows)"; exit 0; }

work=$(mktemp -d)
x_server=
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$x_server" ] && kill "$x_server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
  export WINEPREFIX=$work/prefix
  wineboot -i >"$work/wineboot.log" 2>&1 || { tail -n 5 "$work/wineboot.log" >&2; exit 1; }
  wineserver -w
fi
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
x_server=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"

wine "$program" "Z:$winbuild/bin" "$rounds" | tr -d '\r' >"$work/out"
cat "$work/out"
python3 - "$work/out" <<'PY'
import re, sys
m = re.search(r"fill ([0-9.]+) ms  decode ([0-9.]+) ms", open(sys.argv[1]).read())
if not m:
    sys.exit("no figures")
print(f"time ratio (fill/decode): {float(m.group(1)) / float(m.group(2)):.3f}   (goal <= 1.3)")
PY
