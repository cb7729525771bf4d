# Sourced by the scripts that need an X server: start_xvfb WORK [SIZE]
# starts a private Xvfb on a display it picks itself (-displayfd), puts its
# pid in XVFB_PID and exports DISPLAY. When Xvfb is missing or does not
# come up it says so and returns 1; the caller kills XVFB_PID at its end.
XVFB_PID=""
start_xvfb() {
  local work=$1 size=${2:-1280x1024}
  command -v Xvfb >/dev/null || { echo "FAIL: Xvfb missing (scripts/install-deps.sh installs it): this test cannot run"; return 1; }
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || { echo "FAIL: Xvfb did not start: this test cannot run"; cat "$work/xvfb.log"; return 1; }
  export DISPLAY=":$(cat "$work/display")"
}

# xvfb_session [SIZE]: the usual frame of a window test: a fresh folder in
# `work`, a private Xvfb, and at exit the program under test (its pid in
# `app`, when set) and Xvfb killed and the folder removed.
app=""
xvfb_session() {
  work=$(mktemp -d)
  trap xvfb_session_end EXIT
  start_xvfb "$work" "$@"
}
xvfb_session_end() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
