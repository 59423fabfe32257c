#!/usr/bin/env bash
# Checks the settings each cluster start of the scripts uses: the running test
# cluster (started by scripts/test.sh) skips the disk waits; a demo cluster
# started as scripts/run-demo.sh starts it has PostgreSQL's own durability,
# also when it was left running without it.
set -euo pipefail
# shellcheck source=/dev/null
source "$1"

failures=0
expect() {  # expect WHAT ACTUAL WANTED
  if [ "$2" = "$3" ]; then
    echo "ok: $1 = $2"
  else
    echo "FAIL: $1 = '$2', expected '$3'"
    failures=$((failures + 1))
  fi
}

durability() {  # durability SOCK PORT: fsync, synchronous_commit, full_page_writes
  local s
  for s in fsync synchronous_commit full_page_writes; do printf '%s ' "$(pg_setting "$1" "$2" postgres "$s")"; done
}

if [ -z "${KAVRIN_TEST_PGPORT:-}" ]; then
  echo "no test cluster (run through scripts/test.sh)"
  exit 77
fi
for s in fsync synchronous_commit full_page_writes; do
  actual=$(PGPASSWORD=$KAVRIN_TEST_PGPASSWORD psql -X -q -At -h "$KAVRIN_TEST_PGHOST" -p "$KAVRIN_TEST_PGPORT" \
             -U "$KAVRIN_TEST_PGUSER" -d vdq -c "SHOW $s")
  expect "test cluster $s" "$actual" off
done

TMP=$(mktemp -d /tmp/kavrin-cluster-test.XXXXXX)
chmod 755 "$TMP"
DATA=$TMP/pgdata
trap 'pg_stop "$DATA"; rm -rf "$TMP"' EXIT
pg_init_cluster "$DATA" postgres
PORT=$(pg_free_port $((58000 + RANDOM % 1000)))

pg_start_durable "$DATA" "$PORT" "$TMP/sock" "$TMP/log" postgres
expect "demo cluster" "$(durability "$TMP/sock" "$PORT")" "on on on "

# A demo cluster left running fast by an older script is restarted durable.
pg_stop "$DATA"
pg_start_throwaway "$DATA" "$PORT" "$TMP/sock" "$TMP/log"
expect "throwaway start" "$(durability "$TMP/sock" "$PORT")" "off off off "
pg_start_durable "$DATA" "$PORT" "$TMP/sock" "$TMP/log" postgres
expect "demo cluster after a fast run" "$(durability "$TMP/sock" "$PORT")" "on on on "

[ "$failures" -eq 0 ]
