#!/usr/bin/env bash
# talvane-cli.exe on a console and on a pipe. On a pipe it writes UTF-8 whatever the system's code
# page; on a console it hands the console characters (WriteConsoleW), which the console shows in
# its own encoding. Under `script` the program's streams are a pseudo-terminal, so Wine gives it a
# real console (its conhost), which shows its characters to the terminal in the terminal locale's
# encoding. In a GBK locale (made here with localedef, in a folder of the test's own) that
# encoding is not UTF-8: the console's characters come out as GBK bytes, and UTF-8 written to the
# console as bytes would come out as other characters. The same runs on a pipe still give UTF-8.
# Run by ctest with WINEPREFIX set: build-windows/bin is the program folder.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v script >/dev/null || fail "no script (util-linux) to give the program a terminal"
command -v localedef >/dev/null || fail "no localedef (Debian's locales package) to make a GBK locale"
localedef -i zh_CN -f GBK "$work/zh_CN.GBK" 2>"$work/localedef.log" ||
  fail "cannot make the GBK locale: $(tail -n 3 "$work/localedef.log")"
cli="$build/bin/talvane-cli.exe"
program_dir="Z:${build//\//\\}\\bin"

# "heroes find 剑" names Aatrox on standard output; "heroes find 无此英雄" finds none and says so on
# standard error, naming the example hero 黑暗之女.
found=暗裔剑魔
named=黑暗之女
gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }

# Runs talvane-cli.exe in LOCALE with its arguments (UTF-8 here; in the locale's encoding on its
# command line) and standard output and error on a console ("console") or on pipes ("pipe").
run() {
  local locale=$1 streams=$2
  shift 2
  local args=() a
  for a in "$@"; do
    if [ "$locale" = zh_CN.GBK ]; then args+=("$(gbk "$a")"); else args+=("$a"); fi
  done
  if [ "$streams" = console ]; then
    # The command line goes through the shell script starts ($SHELL): each argument quoted by
    # bash's printf %q, whose $'...' form only bash reads, so that shell is this bash.
    SHELL=$BASH LOCPATH="$work" LC_ALL=$locale script -qec "$(printf '%q ' wine "$cli" "${args[@]}")" /dev/null </dev/null
  else
    LOCPATH="$work" LC_ALL=$locale wine "$cli" "${args[@]}" 2>&1 </dev/null
  fi
}

holds() { LC_ALL=C grep -qF -- "$2" "$1"; }

cases=(
  # locale     streams  the characters' bytes seen   and never
  "C.UTF-8     pipe     utf8"
  "C.UTF-8     console  utf8"
  "zh_CN.GBK   pipe     utf8"
  "zh_CN.GBK   console  gbk"
)
for row in "${cases[@]}"; do
  read -r locale streams encoding <<<"$row"
  out="$work/$locale.$streams"
  for what in "found 剑" "none 无此英雄"; do
    read -r file hero <<<"$what"
    run "$locale" "$streams" heroes find "$hero" --program-dir "$program_dir" >"$out.$file" || true
    # On a loaded machine Wine's console has at times shown nothing at all of a run: a run that
    # gave no byte is told and made once more (one that gave the wrong bytes is not).
    if [ ! -s "$out.$file" ]; then
      echo "$locale on a $streams: heroes find $hero gave nothing; running it once more" >&2
      run "$locale" "$streams" heroes find "$hero" --program-dir "$program_dir" >"$out.$file" || true
    fi
  done
  for case in "found $found" "none $named"; do
    read -r file text <<<"$case"
    if [ "$encoding" = gbk ]; then want=$(gbk "$text") not=$text; else want=$text not=$(gbk "$text"); fi
    holds "$out.$file" "$want" || fail "$locale on a $streams: no $encoding $text in: $(od -c "$out.$file" | head -n 8)"
    holds "$out.$file" "$not" && fail "$locale on a $streams: $text in the other encoding too"
  done
done
# On a pipe the bytes are exactly what the program wrote: no CR is added, nothing else is written.
[ "$(head -n 1 "$work/zh_CN.GBK.pipe.found")" = "1  Aatrox  $found" ] ||
  fail "on a pipe: $(head -n 1 "$work/zh_CN.GBK.pipe.found" | od -c | head -n 3)"
echo "talvane-cli.exe: UTF-8 on a pipe, the console's own characters on a console"
