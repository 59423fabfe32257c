// Rules the server keeps in both flavours: unique active names, row versions,
// change history, attachments and the checks on clients, passwords and favourites.
// Each test runs in a transaction that is rolled back (vdq is shared with other
// tests; the kavrin flavour gets a fresh database).

#include "SchemaStatements.h"
#include "SchemaTestSupport.h"
#include "support/KvTestPg.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Holds what differs between the two database layouts, so one test body serves both. Callers pass
// the same parameter list whatever the flavour, so $1, $2 and $3 must mean the same in both sets
// of statements.
struct KvFlavour {
  const char* name;
  const char* product;        // schema of the product tables
  const char* historyPrefix;  // history table of public.<t> is historyPrefix + t + historySuffix
  const char* historySuffix;
  const char* pageHistory;    // history of the pages, as the designer reads it
  // Must name the same table that pageHistory reads; it is kept apart for tests that build their
  // own query on it.
  const char* pageHistoryTable;
  // The first name and surname are fixed here, and the attachments test expects them as the
  // owner's name.
  const char* userInsert;     // $1 login; returns the user id
  const char* sessionInsert;  // $1 user id, $2 client; returns the session id
  const char* pageInsert;     // $1 name, $2 client, $3 session; returns strona_id
};

// Here users and sessions live in prc and ses, written without a schema and so found through the
// search path, while the product tables are qualified.
const KvFlavour kVdq{
    "vdq",
    "kavrin",
    "cienie.public_",
    "_c",
    "select * from cienie.kavrin_kavrin_strony_c where strona_id = $1 order by data_utworzenia desc",
    "cienie.kavrin_kavrin_strony_c",
    "INSERT INTO prc(logn, pass, imie, nazw) VALUES ($1, md5('tajne'), 'Jan', 'Kowalski') RETURNING nprc",
    "INSERT INTO ses(nprc, addr, dtlg, prog, pid, aktw, kavrin_klient_id) VALUES($1, inet_client_addr(), now(), "
    "'Kavrin', pg_backend_pid(), 'T', $2) RETURNING nrss",
    "INSERT INTO kavrin.kavrin_strony(strona_opis, strona, sesja_id, aktywny, produkcja, nazwa, klasa, "
    "kavrin_klient_id) VALUES ('Strona', '\\x01', $3, true, true, $1, 'TKvUIPage', $2) RETURNING strona_id",
};

// The session insert returns the pid as well; sesja_id has to stay first, since the fixture takes
// a single value as the session id.
const KvFlavour kKavrin{
    "kavrin",
    "_kavrin",
    "_kavrin_cienie.public_",
    "_c_v2",
    "select * from _kavrin_cienie._kavrin_kavrin_strony_c_v2 where strona_id = $1 order by data_utworzenia desc",
    "_kavrin_cienie._kavrin_kavrin_strony_c_v2",
    "INSERT INTO _kavrin.kavrin_uzytkownicy(login, haslo, imie, nazwisko) VALUES ($1, md5('tajne'), 'Jan', "
    "'Kowalski') RETURNING uzytkownik_id",
    "INSERT INTO _kavrin.kavrin_sesje(uzytkownik_id, adres_ip, data_logowania, aplikacja, pid, kavrin_klient_id) "
    "VALUES($1, inet_client_addr(), now(), (SELECT application_name FROM pg_stat_activity WHERE pid = "
    "pg_backend_pid()), pg_backend_pid(), $2) RETURNING sesja_id, pid",
    "INSERT INTO _kavrin.kavrin_strony(strona_opis, strona, sesja_id, aktywny, nazwa, klasa, kavrin_klient_id) "
    "VALUES ('Strona', '\\x01', $3, true, $1, 'TKvUIPage', $2) RETURNING strona_id",
};

// A second client for the per-client rules. SetUp inserts it, as definition rows need an existing
// client, and its number stays below the 16-bit limit that the checks test probes.
constexpr const char* kOtherClient = "32101";

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KvFlavour; without it a failed test would print the parameter as raw bytes.
void PrintTo(const KvFlavour& f, std::ostream* os) { *os << f.name; }

// Gives each test a connection with an open transaction, two clients, a user and a session. Tests
// take their SQL from flavour() and table(), and send statements that must be refused through
// failing().
class KvSchemaRules : public ::testing::TestWithParam<KvFlavour> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kvTestPg().ready()) << "KAVRIN_TEST_PGHOST/PGPORT/PGUSER/PGPASSWORD are not set; "
                                       "run the tests through scripts/test.sh";
    // Wrapped in std::string because comparing two char pointers would compare addresses, not
    // text.
    if (flavour().name == std::string("vdq")) {
      m_vdq = kvTestConnect("vdq");
      ASSERT_TRUE(m_vdq);
    } else {
      // GoogleTest builds a new fixture object for every test, so each kavrin test makes its own
      // database here.
      m_fresh = std::make_unique<KvFreshDatabase>("kavrin_schema_rules", "kavrin");
      ASSERT_TRUE(m_fresh->ok());
    }
    // Opened before the first insert, so that the rollback also takes away the clients, the user
    // and the session. PostgreSQL rolls back CREATE TABLE too, which the tests that make tables
    // count on.
    kvCommand(conn(), "BEGIN");
    // TearDown runs even when an assertion above has ended SetUp early; the flag tells it whether
    // there is a transaction to roll back.
    m_open = true;
    const std::string p = flavour().product;
    // Clients come first, then the user, then the session: each later row carries an id from the
    // earlier ones.
    kvCommand(conn(), "INSERT INTO " + p + ".kavrin_klienci(kavrin_klient_id, nazwa) VALUES ($1, 'A'), ($2, 'B')",
              {kKvTestClient, kOtherClient});
    // The login is in capitals on purpose: the checks test inserts the same name in small letters
    // and expects a refusal.
    m_user = kvScalar(conn(), flavour().userInsert, {"KV_SCHEMA_RULES"});
    m_session = kvScalar(conn(), flavour().sessionInsert, {m_user, kKvTestClient});
    ASSERT_FALSE(m_session.empty());
  }
  void TearDown() override {
    if (m_open) kvCommand(conn(), "ROLLBACK");
  }

  const KvFlavour& flavour() const { return GetParam(); }
  // Once SetUp has succeeded exactly one of the two holders is set. The fixture keeps ownership,
  // so callers must not close the connection.
  PGconn* conn() const { return m_fresh ? m_fresh->conn() : m_vdq.get(); }
  std::string table(const std::string& name) const { return std::string(flavour().product) + "." + name; }

  // Runs a statement that must fail, behind a savepoint; returns the failed result.
  KvPgResultPtr failing(const std::string& sql, const KvSqlParams& params = {}) {
    // In PostgreSQL a failed statement aborts the whole transaction, and later ones are refused
    // until a rollback. The savepoint confines the failure to this one statement.
    kvCommand(conn(), "SAVEPOINT kv_rule");
    auto r = kvExec(conn(), sql, params);
    // EXPECT rather than ASSERT, which does not compile in a function that returns a value. Should
    // the statement succeed after all, the rollback below still undoes it and the test goes on.
    EXPECT_FALSE(kvResultOk(r.get())) << sql;
    kvCommand(conn(), "ROLLBACK TO SAVEPOINT kv_rule");
    // The result lives in client memory, so its SQLSTATE, message and constraint name stay
    // readable after the rollback.
    return r;
  }

  // The page starts with the content \x01, which the history test expects in the oldest record,
  // and belongs to the fixture's client and session.
  std::string insertPage(const std::string& name) {
    return kvScalar(conn(), flavour().pageInsert, {name, kKvTestClient, m_session});
  }

  // Ids are kept as text, the form in which they come back from the server and go out again as
  // parameters.
  std::string m_user, m_session;

 private:
  KvPgConnPtr m_vdq;
  std::unique_ptr<KvFreshDatabase> m_fresh;
  bool m_open = false;
};

// One kind of definition row: its insert with $1 the name, $2 the client, $3 the
// session; the unique key that refuses a second active row of the same name.
struct KvDefinitionTable {
  // Without its schema, which table() adds for the current flavour.
  const char* table;
  const char* insert;  // after "INSERT INTO <schema>.<table>"
  // Compared with the constraint name the server reports, so renaming the key in the schema means
  // renaming it here.
  const char* uniqueKey;
};

// The rows give only what the insert needs, so the name is the sole cause of a collision: the
// business object, for one, gets a random guid each time. Reports are inserted with produkcja true
// because their uniqueness also depends on that flag.
const std::vector<KvDefinitionTable> kDefinitionTables{
    {"kavrin_obiekty_biznesowe",
     "(guid, obiekt_biznesowy, sesja_id, aktywny, nazwa, kavrin_klient_id, obiekt_biznesowy_plain) VALUES "
     "(gen_random_uuid(), '\\x01', $3, True, $1, $2, '<Root/>') RETURNING obiekt_biznesowy_id",
     "kavrin_obiekty_biznesowe_nazwa_uq"},
    {"kavrin_lookupy",
     "(lookup, sesja_id, aktywny, nazwa, kavrin_klient_id) VALUES ('\\x01', $3, True, $1, $2) RETURNING lookup_id",
     "kavrin_lookupy_nazwa_uq"},
    {"kavrin_definicje_kolumn",
     "(kolumna, sesja_id, aktywny, nazwa, kavrin_klient_id) VALUES ('\\x01', $3, True, $1, $2) RETURNING kolumna_id",
     "kavrin_definicje_kolumn_nazwa_uq"},
    {"kavrin_zmienne",
     "(zmienna, sesja_id, aktywny, nazwa, kavrin_klient_id) VALUES ('\\x01', $3, True, $1, $2) RETURNING zmienna_id",
     "kavrin_zmienne_nazwa_uq"},
    {"kavrin_strony",
     "(strona_opis, strona, sesja_id, aktywny, nazwa, klasa, kavrin_klient_id) VALUES ('S', '\\x01', $3, true, $1, "
     "'TKvUIPage', $2) RETURNING strona_id",
     "kavrin_strony_nazwa_uq"},
    {"kavrin_raporty",
     "(raport_opis, raport, sesja_id, aktywny, produkcja, nazwa, kavrin_klient_id) VALUES ('R', '\\x01', $3, true, "
     "true, $1, $2) RETURNING raport_id",
     "kavrin_raporty_nazwa_uq"},
};

}  // namespace

// For each kind of definition, inserts two names, repeats the first and expects a refusal by the
// right key, then shows the two ways the name is free: under another client, and after the first
// row is switched off.
TEST_P(KvSchemaRules, ActiveDefinitionNameIsUniquePerClient) {
  for (const auto& def : kDefinitionTables) {
    SCOPED_TRACE(def.table);
    const std::string insert = "INSERT INTO " + table(def.table) + def.insert;
    const std::string first = kvScalar(conn(), insert, {"KvNazwa", kKvTestClient, m_session});
    const std::string second = kvScalar(conn(), insert, {"KvInna", kKvTestClient, m_session});
    ASSERT_FALSE(first.empty());
    // Compared as numbers, since as text "10" would sort before "9".
    EXPECT_GT(std::stoi(second), std::stoi(first)) << "ids come from the server in insert order";

    auto refused = failing(insert, {"KvNazwa", kKvTestClient, m_session});
    // 23505 is PostgreSQL's code for a unique violation. The constraint name is checked next,
    // because a clash on another key would give the same code.
    EXPECT_EQ(kvSqlState(refused.get()), "23505");
    EXPECT_EQ(kvConstraintName(refused.get()), def.uniqueKey);
    // The program shows the comment of the violated object with the error.
    EXPECT_FALSE(kvScalar(conn(), "SELECT obj_description((SELECT oid FROM pg_class WHERE relname = $1), $2)",
                          {kvConstraintName(refused.get()), "pg_class"})
                     .empty());

    // The same name for another client, and again once the first row is inactive.
    EXPECT_FALSE(kvScalar(conn(), insert, {"KvNazwa", kOtherClient, m_session}).empty());
    // LIMIT 0 returns no rows but still describes the columns; the first one is taken as the id,
    // so the id must stay first in each table. The name is copied into the string before the
    // temporary result is freed.
    const std::string idColumn = PQfname(kvExec(conn(), "SELECT * FROM " + table(def.table) + " LIMIT 0").get(), 0);
    // Only the row's active flag changes; the row itself stays, so the insert that follows proves
    // that inactive rows do not hold the name.
    kvCommand(conn(), "UPDATE " + table(def.table) + " SET aktywny = false WHERE " + idColumn + " = $1", {first});
    EXPECT_FALSE(kvScalar(conn(), insert, {"KvNazwa", kKvTestClient, m_session}).empty());
  }
}

TEST_P(KvSchemaRules, ReportNamesCompareWithoutCase) {
  // Separate from the shared list because produkcja is a parameter here, $4, so the same name can
  // be tried with both values of the flag.
  const std::string insert = "INSERT INTO " + table("kavrin_raporty") +
                             "(raport_opis, raport, sesja_id, aktywny, produkcja, nazwa, kavrin_klient_id) VALUES "
                             "('R', '\\x01', $3, true, $4, $1, $2) RETURNING raport_id";
  ASSERT_FALSE(kvScalar(conn(), insert, {"KvRaport", kKvTestClient, m_session, "true"}).empty());
  // Differs from the first report in letter case alone, so the refusal shows that the key ignores
  // case.
  auto refused = failing(insert, {"KVRAPORT", kKvTestClient, m_session, "true"});
  EXPECT_EQ(kvSqlState(refused.get()), "23505");
  // A development copy of the same name may exist beside the production report.
  EXPECT_FALSE(kvScalar(conn(), insert, {"KVRAPORT", kKvTestClient, m_session, "false"}).empty());
}

// Sends version numbers that the server must overrule, on insert and on update, and checks that
// only a real change of the row raises the version by one.
TEST_P(KvSchemaRules, PageVersionIsKeptByTheServer) {
  const std::string strony = table("kavrin_strony");
  const std::string id = kvScalar(conn(),
                                  "INSERT INTO " + strony +
                                      "(strona_opis, strona, sesja_id, aktywny, nazwa, klasa, kavrin_klient_id, wersja) "
                                      "VALUES ('S', '\\x01', $1, true, 'KvWersje', 'TKvUIPage', $2, 7) RETURNING strona_id",
                                  {m_session, kKvTestClient});
  const std::string version = "SELECT wersja FROM " + strony + " WHERE strona_id = $1";
  EXPECT_EQ(kvScalar(conn(), version, {id}), "1") << "a new page starts at version 1 whatever the writer sends";

  // A SET clause, pasted into the UPDATE as it stands, and the version expected after it.
  struct Step {
    const char* set;
    const char* expected;
  };
  // The steps work on one row, so each starts from the version the last one left and their order
  // matters: 1, 1, 2, 2, 3, 4. In the last step the content changes, so the version goes from 3 to
  // 4 although the writer sends 1.
  for (const Step& step : {Step{"strona = '\\x01'", "1"},            // the same content: no new version
                           Step{"strona = '\\x02'", "2"},            // changed content
                           Step{"wersja = 50", "2"},                 // the writer cannot set the version
                           Step{"strona_opis = 'Nowy tytuł'", "3"},  // any change of the row counts
                           Step{"strona = '\\x03', wersja = 1", "4"}}) {
    SCOPED_TRACE(step.set);
    kvCommand(conn(), "UPDATE " + strony + " SET " + step.set + " WHERE strona_id = $1", {id});
    EXPECT_EQ(kvScalar(conn(), version, {id}), step.expected);
  }

  const std::string raporty = table("kavrin_raporty");
  // RETURNING gives the row as stored, after any BEFORE trigger has changed it, so the version set
  // by the server is seen without a second query.
  const std::string report = kvScalar(conn(),
                                      "INSERT INTO " + raporty +
                                          "(raport_opis, raport, sesja_id, aktywny, produkcja, nazwa, kavrin_klient_id) "
                                          "VALUES ('R', '\\x01', $1, true, true, 'KvWersjeRaportu', $2) RETURNING wersja",
                                      {m_session, kKvTestClient});
  EXPECT_EQ(report, "1");
  EXPECT_EQ(kvScalar(conn(), "UPDATE " + raporty + " SET raport = '\\x02' WHERE nazwa = 'KvWersjeRaportu' RETURNING wersja"),
            "2");
}

// Makes one insert and two updates, reads them back from the history, restores the first content
// from the record itself, then deletes the page and looks for the final record.
TEST_P(KvSchemaRules, PageChangesAreRecordedInTheHistory) {
  const std::string strony = table("kavrin_strony");
  const std::string id = insertPage("KvHistoria");
  kvCommand(conn(), "UPDATE " + strony + " SET strona = '\\x02' WHERE strona_id = $1", {id});
  kvCommand(conn(), "UPDATE " + strony + " SET strona = '\\x03' WHERE strona_id = $1", {id});

  // Newest first. All the changes happen in one transaction, where now() stands still, so the
  // order holds only if data_utworzenia is stamped with a time that moves on within the
  // transaction.
  auto history = kvExec(conn(), flavour().pageHistory, {id});
  ASSERT_TRUE(kvResultOk(history.get())) << kvResultError(history.get());
  ASSERT_EQ(PQntuples(history.get()), 3);
  // Columns are found by name, so their place in the history table does not matter. PQfnumber
  // gives -1 for an unknown name, and the assertions below stop the test before such an index is
  // used.
  const int op = PQfnumber(history.get(), "operacja");
  const int content = PQfnumber(history.get(), "strona");
  const int version = PQfnumber(history.get(), "wersja");
  ASSERT_GE(op, 0);
  ASSERT_GE(content, 0);
  ASSERT_GE(version, 0);
  // Each record holds the row as it was after the change: the insert has \x01 at version 1, the
  // second update \x03 at version 3.
  const char* expected[][3] = {{"U", "\\x03", "3"}, {"U", "\\x02", "2"}, {"I", "\\x01", "1"}};
  for (int row = 0; row < 3; ++row) {
    EXPECT_STREQ(PQgetvalue(history.get(), row, op), expected[row][0]) << row;
    EXPECT_STREQ(PQgetvalue(history.get(), row, content), expected[row][1]) << row;
    EXPECT_STREQ(PQgetvalue(history.get(), row, version), expected[row][2]) << row;
  }

  // Writing the first version back, as the designer does, is a change of its own.
  kvCommand(conn(), "UPDATE " + strony + " SET strona = $1 WHERE strona_id = $2",
            {PQgetvalue(history.get(), 2, content), id});
  // The old content is back but the version moves on from 3 to 4; it does not return to 1.
  EXPECT_EQ(kvScalar(conn(), "SELECT strona FROM " + strony + " WHERE strona_id = $1", {id}), "\\x01");
  EXPECT_EQ(kvScalar(conn(), "SELECT wersja FROM " + strony + " WHERE strona_id = $1", {id}), "4");

  // Deleting the page records its last version and drops its start-page rows.
  kvCommand(conn(),
            "INSERT INTO " + table("kavrin_strony_uzytkownicy") +
                "(strona_id, uzytkownik_id, auto, kavrin_klient_id) VALUES ($1, $2, true, $3)",
            {id, m_user, kKvTestClient});
  kvCommand(conn(), "DELETE FROM " + strony + " WHERE strona_id = $1", {id});
  // The deletion has to be the newest record of the page, so only the top row is read.
  EXPECT_EQ(kvScalar(conn(),
                     "SELECT operacja FROM " + std::string(flavour().pageHistoryTable) +
                         " WHERE strona_id = $1 ORDER BY data_utworzenia DESC LIMIT 1",
                     {id}),
            "D");
  EXPECT_EQ(kvScalar(conn(), "SELECT count(*) FROM " + table("kavrin_strony_uzytkownicy") + " WHERE strona_id = $1",
                     {id}),
            "0");
}

// Puts the history trigger on a table the schema has never seen. The test does not create the
// history table: the server has to provide it and widen it once the column ilosc is added.
TEST_P(KvSchemaRules, AuditTriggerKeepsTheHistoryOfAnyTable) {
  kvCommand(conn(), "CREATE TABLE public.kv_audyt (kv_audyt_id integer PRIMARY KEY, opis text NOT NULL)");
  kvCommand(conn(),
            "CREATE TRIGGER a010_kavrin_cienie_iud AFTER INSERT OR DELETE OR UPDATE ON public.kv_audyt FOR EACH ROW "
            "EXECUTE PROCEDURE kavrin.kavrin_cienie()");
  kvCommand(conn(), "INSERT INTO public.kv_audyt VALUES (1, 'pierwszy')");
  kvCommand(conn(), "UPDATE public.kv_audyt SET opis = 'drugi'");
  // A column added later reaches the history too.
  kvCommand(conn(), "ALTER TABLE public.kv_audyt ADD COLUMN ilosc numeric(12,3)");
  kvCommand(conn(), "UPDATE public.kv_audyt SET ilosc = 1.5");
  kvCommand(conn(), "DELETE FROM public.kv_audyt");

  // For this table the name comes to cienie.public_kv_audyt_c in vdq and
  // _kavrin_cienie.public_kv_audyt_c_v2 in kavrin.
  const std::string history = std::string(flavour().historyPrefix) + "kv_audyt" + flavour().historySuffix;
  // Oldest first here, unlike the page history. The comparison with session_user is made by the
  // server, so the test needs no knowledge of the login it runs under.
  auto r = kvExec(conn(), "SELECT operacja, kv_audyt_id, opis, ilosc, uzytkownik_bazy = session_user FROM " + history +
                              " ORDER BY data_utworzenia");
  ASSERT_TRUE(kvResultOk(r.get())) << kvResultError(r.get());
  ASSERT_EQ(PQntuples(r.get()), 4);
  // PQgetvalue gives an empty string for NULL, which is what ilosc holds in the records made
  // before the column existed. The value 1.5 reads back as 1.500 because of numeric(12,3), and the
  // deletion keeps the last values.
  const char* expected[][4] = {{"I", "1", "pierwszy", ""}, {"U", "1", "drugi", ""}, {"U", "1", "drugi", "1.500"},
                               {"D", "1", "drugi", "1.500"}};
  for (int row = 0; row < 4; ++row) {
    // A failure prints row and column run together: 21 means row 2, column 1.
    for (int col = 0; col < 4; ++col) EXPECT_STREQ(PQgetvalue(r.get(), row, col), expected[row][col]) << row << col;
    EXPECT_STREQ(PQgetvalue(r.get(), row, 4), "t");
  }
}

// Makes a table with one record, has the server add an attachments table to it, tries calls that
// must be refused, then stores one file and follows it through reading, ownership and removal.
TEST_P(KvSchemaRules, AttachmentsAreStoredWithTheirOwner) {
  kvCommand(conn(), "CREATE TABLE public.kv_umowy (umowa_id integer PRIMARY KEY, numer text)");
  kvCommand(conn(), "INSERT INTO public.kv_umowy VALUES (7, 'U/7')");
  // The argument has no schema, but the name that comes back is qualified with public.
  EXPECT_EQ(kvScalar(conn(), "SELECT kavrin.kavrin_pliki_nowa_tabela($1)", {"kv_umowy"}),
            "public.kv_umowy_zalaczniki");
  // A second call for the same table must be refused, and the message is checked because many
  // other errors would also make the statement fail.
  auto again = failing("SELECT kavrin.kavrin_pliki_nowa_tabela($1)", {"kv_umowy"});
  EXPECT_NE(kvResultError(again.get()).find("już istnieje"), std::string::npos);
  failing("SELECT kavrin.kavrin_pliki_nowa_tabela($1)", {"kv_brak_takiej_tabeli"});

  // In order: file name, id of the record, attachments table, content, MD5 digest and size. The
  // last two may be NULL, as most of the refused calls below show.
  const std::string add = "SELECT kavrin.kavrin_dodaj_plik($1, $2, $3, $4, $5, $6)";
  struct Refused {
    const char* why;
    KvSqlParams params;
  };
  // Each case departs from a valid call in one argument, so the refusal can be traced to it. The
  // content \x61 is one byte, for instance, which makes a stated size of 2 wrong.
  for (const Refused& c : std::vector<Refused>{
           {"not an attachments table", {"a.txt", "7", "kv_umowy", "\\x61", std::nullopt, std::nullopt}},
           {"no such table", {"a.txt", "7", "kv_umowy_zalaczniki; DROP TABLE kv_umowy", "\\x61", std::nullopt, std::nullopt}},
           {"digest of other content", {"a.txt", "7", "kv_umowy_zalaczniki", "\\x61", "00112233445566778899aabbccddeeff", std::nullopt}},
           {"wrong size", {"a.txt", "7", "kv_umowy_zalaczniki", "\\x61", std::nullopt, "2"}},
           {"no content", {"a.txt", "7", "kv_umowy_zalaczniki", std::nullopt, std::nullopt, std::nullopt}},
           {"no such record", {"a.txt", "8", "kv_umowy_zalaczniki", "\\x61", std::nullopt, std::nullopt}},
       }) {
    SCOPED_TRACE(c.why);
    failing(add, c.params);
  }
  EXPECT_EQ(kvScalar(conn(), "SELECT to_regclass('kv_umowy') IS NOT NULL"), "t");

  // The digest may come in capitals; the size and the digest are kept as computed.
  const std::string file = kvScalar(conn(), add,
                                    {"Skan Umowy.PDF", "7", "kv_umowy_zalaczniki", "\\x616263",
                                     "900150983CD24FB0D6963F7D28E17F72", "3"});
  ASSERT_FALSE(file.empty());
  // NATURAL JOIN matches on every column name the two tables share, here plik_id; giving both
  // another common name would change the join. The LEFT JOIN keeps a file whose owner is not
  // found.
  auto r = kvExec(conn(),
                  "SELECT \"Z\".*, \"TP\".*, \"VP\".aprc AS wlasciciel FROM kv_umowy_zalaczniki \"Z\" NATURAL JOIN "
                  "kavrin.kavrin_pliki \"TP\" LEFT JOIN v_prc \"VP\" ON wlasciciel_id = \"VP\".nprc WHERE id = $1",
                  {"7"});
  ASSERT_TRUE(kvResultOk(r.get())) << kvResultError(r.get());
  ASSERT_EQ(PQntuples(r.get()), 1);
  // Names and order are both fixed, as the checks below read by position. plik_id appears twice
  // because "Z".* and "TP".* each bring their own.
  const std::vector<std::string> columns{"plik_id", "id",          "plik_id",     "nazwa",       "typ",
                                         "typ_pliku", "rozmiar",   "md5",         "typ_rekordu", "plik_nad_id",
                                         "wlasciciel_id", "plik",  "uprawnienia", "wlasciciel"};
  // Stops on a different width, so that the loop below cannot index past the end of the list.
  ASSERT_EQ(PQnfields(r.get()), static_cast<int>(columns.size()));
  for (int i = 0; i < PQnfields(r.get()); ++i) EXPECT_EQ(PQfname(r.get(), i), columns[i]) << i;
  EXPECT_STREQ(PQgetvalue(r.get(), 0, 0), file.c_str());
  // Taken from the ending of "Skan Umowy.PDF" and put in small letters.
  EXPECT_STREQ(PQgetvalue(r.get(), 0, 5), "pdf");
  EXPECT_STREQ(PQgetvalue(r.get(), 0, 6), "3");
  // Passed in capitals above, stored in small letters.
  EXPECT_STREQ(PQgetvalue(r.get(), 0, 7), "900150983cd24fb0d6963f7d28e17f72");
  // The call named no owner, so the server has to work it out; SetUp wrote a session row for this
  // user with the pid of this connection.
  EXPECT_STREQ(PQgetvalue(r.get(), 0, 10), m_user.c_str());
  EXPECT_STREQ(PQgetvalue(r.get(), 0, 13), "Jan Kowalski");

  // A record with attachments stays; removing the attachment removes the file.
  auto kept = failing("DELETE FROM public.kv_umowy WHERE umowa_id = 7");
  // 23503 is a foreign key violation: the attachment row still points at the record.
  EXPECT_EQ(kvSqlState(kept.get()), "23503");
  kvCommand(conn(), "DELETE FROM kv_umowy_zalaczniki WHERE plik_id = $1", {file});
  // The test deletes only the linking row; the server has to remove the stored file along with it.
  EXPECT_EQ(kvScalar(conn(), "SELECT count(*) FROM kavrin.kavrin_pliki WHERE plik_id = $1", {file}), "0");
}

// Runs statements that break one rule each and compares the SQLSTATE, which tells a failed check
// (23514), a duplicate (23505) and an unknown reference (23503) apart from a mere mistake in the
// SQL.
TEST_P(KvSchemaRules, ChecksRefuseWhatTheProgramCannotUse) {
  const std::string p = flavour().product;
  struct Case {
    const char* why;
    std::string sql;
    KvSqlParams params;
    const char* state;
  };
  const bool vdq = flavour().name == std::string("vdq");
  // Both column lists put the login first and the password second, so the same VALUES fit either
  // flavour.
  const std::string users = vdq ? "prc(logn, pass)" : "_kavrin.kavrin_uzytkownicy(login, haslo)";
  // 40000 is above 32767, the largest signed 16-bit number. The code 23514 means that a check
  // refuses it, as a plain smallint overflow would give another code. The login case leaves the
  // password NULL so that only the name can be at fault, and client 9999 is one that SetUp does
  // not insert.
  const std::vector<Case> cases{
      {"client id beyond 16 bits", "INSERT INTO " + p + ".kavrin_klienci(kavrin_klient_id, nazwa) VALUES (40000, 'X')",
       {}, "23514"},
      {"password that is no MD5 digest", "INSERT INTO " + users + " VALUES ('KV_HASLO', 'tajne')", {}, "23514"},
      {"digest in capitals", "INSERT INTO " + users + " VALUES ('KV_HASLO', upper(md5('tajne')))", {}, "23514"},
      {"login differing only in case", "INSERT INTO " + users + " VALUES ('kv_schema_rules', NULL)", {}, "23505"},
      {"favourite twice", "INSERT INTO kavrin.ulubione(recoid, pracownik_id, bo) VALUES(1::oid, $1, $2::uuid)",
       {m_user, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"}, "23505"},
      {"definition of an unknown client",
       "INSERT INTO " + p + ".kavrin_lookupy(lookup, sesja_id, aktywny, nazwa, kavrin_klient_id) VALUES "
       "('\\x01', $1, true, 'KvX', 9999)",
       {m_session}, "23503"},
  };
  // The first favourite, without which the "favourite twice" case would be accepted. It must stand
  // before the loop and use the same three values.
  kvCommand(conn(), "INSERT INTO kavrin.ulubione(recoid, pracownik_id, bo) VALUES(1::oid, $1, $2::uuid)",
            {m_user, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto r = failing(c.sql, c.params);
    EXPECT_EQ(kvSqlState(r.get()), c.state) << kvResultError(r.get());
  }
  // The session row does not depend on the client: it is written before the program
  // checks the client and reports an unknown one itself.
  EXPECT_FALSE(kvScalar(conn(), flavour().sessionInsert, {m_user, "9999"}).empty());
}

// Builds a role with one permission and one start page, then checks the user before and after
// joining it, and at the end deletes the page.
TEST_P(KvSchemaRules, RolesGrantPermissionsAndStartPages) {
  const bool vdq = flavour().name == std::string("vdq");
  const std::string page = insertPage("KvStartowa");
  const std::string role = kvScalar(
      conn(), vdq ? "INSERT INTO role(nazwa) VALUES ('KvRola') RETURNING rola_id"
                  : "INSERT INTO _kavrin.kavrin_role_uzytkownikow(nazwa) VALUES ('KvRola') RETURNING rola_id");
  const std::string permission = kvScalar(
      conn(), vdq ? "INSERT INTO uprawnienia(uprawnienie) VALUES ('kvstrona.show') RETURNING uprawnienie_id"
                  : "INSERT INTO _kavrin.kavrin_uprawnienia(uprawnienie) VALUES ('kvstrona.show') RETURNING uprawnienie_id");
  kvCommand(conn(), vdq ? "INSERT INTO role_uprawnienia VALUES ($1, $2)"
                        : "INSERT INTO _kavrin.kavrin_role_uprawnienia VALUES ($1, $2)",
            {role, permission});
  kvCommand(conn(), vdq ? "INSERT INTO kavrin.kavrin_role_strony_woc(rola_id, strona_id) VALUES ($1, $2)"
                        : "INSERT INTO _kavrin.kavrin_role_uzytkownikow_strony(rola_id, strona_id) VALUES ($1, $2)",
            {role, page});
  // Both queries count by user id, but the column is pracownik_id in one view and uzytkownik_id in
  // the other.
  const std::string permissions = vdq ? "SELECT count(*) FROM v_uprawnienia WHERE pracownik_id = $1"
                                      : "SELECT count(*) FROM _kavrin.kavrin_v_uprawnienia WHERE uzytkownik_id = $1";
  const std::string member = vdq ? "SELECT get_role_membership($1, $2)" : "SELECT _kavrin.czy_uzytkownik_rola($1, $2)";
  // The role already has its permission here, so a count of 0 shows that the user gains nothing
  // until the membership row is written.
  EXPECT_EQ(kvScalar(conn(), permissions, {m_user}), "0");
  EXPECT_EQ(kvScalar(conn(), member, {role, m_user}), "f");

  // The user comes first and the role second, the reverse of the membership functions, which take
  // the role first.
  kvCommand(conn(), vdq ? "INSERT INTO pracownicy_role(nprc, rola_id) VALUES ($1, $2)"
                        : "INSERT INTO _kavrin.kavrin_uzytkownicy_role(uzytkownik_id, rola_id) VALUES ($1, $2)",
            {m_user, role});
  EXPECT_EQ(kvScalar(conn(), permissions, {m_user}), "1");
  EXPECT_EQ(kvScalar(conn(), member, {role, m_user}), "t");
  if (vdq) {
    // Asked in vdq only; no counterpart is called for the kavrin flavour.
    EXPECT_EQ(kvScalar(conn(), "SELECT get_role_permission($1, $2)", {role, permission}), "t");
  }

  // Deleting the page drops it from the role's start pages.
  kvCommand(conn(), "DELETE FROM " + table("kavrin_strony") + " WHERE strona_id = $1", {page});
  // Counted by role: the page was the only one given to it, so nothing may be left once the page
  // is gone.
  EXPECT_EQ(kvScalar(conn(), vdq ? "SELECT count(*) FROM kavrin.kavrin_role_strony_woc WHERE rola_id = $1"
                                 : "SELECT count(*) FROM _kavrin.kavrin_role_uzytkownikow_strony WHERE rola_id = $1",
                     {role}),
            "0");
}

// Runs every TEST_P above once per flavour. The flavour's name ends the test name, as in
// Flavours/KvSchemaRules.ReportNamesCompareWithoutCase/vdq, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Flavours, KvSchemaRules, ::testing::Values(kVdq, kKavrin),
                         [](const ::testing::TestParamInfo<KvFlavour>& info) { return std::string(info.param.name); });
