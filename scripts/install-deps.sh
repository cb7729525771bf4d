#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Grafolin need,
# when any is missing. Uses apt-get: as root directly; otherwise through sudo,
# which may ask for a password when there is a terminal to ask on. Where that
# cannot work (no sudo, or sudo would need a password and there is no
# terminal) it prints the exact command to run, and fails.
set -eu
packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libncurses-dev libsdl2-dev libasound2-dev libchafa-dev libvterm-dev
  hershey-fonts-data
  hunspell hunspell-es
  tmux xvfb xauth xterm imagemagick xdotool
  dpkg-dev file groff-base desktop-file-utils valgrind clang-format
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

commands="apt-get update && apt-get install -y ${missing[*]}"
[ ${#web_missing[@]} -eq 0 ] || commands+=" && apt-get install -y --no-install-recommends ${web_missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  run=()
elif ! command -v sudo >/dev/null 2>&1; then
  echo "Missing packages: ${missing[*]} ${web_missing[*]}" >&2
  echo "Root is needed to install them, and sudo is not installed. Please run, as root:" >&2
  echo "  su -c '$commands'" >&2
  exit 1
elif sudo -n true 2>/dev/null || [ -t 0 ]; then
  # Without a password, or with a terminal on which sudo can ask for one.
  run=(sudo)
else
  echo "Missing packages: ${missing[*]} ${web_missing[*]}" >&2
  echo "Root is needed to install them, and sudo needs a password but there is no terminal to ask on. Please run:" >&2
  [ ${#missing[@]} -eq 0 ] || echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  [ ${#web_missing[@]} -eq 0 ] || echo "  sudo apt-get install -y --no-install-recommends ${web_missing[*]}" >&2
  exit 1
fi
echo "Installing missing packages: ${missing[*]} ${web_missing[*]}"
"${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq || true
[ ${#missing[@]} -eq 0 ] || "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
[ ${#web_missing[@]} -eq 0 ] ||
  "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${web_missing[@]}"
