#!/usr/bin/env bash
# The test command: installs what is missing, builds, starts a throwaway
# PostgreSQL cluster with both database flavours, runs every test, stops the cluster.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KAVRIN_BUILD_DIR:-$ROOT/build}
JOBS=${KAVRIN_JOBS:-$(nproc)}

t_start=$(date +%s)
bash "$ROOT/scripts/setup.sh"

export CCACHE_BASEDIR=$ROOT
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_NOHASHDIR=1
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$JOBS"
t_built=$(date +%s)

# shellcheck source=lib/pg.sh
source "$ROOT/scripts/lib/pg.sh"
TMP=$(mktemp -d /tmp/kavrin-test.XXXXXX)
chmod 755 "$TMP"
PGDATA_DIR=$TMP/pgdata
cleanup() {
  pg_stop "$PGDATA_DIR"
  rm -rf "$TMP"
}
trap cleanup EXIT

SU=postgres
ROLE=kavrin_test
PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
pg_init_cluster "$PGDATA_DIR" "$SU"
# Another cluster may take the free port between the check and the start: try again.
for attempt in 1 2 3; do
  PORT=$(pg_free_port $((56000 + RANDOM % 2000)))
  if pg_start_throwaway "$PGDATA_DIR" "$PORT" "$TMP/sock" "$TMP/postgres.log"; then
    break
  fi
  [ "$attempt" -lt 3 ] || { cat "$TMP/postgres.log" >&2; exit 1; }
done
pg_create_role "$TMP/sock" "$PORT" "$SU" "$ROLE" "$PASSWORD"
pg_create_database "$TMP/sock" "$PORT" "$SU" vdq "$ROLE" vdq
pg_create_database "$TMP/sock" "$PORT" "$SU" kavrin_test "$ROLE" kavrin
# The demo application's database: the kavrin flavour with the demo data.
pg_create_database "$TMP/sock" "$PORT" "$SU" kavrin_demo_test "$ROLE" kavrin
pg_create_database "$TMP/sock" "$PORT" "$SU" kavrin_demo_test "$ROLE" demo

export KAVRIN_TEST_PGHOST=127.0.0.1 KAVRIN_TEST_PGPORT=$PORT KAVRIN_TEST_PGUSER=$ROLE KAVRIN_TEST_PGPASSWORD=$PASSWORD
export QT_QPA_PLATFORM=offscreen
mkdir -p "$TMP/config" "$TMP/data"
export XDG_CONFIG_HOME=$TMP/config XDG_DATA_HOME=$TMP/data

status=0
# Each test runs once: a test that fails only now and then is a fault to find,
# not to hide by running it again.
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" "$@" || status=$?
t_end=$(date +%s)
echo "build: $((t_built - t_start)) s, tests: $((t_end - t_built)) s, total: $((t_end - t_start)) s"
exit $status
