#!/usr/bin/env bash
# talvane-cli (Linux) and talvane-cli.exe (under Wine) side by side: the same commands on the same
# inputs, each in a folder of its own (a copy of its program folder and of one small game folder),
# against one demo site on 127.0.0.1. Their standard output, standard error and exit codes must be
# the same bytes, and so must the files they write (ClientZips.txt, Cross\Teni.txt, pz.ini, the
# downloads, the pictures, the settings), once the two folders' own prefixes are told apart:
# $work/linux/… on one side, Z:\…\windows\… on the other. Nothing else is normalised.
#
# The console adds no CR: on a pipe the .exe's output is byte for byte what it wrote (its streams
# are binary), so a CR that shows is one the command wrote on both systems (the stock lines end
# with CR LF as the game's list does).
#
# Intended differences, each handled where it arises below:
#   - a path is printed in the system's form, so after the prefix its separators are '\' on
#     Windows ('\\' inside JSON) and '/' on Linux; only inside the two prefixed paths are they
#     made the same;
#   - a download's progress line is drawn at most every 100 ms, so which steps it shows before
#     the last depends on how the body arrives (libcurl and WinHTTP hand it over in pieces of
#     their own sizes): only its last state, the whole size, is compared;
#   - lj.ini names the game folder in the system's form (GBK), Z:\…\游戏\英雄联盟 against
#     /…/游戏/英雄联盟; it is compared the same way.
#
# Usage: diff_run.sh BUILD_WINDOWS LINUX_BIN (ctest passes build-windows/ and build/bin/).
set -euo pipefail
build=$1
linux_bin=$2
here=$(cd "$(dirname "$0")" && pwd)
[ -n "$linux_bin" ] || {
  echo "FAIL: no Linux build is named (scripts/build-windows configures build-windows/ with build/bin/)" >&2
  exit 1
}
. "$here/sandbox.sh"
need_linux "$linux_bin" talvane-cli talvane-demo-site
export XDG_STATE_HOME="$work/state"  # the Linux program's log, kept out of the user's

"$linux_bin/talvane-demo-site" >"$work/site" 2>&1 &
server=$!
for _ in $(seq 100); do [ -s "$work/site" ] && break; sleep 0.1; done
url=$(head -n 1 "$work/site")
[[ $url == http://127.0.0.1:* ]] || fail "the demo site did not start: $(cat "$work/site")"
port=${url#http://127.0.0.1:}
port=${port%/}

# Each side's root, as its program names it; a folder name with Chinese characters below it comes
# from the command line on both sides.
linux_root="$work/linux"
windows_root="$work/windows"
windows_name="Z:${windows_root//\//\\}"
for side in "$linux_root" "$windows_root"; do mkdir -p "$side/程序" "$side/游戏" "$side/下载"; done
# Each program runs from its copy of its program folder, as an installed one does.
for file in talvane-cli talvane.ini cc.edb t x d he; do cp -a "$linux_bin/$file" "$linux_root/程序/"; done
for file in talvane-cli.exe talvane.ini cc.edb t x d he; do cp -a "$build/bin/$file" "$windows_root/程序/"; done
rm -f "$linux_root"/程序/[xd]/* "$windows_root"/程序/[xd]/*
cmp "$linux_root/程序/cc.edb" "$windows_root/程序/cc.edb" || fail "the two program folders hold different cc.edb"

# The path of the root on each side, in a text: plain, and as JSON writes it.
windows_json=${windows_name//\\/\\\\}

# A side's output with its root as "@", and '\' (or '\\') in what follows made '/' on Windows;
# a progress line as its last state.
normalise() {
  local side=$1 file=$2
  if [ "$side" = linux ]; then
    ROOT="$linux_root" perl -pe 's/\Q$ENV{ROOT}\E/@/g' "$file"
  else
    ROOT="$windows_name" JSON_ROOT="$windows_json" perl -pe '
      s{\Q$ENV{JSON_ROOT}\E([^\s"]*)}{"@" . ($1 =~ s{\\\\}{/}gr)}ge;
      s{\Q$ENV{ROOT}\E([^\s"]*)}{"@" . ($1 =~ s{\\}{/}gr)}ge;' "$file"
  fi | perl -pe 's/(?:\r\[[#.]*\][^\r\n]*)+(\r\[[#.]*\][^\r\n]*\n)/$1/g'
}

# Runs one command on both sides and compares. "@/" in an argument stands for the side's root,
# its '/'s for the side's separator.
steps=0
both() {
  local name=$1
  shift
  local linux_args=() windows_args=() a
  for a in "$@"; do
    if [[ $a == @/* ]]; then
      linux_args+=("$linux_root/${a#@/}")
      a="$windows_name\\${a#@/}"
      windows_args+=("${a//\//\\}")
    else
      linux_args+=("$a")
      windows_args+=("$a")
    fi
  done
  local out="$work/out/$name"
  mkdir -p "$out"
  local status=0
  "$linux_root/程序/talvane-cli" "${linux_args[@]}" >"$out/linux.stdout" 2>"$out/linux.stderr" </dev/null || status=$?
  echo "$status" >"$out/linux.status"
  status=0
  wine "$windows_root/程序/talvane-cli.exe" "${windows_args[@]}" >"$out/windows.stdout" 2>"$out/windows.stderr" \
    </dev/null || status=$?
  echo "$status" >"$out/windows.status"
  local stream
  for stream in stdout stderr status; do
    if ! diff <(normalise linux "$out/linux.$stream") <(normalise windows "$out/windows.$stream") >"$out/$stream.diff"; then
      fail "$name: the $stream differs (< Linux, > Windows):"$'\n'"$(head -n 20 "$out/$stream.diff")"
    fi
  done
  steps=$((steps + 1))
}

# The bytes of a file that both sides wrote at the same place under their roots; with "maybe",
# one that neither side has is the same too.
same_file() {
  local relative=$1
  local linux_file="$linux_root/$relative" windows_file="$windows_root/$relative"
  if [ "${2:-}" = maybe ] && [ ! -e "$linux_file" ] && [ ! -e "$windows_file" ]; then return 0; fi
  [ -e "$linux_file" ] || [ -e "$windows_file" ] || fail "$relative: neither side wrote it"
  [ -f "$linux_file" ] || fail "$relative: only the Windows side wrote it"
  [ -f "$windows_file" ] || fail "$relative: only the Linux side wrote it"
  cmp "$linux_file" "$windows_file" >/dev/null || fail "$relative differs:"$'\n'"$(diff <(od -c "$linux_file") <(od -c "$windows_file") | head -n 20)"
}
game="游戏/英雄联盟"
same_game_files() {
  same_file "$game/Game/ClientZips.txt"
  same_file "$game/Cross/Teni.txt" maybe
  same_file "程序/pz.ini" maybe
}

config="${url}blog/config.html"
stock="${url}blog/stock.html"

# The publisher's pages, read from the site.
both config config "$config"
both config-json config "$config" --json --hero Annie
both config-exe config "$config" --exe Talvane.exe --hero 安妮
both stock stock "$stock"
both catalogue-maps catalogue "$config" --kind maps
both catalogue-skins-json catalogue "$config" --kind zzpf --json
both catalogue-check catalogue check "$config"
both free free "${url}biz/hero/free.js" --json
both fetch-missing fetch "${url}no/such/page"

# The hero table.
both heroes heroes --program-dir @/程序
both heroes-json heroes --json --program-dir @/程序
both heroes-find heroes find 剑 --program-dir @/程序
both heroes-find-pinyin heroes find anni --json --program-dir @/程序
both heroes-find-none heroes find 不存在的英雄 --program-dir @/程序
both heroes-role heroes role support --program-dir @/程序
both heroes-role-json heroes role assassin --json --program-dir @/程序

# The settings point at the site, and a sandbox game folder is made, by each side's own program;
# the folders' names come from the command line.
both demo-settings demo settings --port "$port" --program-dir @/程序 --game-folder @/游戏
same_file 程序/talvane.ini
linux_lj=$(iconv -f GBK -t UTF-8 "$linux_root/程序/lj.ini")
windows_lj=$(iconv -f GBK -t UTF-8 "$windows_root/程序/lj.ini" | sed "s|Z:${windows_root//\//\\\\}|$linux_root|; s|\\\\|/|g")
[ "$linux_lj" = "$windows_lj" ] || fail "lj.ini differs: $linux_lj against $windows_lj"
same_game_files
both game-root game-root --program-dir @/程序

# Skins and their pictures, fetched from the site into each program folder.
both skins skins annie --program-dir @/程序 --config "$config"
both skins-fetch skins Annie --fetch --json --program-dir @/程序 --config "$config"
pictures=$(cd "$linux_root/程序" && find x d -type f | sort)
[ "$pictures" = "$(cd "$windows_root/程序" && find x d -type f | sort)" ] || fail "skins --fetch fetched other pictures"
[ "$(wc -l <<<"$pictures")" -eq 12 ] || fail "skins --fetch fetched: $pictures"
for picture in $pictures; do same_file "程序/$picture"; done
both skins-unknown skins Anie --program-dir @/程序

# The package list operations on each side's copy of the game folder.
mount() { both "mount-$1" mount "${@:2}" --game-root "@/$game"; }
mount add-maps add ditu3.zip 'Logz\ditu'
same_game_files
mount add-ui add jiemain2.zip 'Logz\jiem'
mount add-maps-again add ditu5.zip 'Logz\ditu'
same_game_files
mount withdraw withdraw
same_game_files
[ -s "$linux_root/$game/Cross/Teni.txt" ] || fail "withdraw parked nothing"
mount withdraw-again withdraw
mount restore restore
same_game_files
[ -e "$linux_root/$game/Cross/Teni.txt" ] && fail "restore kept the stash"
mount remove remove 'Logz\ditu'
same_game_files
mount remove-missing remove 'Logz\qita'
mount cut cut
same_game_files
mount stock stock --stock-source "$stock"
same_game_files
both watch-off watch --once --pack-switch 0 --program-dir @/程序 --game-root "@/$game"
same_game_files

# Skins applied: the hero table, pz.ini and the package list.
both apply apply annie 3 --config "$config" --program-dir @/程序 --game-root "@/$game"
same_game_files
same_file 程序/pz.ini
both apply-shown skins annie --json --program-dir @/程序 --config "$config"
grep -q '"applied": 3' "$work/out/apply-shown/linux.stdout" || fail "apply changed no applied skin"

# Packs: a download by direct link and by a file host's page, an install, an import from a
# folder with a Chinese name, and the list of what is installed.
both download-direct download "${url}packs/ditu1.zip" @/下载/ditu1.zip
same_file 下载/ditu1.zip
both download-page download "${url}fs/main/f369259501ditu2" @/下载/ditu2.zip
same_file 下载/ditu2.zip
[ -s "$linux_root/下载/ditu2.zip" ] || fail "the file host's pack was not downloaded"
both packs-list packs list maps --json --config "$config" --program-dir @/程序 --game-root "@/$game"
previews=$(cd "$linux_root/程序" && find . -path '*ditu*' -type f | sort)
[ -n "$previews" ] || fail "packs list fetched no preview"
[ "$previews" = "$(cd "$windows_root/程序" && find . -path '*ditu*' -type f | sort)" ] || fail "packs list fetched other previews"
for preview in $previews; do same_file "程序/${preview#./}"; done
both download-missing download "${url}packs/no-such.zip" @/下载/none.zip
both packs-install packs install maps 4 --config "$config" --program-dir @/程序 --game-root "@/$game"
same_file "$game/Game/Logz/ditu4.zip"
same_game_files
for side in "$linux_root" "$windows_root"; do mkdir -p "$side/导入"; cp "$linux_root/下载/ditu1.zip" "$side/导入/地图.zip"; done
both packs-import packs import @/导入/地图.zip --program-dir @/程序 --game-root "@/$game"
same_file "$game/Game/Logz/地图.zip"
same_game_files
both packs-installed packs installed --json --program-dir @/程序 --game-root "@/$game"
both packs-remove packs remove maps 4 --program-dir @/程序 --game-root "@/$game"
same_game_files

echo "talvane-cli and talvane-cli.exe agree on $steps commands and the files they wrote"
