/*
 * Checks the general helper routines in two groups. The plain tests cover text, variant, file and
 * settings helpers and need no database. The DbRoutines tests run GetTable, ExecSQL and
 * DBErrorMessage on the connection opened by FlavourTest, once per flavour. Errors for the message
 * tests come from real failing statements, and a counting UI service shows when a wait window is
 * opened.
 */
#include "PersistenceFixture.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/persistence/KvDefinitionTables.h"
#include "framework/core/routines/KvUtils.h"
#include "framework/core/variables/TKvVariable.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/base/KvHeadlessUiService.h"
#include "platform/os/KvSettings.h"

#include <QtCore/QTemporaryDir>

namespace {

// The bracketed driver prefixes go first, with a number such as "-310." if there is one, then the
// severity word in English or Polish. Text without brackets is only trimmed, so the third case
// keeps its "error:".
TEST(Routines, CleanDBErrorText) {
  EXPECT_EQ(CleanDBErrorText(QStringLiteral("[FireDAC][Phys][PG][libpq] ERROR: relation \"x\" does not exist")),
            "relation \"x\" does not exist");
  EXPECT_EQ(CleanDBErrorText(QStringLiteral("[FireDAC][Phys][PG]-310. BŁĄD: zła wartość")), "zła wartość");
  EXPECT_EQ(CleanDBErrorText(QStringLiteral("  error: stays")), "error: stays");
}

// Spaces and hyphens become underscores, but a hyphen in first place stays, as does a leading
// digit. Letters outside ASCII count as letters: "ółw" is unchanged.
TEST(Routines, ToIdentifierAndGuid) {
  EXPECT_EQ(ToIdentifier(QStringLiteral("2024 Raport-A")), "2024_Raport_A");
  EXPECT_EQ(ToIdentifier(QStringLiteral("-x")), "-x");
  EXPECT_EQ(ToIdentifier(QStringLiteral("Zestawienie ółw")), "Zestawienie_ółw");
  EXPECT_EQ(ToIdentifier(QString()), "");
  EXPECT_EQ(GUIDToPlainString(QStringLiteral("{9A4851C5-9B97-46EE-A7F2-047E6EB2AED3}")),
            "9A4851C59B9746EEA7F2047E6EB2AED3");
}

// Three outcomes have to be told apart: a converted value, Null (from a Null input or the type
// varNULL) and an invalid variant for a type name that is not handled. Code that tests only for
// Null would miss the last one.
TEST(Routines, CastVariant) {
  EXPECT_TRUE(kvIsNull(CastVariant(kvNull(), QStringLiteral("varInteger"))));
  const QVariant twelve = CastVariant(QStringLiteral("12"), QStringLiteral("varInteger"));
  EXPECT_EQ(twelve.metaType().id(), QMetaType::Int);
  EXPECT_EQ(twelve.toInt(), 12);
  EXPECT_EQ(CastVariant(12, QStringLiteral("varString")).toString(), "12");
  EXPECT_TRUE(kvIsNull(CastVariant(5, QStringLiteral("varNULL"))));
  EXPECT_FALSE(CastVariant(5, QStringLiteral("varinteger")).isValid());  // names compare exactly
  EXPECT_FALSE(CastVariant(5, QStringLiteral("varEmpty")).isValid());
  try {
    CastVariant(QStringLiteral("dwanaście"), QStringLiteral("varInteger"));
    // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), "Błędna wartość zmiennej dla typu varInteger");
  }
}

TEST(Routines, FilesAndVersions) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("prog"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("12345");
  // The file is closed first so that buffered bytes are on disk when its size is asked for; five
  // characters give 5.
  f.close();
  EXPECT_EQ(FileSizeOf(file), 5);
  EXPECT_THROW(FileSizeOf(dir.filePath(QStringLiteral("brak"))), EKvError);
  // With no ".version" file beside the program the version is all zeros and nothing is raised,
  // whereas the size of a missing file raises EKvError. Once that file exists its text is returned
  // without the line break.
  EXPECT_EQ(FileVersionString(file), "0.0.0.0");
  QFile v(file + QStringLiteral(".version"));
  ASSERT_TRUE(v.open(QIODevice::WriteOnly));
  v.write("2.1.0.77\n");
  v.close();
  EXPECT_EQ(FileVersionString(file), "2.1.0.77");
  EXPECT_TRUE(ExePath().endsWith(QLatin1Char('/')));
}

TEST(Routines, RegistryStringLists) {
  QTemporaryDir dir;
  // The user settings are replaced by an ini file in the temporary directory, which keeps the test
  // away from real settings. They are restored at the end, while that directory still exists.
  auto previous = KvSettings::installUser(std::make_unique<KvSettings>(dir.filePath(QStringLiteral("t.ini"))));
  // Each item could break a simple separator format: a comma followed by a space, quotes, inner
  // spaces, and an empty string in last place that is easily lost on reading.
  const QStringList items{"a", "z przecinkiem, tak", "\"cudzysłów\"", "spacja w środku", ""};
  SaveStringsToRegistry(QStringLiteral("Ostatnie\\Edycja"), QStringLiteral("Lista"), items);
  // Starts with an old entry to show that loading replaces the list instead of appending. A
  // missing key likewise leaves it empty.
  QStringList back{"stare"};
  LoadStringsFromRegistry(QStringLiteral("Ostatnie\\Edycja"), QStringLiteral("Lista"), back);
  EXPECT_EQ(back, items);
  LoadStringsFromRegistry(QStringLiteral("Brak"), QStringLiteral("Lista"), back);
  EXPECT_TRUE(back.isEmpty());
  KvSettings::installUser(std::move(previous));
}

TEST(Routines, GetTableCountsParametersBeforeAskingTheServer) {
  // If the check came after the connection was fetched, a different error would surface here.
  KvPersistenceContext::Reset();  // no connection at all: the check comes first
  try {
    GetTable(QStringLiteral("SELECT :a, :b"), QVariantList{1});
    FAIL();
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(), "[KvUtils] Błędna ilość parametrów w wywołaniu funkcji GetTable");
  }
  try {
    ExecSQL(QStringLiteral("SELECT :a, :b"), QVariantList{1});
    FAIL();
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(), "[KvUtils] Błędna ilość parametrów w wywołaniu funkcji ExecSQL");
  }
  // A single value is an array of one; Null and nothing are no values.
  for (const QVariant& params : {QVariant(1), QVariant(QStringLiteral("x")), kvNull(), QVariant()}) {
    try {
      GetTable(QStringLiteral("SELECT :a, :b"), params);
      ADD_FAILURE() << "GetTable ran with " << params.typeName();
    } catch (const EKvError& e) {
      EXPECT_EQ(e.message(), "[KvUtils] Błędna ilość parametrów w wywołaniu funkcji GetTable");
    }
    try {
      ExecSQL(QStringLiteral("SELECT :a, :b"), params);
      ADD_FAILURE() << "ExecSQL ran with " << params.typeName();
    } catch (const EKvError& e) {
      EXPECT_EQ(e.message(), "[KvUtils] Błędna ilość parametrów w wywołaniu funkcji ExecSQL");
    }
  }
}

// Adds one helper to the connected fixture; the tests below share it to get a genuine server
// error.
class DbRoutines : public FlavourTest {
 protected:
  // Saves two active variables of one name: the second violates the unique index.
  KvDbError uniqueViolation() {
    TKvVariables list;
    TKvVariable* a = list.Add();
    a->SetName(QStringLiteral("Podwojna"));
    a->SaveToRDBMS();
    TKvVariable* b = list.Add();
    b->SetName(QStringLiteral("Podwojna"));
    try {
      b->SaveToRDBMS();
    } catch (const KvDbError& e) {
      // Returned by value, so the caller can examine the error after both variables are gone.
      return e;
    }
    ADD_FAILURE() << "no unique violation";
    // Reached only if both saves succeeded. The failure is already recorded; this error merely
    // gives the caller something to return.
    return KvDbError(KvDbError::Kind::Usage, QString());
  }
};

// Counts the wait windows and asks to abort after a few pumps.
class WaitCountingUi : public KvHeadlessUiService {
 public:
  int begun = 0;
  int pumps = 0;
  int waitBegin(const QString&, bool) override { return ++begun; }
  // Calls one and two return false, the third returns true since 3 > 2, and that asks for the
  // abort.
  bool waitPump(int, int) override { return ++pumps > 2; }
};

TEST_P(DbRoutines, GetTableGivesAnOpenedReadOnlyQuery) {
  const QString sql = QStringLiteral(
                          "SELECT kavrin_klient_id AS id, nazwa, '\\x00ff'::bytea AS dane FROM %1.kavrin_klienci "
                          "WHERE kavrin_klient_id IN (:a, :b) ORDER BY 1")
                          .arg(schema());
  // Three values for two parameters: the surplus 99 is accepted, while too few values raise.
  std::unique_ptr<KvQueryDataSet> q = GetTable(sql, QVariantList{kClient, kOtherClient, 99});
  ASSERT_TRUE(q);
  EXPECT_TRUE(q->active());
  EXPECT_EQ(q->connection(), conn.get());
  EXPECT_EQ(q->recordCount(), 2);
  EXPECT_EQ(q->fetchedCount(), 2);  // every row read before it is returned
  // ORDER BY 1 puts 9101 before 9102, so the first record is kClient. The field is found as "ID"
  // although the query calls it id.
  EXPECT_EQ(q->fieldByName(QStringLiteral("ID"))->asInteger(), kClient);
  // The length is given explicitly because the first byte is zero and would otherwise end the
  // string.
  EXPECT_EQ(q->fieldByName(QStringLiteral("dane"))->value().toByteArray(), QByteArray("\x00\xff", 2));
  q->next();
  EXPECT_EQ(q->fieldByName(QStringLiteral("id"))->asInteger(), kOtherClient);
  EXPECT_FALSE(q->fieldByName(QStringLiteral("nazwa"))->asString().isEmpty());

  EXPECT_TRUE(q->readOnly());
  EXPECT_FALSE(q->canModify());
  const std::function<void()> changes[] = {[&] { q->edit(); }, [&] { q->insert(); }, [&] { q->append(); },
                                           [&] { q->deleteRecord(); }};
  // Each way of starting a change must raise on its own, and the record count afterwards shows
  // that nothing was inserted or deleted locally.
  for (const auto& change : changes) {
    try {
      change();
      ADD_FAILURE() << "a read-only query was changed";
    } catch (const EKvDatabaseError& e) {
      EXPECT_EQ(e.message(), "Nie można modyfikować zbioru danych tylko do odczytu");
    }
  }
  EXPECT_EQ(q->recordCount(), 2);

  // No array: the statement runs without values.
  EXPECT_EQ(GetTable(QStringLiteral("SELECT 7 AS s"), QVariant())->fieldByName(QStringLiteral("S"))->asInteger(), 7);
  // One value without an array: the first parameter's value.
  EXPECT_EQ(GetTable(QStringLiteral("SELECT nazwa FROM %1.kavrin_klienci WHERE kavrin_klient_id = :c").arg(schema()),
                     QVariant(kClient))
                ->recordCount(),
            1);
  // The result is the number of rows affected. Setting nazwa to itself changes no data but still
  // counts the one matching row.
  EXPECT_EQ(ExecSQL(QStringLiteral("UPDATE %1.kavrin_klienci SET nazwa = nazwa WHERE kavrin_klient_id = :c")
                        .arg(schema()),
                    QVariantList{kClient}),
            1);
}

TEST_P(DbRoutines, GetTableRaisesServerErrorsAsTheyCome) {
  try {
    GetTable(QStringLiteral("SELECT * FROM brak_takiej_tabeli WHERE x = :a"), QVariantList{1});
    FAIL();
  } catch (const KvDbError& e) {
    EXPECT_TRUE(DBErrorMessage(e).contains(QStringLiteral("brak_takiej_tabeli"))) << e.message().toStdString();
    // The description section belongs to constraint violations; an unknown table gives only the
    // server's message.
    EXPECT_FALSE(DBErrorMessage(e).contains(QStringLiteral("Opis błędu")));
  }
  // A string parameter is a value, never SQL.
  const auto q = GetTable(QStringLiteral("SELECT :a::text AS t"), QVariantList{QStringLiteral("x'; DROP TABLE y; --")});
  // The quote and semicolon come back unchanged as data, which shows that the value is not pasted
  // into the statement.
  EXPECT_EQ(q->fieldByName(QStringLiteral("t"))->asString(), "x'; DROP TABLE y; --");
  EXPECT_EQ(GetTable(QStringLiteral("SELECT 1 AS j"), QVariant())->recordCount(), 1);  // the connection goes on
}

TEST_P(DbRoutines, GetTableHonoursTheExecutionMode) {
  // uninstall hands over the current service, possibly null, so it can be put back at the end. The
  // reference ui is valid only while the counting service stays installed.
  auto previous = KvUiService::uninstall();
  KvUiService::install(std::make_unique<WaitCountingUi>());
  auto& ui = static_cast<WaitCountingUi&>(KvUiService::instance());
  // Set to a mode that neither call below asks for; otherwise restoring the connection's own mode
  // could not be seen.
  conn->setExecMode(amNonBlocking);
  // Blocking: no wait window.
  EXPECT_EQ(GetTable(QStringLiteral("SELECT 1 AS j, pg_sleep(0.05)"), QVariant(), amBlocking)->recordCount(), 1);
  EXPECT_EQ(ui.begun, 0);
  EXPECT_EQ(conn->execMode(), amNonBlocking);  // the connection's own mode comes back
  // The cancel dialog: the wait window is up and the user's abort cancels the statement.
  try {
    // The sleep is far longer than three pumps should take, so the statement ends through the
    // abort requested by the third waitPump and not by finishing.
    GetTable(QStringLiteral("SELECT pg_sleep(5)"), QVariant(), amCancelDialog);
    ADD_FAILURE() << "the statement was not cancelled";
  } catch (const KvDbError& e) {
    EXPECT_TRUE(e.isCancelled()) << e.message().toStdString();
  }
  // Still one window in total: the blocking call before opened none.
  EXPECT_EQ(ui.begun, 1);
  EXPECT_EQ(conn->execMode(), amNonBlocking);
  conn->setExecMode(amBlocking);
  KvUiService::uninstall();
  if (previous) KvUiService::install(std::move(previous));
  // A cancelled statement must leave the connection usable.
  EXPECT_EQ(GetTable(QStringLiteral("SELECT 2 AS j"), QVariant())->fieldByName(QStringLiteral("j"))->asInteger(), 2);
}

TEST_P(DbRoutines, GetTableOnANamedConnectionDefinition) {
  auto& manager = KvConnectionManager::instance();
  // The flavour is part of the name, for example PERSIST_VDQ, so the two runs register different
  // definitions with the manager, which outlives the test.
  const QString defName = QStringLiteral("PERSIST_") + QString::fromLatin1(GetParam()).toUpper();
  KvConnectionDef def = persistTestDef(QString::fromLatin1(GetParam()));
  def.setName(defName);
  manager.definitions().add(def);
  const auto q = GetTable(QStringLiteral("SELECT current_database() AS db, :p::int AS p"), QVariantList{4},
                          amBlocking, defName);
  EXPECT_EQ(q->fieldByName(QStringLiteral("DB"))->asString(), QString::fromLatin1(GetParam()));
  EXPECT_EQ(q->fieldByName(QStringLiteral("P"))->asInteger(), 4);
  // Queries on a named definition use a connection of their own, kept by the manager under
  // "TABLE_" plus the definition's name, and not the one in the persistence context.
  KvConnection* side = manager.find(QStringLiteral("TABLE_") + defName);
  ASSERT_NE(side, nullptr);
  EXPECT_NE(side, conn.get());
  EXPECT_EQ(q->connection(), side);
  EXPECT_TRUE(q->readOnly());
  // For a SELECT the count is the number of rows returned.
  EXPECT_EQ(ExecSQL(QStringLiteral("SELECT 1"), QVariant(), defName), 1);
}

TEST_P(DbRoutines, UniqueViolationShowsTheIndexComment) {
  const KvDbError e = uniqueViolation();
  const QString text = DBErrorMessage(e);
  // The message has a fixed introduction and ends with a description read from the database. Both
  // parts are checked because the server's own text in between varies.
  EXPECT_TRUE(text.contains(QStringLiteral("Obiekt narusza więzy unikalności.\r\n\r\n"))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nOpis błędu : \r\nAktywna zmienna o tej nazwie już istnieje dla "
                                           "klienta\r\n")))
      << text.toStdString();
  // The failed save has to end its transaction itself.
  EXPECT_FALSE(conn->inTransaction());
}

TEST_P(DbRoutines, CommentLookupOutsideTheFailedTransaction) {
  // PostgreSQL rejects further statements in a transaction after an error until it is rolled back.
  // The transaction is deliberately still open when DBErrorMessage runs, so the comment can only
  // be found if it is read outside it.
  conn->startTransaction();
  try {
    // Two rows with the same name and client in one statement violate the unique index without any
    // earlier row.
    conn->execSQL(QStringLiteral("INSERT INTO %1.kavrin_zmienne(nazwa, zmienna, kavrin_klient_id) VALUES "
                                 "('T', '\\x00', :c), ('T', '\\x00', :c)")
                      .arg(schema()),
                  {kClient});
    FAIL();
  } catch (const KvDbError& e) {
    const QString text = DBErrorMessage(e);
    EXPECT_TRUE(text.contains(QStringLiteral("Aktywna zmienna o tej nazwie już istnieje dla klienta")))
        << text.toStdString();
  }
  conn->rollback();
}

TEST_P(DbRoutines, ForeignKeyAndOtherErrors) {
  try {
    // Client 31999 has no row, so the foreign key fails. No comment is found for that constraint,
    // and the description falls back to "(brak)".
    conn->execSQL(QStringLiteral("INSERT INTO %1.kavrin_zmienne(nazwa, zmienna, kavrin_klient_id) VALUES "
                                 "('F', '\\x00', 31999)")
                      .arg(schema()));
    FAIL();
  } catch (const KvDbError& e) {
    const QString text = DBErrorMessage(e);
    EXPECT_TRUE(text.contains(QStringLiteral("Obiekt wykorzystywany jest w innych tabelach.\r\n\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nOpis błędu : \r\n(brak)\r\n"))) << text.toStdString();
  }
  try {
    conn->execSQL(QStringLiteral("SELEC 1"));
    FAIL();
  } catch (const KvDbError& e) {
    // A syntax error violates no constraint, so the message is just the cleaned server text.
    EXPECT_EQ(DBErrorMessage(e), CleanDBErrorText(e.message()));
    EXPECT_FALSE(DBErrorMessage(e).contains(QStringLiteral("Opis błędu")));
  }
}

TEST_P(DbRoutines, LookupFailureNeverHidesTheError) {
  const KvDbError e = uniqueViolation();
  // Closed only after the error has been obtained. DBErrorMessage must neither raise nor lose the
  // original text when its own query fails.
  conn->close();  // the comment cannot be read any more
  const QString text = DBErrorMessage(e);
  EXPECT_TRUE(text.startsWith(CleanDBErrorText(e.message())));
  EXPECT_TRUE(text.endsWith(QStringLiteral("(brak)\r\n")));
}

KV_BOTH_FLAVOURS(DbRoutines);

}  // namespace
