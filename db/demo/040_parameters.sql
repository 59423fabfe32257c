-- The users' parameters the demo application's pages read: grids show their
-- vertical scroll bar ('T'). Applied after 010_demo_user.sql; applying it
-- again changes nothing.

SET client_min_messages = warning;

INSERT INTO _kavrin.kavrin_parametry_indywidualne (parametr, typ, wartosc_domyslna, opis)
SELECT 'SYSTEM_POKAZ_PIONOWY_PASEK_PRZEWIJANIA_TABELE', 'boolean', 'T', 'Tabele pokazują pionowy pasek przewijania'
 WHERE NOT EXISTS (SELECT 1 FROM _kavrin.kavrin_parametry_indywidualne
                    WHERE lower(parametr) = lower('SYSTEM_POKAZ_PIONOWY_PASEK_PRZEWIJANIA_TABELE'));
