#!/usr/bin/env bash
# Sets up and starts Kavrin on a local demo database:
# installs what is missing, builds, creates (first run) and starts a persistent
# PostgreSQL cluster, creates the demo database with the demo application's
# tables and definition, and starts the program.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KAVRIN_BUILD_DIR:-$ROOT/build}

bash "$ROOT/scripts/setup.sh"
export CCACHE_BASEDIR=$ROOT
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_NOHASHDIR=1
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target kavrin kavrin-seed

# shellcheck source=lib/pg.sh
source "$ROOT/scripts/lib/pg.sh"
if [ "$(id -u)" -eq 0 ]; then
  # The postgres user cannot enter root's home folder, so root's demo cluster lives here.
  DEMO_DIR=${KAVRIN_DEMO_DIR:-/var/lib/kavrin}
else
  DEMO_DIR=${KAVRIN_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/kavrin}
fi
PGDATA_DIR=$DEMO_DIR/pgdata
SOCK=$DEMO_DIR/run
PORT=${KAVRIN_DEMO_PORT:-55432}
SU=postgres
ROLE=kavrin
DB=kavrin_demo
mkdir -p "$DEMO_DIR"
if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$DEMO_DIR"; fi

if [ ! -f "$PGDATA_DIR/PG_VERSION" ]; then
  echo "run-demo: creating the demo cluster in $PGDATA_DIR"
  pg_init_cluster "$PGDATA_DIR" "$SU"
fi
pg_start_durable "$PGDATA_DIR" "$PORT" "$SOCK" "$DEMO_DIR/postgres.log" "$SU"

# The demo role's password lives only in libpq's password file (mode 0600):
# made on the first run, and the role (made when the cluster lacks it, e.g.
# a new cluster beside an older password file) is given it on every run.
PGPASS=${PGPASSFILE:-$HOME/.pgpass}
line_prefix="127.0.0.1:$PORT:*:$ROLE:"
PASSWORD=$(grep -F "$line_prefix" "$PGPASS" 2>/dev/null | tail -n 1 | cut -d: -f5- || true)
if [ -z "$PASSWORD" ]; then
  PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  touch "$PGPASS"
  chmod 600 "$PGPASS"
  echo "$line_prefix$PASSWORD" >>"$PGPASS"
fi
pg_create_role "$SOCK" "$PORT" "$SU" "$ROLE" "$PASSWORD"
pg_psql "$SOCK" "$PORT" "$SU" -d postgres -v role="$ROLE" -v pw="$PASSWORD" >/dev/null <<'SQL'
ALTER ROLE :"role" PASSWORD :'pw';
SQL
pg_create_database "$SOCK" "$PORT" "$SU" "$DB" "$ROLE" kavrin
pg_create_database "$SOCK" "$PORT" "$SU" "$DB" "$ROLE" demo

# Connection definitions beside the executables, as the programs expect them.
cat >"$BUILD/shell/ADConnectionDefs.ini" <<INI
[BAZA PRODUKCYJNA]
DriverID=PG
Server=127.0.0.1
Port=$PORT
Database=$DB
User_Name=$ROLE
PGAdvanced=application_name=Kavrin
INI

cp "$BUILD/shell/ADConnectionDefs.ini" "$BUILD/tools/seed/ADConnectionDefs.ini"

# The demo application's definition (written once; later runs find it unchanged).
QT_QPA_PLATFORM=offscreen "$BUILD/tools/seed/kavrin-seed" -login DEMO -password demo

exec "$BUILD/shell/kavrin" "$@"
