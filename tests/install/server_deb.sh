#!/usr/bin/env bash
# The class server's .deb: CPack builds it beside the tutor's; it holds the
# server, the page's files when the web build made them, the rule cards, and
# a systemd unit that nothing enables; its postinst makes the server's user.
# Unpacked into a fresh folder, the server starts from there and serves the
# join page and the web page.
# Usage: server_deb.sh BUILD_DIR
set -eu
build=$1
command -v dpkg-deb >/dev/null || { echo "FAIL: dpkg-deb missing (scripts/install-deps.sh installs it): this test cannot run"; exit 1; }
command -v curl >/dev/null || { echo "FAIL: curl missing (scripts/install-deps.sh installs it): this test cannot run"; exit 1; }
work=$(mktemp -d)
server_pid=
cleanup() {
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

printf 'include("%s/CPackConfig.cmake")\nset(CPACK_CMAKE_GENERATOR Ninja)\n' "$build" >"$work/CPackConfig.cmake"
cpack -G DEB --config "$work/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack failed"
  exit 1
}
debs=("$work/out"/grafolin-server_*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no grafolin-server_*.deb in: $(ls "$work/out")"; exit 1; }
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Package)" = grafolin-server ] || fail "package name is $(dpkg-deb -f "$deb" Package)"
for lib in libsqlite3-0 libpq5 libsodium23; do
  dpkg-deb -f "$deb" Depends | grep -q "$lib" || fail "Depends lacks $lib: $(dpkg-deb -f "$deb" Depends)"
done

dpkg-deb -e "$deb" "$work/control"
grep -q 'useradd --system' "$work/control/postinst" || fail "postinst makes no system user"
if grep -Eq 'systemctl|deb-systemd-helper' "$work/control/postinst"; then fail "postinst starts or enables the unit"; fi
dpkg-deb -x "$deb" "$work/root"
root=$work/root/usr
unit=$root/lib/systemd/system/grafolin-server.service
[ -f "$unit" ] || fail "no systemd unit"
grep -qx 'User=grafolin' "$unit" || fail "the unit does not run as grafolin"
grep -q '^ExecStart=/usr/bin/grafolin-server --data=/var/lib/grafolin-server' "$unit" || fail "the unit's ExecStart"
[ -z "$(find "$work/root" -path '*.wants*')" ] || fail "the package enables the unit"
[ -s "$root/share/grafolin-server/course/REGLAS.DAT" ] || fail "no rule cards for the teacher's pages"
if [ -f "$build/web/index.html" ]; then
  for f in index.html tutor.js tutor.wasm tutor.data; do
    cmp -s "$build/web/$f" "$root/share/grafolin-server/web/$f" || fail "web/$f differs from the web build's"
  done
fi

"$root/bin/grafolin-server" --help | grep -q 'teacher add' || fail "--help names no commands"
mkdir "$work/data"
"$root/bin/grafolin-server" --data="$work/data" --listen=127.0.0.1:0 >"$work/out.txt" 2>"$work/err.txt" &
server_pid=$!
for _ in $(seq 100); do grep -q listening "$work/out.txt" && break; sleep 0.1; done
address=$(grep -o 'http://127.0.0.1:[0-9]*/' "$work/out.txt") || { cat "$work/err.txt"; fail "the unpacked server did not start"; exit 1; }
curl -sf "$address" | grep -q '<html lang="es">' || fail "no join page at $address"
if [ -f "$root/share/grafolin-server/web/index.html" ]; then
  curl -sf "${address}app/" | cmp -s - "$root/share/grafolin-server/web/index.html" || fail "/app/ is not the packaged page"
else
  grep -q 'no web files' "$work/err.txt" || fail "no web files and no warning"
fi
kill -TERM "$server_pid"
wait "$server_pid" || fail "the server did not end cleanly on SIGTERM"
server_pid=
[ "$failures" -eq 0 ] || exit 1
echo "server package ok: $(basename "$deb")"
