// The query of a data source against the test server, in both database
// flavours, with a second session where locks are concerned.

#include "../session/KvSessionTestSupport.h"
#include "FakeScripting.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/IKvBindTargets.h"
#include "framework/core/model/KvDataSetParts.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/query/KvQueryRoutines.h"
#include "framework/core/query/TKvQuery.h"
#include "framework/core/session/TKvConnection.h"
#include "framework/core/session/TUser.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/update/KvTableAdapter.h"

#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <deque>

namespace {

class QueryPg : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    fixture = std::make_unique<KvSessionFixture>(GetParam());
    table = QStringLiteral("Zamówienia %1\"x").arg(KvSessionFixture::uniqueName("T"));
    quotedTable = QStringLiteral("\"") + QString(table).replace("\"", "\"\"") + QStringLiteral("\"");
    fixture->admin().execSQL(QStringLiteral("CREATE TABLE public.%1 (\"Nr Id\" integer PRIMARY KEY, nazwa text, "
                                            "kwota numeric(30,10), uzytkownik integer, dtak timestamp(6))")
                                 .arg(quotedTable));
    fixture->admin().execSQL(QStringLiteral("INSERT INTO public.%1 VALUES (1, 'jeden', 12345678901234567890.1234567890, "
                                            "1, '2024-01-01 12:00:00.123456'), (2, 'dwa', 2.5000, 2, "
                                            "'2024-01-01 12:00:00.5'), (3, 'trzy', 0, 2, '2024-01-01 12:00:00')")
                                 .arg(quotedTable));
    a = connect("QUERY_A");
    b = connect("QUERY_B");
    def = SchemaInstance()->Datasets()->Add();
    def->SetName("Zamowienia");
    TKvStatement* s = def->Statements()->Add(QStringLiteral("SELECT * FROM public.%1 ORDER BY 1").arg(quotedTable), false);
    s->SetCommandType(arSelect);
    s->SetDefault(true);
    def->SetUpdateTableName(QStringLiteral("public.") + quotedTable);
    def->BusinessObjectOptions()->SetBusinessObjectName("Zamówienie");
    def->BusinessObjectOptions()->SetBusinessObjectIdentifier("<nazwa>");
    previousCheck = TKvCustomQuery::SetPermissionCheck([this](const QString& p) { return granted.contains(p); });
  }
  void TearDown() override {
    TKvCustomQuery::SetPermissionCheck(previousCheck);
    query.reset();
    SchemaInstance()->Datasets()->Clear();
    if (fixture) fixture->admin().execSQL(QStringLiteral("DROP TABLE IF EXISTS public.%1").arg(quotedTable));
  }
  std::unique_ptr<KvConnection> connect(const QString& name) {
    auto c = std::make_unique<KvConnection>();
    c->setConnectionName(name);
    const KvConnectionDef def = kvSessionDef(name, GetParam());
    for (const auto& p : def.params()) c->params().setValue(p.first, p.second);
    c->open();
    return c;
  }
  // With `fields` the query's fields are made from the definition's fields.
  TKvQuery& open(bool cached = false, bool fields = false) {
    def->SetCachedUpdates(cached);
    query = std::make_unique<TKvQuery>(nullptr, "Zamowienia");
    query->setConnection(a.get());
    query->Initialize(nullptr, true, def, nullptr, {}, fields);
    query->fieldByName("Nr Id")->setProviderFlags(pfInKey | pfInWhere | pfInUpdate);
    return *query;
  }
  void useLocks(bool checkLock, bool checkVersion) {
    def->AdvisoryLockOptions()->SetActive(true);
    def->AdvisoryLockOptions()->SetCheckLock(checkLock);
    def->AdvisoryLockOptions()->SetCheckVersion(checkVersion);
  }
  // The advisory locks of the two-integer form that session A holds.
  int locksOfA() {
    return b->execSQLScalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND objsubid = 2 "
                                           "AND pid = :P AND granted"),
                            {a->pid()})
        .toInt();
  }
  int tableOid() {
    return b->execSQLScalar(QStringLiteral("SELECT CAST(CAST(:T AS regclass) AS integer)"),
                            {QStringLiteral("public.") + quotedTable})
        .toInt();
  }
  std::unique_ptr<KvSessionFixture> fixture;
  std::unique_ptr<KvConnection> a, b;
  std::unique_ptr<TKvQuery> query;
  TKvDataSet* def = nullptr;
  QString table, quotedTable;
  QSet<QString> granted;
  TKvCustomQuery::PermissionCheck previousCheck;
  KvSessionTestScope scope;
};

TEST_P(QueryPg, OpensWithItsStatementAndReadsDecimalsUnchanged) {
  TKvQuery& qr = open();
  EXPECT_EQ(qr.recordCount(), 3);
  EXPECT_EQ(qr.fieldByName("kwota")->asString(), "12345678901234567890,1234567890");  // every digit
  EXPECT_EQ(qr.objectName(), "Zamowienia");
}

// Four places (a numeric(18,4) bound as a Currency field), thirty digits,
// trailing zeros and eighteen whole digits: read into the fields, told apart
// by an expression, carried as variants and sent back to the server, every
// digit and the scale unchanged.
TEST_P(QueryPg, DecimalsKeepEveryDigitThroughFieldExpressionVariantAndBack) {
  def->Statements()->Items(0)->SetSQLText(
      QStringLiteral("SELECT \"Nr Id\", kwota, 12.3456::numeric(18,4) AS cztery, 1.10::numeric(20,2) AS zera, "
                     "999999999999999999::numeric(18,0) AS duze FROM public.%1 ORDER BY 1").arg(quotedTable));
  const struct {
    const char* name;
    KvDef::TFieldType type;
    int precision, scale;
  } defs[] = {{"Nr Id", KvDef::ftInteger, 0, 0}, {"kwota", KvDef::ftFMTBcd, 30, 10}, {"cztery", KvDef::ftCurrency, 0, 0},
              {"zera", KvDef::ftFMTBcd, 20, 2},  {"duze", KvDef::ftFMTBcd, 18, 0}};
  for (const auto& d : defs) {
    TKvField* f = def->Fields()->Add();
    f->SetName(QString::fromUtf8(d.name));
    f->SetDataType(d.type);
    f->SetDecimalPrecision(d.precision);
    f->SetSize(d.scale);
  }
  TKvQuery& qr = open(false, true);
  ASSERT_EQ(qr.recordCount(), 3);
  EXPECT_TRUE(qr.fieldByName("cztery")->currency());
  EXPECT_EQ(qr.fieldByName("kwota")->precision(), 30);
  struct Case {
    const char* field;
    int varType;
    const char* text;
  };
  const Case cases[] = {
      {"kwota", varDouble, "12345678901234567890.1234567890"},
      {"cztery", varCurrency, "12.3456"},
      {"zera", varDouble, "1.10"},
      {"duze", varDouble, "999999999999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const QVariant v = qr.fieldByName(c.field)->value();
    EXPECT_EQ(kvVarType(v), c.varType);
    EXPECT_EQ(kvVarToStr(v, kvInvariantFormatSettings()), c.text);
    // Back to the server as a parameter: equal there, and the same text.
    const QString back = a->execSQLScalar(QStringLiteral("SELECT (CAST(:A AS numeric) = %1)::text || '|' || CAST(:A AS text)")
                                              .arg(QLatin1String(c.text)),
                                          {v})
                             .toString();
    EXPECT_EQ(back, QStringLiteral("true|") + QLatin1String(c.text));
  }
  // An expression tells apart one unit in the last of thirty digits.
  qr.setFilter("kwota = 12345678901234567890.1234567890");
  qr.setFiltered(true);
  EXPECT_EQ(qr.recordCount(), 1);
  qr.setFilter("kwota = 12345678901234567890.1234567891");
  EXPECT_EQ(qr.recordCount(), 0);
  qr.setFilter("kwota + cztery - 12.3456 = 12345678901234567890.123456789");
  EXPECT_EQ(qr.recordCount(), 1);
  qr.setFiltered(false);
  // Variant arithmetic keeps the digits too.
  const QVariant sum = kvVarOp(KvVarOp::Add, qr.fieldByName("kwota")->value(), qr.fieldByName("zera")->value());
  EXPECT_EQ(kvVarToStr(sum, kvInvariantFormatSettings()), "12345678901234567891.223456789");

  // Eighteen whole digits do not fit a Currency: bound as one, the open
  // fails with the value named, and no digit is cut.
  qobject_cast<TKvField*>(def->Fields()->FindByName("duze"))->SetDataType(KvDef::ftCurrency);
  try {
    open(false, true);
    FAIL() << "opened";
  } catch (const EKvError& e) {
    EXPECT_TRUE(e.message().startsWith("Podczas otwierania źródła danych [Zamowienia] wystąpił błąd [")) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains("999999999999999999")) << e.message().toStdString();
  }
}

TEST_P(QueryPg, OpenErrorNamesTheDataSource) {
  def->Statements()->Items(0)->SetSQLText("SELECT * FROM public.nie_ma_takiej_tabeli");
  query = std::make_unique<TKvQuery>(nullptr, "Zamowienia");
  query->setConnection(a.get());
  try {
    query->Initialize(nullptr, true, def, nullptr, {}, false);
    FAIL();
  } catch (const EKvError& e) {
    EXPECT_TRUE(e.message().startsWith("Podczas otwierania źródła danych [Zamowienia] wystąpił błąd [")) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains("nie_ma_takiej_tabeli"));
  }
  EXPECT_FALSE(query->controlsDisabled());
}

TEST_P(QueryPg, PermissionsRefuseWithTheirWarnings) {
  TKvQuery& qr = open();
  struct Case {
    std::function<void()> op;
    QString text;
  } cases[] = {
      {[&] { qr.insert(); }, "System nie może dodać obiektu [Zamówienie].\r\nUżytkownik nie ma przypisanego uprawnienia [Zamowienia.insert]."},
      {[&] { qr.edit(); }, "System nie może edytować obiektu [Zamówienie].\r\nUżytkownik nie ma przypisanego uprawnienia [Zamowienia.edit]."},
      {[&] { qr.deleteRecord(); }, "System nie może usunąć obiektu [Zamówienie].\r\nUżytkownik nie ma przypisanego uprawnienia [Zamowienia.delete]."},
  };
  for (const auto& c : cases) {
    scope.ui().messages.clear();
    EXPECT_THROW(c.op(), EKvAbort);
    ASSERT_EQ(scope.ui().texts(), QStringList{c.text});
    EXPECT_EQ(scope.ui().messages[0].type, mtWarning);
    EXPECT_EQ(qr.state(), dsBrowse);
  }
  granted = {"Zamowienia.all"};
  scope.ui().messages.clear();
  qr.edit();
  EXPECT_EQ(qr.state(), dsEdit);
  qr.cancel();
  granted.clear();
  def->SetUseStandardPermissions(false);
  qr.edit();
  EXPECT_EQ(qr.state(), dsEdit);
  qr.cancel();
  EXPECT_TRUE(scope.ui().messages.isEmpty());
}

TEST_P(QueryPg, CancelAsksOnlyForChangesAndForcedCancelNever) {
  def->SetUseStandardPermissions(false);
  TKvQuery& qr = open();
  qr.edit();
  qr.cancel();
  EXPECT_TRUE(scope.ui().messages.isEmpty());
  qr.edit();
  qr.fieldByName("nazwa")->setValue("zmiana");
  scope.ui().answers = {mrNo};
  EXPECT_THROW(qr.cancel(), EKvAbort);
  EXPECT_EQ(qr.state(), dsEdit);
  EXPECT_EQ(scope.ui().texts(), QStringList{"Czy na pewno anulować zmiany?"});
  scope.ui().answers = {mrYes};
  qr.cancel();
  EXPECT_EQ(qr.fieldByName("nazwa")->asString(), "jeden");
  scope.ui().messages.clear();
  qr.edit();
  qr.fieldByName("nazwa")->setValue("zmiana");
  qr.ForceCancel();
  EXPECT_EQ(qr.state(), dsBrowse);
  EXPECT_TRUE(scope.ui().messages.isEmpty());
}

TEST_P(QueryPg, DeleteAsksWithNoAsDefault) {
  def->SetUseStandardPermissions(false);
  TKvQuery& qr = open();
  EXPECT_THROW(qr.deleteRecord(), EKvAbort);  // the recording UI answers the default button
  EXPECT_EQ(scope.ui().texts(), QStringList{"Czy nieodwracalnie usunąć obiekt [Zamówienie : jeden] ?"});
  EXPECT_EQ(qr.recordCount(), 3);
  scope.ui().answers = {mrYes};
  qr.deleteRecord();
  EXPECT_EQ(qr.recordCount(), 2);
  EXPECT_EQ(b->execSQLScalar(QStringLiteral("SELECT count(*) FROM public.%1").arg(quotedTable)).toInt(), 2);
  def->BusinessObjectOptions()->SetBusinessObjectName("");
  scope.ui().messages.clear();
  EXPECT_THROW(qr.deleteRecord(), EKvAbort);
  EXPECT_EQ(scope.ui().texts(), QStringList{"Czy nieodwracalnie usunąć obiekt ?"});
}

TEST_P(QueryPg, FailedPostShowsTheDatabaseTextAndKeepsTheRowInInsert) {
  def->SetUseStandardPermissions(false);
  TKvQuery& qr = open();
  qr.append();
  qr.fieldByName("Nr Id")->setValue(1);
  EXPECT_THROW(qr.post(), EKvAbort);
  EXPECT_EQ(qr.state(), dsInsert);
  ASSERT_EQ(scope.ui().messages.size(), 1);
  EXPECT_TRUE(scope.ui().messages[0].text.startsWith("Obiekt narusza więzy unikalności.") ||
              scope.ui().messages[0].text.contains("duplicate key") ||
              scope.ui().messages[0].text.contains("unikal"))
      << scope.ui().messages[0].text.toStdString();
  scope.ui().messages.clear();
  EXPECT_THROW(qr.SilentPost(), EKvAbort);
  EXPECT_TRUE(scope.ui().messages.isEmpty());
  EXPECT_EQ(qr.state(), dsInsert);
  qr.fieldByName("Nr Id")->setValue(10);
  qr.SilentPost();
  EXPECT_EQ(qr.state(), dsBrowse);
}

// A field defined without provider flags is left out of the statements: a
// change typed into it fails the post with a message instead of reporting a
// save that wrote nothing.
TEST_P(QueryPg, APostOfAFieldDefinedWithoutProviderFlagsFailsAndKeepsTheEdit) {
  def->SetUseStandardPermissions(false);
  TKvField* id = def->Fields()->Add();
  id->SetName("Nr Id");
  id->SetDataType(KvDef::ftInteger);
  id->SetProviderFlags(KvDef::pfInKey | KvDef::pfInWhere | KvDef::pfInUpdate);
  TKvField* nazwa = def->Fields()->Add();
  nazwa->SetName("nazwa");
  nazwa->SetDataType(KvDef::ftString);
  nazwa->SetSize(40);
  ASSERT_EQ(int(nazwa->ProviderFlags()), 0);  // as a new definition has it
  query = std::make_unique<TKvQuery>(nullptr, "Zamowienia");
  query->setConnection(a.get());
  query->Initialize(nullptr, true, def, nullptr, {}, true);  // the query's fields from the definition
  TKvQuery& qr = *query;
  ASSERT_EQ(qr.fieldByName("nazwa")->providerFlags(), 0);
  qr.edit();
  qr.fieldByName("nazwa")->setAsString("zmieniona");
  EXPECT_THROW(qr.post(), EKvAbort);
  EXPECT_EQ(qr.state(), dsEdit);
  EXPECT_EQ(qr.fieldByName("nazwa")->asString(), "zmieniona");
  ASSERT_EQ(scope.ui().messages.size(), 1);
  EXPECT_TRUE(scope.ui().messages[0].text.contains("[nazwa]")) << scope.ui().messages[0].text.toStdString();
  EXPECT_EQ(b->execSQLScalar(QStringLiteral("SELECT nazwa FROM public.%1 WHERE \"Nr Id\" = 1").arg(quotedTable)).toString(),
            "jeden");
  qr.ForceCancel();
}

TEST_P(QueryPg, RefreshIsRefusedWithPendingCachedUpdates) {
  def->SetUseStandardPermissions(false);
  TKvQuery& qr = open(true);
  qr.edit();
  qr.fieldByName("nazwa")->setValue("zmiana");
  qr.post();
  EXPECT_THROW(qr.refresh(), EKvAbort);
  EXPECT_EQ(scope.ui().texts(), QStringList{"System nie może odświeżyć danych. Zapisz lub anuluj wprowadzone zmiany."});
}

TEST_P(QueryPg, ScriptCallsOfAnEditPostCycle) {
  ScopedFakeScripting scripting;
  def->SetUseStandardPermissions(false);
  def->SetScriptCode({"procedure BeforePost;", "begin", "end;", "begin", "end."});
  TKvQuery& qr = open();
  scripting.last->calls.clear();
  qr.edit();
  qr.fieldByName("nazwa")->setValue("nowa");
  qr.post();
  EXPECT_EQ(scripting.last->calls, QStringList({"BeforeEdit!", "AfterEdit", "BeforePost!", "AfterPost"}));
  EXPECT_EQ(b->execSQLScalar(QStringLiteral("SELECT nazwa FROM public.%1 WHERE \"Nr Id\" = 1").arg(quotedTable)).toString(),
            "nowa");
}

TEST_P(QueryPg, UserIdInAFilterKeepsTheUsersRows) {
  RegisterADFunctions();
  def->SetUseStandardPermissions(false);
  TKvQuery& qr = open();
  CurrentUser()->SetUzytkownikID(2);
  qr.setFilter("uzytkownik = USERID()");
  qr.setFiltered(true);
  EXPECT_EQ(qr.recordCount(), 2);
  CurrentUser()->SetUzytkownikID(0);
}

// ---- row locks ----------------------------------------------------------------

// The lock is held through a data connection of a real second login (each of
// its connections records its server process), so the question names that
// user and the computer it connects from.
TEST_P(QueryPg, ARowLockedByAnotherSessionAsksWithItsHolder) {
  def->SetUseStandardPermissions(false);
  useLocks(true, false);
  const int client = fixture->addClient();
  const QString login = KvSessionFixture::uniqueName("U");
  fixture->addUser(login, "tajne");
  const QString defName = KvSessionFixture::uniqueName("LOCKDEF_");
  KvConnectionManager::instance().definitions().add(kvSessionDef(defName, GetParam()));
  TKvConnection::installAsConnectionClass();
  TKvDaneLogowania login2;
  login2.NazwaUzytkownika = login;
  login2.Haslo = "tajne";
  login2.ConnectionDefName = defName;
  login2.Klient = client;
  ASSERT_TRUE(CurrentUser()->Zaloguj(login2)) << scope.ui().texts().join('|').toStdString();
  struct Logout {
    ~Logout() {
      kvResetCurrentUser();
      KvConnectionManager::instance().setConnectionFactory({});
    }
  } logout;
  {
    KvAcquiredConnection holderConnection(QStringLiteral("DANE_") + defName, defName);
    ASSERT_NE(qobject_cast<TKvConnection*>(holderConnection.get()), nullptr);
    holderConnection->open();
    TKvQuery holder(nullptr, "Zamowienia");
    holder.setConnection(holderConnection.get());
    holder.Initialize(nullptr, true, def, nullptr, {}, false);
    holder.fieldByName("Nr Id")->setProviderFlags(pfInKey | pfInWhere | pfInUpdate);
    holder.edit();  // row 1, locked through the data connection
    ASSERT_EQ(holder.state(), dsEdit);
    TKvQuery& qr = open();
    scope.ui().answers = {mrNo};
    EXPECT_THROW(qr.edit(), EKvAbort);
    EXPECT_EQ(qr.state(), dsBrowse);
    EXPECT_EQ(scope.ui().texts(),
              QStringList{"Odświeżyć dane?\r\nSystem nie może edytować wybranego rekordu.\r\nRekord zablokowany przez "
                          "innego użytkownika [ Jan Testowy ] z komputera o adresie IP [ 127.0.0.1 ]."});
    EXPECT_EQ(locksOfA(), 0);
    holder.cancel();
  }
  TKvQuery& qr = *query;
  scope.ui().messages.clear();
  b->execSQL(QStringLiteral("SELECT pg_advisory_lock(:T, 1)"), {tableOid()});
  // Without the check the refused lock still refuses.
  useLocks(false, false);
  scope.ui().messages.clear();
  scope.ui().answers = {mrNo};
  EXPECT_THROW(qr.edit(), EKvAbort);
  EXPECT_EQ(qr.state(), dsBrowse);
  ASSERT_EQ(scope.ui().messages.size(), 1);
  EXPECT_TRUE(scope.ui().messages[0].text.startsWith("Odświeżyć dane?\r\nSystem nie może edytować wybranego rekordu."));
  // A lock of another kind (one bigint) is no conflict.
  b->execSQL(QStringLiteral("SELECT pg_advisory_unlock_all()"));
  b->execSQL(QStringLiteral("SELECT pg_advisory_lock(CAST(:T AS bigint) * 4294967296 + 1)"), {tableOid()});
  useLocks(true, false);
  qr.edit();
  EXPECT_EQ(qr.state(), dsEdit);
  EXPECT_EQ(locksOfA(), 1);
  qr.cancel();
  EXPECT_EQ(locksOfA(), 0);
}

TEST_P(QueryPg, LockCountsPerStep) {
  def->SetUseStandardPermissions(false);
  useLocks(true, false);
  TKvQuery& qr = open();
  qr.edit();
  EXPECT_EQ(locksOfA(), 1);
  qr.cancel();
  EXPECT_EQ(locksOfA(), 0);
  qr.edit();
  qr.fieldByName("nazwa")->setValue("x");
  qr.post();
  EXPECT_EQ(locksOfA(), 0);
  EXPECT_THROW(qr.deleteRecord(), EKvAbort);  // declined
  EXPECT_EQ(locksOfA(), 0);
  qr.edit();
  qr.close();
  EXPECT_EQ(locksOfA(), 0);
}

// The saving-error dialog after an apply of two failing rows (keys taken by
// other rows): "Pomiń" leaves each change pending, "Anuluj zmiany" reverts
// each, "Przerwij" stops at the first and asks no more.
TEST_P(QueryPg, EachSavingErrorChoice) {
  def->SetUseStandardPermissions(false);
  const struct {
    std::deque<TModalResult> answers;
    int dialogs;
    bool pending;
    int key1, key2;
  } cases[] = {{{100, 100}, 2, true, 2, 3}, {{101, 101}, 2, false, 1, 2}, {{102}, 1, true, 2, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers.front());
    TKvQuery& qr = open(true);
    for (int key : {2, 3}) {
      qr.edit();
      qr.fieldByName("Nr Id")->setValue(key);
      qr.post();
      qr.next();
    }
    scope.ui().taskTitles.clear();
    scope.ui().taskAnswers = c.answers;
    qr.ApplyUpdates();
    EXPECT_EQ(scope.ui().taskTitles.size(), c.dialogs);
    if (!scope.ui().taskTitles.isEmpty()) {
      EXPECT_EQ(scope.ui().taskTitles[0], "Podczas zapisu danych wystąpił błąd. Wybierz jedną z poniższych opcji.");
    }
    EXPECT_EQ(qr.UpdateObject()->updatesPending(), c.pending);
    qr.first();
    EXPECT_EQ(qr.fieldByName("Nr Id")->asInteger(), c.key1);
    qr.next();
    EXPECT_EQ(qr.fieldByName("Nr Id")->asInteger(), c.key2);
    // Every row on the server as it was: its key with its name, in key order.
    EXPECT_EQ(a->execSQLScalar(QStringLiteral("SELECT string_agg(concat_ws('=', \"Nr Id\", nazwa), ',' ORDER BY "
                                              "\"Nr Id\") FROM public.%1")
                                   .arg(quotedTable)).toString(),
              "1=jeden,2=dwa,3=trzy");
    if (c.pending) qr.CancelUpdates();
  }
}

TEST_P(QueryPg, CachedChangesStayLockedUntilAppliedOrCancelled) {
  def->SetUseStandardPermissions(false);
  useLocks(true, false);
  TKvQuery& qr = open(true);
  qr.edit();
  qr.fieldByName("nazwa")->setValue("x");
  qr.post();
  EXPECT_EQ(locksOfA(), 1);
  qr.next();
  qr.edit();
  qr.fieldByName("nazwa")->setValue("y");
  qr.post();
  EXPECT_EQ(locksOfA(), 2);
  EXPECT_EQ(qr.ApplyUpdates(), 0);
  EXPECT_EQ(locksOfA(), 0);
  qr.edit();
  qr.fieldByName("nazwa")->setValue("z");
  qr.post();
  EXPECT_EQ(locksOfA(), 1);
  qr.CancelUpdates();
  EXPECT_EQ(locksOfA(), 0);
}

// A lock goes only with its row's change on the server for good: an
// all-or-nothing apply that fails at its second row keeps the first row's
// lock and a cached delete's; inside a caller's transaction the locks wait
// for its COMMIT, and stay when it rolls back.
TEST_P(QueryPg, LocksOfChangesNotSavedForGoodStay) {
  def->SetUseStandardPermissions(false);
  useLocks(true, false);
  TKvQuery& qr = open(true);
  qr.edit();
  qr.fieldByName("nazwa")->setValue("x");
  qr.post();
  qr.last();
  scope.ui().answers = {mrYes};
  qr.deleteRecord();  // row 3, cached
  qr.first();
  qr.next();
  qr.edit();
  qr.fieldByName("Nr Id")->setValue(1);  // taken by row 1: the apply fails here
  qr.post();
  EXPECT_EQ(locksOfA(), 3);
  EXPECT_GT(qr.ApplyUpdates(0), 0);
  EXPECT_TRUE(qr.UpdateObject()->updatesPending());
  EXPECT_EQ(locksOfA(), 3);
  // Mended: everything goes, and so do the locks.
  ASSERT_TRUE(qr.locate("nazwa", "dwa"));
  qr.edit();
  qr.fieldByName("Nr Id")->setValue(2);
  qr.post();
  EXPECT_EQ(qr.ApplyUpdates(0), 0);
  EXPECT_EQ(locksOfA(), 0);
  EXPECT_EQ(a->execSQLScalar(QStringLiteral("SELECT string_agg(\"Nr Id\" || nazwa, ',' ORDER BY \"Nr Id\") FROM public.%1")
                                 .arg(quotedTable)).toString(),
            "1x,2dwa");

  for (bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "outer commit" : "outer rollback");
    qr.first();
    qr.edit();
    qr.fieldByName("nazwa")->setValue(commit ? "c" : "r");
    qr.post();
    a->startTransaction();
    EXPECT_EQ(qr.ApplyUpdates(0), 0);
    EXPECT_EQ(locksOfA(), 1);  // not on the server for good yet
    if (commit)
      a->commit();
    else
      a->rollback();
    EXPECT_EQ(locksOfA(), commit ? 0 : 1);
    EXPECT_EQ(qr.UpdateObject()->updatesPending(), !commit);
  }
  qr.CancelUpdates();
  EXPECT_EQ(locksOfA(), 0);
}

// Inside a caller's transaction: a row applied and then changed again (or a
// new row applied and then deleted) before the COMMIT stays pending, and the
// next apply writes the later change.
TEST_P(QueryPg, AChangeMadeAfterAnApplyInsideATransactionStaysPending) {
  def->SetUseStandardPermissions(false);
  auto server = [&] {
    return a->execSQLScalar(QStringLiteral("SELECT string_agg(\"Nr Id\" || nazwa, ',' ORDER BY \"Nr Id\") FROM public.%1")
                                .arg(quotedTable)).toString();
  };
  {
    // A failed outer commit leaves the rows of a dataset reopened meanwhile as read.
    fixture->admin().execSQL(QStringLiteral("ALTER TABLE public.%1 ALTER COLUMN uzytkownik SET DEFAULT 77").arg(quotedTable));
    TKvQuery& q0 = open(true);
    q0.fieldByName("uzytkownik")->setAutoGenerateValue(arDefault);
    a->startTransaction();
    q0.append();
    q0.fieldByName("Nr Id")->setValue(20);
    q0.fieldByName("nazwa")->setValue("z");
    q0.post();
    EXPECT_EQ(q0.ApplyUpdates(0), 0);
    EXPECT_EQ(q0.fieldByName("uzytkownik")->asInteger(), 77);  // read back
    q0.close();
    q0.open();
    a->rollback();
    ASSERT_TRUE(q0.locate("Nr Id", 20));
    EXPECT_EQ(q0.fieldByName("uzytkownik")->asInteger(), 77);
    EXPECT_EQ(server(), "1jeden,2dwa,3trzy");
  }
  TKvQuery& qr = open(true);
  a->startTransaction();
  qr.edit();
  qr.fieldByName("nazwa")->setValue("x");
  qr.post();
  qr.append();
  qr.fieldByName("Nr Id")->setValue(10);
  qr.fieldByName("nazwa")->setValue("nowy");
  qr.post();
  EXPECT_EQ(qr.ApplyUpdates(0), 0);
  ASSERT_TRUE(qr.locate("Nr Id", 1));
  qr.edit();
  qr.fieldByName("nazwa")->setValue("y");
  qr.post();
  ASSERT_TRUE(qr.locate("Nr Id", 10));
  scope.ui().answers = {mrYes};
  qr.deleteRecord();
  a->commit();
  EXPECT_EQ(server(), "1x,2dwa,3trzy,10nowy");
  EXPECT_TRUE(qr.UpdateObject()->updatesPending());
  EXPECT_EQ(qr.UpdateObject()->changeCount(), 2);
  EXPECT_EQ(qr.ApplyUpdates(0), 0);
  EXPECT_EQ(server(), "1y,2dwa,3trzy");
  EXPECT_FALSE(qr.UpdateObject()->updatesPending());
  ASSERT_TRUE(qr.locate("Nr Id", 1));
  EXPECT_EQ(qr.fieldByName("nazwa")->asString(), "y");
}

TEST_P(QueryPg, VersionIsComparedToTheMillisecond) {
  def->SetUseStandardPermissions(false);
  useLocks(false, true);
  TKvField* f = def->Fields()->Add();
  f->SetName("dtak");
  f->SetInFieldDefs(false);
  TKvQuery& qr = open();
  b->execSQL(QStringLiteral("UPDATE public.%1 SET dtak = '2024-01-01 12:00:00.123999' WHERE \"Nr Id\" = 1").arg(quotedTable));
  qr.edit();  // the same millisecond
  EXPECT_EQ(qr.state(), dsEdit);
  qr.cancel();
  b->execSQL(QStringLiteral("UPDATE public.%1 SET dtak = '2024-01-01 12:00:00.124' WHERE \"Nr Id\" = 1").arg(quotedTable));
  scope.ui().answers = {mrYes};
  EXPECT_THROW(qr.edit(), EKvAbort);
  EXPECT_EQ(scope.ui().texts(), QStringList{"Odświeżyć dane?\r\nRekord zmieniony przez innego użytkownika"});
  // Yes read the row again: now it may be edited.
  scope.ui().messages.clear();
  qr.edit();
  EXPECT_EQ(qr.state(), dsEdit);
  qr.cancel();
}

// A lost connection takes the session's advisory locks with it. Before the
// row is written the lock is taken again and the row checked: unchanged, the
// save goes on; changed by another session meanwhile, the save is refused
// with the lost-lock message and the row's own, and nothing is overwritten.
TEST_P(QueryPg, ALockLostWithTheConnectionIsTakenAgainOrTheSaveIsRefused) {
  def->SetUseStandardPermissions(false);
  useLocks(true, true);
  TKvField* f = def->Fields()->Add();
  f->SetName("dtak");
  f->SetInFieldDefs(false);
  TKvQuery& qr = open();
  auto dropA = [&] {
    const int pid = a->pid();
    fixture->admin().execSQL(QStringLiteral("SELECT pg_terminate_backend(:P)"), {pid});
    for (int i = 0; i < 200 && fixture->admin().execSQLScalar(
                                   QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = :P"), {pid}).toInt();
         ++i)
      QThread::msleep(10);
  };
  auto nameOf1 = [&] {
    return b->execSQLScalar(QStringLiteral("SELECT nazwa FROM public.%1 WHERE \"Nr Id\" = 1").arg(quotedTable)).toString();
  };
  qr.edit();
  qr.fieldByName("nazwa")->setValue("a1");
  EXPECT_EQ(locksOfA(), 1);
  dropA();
  qr.post();  // nobody changed the row: the lock is taken again
  EXPECT_EQ(nameOf1(), "a1");
  EXPECT_EQ(locksOfA(), 0);

  qr.edit();
  qr.fieldByName("nazwa")->setValue("a2");
  dropA();
  b->execSQL(QStringLiteral("UPDATE public.%1 SET nazwa = 'b', dtak = dtak + interval '1 second' WHERE \"Nr Id\" = 1")
                 .arg(quotedTable));
  try {
    qr.post();
    ADD_FAILURE() << "the row was written without its lock";
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), "Blokada rekordu została utracona po zerwaniu połączenia z bazą danych. Zmiany nie zostały "
                           "zapisane: odśwież rekord i wprowadź je ponownie.\r\nRekord zmieniony przez innego użytkownika");
  }
  EXPECT_EQ(qr.state(), dsEdit);
  EXPECT_EQ(nameOf1(), "b");
  qr.cancel();
  EXPECT_EQ(locksOfA(), 0);
}

// A column the server changes on every write (here by a trigger) comes back
// with the write: the version check that follows one's own post compares
// with what the server holds, so the next edit is not refused.
TEST_P(QueryPg, AColumnTheServerChangesIsReadBackAndTheNextEditPasses) {
  def->SetUseStandardPermissions(false);
  useLocks(false, true);
  fixture->admin().execSQL(QStringLiteral(
      "CREATE OR REPLACE FUNCTION public.kv_test_dtak() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
      "NEW.dtak := clock_timestamp(); RETURN NEW; END $$"));
  fixture->admin().execSQL(QStringLiteral("CREATE TRIGGER kv_dtak BEFORE UPDATE ON public.%1 FOR EACH ROW EXECUTE "
                                          "FUNCTION public.kv_test_dtak()").arg(quotedTable));
  TKvField* f = def->Fields()->Add();
  f->SetName("dtak");
  f->SetInFieldDefs(false);
  f->SetOptions(KvDef::TFDDataOptions(KvDef::coAfterUpdChanged));
  TKvQuery& qr = open();
  qr.edit();
  qr.fieldByName("nazwa")->setValue("po zapisie");
  qr.post();
  const QVariant onServer = b->execSQLScalar(
      QStringLiteral("SELECT dtak FROM public.%1 WHERE \"Nr Id\" = 1").arg(quotedTable));
  EXPECT_EQ(qr.fieldByName("dtak")->value().toDateTime(), onServer.toDateTime());
  EXPECT_NE(onServer.toDateTime(), QDateTime(QDate(2024, 1, 1), QTime(12, 0, 0, 123)));
  qr.edit();
  EXPECT_EQ(qr.state(), dsEdit);
  EXPECT_TRUE(scope.ui().texts().isEmpty()) << scope.ui().texts().join('|').toStdString();
  qr.cancel();
}

TEST_P(QueryPg, KeyRuleAndMissingVersionColumn) {
  def->SetUseStandardPermissions(false);
  useLocks(false, true);
  TKvQuery& qr = open();
  try {
    qr.edit();
    FAIL();
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(), "Brak kolumny z datą aktualizacji rekordu dla źródła [ Zamowienia ]");
  }
  qr.fieldByName("nazwa")->setProviderFlags(pfInKey);
  try {
    qr.edit();
    FAIL();
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(), "Klucz główny nie może być złożony z kilku kolumn");
  }
}

// Variables are changed by users and scripts: a raw macro takes SQL text from
// one only when its definition marks the text as trusted.
TEST_P(QueryPg, ARawMacroFedByAVariableNeedsTrustedText) {
  struct Variables : IKvVariableSource {
    Variables() { KvSetVariableSource(this); }
    ~Variables() override { KvSetVariableSource(nullptr); }
    std::optional<QVariant> VariableValue(const QString& name) override {
      if (name == QStringLiteral("WARUNEK_SQL")) return QVariant(QStringLiteral("WHERE nazwa = 'dwa'"));
      return std::nullopt;
    }
  } variables;
  def->Statements()->Items(0)->SetSQLText(QStringLiteral("SELECT * FROM public.%1 &WARUNEK ORDER BY 1").arg(quotedTable));
  TKvMacro* m = def->Macros()->Add();
  m->SetName("WARUNEK");
  m->SetDataType(KvDef::mdRaw);
  m->SetVariableValue("WARUNEK_SQL");
  try {
    open();
    FAIL() << "an untrusted raw macro was accepted";
  } catch (const EKvError& e) {
    EXPECT_TRUE(e.message().contains("Makro [WARUNEK] wstawia tekst SQL bez zmian")) << e.message().toStdString();
  }
  m->SetTrustedText(true);
  TKvQuery& qr = open();
  EXPECT_EQ(qr.recordCount(), 1);
  EXPECT_EQ(qr.fieldByName("nazwa")->asString(), "dwa");
}

INSTANTIATE_TEST_SUITE_P(Flavours, QueryPg, ::testing::Values("vdq", "kavrin_test"));

}  // namespace
