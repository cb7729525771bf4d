#!/usr/bin/env bash
# The real tutor in an 80x25 tmux pane, ended by SIGINT, SIGTERM and SIGHUP
# while it shows its screens: each time the terminal must be handed back
# sane (stty -a as before: icanon, echo; the cursor visible; the alternate
# screen left) on a clean screen, and the shell must take commands again.
# Then Ctrl+Z: the tutor stops (no CPU) with the terminal handed back, comes
# back drawn anew with `fg`, and a SIGINT sent while it is stopped, or
# together with the Ctrl+Z, still ends it once it goes on.
# Usage: terminal_signals.sh PATH/TO/tutor COURSE_DIR   (fails without tmux)
set -u
tutor=$(realpath "$1")
course=$(realpath "$2")
command -v tmux >/dev/null 2>&1 || { echo "FAIL: tmux is not installed (scripts/install-deps.sh installs it): this test cannot run"; exit 1; }
[ -f "$course/GF_EXA.DAT" ] || { echo "FAIL: the course is not built: this test cannot run"; exit 1; }

work=$(mktemp -d)
socket="grafolin-signals-$$"
t() { tmux -L "$socket" "$@"; }
cleanup() { t kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

wait_for() {  # the pane shows the text (grep -F), at most 10 s
  for _ in $(seq 100); do
    t capture-pane -t main -p | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "--- pane:"; t capture-pane -t main -p; echo "---"
  return 1
}
cursor() { t display -t main -p '#{cursor_flag},#{alternate_on}'; }

cp -r "$course" "$work/course"
t new-session -d -s main -x 80 -y 25 \
  "cd '$work/course' && env -i HOME='$work' HISTFILE=/dev/null PATH=/usr/bin:/bin TERM=tmux-256color PS1='PROMPT> ' bash --norc --noprofile -i"
t set-option -g status off
wait_for "PROMPT>" || { echo "the shell did not start"; exit 1; }
t send-keys -t main "stty -a > '$work/stty.before'; clear" Enter
for _ in $(seq 50); do [ -s "$work/stty.before" ] && break; sleep 0.1; done

# The tutor runs under a plain sh that records the terminal's modes as the
# tutor left them (an interactive bash would put its own back).
cat > "$work/run.sh" <<'RUN'
#!/bin/sh
echo $$ > "$3"
"$1"
stty -a > "$2"
RUN

for sig in INT TERM HUP; do
  rm -f "$work/stty.after" "$work/runner"
  t send-keys -t main "clear; sh '$work/run.sh' '$tutor' '$work/stty.after' '$work/runner'" Enter
  pid=""
  for _ in $(seq 100); do
    [ -s "$work/runner" ] && pid=$(pgrep -P "$(cat "$work/runner")" -x tutor) && break
    sleep 0.1
  done
  if [ -z "$pid" ]; then fail "SIG$sig: the tutor did not start"; continue; fi
  # Time to take the terminal and draw the first screen.
  sleep 1
  kill -"$sig" "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "SIG$sig: the tutor did not end"
    kill -KILL "$pid"
    continue
  fi
  for _ in $(seq 50); do [ -s "$work/stty.after" ] && break; sleep 0.1; done
  grep -qE '(^| )icanon( |$)' "$work/stty.after" || fail "SIG$sig: icanon is off"
  grep -qE '(^| )echo( |$)' "$work/stty.after" || fail "SIG$sig: echo is off"
  diff "$work/stty.before" "$work/stty.after" >/dev/null ||
    { fail "SIG$sig: terminal modes differ from before"; diff "$work/stty.before" "$work/stty.after"; }
  IFS=, read -r flag alt <<<"$(cursor)"
  [ "$flag" = 1 ] || fail "SIG$sig: the cursor is left hidden"
  [ "$alt" = 0 ] || fail "SIG$sig: the alternate screen is left on"
  # A clean screen: the prompt at the top, nothing of the tutor's below it.
  left=$(t capture-pane -t main -p | sed -n '3,$p' | tr -d ' \n')
  [ -z "$left" ] || { fail "SIG$sig: the screen is not clean"; t capture-pane -t main -p; }
  # The shell takes commands again (the quotes keep the typed line from
  # matching what the command prints).
  t send-keys -t main "echo \"ba\"\"ck $sig\"" Enter
  wait_for "back $sig" || fail "SIG$sig: the shell does not answer"
done

# Ctrl+Z, as a job of the interactive shell.
state() { [ -r "/proc/$1/stat" ] && sed 's/^.*) //' "/proc/$1/stat" | cut -d' ' -f1; }
cpu() { sed 's/^.*) //' "/proc/$1/stat" | cut -d' ' -f12,13 | tr ' ' +; }
wait_state() {  # pid, wanted state letter: at most 5 s
  for _ in $(seq 50); do [ "$(state "$1")" = "$2" ] && return 0; sleep 0.1; done
  return 1
}
gone() { for _ in $(seq 50); do [ -z "$(state "$1")" ] || [ "$(state "$1")" = Z ] && return 0; sleep 0.1; done; return 1; }
modes_as_before() {  # $1: what happened
  rm -f "$work/stty.now"
  t send-keys -t main "stty -a > '$work/stty.now'" Enter
  for _ in $(seq 50); do [ -s "$work/stty.now" ] && break; sleep 0.1; done
  sleep 0.1
  diff "$work/stty.before" "$work/stty.now" >/dev/null || { fail "$1: terminal modes differ"; diff "$work/stty.before" "$work/stty.now"; }
}
start_job() {
  t send-keys -t main "clear; '$tutor'" Enter
  shell=$(t display -t main -p '#{pane_pid}')
  pid=""
  for _ in $(seq 100); do pid=$(pgrep -P "$shell" -x tutor) && break; sleep 0.1; done
  sleep 1.5
}

start_job
if [ -z "$pid" ]; then
  fail "Ctrl+Z: the tutor did not start"
else
  t send-keys -t main C-z
  if wait_state "$pid" T; then
    before=$(cpu "$pid"); sleep 1; after=$(cpu "$pid")
    [ "$((before))" = "$((after))" ] || fail "Ctrl+Z: the stopped tutor uses the CPU"
    wait_for "Stopped" || fail "Ctrl+Z: the shell did not take over"
    # -J: the shell's Stopped line, long with the tutor's path, may wrap.
    left=$(t capture-pane -t main -p -J | grep -v 'Stopped\|PROMPT>' | tr -d ' \n')
    [ -z "$left" ] || fail "Ctrl+Z: the screen is not clean"
    modes_as_before "Ctrl+Z"
    t send-keys -t main "clear; fg" Enter
    wait_state "$pid" S || fail "Ctrl+Z: fg did not take the tutor up again"
    # The screen was cleared before fg: the tutor draws all of it again.
    drawn=0
    for _ in $(seq 50); do
      drawn=$(t capture-pane -t main -p | grep -c '[^ ]')
      [ "$drawn" -ge 24 ] && break
      sleep 0.1
    done
    [ "$drawn" -ge 24 ] || { fail "Ctrl+Z: the screen was not drawn again after fg"; t capture-pane -t main -p; }
    blocked=$(sed -n 's/^SigBlk:[[:space:]]*//p' "/proc/$pid/status")
    [ "$((16#$blocked))" = 0 ] || fail "Ctrl+Z: signals left blocked after fg ($blocked)"
    # SIGINT while it is stopped: it ends once it goes on.
    t send-keys -t main C-z
    wait_state "$pid" T || fail "Ctrl+Z: the second suspend did not stop it"
    kill -INT "$pid"
    t send-keys -t main "fg" Enter
    gone "$pid" || { fail "Ctrl+Z: a SIGINT sent while stopped did not end it"; kill -KILL "$pid"; }
    wait_for "PROMPT>" || fail "Ctrl+Z: no prompt after the SIGINT"
    modes_as_before "Ctrl+Z, SIGINT"
  else
    fail "Ctrl+Z: the tutor did not stop (state $(state "$pid"))"
    kill -KILL "$pid"
  fi
fi

# Ctrl+Z and Ctrl+C at once: the tutor ends (at once or after fg), never
# spins, and leaves the terminal as it was.
start_job
if [ -n "$pid" ]; then
  t send-keys -t main C-z C-c
  sleep 0.5
  if [ "$(state "$pid")" = T ]; then t send-keys -t main "fg" Enter; fi
  gone "$pid" || { fail "Ctrl+Z Ctrl+C: the tutor did not end (state $(state "$pid"))"; kill -KILL "$pid"; }
  wait_for "PROMPT>" || fail "Ctrl+Z Ctrl+C: no prompt"
  modes_as_before "Ctrl+Z Ctrl+C"
else
  fail "Ctrl+Z Ctrl+C: the tutor did not start"
fi

if [ "$failures" -eq 0 ]; then
  echo "terminal signals: SIGINT, SIGTERM, SIGHUP, Ctrl+Z: the terminal is handed back"
  exit 0
fi
exit 1
