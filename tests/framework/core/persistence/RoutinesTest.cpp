#include "PersistenceFixture.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/persistence/KvDefinitionTables.h"
#include "framework/core/routines/KvUtils.h"
#include "framework/core/variables/TKvVariable.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/os/KvSettings.h"

#include <QtCore/QTemporaryDir>

namespace {

TEST(Routines, CleanDBErrorText) {
  EXPECT_EQ(CleanDBErrorText(QStringLiteral("[FireDAC][Phys][PG][libpq] ERROR: relation \"x\" does not exist")),
            "relation \"x\" does not exist");
  EXPECT_EQ(CleanDBErrorText(QStringLiteral("[FireDAC][Phys][PG]-310. BŁĄD: zła wartość")), "zła wartość");
  EXPECT_EQ(CleanDBErrorText(QStringLiteral("  error: stays")), "error: stays");
}

TEST(Routines, ToIdentifierAndGuid) {
  EXPECT_EQ(ToIdentifier(QStringLiteral("2024 Raport-A")), "2024_Raport_A");
  EXPECT_EQ(ToIdentifier(QStringLiteral("-x")), "-x");
  EXPECT_EQ(ToIdentifier(QStringLiteral("Zestawienie ółw")), "Zestawienie_ółw");
  EXPECT_EQ(ToIdentifier(QString()), "");
  EXPECT_EQ(GUIDToPlainString(QStringLiteral("{9A4851C5-9B97-46EE-A7F2-047E6EB2AED3}")),
            "9A4851C59B9746EEA7F2047E6EB2AED3");
}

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
  f.close();
  EXPECT_EQ(FileSizeOf(file), 5);
  EXPECT_THROW(FileSizeOf(dir.filePath(QStringLiteral("brak"))), EKvError);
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
  auto previous = KvSettings::installUser(std::make_unique<KvSettings>(dir.filePath(QStringLiteral("t.ini"))));
  const QStringList items{"a", "z przecinkiem, tak", "\"cudzysłów\"", "spacja w środku", ""};
  SaveStringsToRegistry(QStringLiteral("Ostatnie\\Edycja"), QStringLiteral("Lista"), items);
  QStringList back{"stare"};
  LoadStringsFromRegistry(QStringLiteral("Ostatnie\\Edycja"), QStringLiteral("Lista"), back);
  EXPECT_EQ(back, items);
  LoadStringsFromRegistry(QStringLiteral("Brak"), QStringLiteral("Lista"), back);
  EXPECT_TRUE(back.isEmpty());
  KvSettings::installUser(std::move(previous));
}

TEST(Routines, GetTableCountsParametersBeforeAskingTheServer) {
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
}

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
      return e;
    }
    ADD_FAILURE() << "no unique violation";
    return KvDbError(KvDbError::Kind::Usage, QString());
  }
};

TEST_P(DbRoutines, GetTableAndExecSQL) {
  const KvResult r = GetTable(QStringLiteral("SELECT :a::int + :b::int AS s"), QVariantList{2, 3, 99});
  ASSERT_EQ(r.rowCount(), 1);
  EXPECT_EQ(r.value(0, QStringLiteral("S")).toInt(), 5);
  EXPECT_EQ(ExecSQL(QStringLiteral("UPDATE %1.kavrin_klienci SET nazwa = nazwa WHERE kavrin_klient_id = :c")
                        .arg(schema()),
                    QVariantList{kClient}),
            1);
}

TEST_P(DbRoutines, GetTableOnANamedConnectionDefinition) {
  auto& manager = KvConnectionManager::instance();
  const QString defName = QStringLiteral("PERSIST_") + QString::fromLatin1(GetParam()).toUpper();
  KvConnectionDef def = persistTestDef(QString::fromLatin1(GetParam()));
  def.setName(defName);
  manager.definitions().add(def);
  const KvResult r = GetTable(QStringLiteral("SELECT current_database() AS db"), QVariant(), amBlocking, defName);
  EXPECT_EQ(r.value(0, QStringLiteral("DB")).toString(), QString::fromLatin1(GetParam()));
  KvConnection* side = manager.find(QStringLiteral("TABLE_") + defName);
  ASSERT_NE(side, nullptr);
  EXPECT_NE(side, conn.get());
  EXPECT_EQ(ExecSQL(QStringLiteral("SELECT 1"), QVariant(), defName), 1);
}

TEST_P(DbRoutines, UniqueViolationShowsTheIndexComment) {
  const KvDbError e = uniqueViolation();
  const QString text = DBErrorMessage(e);
  EXPECT_TRUE(text.contains(QStringLiteral("Obiekt narusza więzy unikalności.\r\n\r\n"))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nOpis błędu : \r\nAktywna zmienna o tej nazwie już istnieje dla "
                                           "klienta\r\n")))
      << text.toStdString();
  EXPECT_FALSE(conn->inTransaction());
}

TEST_P(DbRoutines, CommentLookupOutsideTheFailedTransaction) {
  conn->startTransaction();
  try {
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
    EXPECT_EQ(DBErrorMessage(e), CleanDBErrorText(e.message()));
    EXPECT_FALSE(DBErrorMessage(e).contains(QStringLiteral("Opis błędu")));
  }
}

TEST_P(DbRoutines, LookupFailureNeverHidesTheError) {
  const KvDbError e = uniqueViolation();
  conn->close();  // the comment cannot be read any more
  const QString text = DBErrorMessage(e);
  EXPECT_TRUE(text.startsWith(CleanDBErrorText(e.message())));
  EXPECT_TRUE(text.endsWith(QStringLiteral("(brak)\r\n")));
}

KV_BOTH_FLAVOURS(DbRoutines);

}  // namespace
