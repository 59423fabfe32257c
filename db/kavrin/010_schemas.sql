-- Kavrin, database flavour "kavrin": schemas and the search path.
--
-- The files of this folder are applied in name order to an empty database whose
-- name begins with "kavrin", as its owner. Every file is plain SQL (no psql
-- meta-commands) and may be applied again at any time: a second run neither fails
-- nor changes anything.
--
-- Where the objects live in this flavour:
--   _kavrin         every product table, view and function, under the prefix
--                   kavrin_ (the program qualifies them with "_kavrin."), and the
--                   three objects that the program names without a schema:
--                   raport, kdw and v_prc;
--   kavrin          the objects whose names are the same in both flavours:
--                   favourites and flags (ulubione, flagi), terminals
--                   (kavrin_terminale), attachments (kavrin_pliki and its
--                   functions) and the audit function kavrin.kavrin_cienie();
--   _kavrin_cienie  history (shadow) tables filled by kavrin.kavrin_cienie(), one
--                   per audited table, named <schema>_<table>_c_v2
--                   (_kavrin_cienie._kavrin_kavrin_strony_c_v2).
--
-- The search path reaches _kavrin after public, so raport, kdw and v_prc resolve
-- without a schema. The path is set on the database below; a search_path set on a
-- login role (ALTER ROLE ... SET search_path) takes precedence and must keep _kavrin.

SET client_min_messages = warning;

CREATE SCHEMA IF NOT EXISTS _kavrin;
COMMENT ON SCHEMA _kavrin IS 'Kavrin: tabele produktu (użytkownicy, sesje, uprawnienia, definicje aplikacji, strony, raporty)';

CREATE SCHEMA IF NOT EXISTS kavrin;
COMMENT ON SCHEMA kavrin IS 'Kavrin: obiekty o nazwach wspólnych dla obu odmian bazy (ulubione, flagi, terminale, załączniki, funkcja audytu)';

CREATE SCHEMA IF NOT EXISTS _kavrin_cienie;
COMMENT ON SCHEMA _kavrin_cienie IS 'Kavrin: tabele historii zmian (cienie) wypełniane przez wyzwalacz kavrin.kavrin_cienie()';

-- Unqualified names (raport, kdw, v_prc) resolve in _kavrin.
DO $$
BEGIN
  EXECUTE format('ALTER DATABASE %I SET search_path = "$user", public, _kavrin', current_database());
END
$$;
