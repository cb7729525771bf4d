#!/bin/bash
# After an exercise's title screen the page is on the terminal, whatever the
# moment Enter is pressed during the animation: the real tutor in an 80x25
# tmux pane (default TERM), the two Enter presses made after each delay of a
# table, each followed by a check of the pane: the exercise page's text, no
# block symbols, the cursor at the first blank. F3 with "Paused.Dat" brings
# the same title screen back for the next delay. With exercise 1, the
# welcome too: two presses after each delay lead to the instructions, and
# no further.
# Usage: title_enter_timing.sh TUTOR COURSE_DIR EXERCISE(1-12)
set -u
export LC_ALL=C.UTF-8  # the pane's characters, not its bytes, are counted
tutor=${1:?usage}; course=${2:?usage}; exercise=${3:?usage}
command -v tmux >/dev/null || { echo "FAIL: tmux missing (scripts/install-deps.sh installs it): this test cannot run"; exit 1; }
work=$(mktemp -d)
cp -r "$course" "$work/course"
printf "\\x$(printf %02x $((exercise - 1)))" >"$work/course/Paused.Dat"
socket="grafolin-enter$$"
t() { tmux -L "$socket" "$@"; }
cleanup() { t kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

t -f /dev/null new-session -d -x 80 -y 25 -c "$work/course" "'$tutor' --display=terminal; sleep 30"
t set-option -g status off

# Waits until the pane shows the text, at most $2 seconds (default 20).
wait_for() {
  local tries=$(( ${2:-20} * 10 ))
  for _ in $(seq "$tries"); do
    t capture-pane -p | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
at_page() { t capture-pane -p | grep -qF "F2 Graba"; }

# The welcome (two Enter), the instructions (one), then each title screen
# is ended by two Enter presses until the page shows.
enter_until_page() {
  for _ in $(seq 40); do
    at_page && return 0
    t send-keys Enter
    sleep 0.4
  done
  return 1
}
enter_until_page || { echo "FAIL: never reached exercise 1's page"; t capture-pane -p; exit 1; }
sleep 1
if [ "$exercise" != 1 ]; then
  t send-keys F3
  wait_for "Ejercicio # $exercise " 40 || true
fi

failures=0
# Seconds after the title screen appears, and the gap between the two presses.
cases="0 0.1|0.3 0.05|1 0.2|1.5 0.1|2 0.5|3 0.1|3 0.3|3.5 0.02|5 0.1|7 1|10 0.1"
IFS='|' read -ra table <<<"$cases"
for row in "${table[@]}"; do
  read -r delay gap <<<"$row"
  # From the page, F3 brings this exercise's title screen back.
  wait_for "F2 Graba" 40 || { echo "FAIL: no page before delay $delay"; failures=$((failures + 1)); break; }
  t send-keys F3
  for _ in $(seq 100); do at_page || break; sleep 0.02; done
  sleep "$delay"
  t send-keys Enter
  sleep "$gap"
  t send-keys Enter
  # The page comes at the second press, and stays: checked once it showed
  # and again after. Left to itself the scattering would last half a minute.
  if ! wait_for "F2 Graba" 10; then
    echo "FAIL: delay $delay, gap $gap: the page did not follow the second press"; t capture-pane -p
    failures=$((failures + 1)); continue
  fi
  sleep 1.5
  pane=$(t capture-pane -p)
  IFS=, read -r cx cy <<<"$(t display -p '#{cursor_x},#{cursor_y}')"
  line=$(sed -n "$((cy + 1))p" <<<"$pane")
  under=${line:cx:1}
  problems=""
  grep -qF "F2 Graba" <<<"$pane" || problems+=" no page text;"
  grep -qF "Ejercicio # $exercise " <<<"$pane" || problems+=" not exercise $exercise;"
  grep -q '[▀▄▌▐█▖▗▘▝▙▛▜▟▚▞━┃]' <<<"$pane" && problems+=" block symbols left;"
  # Rows 5 to 22 hold the exercise's text; exercise 1's blanks are "_"
  # (exercise 9's are letters, told by their colours only).
  { [ "$cy" -ge 4 ] && [ "$cy" -le 21 ]; } || problems+=" cursor at row $((cy + 1));"
  if [ "$exercise" = 1 ] && [ "$under" != "_" ]; then problems+=" cursor not on a blank ('$under');"; fi
  if [ -n "$problems" ]; then
    echo "FAIL: delay $delay, gap $gap:$problems"; echo "$pane"
    failures=$((failures + 1))
  else
    echo "ok: delay $delay, gap $gap: page shown, cursor at column $((cx + 1)), row $((cy + 1))"
  fi
done

# The welcome, with exercise 1: two presses after each delay of a table lead
# to the instructions, which then stay (a press too many would end them).
welcome=0
if [ "$exercise" = 1 ]; then
  for row in "0.2 0.05" "1 0.2" "3 0" "3 0.1" "5 1"; do
    read -r delay gap <<<"$row"
    welcome=$((welcome + 1))
    t respawn-pane -k -c "$work/course" "'$tutor' --display=terminal; sleep 30"
    wait_for "Presione <Enter> 2 veces" 20 || { echo "FAIL: welcome $row: no welcome"; failures=$((failures + 1)); continue; }
    sleep "$delay"
    t send-keys Enter
    sleep "$gap"
    t send-keys Enter
    if wait_for "Enseguida usted deber" 10 && sleep 1.5 && t capture-pane -p | grep -qF "Enseguida usted deber"; then
      echo "ok: welcome after $delay s, gap $gap: the instructions, and they stay"
    else
      echo "FAIL: welcome after $delay s, gap $gap: not at the instructions"; t capture-pane -p
      failures=$((failures + 1))
    fi
  done
fi
[ "$failures" -eq 0 ] || { echo "$failures of $((${#table[@]} + welcome)) cases failed"; exit 1; }
echo "exercise $exercise: the page follows its title screen at every delay"
