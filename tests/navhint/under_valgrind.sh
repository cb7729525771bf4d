#!/bin/sh
# Runs a program under valgrind's memcheck, failing on any error it reports.
# Usage: under_valgrind.sh PROGRAM [ARGUMENT...]
command -v valgrind >/dev/null 2>&1 || {
  echo "FAIL: valgrind missing (scripts/install-deps.sh installs it): this test cannot run"
  exit 1
}
exec valgrind -q --error-exitcode=1 "$@"
