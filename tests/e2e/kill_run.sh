#!/usr/bin/env bash
# Kills talvane-cli with SIGKILL at random moments while it works on a game folder: package list
# operations, pack installs from the demo site (downloads included), removals and imports. After
# every kill the game folder must be one that whole operations leave:
#   - ClientZips.txt holds the game's lines, each once and in their order, every line ended by CR LF;
#   - no program line is there twice, in the list or in the stash;
#   - every pack the list or the stash names is a whole zip where it is there (a list line may be
#     added by name; a removal takes the line and then the file, so a kill between leaves a file
#     that no line names);
#   - the hero table opens, and each hero's 编好 is its AppliedSkin − 1;
#   - pz.ini, where it is there, is whole: its section line and hero = number lines;
#   - the journal of changes reads whole, and every change a killed process left pending is settled
#     by what its file holds: the state before (the entry goes) or the one after, never neither;
#     and the last change can be undone;
# and what a kill leaves in the folders (a hidden temporary file, never named in any list) is gone
# after the next start of an install.
#
# Then the window program, under an X server of its own, is killed while it installs a map through
# its download window, WINDOW_ROUNDS times, with the same checks.
#
#   kill_run.sh BUILD_DIR [ROUNDS [WINDOW_ROUNDS]]   60 and 3 by default; a long run takes 1000 or more.
set -euo pipefail
. "$(dirname "$0")/desktop_session.sh"
rounds=${2:-60}
window_rounds=${3:-3}
command -v unzip >/dev/null || { echo "SKIP: no unzip"; exit 0; }
start_demo_program
cli="$program/talvane-cli"
config="http://127.0.0.1:$port/blog/config.html"
wait_for 100 "$cli" fetch "$config" || fail "the demo site does not serve its configuration"
list="$game/Game/ClientZips.txt"
stash="$game/Cross/Teni.txt"
logz="$game/Game/Logz"
game_lines=$(tr -d '\r' <"$list" | grep -v -F 'Logz\' || true)
[ -n "$game_lines" ] || fail "the sandbox game folder has no game lines"
# Clearing every skin writes the stock list back: the game lines stay the same only when it is them.
stock_source="http://127.0.0.1:$port/blog/stock.html"
[ "$("$cli" stock "$stock_source" | tr -d '\r')" = "$game_lines" ] ||
  fail "the site's stock list is not the sandbox game folder's lines"
(cd "$work" && printf 'readme' >readme.txt && zip -q my.zip readme.txt)

# The program lines of a list file, one a line, without CR.
program_lines() { [ -f "$1" ] && tr -d '\r' <"$1" | grep -F 'Logz\' || true; }

heroes_json="$work/heroes.json"
check_skins() {
  local what=$1
  "$cli" heroes --json >"$heroes_json" 2>"$work/heroes.err" ||
    fail "$what: the hero table does not open: $(cat "$work/heroes.err")"
  python3 - "$heroes_json" <<'PY' || fail "$what: the hero table's applied skins disagree"
import json, sys
for hero in json.load(open(sys.argv[1])):
    if hero["appliedIndex"] != hero["appliedSkin"] - 1:
        sys.exit("%s: AppliedSkin %s, index %s" % (hero["key"], hero["appliedSkin"], hero["appliedIndex"]))
PY
  local pz="$program/pz.ini"
  if [ -e "$pz" ]; then
    [ "$(tr -d '\r' <"$pz" | grep -v -c -E '^(\[s\]|[A-Za-z0-9_]+=[0-9]+|)$' || true)" = 0 ] ||
      fail "$what: pz.ini is not whole: $(od -c "$pz" | head -n 20)"
    tr -d '\r' <"$pz" | grep -q -x '\[s\]' || fail "$what: pz.ini lost its section: $(od -c "$pz" | head -n 20)"
  fi
}

history_json="$work/history.json"
check_journal() {
  local what=$1
  "$cli" history --json >"$history_json" 2>"$work/history.err" ||
    fail "$what: the journal cannot be read: $(cat "$work/history.err")"
  python3 - "$history_json" <<'PY' || fail "$what: the journal and the files disagree"
import json, sys
for entry in json.load(open(sys.argv[1])):
    if entry["inProgress"]:
        sys.exit("change %d is still in progress after its process ended" % entry["number"])
    for change in entry["changes"]:
        if change["pending"] or change["unexplained"]:
            sys.exit("change %d (%s): %s" % (entry["number"], entry["action"], change))
PY
}

check() {
  local what=$1
  check_skins "$what"
  check_journal "$what"
  [ -f "$list" ] || fail "$what: ClientZips.txt is gone"
  [ "$(tr -d '\r' <"$list" | grep -v -F 'Logz\' || true)" = "$game_lines" ] ||
    fail "$what: the game lines changed: $(od -c "$list" | head -n 20)"
  if [ -s "$list" ]; then
    [ "$(tail -c 2 "$list" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$what: the list's last line is cut"
    [ "$(grep -c $'[^\r]$' "$list" || true)" = 0 ] || fail "$what: a line of the list lost its CR LF"
  fi
  local file line
  for file in "$list" "$stash"; do
    [ -z "$(program_lines "$file" | sort | uniq -d)" ] || fail "$what: a program line is doubled in $file"
    while IFS= read -r line; do
      [ -n "$line" ] || continue
      local pack="$game/Game/${line//\\//}"
      [ ! -e "$pack" ] || unzip -tq "$pack" >/dev/null 2>&1 || fail "$what: $file names $line, which is no whole zip"
    done < <(program_lines "$file")
  done
}

# One random operation, killed after a random wait (some finish first, some never start).
operation() {
  local n=$((RANDOM % 3 + 1))
  case $((RANDOM % 11)) in
    0) echo "mount add ditu$n.zip"; "$cli" mount add "ditu$n.zip" 'Logz\ditu' --game-root "$game" ;;
    1) echo "mount remove"; "$cli" mount remove 'Logz\ditu' --game-root "$game" ;;
    2) echo "mount withdraw"; "$cli" mount withdraw --game-root "$game" ;;
    3) echo "mount restore"; "$cli" mount restore --game-root "$game" ;;
    4 | 5) echo "packs install ditu $n"; "$cli" packs install ditu "$n" --config "$config" --game-root "$game" ;;
    6) echo "packs remove ditu $n"; "$cli" packs remove ditu "$n" --game-root "$game" ;;
    7) echo "packs import"; "$cli" packs import "$work/my.zip" --game-root "$game" ;;
    8) echo "apply Annie $n"; "$cli" apply Annie "$n" --game-root "$game" ;;
    9) echo "clear-skins"; "$cli" clear-skins --yes --stock-source "$stock_source" --game-root "$game" ;;
    10) echo "undo"; "$cli" undo ;;
  esac
}

# Every map installed once, so that most rounds find packs to list, remove and install again.
for n in 1 2 3; do
  "$cli" packs install ditu "$n" --config "$config" --game-root "$game" >/dev/null 2>&1 || fail "install ditu $n"
done
check "after the first installs"

killed=0
for round in $(seq "$rounds"); do
  ( operation >"$work/op.log" 2>&1 ) &
  runner=$!
  sleep "$(printf "0.%03d" $((RANDOM % 20)))"
  # The runner's talvane-cli, if it still runs.
  victim=$(pgrep -P "$runner" -x talvane-cli || true)
  if [ -n "$victim" ]; then
    kill -KILL "$victim" 2>/dev/null && killed=$((killed + 1))
  fi
  wait "$runner" 2>/dev/null || true
  check "round $round ($(head -n 1 "$work/op.log"))"
done

# The window: map 3 is removed, then clicked, and the program killed at a random moment of its
# install (the download, the pause after it, the test of the file, the list's new line).
if [ "$window_rounds" -gt 0 ]; then
  start_x_server
  for round in $(seq "$window_rounds"); do
    "$cli" packs remove ditu 3 --game-root "$game" >/dev/null 2>&1 || true
    start_window_program
    click 80 $((137 + 45 * 3))
    wait_for 300 holds_at_least 7 "$program/ditu" || fail "window round $round: no map list"
    settle 1
    click 373 486
    answer 询问
    sleep "$(printf "%d.%03d" $((RANDOM % 3)) $((RANDOM % 1000)))"
    kill -KILL "$app"
    wait "$app" 2>/dev/null || true
    check "window round $round"
  done
fi

# The next install's start removes whatever the killed ones left.
"$cli" packs install ditu 1 --config "$config" --game-root "$game" >/dev/null 2>&1 || fail "the last install"
check "after the last install"
# After every kill, the last change still comes undone, and its undo is undone in turn.
"$cli" undo >"$work/undo.log" 2>&1 || fail "the last change cannot be undone: $(cat "$work/undo.log")"
check "after the undo"
"$cli" undo "$("$cli" history --json | python3 -c 'import json,sys; print(json.load(sys.stdin)[-1]["number"])')" \
  >"$work/undo.log" 2>&1 || fail "the undo cannot be undone: $(cat "$work/undo.log")"
check "after the undo's undo"
left=$(find "$game/Game" "$game/Cross" -name '.*.talvane-tmp-*' 2>/dev/null || true)
[ -z "$left" ] || fail "temporary files left after the next start: $left"
entries=$("$cli" history --json | python3 -c 'import json,sys; print(len(json.load(sys.stdin)))')
echo "kill run: $rounds rounds, $killed talvane-cli processes killed midway, $window_rounds window installs killed, $entries journal entries consistent: passed"
