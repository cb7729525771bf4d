#!/usr/bin/env bash
# The real tutor started where it cannot show itself or its course is not:
# no terminal and no display (a message and status 69, not a silent end),
# TERM=dumb, a terminal of 40x10 (a notice that is not cut), and the build
# tree's tutor started from another folder (it finds build/course; a copy
# with no course beside it shows the missing file, then a hint on stderr),
# and a FIFO in place of a course file (refused at once, not waited on).
# Usage: tutor_start.sh PATH/TO/build/bin/tutor   (77: no tmux)
set -u
tutor=$(realpath "$1")
command -v tmux >/dev/null 2>&1 || { echo "SKIP: tmux is not installed"; exit 77; }
[ -f "$(dirname "$tutor")/../course/GF_EXA.DAT" ] || { echo "SKIP: the course is not built"; exit 77; }

work=$(mktemp -d)
socket="grafolin-start-$$"
t() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { t kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
mkdir -p "$work/empty"
cd "$work/empty" || exit 1
# No display for the window front end either.
export -n DISPLAY WAYLAND_DISPLAY
unset DISPLAY WAYLAND_DISPLAY

# 1. No terminal, no display, no script: say so, status 69. Run from a
# tmux pane, so that the side not redirected is a terminal.
cat > "$work/no_terminal.sh" <<'RUN'
#!/bin/bash
cd "$2"
"$1" </dev/null 2>"$3/err.stdin"; echo $? >"$3/status.stdin"
echo | "$1" 2>"$3/err.pipe"; echo $? >"$3/status.pipe"
"$1" >"$3/out.stdout" 2>"$3/err.stdout"; echo $? >"$3/status.stdout"
touch "$3/done"
RUN
t new-session -d -s none -x 80 -y 25 "env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color bash '$work/no_terminal.sh' '$tutor' '$work/empty' '$work'; sleep 30"
for _ in $(seq 100); do [ -e "$work/done" ] && break; sleep 0.1; done
for how in stdin pipe stdout; do
  case $how in
    stdout) missing="standard output is not a terminal" ;;
    *) missing="standard input is not a terminal" ;;
  esac
  status=$(cat "$work/status.$how" 2>/dev/null)
  [ "$status" = 69 ] || fail "$how: status '$status', not 69"
  grep -q "$missing" "$work/err.$how" 2>/dev/null || fail "$how: not said that $missing: $(cat "$work/err.$how" 2>/dev/null)"
  grep -q -- "--script=FILE" "$work/err.$how" 2>/dev/null || fail "$how: no word of how to run it"
  [ -s "$work/out.$how" ] && [ $how = stdout ] && fail "$how: wrote to standard output: $(head -c 200 "$work/out.$how" | cat -v)"
done
# A script still runs it headless without a terminal.
printf 'key Enter\n' > "$work/script"
"$tutor" --script="$work/script" </dev/null >/dev/null 2>&1
[ $? = 250 ] || fail "with a script: not the headless run's status 250"

# 2. Started from a folder without the course: the welcome shows.
"$tutor" --display=headless --script="$work/script" --dump="$work/dump1" >/dev/null 2>"$work/err"
grep -q "graphics 1" "$work/dump1/00001.txt" 2>/dev/null ||
  fail "from another folder: the welcome did not show: $(sed -n 13,14p "$work/dump1/00001.txt" 2>/dev/null) $(cat "$work/err")"
# A tutor with no course beside it: the missing file, then a hint.
mkdir -p "$work/lone/bin"
cp "$tutor" "$work/lone/bin/tutor"
"$work/lone/bin/tutor" --display=headless --script="$work/script" --dump="$work/dump2" >/dev/null 2>"$work/err"
status=$?
[ "$status" = 0 ] || fail "no course: status $status"
grep -q "Archivo NO existe" "$work/dump2/00001.txt" 2>/dev/null || fail "no course: no dialog"
grep -q "ATT.BGI is missing: $work/empty" "$work/err" || fail "no course: no hint on stderr: $(cat "$work/err")"

# A FIFO in place of a course file is refused as a missing file, at once:
# opening it to read would wait for a writer for good.
cp -r "$(dirname "$tutor")/../course" "$work/fifo"
rm "$work/fifo/GF_EXA.DAT"
mkfifo "$work/fifo/GF_EXA.DAT"
(cd "$work/fifo" && timeout 20 "$tutor" --display=headless --script="$work/script" --dump="$work/dump3" >/dev/null 2>&1)
status=$?
[ "$status" = 0 ] || fail "FIFO course file: status $status (124: it hung)"
grep -q "GF_EXA.DAT" "$work/dump3/00001.txt" 2>/dev/null || fail "FIFO course file: not reported as missing"

# 3. In tmux: TERM=dumb, then a 40x10 terminal.
t new-session -d -s dumb -x 80 -y 25 "cd '$work/empty'; TERM=dumb '$tutor' 2>'$work/err'; echo \"status \$?\" > '$work/status'; sleep 30"
for _ in $(seq 100); do [ -s "$work/status" ] && break; sleep 0.1; done
grep -q "status 69" "$work/status" 2>/dev/null || fail "TERM=dumb: $(cat "$work/status" 2>/dev/null)"
grep -q "cannot move its cursor" "$work/err" || fail "TERM=dumb: no reason given: $(cat "$work/err")"
grep -q -- "--script=FILE" "$work/err" || fail "TERM=dumb: no word of how to run it"

t set-option -g status off
t new-session -d -s small -x 40 -y 10 "cd '$work/empty'; TERM=tmux-256color '$tutor'; sleep 30"
notice=""
for _ in $(seq 100); do
  notice=$(t capture-pane -t small -p | tr '\n' ' ' | tr -s ' ')
  case $notice in *"40x10"*"por favor."*) break ;; esac
  sleep 0.1
done
for part in "The terminal is 40x10: Grafolin needs 80x25." "Please make it larger." \
            "La terminal mide 40x10: Grafolin necesita 80x25." "Agrándela, por favor."; do
  case $notice in *"$part"*) ;; *) fail "40x10: the notice lacks '$part': $notice" ;; esac
done

if [ "$failures" -eq 0 ]; then
  echo "tutor start: no terminal, TERM=dumb, 40x10, another folder, a FIFO: all said and found"
  exit 0
fi
exit 1
