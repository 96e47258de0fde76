#!/bin/sh
# The class server's load bench in each of its set-ups, one after the other:
#
#     bench/server_bench.sh [BUILD] [SCENARIO...]
#
# BUILD is the build folder (default build); the scenarios (default all of them):
#   sqlite          SQLite, one server process
#   postgres        PostgreSQL, one process
#   two             PostgreSQL, two processes, each pupil's requests alternating between them
#   kill-sqlite     SQLite, a SIGKILL of the server half-way, then a restart
#   kill-postgres   PostgreSQL, the same with both processes of "two"
#   endless         SQLite, one class hands in 30 endless programs at once half-way
# DURATION (seconds, default 300) and CLASSES (default 40) size every run, e.g.
#     DURATION=20 bench/server_bench.sh build sqlite two
# BENCH_OPTIONS are passed on to bench_server as they are.
#
# PostgreSQL is a throw-away cluster in a temporary folder on a Unix socket, with no TCP port
# (as root it runs as the postgres user), made fresh for this script and removed at its end;
# each run gets a database of its own. Its settings are PostgreSQL's defaults (fsync on) but
# for max_connections, raised for two server processes.
set -eu
build=${1:-build}
[ $# -gt 0 ] && shift
scenarios=${*:-sqlite postgres two kill-sqlite kill-postgres endless}
duration=${DURATION:-300}
classes=${CLASSES:-40}
bench="$build/bench/bench_server"
[ -x "$bench" ] || { echo "server_bench.sh: no $bench (cmake --build $build --target bench_server karel-server)" >&2; exit 2; }
half=$((duration / 2))

as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

pg_dir=""
pg_bin=""
pg_stop() {
  if [ -n "$pg_dir" ]; then
    as_owner "$pg_bin/pg_ctl" -D "$pg_dir/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$pg_dir"
    pg_dir=""
  fi
}
trap pg_stop EXIT INT TERM

pg_start() {
  [ -n "$pg_dir" ] && return 0
  for candidate in /usr/lib/postgresql/*/bin; do
    [ -x "$candidate/initdb" ] && pg_bin=$candidate
  done
  [ -n "$pg_bin" ] || { echo "server_bench.sh: PostgreSQL is not installed (postgresql-15)" >&2; exit 2; }
  pg_dir=$(mktemp -d /tmp/karel-bench-pg-XXXXXX)
  [ "$(id -u)" = 0 ] && chown postgres "$pg_dir"
  as_owner "$pg_bin/initdb" -D "$pg_dir/data" -A trust -U karel >"$pg_dir/initdb.log" 2>&1 ||
    { cat "$pg_dir/initdb.log" >&2; exit 1; }
  as_owner "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/log" -w \
    -o "-k $pg_dir -c listen_addresses='' -c max_connections=400" start >/dev/null ||
    { cat "$pg_dir/log" >&2; exit 1; }
  echo "PostgreSQL $("$pg_bin/postgres" --version | awk '{print $3}') on $pg_dir"
}

# A fresh database for one run, as its connection string (the cluster is started before, in
# this shell, so that the trap stops it).
pg_database() {
  "$pg_bin/createdb" -h "$pg_dir" -U karel "$1"
  echo "postgresql://karel@/$1?host=$pg_dir"
}

run() {
  echo
  echo "=== $1 ($(date -u +%H:%M:%S) UTC; $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg))"
  shift
  # shellcheck disable=SC2086
  "$bench" --classes "$classes" --duration "$duration" $BENCH_OPTIONS "$@" || status=1
}

BENCH_OPTIONS=${BENCH_OPTIONS:-}
case " $scenarios " in *" postgres "* | *" two "* | *" kill-postgres "*) pg_start ;; esac
status=0
n=0
for scenario in $scenarios; do
  n=$((n + 1))
  case $scenario in
  sqlite) run "SQLite, one process" ;;
  postgres) run "PostgreSQL, one process" --database "$(pg_database bench$n)" ;;
  two) run "PostgreSQL, two processes" --database "$(pg_database bench$n)" --processes 2 ;;
  kill-sqlite) run "SQLite, SIGKILL at ${half} s" --kill-at "$half" ;;
  kill-postgres)
    run "PostgreSQL, two processes, SIGKILL of both at ${half} s" \
      --database "$(pg_database bench$n)" --processes 2 --kill-at "$half" ;;
  endless) run "SQLite, 30 endless hand-ins at ${half} s" --endless-at "$half" ;;
  *) echo "server_bench.sh: no scenario $scenario" >&2; exit 2 ;;
  esac
done
exit $status
