#!/usr/bin/env bash
# The programs without SDL2: nothing of it is linked, --help and --version
# load nothing, and where it cannot be loaded (a preloaded loader that does
# not find it) the window is refused in one line; the terminal's tone plays
# through ALSA (its file device, into a raw file checked for frequency and
# length), and where ALSA has no device, or is not installed either, the
# speaker is silent, said in one line once the terminal is handed back; a
# libasound that lacks a function is said as such.
# Usage: without_sdl.sh TUTOR PC_DEMO NO_SDL_PRELOAD OLD_ALSA
set -u
tutor=$(realpath "$1"); demo=$(realpath "$2"); shim=$(realpath "$3"); old_alsa=$(realpath "$4")
work=$(mktemp -d)
socket="grafolin-nosdl-$$"
cleanup() {
  for n in $(seq "${runs:-0}"); do tmux -L "$socket-$n" kill-server 2>/dev/null; done
  rm -rf "$work"
}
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

# The terminal without SDL2: pc_demo sounds 440 Hz for 50 ms before its
# screen; a key ends it. The pane after the program ended goes to $pane.
# Usage: run_demo ALSA_CONFIG [ENVIRONMENT...]
runs=0
run_demo() {
  local config=$1; shift
  runs=$((runs + 1))
  local server="$socket-$runs"
  tmux -L "$server" -f /dev/null new-session -d -x 80 -y 25 -c "$work" \
    "env $* ALSA_CONFIG_PATH='$config' LD_PRELOAD='$shim' GRAFOLIN_DEMO=tone TERM=tmux-256color '$demo' --display=terminal; echo status=\$?; sleep 30"
  local shown=""
  for _ in $(seq 100); do
    tmux -L "$server" capture-pane -p | grep -q 'Listo' && { shown=1; break; }
    sleep 0.1
  done
  [ -n "$shown" ] || fail "the terminal without SDL2 showed no screen ($*)"
  tmux -L "$server" send-keys x
  for _ in $(seq 50); do
    tmux -L "$server" capture-pane -p | grep -q 'status=' && break
    sleep 0.1
  done
  pane=$(tmux -L "$server" capture-pane -p)
  tmux -L "$server" kill-server 2>/dev/null
}

if command -v tmux >/dev/null; then
  # ALSA's file device: what is played is written to a raw file.
  printf 'pcm.!default { type file slave.pcm "sink" file "%s" format "raw" }\npcm.sink { type null }\n' \
    "$work/tone.raw" >"$work/file.conf"
  printf 'pcm.!default { type hw card 99 }\n' >"$work/none.conf"

  run_demo "$work/file.conf"
  grep -q 'status=0' <<<"$pane" || { fail "the terminal with ALSA did not end well:"; echo "$pane"; }
  grep -q 'pc_demo: ' <<<"$pane" && { fail "the terminal with ALSA said something:"; echo "$pane"; }
  # One stretch of sound: its length in samples (44100 a second), and its
  # rising edges, which 440 Hz makes one every 100.2 samples.
  read -r tones length edges < <(od -An -v -td2 -w2 "$work/tone.raw" 2>/dev/null | awk '
    { v = $1 + 0
      if (v != 0 && !on) { tones++; n = 0 }
      on = v != 0; if (on) n++
      if (prev < 0 && v > 0) edges++
      prev = v }
    END { print tones + 0, n + 0, edges + 0 }')
  [ "${tones:-0}" = 1 ] || fail "ALSA received ${tones:-no} tones, not one"
  # At least the 50 ms asked for (a late wake-up may make it longer), and
  # 440 Hz within one period.
  [ "${length:-0}" -ge 2204 ] && [ "${length:-0}" -le 22050 ] ||
    fail "the 50 ms tone lasted ${length:-0} samples"
  expected=$(( length * 440 / 44100 ))
  [ "${edges:-0}" -ge $((expected - 1)) ] && [ "${edges:-0}" -le $((expected + 1)) ] ||
    fail "the 440 Hz tone had ${edges:-0} periods in ${length:-0} samples, not about $expected"

  run_demo "$work/none.conf"
  grep -q 'status=0' <<<"$pane" || { fail "the terminal without a device did not end well:"; echo "$pane"; }
  [ "$(grep -c 'pc_demo: ' <<<"$pane")" = 1 ] && grep -q 'pc_demo: no sound device: the speaker is silent' <<<"$pane" ||
    { fail "the silent speaker was not said in one line:"; echo "$pane"; }

  run_demo "$work/file.conf" GRAFOLIN_HIDE_ALSA=1
  grep -q 'status=0' <<<"$pane" || { fail "the terminal without ALSA did not end well:"; echo "$pane"; }
  [ "$(grep -c 'pc_demo: ' <<<"$pane")" = 1 ] && grep -q 'pc_demo: no sound: neither ALSA nor SDL2 is installed' <<<"$pane" ||
    { fail "the missing libraries were not said in one line:"; echo "$pane"; }

  # A libasound that lacks a function the speaker needs.
  run_demo "$work/file.conf" GRAFOLIN_ALSA_LIBRARY="$old_alsa"
  grep -q 'status=0' <<<"$pane" || { fail "the terminal with an old ALSA did not end well:"; echo "$pane"; }
  [ "$(grep -c 'pc_demo: ' <<<"$pane")" = 1 ] &&
    tr -d '\n' <<<"$pane" | grep -q "pc_demo: no sound: ALSA's library is too old (no snd_pcm_set_params), and SDL2 is not installed" ||
    { fail "the old ALSA was not said in one line:"; echo "$pane"; }
else
  echo "tmux missing: the terminal part is not checked"
  fail "tmux is needed"
fi

[ "$failures" = 0 ] && echo "PASS: without SDL2" || exit 1
