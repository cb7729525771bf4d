#!/usr/bin/env bash
# A text page in a terminal larger than 80x25 (tmux panes of 100x35 and
# 121x40) stands centred: the 80x25 page as an 80x25 pane shows it, colours
# and cursor included, with blank margins around it; after the goodbye the
# prompt comes below the page.
# Usage: text_page_centred.sh PATH/TO/pc_demo
set -u
demo=$(realpath "$1")
command -v tmux >/dev/null 2>&1 || { echo "FAIL: tmux is not installed (scripts/install-deps.sh installs it)"; exit 1; }
work=$(mktemp -d)
socket="grafolin-centre-$$"
t() { tmux -L "$socket" "$@"; }
cleanup() { t kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The demo's page in a pane of $1 x $2: its colour capture in $work/$1x$2,
# the cursor in $work/$1x$2.cursor.
show_in() {
  t -f /dev/null new-session -d -s "s$1" -x "$1" -y "$2" \
    "cd '$work' && env -i HOME='$work' PATH=/usr/bin:/bin TERM=tmux-256color COLORTERM=truecolor PS1='PROMPT> ' bash --norc --noprofile -i"
  t set-option -g status off
  t send-keys -t "s$1" "clear; '$demo'" Enter
  for _ in $(seq 100); do t capture-pane -t "s$1" -p | grep -q "pulse una tecla" && break; sleep 0.1; done
  sleep 0.3
  t capture-pane -t "s$1" -p -e >"$work/$1x$2"
  t display -t "s$1" -p '#{cursor_x},#{cursor_y}' >"$work/$1x$2.cursor"
}

show_in 80 25
grep -q "pulse una tecla" "$work/80x25" || { echo "the demo did not show its page"; cat "$work/80x25"; exit 1; }
for size in 100x35 121x40; do
  cols=${size%x*} rows=${size#*x}
  left=$(( (cols - 80) / 2 )) top=$(( (rows - 25) / 2 ))
  show_in "$cols" "$rows"
  # The page's rows, cut out of the larger pane, are those of the 80x25 one.
  plain=$(t capture-pane -t "s$cols" -p)
  page=$(sed -n "$((top + 1)),$((top + 25))p" <<<"$plain" | cut -c"$((left + 1))-$((left + 80))")
  want=$(t capture-pane -t s80 -p | sed -n 1,25p)
  [ "$page" = "$want" ] || { fail "$size: the page is not at column $left, row $top"; echo "$plain"; }
  # The margins stay blank.
  margins=$( { sed -n "1,${top}p" <<<"$plain"; sed -n "$((top + 26)),\$p" <<<"$plain";
               sed -n "$((top + 1)),$((top + 25))p" <<<"$plain" | cut -c"1-$left"; } | tr -d ' \n')
  [ -z "$margins" ] || fail "$size: something in the margins: '$margins'"
  # The page's colours: the first row's background as at 80x25.
  grep -q "$(sed -n 1p "$work/80x25" | grep -o '48;2;[0-9;]*' | head -1)" <(sed -n "$((top + 1))p" "$work/$size") ||
    fail "$size: the page's colours differ"
  IFS=, read -r x y <"$work/80x25.cursor"
  [ "$(cat "$work/$size.cursor")" = "$((x + left)),$((y + top))" ] ||
    fail "$size: cursor at $(cat "$work/$size.cursor"), not $((x + left)),$((y + top))"
done

# The goodbye, then the prompt below the page in the largest pane.
t send-keys -t s121 Escape
for _ in $(seq 100); do t capture-pane -t s121 -p | grep -q "PROMPT>" && break; sleep 0.1; done
prompt_row=$(t capture-pane -t s121 -p | grep -n "PROMPT>" | tail -1 | cut -d: -f1)
goodbye_row=$(t capture-pane -t s121 -p | grep -n "Gracias por usar" | head -1 | cut -d: -f1)
[ -n "$goodbye_row" ] && [ "$goodbye_row" -gt 7 ] || fail "the goodbye is not centred (row '${goodbye_row}')"
[ -n "$prompt_row" ] && [ -n "$goodbye_row" ] && [ "$prompt_row" -gt "$goodbye_row" ] ||
  fail "the prompt (row '${prompt_row}') is not below the goodbye"

[ "$failures" -eq 0 ] && echo "text pages stand centred"
exit $((failures > 0))
