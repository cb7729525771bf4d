#!/bin/bash
# CPU used by the window front end while it waits for a key on a text screen
# with a blinking cursor (goal: at most 0.05% of a core), under Xvfb.
# Usage: bench/window-idle.sh [BUILD_DIR] [SECONDS]   (default: build, 10)
set -u
build=${1:-build}
seconds=${2:-10}
demo="$build/tests/window_demo"
[ -x "$demo" ] || { echo "build $demo first (cmake --build $build --target window_demo)"; exit 1; }
source "$(dirname "$0")/../tests/e2e/xvfb.sh"
xvfb_session || exit 77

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
      f"over {s:.0f} s (goal: at most 0.05%)")
sys.exit(0 if pct < 0.5 else 1)
PY
