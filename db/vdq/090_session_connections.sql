-- Kavrin, flavour "vdq": the server processes of every connection of a program session.
--
-- A program session has one row in public.ses (written by its main connection,
-- whose pid is kept there too) and opens further connections for its data
-- sources and row locks. Each connection, main one included, adds a row here when
-- it connects and again after a reconnect, so a lock holder found in pg_locks by
-- its pid leads to the session and the user:
--   SELECT S.* FROM public.ses_pid P JOIN public.ses S ON S.nrss = P.nrss
--    WHERE P.pid = :pid ORDER BY P.dtpl DESC LIMIT 1
-- (the server reuses process numbers: the newest row wins).
CREATE TABLE IF NOT EXISTS public.ses_pid (
  nrss  integer NOT NULL REFERENCES public.ses (nrss) ON DELETE CASCADE,
  pid   integer NOT NULL,
  dtpl  timestamp NOT NULL DEFAULT now(),
  PRIMARY KEY (nrss, pid)
);
COMMENT ON TABLE public.ses_pid IS 'Procesy serwera wszystkich połączeń sesji programu';
COMMENT ON COLUMN public.ses_pid.pid IS 'Proces serwera połączenia (pg_backend_pid())';
COMMENT ON COLUMN public.ses_pid.dtpl IS 'Czas połączenia';

CREATE INDEX IF NOT EXISTS ses_pid_pid_idx ON public.ses_pid (pid);
