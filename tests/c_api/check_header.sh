#!/usr/bin/env bash
# The public header as a host meets it: it compiles alone in every C and C++ standard a
# host may build with, strictly, and every exported function has a comment of its own
# right above its declaration, so nothing a host needs is left to guesswork.
set -euo pipefail
header=$1
cc=$2
cxx=$3

status=0
dir=$(dirname "$header")
for std in c89 c99 c11 c17; do
  if ! echo '#include "stelmar.h"' | "$cc" -std=$std -Wall -Wextra -pedantic -Werror -I"$dir" -x c -fsyntax-only -; then
    echo "stelmar.h does not compile alone as $std"
    status=1
  fi
done
for std in c++11 c++14 c++17 c++20; do
  if ! echo '#include "stelmar.h"' | "$cxx" -std=$std -Wall -Wextra -pedantic -Werror -I"$dir" -x c++ -fsyntax-only -; then
    echo "stelmar.h does not compile alone as $std"
    status=1
  fi
done

# A declaration starts on a line with STELMAR_EXPORT and an opening parenthesis; the line
# before it must close a comment.
uncommented=$(awk '/^STELMAR_EXPORT .*\(/ { if (previous !~ /\*\/[[:space:]]*$/) { match($0, /stelmar_[a-z0-9_]+\(/); print substr($0, RSTART, RLENGTH - 1) } } { previous = $0 }' "$header")
if [ -n "$uncommented" ]; then
  echo "exported functions without a comment of their own:"
  echo "$uncommented"
  status=1
fi
[ $status -eq 0 ] && echo "stelmar.h compiles alone from C89 to C++20 and comments every export"
exit $status
