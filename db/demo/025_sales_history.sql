-- The demo's sales history (flavour "kavrin"): the invoiced lines of past
-- years, 6,000 rows, far more than one fetch of a data source, so that the
-- demo shows how lists behave on real data. Every row follows from its number
-- alone (no random values, no dates relative to today): the same rows on every
-- database. Applied after 020_business.sql; applying it again adds nothing.

SET client_min_messages = warning;

CREATE TABLE IF NOT EXISTS demo.historia_sprzedazy (
  sprzedaz_id   integer PRIMARY KEY,
  dokument      text NOT NULL,
  data          date NOT NULL,
  kontrahent_id integer NOT NULL REFERENCES demo.kontrahenci (kontrahent_id),
  produkt_id    integer NOT NULL REFERENCES demo.produkty (produkt_id),
  ilosc         numeric(12, 3) NOT NULL CHECK (ilosc > 0),
  cena          numeric(12, 2) NOT NULL CHECK (cena >= 0),
  rabat         numeric(4, 2) NOT NULL DEFAULT 0 CHECK (rabat >= 0 AND rabat < 1),
  wartosc       numeric(14, 2) GENERATED ALWAYS AS (round(ilosc * cena * (1 - rabat), 2)) STORED
);
COMMENT ON TABLE demo.historia_sprzedazy IS 'Historia sprzedaży: pozycje faktur z lat ubiegłych';
COMMENT ON CONSTRAINT historia_sprzedazy_pkey ON demo.historia_sprzedazy IS 'Numer pozycji historii sprzedaży.';
COMMENT ON CONSTRAINT historia_sprzedazy_kontrahent_id_fkey ON demo.historia_sprzedazy IS
  'Pozycja historii sprzedaży wskazuje kontrahenta: kontrahenta z historią sprzedaży nie można usunąć (oznacz go jako nieaktywnego).';
COMMENT ON CONSTRAINT historia_sprzedazy_produkt_id_fkey ON demo.historia_sprzedazy IS
  'Pozycja historii sprzedaży wskazuje produkt: produktu z historią sprzedaży nie można usunąć.';
COMMENT ON CONSTRAINT historia_sprzedazy_ilosc_check ON demo.historia_sprzedazy IS 'Ilość musi być większa od zera.';
COMMENT ON CONSTRAINT historia_sprzedazy_cena_check ON demo.historia_sprzedazy IS 'Cena nie może być ujemna.';
COMMENT ON CONSTRAINT historia_sprzedazy_rabat_check ON demo.historia_sprzedazy IS
  'Rabat to ułamek ceny od 0 (bez rabatu) do 0,99.';
CREATE INDEX IF NOT EXISTS historia_sprzedazy_data_idx ON demo.historia_sprzedazy (data);
COMMENT ON INDEX demo.historia_sprzedazy_data_idx IS 'Wyszukiwanie sprzedaży z okresu.';
CREATE INDEX IF NOT EXISTS historia_sprzedazy_kontrahent_idx ON demo.historia_sprzedazy (kontrahent_id);
COMMENT ON INDEX demo.historia_sprzedazy_kontrahent_idx IS 'Wyszukiwanie sprzedaży kontrahenta.';

-- 6,000 lines of 2,000 invoices (three lines each) from 2022 to 2025, about
-- two invoices a working day; quantities, prices and discounts cycle through
-- coprime steps so that sorting and grouping have something to do.
INSERT INTO demo.historia_sprzedazy (sprzedaz_id, dokument, data, kontrahent_id, produkt_id, ilosc, cena, rabat)
SELECT n,
       'FV/' || extract(year FROM d)::int || '/' || lpad(((n - 1) / 3 + 1)::text, 5, '0'),
       d,
       1 + ((n - 1) / 3 * 7) % 36,
       1 + (n * 13) % 40,
       (1 + (n * 17) % 25)::numeric + CASE WHEN n % 4 = 0 THEN 0.5 ELSE 0 END,
       round((1.15 + ((n * 29) % 500) * 0.73)::numeric, 2),
       (ARRAY[0, 0, 0, 0.05, 0.10, 0.15])[1 + n % 6]
  FROM generate_series(1, 6000) AS n
 CROSS JOIN LATERAL (SELECT date '2022-01-03' + ((n - 1) / 3 * 1457 / 2000) AS d) AS day
ON CONFLICT (sprzedaz_id) DO NOTHING;
