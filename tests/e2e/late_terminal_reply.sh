#!/bin/bash
# Replies of a terminal that come after the tutor stopped waiting for them
# (kitty's graphics reply, a colour report, device attributes, a cursor
# position) are no keys: typed into the pane while the welcome title screen
# shows, they leave it on the screen; Enter then ends it.
# Usage: late_terminal_reply.sh TUTOR COURSE_DIR
set -u
tutor=${1:?usage}; course=${2:?usage}
command -v tmux >/dev/null || { echo "FAIL: tmux missing (scripts/install-deps.sh installs it): this test cannot run"; exit 1; }
work=$(mktemp -d)
cp -r "$course" "$work/course"
t() { tmux -L "grafolin-reply-$$" "$@"; }
cleanup() { t kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

t -f /dev/null new-session -d -x 80 -y 25 -c "$work/course" \
  "env HOME='$work' TERM=tmux-256color COLORTERM=truecolor '$tutor'; sleep 30"
t set-option -g status off
sleep 2.5
# The welcome's words, one of them at least (the turning circles pass over them).
welcome() { t capture-pane -p | grep -qE 'Bienvenidos a|Letra correcta|Enter> 2 veces'; }
welcome || { echo "FAIL: the welcome screen is not shown"; t capture-pane -p; exit 1; }

# ESC _ Gi=31;OK ESC \   ESC ] 11;rgb:0000/0000/0000 BEL   ESC [ ? 62 ; c   ESC [ 12 ; 40 R   ESC P 1 $ r 0 m ESC \
hex() { printf '%s' "$1" | od -An -tx1 | tr -s ' \n' '  '; }
for reply in $'\e_Gi=31;OK\e\\' $'\e]11;rgb:0000/0000/0000\a' $'\e[?62;c' $'\e[12;40R' $'\e P1$r0m\e\\'; do
  # shellcheck disable=SC2046
  t send-keys -H $(hex "${reply/ /}")
done
sleep 1.5
welcome || { echo "FAIL: the replies ended the welcome"; t capture-pane -p; exit 1; }
t send-keys Enter
sleep 0.3
t send-keys Enter
sleep 1.5
welcome && { echo "FAIL: Enter did not end the welcome either"; exit 1; }
echo "late replies left the welcome; Enter ended it"
