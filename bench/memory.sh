#!/usr/bin/env bash
# Memory benchmark: the window's peak resident memory while it shows pictures that are small files
# decoding huge, set beside a bare start. The hostile run serves the demo site's --huge-pictures
# (4096 x 4096 JPEG and PNG, 5600 x 5600 and 20000 x 20000 PNG by turns, each under 500 KiB) for
# every preview and skin picture, puts such pictures among the hero icons too, pages the window
# through every pack page and opens some skin panels; the bare start is the same program against
# the plain site, started and left alone. Both are the peak (VmHWM) of the window's own process,
# under an X server of its own, driven with real X input. Goal: at most 1.5x.
#
#   bench/memory.sh [BUILD_DIR] [PANELS]      PANELS: skin panels opened (4 unless given)
#
# It needs the machine's only window run: it waits while another process named talvane runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
panels=${2:-4}
. "$root/tests/e2e/desktop_session.sh" "${1:-$root/build}"

for _ in $(seq 600); do pgrep -x talvane >/dev/null || break; sleep 1; done
pgrep -x talvane >/dev/null && fail "another talvane runs; the window program refuses to start beside it"
start_x_server

# The peak and the present resident memory of a process, in KiB.
peak_kib() { sed -nE 's/^VmHWM:[[:space:]]+([0-9]+) kB/\1/p' "/proc/$1/status"; }
rss_kib() { sed -nE 's/^VmRSS:[[:space:]]+([0-9]+) kB/\1/p' "/proc/$1/status"; }
# Ends the window program and the demo site of a run, each by its own id.
end_run() {
  kill "$app" "$site" 2>/dev/null || true
  wait "$app" "$site" 2>/dev/null || true
}

# The bare start: the plain site, the window started and left to settle.
start_demo_program
site=${pids[-1]}
start_window_program
settle 3
bare=$(peak_kib "$app")
bare_now=$(rss_kib "$app")
end_run

# The hostile run. A tenth of the hero icons are huge pictures as well, of every kind, so that the
# grid's fills decode them too.
start_demo_program --huge-pictures
site=${pids[-1]}
for n in 1 2 3 4; do
  curl -sf -o "$work/huge$n.jpg" "http://127.0.0.1:$port/preview/ditu/$n.jpg" || fail "no huge picture $n from the site"
done
i=0
for icon in "$program"/t/*_Square_0.jpg; do
  i=$((i + 1))
  [ $((i % 10)) = 0 ] && cp "$work/huge$((i / 10 % 4 + 1)).jpg" "$icon"
done
start_window_program
start_peak=$(peak_kib "$app")

# Every pack page, its list loaded with all seven previews.
for entry in "2 he" "4 ditu" "5 jm" "6 qt" "7 yan"; do
  set -- $entry
  page=$1 folder=$2
  click 80 $((137 + 45 * (page - 1)))
  [ "$page" = 2 ] && { answer 提示; settle 0.5; }  # the custom skins' notice
  wait_for 600 holds_at_least 7 "$program/$folder" || fail "page $page: the previews were not cached"
  settle 2
done
# Skin panels of the first heroes of the grid, one after another: each opened, its pictures
# fetched and shown, then closed with its arrow.
click 80 137
settle 0.5
for n in $(seq 0 $((panels - 1))); do
  before=$(ls "$program/d" 2>/dev/null | wc -l)
  click $((218 + 105 * n)) 178
  wait_for 600 holds_at_least $((before + 1)) "$program/d" || fail "panel $((n + 1)): its pictures were not fetched"
  settle 4
  click 184 336
  settle 1
done
hostile=$(peak_kib "$app")
hostile_now=$(rss_kib "$app")
refused=$(grep -c 'picture: refused' "$XDG_STATE_HOME/talvane/talvane.log" || true)
end_run

python3 - "$bare" "$bare_now" "$start_peak" "$hostile" "$hostile_now" "$refused" "$panels" <<'PY'
import sys
bare, bare_now, start_peak, hostile, hostile_now, refused, panels = map(int, sys.argv[1:])
mib = lambda kib: f"{kib / 1024:.0f} MiB"
print(f"bare start          peak {mib(bare)} (resident {mib(bare_now)})")
print(f"huge pictures       peak {mib(hostile)} (resident {mib(hostile_now)}; {mib(start_peak)} once started),"
      f" 5 pack pages and {panels} skin panels, {refused} pictures refused")
print(f"peak ratio {hostile / bare:.2f}   (goal <= 1.5)")
PY
