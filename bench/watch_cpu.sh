#!/usr/bin/env bash
# Watch cost benchmark: the CPU share of talvane-cli watch while a Wine program runs (a launcher
# window in a prefix made by wineboot) and no match client does, against the same watch with no Wine
# running. The watch's share is its own CPU with its finished child processes (the window helper's
# runs under Wine), plus what the Wine server spends beyond its share without the watch (measured
# as long, in turns with it). Goal: at most 0.5 % of a core.
#
#   bench/watch_cpu.sh [BUILD_DIR] [SECONDS]      SECONDS: how long each part is measured (90;
#                                                 beside Wine, in turns of 18 s)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-90}
cli=$build/bin/talvane-cli
launcher=$build/tests/win32_test_window.exe
for tool in wine wineboot wineserver Xvfb; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done
[ -x "$cli" ] && [ -f "$build/bin/talvane-windows.exe" ] && [ -f "$launcher" ] ||
  { echo "no $cli, window helper or test window (built with mingw-w64); build first" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  wineserver -k 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
# A home and a prefix of its own; Wine without its Mono and Gecko installers.
export HOME="$work/home" XDG_STATE_HOME="$work/home/state" LC_ALL=C.UTF-8 WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml=" WINEPREFIX="$work/home/.wine"
mkdir -p "$HOME" "$work/game/Game" "$work/game/Cross"
printf 'Game\\a.zip\r\n' >"$work/game/Game/ClientZips.txt"

Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 </dev/null >/dev/null 2>&1 3>"$work/display" &
pids+=($!)
for _ in $(seq 100); do grep -q '^[0-9]' "$work/display" 2>/dev/null && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"

# The CPU clock ticks a process has used, its waited-for children's included.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 + $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
# The Wine server of this prefix (others may run beside it).
our_server() {
  local p
  for p in $(pgrep -x wineserver; pgrep -x wineserver64); do
    grep -qxz "WINEPREFIX=$WINEPREFIX" "/proc/$p/environ" 2>/dev/null && { echo "$p"; return; }
  done
}
# The ticks $1 spends over $2 seconds.
ticks_over() {
  local t0; t0=$(cpu_ticks "$1")
  sleep "$2"
  echo $(($(cpu_ticks "$1") - t0))
}
# Runs the watch for $1 seconds after its first second and prints "watch_ticks wineserver_ticks".
measure() {
  "$cli" watch --pack-switch 1 --game-root "$work/game" >"$work/watch.log" 2>&1 &
  local watch=$!
  sleep 1
  local server; server=$(our_server)
  local w0 s0=0 w1 s1=0
  w0=$(cpu_ticks "$watch")
  [ -n "$server" ] && s0=$(cpu_ticks "$server")
  sleep "$1"
  w1=$(cpu_ticks "$watch")
  [ -n "$server" ] && s1=$(cpu_ticks "$server")
  kill "$watch"
  wait "$watch" 2>/dev/null || true
  grep -q '^tick: match client not found' "$work/watch.log" || { cat "$work/watch.log" >&2; exit 1; }
  echo "$((w1 - w0)) $((s1 - s0))"
}

if pgrep -f 'wine(64)?(-preloader)?$|\.exe' >/dev/null; then
  echo "note: Wine programs of others run; the watch without Wine sees them too" >&2
fi
read -r idle _ < <(measure "$seconds")

wineboot -i >"$work/wineboot.log" 2>&1 || { tail -n 5 "$work/wineboot.log" >&2; exit 1; }
wineserver -w
mkdir -p "$WINEPREFIX/drive_c/Game/TCLS"
cp "$launcher" "$WINEPREFIX/drive_c/Game/TCLS/Client.exe"
wine 'C:\Game\TCLS\Client.exe' LauncherWindow Launcher >"$work/launcher.log" 2>&1 &
pids+=($!)
for _ in $(seq 600); do grep -q ready "$work/launcher.log" && break; sleep 0.1; done
grep -q ready "$work/launcher.log" || { echo "the Wine launcher window did not come" >&2; exit 1; }
server=$(our_server)
[ -n "$server" ] || { echo "no Wine server for the prefix" >&2; exit 1; }
# The server's own share drifts with what the launcher and Wine's services do: it is measured in
# turns of 18 s (two ticks) with the watch's, and the turns are added up.
turns=$(((seconds + 17) / 18))
watch=0 server_alone=0 server_beside=0
for _ in $(seq "$turns"); do
  server_alone=$((server_alone + $(ticks_over "$server" 18)))
  read -r w s < <(measure 18)
  watch=$((watch + w)) server_beside=$((server_beside + s))
done

python3 - "$idle" "$seconds" "$watch" "$server_alone" "$server_beside" "$((turns * 18))" "$(getconf CLK_TCK)" <<'PY'
import sys
idle, idle_seconds, watch, alone, beside, seconds, hz = (float(x) for x in sys.argv[1:])
share = lambda ticks, over=seconds: 100 * ticks / hz / over
print(f"no Wine running:        watch {share(idle, idle_seconds):.3f} % of a core over {idle_seconds:.0f} s")
print(f"Wine, no match client:  watch {share(watch):.3f} % over {seconds:.0f} s; Wine server {share(beside):.3f} % "
      f"beside it, {share(alone):.3f} % alone")
print(f"share {share(watch + max(0.0, beside - alone)):.3f} % of a core   (goal <= 0.5)")
PY
