// The demo application's data (db/demo): applied on the kavrin flavour, twice
// without change, with the demo user holding the application's permissions.

#include "SchemaTestSupport.h"
#include "support/KvTestPg.h"

#include <gtest/gtest.h>

namespace {

// Packs six row counts into one string, so a single comparison covers the demo tables, the
// permissions and the user-role rows.
std::string counts(PGconn* conn) {
  return kvScalar(conn,
                  "SELECT format('%s %s %s %s %s %s', (SELECT count(*) FROM demo.kontrahenci), "
                  "(SELECT count(*) FROM demo.produkty), (SELECT count(*) FROM demo.zamowienia), "
                  "(SELECT count(*) FROM demo.pozycje_zamowien), (SELECT count(*) FROM _kavrin.kavrin_uprawnienia), "
                  "(SELECT count(*) FROM _kavrin.kavrin_uzytkownicy_role))");
}

// Applies the demo data, records the counts and the catalog, applies it again and expects both
// unchanged before looking at the content. The sales history is compared with totals recomputed by
// formula: row 1 falls on 2022-01-03 and row 6000 falls 1456 days later, as 1999 * 1457 / 2000 is
// cut to 1456.
TEST(KvDemoData, AppliesTwiceAndGivesTheDemoUserItsApplication) {
  KV_REQUIRE_PG();
  KvFreshDatabase db("kavrin_demo_check", "kavrin");
  ASSERT_TRUE(db.ok());
  PGconn* conn = db.conn();
  ASSERT_TRUE(kvApplyFlavour(conn, "demo"));
  const std::string first = counts(conn);
  const std::string snapshot = kvCatalogSnapshot(conn);
  ASSERT_TRUE(kvApplyFlavour(conn, "demo"));
  EXPECT_EQ(counts(conn), first);
  EXPECT_EQ(kvCatalogSnapshot(conn), snapshot);

  // A few dozen rows each; lines for most orders, none pointing nowhere.
  EXPECT_EQ(kvScalar(conn, "SELECT count(*) BETWEEN 30 AND 60 FROM demo.kontrahenci"), "t");
  EXPECT_EQ(kvScalar(conn, "SELECT count(*) BETWEEN 30 AND 60 FROM demo.produkty"), "t");
  // Cross-multiplied to avoid integer division: more than three quarters of the orders need lines.
  // Of 40 orders, 31 with lines pass (124 > 120) and 30 do not (120 > 120).
  EXPECT_EQ(kvScalar(conn,
                     "SELECT count(DISTINCT zamowienie_id) * 4 > (SELECT count(*) FROM demo.zamowienia) * 3 "
                     "FROM demo.pozycje_zamowien"),
            "t");
  // Measured against the server's current date, with one day of slack, so fixed order dates would
  // fail as time passes.
  EXPECT_EQ(kvScalar(conn, "SELECT max(data) >= current_date - 1 FROM demo.zamowienia"), "t");
  // Keys handed out after the fixed rows.
  kvCommand(conn, "BEGIN");
  // The insert names no key, so the server picks it; a value of 36 or less would fall among the
  // fixed rows.
  EXPECT_EQ(kvScalar(conn, "INSERT INTO demo.kontrahenci (nazwa) VALUES ('Nowy') RETURNING kontrahent_id > 36"), "t");
  // Status and date are left out to show what the server fills in. Joined to text, the boolean
  // reads "true", not the bare "t" seen in the other checks.
  EXPECT_EQ(kvScalar(conn,
                     "INSERT INTO demo.zamowienia (numer, kontrahent_id) VALUES ('ZAM/X', 1) "
                     "RETURNING status || ' ' || (data = current_date)"),
            "Nowa true");
  kvCommand(conn, "ROLLBACK");

  // Sorting inside string_agg gives one stable string, so an extra permission fails the comparison
  // just as a lacking one does.
  const std::string held =
      kvScalar(conn,
               "SELECT string_agg(v.uprawnienie, ' ' ORDER BY v.uprawnienie) FROM _kavrin.kavrin_v_uprawnienia v "
               "JOIN _kavrin.kavrin_uzytkownicy u ON u.uzytkownik_id = v.uzytkownik_id WHERE lower(u.login) = 'demo'");
  EXPECT_EQ(held,
            "harmonogram.show historia_sprzedazy.all historia_sprzedazy.show karty_katalogowe.all "
            "karty_katalogowe.show kontrahenci.all kontrahenci.show kontrahent.all kontrahent.show "
            "narzprog_schemat.show pozycje_zamowien.all produkty.all produkty.show terminarz_dostaw.show terminy.all "
            "zamowienia.all zamowienia.show");

  // The sales history: thousands of rows that follow from their numbers
  // alone, so every database holds the same ones; every key and index says
  // what it is for.
  EXPECT_EQ(kvScalar(conn,
                     "SELECT format('%s %s %s %s', count(*), min(data), max(data), sum(wartosc)) "
                     "FROM demo.historia_sprzedazy"),
            kvScalar(conn,
                     "SELECT format('%s %s %s %s', count(*), min(data), max(data), sum(wartosc)) FROM ("
                     "SELECT date '2022-01-03' + ((n - 1) / 3 * 1457 / 2000) AS data, round(((1 + (n * 17) % 25)::numeric "
                     "+ CASE WHEN n % 4 = 0 THEN 0.5 ELSE 0 END) * round((1.15 + ((n * 29) % 500) * 0.73)::numeric, 2) "
                     "* (1 - (ARRAY[0, 0, 0, 0.05, 0.10, 0.15])[1 + n % 6]), 2) AS wartosc "
                     "FROM generate_series(1, 6000) AS n) AS g"));
  // obj_description gives NULL where no comment is set, so the count is the number of undocumented
  // constraints.
  EXPECT_EQ(kvScalar(conn,
                     "SELECT count(*) FROM pg_constraint k JOIN pg_namespace n ON n.oid = k.connamespace "
                     "WHERE n.nspname = 'demo' AND obj_description(k.oid, 'pg_constraint') IS NULL"),
            "0");
  // Indexes that back a constraint are left out, because the query above already asks for the
  // comment on the constraint itself.
  EXPECT_EQ(kvScalar(conn,
                     "SELECT count(*) FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid JOIN pg_namespace n "
                     "ON n.oid = c.relnamespace WHERE n.nspname = 'demo' AND NOT EXISTS (SELECT 1 FROM pg_constraint k "
                     "WHERE k.conindid = i.indexrelid) AND obj_description(c.oid, 'pg_class') IS NULL"),
            "0");
}

}  // namespace
