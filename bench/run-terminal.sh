#!/usr/bin/env bash
# Benchmarks of the terminal front end, on the small demo program:
#   CPU used while it waits for a key (10 s in tmux, from /proc/PID/stat),
#   bytes written when one cell changes, and start-up to the first screen.
# Usage: bench/run-terminal.sh [BUILD_DIR]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
demo=$build/tests/pc_demo
[ -x "$demo" ] || { echo "no $demo: build the tests first (cmake --build $build --target pc_demo)"; exit 1; }

python3 "$here/pty_probe.py" "$demo"

command -v tmux >/dev/null || { echo "tmux missing: CPU benchmark skipped"; exit 0; }
socket="grafolin-bench-$$"
pidfile=$(mktemp)
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -f "$pidfile"' EXIT
hz=$(getconf CLK_TCK)

# CPU ticks the demo uses in 10 s of waiting for a key; $1 is its mode.
measure_wait() {
  : >"$pidfile"
  tmux -L "$socket" new-session -d -s "$1" -x 80 -y 25 \
    "env TERM=tmux-256color GRAFOLIN_DEMO=$1 GRAFOLIN_DEMO_PIDFILE=$pidfile $demo"
  for _ in $(seq 50); do [ -s "$pidfile" ] && break; sleep 0.1; done
  local pid t0 t1
  pid=$(cat "$pidfile")
  sleep 1
  t0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep 10
  t1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  tmux -L "$socket" kill-session -t "$1"
  awk -v d=$((t1 - t0)) -v hz="$hz" -v what="$2" \
    'BEGIN { printf "CPU while waiting for a key (%s): %d ticks in 10 s = %.3f%% of a core (target < 0.2%%)\n", what, d, d / hz / 10 * 100 }'
}
measure_wait plain "still screen"
measure_wait blink "a blinking word on screen"
