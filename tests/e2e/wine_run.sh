#!/usr/bin/env bash
# The game under real Wine: a prefix made by wineboot in a home of its own, under an X server of its
# own. talvane-cli finds the game folder from the launcher however Wine started it and from the
# registry values Wine's reg.exe writes; Wine's attrib sees the mod folder hidden; the README's
# Lutris pre-launch and post-exit scripts run as written; then the watcher against real Wine
# windows (wine_game_tests).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for tool in wine wineboot wineserver; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 0; }
done
[ -f "$1/bin/talvane-windows.exe" ] && [ -f "$1/tests/win32_test_window.exe" ] ||
  { echo "SKIP: built without mingw-w64 (no window helper)"; exit 0; }
. "$here/desktop_session.sh"
# Wine's programs of this run end with it, before its folders go.
trap 'wineserver -k 2>/dev/null || true; cleanup' EXIT
start_x_server

# Wine takes the Unix side's file names and arguments as UTF-8; no Mono or Gecko installers.
export LC_ALL=C.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix where Lutris would put the game, so that the README's scripts run as written.
export WINEPREFIX="$HOME/Games/league-of-legends"
mkdir -p "$WINEPREFIX"
started=$SECONDS
wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot: $(tail -n 5 "$work/wineboot.log")"
wineserver -w
echo "prefix made in $((SECONDS - started)) s"

program="$work/program"
mkdir -p "$program"
cp -a "$build/bin/." "$program/"
rm -f "$program/lj.ini" "$program/pz.ini"
cli="$program/talvane-cli"
game="$WINEPREFIX/drive_c/英雄联盟"
mkdir -p "$game/Game" "$game/TCLS" "$game/Cross"
printf 'Game\\a.zip\r\n' >"$game/Game/ClientZips.txt"
cp "$build/tests/win32_test_window.exe" "$game/TCLS/Client.exe"
# game-root prints the Linux path of the folder: a drive's through the prefix's dosdevices.
cdrive="$WINEPREFIX/dosdevices/c:"

# Checks talvane-cli game-root: expect_root WHAT EXIT OUTPUT [VAR=VALUE…]
expect_root() {
  local what=$1 code=$2 want=$3 out status=0
  shift 3
  out=$(env "$@" "$cli" game-root) || status=$?
  [ "$status" = "$code" ] && [ "$out" = "$want" ] ||
    fail "game-root, $what: exit $status, said '$out'; wanted exit $code, '$want'"
  echo "game-root, $what: passed"
}
# Starts a Wine program that prints "ready" once its window exists, and waits for that.
start_wine() {
  wine "$@" >"$work/wine-program.log" 2>&1 &
  wait_for 600 grep -q ready "$work/wine-program.log" || fail "wine $*: no window"
}
end_wine() { wineserver -k || true; wineserver -w; }

expect_root "nothing running" 1 "no game folder found"
start_wine 'C:\英雄联盟\TCLS\Client.exe' LauncherWindow Launcher
expect_root "launcher started by its Windows path" 0 "$cdrive/英雄联盟"$'\nfound by: Client.exe'
end_wine
start_wine "$game/TCLS/Client.exe" LauncherWindow Launcher
expect_root "launcher started by its Linux path" 0 "$cdrive/英雄联盟"$'\nfound by: Client.exe'
# Seen from another prefix than the game's, the folder is reached by its Linux path, not a drive.
expect_root "launcher of another prefix" 0 "$game"$'\nfound by: Client.exe' WINEPREFIX=
(cd "$game" && wine TCLS/Client.exe LauncherWindow Relative >"$work/wine-relative.log" 2>&1 &)
wait_for 600 grep -q ready "$work/wine-relative.log" || fail "wine TCLS/Client.exe: no window"
expect_root "launcher started by a relative Linux path" 0 "$cdrive/英雄联盟"$'\nfound by: Client.exe'
end_wine

# The registry, as reg.exe writes it: the 64-bit view alone, then the 32-bit view as well, on a
# drive that dosdevices/ names.
mkdir -p "$work/d-drive/英雄 联盟" "$WINEPREFIX/drive_c/sixty-four"
ln -s "$work/d-drive" "$WINEPREFIX/dosdevices/d:"
wine reg add 'HKLM\Software\Tencent\LOL' /v InstallPath /d 'C:\sixty-four' /f /reg:64 >/dev/null
wineserver -w
expect_root "registry, 64-bit view" 0 "$cdrive/sixty-four"$'\nfound by: registry'
wine reg add 'HKLM\Software\Tencent\LOL' /v InstallPath /d 'D:\英雄 联盟' /f /reg:32 >/dev/null
wineserver -w
expect_root "registry, both views" 0 "$WINEPREFIX/dosdevices/d:/英雄 联盟"$'\nfound by: registry'
expect_root "registry of another prefix" 0 "$work/d-drive/英雄 联盟"$'\nfound by: registry' WINEPREFIX=
wine reg delete 'HKLM\Software\Tencent\LOL' /f /reg:32 >/dev/null
wine reg delete 'HKLM\Software\Tencent\LOL' /f /reg:64 >/dev/null
wineserver -w

# An imported pack's folder Logz, as Wine's own attrib sees it.
printf 'pack' >"$work/readme.txt"
(cd "$work" && zip -q my.zip readme.txt)
"$cli" packs import "$work/my.zip" --game-root "$game" >/dev/null || fail "packs import"
# attrib prints the attribute letters, then the path (its Chinese in the console's code page).
attributes() { wine cmd /c attrib "$1" | tr -d '\r'; }
logz=$(attributes 'C:\英雄联盟\Game\Logz')
plain=$(attributes 'C:\英雄联盟\Game')
wineserver -w
[[ "$logz" =~ ^\ *([A-Z]\ *)*H\ *([A-Z]\ *)*C:.*\\Game\\Logz$ ]] || fail "attrib does not show Logz hidden: '$logz'"
[[ "$plain" =~ ^\ *C:.*\\Game$ ]] || fail "attrib shows Game with attributes: '$plain'"
echo "attrib: Logz hidden: passed"

# The README's Lutris scripts, taken from it as they are written there.
lutris_script() {
  local file="$work/$1.sh"
  printf '#!/bin/sh\n%s\n' "$(sed -n "s/^    \(talvane-cli mount $1 .*\)$/\1/p" "$here/../../README.md")" >"$file"
  grep -q "talvane-cli mount $1" "$file" || fail "the README has no $1 command"
  chmod +x "$file"
  echo "$file"
}
pre=$(lutris_script restore)
post=$(lutris_script withdraw)
grep -q 'Logz\\my.zip' "$game/Game/ClientZips.txt" || fail "no line for the imported pack"
PATH="$program:$PATH" "$post" || fail "the post-exit script failed"
[ "$(cat "$game/Game/ClientZips.txt")" = $'Game\\a.zip\r' ] && grep -q 'Logz\\my.zip' "$game/Cross/Teni.txt" ||
  fail "the post-exit script left: $(cat -A "$game/Game/ClientZips.txt")"
PATH="$program:$PATH" "$pre" || fail "the pre-launch script failed"
grep -q 'Logz\\my.zip' "$game/Game/ClientZips.txt" && [ ! -e "$game/Cross/Teni.txt" ] ||
  fail "the pre-launch script left: $(cat -A "$game/Game/ClientZips.txt")"
echo "Lutris scripts: passed"

# One check of the watch, right after the match client's window came: it asks Wine then and there
# (the helper found beside talvane-cli), and says so on its one line.
cp "$build/tests/win32_test_window.exe" "$game/Game/League of Legends.exe"
start_wine 'C:\英雄联盟\Game\League of Legends.exe' RiotWindowClass 'League of Legends (TM) Client'
status=0
out=$("$cli" watch --once --pack-switch 1 --game-root "$game") || status=$?
[ "$status" = 0 ] && [ "$out" = "tick: match client found (seen 1), lines left alone" ] ||
  fail "watch --once beside the match client: exit $status, said '$out'"
end_wine
echo "watch --once sees the match client: passed"

TALVANE_WINDOW_HELPER="$program/talvane-windows.exe" TALVANE_TEST_WINDOW="$build/tests/win32_test_window.exe" \
  "$build/tests/wine_game_tests" || fail "wine_game_tests"
echo "the game under Wine: passed in $SECONDS s"
