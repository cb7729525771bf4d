#!/usr/bin/env bash
# The programs without SDL2: nothing of it is linked, --help and --version
# load nothing, and where it cannot be loaded (a preloaded loader that does
# not find it) the window is refused in one line and the terminal runs with a
# silent speaker, said in one line once the terminal is handed back.
# Usage: without_sdl.sh TUTOR PC_DEMO NO_SDL_PRELOAD
set -u
tutor=$(realpath "$1"); demo=$(realpath "$2"); shim=$(realpath "$3")
work=$(mktemp -d)
socket="grafolin-nosdl-$$"
cleanup() { tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# The sanitizer build's runtime must otherwise come first.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

# Linked: no SDL2, nor what it pulls in.
linked=$(LD_TRACE_LOADED_OBJECTS=1 "$tutor")
if grep -Ei 'libSDL2|libpulse|libX11|libwayland|libasound' <<<"$linked"; then
  fail "the tutor links SDL2 or its libraries"
fi

# --help and --version open no library at run time.
for option in --help --version; do
  rm -f "$work"/ld.*
  LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" "$tutor" "$option" >/dev/null ||
    fail "$option ended with $?"
  if grep -h 'dlopen\|file=.*SDL' "$work"/ld.* 2>/dev/null | grep -q .; then
    fail "$option loaded a library at run time:"; grep -h 'dlopen' "$work"/ld.* | head -5
  fi
done

# The window asked for without SDL2: one line, status 64.
(cd "$work" && DISPLAY=:99 LD_PRELOAD="$shim" "$tutor" --display=window) >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 64 ] || fail "the window without SDL2 ended with $status, not 64"
[ "$(wc -l <"$work/err")" = 1 ] && grep -q '^tutor: cannot open a window: SDL2 is not installed' "$work/err" ||
  { fail "the window without SDL2 did not say so in one line:"; cat "$work/err"; }

# The terminal without SDL2: a tone is silent, the screen comes, and the
# reason is printed after the program has handed the terminal back.
if command -v tmux >/dev/null; then
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$work" \
    "LD_PRELOAD='$shim' GRAFOLIN_DEMO=tone TERM=tmux-256color '$demo' --display=terminal; echo status=\$?; sleep 30"
  shown=""
  for _ in $(seq 100); do
    tmux -L "$socket" capture-pane -p | grep -q 'Listo' && { shown=1; break; }
    sleep 0.1
  done
  [ -n "$shown" ] || fail "the terminal without SDL2 showed no screen"
  tmux -L "$socket" send-keys x
  for _ in $(seq 50); do
    tmux -L "$socket" capture-pane -p | grep -q 'status=' && break
    sleep 0.1
  done
  pane=$(tmux -L "$socket" capture-pane -p)
  grep -q 'status=0' <<<"$pane" || { fail "the terminal without SDL2 did not end well:"; echo "$pane"; }
  [ "$(grep -c 'pc_demo: ' <<<"$pane")" = 1 ] && grep -q 'pc_demo: no sound: SDL2 is not installed' <<<"$pane" ||
    { fail "the silent speaker was not said in one line:"; echo "$pane"; }
else
  echo "tmux missing: the terminal part is not checked"
  fail "tmux is needed"
fi

[ "$failures" = 0 ] && echo "PASS: without SDL2" || exit 1
