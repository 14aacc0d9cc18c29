# What the desktop runs share, sourced by them: a work folder cleaned up at the end, waiting, an X
# server of their own, and the program folder's copy against the demo site with a sandbox game
# folder. After start_demo_program: $program, $port, $game and the site's access log $work/site.log.

build=$(cd "$1" && pwd)
work=$(mktemp -d)
pids=()
# Each process is waited for after it is told to end: an X server still going away when the next
# run's server takes the same display number would remove that server's socket with its own.
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
# A home of its own: the web views' profile, the log and the data folders of one run never meet
# another run's, nor the user's.
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache" \
  XDG_CONFIG_HOME="$work/home/config" XDG_STATE_HOME="$work/home/state"
mkdir -p "$HOME"
# A failure says why, with the ends of the program's output and of the site's access log, and the
# programs of its name still running.
fail() {
  echo "FAIL: $*" >&2
  for log in "$work/program.log" "$work/site.log"; do
    [ -s "$log" ] && { echo "--- ${log##*/}:" >&2; tail -n 20 "$log" >&2; }
  done
  # The program refuses to start beside another process of its name run by the same user.
  if pgrep -x talvane >/dev/null; then echo "--- processes named talvane:" >&2; pgrep -a -x talvane >&2; fi
  exit 1
}
# A slower build (the sanitizers' one) sets TALVANE_E2E_PATIENCE: every wait and every pause for
# the window to settle lasts that many times as long.
patience=${TALVANE_E2E_PATIENCE:-1}
settle() { sleep "$(awk -v s="$1" -v p="$patience" 'BEGIN { print s * p }')"; }
# Waits up to $1 tenths of a second (times the patience) for the command after it to succeed.
wait_for() {
  local tries=$(($1 * patience)); shift
  for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# The server picks a free display itself and writes its number once it is ready. It does not reset
# when its last client goes (-noreset): a program started just then could not connect and would end.
# The screen is 1600x1000 unless $1 gives its size.
start_x_server() {
  command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "SKIP: no Xvfb or xdotool"; exit 0; }
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${1:-1600x1000}x24" </dev/null >/dev/null 2>&1 3>"$work/display" &
  pids+=($!)
  wait_for 100 grep -q '^[0-9]' "$work/display" || fail "the X server did not start"
  export DISPLAY=":$(head -n 1 "$work/display")"
  wait_for 100 xdotool getdisplaygeometry || fail "the X server does not answer"
}

# Arguments go to the demo site.
start_demo_program() {
  program="$work/program"
  cp -a "$build/bin/." "$program/"
  rm -f "$program/lj.ini" "$program/pz.ini"
  "$program/talvane-demo-site" --access-log "$@" >"$work/site.log" 2>&1 &
  pids+=($!)
  wait_for 100 grep -q '^http://127.0.0.1:' "$work/site.log" || fail "the demo site did not start"
  port=$(head -n 1 "$work/site.log" | sed -E 's#^http://127.0.0.1:([0-9]+)/$#\1#')
  "$program/talvane-cli" demo settings --port "$port" --program-dir "$program" --game-folder "$work/game" >/dev/null
  game="$work/game/英雄联盟"
}

# Sets found_window to the id of a visible window whose title matches $1, the newest one's with
# "last" as $2. xdotool's search ends with an X error when a window goes while it looks at it (a
# menu, a message box closing): that is one failed try, and the id is taken in the same search.
find_window() {
  local ids
  ids=$(xdotool search --onlyvisible --name "$1" 2>/dev/null) && [ -n "$ids" ] || return 1
  if [ "${2:-}" = last ]; then found_window=$(tail -n 1 <<<"$ids"); else found_window=$(head -n 1 <<<"$ids"); fi
}
# Waits up to $1 tenths of a second (times the patience) for that window and prints its id.
window_named() { wait_for "$1" find_window "$2" "${3:-}" && echo "$found_window"; }

# True when file $3 holds more than $1 lines matching $2.
more_matches() { [ "$(grep -c "$2" "$3")" -gt "$1" ]; }
# Succeeds when folder $2 holds at least $1 entries (a function, so that wait_for counts anew each try).
holds_at_least() { [ "$(ls "$2" 2>/dev/null | wc -l)" -ge "$1" ]; }

# Starts the window program of start_demo_program and waits until its start-up has fetched the free
# heroes (the worker its last step starts; a later start fetches them again); then $app is its
# process, $main is the main window, and click X Y clicks into it.
start_window_program() {
  local fetched
  fetched=$(grep -c '^200 /biz/hero/free.js' "$work/site.log" || true)
  "$program/talvane" >"$work/program.log" 2>&1 &
  app=$!
  pids+=($app)
  main=$(window_named 900 '^Talvane$') || fail "no main window"
  wait_for 900 more_matches "$fetched" '^200 /biz/hero/free.js' "$work/site.log" || fail "the free heroes were not fetched"
  settle 1
}
# Answers the newest visible message box titled $1 with Return (its default button).
answer() {
  local box
  box=$(window_named 100 "^$1\$" last) || fail "no message box \"$1\""
  xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
}
click() { xdotool mousemove --window "$main" "$1" "$2" click 1; settle 0.5; }
