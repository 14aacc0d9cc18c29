# What the window runs of Talvane.exe share, sourced by them (window_run.sh BUILD HOST_BIN): a work
# folder in the build tree, a Wine prefix of the run's own (quiet_prefix: the window's face replaced
# by the CJK font Debian installs, and the system's face linked to it), an X server of its own, the
# demo site, and a copy of the program folder with a sandbox game folder. Every Wine program of the
# run ends with it (wineserver -k of its own prefix), then the X server and the site, then the work
# folder goes.
#
# The checks read the files with the Linux build's talvane-cli, as the Linux runs do, and the screen
# with its x_screenshot (a 24-bit screen read in one request; xwd's pictures here are packed).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
host_bin=$(cd "$2" && pwd)
x_screenshot="$host_bin/../tests/x_screenshot"
for tool in wine wineboot wineserver; do
  command -v "$tool" >/dev/null || { echo "FAIL: no $tool" >&2; exit 1; }
done
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "SKIP: no Xvfb or xdotool"; exit 0; }
for program in talvane-cli talvane-demo-site; do
  [ -x "$host_bin/$program" ] || { echo "FAIL: the Linux build has no $host_bin/$program" >&2; exit 1; }
done
[ -x "$x_screenshot" ] || { echo "FAIL: the Linux build has no tests/x_screenshot (scripts/build-windows builds it)" >&2; exit 1; }
[ -f "$build/bin/Talvane.exe" ] || { echo "FAIL: no $build/bin/Talvane.exe" >&2; exit 1; }

work=$(mktemp -d "$build/window-run.XXXXXX")
pids=()
cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
# A failure says why, with the ends of the program's output and of the site's access log; the
# screen as it was is kept beside the build ($build/window-run-failure.png).
fail() {
  echo "FAIL: $*" >&2
  for log in "$work/program.log" "$work/site.log"; do
    [ -s "$log" ] && { echo "--- ${log##*/}:" >&2; tail -n 20 "$log" >&2; }
  done
  [ -n "${DISPLAY:-}" ] && "$x_screenshot" "$(xwininfo -root | awk '/Window id:/ { print $4 }')" \
    "$build/window-run-failure.png" 2>/dev/null || true
  exit 1
}
# Waits up to $1 tenths of a second for the command after it to succeed: a deadline, not a count of
# tries, so that a slow check does not stretch the wait.
wait_for() {
  local deadline=$(($(date +%s%N) / 100000000 + $1))
  shift
  while :; do
    "$@" >/dev/null 2>&1 && return 0
    [ "$(($(date +%s%N) / 100000000))" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# The prefix and the home are the run's own: Wine links the user's folders (Downloads) to the home's.
export HOME="$work/home" WINEPREFIX="$work/prefix" WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_DESKTOP_DIR XDG_DOWNLOAD_DIR
mkdir -p "$HOME"
. "$here/prefix.sh"
made=$(quiet_prefix) || fail "the prefix was not made"
echo "window run: $made"

# The server picks a free display itself and writes its number once it is ready; -noreset keeps it
# when its last client goes.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1600x1000x24 </dev/null >/dev/null 2>&1 3>"$work/display" &
pids+=($!)
wait_for 100 grep -q '^[0-9]' "$work/display" || fail "the X server did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
wait_for 100 xdotool getdisplaygeometry || fail "the X server does not answer"

# The Windows name of a path of this machine's (Wine's drive Z: is the root).
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }

program="$work/program"
cp -a "$build/bin/." "$program/"
rm -f "$program/lj.ini" "$program/pz.ini"
"$host_bin/talvane-demo-site" --access-log >"$work/site.log" 2>&1 &
pids+=($!)
wait_for 100 grep -q '^http://127.0.0.1:' "$work/site.log" || fail "the demo site did not start"
port=$(head -n 1 "$work/site.log" | sed -E 's#^http://127.0.0.1:([0-9]+)/$#\1#')
wine "$program/talvane-cli.exe" demo settings --port "$port" --program-dir "$(windows_path "$program")" \
  --game-folder "$(windows_path "$work/game")" >"$work/settings.log" 2>&1 || fail "demo settings: $(cat "$work/settings.log")"
game="$work/game/英雄联盟"
[ -f "$game/Game/ClientZips.txt" ] || fail "no sandbox game folder in $work/game"
cli() { "$host_bin/talvane-cli" "$@" --program-dir "$program"; }

# Sets found_window to a visible window whose title matches $1, the newest one's with "last" as $2.
find_window() {
  local ids
  ids=$(xdotool search --onlyvisible --name "$1" 2>/dev/null) && [ -n "$ids" ] || return 1
  if [ "${2:-}" = last ]; then found_window=$(tail -n 1 <<<"$ids"); else found_window=$(head -n 1 <<<"$ids"); fi
}
# Waits up to $1 tenths of a second for that window and prints its id.
window_named() { wait_for "$1" find_window "$2" "${3:-}" && echo "$found_window"; }
# True when file $3 holds more than $1 lines matching $2.
more_matches() { [ "$(grep -c "$2" "$3" 2>/dev/null)" -gt "$1" ]; }

# Starts Talvane.exe and waits until its start-up has fetched the free heroes (its last step that
# waits on the site); then $app is its process and $main its main window.
start_window_program() {
  local fetched
  fetched=$(grep -c '^200 /biz/hero/free.js' "$work/site.log" || true)
  wine "$program/Talvane.exe" >"$work/program.log" 2>&1 &
  app=$!
  pids+=($app)
  main=$(window_named 900 '^Talvane$') || fail "no main window"
  wait_for 900 more_matches "$fetched" '^200 /biz/hero/free.js' "$work/site.log" || fail "the free heroes were not fetched"
}
# Gives the keyboard to a window: without a window manager there is no active window to ask for.
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null || true; }
# True while window $1 is mapped.
shown() { xdotool search --onlyvisible --name '' 2>/dev/null | grep -qx "$1"; }
# Answers the newest visible box titled $1 with Return (its default button), and waits until it has
# gone: without a window manager a box takes a while to hide, and the next box of the same title
# must not be taken for it.
answer() {
  local box
  box=$(window_named 200 "^$1\$" last) || fail "no message box \"$1\""
  focus "$box"
  xdotool key --window "$box" Return 2>/dev/null || xdotool key Return
  wait_for 100 eval "! shown $box" || fail "the box \"$1\" stayed after Return"
}
click() { xdotool mousemove --window "$main" "$1" "$2" click 1; }
shot() { "$x_screenshot" "${2:-$main}" "$1" || fail "cannot read the screen into $1"; }
# Waits up to $1 tenths of a second for process $2 to end.
ends_within() { wait_for "$1" eval "! kill -0 $2"; }
