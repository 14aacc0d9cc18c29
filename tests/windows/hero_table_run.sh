#!/usr/bin/env bash
# The hero table (cc.edb, encrypted) written by one system and read by the other, as a player who
# moves the program folder between them has it: SQLCipher on Linux and SQLite3 Multiple Ciphers on
# Windows, one file. talvane-cli.exe builds a table from the roster and applies a skin in it; the
# Linux build's talvane-cli reads both, applies another skin in the same file, and talvane-cli.exe
# reads that one. Only cc.edb goes from one program folder to the other (no pz.ini), so every
# applied skin that is read comes from the table itself.
#
# Usage: hero_table_run.sh BUILD_WINDOWS LINUX_BIN SOURCE_DIR (ctest passes them).
set -euo pipefail
build=$1
linux_bin=$2
source_dir=$3
[ -n "$linux_bin" ] && [ -x "$linux_bin/talvane-cli" ] || {
  echo "FAIL: no Linux talvane-cli in '$linux_bin'; build it first (scripts/build, or scripts/build-windows)" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export XDG_STATE_HOME="$work/state"
linux() { "$linux_bin/talvane-cli" "$@"; }
windows() { wine "$build/bin/talvane-cli.exe" "$@"; }
windows_path() { local path="Z:$1"; printf '%s' "${path//\//\\}"; }

# A program folder of each system's own (its settings name the same password) and a game folder.
for side in linux windows; do
  mkdir -p "$work/$side/game/Game"
  printf 'Data\\Packs\\Characters.zip\r\n' >"$work/$side/game/Game/ClientZips.txt"
done
mkdir -p "$work/linux/program" "$work/windows/program"
cp "$linux_bin/talvane.ini" "$linux_bin/cc.edb" "$work/linux/program/"
cp "$build/bin/talvane.ini" "$build/bin/cc.edb" "$work/windows/program/"
linux_program="$work/linux/program"
windows_program=$(windows_path "$work/windows/program")

# The applied skin of a hero, as talvane-cli or talvane-cli.exe reads it from a program folder.
applied() {
  local reader=$1 key=$2 dir=$3 json
  json=$("$reader" skins "$key" --json --program-dir "$dir") || fail "$reader skins $key failed"
  sed -n 's/^  "applied": \([0-9]*\),$/\1/p' <<<"$json"
}

# A whole table built by the Windows program, read on Linux as the Linux build's own.
windows herodb build "$(windows_path "$source_dir/data/heroes.txt")" "$(windows_path "$work/windows/built.edb")" \
  --program-dir "$windows_program" >/dev/null
mkdir "$work/read"
cp "$linux_bin/talvane.ini" "$work/read/"
cp "$work/windows/built.edb" "$work/read/cc.edb"
[ "$(linux heroes --json --program-dir "$work/read")" = "$(linux heroes --json --program-dir "$linux_program")" ] ||
  fail "the table talvane-cli.exe built reads otherwise on Linux"

# A skin applied on Windows, read on Linux.
[ "$(applied linux annie "$linux_program")" = 1 ] || fail "Annie does not start on skin 1"
windows apply annie 4 --program-dir "$windows_program" --game-root "$(windows_path "$work/windows/game")" >/dev/null
cmp -s "$work/windows/program/cc.edb" "$build/bin/cc.edb" && fail "talvane-cli.exe apply left cc.edb as it was"
cp "$work/windows/program/cc.edb" "$work/read/cc.edb"
[ "$(applied linux annie "$work/read")" = 4 ] || fail "Linux reads Annie's skin as $(applied linux annie "$work/read"), not 4"

# The same file changed on Linux, read on Windows: the Linux write and the Windows one both hold.
[ "$(applied windows garen "$windows_program")" = 1 ] || fail "Garen does not start on skin 1"
linux apply garen 3 --program-dir "$work/read" --game-root "$work/linux/game" >/dev/null
mkdir "$work/windows/read"
cp "$build/bin/talvane.ini" "$work/windows/read/"
cp "$work/read/cc.edb" "$work/windows/read/cc.edb"
windows_read=$(windows_path "$work/windows/read")
[ "$(applied windows garen "$windows_read")" = 3 ] || fail "Windows reads Garen's skin as $(applied windows garen "$windows_read"), not 3"
[ "$(applied windows annie "$windows_read")" = 4 ] || fail "the Linux write lost Annie's skin 4"
[ "$(applied windows ahri "$windows_read")" = 1 ] || fail "a hero nobody changed is not on skin 1"
echo "cc.edb: written on Windows and read on Linux, and the reverse"
