#!/usr/bin/env bash
# The text screen that follows a graphics screen shows at once in the
# terminal (tmux, 80x25), though the last graphics frame was held back by the
# terminal's frame rate: pc_demo's graphics screen, a key, two quick frames,
# then its text screen, which waits for a key.
# Usage: text_after_graphics.sh PC_DEMO COURSE_DIR
set -u
demo=$(realpath "$1"); course=${2:?usage}
command -v tmux >/dev/null || { echo "tmux missing: skipped"; exit 77; }
work=$(mktemp -d)
cp "$course/EGAVGA.BGI" "$work/"
socket="grafolin-page-$$"
cleanup() { tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$work" \
  "TERM=tmux-256color GRAFOLIN_DEMO=graphics '$demo' --display=terminal; sleep 30"
shown() { tmux -L "$socket" capture-pane -p | grep -q "$1"; }
for _ in $(seq 100); do shown '[▀▄█▌▐▎▊▁▂▃▅▆▇▔]' && break; sleep 0.1; done
shown '[▀▄█▌▐▎▊▁▂▃▅▆▇▔]' || { echo "FAIL: no graphics screen"; exit 1; }
tmux -L "$socket" send-keys x
for _ in $(seq 50); do shown 'Listo' && { echo "PASS: the text screen shows after the graphics"; exit 0; }; sleep 0.1; done
echo "FAIL: the text screen did not show:"; tmux -L "$socket" capture-pane -p
exit 1
