-- The demo application's role: every page of the demo application may be
-- shown ("<page>.show") and every data source used fully ("<data source>.all");
-- the demo user is its member. Applied after 010_demo_user.sql; applying it
-- again changes nothing. A new page or data source of the demo adds one line
-- to the list below.

SET client_min_messages = warning;

DROP TABLE IF EXISTS pg_temp.demo_rights;
CREATE TEMPORARY TABLE demo_rights (uprawnienie text PRIMARY KEY, opis text NOT NULL, typ text);
INSERT INTO demo_rights (uprawnienie, opis, typ)
VALUES ('kontrahenci.show', 'Strona Kontrahenci', NULL),
       ('kontrahent.show', 'Strona Kontrahent', NULL),
       ('produkty.show', 'Strona Produkty', NULL),
       ('zamowienia.show', 'Strona Zamówienia', NULL),
       ('historia_sprzedazy.show', 'Strona Historia sprzedaży', NULL),
       ('kontrahenci.all', 'Źródło danych KONTRAHENCI', 'D'),
       ('kontrahent.all', 'Źródło danych KONTRAHENT', 'D'),
       ('produkty.all', 'Źródło danych PRODUKTY', 'D'),
       ('zamowienia.all', 'Źródło danych ZAMOWIENIA', 'D'),
       ('pozycje_zamowien.all', 'Źródło danych POZYCJE_ZAMOWIEN', 'D'),
       ('historia_sprzedazy.all', 'Źródło danych HISTORIA_SPRZEDAZY', 'D');

INSERT INTO _kavrin.kavrin_role_uzytkownikow (nazwa, opis)
VALUES ('DEMO_APLIKACJA', 'Aplikacja demonstracyjna: wszystkie strony i źródła danych')
ON CONFLICT (nazwa) DO NOTHING;

INSERT INTO _kavrin.kavrin_uprawnienia (uprawnienie, opis, typ)
SELECT uprawnienie, opis, typ FROM demo_rights
ON CONFLICT (uprawnienie) DO NOTHING;

INSERT INTO _kavrin.kavrin_role_uprawnienia (rola_id, uprawnienie_id)
SELECT r.rola_id, u.uprawnienie_id
  FROM _kavrin.kavrin_role_uzytkownikow r
  JOIN _kavrin.kavrin_uprawnienia u ON u.uprawnienie IN (SELECT uprawnienie FROM demo_rights)
 WHERE r.nazwa = 'DEMO_APLIKACJA'
ON CONFLICT DO NOTHING;

INSERT INTO _kavrin.kavrin_uzytkownicy_role (uzytkownik_id, rola_id)
SELECT u.uzytkownik_id, r.rola_id
  FROM _kavrin.kavrin_uzytkownicy u, _kavrin.kavrin_role_uzytkownikow r
 WHERE lower(u.login) = 'demo' AND r.nazwa = 'DEMO_APLIKACJA'
ON CONFLICT DO NOTHING;

DROP TABLE demo_rights;
