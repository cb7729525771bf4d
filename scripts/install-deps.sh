#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Grafolin need,
# when any is missing. Uses apt-get, through sudo when not root; when neither is
# possible it prints the exact command to run and fails.
set -eu
packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libncurses-dev libsdl2-dev libchafa-dev libvterm-dev
  hershey-fonts-data
  hunspell hunspell-es
  tmux xvfb xauth xterm imagemagick
)
# The web build and its browser tests; installed without their recommends
# (Chromium's would bring a desktop). npm comes with some builds of nodejs.
web_packages=(emscripten node-acorn nodejs chromium)
command -v npm >/dev/null 2>&1 || web_packages+=(npm)
missing=()
web_missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
for p in "${web_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || web_missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ ${#web_missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]} ${web_missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  run=(sudo)
else
  echo "Please run: sudo apt-get update && sudo apt-get install -y ${missing[*]} ${web_missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${run[@]}" apt-get update -qq || true
[ ${#missing[@]} -eq 0 ] || "${run[@]}" apt-get install -y -qq "${missing[@]}"
[ ${#web_missing[@]} -eq 0 ] || "${run[@]}" apt-get install -y -qq --no-install-recommends "${web_missing[@]}"
