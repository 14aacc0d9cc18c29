#!/usr/bin/env bash
# The player's packages under Wine, in a fresh prefix and home of the run's own: the installer run
# silently (and refused the data folder), what it installed, its shortcuts and its uninstall entry;
# the installed talvane-cli.exe working in the data folder it seeds, and the installed window
# program showing a window (once the program folder has it); the uninstaller, which leaves the
# data folder and what the player added to the install folder and takes all the rest; and the
# portable zip, whose talvane-cli.exe works in its own folder.
#
#   installer_run.sh BUILD SOURCE      (BUILD: build-windows/, already built)
set -euo pipefail
build=$1
source=$2
for tool in wine wineboot wineserver makensis unzip; do
  command -v "$tool" >/dev/null || { echo "FAIL: no $tool" >&2; exit 1; }
done
work=$(mktemp -d "$build/installer-run.XXXXXX")
x_server=
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$x_server" ] && kill "$x_server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$source/scripts/package-windows" --no-build >"$work/packages" 2>"$work/package.log" ||
  { cat "$work/package.log" >&2; fail "scripts/package-windows failed"; }
zip_file=$(sed -n 1p "$work/packages")
setup=$(sed -n 2p "$work/packages")
version=$(sed -n 's/^project(talvane VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
[ "$zip_file" = "$build/talvane-$version-win64.zip" ] || fail "the zip is $zip_file"
[ "$setup" = "$build/talvane-$version-setup.exe" ] || fail "the installer is $setup"

# A prefix no other run uses, and a home of its own: Wine links the user's Desktop to the home's.
# No menu entries for the Linux desktop, and no display unless the window program is tried.
export WINEPREFIX="$work/prefix" HOME="$work/home" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY XDG_CONFIG_HOME XDG_DATA_HOME XDG_DESKTOP_DIR
mkdir -p "$HOME"
wineboot -i >"$work/wineboot.log" 2>&1 || { tail -n 5 "$work/wineboot.log" >&2; fail "wineboot"; }
wineserver -w
user=$(ls "$WINEPREFIX/drive_c/users" | grep -vx Public | head -n 1)
profile="$WINEPREFIX/drive_c/users/$user"
local_win="C:\\users\\$user\\AppData\\Local"
install_dir="$profile/AppData/Local/Programs/Talvane"
data_dir="$profile/AppData/Local/Talvane"
start_menu="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Talvane"
desktop_link="$profile/Desktop/Talvane.lnk"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Talvane'

# Each file of the zip's program folder, and where the installer puts it.
mkdir "$work/portable"
unzip -q "$zip_file" -d "$work/portable"
portable="$work/portable/talvane-$version"
[ -f "$portable/talvane-cli.exe" ] || fail "the zip has no talvane-$version/talvane-cli.exe: $(ls "$work/portable")"
mapfile -t shipped < <(cd "$portable" && find . -type f -printf '%P\n' | sort)
installed_path() {
  case $1 in
    *.exe | *.dll) echo "$install_dir/bin/$1" ;;
    *) echo "$install_dir/share/talvane/$1" ;;
  esac
}

# The data folder, however spelt, and any folder inside it are refused as the install folder,
# silently too, and nothing is written.
for refused in "$local_win\\Talvane" "$local_win\\TALVANE\\" "$local_win\\Talvane\\Programs"; do
  if wine "$setup" /S "/D=$refused" >/dev/null 2>&1; then fail "the installer took $refused as its install folder"; fi
  [ ! -e "$data_dir" ] || fail "the install refused at $refused wrote: $(find "$data_dir" | head -n 5)"
done

wine "$setup" /S || fail "setup.exe /S exited with $?"
for name in "${shipped[@]}"; do
  cmp -s "$portable/$name" "$(installed_path "$name")" || fail "not installed as shipped: $name"
done
for folder in share/talvane/x share/talvane/d; do
  [ -d "$install_dir/$folder" ] || fail "no $folder in the install folder"
done
[ -f "$install_dir/uninstall.exe" ] || fail "no uninstall.exe"
# A shortcut holds its target's full path as the shell wrote it; the uninstaller's is named in the
# installer's language.
uninstall_link=$(find "$start_menu" -name '*.lnk' ! -name Talvane.lnk)
[ "$(wc -l <<<"$uninstall_link")" -eq 1 ] || fail "the Start menu folder holds: $(ls "$start_menu")"
for link in "$start_menu/Talvane.lnk|bin\Talvane.exe" "$desktop_link|bin\Talvane.exe" "$uninstall_link|uninstall.exe"; do
  file=${link%|*} target="$local_win\Programs\Talvane\\${link#*|}"
  [ -f "$file" ] || fail "no shortcut $file"
  grep -aqF "$target" "$file" || fail "$file does not start $target"
done
entry=$(wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r') || fail "no $uninstall_key"
for value in "DisplayName REG_SZ Talvane" "DisplayVersion REG_SZ $version" \
  "UninstallString REG_SZ \"$local_win\\Programs\\Talvane\\uninstall.exe\"" \
  "InstallLocation REG_SZ $local_win\\Programs\\Talvane"; do
  grep -qF "$value" <<<"$(sed 's/^ *//; s/  */ /g' <<<"$entry")" || fail "the uninstall entry lacks $value: $entry"
done
# What Apps & features shows beside the name: the publisher, the size of what was installed (in
# KiB, as the files add up, give or take the rounding of each), and the icon of a program that
# carries one.
entry_value() { sed -n "s/^ *$1 *REG_[A-Z]* *//p" <<<"$entry"; }
[ "$(entry_value Publisher)" = Talvane ] || fail "the uninstall entry's Publisher: $(entry_value Publisher)"
size_kib=$(( $(entry_value EstimatedSize) ))
files_kib=$(( $(find "$install_dir" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }') / 1024 ))
[ "$size_kib" -ge $((files_kib - 64)) ] && [ "$size_kib" -le $((files_kib + 64)) ] ||
  fail "EstimatedSize is $size_kib KiB, the installed files $files_kib KiB"
icon_program=bin/talvane-cli.exe
[ -f "$install_dir/bin/Talvane.exe" ] && icon_program=bin/Talvane.exe
[ "$(entry_value DisplayIcon)" = "$local_win\\Programs\\Talvane\\${icon_program/\//\\},0" ] ||
  fail "DisplayIcon is $(entry_value DisplayIcon), not the first icon of $icon_program"
# Each installed program holds the icon, drawn at the sizes Windows shows.
for program in "$install_dir"/bin/*.exe; do
  wrestool -x --type=14 "$program" >"$work/icon.ico" 2>/dev/null && [ -s "$work/icon.ico" ] ||
    fail "$(basename "$program") holds no icon"
  sizes=$(icotool -l "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')
  [ "$sizes" = "16 24 32 48 64 256 " ] || fail "$(basename "$program")'s icon has the sizes $sizes"
done

# The installed talvane-cli.exe finds no settings beside itself and works in the data folder,
# seeded from share\talvane\ on its first start: the hero table it reads, and the game folder that
# folder's lj.ini names.
found=$(wine "$install_dir/bin/talvane-cli.exe" heroes find 剑)
grep -q '^1  Aatrox  暗裔剑魔$' <<<"$found" || fail "the installed talvane-cli.exe: heroes find 剑 printed: $found"
cmp -s "$data_dir/cc.edb" "$install_dir/share/talvane/cc.edb" || fail "the data folder was not seeded with cc.edb"
mkdir -p "$WINEPREFIX/drive_c/installed-game" "$WINEPREFIX/drive_c/portable-game"
printf '[lujin]\r\nlujin=C:\\installed-game\r\n' >"$data_dir/lj.ini"
root=$(wine "$install_dir/bin/talvane-cli.exe" game-root)
[ "$(head -n 1 <<<"$root")" = 'C:\installed-game' ] || fail "the installed talvane-cli.exe: game-root printed: $root"

if [ -f "$install_dir/bin/Talvane.exe" ]; then
  command -v Xvfb >/dev/null && command -v xdotool >/dev/null || fail "no Xvfb or xdotool for the window program"
  display_file="$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  x_server=$!
  for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n 1 "$display_file")"
  # The prefix's desktop process, started without a display by the runs above, has to end first:
  # the next one draws on this display.
  wineserver -w
  wine "$install_dir/bin/Talvane.exe" >"$work/window.log" 2>&1 &
  shown=
  for _ in $(seq 150); do
    shown=$(xdotool search --onlyvisible --class 'Talvane.exe' 2>/dev/null || true)
    [ -n "$shown" ] && break
    sleep 0.2
  done
  [ -n "$shown" ] || fail "the installed Talvane.exe showed no window in 30 s"
  # Only this run's prefix: its processes are the ones ended.
  wineserver -k
  wineserver -w
  echo "installer: the installed Talvane.exe showed a window"
else
  echo "installer: skipped the window program: the program folder has no Talvane.exe yet"
fi

# Installing again, as a new version does, keeps the data folder and the player's own files. The
# install it goes over is one of the versions whose window program was bin\talvane.exe: the new one
# is Talvane.exe, spelt so, and the old one is gone.
echo "the player's own" >"$data_dir/notes.txt"
echo "the player's own" >"$install_dir/bin/mine.txt"
old_window_program=
if [ -f "$install_dir/bin/Talvane.exe" ]; then
  mv "$install_dir/bin/Talvane.exe" "$install_dir/bin/talvane.exe"
  old_window_program=1
fi
data_before=$(cd "$data_dir" && find . -type f -exec sha256sum {} + | sort)
wine "$setup" /S || fail "setup.exe /S over an installed one exited with $?"
[ -f "$install_dir/bin/mine.txt" ] || fail "installing again removed the player's file"
if [ -n "$old_window_program" ]; then
  window_programs=$(ls "$install_dir/bin" | { grep -ix 'talvane.exe' || true; } | tr '\n' ' ')
  [ "$window_programs" = "Talvane.exe " ] || fail "installing over talvane.exe left the window program as: $window_programs"
fi
[ "$data_before" = "$(cd "$data_dir" && find . -type f -exec sha256sum {} + | sort)" ] ||
  fail "installing again changed the data folder"

# The uninstaller runs from a copy of itself in the temporary folder; its end is the end of the
# prefix's last process.
wine "$install_dir/uninstall.exe" /S || fail "uninstall.exe /S exited with $?"
timeout 60 wineserver -w || fail "the uninstaller did not end in 60 s"
[ -d "$install_dir" ] || fail "the uninstaller removed the install folder with the player's file in it"
left=$(cd "$install_dir" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./bin ./bin/mine.txt " ] || fail "the uninstaller left in the install folder: $left"
[ ! -e "$start_menu" ] || fail "the Start menu folder is left: $(ls "$start_menu")"
[ ! -e "$desktop_link" ] || fail "the desktop shortcut is left"
if wine reg query "$uninstall_key" >/dev/null 2>&1; then fail "the uninstall entry is left"; fi
data_after=$(cd "$data_dir" && find . -type f -exec sha256sum {} + | sort)
[ "$data_before" = "$data_after" ] || fail "the uninstaller changed the data folder: $(diff <(echo "$data_before") <(echo "$data_after"))"

# The portable folder holds its settings and works in itself, whatever the data folder names.
printf '[lujin]\r\nlujin=C:\\portable-game\r\n' >"$portable/lj.ini"
found=$(wine "$portable/talvane-cli.exe" heroes find 剑)
grep -q '^1  Aatrox  暗裔剑魔$' <<<"$found" || fail "the zip's talvane-cli.exe: heroes find 剑 printed: $found"
root=$(wine "$portable/talvane-cli.exe" game-root)
[ "$(head -n 1 <<<"$root")" = 'C:\portable-game' ] || fail "the zip's talvane-cli.exe: game-root printed: $root"

echo "installer: installed, started, uninstalled (the player's data kept); the zip's program runs in its folder"
