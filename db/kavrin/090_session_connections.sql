-- Kavrin, flavour "kavrin": the server processes of every connection of a program session.
--
-- A program session has one row in _kavrin.kavrin_sesje (written by its main
-- connection, whose pid is kept there too) and opens further connections for its
-- data sources and row locks. Each connection, main one included, adds a row here
-- when it connects and again after a reconnect, so a lock holder found in pg_locks
-- by its pid leads to the session and the user:
--   SELECT S.* FROM _kavrin.kavrin_sesje_polaczenia P
--     JOIN _kavrin.kavrin_sesje S ON S.sesja_id = P.sesja_id
--    WHERE P.pid = :pid ORDER BY P.data_polaczenia DESC LIMIT 1
-- (the server reuses process numbers: the newest row wins).
CREATE TABLE IF NOT EXISTS _kavrin.kavrin_sesje_polaczenia (
  sesja_id         integer NOT NULL REFERENCES _kavrin.kavrin_sesje (sesja_id) ON DELETE CASCADE,
  pid              integer NOT NULL,
  data_polaczenia  timestamp NOT NULL DEFAULT now(),
  PRIMARY KEY (sesja_id, pid)
);
COMMENT ON TABLE _kavrin.kavrin_sesje_polaczenia IS 'Procesy serwera wszystkich połączeń sesji programu';
COMMENT ON COLUMN _kavrin.kavrin_sesje_polaczenia.pid IS 'Proces serwera połączenia (pg_backend_pid())';
COMMENT ON COLUMN _kavrin.kavrin_sesje_polaczenia.data_polaczenia IS 'Czas połączenia';

CREATE INDEX IF NOT EXISTS kavrin_sesje_polaczenia_pid_idx ON _kavrin.kavrin_sesje_polaczenia (pid);
