#!/usr/bin/env bash
# The whole course replayed headless on the virtual clock, every exercise
# answered correctly (the key script is made from the compiled catalogue's
# solutions): wall time, peak memory, and instructions (perf stat where the
# machine counts them, else valgrind's callgrind).
# Usage: bench/course-replay.sh [BUILD_DIR]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
tutor=$build/bin/tutor
maker=$build/bin/course_replay_script
for p in "$tutor" "$maker"; do
  [ -x "$p" ] || { echo "no $p: build first (cmake --build $build)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/course" "$work/course"
"$maker" "$work/course" >"$work/keys.txt"
blanks=$(sed -n 's/^# .*: \([0-9]*\) blanks.*/\1/p' "$work/keys.txt")
events=$(grep -c '^key' "$work/keys.txt")

replay() { (cd "$work/course" && rm -f Paused.Dat && "$@" "$tutor" --display=headless --script="$work/keys.txt"); }

# Wall time and peak memory, best of three.
best=""
for _ in 1 2 3; do
  status=0
  replay /usr/bin/time -f '%e %M' -o "$work/time" || status=$?
  [ "$status" -eq 0 ] || { echo "the replay ended with status $status, not 0 (the course did not finish)"; exit 1; }
  read -r wall rss <"$work/time"
  if [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$wall; peak=$rss; fi
done

instructions=""
how=""
if perf stat -x, -e instructions:u -o "$work/perf" true 2>/dev/null && ! grep -q 'not supported' "$work/perf"; then
  replay perf stat -x, -e instructions:u -o "$work/perf" >/dev/null
  instructions=$(awk -F, '/instructions/ { print $1 }' "$work/perf")
  how="perf stat"
elif command -v valgrind >/dev/null; then
  replay valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" >/dev/null 2>"$work/valgrind.log"
  instructions=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/valgrind.log")
  how="callgrind"
fi

echo "Whole course replayed headless: 12 exercises, $blanks blanks, $events key events"
echo "  wall time ${best} s (best of 3), peak RSS $((peak / 1024)).$(((peak % 1024) * 10 / 1024)) MiB"
if [ -n "$instructions" ]; then
  awk -v n="$instructions" -v b="$blanks" -v how="$how" \
    'BEGIN { printf "  %.3g instructions (%s), %.3g per blank\n", n, how, n / b }'
else
  echo "  instructions: neither perf nor valgrind can count them here"
fi
