#!/bin/bash
# The window front end under Xvfb: shows a framebuffer of known colours, takes
# a screenshot of the X screen and checks the colours at known points, the
# 1:1 whole-number scaling included. Given a screen size, the window must
# open at the given scale on it. Fails, saying so, without Xvfb or
# ImageMagick. Usage: window_screenshot.sh PATH/TO/window_demo [WxH SCALE]
set -u
demo=${1:?usage: window_screenshot.sh window_demo [WxH SCALE]}
screen=${2:-}
wanted=${3:-}
command -v import >/dev/null && command -v convert >/dev/null || { echo "FAIL: ImageMagick missing (scripts/install-deps.sh installs it): this test cannot run"; exit 1; }

source "$(dirname "$0")/xvfb.sh"
xvfb_session $screen || exit 1

SDL_AUDIODRIVER=dummy "$demo" graphics >"$work/demo.out" 2>"$work/demo.err" &
app=$!
for _ in $(seq 200); do grep -q '^ready' "$work/demo.out" 2>/dev/null && break; sleep 0.05; done
if ! grep -q '^ready' "$work/demo.out"; then
  echo "FAIL: the window did not come up"; cat "$work/demo.err"; exit 1
fi
read -r _ wx wy ww wh <"$work/demo.out"
sleep 0.5  # let the server take the frame
import -window root "$work/shot.png" || { echo "FAIL: no screenshot"; exit 1; }

fail=0
pixel() { convert "$work/shot.png" -format "%[hex:p{$1,$2}]" info: | cut -c1-6; }
expect() {  # x y RRGGBB what
  local got; got=$(pixel "$1" "$2")
  if [ "${got^^}" != "$3" ]; then echo "FAIL: $4 at ($1,$2): $got, expected $3"; fail=1; fi
}

# The framebuffer fills the 4:3 window at a whole scale.
scale=$((ww / 640))
[ "$scale" -ge 1 ] && [ $((ww % 640)) -eq 0 ] && [ $((wh * 4)) -eq $((ww * 3)) ] ||
  { echo "FAIL: window of ${ww}x${wh} is not a whole multiple of 640x480"; exit 1; }
if [ -n "$wanted" ] && [ "$scale" -ne "$wanted" ]; then
  echo "FAIL: on a screen of $screen the window opened at ${ww}x${wh}, scale $scale; expected scale $wanted"; exit 1
fi
at() { echo $(($1 + $2 * scale + scale / 2)); }  # origin, framebuffer coordinate
expect "$(at "$wx" 200)" "$(at "$wy" 100)" AA0000 "red quadrant"
expect "$(at "$wx" 500)" "$(at "$wy" 100)" 00AA00 "green quadrant"
expect "$(at "$wx" 200)" "$(at "$wy" 400)" FFFF55 "yellow quadrant"
expect "$(at "$wx" 500)" "$(at "$wy" 400)" FFFFFF "white quadrant"
# The one-pixel line: exactly `scale` screen pixels wide, sharp on both sides.
expect $((wx + 100 * scale)) "$(at "$wy" 50)" FFFFFF "line's first column"
expect $((wx + 101 * scale - 1)) "$(at "$wy" 50)" FFFFFF "line's last column"
expect $((wx + 100 * scale - 1)) "$(at "$wy" 50)" AA0000 "left of the line"
expect $((wx + 101 * scale)) "$(at "$wy" 50)" AA0000 "right of the line"

if [ "$fail" -ne 0 ]; then
  cp "$work/shot.png" "${TMPDIR:-/tmp}/window_screenshot_fail.png" && echo "screenshot kept in ${TMPDIR:-/tmp}/window_screenshot_fail.png"
  exit 1
fi
echo "window screenshot: ${ww}x${wh} at ${wx},${wy}, scale $scale: colours as drawn"
