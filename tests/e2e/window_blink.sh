#!/bin/bash
# The window at a text page whose cursor blinks, under Xvfb: screenshots show
# the cursor's cell turn between the cursor and the cell's background (the
# cells a flip changes reach the screen), and the program wakes at most
# twice a second more than the 3.75 flips of the blink (a flip that waited
# for the X server's reply woke it twice). Fails, saying so, without Xvfb or
# ImageMagick. Usage: window_blink.sh PATH/TO/window_demo
set -u
demo=${1:?usage: window_blink.sh window_demo}
command -v import >/dev/null && command -v convert >/dev/null || { echo "FAIL: ImageMagick missing (scripts/install-deps.sh installs it): this test cannot run"; exit 1; }
source "$(dirname "$0")/xvfb.sh"
xvfb_session || exit 1

SDL_AUDIODRIVER=dummy "$demo" text >"$work/demo.out" 2>"$work/demo.err" &
app=$!
for _ in $(seq 200); do grep -q '^ready' "$work/demo.out" 2>/dev/null && break; sleep 0.05; done
grep -q '^ready' "$work/demo.out" || { echo "FAIL: the window did not come up"; cat "$work/demo.err"; exit 1; }
read -r _ wx wy ww wh <"$work/demo.out"
fail=0

# The cursor stands after "Pulse una tecla..." at column 48 of row 12, on
# the cell's lines 14 and 15; the 640x400 screen is letterboxed in the
# 640x480 frame at the window's scale.
scale=$((ww / 640))
x=$((wx + (47 * 8 + 4) * scale))
y=$((wy + (wh - 400 * scale) / 2 + (11 * 16 + 14) * scale + scale / 2))
sleep 1
white=0 blue=0 turns=0 last=""
for shot in $(seq 12); do
  import -window root "$work/shot.png" 2>/dev/null || { echo "FAIL: no screenshot"; exit 1; }
  got=$(convert "$work/shot.png" -format "%[hex:p{$x,$y}]" info: | cut -c1-6)
  case "${got^^}" in
    FFFFFF) white=$((white + 1)) ;;
    0000AA) blue=$((blue + 1)) ;;
    *) echo "FAIL: the cursor's cell shows $got"; fail=1 ;;
  esac
  [ -n "$last" ] && [ "$got" != "$last" ] && turns=$((turns + 1))
  last=$got
  sleep 0.$((RANDOM % 3 + 1))
done
echo "cursor's cell in 12 screenshots: $white times the cursor, $blue times the background, $turns turns"
[ "$white" -ge 2 ] && [ "$blue" -ge 2 ] && [ "$turns" -ge 2 ] || { echo "FAIL: the blink does not reach the screen"; fail=1; }

# Wake-ups of the program's thread over 4 s: 15 flips, at most 8 more.
wakes() { awk '/^voluntary_ctxt_switches/ {print $2}' /proc/"$app"/status; }
w0=$(wakes); sleep 4; w1=$(wakes)
echo "wake-ups over 4 s: $((w1 - w0)) (the blink flips 15 times)"
[ $((w1 - w0)) -le 23 ] || { echo "FAIL: the window wakes $((w1 - w0)) times in 4 s at a blinking page"; fail=1; }
exit "$fail"
