# Checks shared by the install tests, sourced by them. Each takes the root of
# an installed tree (the folder holding bin/ and share/).

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The installed tutor started from / in an empty HOME, headless and with no
# keys, must make its per-user folder of links to the installed course and
# show the very first screen the build tree's tutor shows in build/course.
# $1 installed root, $2 build folder, $3 scratch folder.
check_first_start() {
  local root=$1 build=$2 work=$3 status
  mkdir -p "$work/home" "$work/dump-installed" "$work/dump-build"
  set +e
  (cd / && env -u XDG_STATE_HOME HOME="$work/home" "$root/bin/tutor" --display=headless \
    --dump="$work/dump-installed" >"$work/installed.out" 2>&1)
  status=$?
  set -e
  [ "$status" -eq 250 ] || { cat "$work/installed.out" >&2; fail "installed tutor ended with $status, not 250 (waiting for a key)"; }
  local state=$work/home/.local/state/grafolin
  [ -d "$state" ] || fail "no per-user folder $state"
  [ "$(stat -c %a "$state")" = 700 ] || fail "$state has mode $(stat -c %a "$state"), not 700"
  local f name
  for f in "$root/share/grafolin"/*; do
    name=$(basename "$f")
    # The second course's folder is the second course's, not a file of the first.
    [ "$name" = course2 ] && continue
    [ -L "$state/$name" ] || fail "$state/$name is not a link"
    [ "$(readlink "$state/$name")" = "$(readlink -f "$f")" ] || fail "$state/$name points to $(readlink "$state/$name")"
  done
  [ -z "$(find "$root/share/grafolin" -newer "$work/installed.out" -o -iname 'paused.dat')" ] ||
    fail "something was written into share/grafolin"

  mkdir -p "$work/home-build"
  set +e
  (cd "$build/course" && env -u XDG_STATE_HOME HOME="$work/home-build" "$build/bin/tutor" --display=headless \
    --dump="$work/dump-build" >"$work/build.out" 2>&1)
  status=$?
  set -e
  [ "$status" -eq 250 ] || fail "build tree tutor ended with $status"
  [ ! -e "$work/home-build/.local" ] || fail "the build tree's tutor made a per-user folder"
  local first
  first=$(cd "$work/dump-build" && ls | grep '\.txt$' | sort | head -n 1)
  [ -n "$first" ] || fail "no screen dump from the build tree's tutor"
  local dump
  for dump in "$first" "${first%.txt}.png"; do
    [ -e "$work/dump-build/$dump" ] || continue
    cmp -s "$work/dump-build/$dump" "$work/dump-installed/$dump" ||
      fail "the installed tutor's first screen differs from the build tree's ($dump)"
  done
}
