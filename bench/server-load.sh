#!/usr/bin/env bash
# The class server's figures, from one run: the raw commit rate of each
# database (the same inserts a grade makes, synced as the server syncs
# them), then the server under 1,000 learners and 30 teachers on SQLite and
# on a private PostgreSQL with its default durability (fsync on, synchronous
# commit), both in /tmp on the same disk.
# Usage: bench/server-load.sh [BUILD_DIR]
set -eu
build=${1:-build}
bin=$build/bin
pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
work=$(mktemp -d /tmp/grafolin-pgbench-XXXXXX)
as_postgres=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres "$work"
  as_postgres=(runuser -u postgres --)
fi
cleanup() {
  "${as_postgres[@]}" "$pgbin/pg_ctl" -D "$work/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
"${as_postgres[@]}" "$pgbin/initdb" -D "$work/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >/dev/null
"${as_postgres[@]}" "$pgbin/pg_ctl" -D "$work/data" -w -l "$work/log" \
  -o "-k $work -c listen_addresses='' -c max_connections=200" start >/dev/null
pg="host=$work user=postgres dbname=postgres"

echo "== raw commit rate (the physical limit)"
"$bin/server_raw_commit" --commits=3000
"$bin/server_raw_commit" --commits=3000 --threads=8
"$bin/server_raw_commit" --database="$pg" --commits=3000
"$bin/server_raw_commit" --database="$pg" --commits=3000 --threads=8
echo "== the server: SQLite"
"$bin/server_load" "$bin/grafolin-server"
echo "== the server: PostgreSQL"
"${as_postgres[@]}" "$pgbin/psql" -h "$work" -U postgres -q -c "CREATE DATABASE load" postgres
"$bin/server_load" "$bin/grafolin-server" --database="host=$work user=postgres dbname=load"
