# PostgreSQL cluster helpers shared by test.sh and run-demo.sh (sourced, not run).

PG_BIN=${PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}

# Runs a command as the cluster's OS owner: the postgres user when we are root.
pg_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# Prints a TCP port on 127.0.0.1 that nothing listens on, starting at $1.
pg_free_port() {
  local port=${1:-55432}
  while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do
    port=$((port + 1))
  done
  echo "$port"
}

# pg_init_cluster DATADIR SUPERUSER: a new cluster, trust on the socket only,
# scram-sha-256 for every TCP login.
pg_init_cluster() {
  local data=$1 su=$2
  mkdir -p "$data"
  if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$data"; fi
  chmod 700 "$data"
  pg_as_owner "$PG_BIN/initdb" -D "$data" -U "$su" -E UTF8 --locale=C.UTF-8 \
    --auth-local=trust --auth-host=scram-sha-256 >/dev/null
  cat >"$data/pg_hba.conf" <<HBA
local all all trust
host all all 127.0.0.1/32 scram-sha-256
HBA
}

# pg_start DATADIR PORT SOCKETDIR LOGFILE [OPTIONS]: starts a cluster with
# PostgreSQL's own durability (a cluster that keeps users' rows); OPTIONS are
# further "-c name=value" settings.
pg_start() {
  local data=$1 port=$2 sock=$3 log=$4 extra=${5:-}
  mkdir -p "$sock"
  if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$sock"; touch "$log"; chown postgres "$log"; fi
  pg_as_owner "$PG_BIN/pg_ctl" -D "$data" -l "$log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$sock $extra" \
    start >/dev/null
}

# Settings only a throwaway cluster may run with: a crash of the machine can
# lose or corrupt what such a cluster holds.
PG_THROWAWAY_SETTINGS="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"

# pg_start_throwaway DATADIR PORT SOCKETDIR LOGFILE: a cluster made for one
# run and deleted after it (the tests), started without waiting for the disk.
pg_start_throwaway() {
  pg_start "$1" "$2" "$3" "$4" "$PG_THROWAWAY_SETTINGS"
}

# pg_setting SOCK PORT SU NAME: a setting of the running server.
pg_setting() {
  pg_psql "$1" "$2" "$3" -d postgres -At -c "SHOW $4"
}

# pg_start_durable DATADIR PORT SOCKETDIR LOGFILE SU: starts a cluster that
# keeps users' rows (the demo's) with PostgreSQL's own durability; one still
# running without it (started by an older version of these scripts) is
# restarted first.
pg_start_durable() {
  local data=$1 port=$2 sock=$3 log=$4 su=$5
  if pg_as_owner "$PG_BIN/pg_ctl" -D "$data" status >/dev/null 2>&1; then
    [ "$(pg_setting "$sock" "$port" "$su" fsync 2>/dev/null)" = off ] || return 0
    pg_stop "$data"
  fi
  pg_start "$data" "$port" "$sock" "$log"
}

pg_stop() {
  local data=$1
  pg_as_owner "$PG_BIN/pg_ctl" -D "$data" -m fast -w stop >/dev/null 2>&1 || true
}

# psql as the superuser over the socket.
pg_psql() {
  local sock=$1 port=$2 su=$3
  shift 3
  pg_as_owner psql -X -q -v ON_ERROR_STOP=1 -h "$sock" -p "$port" -U "$su" "$@"
}

# pg_create_role SOCK PORT SU ROLE PASSWORD
pg_create_role() {
  local sock=$1 port=$2 su=$3 role=$4 pw=$5
  pg_psql "$sock" "$port" "$su" -d postgres -v role="$role" -v pw="$pw" <<'SQL'
SELECT format('CREATE ROLE %I LOGIN PASSWORD %L CREATEDB', :'role', :'pw')
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'role') \gexec
SQL
}

# pg_create_database SOCK PORT SU DBNAME OWNER FLAVOUR: creates the database when
# missing and applies db/<flavour>/*.sql in name order as the owner (idempotent).
pg_create_database() {
  local sock=$1 port=$2 su=$3 db=$4 owner=$5 flavour=$6
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  pg_psql "$sock" "$port" "$su" -d postgres -v db="$db" -v owner="$owner" <<'SQL'
SELECT format('CREATE DATABASE %I OWNER %I', :'db', :'owner')
 WHERE NOT EXISTS (SELECT 1 FROM pg_database WHERE datname = :'db') \gexec
SQL
  local f
  for f in "$root"/db/"$flavour"/*.sql; do
    [ -e "$f" ] || continue
    pg_psql "$sock" "$port" "$owner" -d "$db" -f - <"$f" >/dev/null
  done
}
