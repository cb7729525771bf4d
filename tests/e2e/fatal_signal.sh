#!/usr/bin/env bash
# The terminal front end and navhint dying of a real fault (SIGSEGV, SIGBUS,
# SIGFPE) or of SIGABRT in a real terminal (tmux, 80x25): the pty is handed
# back as it was (the settings, cooked mode, the main screen, the cursor
# shown), and the program still dies of that signal.
# The tutor itself, on its welcome, for a fault and an abort.
# Usage: fatal_signal.sh PATH/TO/pc_demo PATH/TO/navhint PATH/TO/crash_preload.so PATH/TO/tutor
set -u
demo=$(realpath "$1")
navhint=$(realpath "$2")
preload=$(realpath "$3")
tutor=$(realpath "$4")
command -v tmux >/dev/null 2>&1 || { echo "FAIL: tmux is not installed (scripts/install-deps.sh installs it)"; exit 1; }

work=$(mktemp -d)
socket="grafolin-crash-$$"
t() { tmux -L "$socket" "$@"; }
cleanup() { t kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
show() { echo "--- pane:"; t capture-pane -p; echo "---"; }
wait_for() {
  for _ in $(seq 100); do
    t capture-pane -p | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  show
  return 1
}

t -f /dev/null new-session -d -x 80 -y 25 \
  "cd '$work' && env -i HOME='$work' PATH=/usr/bin:/bin TERM=tmux-256color PS1='PROMPT> ' bash --norc --noprofile -i"
t set-option -g status off
wait_for "PROMPT>" || { echo "the shell did not start"; exit 1; }
t send-keys "stty -a > '$work/stty.before'; clear" Enter
for _ in $(seq 50); do [ -s "$work/stty.before" ] && break; sleep 0.1; done

# A plain sh runs each program: an interactive bash would set the terminal
# back itself when its job dies of a signal.
cat > "$work/run.sh" <<RUN
#!/bin/sh
LD_PRELOAD='$preload' GRAFOLIN_CRASH_FILE='$work/crash' "\$1"
echo \$? > '$work/status'
RUN

# program, what it shows once running, signal word, its number
cases="demo|pulse una tecla|segv|11
demo|pulse una tecla|bus|7
demo|pulse una tecla|fpe|8
demo|pulse una tecla|abrt|6
navhint|para navegar|segv|11
navhint|para navegar|bus|7
navhint|para navegar|fpe|8
navhint|para navegar|abrt|6
tutor|Presione <Enter> 2 veces|segv|11
tutor|Presione <Enter> 2 veces|abrt|6"
while IFS='|' read -r program shows word number; do
  name="$program $word"
  binary=$demo; [ "$program" = navhint ] && binary=$navhint; [ "$program" = tutor ] && binary=$tutor
  rm -f "$work/crash" "$work/status" "$work/stty.after"
  t send-keys "clear; sh '$work/run.sh' '$binary'" Enter
  wait_for "$shows" || { fail "$name: the program did not start"; continue; }
  echo "$word" > "$work/crash"
  for _ in $(seq 100); do [ -s "$work/status" ] && break; sleep 0.1; done
  status=$(cat "$work/status" 2>/dev/null)
  [ "$status" = "$((128 + number))" ] || fail "$name: exit status '$status', not death by signal $number"
  t send-keys "stty -a > '$work/stty.after'" Enter
  for _ in $(seq 50); do [ -s "$work/stty.after" ] && break; sleep 0.1; done
  sleep 0.1
  diff "$work/stty.before" "$work/stty.after" >/dev/null || {
    fail "$name: terminal settings not handed back"; diff "$work/stty.before" "$work/stty.after"; }
  # The main screen, the cursor shown, autowrap on, no keypad modes.
  modes=$(t display -p '#{alternate_on},#{cursor_flag},#{wrap_flag},#{keypad_flag},#{keypad_cursor_flag}')
  [ "$modes" = "0,1,1,0,0" ] || fail "$name: modes left (alternate, cursor, wrap, keypad, cursor keys): $modes"
  wait_for "PROMPT>" >/dev/null || fail "$name: no prompt afterwards"
done <<<"$cases"

[ "$failures" -eq 0 ] && echo "all fatal signal cases passed"
exit $((failures > 0))
