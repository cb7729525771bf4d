#!/usr/bin/env bash
# Installs the Debian packages of the groups named on the command line (the
# files scripts/packages/GROUP.txt; "run" when none is named) that are not
# installed yet, in one apt transaction without recommends, so that no two
# groups can pull packages that break each other. Needs no make: the README
# calls it first. Where nothing is missing it does nothing and asks for no
# root. Otherwise it installs as root, or through sudo (which asks for the
# password once, where there is a terminal); where neither can work it says
# once what to run, or what to ask an administrator to run, and fails.
# Usage: scripts/install-deps.sh [GROUP...]
set -eu
lists=$(cd "$(dirname "$0")" && pwd)/packages
groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(run)

say() { echo "install-deps.sh: $*" >&2; }

wanted=()
for group in "${groups[@]}"; do
  list=$lists/$group.txt
  if [ ! -r "$list" ]; then
    say "no package group \"$group\" (the groups are the .txt files of $lists)"
    exit 2
  fi
  while IFS= read -r line || [ -n "$line" ]; do
    for entry in ${line%%#*}; do
      # NAME:COMMAND is only wanted where COMMAND is not on the PATH.
      case "$entry" in
        *:*) command -v "${entry#*:}" >/dev/null 2>&1 && continue ;;
      esac
      wanted+=("${entry%%:*}")
    done
  done <"$list"
done
[ ${#wanted[@]} -gt 0 ] || exit 0

if ! command -v dpkg-query >/dev/null 2>&1; then
  say "this is not a Debian system (no dpkg-query): the build goes on, and needs the equivalents of:"
  say "  ${wanted[*]}"
  exit 0
fi
# One query for all: each installed package gives a line "NAME".
installed=" $(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${wanted[@]}" 2>/dev/null |
  while read -r status name; do [ "${status:0:2}" = ii ] && printf '%s ' "${name%%:*}"; done) " || true
missing=()
for p in "${wanted[@]}"; do
  case "$installed ${missing[*]:-} " in
    *" $p "*) ;;
    *) missing+=("$p") ;;
  esac
done
[ ${#missing[@]} -eq 0 ] && exit 0

install="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  run=()
elif ! command -v sudo >/dev/null 2>&1; then
  say "these packages are missing: ${missing[*]}"
  say "installing them needs root, and sudo is not installed. Run, as root:"
  say "  su -c '$install'"
  exit 1
else
  # sudo -n -v asks nothing: it succeeds without a password, says a password
  # is required, or refuses a user without sudo rights.
  if probe=$(LC_ALL=C sudo -n -v 2>&1); then
    run=(sudo)
  elif [[ "$probe" == *"password is required"* ]]; then
    if [ -t 0 ]; then
      run=(sudo)
    else
      say "these packages are missing: ${missing[*]}"
      say "installing them needs sudo, which needs a password, and there is no terminal to ask on. Run:"
      say "  sudo sh -c '$install'"
      exit 1
    fi
  else
    say "these packages are missing: ${missing[*]}"
    say "installing them needs root, and this user may not use sudo. Ask an administrator to run, as root:"
    say "  $install"
    exit 1
  fi
fi
echo "Installing the missing packages: ${missing[*]}"
# One sudo for both steps: one password. A failed update (one unreachable
# source) still leaves the lists that may do; apt says why in either case.
if ! "${run[@]}" env DEBIAN_FRONTEND=noninteractive sh -c \
  'apt-get -q update || echo "install-deps.sh: apt-get update failed; trying with the package lists there are" >&2
   apt-get -q install -y --no-install-recommends "$@"' sh "${missing[@]}"; then
  say "the packages could not be installed (apt-get or sudo said why above). Once that is mended, run again:"
  say "  ${run[*]:+${run[*]} }sh -c '$install'"
  exit 1
fi
