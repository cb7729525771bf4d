#!/usr/bin/env bash
# clang-tidy with the checks of .clang-tidy over the programs' own sources
# (the tests are left out), on the compile commands of build/. Prints only
# what it finds; fails when it finds anything.
# Usage: scripts/tidy.sh [JOBS]
set -u
cd "$(dirname "$0")/.."
[ -f build/compile_commands.json ] || { echo "tidy.sh: no build/compile_commands.json: run make build first" >&2; exit 2; }
out=$(run-clang-tidy -p build -j "${1:-$(nproc)}" -quiet \
  "^$PWD/(pc|tutor|navhint|tools|packaging|bench|record|server)/" 2>&1)
status=$?
grep -vE '^(clang-tidy(-[0-9]+)? |[0-9]+ warnings? generated\.$|Suppressed [0-9]+ warnings|Use -header-filter|Running clang-tidy)' <<<"$out" || true
[ $status -eq 0 ] && echo "clang-tidy: clean"
exit $status
