#!/bin/bash
# The window where no display answers: with DISPLAY naming a server that is
# not there, or no display at all, the tutor says what is missing and ends
# with status 69 at once, asked for a window or not; SDL's drawing into
# memory is taken only when SDL_VIDEODRIVER names it.
# Usage: window_no_display.sh TUTOR COURSE_DIR
set -u
tutor=${1:?usage}; course=${2:?usage}
# Under the sanitizer build: libdbus's own leak on this way out is not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/lsan_dbus.supp"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A display number with no server: no socket and no lock file.
n=99
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done

fail=0
# DISPLAY ("-" unset), the option, the line expected on standard error.
cases=(
  ":$n|--display=window|cannot open a window: no display answers: \":$n\" (DISPLAY) cannot be reached"
  "-|--display=window|cannot open a window: there is no display (DISPLAY and WAYLAND_DISPLAY are unset)"
  ":$n||cannot open a window: no display answers: \":$n\" (DISPLAY) cannot be reached"
)
for c in "${cases[@]}"; do
  IFS='|' read -r display option expected <<<"$c"
  if [ "$display" = - ]; then set -- -u DISPLAY; else set -- DISPLAY="$display"; fi
  (cd "$course" && exec env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" XDG_RUNTIME_DIR= timeout 10 "$tutor" $option) \
    </dev/null >"$work/out" 2>"$work/err"
  rc=$?
  if [ "$rc" -ne 69 ]; then
    echo "FAIL: DISPLAY=$display $option: status $rc, expected 69 (124: still running after 10 s)"; fail=1
  fi
  grep -qF "tutor: $expected" "$work/err" || { echo "FAIL: DISPLAY=$display $option: no '$expected' in:"; cat "$work/err"; fail=1; }
  if grep -q XDG_RUNTIME_DIR "$work/err"; then echo "FAIL: SDL's probes reached standard error:"; cat "$work/err"; fail=1; fi
done

# Named, the offscreen driver is taken: the tutor runs (and is ended here).
(cd "$course" && exec env DISPLAY=":$n" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 2 "$tutor" --display=window) \
  </dev/null >/dev/null 2>"$work/err"
rc=$?
[ "$rc" -eq 124 ] || { echo "FAIL: with SDL_VIDEODRIVER=offscreen the window ended with status $rc:"; cat "$work/err"; fail=1; }

[ "$fail" -eq 0 ] && echo "no display: status 69 and what is missing, in every case"
exit "$fail"
