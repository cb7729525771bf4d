#!/usr/bin/env bash
# The .deb: CPack builds it, it unpacks into a fresh folder, and the unpacked
# tutor answers --version and makes its per-user folder on a first start.
# Fails, saying so, without dpkg-deb or dpkg-shlibdeps (dpkg-dev).
# Usage: deb_package.sh BUILD_DIR
set -eu
build=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/install_common.sh"
command -v dpkg-deb >/dev/null || { echo "FAIL: dpkg-deb missing (scripts/install-deps.sh installs it): this test cannot run"; exit 1; }
command -v dpkg-shlibdeps >/dev/null || { echo "FAIL: dpkg-shlibdeps missing (dpkg-dev; scripts/install-deps.sh installs it): this test cannot run"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The package of what the build made, without building again inside a test
# (CPack would first build the "preinstall" target of a Makefile build; the
# Ninja generator has no such target, so naming it skips that step only).
printf 'include("%s/CPackConfig.cmake")\nset(CPACK_CMAKE_GENERATOR Ninja)\n' "$build" >"$work/CPackConfig.cmake"
cpack -G DEB --config "$work/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  fail "cpack failed"
}
debs=("$work/out"/grafolin_*.deb)
[ -f "${debs[0]}" ] && [ ${#debs[@]} -eq 1 ] || fail "expected one grafolin_*.deb, found: ${debs[*]}"
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = grafolin ] || fail "package name is not grafolin"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "Grafolin team" ] || fail "maintainer is '$(dpkg-deb -f "$deb" Maintainer)'"
dpkg-deb -x "$deb" "$work/root"
root=$work/root/usr

# Depends comes from the shared libraries: the package of every library a
# program needs is named.
depends=$(dpkg-deb -f "$deb" Depends)
for program in "$root"/bin/*; do
  for soname in $(readelf -d "$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
    # The dynamic loader itself is listed by its path.
    path=$(ldd "$program" | awk -v s="$soname" '$1 == s { print $3; exit } $1 ~ ("/" s "$") { print $1; exit }')
    [ -n "$path" ] || fail "$(basename "$program") needs $soname, which is not found"
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null) ||
      continue  # a library no package owns: nothing to depend on
    owner=${owner%%:*}
    tr ',' '\n' <<<"$depends" | awk '{ print $1 }' | grep -qxF "$owner" ||
      fail "Depends lacks $owner (for $soname of $(basename "$program")): $depends"
  done
done
version=$("$root/bin/tutor" --version) || fail "tutor --version failed"
grep -qF "$(dpkg-deb -f "$deb" Version)" <<<"$version" || fail "--version says '$version'"
[ -s "$root/share/man/man6/tutor.6" ] || fail "no man page in the package"
[ -f "$root/share/applications/grafolin.desktop" ] || fail "no desktop entry in the package"

check_first_start "$root" "$build" "$work/run"
echo "deb package ok: $(basename "$deb")"
