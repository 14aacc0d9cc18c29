#!/usr/bin/env bash
# The Debian package as a player gets it: packed by cpack from the built tree, unpacked with
# dpkg -x into a folder of its own (nothing is installed on the system), and its programs run from
# there with a home and XDG folders that start empty.
#
#   package_test.sh build BUILD_DIR WORK        packs WORK/talvane_<version>_<arch>.deb, unpacks WORK/root
#   package_test.sh control WORK SOURCE_DIR     the control fields: name, version, computed Depends
#   package_test.sh contents WORK               the programs and the program folder's files, nothing else
#   package_test.sh cli WORK SOURCE_DIR         talvane-cli --help and heroes from the unpacked root
#   package_test.sh window WORK                 the window program seeds an empty XDG data folder
#   package_test.sh readme-mount WORK README    the README's two mount commands on a sandbox game folder
#   package_test.sh metadata WORK SOURCE_DIR    the desktop entry and the AppStream file, validated
#   package_test.sh lintian WORK                the package under lintian: no errors, only the known warnings
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tries=$1; shift
  for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
# The one package in WORK.
package_in() {
  local debs=("$1"/talvane_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package in $1, found: ${debs[*]}"
  echo "${debs[0]}"
}
# A fresh home with empty XDG folders below $1, exported for the programs run after it.
fresh_home() {
  rm -rf "$1"
  mkdir -p "$1/home" "$1/data" "$1/state" "$1/config" "$1/cache"
  export HOME="$1/home" XDG_DATA_HOME="$1/data" XDG_STATE_HOME="$1/state" XDG_CONFIG_HOME="$1/config"
  export XDG_CACHE_HOME="$1/cache"
  unset WINEPREFIX
}
# The roster's heroes as "number key display-name" lines, in record order.
roster_lines() { grep -v -E '^\s*(#|$)' "$1" | awk -F' [|] ' '{ print NR, $1, $2 }'; }

mode=$1; shift
case "$mode" in
build)
  build=$(cd "$1" && pwd) work=$2
  rm -rf "$work" && mkdir -p "$work"
  cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
  deb=$(package_in "$work")
  dpkg -x "$deb" "$work/root"
  echo "packed and unpacked $(basename "$deb")"
  ;;

control)
  work=$1 source=$2
  deb=$(package_in "$work")
  version=$(sed -n 's/^project(talvane VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
  [ "$(basename "$deb")" = "talvane_${version}_$(dpkg --print-architecture).deb" ] || fail "package file $(basename "$deb")"
  [ "$(dpkg-deb -f "$deb" Package)" = talvane ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version: $(dpkg-deb -f "$deb" Version)"
  [ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "Section: $(dpkg-deb -f "$deb" Section)"
  [ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no Maintainer"
  [ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "a Homepage: $(dpkg-deb -f "$deb" Homepage)"
  [ "$(dpkg-deb -f "$deb" Recommends)" = wine ] || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  # Computed from what the programs link: each with the version bound dpkg-shlibdeps gives it.
  for lib in libc6 'libstdc\+\+6' libqt6core6 libqt6widgets6 libqt6webenginewidgets6 libqt6webenginecore6-bin \
             'libcurl4|libcurl3-gnutls' 'libsqlcipher[0-9]+' zlib1g; do
    re="(^|, )($lib) \\(>= [^)]+\\)(,|$)"
    [[ "$depends" =~ $re ]] || fail "Depends lacks a computed $lib: $depends"
  done
  for pkg in qt6-translations-l10n fonts-noto-cjk xdg-utils ca-certificates; do
    [[ "$depends" =~ (^|, )$pkg(,|$) ]] || fail "Depends lacks $pkg: $depends"
  done
  description=$(dpkg-deb -f "$deb" Description)
  [[ "${description%%$'\n'*}" == *'League of Legends'* ]] || fail "description: $description"
  [[ "$description" == *$'\n'*talvane-cli* ]] || fail "no long description: $description"
  long=$(awk 'length($0) > 80' <<<"$description")
  [ -z "$long" ] || fail "description lines over 80 columns: $long"
  echo "control: passed"
  ;;

contents)
  work=$1
  deb=$(package_in "$work")
  listing=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's#/$##')
  expected=(./usr/bin/talvane ./usr/bin/talvane-cli ./usr/share/talvane/talvane.ini ./usr/share/talvane/cc.edb
            ./usr/share/talvane/he/s.zip ./usr/share/talvane/t/Ahri_Square_0.jpg ./usr/share/talvane/x
            ./usr/share/talvane/d ./usr/share/applications/invalid.talvane.Talvane.desktop
            ./usr/share/metainfo/invalid.talvane.Talvane.metainfo.xml
            ./usr/share/doc/talvane/copyright ./usr/share/doc/talvane/changelog.gz
            ./usr/share/icons/hicolor/scalable/apps/talvane.svg)
  # The window helper, built where mingw-w64 is.
  command -v x86_64-w64-mingw32-gcc >/dev/null && expected+=(./usr/libexec/talvane/talvane-windows.exe)
  for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$listing" || fail "the package lacks $path"
  done
  # Nothing but the two programs, the window helper, the program folder, the desktop entry, its
  # metadata, the icon, the copyright and the changelog (and the folders above them).
  unexpected=$(grep -v -x -E '\.|\./usr|\./usr/bin(/talvane|/talvane-cli)?|\./usr/libexec(/talvane(/talvane-windows\.exe)?)?|\./usr/share|\./usr/share/talvane(/talvane\.ini|/cc\.edb|/he|/he/s\.zip|/t|/t/[A-Za-z0-9]+_Square_0\.jpg|/x|/d)?|\./usr/share/applications(/invalid\.talvane\.Talvane\.desktop)?|\./usr/share/metainfo(/invalid\.talvane\.Talvane\.metainfo\.xml)?|\./usr/share/doc(/talvane(/copyright|/changelog\.gz)?)?|\./usr/share/icons(/hicolor(/scalable(/apps(/talvane\.svg)?)?)?)?' <<<"$listing" || true)
  [ -z "$unexpected" ] || fail "the package holds more: $unexpected"
  [ -z "$(ls -A "$work/root/usr/share/talvane/x")" ] && [ -z "$(ls -A "$work/root/usr/share/talvane/d")" ] ||
    fail "the picture folders x and d are not empty"
  # The programs are installed stripped and executable, owned by root.
  dpkg-deb -c "$deb" | awk '$6 ~ /^\.\/usr\/bin\/talvane(-cli)?$/ { if ($1 != "-rwxr-xr-x" || $2 != "root/root") exit 1 }' ||
    fail "programs not -rwxr-xr-x root/root: $(dpkg-deb -c "$deb" | grep usr/bin/)"
  for program in talvane talvane-cli; do
    kind=$(file "$work/root/usr/bin/$program")
    [[ "$kind" == *', stripped'* ]] || fail "$program is not stripped: $kind"
  done
  echo "contents: passed"
  ;;

cli)
  work=$1 source=$2
  cli="$work/root/usr/bin/talvane-cli"
  fresh_home "$work/cli-home"
  help=$("$cli" --help) || fail "talvane-cli --help exited with $?"
  for command in heroes game-root mount; do
    grep -qw -- "$command" <<<"$help" || fail "--help does not name $command: $help"
  done
  heroes=$("$cli" heroes) || fail "talvane-cli heroes exited with $?"
  # Every hero of the roster cc.edb was built from, in its order, read through the settings file's
  # password from the seeded data folder.
  diff <(roster_lines "$source/data/heroes.txt") <(awk '{ print $1, $2, $3 }' <<<"$heroes") ||
    fail "the installed hero table does not list the shipped roster"
  cmp -s "$XDG_DATA_HOME/talvane/cc.edb" "$work/root/usr/share/talvane/cc.edb" || fail "cc.edb was not seeded"
  cmp -s "$work/root/usr/share/talvane/talvane.ini" "$source/data/talvane.ini" ||
    fail "the installed settings file is not the shipped default"
  echo "cli: passed ($(wc -l <<<"$heroes") heroes)"
  ;;

window)
  work=$1
  root="$work/root"
  fresh_home "$work/window-home"
  command -v Xvfb >/dev/null || fail "no Xvfb (scripts/install-deps installs it)"
  pids=()
  # Waited for after the kill, so that a server going away never removes the next one's socket.
  cleanup() {
    for p in "${pids[@]}"; do kill -- "-$p" 2>/dev/null || kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  }
  trap cleanup EXIT
  # The server picks a free display itself and writes its number once it is ready.
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x800x24 </dev/null >/dev/null 2>&1 3>"$work/window-home/display" &
  pids+=($!)
  wait_for 100 grep -q '^[0-9]' "$work/window-home/display" || fail "the X server did not start"
  export DISPLAY=":$(head -n 1 "$work/window-home/display")"
  # Its own session, so that ending it also ends the web views' helper processes. The shipped
  # settings file leaves every address empty, so the start fetches nothing.
  setsid "$root/usr/bin/talvane" >"$work/window-home/program.log" 2>&1 &
  app=$!
  pids+=($app)
  data="$XDG_DATA_HOME/talvane"
  seeded() {
    for f in talvane.ini cc.edb he/s.zip t/Ahri_Square_0.jpg; do cmp -s "$root/usr/share/talvane/$f" "$data/$f" || return 1; done
    [ -d "$data/x" ] && [ -d "$data/d" ] &&
      [ "$(ls "$data/t" | wc -l)" -eq "$(ls "$root/usr/share/talvane/t" | wc -l)" ]
  }
  wait_for 300 seeded || { cat "$work/window-home/program.log"; fail "the data folder was not seeded: $(ls -R "$data" 2>&1 | head)"; }
  kill -0 "$app" 2>/dev/null || { cat "$work/window-home/program.log"; fail "the program ended on its own"; }
  [ ! -e "$root/usr/share/talvane/lj.ini" ] && [ ! -e "$root/usr/bin/talvane.ini" ] || fail "the program wrote into the installation"
  kill -- "-$app"
  ended() { [ -z "$(ps -o stat= -p "$app")" ] || [[ "$(ps -o stat= -p "$app")" == Z* ]]; }
  wait_for 100 ended || { kill -KILL -- "-$app"; fail "the program did not end on SIGTERM"; }
  wait "$app" || true
  echo "window: passed"
  ;;

readme-mount)
  work=$1 readme=$2
  bin="$work/root/usr/bin"
  fresh_home "$work/readme-home"
  export PATH="$bin:$PATH"
  restore=$(grep -E '^ +talvane-cli mount restore ' "$readme") || fail "the README gives no restore command"
  withdraw=$(grep -E '^ +talvane-cli mount withdraw ' "$readme") || fail "the README gives no withdraw command"
  [ "$(wc -l <<<"$restore")" -eq 1 ] && [ "$(wc -l <<<"$withdraw")" -eq 1 ] || fail "more than one command of a kind"
  # The game folder the commands name, made as a sandbox below the fresh home.
  eval "set -- $restore"
  while [ $# -gt 0 ] && [ "$1" != --game-root ]; do shift; done
  game=$2
  [[ "$game" == "$HOME"/* ]] || fail "the README's game folder is not below the home: $game"
  [ "$(basename "$game")" = 英雄联盟 ] || fail "the README's game folder is not 英雄联盟: $game"
  talvane-cli demo game-folder "$(dirname "$game")" >/dev/null
  # Each command as the launcher runs it: an executable script for /bin/sh.
  for kind in restore withdraw; do
    printf '#!/bin/sh\n%s\n' "${!kind}" >"$work/readme-home/$kind" && chmod +x "$work/readme-home/$kind"
  done
  list="$game/Game/ClientZips.txt" stash="$game/Cross/Teni.txt"
  cp "$list" "$work/readme-home/game-lines.txt"
  printf 'Logz\\he7.zip\r\nLogz\\ditu3.zip\r\n' >"$work/readme-home/program-lines.txt"
  cat "$work/readme-home/game-lines.txt" "$work/readme-home/program-lines.txt" >"$work/readme-home/both.txt"
  talvane-cli mount add he7.zip 'Logz\he' --game-root "$game"
  talvane-cli mount add ditu3.zip 'Logz\ditu' --game-root "$game"
  cmp -s "$list" "$work/readme-home/both.txt" || fail "the sandbox list after two adds: $(cat -A "$list")"
  # After the game: the program's lines wait in the stash, the list holds the game's lines.
  "$work/readme-home/withdraw" || fail "the withdraw command failed"
  cmp -s "$list" "$work/readme-home/game-lines.txt" || fail "the list after withdraw: $(cat -A "$list")"
  cmp -s "$stash" "$work/readme-home/program-lines.txt" || fail "the stash after withdraw: $(cat -A "$stash")"
  # Before the game: they are back after the game's lines, and the stash is gone.
  "$work/readme-home/restore" || fail "the restore command failed"
  cmp -s "$list" "$work/readme-home/both.txt" || fail "the list after restore: $(cat -A "$list")"
  [ ! -e "$stash" ] || fail "the stash is left after restore"
  # A second restore (the game started again without the program in between) adds nothing twice.
  "$work/readme-home/restore" || fail "the second restore failed"
  cmp -s "$list" "$work/readme-home/both.txt" || fail "a second restore changed the list: $(cat -A "$list")"
  echo "readme-mount: passed"
  ;;

metadata)
  work=$1 source=$2
  share="$work/root/usr/share"
  entry="$share/applications/invalid.talvane.Talvane.desktop"
  metainfo="$share/metainfo/invalid.talvane.Talvane.metainfo.xml"
  desktop-file-validate "$entry" || fail "desktop-file-validate refused the desktop entry"
  # Hints are advice; anything else it says is a fault to mend.
  said=$(desktop-file-validate "$entry" | grep -v ': hint: ' || true)
  [ -z "$said" ] || fail "desktop-file-validate: $said"
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refused the metadata"
  # The metadata names the entry it describes, and the package's version as its release.
  grep -qF '<launchable type="desktop-id">invalid.talvane.Talvane.desktop</launchable>' "$metainfo" ||
    fail "the metadata names another desktop entry"
  deb=$(package_in "$work")
  grep -qF "<release version=\"$(dpkg-deb -f "$deb" Version)\" date=\"" "$metainfo" ||
    fail "the metadata's release is not the package's version: $(grep '<release' "$metainfo")"
  # The entry starts the program the package installs, with the icon it installs.
  [ -x "$work/root/usr/bin/$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")" ] || fail "Exec names no installed program"
  [ -f "$share/icons/hicolor/scalable/apps/$(sed -n 's/^Icon=//p' "$entry").svg" ] || fail "Icon names no installed icon"
  echo "metadata: passed"
  ;;

lintian)
  work=$1
  deb=$(package_in "$work")
  # The one warning the package keeps: no-manual-page, the programs' manuals being
  # talvane-cli --help and the README.
  known='no-manual-page'
  report=$(lintian --tag-display-limit 0 --fail-on none "$deb" 2>&1) || fail "lintian did not run: $report"
  echo "$report"
  errors=$(grep '^E: ' <<<"$report" || true)
  [ -z "$errors" ] || fail "lintian errors: $errors"
  unknown=$(grep '^W: ' <<<"$report" | grep -v -E ": ($known)( |$)" || true)
  [ -z "$unknown" ] || fail "lintian warnings not known to be kept: $unknown"
  echo "lintian: passed"
  ;;

*) fail "unknown mode $mode" ;;
esac
