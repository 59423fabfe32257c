-- Kavrin, database flavour "vdq": schemas and the search path.
--
-- The files of this folder are applied in name order to an empty database named
-- "vdq", as its owner. Every file is plain SQL (no psql meta-commands) and may be
-- applied again at any time: a second run neither fails nor changes anything.
--
-- Where the objects live in this flavour:
--   public   the site's own tables, views and functions, which the program names
--            without a schema: prc, ses, opc, v_prc, role, uprawnienia,
--            pracownicy_role, v_uprawnienia, get_role_permission(int, int),
--            get_role_membership(int, int), kdw, schemat, raport
--            (plus pracownicy_uprawnienia and role_uprawnienia, the grants behind
--            v_uprawnienia and get_role_permission);
--   kavrin   the product tables (prefix kavrin_), favourites and flags,
--            attachments and the audit function kavrin.kavrin_cienie();
--   cienie   history (shadow) tables filled by kavrin.kavrin_cienie(), one per
--            audited table, named <schema>_<table>_c (cienie.kavrin_kavrin_strony_c).
--
-- The program qualifies every product object with "kavrin." and names the site
-- objects without a schema, so the database's search path must reach public. The
-- path is set on the database below; a search_path set on a login role (ALTER ROLE
-- ... SET search_path) takes precedence and must keep public.

SET client_min_messages = warning;

CREATE SCHEMA IF NOT EXISTS kavrin;
COMMENT ON SCHEMA kavrin IS 'Kavrin: tabele produktu (definicje aplikacji, strony, raporty, klienci, parametry), ulubione, flagi, załączniki, funkcja audytu';

CREATE SCHEMA IF NOT EXISTS cienie;
COMMENT ON SCHEMA cienie IS 'Kavrin: tabele historii zmian (cienie) wypełniane przez wyzwalacz kavrin.kavrin_cienie()';

-- Unqualified names (prc, ses, schemat, raport, kdw, ...) resolve in public.
DO $$
BEGIN
  EXECUTE format('ALTER DATABASE %I SET search_path = "$user", public', current_database());
END
$$;
