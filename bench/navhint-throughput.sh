#!/usr/bin/env bash
# Throughput of navhint: `cat` of a 50 MB text file shown through navhint,
# through tmux and straight to an 80x25 pseudo-terminal, in one run, with
# the ratio of tmux's time to navhint's.
# Usage: bench/navhint-throughput.sh [BUILD_DIR] [MEGABYTES]   (default: build 50)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
navhint=$build/bin/navhint
[ -x "$navhint" ] || { echo "no $navhint: build it first (cmake --build $build --target navhint)"; exit 1; }
exec python3 "$here/navhint-probe.py" throughput "$navhint" "${2:-50}"
