/*
 * Exercises how a query object is built from a data set definition. Most tests define a data set
 * in the shared schema, pass it to Initialize and then read back the SQL, parameters, update
 * statements, options or script hooks the query ended up with. Two tests go further and fire the
 * update object's callbacks, to see how a dialog answer or a script routine decides the outcome
 * for a failed or updated row. Scripting and the user interface are replaced by fakes that record
 * what they receive.
 */
#include "FakeScripting.h"
#include "../RecordingUi.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/query/TKvQuery.h"
#include "platform/db/update/KvSchemaAdapter.h"
#include "platform/db/update/KvTableAdapter.h"

#include <gtest/gtest.h>

namespace {

// The schema is shared by the whole process, so TearDown clears its data sets. Otherwise the
// "Faktury" definitions that many tests add would pile up from one test to the next.
class TKvQueryTest : public ::testing::Test {
 protected:
  void TearDown() override { SchemaInstance()->Datasets()->Clear(); }
  // Adds a data set with one default select statement. An empty select gives a data set with no
  // statements at all, which the test for a missing default relies on.
  TKvDataSet* define(const QString& name, const QString& select = QStringLiteral("SELECT * FROM t")) {
    TKvDataSet* d = SchemaInstance()->Datasets()->Add();
    d->SetName(name);
    if (!select.isEmpty()) {
      TKvStatement* s = d->Statements()->Add(select, false);
      s->SetCommandType(arSelect);
      s->SetDefault(true);
    }
    return d;
  }
};

TEST_F(TKvQueryTest, ConstructionNamesTheObjectFromTheDataSourceName) {
  // The dot becomes an underscore to form the object name. A name with a space or a leading digit
  // leaves the object name empty, but DatasetName still keeps the text as given.
  struct Case {
    QString name, objectName;
  } cases[] = {{"Faktury", "Faktury"}, {"Faktury.Pozycje", "Faktury_Pozycje"}, {"Zła nazwa", ""}, {"1abc", ""}};
  for (const auto& c : cases) {
    TKvQuery q(nullptr, c.name);
    EXPECT_EQ(q.DatasetName(), c.name);
    EXPECT_EQ(q.objectName(), c.objectName) << c.name.toStdString();
    EXPECT_TRUE(q.emptyStringsAsNull());
    EXPECT_EQ(q.DBProviderGUID(), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(q.UpdateObject()->objectName(), "InternalUpdateSQL");
    EXPECT_EQ(q.updateHandler(), q.UpdateObject());
    EXPECT_FALSE(q.IsScriptingProviderExists());
  }
  EXPECT_THROW(TKvQuery(nullptr, QString()), EKvError);
}

TEST_F(TKvQueryTest, ConnectionNameRule) {
  TKvDataSet* d = define("Klienci");
  d->SetConnectionDefName("Kadry");
  // Only a data source that isn't cacheable and has a caller gets a connection name of its own,
  // "Strona1" + "_" + "Kadry". The other three combinations share the main connection's prefix.
  struct Case {
    bool cacheable;
    QString caller, expected;
  } cases[] = {{true, "", "KVMAINCONNECTION_Kadry"},
               {true, "Strona1", "KVMAINCONNECTION_Kadry"},
               {false, "", "KVMAINCONNECTION_Kadry"},
               {false, "Strona1", "Strona1_Kadry"}};
  for (const auto& c : cases) {
    d->SetCacheable(c.cacheable);
    EXPECT_EQ(KvDataSourceConnectionName(d, c.caller), c.expected);
  }
}

TEST_F(TKvQueryTest, InitializeComposesTheStatementFromPageLinkCommands) {
  TKvDataSet* d = define("Faktury", "SELECT * FROM faktury");
  // Statement text comes back with a line break after each line, the last included, so even a
  // one-line select ends in CR LF, also inside the wrapping subquery.
  const QString body = "SELECT * FROM faktury\r\n";
  auto where = [](const QString& ds, const QString& cond) {
    KvPageLinkCommand c;
    c.kind = plctWhere;
    c.dataSet = ds;
    c.customWhere = cond;
    return c;
  };
  // A single condition is appended bare, but two are each put in parentheses before AND. Without
  // them, a = 1 AND b = 2 OR c = 3 would be read as (a = 1 AND b = 2) OR c = 3 and let through
  // rows the first condition excludes. Conditions for another data source, or for the same name in
  // different case, leave the statement unwrapped.
  struct Case {
    const char* what;
    KvPageLinkCommandList commands;
    QString expected;
  } cases[] = {
      {"none", {}, body},
      {"own", {where("Faktury", "kwota > 0")}, "SELECT * FROM ( " + body + " ) AS \"TW\" WHERE kwota > 0"},
      {"other data source", {where("Pozycje", "kwota > 0")}, body},
      {"case differs", {where("faktury", "kwota > 0")}, body},
      {"two", {where("Faktury", "a = 1"), where("Pozycje", "x"), where("Faktury", "b = 2 OR c = 3")},
       "SELECT * FROM ( " + body + " ) AS \"TW\" WHERE (a = 1) AND (b = 2 OR c = 3)"},
  };
  for (const auto& c : cases) {
    TKvQuery q(nullptr, "Faktury");
    q.Initialize(nullptr, false, d, &c.commands, {}, false);
    EXPECT_EQ(q.sql(), c.expected) << c.what;
    EXPECT_EQ(q.SchemaDataSet(), d);
  }
}

TEST_F(TKvQueryTest, InitializeTakesTheNamedStatementOrFailsWithoutADefault) {
  TKvDataSet* d = define("Faktury", "SELECT 1");
  // This statement isn't marked as default, so it can be picked only by its name, ahead of the
  // default "SELECT 1".
  TKvStatement* other = d->Statements()->Add("SELECT 2", false);
  other->SetName("Otwarte");
  other->SetCommandType(arSelect);
  TKvQuery q(nullptr, "Faktury");
  q.Initialize(nullptr, false, d, nullptr, "Otwarte", false);
  EXPECT_EQ(q.sql(), "SELECT 2\r\n");
  try {
    // An unknown statement name doesn't fall back to the default select, although this data set
    // has one.
    q.Initialize(nullptr, false, d, nullptr, "Brak", false);
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), "Brak domyślnego zapytania dla źródła danych [Faktury]");
  }
  TKvDataSet* empty = define("Puste", QString());
  TKvQuery p(nullptr, "Puste");
  EXPECT_THROW(p.Initialize(nullptr, false, empty, nullptr, {}, false), EKvException);
}

TEST_F(TKvQueryTest, InitializeBindsParametersPageLinkValuesAndUpdateSql) {
  TKvDataSet* d = define("Faktury", "SELECT * FROM faktury WHERE rok = :ROK AND klient = :KLIENT");
  TKvParam* rok = d->Params()->Add();
  rok->SetName("ROK");
  rok->SetDataType(KvDef::ftInteger);
  rok->SetValue(2024);
  // Each of the five is marked default next to the default select, so the default is looked up
  // separately for each command type.
  const QList<std::pair<TFDUpdateRequest, QString>> updates = {
      {arInsert, "INSERT INTO faktury VALUES (:NEW_ID)"}, {arUpdate, "UPDATE faktury SET x = 1"},
      {arDelete, "DELETE FROM faktury"},                 {arFetchRow, "SELECT * FROM faktury WHERE id = :OLD_ID"},
      {arLock, "SELECT 1 FOR UPDATE"}};
  for (const auto& [request, sql] : updates) {
    TKvStatement* s = d->Statements()->Add(sql, false);
    s->SetCommandType(request);
    s->SetDefault(true);
  }
  KvPageLinkCommand p;
  p.kind = plctParam;
  p.dataSet = "Faktury";
  p.paramName = "KLIENT";
  p.value = 77;
  // The copy differs only in its target and value. KLIENT must stay 77, which shows that the 5
  // meant for "Pozycje" is filtered out.
  KvPageLinkCommand other = p;
  other.dataSet = "Pozycje";
  other.value = 5;
  KvPageLinkCommandList commands{p, other};
  TKvQuery q(nullptr, "Faktury");
  // The definition has no unlock statement, so this leftover must be emptied by Initialize and not
  // merely left alone.
  q.UpdateObject()->updateSQL().unlockSQL = "stale";
  q.Initialize(nullptr, false, d, &commands, {}, false);
  EXPECT_EQ(q.paramByName("ROK").value().toInt(), 2024);
  EXPECT_EQ(q.paramByName("ROK").dataType(), ftInteger);
  EXPECT_EQ(q.paramByName("KLIENT").value().toInt(), 77);
  rok->SetValue(2025);  // the definition parameter feeds the query's
  EXPECT_EQ(q.paramByName("ROK").value().toInt(), 2025);
  const KvUpdateSQL& u = q.UpdateObject()->updateSQL();
  EXPECT_EQ(u.insertSQL, "INSERT INTO faktury VALUES (:NEW_ID)\r\n");
  EXPECT_EQ(u.modifySQL, "UPDATE faktury SET x = 1\r\n");
  EXPECT_EQ(u.deleteSQL, "DELETE FROM faktury\r\n");
  EXPECT_EQ(u.fetchRowSQL, "SELECT * FROM faktury WHERE id = :OLD_ID\r\n");
  EXPECT_EQ(u.lockSQL, "SELECT 1 FOR UPDATE\r\n");
  EXPECT_EQ(u.unlockSQL, "");
}

TEST_F(TKvQueryTest, ParameterLinksAreDroppedWhenTheQueryGoes) {
  TKvDataSet* d = define("Faktury", "SELECT * FROM faktury WHERE rok = :ROK");
  TKvParam* rok = d->Params()->Add();
  rok->SetName("ROK");
  {
    // The inner scope destroys the query while the definition's parameter lives on. Its link has
    // to become null by then, or the SetValue after the scope would write to a destroyed
    // parameter.
    TKvQuery q(nullptr, "Faktury");
    q.Initialize(nullptr, false, d, nullptr, {}, false);
    EXPECT_NE(rok->Param(), nullptr);
  }
  EXPECT_EQ(rok->Param(), nullptr);
  rok->SetValue(1);  // no dangling link
}

TEST_F(TKvQueryTest, InitializeTransfersOptionsAndSchemaAdapter) {
  TKvDataSet* d = define("Faktury");
  d->SetCachedUpdates(true);
  d->SetUseSchemaAdapter(true);
  d->SetReadOnly(true);
  d->SetUpdateTableName("public.faktury");
  d->SetFetchMode(KvDb::fmAll);
  d->SetIndexFieldNames("numer");
  TKvQuery q(nullptr, "Faktury");
  q.Initialize(nullptr, false, d, nullptr, {}, false);
  EXPECT_TRUE(q.cachedUpdates());
  // ASSERT stops the test here, since the next line dereferences the adapter.
  ASSERT_NE(q.InternalSchemaAdapter(), nullptr);
  EXPECT_EQ(q.InternalSchemaAdapter()->objectName(), "InternalSchemaAdapter");
  EXPECT_EQ(q.UpdateObject()->schemaAdapter(), q.InternalSchemaAdapter());
  EXPECT_TRUE(q.UpdateObject()->options().readOnly);
  EXPECT_EQ(q.UpdateObject()->options().updateTableName, "public.faktury");
  EXPECT_EQ(q.fetchOptions().mode, fmAll);
  EXPECT_EQ(q.indexFieldNames(), "numer");
  // A detail gets its master's adapter instead.
  TKvDataSet* detail = define("Pozycje");
  detail->SetCachedUpdates(true);
  detail->SetUseSchemaAdapter(true);
  // The flags match those of "Faktury" above. Naming a master is enough to withhold an adapter of
  // its own, even though no master query is attached.
  detail->MasterDetailsOptions()->SetMasterDataSet("Faktury");
  TKvQuery p(nullptr, "Pozycje");
  p.Initialize(nullptr, false, detail, nullptr, {}, false);
  EXPECT_EQ(p.InternalSchemaAdapter(), nullptr);
}

TEST_F(TKvQueryTest, ScriptIsSetAndScrollHooksFollowTheRoutinesTheScriptDefines) {
  ScopedFakeScripting scripting;
  // This list decides which hooks get bound, not the script text: OnCalcFields is bound though the
  // script below never defines it, and BeforeScroll stays empty because it isn't listed.
  scripting.routines = {"AFTERSCROLL", "ONCALCFIELDS"};
  TKvDataSet* d = define("Faktury");
  d->SetScriptCode({"procedure AfterScroll;", "begin", "end;", "begin", "end."});
  TKvQuery q(nullptr, "Faktury");
  q.Initialize(nullptr, false, d, nullptr, {}, false);
  ASSERT_TRUE(q.IsScriptingProviderExists());
  EXPECT_EQ(scripting.last->script, "procedure AfterScroll;\r\nbegin\r\nend;\r\nbegin\r\nend.\r\n");
  EXPECT_TRUE(bool(q.AfterScroll));
  EXPECT_FALSE(bool(q.BeforeScroll));
  EXPECT_TRUE(bool(q.OnCalcFields));
  // Calling the hook directly stands in for a scroll and must reach the script routine of the same
  // name.
  q.AfterScroll(&q);
  EXPECT_EQ(scripting.last->calls.last(), "AfterScroll");
  // The empty template sets no script and makes no provider.
  TKvDataSet* plain = define("Plain");
  plain->SetScriptCode({"begin", "", "end."});
  TKvQuery p(nullptr, "Plain");
  // The fake factory is still in place, so it is the script text alone that prevents a provider
  // here.
  p.Initialize(nullptr, false, plain, nullptr, {}, false);
  EXPECT_FALSE(p.IsScriptingProviderExists());
  EXPECT_FALSE(bool(p.AfterScroll));
}

TEST_F(TKvQueryTest, WithoutAFactoryThereIsNoProvider) {
  TKvDataSet* d = define("Faktury");
  // A real script without a scripting factory is no error: Initialize succeeds, with a null
  // provider and unbound hooks.
  d->SetScriptCode({"procedure AfterScroll;", "begin", "end;", "begin", "end."});
  TKvQuery q(nullptr, "Faktury");
  q.Initialize(nullptr, false, d, nullptr, {}, false);
  EXPECT_EQ(q.ScriptingProvider(), nullptr);
  EXPECT_FALSE(bool(q.AfterScroll));
}

TEST_F(TKvQueryTest, TaskDialogOfAFailedRowOffersThreeChoices) {
  // Keeps the last dialog specification and returns the preset answer. With mrNone it returns the
  // dialog's own default, as if the user had accepted the preselected choice.
  struct Ui : KvHeadlessUiService {
    KvTaskDialogSpec spec;
    int answer = mrNone;
    TModalResult taskDialog(const KvTaskDialogSpec& s) override {
      spec = s;
      return answer == mrNone ? s.defaultResult : answer;
    }
  };
  auto owned = std::make_unique<Ui>();
  // Ownership moves into the service on install, so this raw pointer is the way to set answers and
  // read the recorded dialog while the fake is installed.
  Ui* ui = owned.get();
  auto previous = KvUiService::uninstall();
  KvUiService::install(std::move(owned));
  TKvQuery q(nullptr, "Faktury");
  // The "ERROR:" prefix and the spaces after it must be gone from the details shown in the dialog.
  KvRowError error{"ERROR:  duplicate key value", "23505", arInsert};
  struct Case {
    int answer;
    TFDDAptReconcileAction expected;
  } cases[] = {{mrNone, raSkip}, {mrCancel, raSkip}, {100, raSkip}, {101, raCancel}, {102, raAbort}};
  // Buttons return 100, 101 and 102 for skip, cancel and abort. mrNone resolves to the default,
  // which is the first button, and closing with mrCancel also counts as skip, so neither discards
  // changes nor stops the save.
  for (const auto& c : cases) {
    ui->answer = c.answer;
    // Starts from a value that no case expects, so the check passes only if the handler really
    // assigns the action.
    TFDDAptReconcileAction action = raMerge;
    q.UpdateObject()->OnReconcileError(&q, error, action);
    EXPECT_EQ(action, c.expected) << c.answer;
  }
  EXPECT_EQ(ui->spec.caption, "Kavrin");
  EXPECT_EQ(ui->spec.type, mtError);
  EXPECT_EQ(ui->spec.title, "Podczas zapisu danych wystąpił błąd. Wybierz jedną z poniższych opcji.");
  EXPECT_EQ(ui->spec.details, "duplicate key value");
  ASSERT_EQ(ui->spec.commandButtons.size(), 3);
  EXPECT_EQ(ui->spec.commandButtons[0].caption, "Pomiń");
  EXPECT_EQ(ui->spec.commandButtons[1].caption, "Anuluj zmiany");
  EXPECT_EQ(ui->spec.commandButtons[2].caption, "Przerwij");
  EXPECT_EQ(ui->spec.commandButtons[2].hint,
            "Zatrzymaj operację zapisu zmian do bazy danych. Żadne zmiany nie zostaną utracone.");
  EXPECT_EQ(ui->spec.defaultResult, ui->spec.commandButtons[0].modalResult);
  EXPECT_EQ(ui->spec.commonButtons, 0u);
  // Puts the earlier service back for the tests that follow, after the last read through ui.
  KvUiService::install(std::move(previous));
}

TEST_F(TKvQueryTest, UpdateRecordCallsTheScriptByReference) {
  ScopedFakeScripting scripting;
  scripting.routines = {"ONUPDATERECORD"};
  // Element 1 of the argument list is the action. The routine overwrites it in place, and the
  // callback must copy it back into the caller's variable, turning eaDefault into eaApplied.
  scripting.bodies["ONUPDATERECORD"] = [](QVariantList& a) { a[1] = static_cast<int>(eaApplied); };
  TKvDataSet* d = define("Faktury");
  d->SetScriptCode({"procedure OnUpdateRecord(a, b, c);", "begin", "end;", "begin", "end."});
  TKvQuery q(nullptr, "Faktury");
  q.Initialize(nullptr, false, d, nullptr, {}, false);
  TFDErrorAction action = eaDefault;
  q.UpdateObject()->OnUpdateRecord(&q, arUpdate, action, 0);
  EXPECT_EQ(action, eaApplied);
  // Element 0 carries the request and element 2 the callback's last argument, so the script's
  // order is request, action, then that value.
  EXPECT_EQ(scripting.last->args.last().toList().value(0).toInt(), int(arUpdate));
  EXPECT_EQ(scripting.last->args.last().toList().value(2).toInt(), 0);
}

}  // namespace
