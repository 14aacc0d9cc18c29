#!/usr/bin/env bash
# talvane-cli.exe under Wine, as a player's script runs it: a copy of the program folder, the hero
# table (SQLite3 Multiple Ciphers reading the same cc.edb), a Chinese argument, UTF-8 on a pipe,
# and the game folder found from the registry entry the 32-bit view holds, printed in Windows form.
# Run by ctest with WINEPREFIX set: build-windows/bin is the program folder.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'wine reg delete "HKLM\\SOFTWARE\\Tencent\\LOL" /f /reg:32 >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cp -a "$build/bin/." "$work/"
rm -f "$work/lj.ini" "$work/pz.ini"
cli="$work/talvane-cli.exe"

found=$(wine "$cli" heroes find 剑 --program-dir "Z:$work")
grep -q '^1  Aatrox  暗裔剑魔$' <<<"$found" || fail "heroes find 剑 printed: $found"

# The game folder, a Chinese name on the prefix's drive C:.
game="$WINEPREFIX/drive_c/英雄联盟"
mkdir -p "$game/Game" "$game/TCLS"
printf 'Game\\a.zip\r\n' >"$game/Game/ClientZips.txt"
wine reg add 'HKLM\SOFTWARE\Tencent\LOL' /v InstallPath /t REG_SZ /d 'C:\英雄联盟' /f /reg:32 >/dev/null 2>&1
root=$(wine "$cli" game-root --program-dir "Z:$work")
[ "$(head -n 1 <<<"$root")" = 'C:\英雄联盟' ] || fail "game-root printed: $root"
grep -q 'found by: registry' <<<"$root" || fail "game-root said: $root"
rm -rf "$game"

# A failure the transport hears of after the call names its cause: a port nobody listens on, and a
# host no name server knows (".invalid" is never a real one).
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
for case in "http://127.0.0.1:$port/a.zip|Couldn't connect to server" "http://nowhere.invalid/a.zip|Couldn't resolve host name"; do
  url=${case%%|*} words=${case#*|}
  said=$(wine "$cli" download "$url" "Z:$work\\x.zip" 2>&1 || true)
  grep -qF "$words" <<<"$said" || fail "download $url said: $said"
done
[ ! -e "$work/x.zip" ] || fail "a failed download left a file"
echo "talvane-cli.exe: heroes and game-root as on Linux; failed downloads name their cause"
