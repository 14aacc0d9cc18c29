#!/usr/bin/env bash
# Start-up benchmark of the Windows build under Wine: the time from start to the shown main window
# of Talvane.exe with its home page asked of the demo site, against a bare Win32 window of the same
# size holding the system's web browser control, which asks for the same page
# (bench/bare_webbrowser_window.cpp), alternating, under an X server of its own. Goal: at most 1.5x.
#
#   bench/startup_windows.sh [BUILD_DIR] [WINDOWS_BUILD_DIR] [ROUNDS]
#
# A program counts as shown when X maps its window of that title and the demo site has been asked
# for the home page (Wine without Gecko fetches the page and shows nothing of it: the request is the
# same mark for both). The prefix is the Windows suites' (build-windows/wine-prefix, made here as
# tests/windows/run makes it when missing), warmed by a first start of each program that is not
# counted; one Wine server stays up for the whole run, as it does on a desktop where a Wine program
# runs. Skips, saying so, where Wine, Xvfb, xdotool or the bare window is missing; while
# build-windows/bin/Talvane.exe is not built it times the bare window alone and says so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
winbuild=$(cd "${2:-$root/build-windows}" && pwd)
rounds=${3:-5}
for tool in wine wineboot wineserver Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 0; }
done
bare=$winbuild/bench/bare_webbrowser_window.exe
[ -f "$bare" ] || { echo "skipped: no $bare (scripts/build-windows)"; exit 0; }
[ -x "$build/bin/talvane-demo-site" ] || { echo "skipped: no $build/bin/talvane-demo-site (scripts/build)"; exit 0; }
talvane=$winbuild/bin/Talvane.exe

work=$(mktemp -d)
pids=()
cleanup() {
  wineserver -k 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export WINEPREFIX=$winbuild/wine-prefix WINEDEBUG=-all LC_ALL=C.UTF-8
. "$root/tests/windows/prefix.sh"
quiet_prefix >/dev/null
wineserver -p

Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1600x1000x24 </dev/null >/dev/null 2>&1 3>"$work/display" &
pids+=($!)
for _ in $(seq 100); do grep -q '^[0-9]' "$work/display" 2>/dev/null && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

"$build/bin/talvane-demo-site" --access-log >"$work/site.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q '^http://' "$work/site.log" && break; sleep 0.1; done
base=$(head -n 1 "$work/site.log")
port=${base##*:}
port=${port%/}
page=vip/zixun/z.php

if [ -f "$talvane" ]; then
  # The program runs from a copy of its folder whose settings name the demo site and a game folder.
  program=$work/program
  cp -a "$winbuild/bin/." "$program/"
  mkdir -p "$work/game"
  wine "$program/talvane-cli.exe" demo settings --port "$port" --program-dir "Z:${program//\//\\}" \
    --game-folder "Z:${work//\//\\}\\game" >/dev/null
fi

# Starts a program, waits until its window of that title is mapped and the home page has been
# asked for; prints the seconds taken.
time_start() {
  local title=$1
  shift
  local before
  before=$(grep -c "$page" "$work/site.log" || true)
  local t0
  t0=$(date +%s.%N)
  "$@" >"$work/last-start.log" 2>&1 &
  local pid=$!
  local deadline=$((SECONDS + 60))
  until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 &&
    [ "$(grep -c "$page" "$work/site.log" || true)" -gt "$before" ]; do
    if [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "$title did not show its window with the page within 60 s; its output:" >&2
      cat "$work/last-start.log" >&2
      kill "$pid" 2>/dev/null || true
      return 1
    fi
    sleep 0.02
  done
  local t1
  t1=$(date +%s.%N)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  python3 -c "print($t1 - $t0)"
}

# The first start of each loads what every later one finds in memory.
time_start BareWindow wine "$bare" "$base$page" >/dev/null
[ -f "$talvane" ] && time_start Talvane wine "$program/Talvane.exe" >/dev/null
for _ in $(seq "$rounds"); do
  [ -f "$talvane" ] && time_start Talvane wine "$program/Talvane.exe" >>"$work/talvane"
  time_start BareWindow wine "$bare" "$base$page" >>"$work/bare"
done

python3 - "$work" "$talvane" <<'PY'
import os, statistics, sys
w, talvane = sys.argv[1], sys.argv[2]
b = [float(x) for x in open(f"{w}/bare")]
print(f"bare Win32 window with the web browser control (Wine)  median {statistics.median(b):.3f} s over {len(b)} starts")
if not os.path.exists(f"{w}/talvane"):
    print(f"Talvane.exe: not timed, {talvane} is not built yet")
    sys.exit(0)
t = [float(x) for x in open(f"{w}/talvane")]
print(f"Talvane.exe (Wine)  median {statistics.median(t):.3f} s over {len(t)} starts")
print(f"ratio {statistics.median(t)/statistics.median(b):.2f}   (goal <= 1.5)")
PY
