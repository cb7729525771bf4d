#!/usr/bin/env bash
# `make run`'s set-up, as a user who is not root, on this machine where
# everything is installed: it asks for no root (a sudo and a su first on the
# PATH note any call) and says nothing. The test groups are checked the same
# way. Run as root, it becomes the user nobody.
# Usage: deps_as_user.sh SOURCE_DIR
set -u
# Root hands the folder to nobody, who must reach it: under /tmp itself,
# whatever TMPDIR is (a TMPDIR inside a private folder would shut them out).
if [ "$(id -u)" = 0 ]; then work=$(mktemp -d /tmp/grafolin-deps.XXXXXX); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
cp -r "$1/scripts" "$1/Makefile" "$work/"
mkdir "$work/bin"
for tool in sudo su; do
  printf '#!/bin/sh\necho "%s $*" >>%s/asked\nexit 1\n' "$tool" "$work" >"$work/bin/$tool"
done
chmod -R a+rX "$work" && chmod +x "$work"/bin/* && chmod 1777 "$work"
as_user=()
if [ "$(id -u)" = 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
status=0
for goal in "make -s deps" "scripts/install-deps.sh run test package"; do
  out=$(cd "$work" && "${as_user[@]}" env -i HOME=/nonexistent PATH="$work/bin:/usr/bin:/bin" $goal 2>&1 </dev/null)
  got=$?
  if [ "$got" != 0 ] || [ -n "$out" ] || [ -e "$work/asked" ]; then
    echo "FAIL: $goal as $("${as_user[@]}" id -un): status $got, output: $out; root asked: $(cat "$work/asked" 2>/dev/null)"
    status=1
  fi
done
[ $status = 0 ] && echo "nothing missing, no root asked"
exit $status
