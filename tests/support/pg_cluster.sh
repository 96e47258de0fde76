#!/bin/sh
# A throw-away PostgreSQL cluster for the server's tests:
#   pg_cluster.sh start STATE   initdb in a fresh temporary folder, started on a Unix socket there
#                               with no TCP port; STATE/url gets the connection string
#   pg_cluster.sh stop STATE    stops that cluster and removes its folder
# PostgreSQL refuses to run as root, so as root the cluster runs as the postgres user. Without
# PostgreSQL STATE/url is left empty and the tests skip it, except under CI (CI=true), where
# a missing PostgreSQL fails.
set -eu
command=${1:?start or stop}
state=${2:?the state folder}

as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case $command in
start)
  mkdir -p "$state"
  : >"$state/url"
  bin=""
  for candidate in /usr/lib/postgresql/*/bin; do
    [ -x "$candidate/initdb" ] && bin=$candidate
  done
  if [ -z "$bin" ] || { [ "$(id -u)" = 0 ] && ! id postgres >/dev/null 2>&1; }; then
    if [ "${CI:-}" = true ]; then
      echo "pg_cluster.sh: PostgreSQL is not installed (apt-get install postgresql-15)" >&2
      exit 1
    fi
    echo "pg_cluster.sh: PostgreSQL is not installed: the server's tests skip it"
    exit 0
  fi
  # Left over from a run that was killed before its stop.
  "$0" stop "$state" >/dev/null 2>&1 || true
  mkdir -p "$state"
  : >"$state/url"
  dir=$(mktemp -d /tmp/karel-pg-XXXXXX)
  [ "$(id -u)" = 0 ] && chown postgres "$dir"
  echo "$dir" >"$state/dir"
  as_owner "$bin/initdb" -D "$dir/data" -A trust -U karel >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/log" -w \
    -o "-k $dir -c listen_addresses='' -c max_connections=200 -c fsync=off" start >/dev/null ||
    { cat "$dir/log" >&2; exit 1; }
  echo "$bin" >"$state/bin"
  echo "postgresql://karel@/postgres?host=$dir" >"$state/url"
  echo "PostgreSQL for the tests: $(cat "$state/url")"
  ;;
stop)
  [ -f "$state/dir" ] || exit 0
  dir=$(cat "$state/dir")
  bin=$(cat "$state/bin" 2>/dev/null || true)
  if [ -n "$bin" ] && [ -d "$dir/data" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  case $dir in /tmp/karel-pg-*) rm -rf "$dir" ;; esac
  rm -f "$state/dir" "$state/bin" "$state/url"
  ;;
*)
  echo "pg_cluster.sh: start or stop, not $command" >&2
  exit 2
  ;;
esac
