#!/bin/bash
# Keys typed into the window under Xvfb reach the program at once, in order:
# at a text page whose cursor blinks (the wait wakes for each flip) and at
# one where nothing blinks (the wait sleeps until the X server sends
# something). Each key must arrive within a second of being sent; a key left
# in Xlib's queue would wait for the next flip, or for ever. Fails, saying
# so, without Xvfb or xdotool. Usage: window_keys.sh PATH/TO/window_demo
set -u
demo=${1:?usage: window_keys.sh window_demo}
command -v xdotool >/dev/null || { echo "FAIL: xdotool missing (scripts/install-deps.sh installs it): this test cannot run"; exit 1; }
source "$(dirname "$0")/xvfb.sh"
xvfb_session || exit 1

fail=0
# mode, then the keys sent (xdotool names) and the codes expected, one each.
cases=(
  "keys a:97 b:98 Return:13 space:32 1:49 z:122"
  "keys-still a:97 b:98 Return:13 space:32 1:49 z:122"
)
for c in "${cases[@]}"; do
  read -r mode keys <<<"$c"
  : >"$work/out"
  SDL_AUDIODRIVER=dummy "$demo" "$mode" >"$work/out" 2>"$work/err" &
  app=$!
  for _ in $(seq 200); do grep -q '^ready' "$work/out" 2>/dev/null && break; sleep 0.05; done
  if ! grep -q '^ready' "$work/out"; then
    echo "FAIL: $mode: the window did not come up"; cat "$work/err"; exit 1
  fi
  window=$(xdotool search --pid "$app" 2>/dev/null | head -1)
  [ -n "$window" ] || { echo "FAIL: $mode: no window found"; exit 1; }
  xdotool windowfocus --sync "$window" 2>/dev/null
  sleep 0.3
  got=1
  for pair in $keys; do
    name=${pair%%:*} code=${pair##*:}
    # Sent between two blink flips, at a moment of the flip's own period.
    sleep 0.$((RANDOM % 3))
    xdotool key --window "$window" "$name"
    got=$((got + 1))
    for _ in $(seq 20); do [ "$(wc -l <"$work/out")" -ge "$got" ] && break; sleep 0.05; done
    line=$(sed -n "${got}p" "$work/out")
    if [ "$line" != "$code" ]; then
      echo "FAIL: $mode: key $name: got '${line}' within a second, expected $code"
      fail=1
      break
    fi
  done
  xdotool key --window "$window" Escape
  for _ in $(seq 40); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$app" 2>/dev/null; then echo "FAIL: $mode: Esc did not end the program"; fail=1; fi
  kill "$app" 2>/dev/null; wait "$app" 2>/dev/null; app=""
  [ "$fail" -eq 0 ] && echo "window keys, $mode: $(($(wc -l <"$work/out") - 1)) keys, each within a second"
done
exit "$fail"
