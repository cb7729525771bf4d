#!/usr/bin/env bash
# The real tutor in an 80x25 tmux pane, ended by SIGINT, SIGTERM and SIGHUP
# while it shows its screens: each time the terminal must be handed back
# sane (stty -a as before: icanon, echo; the cursor visible; the alternate
# screen left) and the shell must take commands again.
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
  # The shell takes commands again (the quotes keep the typed line from
  # matching what the command prints).
  t send-keys -t main "echo \"ba\"\"ck $sig\"" Enter
  wait_for "back $sig" || fail "SIG$sig: the shell does not answer"
done

if [ "$failures" -eq 0 ]; then
  echo "terminal signals: SIGINT, SIGTERM, SIGHUP: the terminal is handed back"
  exit 0
fi
exit 1
