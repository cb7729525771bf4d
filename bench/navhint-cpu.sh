#!/usr/bin/env bash
# navhint at rest, in an 80x25 pseudo-terminal: CPU and wake-ups over 10 s
# while the banner is active and the shell idle, and the bytes written per
# second while nothing changes, before and after Esc.
# Usage: bench/navhint-cpu.sh [BUILD_DIR]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
navhint=$build/bin/navhint
[ -x "$navhint" ] || { echo "no $navhint: build it first (cmake --build $build --target navhint)"; exit 1; }
exec python3 "$here/navhint-probe.py" idle "$navhint"
