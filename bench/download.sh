#!/usr/bin/env bash
# Download benchmark: talvane-cli download against curl -o, from one loopback server, alternating
# in the same run. Prints the median time of each, their ratio, and the peak resident sizes (for a
# 256 MiB file and a 16 MiB one). Goals: ratio <= 1.05; the same peak for both sizes within 2 MiB.
#
#   bench/download.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
rounds=${2:-9}
cli=$build/bin/talvane-cli
[ -x "$cli" ] || { echo "no $cli; build first" >&2; exit 1; }
command -v curl >/dev/null || { echo "curl is needed" >&2; exit 1; }

work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/site" "$work/out"
head -c $((256 * 1024 * 1024)) /dev/urandom > "$work/site/big.zip"
head -c $((16 * 1024 * 1024)) /dev/urandom > "$work/site/small.zip"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done

# Runs a command under /usr/bin/time; appends "seconds peak_kib" to a file (seconds to the nanosecond
# clock, since time's own count is in hundredths). The disk is synced first, outside the timing, so
# that no run pays for the write-back of the one before it.
measure() {
  local record=$1; shift
  local t0 t1
  sync
  t0=$(date +%s.%N)
  /usr/bin/time -f "%M" -o "$work/time" "$@" >/dev/null 2>&1
  t1=$(date +%s.%N)
  echo "$(python3 -c "print($t1 - $t0)") $(cat "$work/time")" >> "$record"
}

big=http://127.0.0.1:$port/big.zip
for i in $(seq "$rounds"); do
  measure "$work/talvane" "$cli" download "$big" "$work/out/t.zip"
  cmp -s "$work/site/big.zip" "$work/out/t.zip" || { echo "talvane-cli download differs" >&2; exit 1; }
  rm -f "$work/out/t.zip"
  measure "$work/curl" curl -s -o "$work/out/c.zip" "$big"
  rm -f "$work/out/c.zip"
done
measure "$work/small" "$cli" download "http://127.0.0.1:$port/small.zip" "$work/out/s.zip"

python3 - "$work" <<'PY'
import statistics, sys
work = sys.argv[1]
def rows(name):
    return [tuple(map(float, line.split())) for line in open(f"{work}/{name}") if line.strip()]
t, c, s = rows("talvane"), rows("curl"), rows("small")
tm, cm = statistics.median(r[0] for r in t), statistics.median(r[0] for r in c)
tpeak, cpeak, speak = max(r[1] for r in t), max(r[1] for r in c), max(r[1] for r in s)
print(f"rounds: {len(t)} x 256 MiB each")
print(f"talvane-cli download  median {tm:.3f} s   peak {tpeak/1024:.1f} MiB")
print(f"curl -o              median {cm:.3f} s   peak {cpeak/1024:.1f} MiB")
print(f"time ratio (talvane/curl): {tm/cm:.3f}   (goal <= 1.05)")
print(f"talvane-cli peak, 16 MiB file: {speak/1024:.1f} MiB; 256 MiB file: {tpeak/1024:.1f} MiB; "
      f"difference {abs(tpeak-speak)/1024:.2f} MiB   (goal <= 2 MiB)")
PY
