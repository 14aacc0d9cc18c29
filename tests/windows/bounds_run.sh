#!/usr/bin/env bash
# Every bound of an exchange holds on WinHTTP as on libcurl: talvane-cli.exe under Wine and the
# Linux build's talvane-cli run the same commands (fetch and config for the two page routines,
# download for a pack) against bounds_server.py on 127.0.0.1, with short waits from
# TALVANE_HTTP_WAITS. Each case must end with its exit code, within its bound and a margin for
# Wine's start-up (a hang is cut by `timeout` and fails), with the failure's words in both builds'
# standard error (where the words are the engine's own, the whole of it must be the same bytes),
# and with nothing left in the target's folder, neither the target nor a temporary file.
#
# The cases run side by side: each waits on its server, not on the processor, and the whole run
# takes little more than its longest case.
#
# One bound is not reached from here: the disk's reserve (100 MiB of free space a download leaves)
# has no setting in the environment or on the command line, and no disk of this machine is small
# enough to come down to it; it is proved on Linux with SetDownloadDiskReserve, and the check is
# the core's (net/download.cpp), not the transport's.
#
# Usage: bounds_run.sh BUILD_WINDOWS LINUX_BIN (ctest passes build-windows/ and build/bin/).
set -euo pipefail
build=$1
linux_bin=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/sandbox.sh"
need_linux "$linux_bin" talvane-cli
export XDG_STATE_HOME="$work/state"  # the Linux program's log, kept out of the user's
windows_cli="$build/bin/talvane-cli.exe"
linux_cli="$linux_bin/talvane-cli"

python3 "$here/bounds_server.py" >"$work/ports" &
server=$!
for _ in $(seq 100); do [ -s "$work/ports" ] && break; sleep 0.1; done
read -r port queue_port <"$work/ports" || fail "the server did not start"
# Wine's server and the prefix are up before the first case is timed.
wine "$windows_cli" version >/dev/null

# Trickles end by the page wait or the floor rate: the stall wait is longer than both (curl counts
# header bytes only as they complete a line, so a shorter one would end a trickle of headers on
# Linux alone).
trickle="connect=2,stall=5,page=2,floor-wait=1.5,floor-rate=1000"
# Silence ends by the stall wait, a queue that never takes the connection by the connect wait.
silence="connect=2,stall=1,page=5,floor-wait=5,floor-rate=1000"
queue="connect=1,stall=5,page=5,floor-wait=5,floor-rate=1000"

# name | waits | command | port | path | exit code | words of the failure | seconds it may take |
# "same" when both builds' standard error must be the same bytes, else the Linux build's words
# (curl names a connect wait in its own).
cases=(
  "silence, a page|$silence|fetch|$port|/silent|1|no answer: no data for 1000 ms|1|same"
  "silence, a pack|$silence|download|$port|/silent.zip|1|no answer: no data for 1000 ms|1|same"
  "a connection never taken, a page|$queue|config|$queue_port|/page|1|no answer: Connection timed out after 1000 milliseconds|1|Timeout was reached"
  "a connection never taken, a pack|$queue|download|$queue_port|/pack.zip|1|no answer: Connection timed out after 1000 milliseconds|1|Timeout was reached"
  "headers one byte at a time, a page|$trickle|fetch|$port|/headers-byte-by-byte|1|no answer: the page took longer than 2000 ms|2|same"
  # curl counts an answer from its status line, WinHTTP once its headers have ended: the same wait
  # ends it, after an answer on Linux and before one on Windows.
  "a header line every 700 ms, a page|$trickle|config|$port|/header-lines|1|no answer: the page took longer than 2000 ms|2|timed out after 0 bytes: the page took longer than 2000 ms"
  "a body byte every 700 ms, a page|$trickle|fetch|$port|/body-byte-by-byte|1|timed out after 3 bytes: the page took longer than 2000 ms|2|same"
  "headers one byte at a time, a pack|$trickle|download|$port|/headers-byte-by-byte.zip|1|no answer: fewer than 1000 bytes a second for 1500 ms|1.5|same"
  "a header line every 700 ms, a pack|$trickle|download|$port|/header-lines.zip|1|fewer than 1000 bytes a second for 1500 ms|1.5|fewer than 1000 bytes a second for 1500 ms"
  "a body below the floor rate|$trickle|download|$port|/slow-body.zip|1|fewer than 1000 bytes a second for 1500 ms|1.5|fewer than 1000 bytes a second for 1500 ms"
  # The first floor window holds half a megabyte; the second, below the rate, ends it.
  "a fast body that turns slow|$trickle|download|$port|/fast-then-slow.zip|1|fewer than 1000 bytes a second for 1500 ms|3|fewer than 1000 bytes a second for 1500 ms"
  "a page without end|$trickle|fetch|$port|/endless|1|the body passes the bound of 33554432 bytes|1|the body passes the bound of 33554432 bytes"
  "a page without end, read as a configuration|$trickle|config|$port|/endless|1|the body passes the bound of 33554432 bytes|1|the body passes the bound of 33554432 bytes"
  "a header line of a megabyte, a page|$trickle|fetch|$port|/megabyte-header-line|1|refused after 0 bytes: the answer's headers pass the bound of 65536 bytes|1|same"
  "a header line of a megabyte, a pack|$trickle|download|$port|/megabyte-header-line.zip|1|refused after 0 bytes: the answer's headers pass the bound of 65536 bytes|1|same"
  # Wine's WinHTTP keeps a header line's first 1460 bytes, drops the rest, and tells of none of
  # them before the headers have ended: a line without end is never seen growing, and ends by
  # the wait of its exchange instead of the headers' bound.
  "a header line without end, a page|$trickle|fetch|$port|/endless-header-line|1|no answer: the page took longer than 2000 ms|2|refused after 0 bytes: the answer's headers pass the bound of 65536 bytes"
  "a header line without end, a pack|$trickle|download|$port|/endless-header-line.zip|1|no answer: fewer than 1000 bytes a second for 1500 ms|1.5|refused after 0 bytes: the answer's headers pass the bound of 65536 bytes"
  "a thousand header lines, a page|$trickle|config|$port|/thousand-header-lines|1|refused after 0 bytes: the answer's headers pass the bound of 65536 bytes|1|same"
  "a thousand header lines, a pack|$trickle|download|$port|/thousand-header-lines.zip|1|refused after 0 bytes: the answer's headers pass the bound of 65536 bytes|1|same"
  "a gzip bomb|$trickle|download|$port|/bomb.zip|1|the body decodes to over 100 times the|1|the body decodes to over 100 times the"
  # What keeps within the bounds is whole.
  "headers just within their bound|$trickle|fetch|$port|/headers-within-bound|0||1|same"
  "a slow download above the floor rate|$trickle|download|$port|/healthy-slow.zip|0||4|same"
)
margin=4  # Wine's start-up and a loaded machine

# Runs one build's side of a case in its folder: the standard streams, the exit code, the time in
# milliseconds, and every name that showed in the target's folder while it ran.
run_side() {
  local side=$1 dir=$2 waits=$3 command=$4 url=$5
  local -a program args
  if [ "$side" = windows ]; then
    program=(wine "$windows_cli")
    args=("$url")
    [ "$command" = download ] && args+=("Z:$dir/out/pack.zip")
  else
    program=("$linux_cli")
    args=("$url")
    [ "$command" = download ] && args+=("$dir/out/pack.zip")
  fi
  mkdir -p "$dir/out"
  : >"$dir/seen"
  local start=$EPOCHREALTIME
  TALVANE_HTTP_WAITS=$waits timeout 20 "${program[@]}" "$command" "${args[@]}" >"$dir/stdout" 2>"$dir/stderr" &
  local running=$!
  while kill -0 "$running" 2>/dev/null; do
    ls -A "$dir/out" >>"$dir/seen"
    sleep 0.05
  done
  local code=0
  wait "$running" || code=$?
  local end=$EPOCHREALTIME
  echo "$code" >"$dir/code"
  echo $(((${end/./} - ${start/./}) / 1000)) >"$dir/ms"
}

sides=()
for i in "${!cases[@]}"; do
  IFS='|' read -r name waits command case_port path code words seconds compare <<<"${cases[$i]}"
  url="http://127.0.0.1:$case_port$path"
  run_side windows "$work/$i/windows" "$waits" "$command" "$url" &
  sides+=($!)
  run_side linux "$work/$i/linux" "$waits" "$command" "$url" &
  sides+=($!)
done
wait "${sides[@]}"

failures=0
check() {
  local i=$1
  IFS='|' read -r name waits command case_port path code words seconds compare <<<"${cases[$i]}"
  local w="$work/$i/windows" l="$work/$i/linux"
  local said
  said=$(tr '\n' ' ' <"$w/stderr")
  local problem=
  local limit_ms
  limit_ms=$(awk -v s="$seconds" -v m="$margin" 'BEGIN { print int((s + m) * 1000) }')
  [ "$(cat "$w/code")" = "$code" ] || problem+=" exit $(cat "$w/code"), not $code;"
  [ "$(cat "$w/ms")" -le "$limit_ms" ] || problem+=" took $(cat "$w/ms") ms, more than $limit_ms;"
  [ "$(cat "$l/code")" = "$code" ] || problem+=" Linux: exit $(cat "$l/code"), not $code;"
  if [ -n "$words" ]; then
    grep -qF -- "$words" "$w/stderr" || problem+=" no \"$words\";"
  fi
  if [ "$compare" = same ]; then
    cmp -s "$w/stderr" "$l/stderr" || problem+=" Linux said otherwise: $(tr '\n' ' ' <"$l/stderr");"
  else
    grep -qF -- "$compare" "$l/stderr" || problem+=" Linux: no \"$compare\" in $(tr '\n' ' ' <"$l/stderr");"
  fi
  if [ "$code" = 0 ]; then
    # The same bytes on both sides, and only the target in its folder.
    cmp -s "$w/stdout" "$l/stdout" || problem+=" the output differs from Linux's;"
    if [ "$command" = download ]; then
      [ "$(ls -A "$w/out")" = pack.zip ] || problem+=" the folder holds: $(ls -A "$w/out");"
      cmp -s "$w/out/pack.zip" "$l/out/pack.zip" || problem+=" the pack differs from Linux's;"
      [ "$(stat -c %s "$w/out/pack.zip" 2>/dev/null)" = 16000 ] || problem+=" the pack is not whole;"
    else
      [ "$(cat "$w/stdout")" = ok ] || problem+=" printed $(head -c 100 "$w/stdout");"
    fi
  else
    [ -z "$(ls -A "$w/out")" ] || problem+=" left in the folder: $(ls -A "$w/out");"
    [ -z "$(ls -A "$l/out")" ] || problem+=" Linux left in the folder: $(ls -A "$l/out");"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL: $name:$problem (said: $said)" >&2
    failures=$((failures + 1))
  else
    echo "ok: $name, $(cat "$w/ms") ms: $said"
  fi
}
for i in "${!cases[@]}"; do check "$i"; done

# A download that wrote before it failed had its temporary file beside the target, and left none.
for i in "${!cases[@]}"; do [[ ${cases[$i]} == "a fast body that turns slow|"* ]] && fast=$i; done
grep -q '^\.pack\.zip\.talvane-tmp-' "$work/$fast/windows/seen" ||
  { echo "FAIL: the fast body that turns slow wrote no temporary file to fail with" >&2; failures=$((failures + 1)); }
[ "$failures" = 0 ] || fail "$failures of ${#cases[@]} cases"
echo "talvane-cli.exe keeps every bound as talvane-cli does (${#cases[@]} cases)"
