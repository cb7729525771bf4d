#!/bin/bash
# A sound device that does not answer never holds the tutor: ALSA's default
# device, set in a private ~/.asoundrc, writes into a FIFO that has no
# reader (its opening never returns) or a reader that never reads (its
# writes stop once the pipe is full). In an 80x25 tmux pane:
# - the tutor at its first blank: a refused letter sounds a tone, and the
#   right one after it is shown within 2 s;
# - pc_demo, which sounds a tone before its screen: the screen comes, and a
#   key ends it with the goodbye within 2 s, the program gone, saying that
#   the device did not answer.
# Usage: speaker_stalls.sh TUTOR COURSE_DIR PC_DEMO
set -u
tutor=${1:?usage}; course=${2:?usage}; demo=${3:?usage}
command -v tmux >/dev/null || { echo "FAIL: tmux missing (scripts/install-deps.sh installs it): this test cannot run"; exit 1; }
work=$(mktemp -d)
# A tmux server of its own for each run: a new one never races the end of
# the last.
runs=0
server="grafolin-stall$$-0"
reader=""
cleanup() {
  tmux -L "$server" kill-server 2>/dev/null
  [ -n "$reader" ] && kill "$reader" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail=0
say_fail() { echo "FAIL: $*"; fail=1; }
t() { tmux -L "$server" "$@"; }
# Polls the pane for a pattern, up to $2 tenths of a second; true when seen.
wait_for() {
  local i
  for ((i = 0; i < $2; i++)); do
    t capture-pane -p 2>/dev/null | grep -q -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
# Milliseconds on the monotonic clock.
now() { python3 -c 'import time; print(int(time.monotonic() * 1000))'; }

mkdir -p "$work/home" "$work/course"
cp -r "$course"/. "$work/course"
printf 'pcm.!default { type file slave.pcm "sink" file "%s" format "raw" }\npcm.sink { type null }\n' \
  "$work/speaker" >"$work/home/.asoundrc"
# Run in the pane with this environment only: the private ~/.asoundrc and
# no sound server for SDL2 to reach.
run() {
  runs=$((runs + 1))
  server="grafolin-stall$$-$runs"
  t -f /dev/null new-session -d -x 80 -y 25 -c "$1" \
    "env -i PATH=/usr/bin:/bin HOME='$work/home' XDG_RUNTIME_DIR='$work/home' TERM=tmux-256color $2; echo status=\$?; sleep 60"
}

for kind in "no reader" "a reader that never reads"; do
  rm -f "$work/speaker"
  mkfifo "$work/speaker"
  if [ "$kind" = "a reader that never reads" ]; then
    # The shell's open waits for the writer; sleep then never reads.
    (exec sleep 600 <"$work/speaker") &
    reader=$!
  fi

  # The tutor: welcome (Enter twice, then once more), the title (Enter
  # twice), then the page's first blank, "vi_ía".
  run "$work/course" "'$tutor' --graphics=symbols"
  wait_for "Presione" 100 || say_fail "$kind: the welcome did not come"
  for wait in 0.5 1.5 0.5 3 0.5; do t send-keys Enter; sleep "$wait"; done
  if wait_for "vi_ía" 100; then
    t send-keys x
    sleep 0.3
    start=$(now)
    t send-keys b
    if wait_for "vibía" 20; then
      echo "$kind: the tutor showed the answer after a tone $(($(now) - start)) ms after the key"
    else
      say_fail "$kind: the tutor did not show the answer within 2 s of the key after a tone"
      t capture-pane -p | head -12
    fi
  else
    say_fail "$kind: the tutor's first page did not come"
    t capture-pane -p
  fi
  t kill-server 2>/dev/null

  # pc_demo: the tone comes before the screen.
  [ -n "$reader" ] && { kill "$reader" 2>/dev/null; wait "$reader" 2>/dev/null; }
  rm -f "$work/speaker"
  mkfifo "$work/speaker"
  reader=""
  if [ "$kind" = "a reader that never reads" ]; then
    (exec sleep 600 <"$work/speaker") &
    reader=$!
  fi
  run "$work" "GRAFOLIN_DEMO=tone '$demo' --display=terminal"
  if wait_for "Listo" 30; then
    sleep 1  # the player's writes are held by now
    start=$(now)
    t send-keys x
    if wait_for "status=" 20; then
      elapsed=$(($(now) - start))
      t capture-pane -p | grep -q "Gracias por usar" || say_fail "$kind: pc_demo ended without its goodbye"
      t capture-pane -p | grep -q "status=0" || say_fail "$kind: pc_demo ended badly: $(t capture-pane -p | grep status=)"
      # Standard error, caught while the device was looked for, is back.
      if [ "$kind" = "no reader" ]; then
        t capture-pane -p -J | grep -q "pc_demo: no sound device: the sound device did not answer" ||
          { say_fail "$kind: the silent speaker was not said:"; t capture-pane -p; }
      fi
      echo "$kind: pc_demo ended $elapsed ms after the key"
    else
      say_fail "$kind: pc_demo did not end within 2 s of the key"
    fi
  else
    say_fail "$kind: pc_demo's screen did not come within 3 s of its tone"
  fi
  t kill-server 2>/dev/null
  [ -n "$reader" ] && { kill "$reader" 2>/dev/null; wait "$reader" 2>/dev/null; }
  reader=""
done

[ "$fail" -eq 0 ] && echo "a sound device that does not answer holds neither the answers nor the end"
exit "$fail"
