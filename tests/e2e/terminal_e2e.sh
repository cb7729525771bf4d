#!/usr/bin/env bash
# The terminal front end in a real terminal (tmux, 80x25): the goodbye
# layout and colours, the shell prompt on row 5, the keypad mode terminfo
# names taken while it runs, and the terminal's modes handed back after a
# normal end, SIGTERM and Ctrl+C; the notice shown while the terminal is too
# small.
# Usage: terminal_e2e.sh PATH/TO/pc_demo
set -u
demo=$(realpath "$1")
command -v tmux >/dev/null 2>&1 || { echo "FAIL: tmux is not installed (scripts/install-deps.sh installs it): this test cannot run"; exit 1; }

work=$(mktemp -d)
socket="grafolin-e2e-$$"
t() { tmux -L "$socket" "$@"; }
cleanup() { t kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Waits until the pane shows the text (grep -F), at most 10 s.
pane=main
wait_for() {
  for _ in $(seq 100); do
    t capture-pane -t "$pane" -p | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "--- pane:"; t capture-pane -t "$pane" -p; echo "---"
  return 1
}

row() { t capture-pane -t "$pane" -p | sed -n "${1}p"; }
row_colours() { t capture-pane -t "$pane" -p -e -N | sed -n "${1}p"; }
cursor() { t display -t "$pane" -p '#{cursor_x},#{cursor_y},#{cursor_flag},#{alternate_on}'; }
keypad() { t display -t "$pane" -p '#{keypad_cursor_flag},#{keypad_flag}'; }

# One shell in an 80x25 pane; the demo runs in a folder of its own.
mkdir -p "$work/fixture"
t new-session -d -s main -x 80 -y 25 \
  "cd '$work/fixture' && env -i HOME='$work' PATH=/usr/bin:/bin TERM=tmux-256color COLORTERM=truecolor PS1='PROMPT> ' bash --norc --noprofile -i"
t set-option -g status off
wait_for "PROMPT>" || { echo "the shell did not start"; exit 1; }
t send-keys -t "$pane" "stty -a > '$work/stty.before'; clear" Enter
sleep 0.3

run_demo() {
  rm -f "$work/pid"
  t send-keys -t "$pane" "GRAFOLIN_DEMO_PIDFILE='$work/pid' '$demo'" Enter
  wait_for "pulse una tecla" || return 1
}

check_modes() {  # $1: what ended the demo
  t send-keys -t "$pane" "stty -a > '$work/stty.after'" Enter
  for _ in $(seq 50); do [ -s "$work/stty.after" ] && break; sleep 0.1; done
  sleep 0.2
  if ! diff "$work/stty.before" "$work/stty.after" >/dev/null; then
    fail "$1: terminal modes not restored"; diff "$work/stty.before" "$work/stty.after"
  fi
  rm -f "$work/stty.after"
  IFS=, read -r _ _ flag alt <<<"$(cursor)"
  [ "$flag" = 1 ] || fail "$1: cursor left hidden"
  [ "$alt" = 0 ] || fail "$1: alternate screen left on"
  [ "$(keypad)" = "0,0" ] || fail "$1: keypad mode left on ($(keypad))"
}

# 1. Normal end: a lone Esc (told from an escape sequence by its timeout),
# then the goodbye.
run_demo || fail "the demo did not show its screen"
# tmux-256color's key strings are those of application keypad mode.
[ "$(keypad)" = "1,1" ] || fail "keypad mode not taken while running ($(keypad))"
t send-keys -t "$pane" Escape
wait_for "PROMPT>" || fail "no prompt after the goodbye"
[ "$(row 1)" = " * * * Gracias por usar  Grafolin * * *" ] || fail "row 1 is '$(row 1)'"
case "$(row_colours 1)" in
  *"38;2;170;0;0m"*"48;2;170;170;170m * * * Gracias"*) ;;
  *) fail "row 1 is not red on light grey: $(row_colours 1 | cat -v)" ;;
esac
# The rest of the screen is white on blue: row 1 ends in it, and capture-pane
# names no other colour until the prompt's row.
case "$(row_colours 1)" in
  *"Grafolin * * * "*"38;2;255;255;255m"*"48;2;0;0;170m"*) ;;
  *) fail "row 1 does not go on in white on blue: $(row_colours 1 | cat -v)" ;;
esac
for r in 2 3 4; do
  case "$(row_colours $r)" in
    *$'\e'*) fail "row $r changes colour: $(row_colours $r | cat -v)" ;;
  esac
done
[ "$(row 5)" = "PROMPT>" ] || fail "the prompt is not on row 5: '$(row 5)' (rows 4-6: $(row 4)|$(row 5)|$(row 6))"
IFS=, read -r x y _ _ <<<"$(cursor)"
[ "$y" = 4 ] || fail "the cursor is on row $((y + 1)), not 5"
check_modes "normal end"

# 2. SIGTERM while the demo waits for a key.
t send-keys -t "$pane" "clear" Enter
run_demo || fail "the demo did not start again"
kill -TERM "$(cat "$work/pid")"
wait_for "PROMPT>" || fail "no prompt after SIGTERM"
check_modes "SIGTERM"

# 3. Ctrl+C at the keyboard.
t send-keys -t "$pane" "clear" Enter
run_demo || fail "the demo did not start a third time"
t send-keys -t "$pane" C-c
sleep 0.3
wait_for "PROMPT>" || fail "no prompt after Ctrl+C"
check_modes "Ctrl+C"

# 4. A terminal smaller than 80x25 shows a notice until it is enlarged.
pane=small
t new-session -d -s small -x 60 -y 20 "env TERM=tmux-256color '$demo'; sleep 30"
wait_for "Grafolin needs 80x25" || fail "no notice in a 60x20 terminal"
t resize-window -t small -x 80 -y 25
wait_for "pulse una tecla" || fail "the screen did not come back after enlarging"

if [ "$failures" -eq 0 ]; then
  echo "e2e: 4 passed, 0 failed"
  exit 0
fi
echo "e2e: 4 checked, $failures failed"
exit 1
