#!/usr/bin/env bash
# The check the build runs over the machine layer's core: clean on the core
# as it is, and failing the build, naming the file and the header, when a
# copy of a core file includes a front end's header; a header of the core
# itself stays allowed.
# Usage: upward_include.sh CMAKE SOURCE_DIR CORE_FILE_LIST FORBIDDEN
set -u
cmake=$1 source=$2 list=$3 forbidden=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { "$cmake" -DLIST="$1" -DFORBIDDEN="$forbidden" -DWHAT="the core" -P "$source/cmake/CheckIncludes.cmake" 2>&1; }

out=$(check "$list") || { echo "FAIL: the core as it is: $out"; failures=$((failures + 1)); }
# header planted | refused
for c in "pc/terminal/terminal.h|yes" "pc/window/window_render.h|yes" "pc/headless/headless.h|yes" \
         "pc/web/web_screen.h|yes" "pc/graphics/png.h|no" "pc/sound/speaker.h|no"; do
  IFS='|' read -r header refused <<<"$c"
  { cat "$source/pc/machine.cpp"; echo "#include \"$header\""; } >"$work/machine.cpp"
  printf '%s;%s' "$(cat "$list")" "$work/machine.cpp" >"$work/list"
  out=$(check "$work/list"); status=$?
  if [ "$refused" = yes ]; then
    [ $status -ne 0 ] && grep -qF "$work/machine.cpp: $header" <<<"$out" ||
      { echo "FAIL: $header in the core was not refused: $out"; failures=$((failures + 1)); }
  else
    [ $status -eq 0 ] || { echo "FAIL: $header in the core was refused: $out"; failures=$((failures + 1)); }
  fi
done
[ $failures -eq 0 ] && echo "the core includes no front end; planted includes refused"
exit $((failures > 0))
