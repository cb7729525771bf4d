#!/usr/bin/env bash
# The set-up script's ways, with fake dpkg-query, id, sudo and apt-get on a
# PATH of their own: nothing to do; root installs at once; a user with sudo
# that needs no password, or with a terminal on which sudo may ask for one,
# installs through sudo; without sudo, or without a terminal for its
# password, the script prints the command to run (the `su -c` form where
# sudo is missing), says nothing of installing, and fails.
# Usage: install_deps.sh SOURCE_DIR
set -u
script=$1/scripts/install-deps.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir "$work/bin" "$work/bin-sudo"
for tool in grep env; do ln -s "$(command -v $tool)" "$work/bin/$tool"; done
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/bin/bash
# Installed unless named in FAKE_MISSING.
for p in $FAKE_MISSING; do [ "$p" = "${!#}" ] && exit 1; done
printf 'install ok installed'
FAKE
cat >"$work/bin/id" <<'FAKE'
#!/bin/bash
echo "$FAKE_UID"
FAKE
cat >"$work/bin/apt-get" <<'FAKE'
#!/bin/bash
echo "apt-get $* (DEBIAN_FRONTEND=$DEBIAN_FRONTEND)" >>"$FAKE_LOG"
FAKE
cat >"$work/bin-sudo/sudo" <<'FAKE'
#!/bin/bash
# -n: succeeds only when FAKE_SUDO_NOPASS is 1; else runs the command.
if [ "$1" = -n ]; then [ "$FAKE_SUDO_NOPASS" = 1 ]; exit; fi
echo "sudo $1" >>"$FAKE_LOG"
exec "$@"
FAKE
chmod +x "$work"/bin/* "$work"/bin-sudo/*

# name | uid | sudo: none, nopass, password | terminal | missing | status | output wanted | output not wanted | log wanted
cases=(
  "all installed|1000|none|no||0|||"
  "root|0|none|no|tmux file|0|Installing missing packages: tmux file||apt-get install -y -qq tmux file (DEBIAN_FRONTEND=noninteractive)"
  "no sudo|1000|none|no|dpkg-dev|1|su -c 'apt-get update && apt-get install -y dpkg-dev'|Installing missing|"
  "sudo without a password|1000|nopass|no|file|0|Installing missing packages: file||sudo env"
  "sudo with a password, no terminal|1000|password|no|file groff-base|1|sudo apt-get update && sudo apt-get install -y file groff-base|Installing missing|"
  "sudo with a password and a terminal|1000|password|yes|file|0|Installing missing packages: file||sudo env"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name uid sudo terminal missing status want unwanted logged <<<"$c"
  path=$work/bin
  [ "$sudo" = none ] || path=$path:$work/bin-sudo
  log=$work/log && : >"$log"
  run=(env -i PATH="$path" FAKE_UID="$uid" FAKE_MISSING="$missing" FAKE_LOG="$log"
       FAKE_SUDO_NOPASS=$([ "$sudo" = nopass ] && echo 1 || echo 0) "$BASH" "$script")
  if [ "$terminal" = yes ]; then
    out=$(script -qec "$(printf '%q ' "${run[@]}") 2>&1" /dev/null)
  else
    out=$("${run[@]}" 2>&1 </dev/null)
  fi
  got=$?
  [ "$got" = "$status" ] || fail "$name: status $got, want $status: $out"
  [ -z "$want" ] || grep -qF -- "$want" <<<"$out" || fail "$name: output lacks \"$want\": $out"
  [ -z "$unwanted" ] || ! grep -qF -- "$unwanted" <<<"$out" || fail "$name: output says \"$unwanted\": $out"
  [ -z "$want" ] && [ -n "$out" ] && fail "$name: output where none was wanted: $out"
  if [ -n "$logged" ]; then
    grep -qF -- "$logged" "$log" || fail "$name: no \"$logged\" among the commands run: $(cat "$log")"
  elif [ -s "$log" ]; then
    fail "$name: commands were run: $(cat "$log")"
  fi
done
[ "$failures" -eq 0 ] && echo "install-deps.sh: all ${#cases[@]} cases passed"
exit $((failures > 0))
