#!/usr/bin/env bash
# The set-up script's decisions, with fake dpkg-query, id, sudo and apt-get on
# a PATH of their own: nothing to do (and no sudo asked); root installs at
# once, in one transaction without recommends; sudo without a password, or
# with one and a terminal to ask on, installs through one sudo; without sudo,
# without a terminal for its password, or for a user sudo refuses, the script
# says once what to run (naming exactly the missing packages) and fails; a
# failed install shows apt's own reason; each goal of the Makefile asks for
# the groups it needs and no more.
# Usage: install_deps.sh SOURCE_DIR
set -u -o pipefail
script=$1/scripts/install-deps.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir "$work/bin" "$work/bin-sudo" "$work/bin-npm"
for tool in env sh dirname; do ln -s "$(command -v $tool)" "$work/bin/$tool"; done
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/bin/bash
# Every package named is installed unless FAKE_MISSING names it.
for p in "$@"; do
  case "$p" in -*) continue ;; esac
  case " $FAKE_MISSING " in *" $p "*) echo "un  $p" ;; *) echo "ii  $p" ;; esac
done
FAKE
cat >"$work/bin/id" <<'FAKE'
#!/bin/bash
echo "$FAKE_UID"
FAKE
cat >"$work/bin/apt-get" <<'FAKE'
#!/bin/bash
echo "apt-get $* (DEBIAN_FRONTEND=$DEBIAN_FRONTEND)" >>"$FAKE_LOG"
if [ -n "$FAKE_APT_FAILS" ] && [ "$2" = install ]; then
  echo "E: Unable to locate package $FAKE_APT_FAILS" >&2
  exit 100
fi
FAKE
cat >"$work/bin-sudo/sudo" <<'FAKE'
#!/bin/bash
# FAKE_SUDO: nopass, password (asked for on a terminal) or denied.
echo "sudo $*" >>"$FAKE_LOG"
if [ "$1" = -n ]; then
  case "$FAKE_SUDO" in
    nopass) exit 0 ;;
    password) echo "sudo: a password is required" >&2; exit 1 ;;
    *) echo "Sorry, user nuevo may not run sudo on host." >&2; exit 1 ;;
  esac
fi
[ "$FAKE_SUDO" = denied ] && { echo "nuevo is not in the sudoers file." >&2; exit 1; }
exec "$@"
FAKE
printf '#!/bin/sh\n' >"$work/bin-npm/npm"
chmod +x "$work"/bin/* "$work"/bin-sudo/* "$work"/bin-npm/*

# name | groups | uid | sudo: none, nopass, password, denied, or npm (none,
# with an npm on the PATH) | terminal | missing | apt fails on | status |
# output wanted (once) | output not wanted | command run (once) | command not run
cases=(
  "all installed|run test|1000|password|yes|||0||||sudo"
  "root|run|0|none|no|make hershey-fonts-data||0|Installing the missing packages: make hershey-fonts-data||apt-get -q install -y --no-install-recommends make hershey-fonts-data|"
  "groups in one transaction|run web|0|none|no|cmake chromium||0|Installing the missing packages: cmake chromium||apt-get -q install -y --no-install-recommends cmake chromium|"
  "no sudo|run|1000|none|no|g++||1|su -c 'apt-get update && apt-get install -y --no-install-recommends g++'|Installing|"
  "no sudo, nothing missing of run|run|1000|none|no|valgrind||0||||"
  "sudo without a password|test|1000|nopass|no|tmux||0|Installing the missing packages: tmux||sudo env DEBIAN_FRONTEND=noninteractive sh -c|"
  "sudo with a password, no terminal|run|1000|password|no|make cmake||1|sudo sh -c 'apt-get update && apt-get install -y --no-install-recommends make cmake'|Installing||sudo env"
  "sudo with a password and a terminal|run|1000|password|yes|cmake||0|Installing the missing packages: cmake||sudo env DEBIAN_FRONTEND=noninteractive sh -c|"
  "a user sudo refuses|run|1000|denied|yes|cmake||1|Ask an administrator to run, as root:|Installing||sudo env"
  "apt's reason shown|run|0|none|no|cmake|cmake|1|E: Unable to locate package cmake||apt-get -q install|"
  "npm wanted without one|web|0|none|no|npm||0|Installing the missing packages: npm||apt-get -q install -y --no-install-recommends npm|"
  "npm on the PATH|web|0|npm|no|npm||0||||apt-get"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name groups uid sudo terminal missing aptfails status want unwanted ran notran <<<"$c"
  path=$work/bin
  case "$sudo" in none) ;; npm) path=$path:$work/bin-npm ;; *) path=$path:$work/bin-sudo ;; esac
  log=$work/log && : >"$log"
  # shellcheck disable=SC2086
  run=(env -i PATH="$path" FAKE_UID="$uid" FAKE_MISSING="$missing" FAKE_LOG="$log" FAKE_SUDO="$sudo"
       FAKE_APT_FAILS="$aptfails" "$BASH" "$script" $groups)
  if [ "$terminal" = yes ]; then
    out=$(script -qec "$(printf '%q ' "${run[@]}") 2>&1" /dev/null | tr -d '\r')
  else
    out=$("${run[@]}" 2>&1 </dev/null)
  fi
  got=$?
  [ "$got" = "$status" ] || fail "$name: status $got, want $status: $out"
  if [ -n "$want" ]; then
    n=$(grep -cF -- "$want" <<<"$out")
    [ "$n" = 1 ] || fail "$name: output says \"$want\" $n times, want once: $out"
  elif [ "$status" = 0 ] && [ -n "$out" ]; then
    fail "$name: output where none was wanted: $out"
  fi
  [ -z "$unwanted" ] || ! grep -qF -- "$unwanted" <<<"$out" || fail "$name: output says \"$unwanted\": $out"
  if [ -n "$ran" ]; then
    n=$(grep -cF -- "$ran" "$log")
    [ "$n" = 1 ] || fail "$name: \"$ran\" run $n times, want once: $(cat "$log")"
  fi
  n=$(grep -c "^apt-get -q install" "$log")
  [ "$n" -le 1 ] || fail "$name: $n apt transactions, want one: $(cat "$log")"
  [ -z "$notran" ] || ! grep -qF -- "$notran" "$log" || fail "$name: \"$notran\" was run: $(cat "$log")"
done

# An unknown group is refused.
out=$(env -i PATH="$work/bin" "$BASH" "$script" run nonesuch 2>&1)
[ $? = 2 ] && grep -q 'no package group "nonesuch"' <<<"$out" || fail "an unknown group: $out"

# The groups the Makefile's goals ask for (the package holds the web page,
# so it brings the web compiler): playing brings no test tools, no
# browser and no web compiler.
goals=(
  "run|run" "run-window|run" "install|run" "web|run web" "package|run web package server"
  "test|run test package server web"
)
for g in "${goals[@]}"; do
  goal=${g%%|*}
  asked=$(make -n -C "$1" "$goal" 2>/dev/null | sed -n 's|^scripts/install-deps.sh *||p' | sed 's/ *$//')
  [ "$asked" = "${g#*|}" ] || fail "make $goal installs the groups \"$asked\", want \"${g#*|}\""
done

[ "$failures" -eq 0 ] && echo "install-deps.sh: all ${#cases[@]} cases passed"
exit $((failures > 0))
