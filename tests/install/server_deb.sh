#!/usr/bin/env bash
# The class server's .deb: CPack builds it beside the tutor's; it holds the
# server, the page's files when the web build made them, the rule cards, and
# a systemd unit that nothing enables; its postinst makes the server's user.
# Unpacked into a fresh folder, the server starts from there and serves the
# join page and the web page. With --fresh-debian the package is then
# installed with apt on a fresh minimal Debian (debootstrap's minbase, the
# suite and mirror of this machine; made once and kept in
# /var/cache/grafolin-tests), where the installed server must serve both
# pages; that needs root, and the test is skipped (status 77) without it.
# Usage: server_deb.sh BUILD_DIR [--fresh-debian]
set -eu
build=$1
fresh=${2:-}
if [ "$fresh" = --fresh-debian ]; then
  [ "$(id -u)" = 0 ] || { echo "SKIP: installing on a fresh Debian needs root (debootstrap, chroot)"; exit 77; }
  command -v debootstrap >/dev/null || { echo "FAIL: debootstrap missing (scripts/install-deps.sh test installs it)"; exit 1; }
fi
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
[ "$fresh" = --fresh-debian ] || exit 0

# A fresh minimal Debian of this machine's suite, made once.
cache=/var/cache/grafolin-tests
base=$cache/minbase.tar
if [ ! -s "$base" ]; then
  src=$(ls /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1)
  mirror=$(awk '/^URIs:/ {print $2; exit}' "$src" 2>/dev/null)
  suite=$(awk '/^Suites:/ {print $2; exit}' "$src" 2>/dev/null)
  [ -n "$mirror" ] && [ -n "$suite" ] || { echo "FAIL: no mirror and suite in ${src:-/etc/apt/sources.list.d}"; exit 1; }
  mkdir -p "$cache"
  made=$(mktemp -d "$cache/make.XXXXXX")
  chmod 755 "$made"
  debootstrap --variant=minbase "$suite" "$made" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -5 "$work/debootstrap.log"; rm -rf "$made"; echo "FAIL: debootstrap failed"; exit 1; }
  rm -f "$made/etc/apt/sources.list"
  cp "$src" "$made/etc/apt/sources.list.d/"
  for f in /etc/apt/apt.conf.d/99*; do [ -f "$f" ] && cp "$f" "$made/etc/apt/apt.conf.d/"; done
  tar -C "$made" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf "$made"
fi
system=$work/debian
mkdir "$system"
tar -C "$system" -xf "$base"
chmod 755 "$system"
cp /etc/resolv.conf /etc/hosts "$system/etc/" 2>/dev/null || true
mkdir -p "$system/usr/local/share/ca-certificates"
cp /usr/local/share/ca-certificates/* "$system/usr/local/share/ca-certificates/" 2>/dev/null || true
cp "$deb" "$system/tmp/"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# Inside its own mount namespace: apt installs the package and what it
# depends on, then the server runs as the package's user from the installed
# paths, on the host's network, for the pages to be fetched from outside.
cat >"$system/tmp/inside.sh" <<INSIDE
set -e
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /tmp/$(basename "$deb") >/tmp/apt.log 2>&1 ||
  { tail -20 /tmp/apt.log; exit 1; }
id grafolin >/dev/null
mkdir -p /tmp/data && chown grafolin: /tmp/data
exec setpriv --reuid=grafolin --regid=grafolin --init-groups /usr/bin/grafolin-server --data=/tmp/data --listen=127.0.0.1:$port
INSIDE
unshare -m --propagation private /bin/bash -c '
  r=$1
  mount -t proc proc "$r/proc" && mount --rbind /dev "$r/dev" && mount --rbind /sys "$r/sys" || exit 1
  exec chroot "$r" /bin/bash /tmp/inside.sh' inside "$system" >"$work/fresh.out" 2>"$work/fresh.err" &
server_pid=$!
for _ in $(seq 1800); do
  grep -q listening "$work/fresh.out" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
grep -q listening "$work/fresh.out" ||
  { cat "$work/fresh.out" "$work/fresh.err"; echo "FAIL: the installed server did not start on the fresh Debian"; exit 1; }
address=http://127.0.0.1:$port/
curl -sf "$address" | grep -q '<html lang="es">' || fail "no join page from the installed server"
if [ -f "$system/usr/share/grafolin-server/web/index.html" ]; then
  curl -sf "${address}app/" | cmp -s - "$system/usr/share/grafolin-server/web/index.html" ||
    fail "/app/ is not the installed page"
  curl -sf -o /dev/null "${address}app/tutor.wasm" || fail "no tutor.wasm from the installed server"
else
  fail "the package holds no web page (make web before make package)"
fi
kill -TERM "$server_pid" 2>/dev/null || true
pkill -TERM -f "grafolin-server --data=/tmp/data --listen=127.0.0.1:$port" 2>/dev/null || true
wait "$server_pid" 2>/dev/null || true
server_pid=
[ "$failures" -eq 0 ] || exit 1
echo "installed with apt on a fresh Debian: the server serves the join page and the web page"
