#!/usr/bin/env bash
# make install DESTDIR=...: what lands in bin, share/grafolin, the man pages
# (checked against --help), the docs and the desktop entry; then the
# installed tutor's first start in an empty HOME.
# Usage: install_layout.sh BUILD_DIR WITH_NAVHINT(0|1)
set -eu
build=$1
with_navhint=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/install_common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the Makefile's install target runs, with a staging root.
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log" || {
  cat "$work/install.log" >&2
  fail "cmake --install failed"
}
root=$work/stage/usr

programs=(tutor)
[ "$with_navhint" = 1 ] && programs+=(navhint)
for p in "${programs[@]}"; do
  [ -x "$root/bin/$p" ] || fail "bin/$p missing"
done

# The courses: exactly the build's course folders, less a learner's save;
# the second course is the folder course2 inside the first's.
diff <(cd "$build/course" && (ls -A; echo course2) | grep -vi '^paused\.dat' | sort) <(cd "$root/share/grafolin" && ls -A | sort) ||
  fail "share/grafolin differs from the build's course folder"
diff <(cd "$build/course2" && ls -A | grep -vi '^paused\.dat' | sort) <(cd "$root/share/grafolin/course2" && ls -A | sort) ||
  fail "share/grafolin/course2 differs from the build's second course folder"
for f in "$root/share/grafolin"/*; do
  [ "$(basename "$f")" = course2 ] && continue
  cmp -s "$f" "$build/course/$(basename "$f")" || fail "$(basename "$f") differs from the built one"
done
for f in "$root/share/grafolin/course2"/*; do
  cmp -s "$f" "$build/course2/$(basename "$f")" || fail "course2/$(basename "$f") differs from the built one"
done
[ -s "$root/share/grafolin/GF_EXA.DAT" ] || fail "no exercise catalogue installed"

# Man pages: well-formed, and the tutor's naming every option --help names
# (navhint takes none, and is not started here: it would start a shell).
check_roff() {
  local page=$1 warnings
  [ -f "$page" ] || fail "$page missing"
  command -v groff >/dev/null || fail "groff missing (scripts/install-deps.sh installs it): this test cannot run"
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1) || fail "groff cannot read $page"
  [ -z "$warnings" ] || fail "groff warns about $page: $warnings"
}
page=$root/share/man/man6/tutor.6
check_roff "$page"
options=$("$root/bin/tutor" --help | grep -o -- '^ *--[a-z-]*' | tr -d ' ')
[ -n "$options" ] || fail "tutor --help names no option"
for opt in $options; do
  grep -qF -- "\\fB$(sed 's/-/\\-/g' <<<"$opt")\\fR" "$page" || fail "$page lacks $opt"
done
[ "$(grep -c '^\\fB\\-\\-' "$page")" -eq "$(wc -w <<<"$options")" ] || fail "$page has options --help lacks"
if [ "$with_navhint" = 1 ]; then
  check_roff "$root/share/man/man1/navhint.1"
fi

for doc in HERSHEY-LICENSE FONTS-LICENSE; do
  [ -s "$root/share/doc/grafolin/$doc" ] || fail "share/doc/grafolin/$doc missing"
done

desktop=$root/share/applications/grafolin.desktop
[ -f "$desktop" ] || fail "no desktop entry"
for line in 'Exec=tutor --display=window' 'Terminal=false' 'Categories=Education;Languages;' 'Icon=grafolin'; do
  grep -qxF "$line" "$desktop" || fail "desktop entry lacks '$line'"
done
[ -s "$root/share/icons/hicolor/scalable/apps/grafolin.svg" ] || fail "no icon"
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate missing (scripts/install-deps.sh installs it): this test cannot run"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the entry"

check_first_start "$root" "$build" "$work/run"

# A named learner of the installed tutor: a folder of links of their own,
# where F2 saves, and nothing of theirs in the single learner's folder.
printf 'wait 100000000\nkey Enter\nwait 100000000\nkey F2\nwait 100000000\nkey Enter\n' >"$work/save.txt"
set +e
(cd / && env -u XDG_STATE_HOME HOME="$work/run/home" "$root/bin/tutor" --learner="Ana María" --display=headless \
  --script="$work/save.txt" >"$work/learner.out" 2>&1)
status=$?
set -e
[ "$status" -eq 250 ] || { cat "$work/learner.out" >&2; fail "the named learner's tutor ended with $status"; }
learner="$work/run/home/.local/state/grafolin/learners/Ana María"
[ "$(stat -c %a "$learner")" = 700 ] || fail "$learner has mode $(stat -c %a "$learner")"
for f in "$root/share/grafolin"/*; do
  [ "$(basename "$f")" = course2 ] && continue
  [ "$(readlink "$learner/$(basename "$f")")" = "$(readlink -f "$f")" ] || fail "$learner lacks a link to $f"
done
[ "$(od -An -tu1 "$learner/Paused.Dat" | tr -d ' ')" = 0 ] || fail "F2 saved no exercise 1 in $learner"
[ ! -e "$work/run/home/.local/state/grafolin/Paused.Dat" ] || fail "the named learner saved into the shared folder"
echo "install layout ok"
