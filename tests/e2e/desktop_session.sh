# What the desktop runs share, sourced by them: a work folder cleaned up at the end, waiting, an X
# server of their own, and the program folder's copy against the demo site with a sandbox game
# folder. After start_demo_program: $program, $port, $game and the site's access log $work/site.log.

build=$(cd "$1" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tries=$1; shift
  for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# The server picks a free display itself and writes its number once it is ready.
start_x_server() {
  command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "SKIP: no Xvfb or xdotool"; exit 0; }
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1600x1000x24 </dev/null >/dev/null 2>&1 3>"$work/display" &
  pids+=($!)
  wait_for 100 grep -q '^[0-9]' "$work/display" || fail "the X server did not start"
  export DISPLAY=":$(head -n 1 "$work/display")"
  wait_for 100 xdotool getdisplaygeometry || fail "the X server does not answer"
}

start_demo_program() {
  program="$work/program"
  cp -a "$build/bin/." "$program/"
  rm -f "$program/lj.ini" "$program/pz.ini"
  "$program/talvane-demo-site" --access-log >"$work/site.log" 2>&1 &
  pids+=($!)
  wait_for 100 grep -q '^http://127.0.0.1:' "$work/site.log" || fail "the demo site did not start"
  port=$(head -n 1 "$work/site.log" | sed -E 's#^http://127.0.0.1:([0-9]+)/$#\1#')
  "$program/talvane-cli" demo settings --port "$port" --program-dir "$program" --game-folder "$work/game" >/dev/null
  game="$work/game/英雄联盟"
}
