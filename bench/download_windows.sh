#!/usr/bin/env bash
# Download benchmark of the Windows build: talvane-cli.exe download under Wine against Linux's
# curl -o, from one loopback server, alternating in the same run, with what Wine itself costs
# measured beside them: starting a program that does nothing (windows_empty.exe) and a bare
# WinHTTP loop of 1 MiB asynchronous reads that keeps nothing (winhttp_read.exe). Prints the
# medians, the ratio (goal <= 1.3) and the parts: Wine's start-up, Wine's WinHTTP (the bare loop
# less the start-up), and ours (talvane-cli.exe less the bare loop: the transport's rounds and
# bounds, the file written through Wine, the progress).
#
#   bench/download_windows.sh [BUILD_DIR] [WINDOWS_BUILD_DIR] [ROUNDS]
#
# Skips, saying so, when Wine or the Windows build (scripts/build-windows) is missing. Uses the
# prefix WINEPREFIX names when it is made, else makes one of its own. One Wine server stays up for
# the whole run, as it does on a desktop where a Wine program runs, so that no run pays its start.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
winbuild=${2:-$root/build-windows}
rounds=${3:-9}
for tool in wine wineboot wineserver curl; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 0; }
done
cli=$winbuild/bin/talvane-cli.exe
bare=$winbuild/bench/winhttp_read.exe
empty=$winbuild/bench/windows_empty.exe
for f in "$cli" "$bare" "$empty"; do
  [ -f "$f" ] || { echo "skipped: no $f (scripts/build-windows)"; exit 0; }
done

work=$(mktemp -d)
server_pid=
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
if [ -z "${WINEPREFIX:-}" ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
  export WINEPREFIX=$work/prefix
  wineboot -i >"$work/wineboot.log" 2>&1 || { tail -n 5 "$work/wineboot.log" >&2; exit 1; }
  wineserver -w
fi
wineserver -p

mkdir -p "$work/site" "$work/out"
head -c $((256 * 1024 * 1024)) /dev/urandom >"$work/site/big.zip"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done
big=http://127.0.0.1:$port/big.zip

# Appends a command's wall seconds to a file; the disk is synced first, outside the timing.
measure() {
  local record=$1; shift
  local t0 t1
  sync
  t0=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s.%N)
  python3 -c "print($t1 - $t0)" >>"$record"
}
out="Z:${work//\//\\}\\out"
wine "$empty"  # the first start loads what every later one finds in memory
for _ in $(seq "$rounds"); do
  measure "$work/talvane" wine "$cli" download "$big" "$out\\t.zip"
  cmp -s "$work/site/big.zip" "$work/out/t.zip" || { echo "talvane-cli.exe download differs" >&2; exit 1; }
  rm -f "$work/out/t.zip"
  measure "$work/curl" curl -s -o "$work/out/c.zip" "$big"
  rm -f "$work/out/c.zip"
  measure "$work/bare" wine "$bare" "$big" NUL --async
  measure "$work/empty" wine "$empty"
done

python3 - "$work" <<'PY'
import statistics, sys
work = sys.argv[1]
def median(name):
    return statistics.median(float(line) for line in open(f"{work}/{name}") if line.strip())
t, c, b, e = median("talvane"), median("curl"), median("bare"), median("empty")
print(f"rounds: {sum(1 for _ in open(f'{work}/talvane'))} x 256 MiB each")
print(f"talvane-cli.exe download (Wine)  median {t:.3f} s")
print(f"curl -o (Linux)                  median {c:.3f} s")
print(f"bare WinHTTP loop, kept nowhere   median {b:.3f} s")
print(f"empty program (Wine)             median {e:.3f} s")
print(f"time ratio (talvane-cli.exe/curl): {t/c:.3f}   (goal <= 1.3)")
print(f"parts: Wine's start-up {e:.3f} s, Wine's WinHTTP {b - e:.3f} s, ours {t - b:.3f} s "
      f"(curl -o: {c:.3f} s)")
print(f"time ratio (talvane-cli.exe/bare WinHTTP loop): {t/b:.3f}; (bare WinHTTP loop/curl): {b/c:.3f}")
PY
