#!/usr/bin/env bash
# Start-up benchmark: time from start to the shown main window (and its home page requested from
# the demo site), against a bare Qt window holding one WebEngine view loading the same page, under
# one X server, alternating. Goal: at most 1.2x.
#
#   bench/startup.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-5}
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
# The server picks a free display itself and writes its number once it is ready.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1600x1000x24 </dev/null >/dev/null 2>&1 3>"$work/display" &
pids+=($!)
for _ in $(seq 100); do grep -q '^[0-9]' "$work/display" 2>/dev/null && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

program="$work/program"
cp -a "$build/bin/." "$program/"
"$program/talvane-demo-site" --access-log >"$work/site.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q '^http://' "$work/site.log" && break; sleep 0.1; done
base=$(head -n 1 "$work/site.log")
port=${base##*:}; port=${port%/}
"$program/talvane-cli" demo settings --port "$port" --program-dir "$program" --game-folder "$work/game" >/dev/null

# Starts a program, waits until a window of that title shows and the page is asked for; prints seconds.
time_start() {
  local title=$1; shift
  local before; before=$(grep -c 'vip/zixun/z.php' "$work/site.log" || true)
  local t0; t0=$(date +%s.%N)
  "$@" >"$work/last-start.log" 2>&1 &
  local pid=$!
  local deadline=$((SECONDS + 60))
  until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 &&
        [ "$(grep -c 'vip/zixun/z.php' "$work/site.log" || true)" -gt "$before" ]; do
    if [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "$title did not show its window with the page within 60 s; its output:" >&2
      cat "$work/last-start.log" >&2
      kill "$pid" 2>/dev/null || true
      return 1
    fi
    sleep 0.05
  done
  local t1; t1=$(date +%s.%N)
  kill "$pid"; wait "$pid" 2>/dev/null || true
  python3 -c "print($t1 - $t0)"
}

for i in $(seq "$rounds"); do
  time_start Talvane "$program/talvane" >> "$work/talvane"
  time_start BareWindow "$build/bench/bare_webengine_window" "${base}vip/zixun/z.php" >> "$work/bare"
done
python3 - "$work" <<'PY'
import statistics, sys
w = sys.argv[1]
t = [float(x) for x in open(f"{w}/talvane")]
b = [float(x) for x in open(f"{w}/bare")]
print(f"talvane  median {statistics.median(t):.3f} s over {len(t)} starts")
print(f"bare Qt  median {statistics.median(b):.3f} s")
print(f"ratio {statistics.median(t)/statistics.median(b):.2f}   (goal <= 1.2)")
PY
