#!/bin/bash
# The tutor's welcome title screen in a real xterm (160x50) under Xvfb,
# checked from a screenshot: as a sixel picture, in the screen's own colours,
# over the whole terminal, where the xterm says it shows sixel (-ti vt340) or
# --graphics=sixel asks for it; as block symbols where it does not say so.
# Fails, saying so, when xterm, Xvfb or ImageMagick are missing.
# Usage: xterm_sixel.sh TUTOR COURSE_DIR [TERMINAL_ID OPTION EXPECTED]
#   (default: vt340 --graphics=sixel sixel; EXPECTED is sixel or symbols)
set -u
tutor=${1:?usage}; course=${2:?usage}
termid=${3:-vt340}; option=${4:---graphics=sixel}; expected=${5:-sixel}
for tool in xterm import convert; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool missing (scripts/install-deps.sh installs it): this test cannot run"; exit 1; }
done
source "$(dirname "$0")/xvfb.sh"
work=$(mktemp -d)
cp -r "$course" "$work/course"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work" 1280x800 || exit 1
pids+=("$XVFB_PID")
(cd "$work/course" && COLORTERM=truecolor exec xterm -ti "$termid" -bg black -fg white -geometry 160x50+0+0 \
  -fa 'DejaVu Sans Mono' -fs 8 -e "$tutor" "$option") >"$work/xterm.log" 2>&1 &
pids+=($!)
sleep 3
import -window root "$work/shot.png" || { echo "FAIL: no screenshot"; exit 1; }
size=$(convert "$work/shot.png" -trim -format '%w %h' info:)
convert "$work/shot.png" -format %c histogram:info:- >"$work/histogram"
# Pixels near a colour (sixel colours are in percent, so xterm rounds them).
count() {
  sed -n 's/^ *\([0-9]*\): (\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3 \4/p' "$work/histogram" |
    awk -v r="$1" -v g="$2" -v b="$3" 'function d(x, y) { return x > y ? x - y : y - x }
      d($2, r) <= 8 && d($3, g) <= 8 && d($4, b) <= 8 { n += $1 } END { print n + 0 }'
}
white=$(count 255 255 255); blue=$(count 0 0 170)
read -r width height <<<"$size"
echo "picture ${width}x${height}; white pixels: ${white:-0}, pattern blue pixels: ${blue:-0}"
kill -0 "${pids[1]}" 2>/dev/null || { echo "FAIL: xterm or the tutor ended"; cat "$work/xterm.log"; exit 1; }
if [ "$expected" = symbols ]; then
  # Symbols show the background's pattern as its average colour, so hardly a
  # pixel of the pattern's own blue; the white frame is there all the same.
  if [ "${white:-0}" -lt 20000 ] || [ "${blue:-0}" -ge 20000 ]; then
    cp "$work/shot.png" "${TMPDIR:-/tmp}/xterm_symbols_fail.png"
    echo "FAIL: xterm -ti $termid did not get block symbols (screenshot kept)"; exit 1
  fi
  echo "xterm -ti $termid $option shows the title screen as block symbols"
  exit 0
fi
# The white frame round the screen and the blue dots of its background are
# there, and the picture spans nearly all of the 160 columns (7 pixels each).
if [ "${white:-0}" -lt 20000 ] || [ "${blue:-0}" -lt 20000 ] || [ "${width:-0}" -lt 1050 ]; then
  cp "$work/shot.png" "${TMPDIR:-/tmp}/xterm_sixel_fail.png"
  echo "FAIL: the sixel picture is not shown over the terminal (screenshot kept)"; exit 1
fi
echo "xterm -ti $termid $option shows the title screen as a sixel picture"
