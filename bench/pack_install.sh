#!/usr/bin/env bash
# Pack install benchmark: a 256 MiB pack installed through the download window's worker (progress
# drawn on the real Qt toolkit, offscreen) against talvane-cli download of the same file, from one
# loopback server, alternating in the same run. Goal: ratio <= 1.2.
#
#   bench/pack_install.sh [BUILD_DIR] [ROUNDS] [MIB]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
rounds=${2:-7}
mib=${3:-256}
bench=$build/bench/pack_install_bench
cli=$build/bin/talvane-cli
[ -x "$bench" ] && [ -x "$cli" ] || { echo "no $bench or $cli; build first" >&2; exit 1; }

work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/site"
{ printf 'PK\003\004'; head -c $((mib * 1024 * 1024 - 4)) /dev/urandom; } > "$work/site/big.zip"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done

echo "file: $mib MiB"
XDG_STATE_HOME=$work/state "$bench" "http://127.0.0.1:$port/big.zip" "$cli" "$work/run" "$rounds"
