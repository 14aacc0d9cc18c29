#!/usr/bin/env bash
# Builds each probe of the manifest ("target refused|allowed header" a line) and checks the outcome:
# a refused header must fail to compile because it is not found, an allowed one must compile.
set -uo pipefail
cmake=$1 build=$2 manifest=$3
failures=0
while read -r target expectation header; do
  [ -n "$target" ] || continue
  out=$("$cmake" --build "$build" --target "$target" 2>&1)
  status=$?
  name=${header//[\"<>]/}
  if [ "$expectation" = allowed ]; then
    if [ $status -ne 0 ]; then
      echo "FAIL: $target could not include $header:"; echo "$out" | tail -5; failures=$((failures + 1))
    fi
  elif [ $status -eq 0 ]; then
    echo "FAIL: $target compiled an include of $header it must not see"; failures=$((failures + 1))
  elif ! grep -qF "$name: No such file or directory" <<<"$out"; then
    echo "FAIL: $target failed on $header for another reason:"; echo "$out" | tail -5; failures=$((failures + 1))
  fi
done <"$manifest"
total=$(grep -c . "$manifest")
echo "$((total - failures)) of $total layering probes as expected"
[ $failures -eq 0 ]
