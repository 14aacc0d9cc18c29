#!/usr/bin/env bash
# No source outside src/platform/qt/ names a Qt header, and none reaches another folder by "../".
set -uo pipefail
root=$1
cd "$root" || exit 1
qt=$(grep -rnE '^\s*#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]+/)' src --include='*.h' --include='*.cpp' |
     grep -v '^src/platform/qt/' || true)
up=$(grep -rnE '^\s*#\s*include\s*"\.\./' src --include='*.h' --include='*.cpp' || true)
status=0
if [ -n "$qt" ]; then echo "Qt headers outside src/platform/qt/:"; echo "$qt"; status=1; fi
if [ -n "$up" ]; then echo "includes that climb out of their folder:"; echo "$up"; status=1; fi
[ $status -eq 0 ] && echo "no Qt header outside src/platform/qt/, no include by ../"
exit $status
