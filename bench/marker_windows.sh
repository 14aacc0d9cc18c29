#!/usr/bin/env bash
# The marker scans of the Windows build under Wine against the Linux build: the same program
# (marker_scan_times, the scans of marker_text_bench on the same 8 MiB pages) built for each
# system, run in turn. Prints each scan's median milliseconds on both and their ratio, then the
# largest ratio (goal <= 1.1). The scans are the core's own code on both; what differs is each
# system's C library (memchr and memmem) and the find the Windows build has where Linux uses memmem.
#
#   bench/marker_windows.sh [BUILD_DIR] [WINDOWS_BUILD_DIR] [ROUNDS] [SECONDS]
#
# SECONDS: the least time each run spends on each scan (0.3). Skips, saying so, when Wine or the
# Windows build (scripts/build-windows) is missing. Uses the prefix WINEPREFIX names when it is
# made, else makes one of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
winbuild=${2:-$root/build-windows}
rounds=${3:-5}
seconds=${4:-0.3}
for tool in wine wineboot wineserver; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 0; }
done
linux=$build/bench/marker_scan_times
windows=$winbuild/bench/marker_scan_times.exe
[ -x "$linux" ] || { echo "no $linux; build first" >&2; exit 1; }
[ -f "$windows" ] || { echo "skipped: no $windows (scripts/build-windows)"; exit 0; }

work=$(mktemp -d)
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
  export WINEPREFIX=$work/prefix
  wineboot -i >"$work/wineboot.log" 2>&1 || { tail -n 5 "$work/wineboot.log" >&2; exit 1; }
  wineserver -w
fi
for _ in $(seq "$rounds"); do
  "$linux" "$seconds" >>"$work/linux"
  wine "$windows" "$seconds" | tr -d '\r' >>"$work/windows"
done

python3 - "$work" <<'PY'
import collections, statistics, sys
work = sys.argv[1]
def medians(name):
    runs = collections.defaultdict(list)
    for line in open(f"{work}/{name}"):
        scan, ms, _ = line.split()
        runs[scan].append(float(ms))
    return {scan: statistics.median(v) for scan, v in runs.items()}
linux, windows = medians("linux"), medians("windows")
print(f"{'scan':26} {'Linux':>10} {'Windows':>10}  ratio")
worst = None
for scan in linux:
    ratio = windows[scan] / linux[scan]
    print(f"{scan:26} {linux[scan]:7.3f} ms {windows[scan]:7.3f} ms  {ratio:.2f}")
    if worst is None or ratio > worst[0]:
        worst = (ratio, scan)
print(f"largest ratio (windows/linux): {worst[0]:.3f} ({worst[1]})   (goal <= 1.1)")
PY
