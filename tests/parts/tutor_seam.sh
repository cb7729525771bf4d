#!/usr/bin/env bash
# The check the build runs over the tutor's files: clean on the tutor as it
# is, and failing, naming the file and the header, when a copy of a tutor
# file includes more of the machine layer than its two headers, or a header
# of the system or of the C library's input and output.
# Usage: tutor_seam.sh CMAKE SOURCE_DIR TUTOR_FILE_LIST FORBIDDEN ALLOWED
set -u
cmake=$1 source=$2 list=$3 forbidden=$4 allowed=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {
  "$cmake" -DLIST="$1" -DFORBIDDEN="$forbidden" -DALLOWED="$allowed" -DWHAT="the tutor" \
    -P "$source/cmake/CheckIncludes.cmake" 2>&1
}

out=$(check "$list") || { echo "FAIL: the tutor as it is: $out"; failures=$((failures + 1)); }
# header planted | refused
for c in '"pc/terminal/terminal.h"|yes' '"pc/machine.h"|yes' '"pc/files.h"|yes' '<cstdio>|yes' \
         '<fstream>|yes' '<unistd.h>|yes' '<sys/stat.h>|yes' '<SDL2/SDL.h>|yes' '<thread>|yes' \
         '"pc/pc.h"|no' '"pc/graphics.h"|no' '<vector>|no' '"record/grade_line.h"|no'; do
  IFS='|' read -r include refused <<<"$c"
  header=${include:1:${#include}-2}
  { cat "$source/tutor/course/course.cpp"; echo "#include $include"; } >"$work/course.cpp"
  printf '%s;%s' "$(cat "$list")" "$work/course.cpp" >"$work/list"
  out=$(check "$work/list"); status=$?
  if [ "$refused" = yes ]; then
    [ $status -ne 0 ] && grep -qF "$work/course.cpp: $header" <<<"$out" ||
      { echo "FAIL: $include in the tutor was not refused: $out"; failures=$((failures + 1)); }
  else
    [ $status -eq 0 ] || { echo "FAIL: $include in the tutor was refused: $out"; failures=$((failures + 1)); }
  fi
done
[ $failures -eq 0 ] && echo "the tutor reaches the machine only through pc/pc.h and pc/graphics.h; planted includes refused"
exit $((failures > 0))
