-- Kavrin demo database (flavour "kavrin"): the demo client 100 and the user who
-- logs in to it. Applied after db/kavrin/*.sql, as the database owner; it may be
-- applied again at any time without change.
--
-- Login DEMO, password demo. This is a local demonstration database only: never
-- create a user with a known password on a shared server.

SET client_min_messages = warning;

INSERT INTO _kavrin.kavrin_klienci (kavrin_klient_id, nazwa, aktywny, dozwolone_logowanie_interaktywne)
VALUES (100, 'Demo', true, true)
ON CONFLICT (kavrin_klient_id) DO NOTHING;

INSERT INTO _kavrin.kavrin_wersja (kavrin_klient_id, wersja)
VALUES (100, '0.1.0')
ON CONFLICT (kavrin_klient_id) DO NOTHING;

-- The password is stored as the lower-case MD5 digest of its UTF-8 text.
INSERT INTO _kavrin.kavrin_uzytkownicy (login, haslo, imie, nazwisko, inic, aktywny, dozwolone_logowanie_interaktywne)
SELECT 'DEMO', md5('demo'), 'Użytkownik', 'Demonstracyjny', 'UD', true, true
 WHERE NOT EXISTS (SELECT 1 FROM _kavrin.kavrin_uzytkownicy WHERE lower(login) = 'demo');
