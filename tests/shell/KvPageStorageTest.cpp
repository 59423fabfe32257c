/*
 * Saves pages to a PostgreSQL database and loads them back through UIApp(), checking versions,
 * client separation, filters and the handling of damaged rows. Each test runs once per connection
 * flavour, and schema names and some expectations differ between the two. SetUp opens the
 * connection, clears the test clients' pages, creates a session and installs the persistence
 * context that saving and loading then use. Tests switch clients by installing that context again,
 * and clear the UIApp() cache when a lookup has to reach the database.
 */
#include "KvShellTestSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/persistence/KvBlob.h"
#include "framework/core/persistence/KvPersistenceContext.h"
#include "platform/db/conn/KvConnection.h"
#include "shell/pages/KvRegisterPageClasses.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/pages/TKvUIPage.h"
#include "support/KvTestConnectionDef.h"
#include "support/KvTestPg.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Clients of their own, so that other tests of the page table never meet them.
constexpr int kClient = 9301;
constexpr int kOtherClient = 9302;

class PageStorageTest : public ::testing::TestWithParam<const char*> {
 protected:
  // The test parameter picks the flavour; a value other than "vdq" is treated as the second one,
  // with the schema "_kavrin".
  bool vdq() const { return QLatin1String(GetParam()) == QLatin1String("vdq"); }
  QString schema() const { return vdq() ? QStringLiteral("kavrin") : QStringLiteral("_kavrin"); }

  void SetUp() override {
    KV_REQUIRE_PG();
    KvRegisterPageClasses();
    conn = std::make_unique<KvConnection>();
    conn->params() = kvTestConnectionDef(QStringLiteral("KVPAGES"), QString::fromLatin1(GetParam()));
    conn->open();
    const QString s = schema();
    // The client rows stay in the database between runs, so an existing row is accepted instead of
    // failing the insert.
    for (int client : {kClient, kOtherClient})
      conn->execSQL(QStringLiteral("INSERT INTO %1.kavrin_klienci(kavrin_klient_id, nazwa) VALUES (:c, 'Strony') "
                                   "ON CONFLICT DO NOTHING").arg(s),
                    {client});
    // Pages left by an earlier run would spoil the counts and name lists. They are removed here
    // rather than in TearDown, so a run that broke off does no harm.
    conn->execSQL(QStringLiteral("DELETE FROM %1.kavrin_strony WHERE kavrin_klient_id IN (%2, %3)")
                      .arg(s).arg(kClient).arg(kOtherClient));
    if (vdq()) {
      conn->execSQL("INSERT INTO public.prc(logn) VALUES ('PAGES_TEST') ON CONFLICT DO NOTHING");
      // A new session row is made for each test. The INSERT takes the user's key from a SELECT by
      // login and RETURNING hands back the new session id, which the persistence context needs.
      session = conn->execSQLScalar("INSERT INTO public.ses(nprc, kavrin_klient_id) SELECT nprc, :c FROM public.prc "
                                    "WHERE logn = 'PAGES_TEST' RETURNING nrss",
                                    {kClient}).toInt();
    } else {
      conn->execSQL("INSERT INTO _kavrin.kavrin_uzytkownicy(login) VALUES ('PAGES_TEST') ON CONFLICT DO NOTHING");
      session = conn->execSQLScalar("INSERT INTO _kavrin.kavrin_sesje(uzytkownik_id, kavrin_klient_id) SELECT "
                                    "uzytkownik_id, :c FROM _kavrin.kavrin_uzytkownicy WHERE login = 'PAGES_TEST' "
                                    "RETURNING sesja_id",
                                    {kClient}).toInt();
    }
    KvPersistenceContext::InstallFor(conn.get(), kClient, session);
    UIApp()->Clear();
  }
  // The context was given a plain pointer to conn, so it is reset here, before the fixture's
  // members and with them the connection are destroyed.
  void TearDown() override {
    UIApp()->Clear();
    KvPersistenceContext::Reset();
  }
  // Changes only the client; connection and session stay the same. Pages saved afterwards belong
  // to the new client.
  void useClient(int client) { KvPersistenceContext::InstallFor(conn.get(), client, session); }
  // The text must contain %1 for the schema. Ids are appended to it as plain digits, so they
  // cannot be mistaken for further placeholders.
  QVariant scalar(const QString& sql) { return conn->execSQLScalar(sql.arg(schema())); }

  // A saved page of the current client.
  std::unique_ptr<TKvUIPage> savedPage(const QString& name, bool production = true, bool active = true) {
    // The row outlives the returned object, so callers that need only the row ignore the result.
    // Production is on by default because the lookup in the vdq flavour leaves out pages without
    // it.
    auto page = std::make_unique<TKvUIPage>();
    page->SetName(name);
    page->SetCaption(name + QStringLiteral(" opis"));
    page->SetProduction(production);
    page->SetActive(active);
    page->SaveToRDBMS();
    return page;
  }

  KvShellTestScope scope;
  std::unique_ptr<KvConnection> conn;
  int session = 0;
};

// The first save must create a row and set the ID, the second must change that same row. Both
// clear the modified flag.
TEST_P(PageStorageTest, InsertThenUpdate) {
  TKvUIPage page;
  page.SetName(QStringLiteral("Klienci"));
  page.SetCaption(QStringLiteral("Lista klientów"));
  page.SetModified(true);
  ASSERT_TRUE(page.SaveToRDBMS());
  EXPECT_GT(page.ID(), 0);
  EXPECT_FALSE(page.Modified());
  const int id = page.ID();
  // The class name is stored with the page, because loading uses it to decide which class to
  // create.
  EXPECT_EQ(scalar(QStringLiteral("SELECT klasa FROM %1.kavrin_strony WHERE strona_id = ") + QString::number(id))
                .toString(),
            QStringLiteral("TKvUIPage"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT strona_opis FROM %1.kavrin_strony WHERE strona_id = ") +
                   QString::number(id)).toString(),
            QStringLiteral("Lista klientów"));
  // Read before the second save. Only growth is checked later, not a particular step.
  const int version = scalar(QStringLiteral("SELECT wersja FROM %1.kavrin_strony WHERE strona_id = ") +
                             QString::number(id)).toInt();
  if (vdq())  // a new page is not released for production
    EXPECT_FALSE(scalar(QStringLiteral("SELECT produkcja FROM %1.kavrin_strony WHERE strona_id = ") +
                        QString::number(id)).toBool());

  page.SetCaption(QStringLiteral("Klienci (nowe)"));
  page.SetModified(true);
  page.SaveToRDBMS();
  EXPECT_EQ(page.ID(), id);
  EXPECT_FALSE(page.Modified());
  // 9301 is kClient; a count of 1 proves that the second save did not insert another row.
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM %1.kavrin_strony WHERE kavrin_klient_id = 9301")).toInt(), 1);
  EXPECT_GT(scalar(QStringLiteral("SELECT wersja FROM %1.kavrin_strony WHERE strona_id = ") + QString::number(id))
                .toInt(),
            version);
}

// A refused save leaves the object as it was: the ID is kept and the page stays modified, so the
// change is not taken for stored.
TEST_P(PageStorageTest, AnotherClientsOrAMissingRowIsRefused) {
  auto page = savedPage(QStringLiteral("Cudza"));
  const int id = page->ID();
  useClient(kOtherClient);
  page->SetModified(true);
  EXPECT_THROW(page->SaveToRDBMS(), EKvException);
  EXPECT_EQ(page->ID(), id);
  EXPECT_TRUE(page->Modified());
  useClient(kClient);
  conn->execSQL(QStringLiteral("DELETE FROM %1.kavrin_strony WHERE strona_id = %2").arg(schema()).arg(id));
  // A page that has an ID but no row any more is not quietly inserted again; the save fails just
  // as for another client's row.
  EXPECT_THROW(page->SaveToRDBMS(), EKvException);
  EXPECT_EQ(page->ID(), id);
  EXPECT_TRUE(page->Modified());
}

TEST_P(PageStorageTest, LoadsByNameWithTheClientAndTheFilters) {
  auto stored = savedPage(QStringLiteral("Faktury"));
  stored->SetCustomizable(true);
  // A second save after the change, so that the Customizable check on the loaded page proves the
  // value came back from the database.
  stored->SaveToRDBMS();
  savedPage(QStringLiteral("Robocza"), /*production*/ false);
  savedPage(QStringLiteral("Stara"), true, /*active*/ false);
  // Obca is stored under the other client, and the context is switched back before the lookups,
  // which must not find it.
  useClient(kOtherClient);
  savedPage(QStringLiteral("Obca"));
  useClient(kClient);

  TKvUICustomPage* page = UIApp()->FindPageByName(QStringLiteral("Faktury"));
  ASSERT_NE(page, nullptr);
  EXPECT_STREQ(page->metaObject()->className(), "TKvUIPage");
  EXPECT_EQ(page->ID(), stored->ID());
  EXPECT_TRUE(page->Customizable());
  EXPECT_GT(page->PageVersion(), 0);
  EXPECT_TRUE(page->Production());
  // Cached, found again in another spelling without reading.
  EXPECT_EQ(UIApp()->FindPageByName(QStringLiteral("FAKTURY")), page);
  EXPECT_EQ(UIApp()->Count(), 1);

  EXPECT_EQ(UIApp()->FindPageByName(QStringLiteral("Obca")), nullptr);   // another client's
  EXPECT_EQ(UIApp()->FindPageByName(QStringLiteral("Stara")), nullptr);  // inactive
  if (vdq()) {
    EXPECT_EQ(UIApp()->FindPageByName(QStringLiteral("Robocza")), nullptr);  // not production
    // Read directly with false as the second argument, the draft is returned although
    // FindPageByName leaves it out.
    TKvUICustomPage* draft = UIApp()->GetPageFromDatabaseByName(QStringLiteral("Robocza"), false, true);
    ASSERT_NE(draft, nullptr);
    EXPECT_FALSE(draft->Production());
  } else {
    EXPECT_NE(UIApp()->FindPageByName(QStringLiteral("Robocza")), nullptr);  // no production flag here
  }
  // The database compares names exactly: another spelling reads no row.
  UIApp()->Clear();
  EXPECT_EQ(UIApp()->FindPageByName(QStringLiteral("faktury")), nullptr);
  ASSERT_NE(UIApp()->FindPageByName(QStringLiteral("Faktury")), nullptr);
}

// A failed load must leave nothing behind in the cache, or a later lookup would not notice that
// the row has been repaired.
TEST_P(PageStorageTest, ADamagedPayloadIsNotCachedAndIsReadAgain) {
  auto stored = savedPage(QStringLiteral("Zepsuta"));
  // The proper bytes are taken before the column is overwritten, so that the same row can be
  // restored below.
  const QByteArray good = KvObjectPayload(stored.get());
  conn->execSQL(QStringLiteral("UPDATE %1.kavrin_strony SET strona = :p WHERE strona_id = %2")
                    .arg(schema()).arg(stored->ID()),
                {QByteArray("not a zlib stream")});
  EXPECT_THROW(UIApp()->FindPageByName(QStringLiteral("Zepsuta")), EKvError);
  EXPECT_EQ(UIApp()->Count(), 0);
  conn->execSQL(QStringLiteral("UPDATE %1.kavrin_strony SET strona = :p WHERE strona_id = %2")
                    .arg(schema()).arg(stored->ID()),
                {good});
  EXPECT_NE(UIApp()->FindPageByName(QStringLiteral("Zepsuta")), nullptr);
  EXPECT_EQ(UIApp()->Count(), 1);
}

// Only the class name is changed and the payload stays intact, so the failure comes from looking
// up the class. The message must name it, since that tells the maintainer what to register.
TEST_P(PageStorageTest, AnUnregisteredClassFailsWithItsName) {
  auto stored = savedPage(QStringLiteral("Dziwna"));
  conn->execSQL(QStringLiteral("UPDATE %1.kavrin_strony SET klasa = 'TKvUINoSuchPage' WHERE strona_id = %2")
                    .arg(schema()).arg(stored->ID()));
  try {
    UIApp()->FindPageByName(QStringLiteral("Dziwna"));
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Nie znaleziono klasy TKvUINoSuchPage\r\nUzupełnij plik uKvRegisterClasses"));
  }
  EXPECT_EQ(UIApp()->Count(), 0);
}

// The vdq flavour leaves out the page saved without production and gives two names; the other
// gives all three. B1 belongs to the other client and must appear in neither the list nor the
// cache.
TEST_P(PageStorageTest, NameListsAndLoadingAllKeepToTheClient) {
  savedPage(QStringLiteral("A1"));
  savedPage(QStringLiteral("A2"));
  savedPage(QStringLiteral("A3"), /*production*/ false);
  useClient(kOtherClient);
  savedPage(QStringLiteral("B1"));
  useClient(kClient);
  QStringList names;
  UIApp()->GetAllPagesNamesFromDatabase(names);
  // Sorting makes the comparison independent of the order in which the rows arrive.
  names.sort();
  if (vdq())
    EXPECT_EQ(names, QStringList({"A1", "A2"}));
  else
    EXPECT_EQ(names, QStringList({"A1", "A2", "A3"}));
  UIApp()->GetAllPagesFromDatabase();
  EXPECT_EQ(UIApp()->Count(), vdq() ? 2 : 3);
  EXPECT_EQ(UIApp()->FindCachedPage(QStringLiteral("B1")), nullptr);
}

// Each string serves twice: it selects the connection definition in SetUp and decides vdq(), and
// so the schema and the expected filtering.
INSTANTIATE_TEST_SUITE_P(Flavours, PageStorageTest, ::testing::Values("vdq", "kavrin_test"));

}  // namespace
