#!/usr/bin/env bash
# Runs COMMAND against a throwaway PostgreSQL cluster of its own: initdb in a
# new temporary folder, a server that listens only on a Unix socket in that
# folder (no TCP port to collide on), the running user as its superuser, and
# PGHOST/PGPORT/PGUSER/PGDATABASE exported for COMMAND. The cluster is
# stopped and removed when COMMAND ends, however it ends. Any number of runs
# may do this at once, as root or not: nothing is shared between them.
# Usage: pg_cluster.sh COMMAND [ARGS...]
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: pg_cluster.sh COMMAND [ARGS...]" >&2; exit 2; }

# Debian keeps the server's programs out of the PATH, one folder per version.
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bin" ] && [ -x "$bin/initdb" ] || { echo "pg_cluster: no PostgreSQL server installed (postgresql)" >&2; exit 2; }

user=$(id -un)
dir=$(mktemp -d "${TMPDIR:-/tmp}/talverion-pg.XXXXXX")
# The server refuses to run as root; root runs it as Debian's postgres user.
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || { echo "pg_cluster: no user postgres to run the server" >&2; exit 2; }
  chown postgres: "$dir"
  as_server=(runuser -u postgres --)
fi
# The port only names the socket file in our own folder; a random one keeps
# the name apart from a server that a developer runs on the default port.
port=$((20000 + RANDOM % 40000))

stop() {
  "${as_server[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Trust on a socket in a folder only the server's user may enter (root too).
"${as_server[@]}" "$bin/initdb" -D "$dir/data" -U "$user" -A trust -E UTF8 --no-sync >"$dir/initdb.log" 2>&1 ||
  { cat "$dir/initdb.log" >&2; echo "pg_cluster: initdb failed" >&2; exit 1; }
chmod 700 "$dir"
# As pg_virtualenv does for its throwaway clusters: nothing is synced.
"${as_server[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
  -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c port=$port -c fsync=off" start >/dev/null ||
  { cat "$dir/server.log" >&2; echo "pg_cluster: the server did not start" >&2; exit 1; }

export PGHOST=$dir PGPORT=$port PGUSER=$user PGDATABASE=postgres
unset PGHOSTADDR PGSERVICE PGPASSWORD PGPASSFILE
"$@"
