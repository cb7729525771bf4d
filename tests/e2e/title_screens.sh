#!/bin/bash
# The tutor's welcome title screen, drawn by the real program: in the window
# under Xvfb (checked from a screenshot) and in a 160x50 tmux pane as block
# symbols (checked from capture-pane: no cell a full block). Fails, saying so,
# when Xvfb, ImageMagick or tmux are missing. Usage: title_screens.sh TUTOR COURSE_DIR window|terminal
set -u
tutor=${1:?usage}; course=${2:?usage}; mode=${3:?usage}
source "$(dirname "$0")/xvfb.sh"
work=$(mktemp -d)
cp -r "$course" "$work/course"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  tmux -L "grafolin$$" kill-server 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

if [ "$mode" = window ]; then
  command -v import >/dev/null && command -v convert >/dev/null || { echo "FAIL: ImageMagick missing (scripts/install-deps.sh installs it): this test cannot run"; exit 1; }
  start_xvfb "$work" || exit 1
  pids+=("$XVFB_PID")
  (cd "$work/course" && SDL_AUDIODRIVER=dummy exec "$tutor" --display=window) >"$work/tutor.log" 2>&1 &
  pids+=($!)
  sleep 2.5
  import -window root "$work/shot.png" || { echo "FAIL: no screenshot"; exit 1; }
  # Colour counts of the screenshot: the white frame of the background, the
  # blue of its pattern, and the message in white must all be there.
  convert "$work/shot.png" -format %c histogram:info:- >"$work/histogram"
  count() { grep -i "#$1" "$work/histogram" | sed 's/^ *\([0-9]*\):.*/\1/' | head -1; }
  white=$(count FFFFFF); blue=$(count 0000AA)
  echo "white pixels: ${white:-0}, pattern blue pixels: ${blue:-0}"
  # The frame alone is 10 pixels wide around 640x480: over 20000 pixels.
  if [ "${white:-0}" -lt 20000 ] || [ "${blue:-0}" -lt 20000 ]; then
    cp "$work/shot.png" "${TMPDIR:-/tmp}/title_screen_fail.png"
    echo "FAIL: the title screen is not in the window (screenshot kept)"; exit 1
  fi
  kill -0 "${pids[1]}" 2>/dev/null || { echo "FAIL: the tutor ended"; cat "$work/tutor.log"; exit 1; }
  echo "window shows the title screen"
else
  command -v tmux >/dev/null || { echo "FAIL: tmux missing (scripts/install-deps.sh installs it): this test cannot run"; exit 1; }
  tmux -L "grafolin$$" -f /dev/null new-session -d -x 160 -y 50 -c "$work/course" \
    "COLORTERM=truecolor '$tutor'; sleep 30"
  sleep 2.5
  tmux -L "grafolin$$" capture-pane -p -e >"$work/pane"
  tmux -L "grafolin$$" capture-pane -p >"$work/plain"
  # Nearly every row is drawn in block symbols, in the colours of the screen:
  # the white frame (255;255;255) and the blue pattern, shown as its average
  # (13 blue dots in 64: 0;0;35).
  rows=$(grep -c '[▀▄▌▐█▖▗▘▝▙▛▜▟▚▞]' "$work/plain")
  echo "rows drawn in block symbols: $rows of 50"
  [ "$rows" -ge 45 ] || { echo "FAIL: the graphic screen is not drawn"; cat "$work/plain"; exit 1; }
  grep -q '255;255;255' "$work/pane" && grep -q '0;0;35m' "$work/pane" ||
    { echo "FAIL: the screen's colours are missing"; exit 1; }
  # A cell of one colour is a blank on its background: a full block over
  # another background leaves thin lines between the cells.
  blocks=$(grep -o '█' "$work/plain" | wc -l)
  [ "$blocks" -eq 0 ] || { echo "FAIL: $blocks cells drawn as a full block"; exit 1; }
  echo "terminal shows the title screen in symbols"
fi
