# Sourced by the Windows suites' scripts that start a server: a work folder of the run's own,
# removed at the end with the server whose process id the script puts in $server; fail(); and
# need_linux, for the Linux build's programs a script runs beside the Windows build's.
work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# need_linux DIR PROGRAM…
need_linux() {
  local dir=$1 program
  shift
  for program in "$@"; do
    [ -x "$dir/$program" ] || fail "the Linux build has no $dir/$program; build it first (scripts/build, or scripts/build-windows)"
  done
}
