#!/bin/bash
# The words of the graphic screens, read back from an 80x25 tmux pane with
# the default TERM (block symbols with real text): the welcome, the
# instructions, exercise 1's title screen with the letters of its circles,
# the review's picture screen and the stage-end screen, reached by answering
# exercise 1 (once with its last answer wrong, once all right; the answers come
# from the course's catalogue through course_replay_script); and the welcome
# in symbols where sixel is asked for but libchafa cannot be opened.
# Usage: graphic_screens_text.sh TUTOR COURSE_DIR COURSE_REPLAY_SCRIPT
set -u
export LC_ALL=C.UTF-8
tutor=${1:?usage}; course=${2:?usage}; maker=${3:?usage}
command -v tmux >/dev/null || { echo "FAIL: tmux missing (scripts/install-deps.sh installs it): this test cannot run"; exit 1; }
work=$(mktemp -d)
cp -r "$course" "$work/course"
rm -f "$work/course/Paused.Dat"
socket="grafolin-words$$"
t() { tmux -L "$socket" "$@"; }
cleanup() { t kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; t capture-pane -p; failures=$((failures + 1)); }

# Exercise 1's keys: what the script types from the first answer to the last
# Esc before the grade.
"$maker" "$work/course" >"$work/script" || { echo "FAIL: no key script"; exit 1; }
awk '/^keys |^key /' "$work/script" | sed -n '2,$p' | awk '
  /^key Esc/ { print; esc = 1; next }
  esc && /^key Enter/ { exit }
  { esc = 0; print }' >"$work/ex1"
grep -q '^keys' "$work/ex1" || { echo "FAIL: no answers for exercise 1"; exit 1; }

# Waits until the pane matches the extended regular expression, at most $2 s.
wait_for() {
  for _ in $(seq $(( ${2:-20} * 10 ))); do
    t capture-pane -p | grep -qE -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
# Each line must be in the pane, as text. A title screen's circles pass over
# its lines while they move, so the pane is read again for a few seconds
# until every line stands clear at once.
expect_lines() {
  local what=$1; shift
  local pane missing
  for _ in $(seq 50); do
    pane=$(t capture-pane -p)
    missing=""
    for line in "$@"; do
      grep -qE -- "$line" <<<"$pane" || { missing=$line; break; }
    done
    [ -z "$missing" ] && return 0
    sleep 0.1
  done
  fail "$what: \"$missing\" is not in the pane"
}

# Vowels with or without their accent.
a='[aá]' e='[eé]' i='[ií]' o='[oó]' u='[uú]'

run() {  # $1: "wrong" to answer the first blank wrong
  t -f /dev/null new-session -d -x 80 -y 25 -c "$work/course" "'$tutor' --display=terminal; sleep 60"
  t set-option -g status off
  wait_for "Bienvenidos a" 10 || fail "the welcome does not say Bienvenidos a"
  expect_lines "welcome" "Bienvenidos a" "Grafolin" "Presione <Enter> 2 veces"
  t send-keys Enter; sleep 0.3; t send-keys Enter
  wait_for "contestar los ejercicios" 40 || fail "no instructions"
  expect_lines "instructions" "Enseguida usted deber$a" "contestar los ejercicios siguientes" \
    "usando las LETRAS que se indican" "dentro de los c${i}rculos;" "para cada etapa\." "presione <Enter>"
  t send-keys Enter
  wait_for "Conteste el siguiente ejercicio" 20 || fail "no title screen for exercise 1"
  expect_lines "title screen" "Conteste el siguiente ejercicio" "usando: " "seg${u}n convenga" \
    "Presione 2 veces <Enter> [Cc]uando ${e}st${e} listo"
  # The letters of the circles, each a character of its own beside the
  # message's lines.
  pane=$(t capture-pane -p | grep -v "usando")
  for letter in B V; do
    grep -qE "(^|[^A-Za-z])$letter([^A-Za-z]|$)" <<<"$pane" || fail "title screen: no circle with $letter"
  done
  t send-keys Enter; sleep 0.3; t send-keys Enter
  wait_for "F2 Graba" 40 || fail "no page"
  # An answer this soon after the title screen would count as its second
  # press and be dropped.
  sleep 1.5
  # The wrong answer is the last, so that nothing it sets off can meet a
  # later key.
  last=$(grep -c '^keys' "$work/ex1")
  n=0
  while read -r kind arg; do
    # A wrong answer sounds and a new page is drawn before the next key
    # counts: the keys wait for them.
    pause=0.1
    if [ "$kind" = keys ]; then
      n=$((n + 1))
      if [ "$1" = wrong ] && [ "$n" = "$last" ]; then
        arg=$([ "$arg" = b ] && echo v || echo b)
        pause=2
      fi
      t send-keys -l "$arg"
    elif [ "$arg" = Esc ]; then
      # No correction: once the question is there (it drops keys typed
      # before it), and the next page follows.
      wait_for "corregir" 10 || fail "no question after a page"
      t send-keys Escape
      pause=1.5
    else
      t send-keys "$arg"
    fi
    sleep "$pause"
  done <"$work/ex1"
  wait_for "Presione <Enter> +(para continuar|◄)" 30 || fail "no grade"
  t send-keys Enter
}

# Sixel asked for where libchafa cannot be opened: block symbols with text.
t -f /dev/null new-session -d -x 80 -y 25 -c "$work/course" \
  "GRAFOLIN_CHAFA_LIBRARY=libgrafolin-no-such.so.0 '$tutor' --display=terminal --graphics=sixel; sleep 60"
wait_for "Bienvenidos a" 10 || fail "without libchafa the welcome is not shown in symbols"
t kill-server 2>/dev/null
sleep 0.3

run wrong
# The choice of seeing the rules, then the picture that comments the grade.
wait_for "Reglas" 20 && t send-keys Enter
if wait_for "superior a 85" 20; then
  expect_lines "review picture" "Su calificaci${o}n es superior a 85" "lo felicito\. Se nota su esfuerzo\." \
    "Presione <Enter>"
else
  fail "no review picture"
fi
t kill-server 2>/dev/null
sleep 0.5

run right
if wait_for "Felicidades" 20; then
  expect_lines "stage end" "Felicidades\." "Ha terminado la" "etapa de las letras:" "B, V" "Presione <Enter>"
else
  fail "no stage-end screen"
fi
[ "$failures" -eq 0 ] || exit 1
echo "every graphic screen shows its words as text"
