#!/usr/bin/env bash
# navhint in a real terminal (tmux, 80x25): the banner over rows 1-2 within a
# tick or two and again over what a program prints there, the cursor put
# back, arrows that leave it on, Esc and Ctrl+[ that stop it (the banner then
# stays until the screen is cleared), a nested copy, a full-screen program,
# resizes and output that broke the screen model (control strings with
# either terminator, a status request), a stop and `fg`, and the
# terminal handed back sane with exit code 0.
# Usage: navhint_tmux.sh PATH/TO/navhint
set -u
navhint=$(realpath "$1")
command -v tmux >/dev/null 2>&1 || { echo "FAIL: tmux is not installed (scripts/install-deps.sh installs it)"; exit 1; }

work=$(mktemp -d)
socket="navhint-test-$$"
t() { tmux -L "$socket" "$@"; }
cleanup() { t kill-server 2>/dev/null; sleep 0.2; rm -rf "$work" 2>/dev/null; }
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
  t has-session 2>/dev/null || { echo "the tmux session has ended: giving up"; exit 1; }
}

banner1='Use ↑ ↓ → ← para navegar y <Esc> para empezar │'
banner2='──────────────────────────────────────────────┘'

row() { t capture-pane -p | sed -n "${1}p"; }
show() { echo "--- pane:"; t capture-pane -p; echo "---"; }
cursor() { t display -p '#{cursor_x},#{cursor_y}'; }

# Waits until the pane shows the text (grep -F), at most $2 seconds (default 5).
wait_for() {
  local tries=$(( ${2:-5} * 20 ))
  for _ in $(seq "$tries"); do
    t capture-pane -p | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  return 1
}
# Waits until row $1 starts with the text, at most $3 seconds.
wait_row() {
  local tries=$(( ${3:-5} * 20 ))
  for _ in $(seq "$tries"); do
    case "$(row "$1")" in "$2"*) return 0 ;; esac
    sleep 0.05
  done
  return 1
}
# Milliseconds since the epoch.
now_ms() { date +%s%3N; }

seq 1 40 | sed 's/^/line /' > "$work/lines.txt"

# An outer shell that starts navhint and checks what it leaves behind.
t -f /dev/null new-session -d -x 80 -y 25 \
  "cd '$work' && env -i HOME='$work' PATH=/usr/bin:/bin TERM=tmux-256color PS1='OUTER> ' bash --norc --noprofile -i"
t set-option -g status off
wait_for "OUTER>" || { echo "the outer shell did not start"; exit 1; }

start_navhint() {
  t send-keys "clear; stty -a > before.txt; env SHELL=/bin/sh PS1='N> ' '$navhint'; echo NAVHINT_EXIT=\$?; stty -a > after.txt" Enter
}
# Leaves navhint with `exit` and checks the status and the terminal modes.
end_navhint() {
  t send-keys "exit" Enter
  wait_for "NAVHINT_EXIT=" || { fail "$1: navhint did not end"; show; return; }
  wait_for "NAVHINT_EXIT=0" 1 || { fail "$1: exit status is not 0"; show; }
  sleep 0.3
  cmp -s "$work/before.txt" "$work/after.txt" || { fail "$1: stty -a differs afterwards"; diff "$work/before.txt" "$work/after.txt"; }
}

# --- Run 1: drawing, arrows, Esc -----------------------------------------
start_navhint
t0=$(now_ms)
wait_row 1 "$banner1" 3 || { fail "no banner on row 1"; show; }
t1=$(now_ms)
echo "banner shown $((t1 - t0)) ms after start"
[ "$(row 2)" = "$banner2" ] || { fail "row 2 is not the banner's line"; show; }
t send-keys "echo; echo; echo mark\$((6*7))" Enter
wait_for "mark42" || fail "the shell does not answer"

# A program prints into row 1 (and beyond column 47), then waits.
t send-keys "clear; printf '\\033[1;1HOVERWRITTEN\\033[1;50HKEEP\\033[1;12H'; sleep 3" Enter
sleep 0.4
r1=$(row 1)
case "$r1" in "$banner1"*) ;; *) fail "text printed into row 1 was not overwritten: $r1" ;; esac
[ "${r1:49:4}" = "KEEP" ] || fail "columns 48-80 were touched: '$r1'"
[ "$(cursor)" = "11,0" ] || fail "cursor not put back: $(cursor), want 11,0"
sleep 3

# Arrows and a function key leave the banner on: it comes back after clear.
t send-keys Up Down Left Right F1 C-c
sleep 0.2
t send-keys "clear" Enter
sleep 0.5
wait_row 1 "$banner1" 1 || { fail "the banner stopped after arrows"; show; }

# Esc stops it; the last banner stays until the screen is cleared. The
# prompt is moved below the banner first, so the shell writes elsewhere.
t send-keys "echo; echo; echo" Enter
sleep 0.3
t send-keys Escape
sleep 0.3
t send-keys C-c
sleep 0.3
[ "$(row 1)" = "$banner1" ] && [ "$(row 2)" = "$banner2" ] || { fail "the banner did not stay after Esc"; show; }
t send-keys "clear" Enter
sleep 0.8
case "$(row 1)" in "$banner1"*) fail "the banner came back after Esc"; show ;; esac
case "$(row 1)" in "N>"*) ;; *) fail "row 1 after clear is not the prompt: $(row 1)"; show ;; esac

# A full-screen program: its rows 3 on show, and keys reach it.
t send-keys "less lines.txt" Enter
wait_for "line 3" || fail "less did not start"
t send-keys Down
wait_row 3 "line 4" 2 || { fail "Down did not reach less"; show; }
t send-keys q
sleep 0.3
end_navhint "run 1"

# --- Run 2: Ctrl+[ and a nested copy ---------------------------------------
start_navhint
wait_row 1 "$banner1" 3 || { fail "run 2: no banner"; show; }
t send-keys "clear; env SHELL=/bin/sh PS1='NESTED> ' '$navhint'" Enter
sleep 0.5
t send-keys "echo; echo; echo level=\$NAVHINT_LEVEL" Enter
wait_for "level=2" || { fail "the nested copy did not start (NAVHINT_LEVEL=2)"; show; }
wait_row 1 "$banner1" 1 || { fail "no banner with two copies"; show; }
t send-keys C-[
sleep 0.3
t send-keys C-c
sleep 0.3
t send-keys "clear" Enter
sleep 0.8
case "$(row 1)" in "NESTED>"*) ;; *) fail "Ctrl+[ did not stop both copies: $(row 1)"; show ;; esac
t send-keys "exit" Enter
wait_for "N>" || fail "the nested copy did not end"
end_navhint "run 2"

# --- Run 3: output and sizes that broke the screen model, and a stop --------
start_navhint
wait_row 1 "$banner1" 3 || { fail "run 3: no banner"; show; }
# The terminal grows by one row, then shrinks under a scroll region with the
# cursor in it and lines are fed.
t resize-window -x 80 -y 26
sleep 0.3
t send-keys "clear; printf '\\033[10;20r\\033[15H'" Enter
sleep 0.3
t resize-window -x 80 -y 8
sleep 0.3
t send-keys "seq 1 30; echo" Enter
sleep 0.3
t resize-window -x 80 -y 25
sleep 0.3
# A C1 control on the banner's rows, cut after its lead byte; a repeat; a
# CSI sequence of 40 arguments; repeats of a wide character at the margin.
t send-keys "clear; printf '\\033[H\\302'; sleep 0.2; printf '\\224'; sleep 0.2; printf '\\033[1;1H\\302\\200\\033[b'; sleep 0.2; printf '\\033[1'; printf ';1%.0s' \$(seq 40); printf 'm'; printf '\\033[5;78H\\344\\270\\226\\033[b\\033[b'; sleep 0.2; echo; echo; echo alive=\$NAVHINT_LEVEL" Enter
wait_for "alive=1" 5 || { fail "navhint died on a resize or a C1 control"; show; }
# A PM string ended by the 8-bit ST, then a repeat of a wide character; a
# status request for a setting the model does not know, whose answer ("not
# a valid request") the program reads back.
t send-keys "clear; printf '\\033^67\\234\\346\\274\\242\\033[116b'; sleep 0.2; stty -icanon -echo min 0 time 10; printf '\\033P\$qzz\\033\\\\'; dd bs=7 count=1 2>/dev/null | od -An -tx1 > reply.txt; stty icanon echo; echo; echo; echo strings=\$NAVHINT_LEVEL" Enter
wait_for "strings=1" 5 || { fail "navhint died on a string ended by an 8-bit ST or on a status request"; show; }
reply=$(tr -s ' \n' ' ' < "$work/reply.txt")
[ "$reply" = " 1b 50 30 24 72 1b 5c " ] || fail "the status request was answered '$reply', want DCS 0 \$ r ST"
wait_row 1 "$banner1" 2 || { fail "run 3: no banner after the resizes"; show; }
# Stopped from outside: the terminal is as before while it is stopped, and
# `fg` brings navhint back with its banner.
t send-keys 'kill -TSTP $PPID' Enter
wait_for "Stopped" 5 || { fail "navhint was not stopped by SIGTSTP"; show; }
# (The rest of the outer command line went on when it stopped.)
t send-keys "clear; stty -a > stopped.txt; fg; echo NAVHINT_EXIT=\$?; stty -a > after.txt" Enter
wait_row 1 "$banner1" 3 || { fail "no banner after fg"; show; }
cmp -s "$work/before.txt" "$work/stopped.txt" || { fail "the terminal is not restored while navhint is stopped"; diff "$work/before.txt" "$work/stopped.txt"; }
t send-keys "echo; echo; echo back=\$NAVHINT_LEVEL" Enter
wait_for "back=1" 3 || { fail "the shell does not answer after fg"; show; }
end_navhint "run 3"

[ "$failures" -eq 0 ] && echo "navhint in tmux: all checks passed"
exit $((failures > 0))
