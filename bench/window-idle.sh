#!/bin/bash
# CPU used by the window front end while it waits for a key on a text screen
# with a blinking cursor (target: under 0.5% of a core), under Xvfb.
# Usage: bench/window-idle.sh [BUILD_DIR] [SECONDS]   (default: build, 10)
set -u
build=${1:-build}
seconds=${2:-10}
demo="$build/tests/window_demo"
[ -x "$demo" ] || { echo "build $demo first (cmake --build $build --target window_demo)"; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb missing"; exit 77; }

work=$(mktemp -d)
xvfb=""
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"

# The dummy audio driver stands for a real one, should a tone open it.
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$demo" text >"$work/out" 2>&1 &
app=$!
for _ in $(seq 200); do grep -q '^ready' "$work/out" && break; sleep 0.05; done
sleep 3  # past the start

# CPU time of all the process's threads, in nanoseconds.
cpu() { local t=0 f; for f in /proc/"$app"/task/*/schedstat; do t=$((t + $(cut -d' ' -f1 "$f"))); done; echo "$t"; }
wakes() { awk '/^voluntary_ctxt_switches/ {print $2}' /proc/"$app"/status; }
c0=$(cpu); w0=$(wakes)
sleep "$seconds"
c1=$(cpu); w1=$(wakes)
python3 - "$c0" "$c1" "$w0" "$w1" "$seconds" <<'PY'
import sys
c0, c1, w0, w1, s = map(float, sys.argv[1:])
pct = (c1 - c0) / 1e9 / s * 100
print(f"window idle on a text screen: {pct:.3f}% of a core, {(w1 - w0) / s:.1f} wake-ups/s "
      f"over {s:.0f} s (target < 0.5%)")
sys.exit(0 if pct < 0.5 else 1)
PY
