/*
 * Takes a dataset definition through its whole life: constructor values, storing as XML and
 * reading back, the modified mark, copying, lookup with loading on demand, and transfer onto a
 * query. The definitions live in the schema's shared list, and the loaders and the table check are
 * static hooks, so the fixture resets all of them after each test. Designing and loading modes
 * steer much of the behaviour: designing turns on marking and table checks, and loading suspends
 * them. A fake query and a recording UI log what they are asked to do, which makes the order of
 * calls testable.
 */
#include "DefTestSupport.h"
#include "RecordingUi.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/variables/TKvVariable.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "platform/base/KvError.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>


namespace {

class TKvDataSetTest : public ::testing::Test {
 protected:
  // The list belongs to the schema and outlives the test; the fixture just borrows it.
  void SetUp() override { datasets = SchemaInstance()->Datasets(); }
  void TearDown() override {
    // Runs after failed tests too. The loaders may hold references to local variables of the test
    // body, so they must be gone before another test looks anything up.
    datasets->Clear();
    TKvDatasets::SetLoader({});
    TKvDataSet::SetTableCheck({});
  }
  // The list owns the result; the pointer is good until the list is cleared.
  TKvDataSet* add(const QString& name) {
    TKvDataSet* d = datasets->Add();
    d->SetName(name);
    return d;
  }
  TKvDatasets* datasets = nullptr;
};

// A definition with something in every list and option.
void fill(TKvDataSet& d) {
  // Where a value has a default it is set to something else, such as false for Cacheable and rmAll
  // for RefreshMode, because a property left at its default could get lost in storing or copying
  // without a test noticing.
  d.SetCacheable(false);
  d.SetConnectionDefName("Kadry");
  d.SetGeneratorName("seq_klienci");
  d.SetUpdateTableName("public.klienci");
  d.SetFetchMode(KvDb::fmAll);
  d.SetSearchFields("NAZWA;NIP");
  d.SetScriptCode({"begin", "  x := 1;", "end."});
  d.SetRefreshMode(KvUpd::rmAll);
  d.AdvisoryLockOptions()->SetActive(true);
  d.AdvisoryLockOptions()->SetVersionField("dtak");
  d.BusinessObjectOptions()->SetBusinessObjectName("Klient");
  d.BusinessObjectOptions()->SetGUID("{290AE95C-E131-43CB-966A-18CB993236F6}");
  d.MasterDetailsOptions()->SetMasterDataSet("Firmy");
  d.MasterDetailsOptions()->SetDetailDelay(100);
  TKvStatement* s = d.Statements()->Add("SELECT * FROM klienci", false);
  s->SetCommandType(arSelect);
  s->SetDefault(true);
  s->SetTitle("Wszyscy klienci");
  s->SetGUID("{11111111-2222-3333-4444-555555555555}");
  TKvField* f = d.Fields()->Add();
  f->SetName("ID");
  f->SetProviderFlags(KvDef::pfInKey | KvDef::pfInWhere);
  f->SetDataType(KvDef::ftInteger);
  f->SetMinValue(1);
  f->SetMaxValue(1e6);
  TKvField* n = d.Fields()->Add();
  n->SetName("NAZWA");
  n->SetSize(120);
  n->SetDisplayLabel("Nazwa klienta");
  n->SetRequired(true);
  n->SetCustomAttributes({"a=1", "b=2"});
  TKvParam* p = d.Params()->Add();
  p->SetName("P1");
  p->SetDataType(KvDef::ftString);
  p->SetSize(20);
  TKvMacro* m = d.Macros()->Add();
  m->SetName("WHERE");
  m->SetDataType(KvDef::mdRaw);
  m->SetVariableValue("FILTR");
  TKvAggregate* a = d.Aggregates()->Add();
  a->SetName("SUMA");
  a->SetExpression("SUM(KWOTA)");
  a->SetActive(true);
  TKvConstraint* c = d.Constraints()->Add();
  c->SetName("C1");
  c->SetCustomConstraint("KWOTA > 0");
  c->SetEnabled(true);
  c->SetImportedConstraint("imp");
  d.Events()->Add()->SetName("klienci_zmiana");
  d.Indexes()->Add()->SetName("IX1");
}

}  // namespace

TEST_F(TKvDataSetTest, ConstructorValuesAndTheFreshStoredForm) {
  // Added directly and not through the helper, so that the generated name can be checked.
  TKvDataSet* d = datasets->Add();
  EXPECT_EQ(d->Idx(), -1);
  EXPECT_FALSE(d->Modified());
  EXPECT_TRUE(d->Cacheable());
  EXPECT_TRUE(d->UseStandardPermissions());
  EXPECT_TRUE(d->CountUpdatedRecords());
  EXPECT_EQ(d->FetchMode(), KvDb::fmOnDemand);
  EXPECT_EQ(d->RefreshMode(), KvUpd::rmOnDemand);
  EXPECT_EQ(d->UpdateMode(), KvUpd::upWhereKeyOnly);
  EXPECT_EQ(d->Name(), QStringLiteral("TKvDataSet0"));
  // A fixed GUID lets the expected XML be a constant text.
  d->BusinessObjectOptions()->SetGUID("{290AE95C-E131-43CB-966A-18CB993236F6}");
  TKvXMLStreamer streamer;
  // Option objects without a stored test are written (empty when at their
  // defaults); empty lists and an unlinked master-detail object are not.
  EXPECT_EQ(streamer.ToXml(d).toStdString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root>"
            "<AdvisoryLockOptions Type=\"TKvAdvisoryLockOptions\"/>"
            "<BusinessObjectOptions Type=\"TKvBusinessObjectOptions\"><GUID>{290AE95C-E131-43CB-966A-18CB993236F6}</GUID>"
            "</BusinessObjectOptions>"
            "<ListenNotifyOptions Type=\"TKvListenNotifyOptions\"/><Name>TKvDataSet0</Name>"
            "<UpdateOptions Type=\"TKvUpdateOptions\"/></Root>");
}

TEST_F(TKvDataSetTest, StoredDefinitionRoundTripsUnchanged) {
  TKvDataSet* d = add("Klienci");
  fill(*d);
  TKvXMLStreamer streamer;
  const QByteArray xml = streamer.ToXml(d);
  // Spot checks of the stored form. Flags are written as a bracketed list in an order of their
  // own, not that of the assignment. The carriage return is written as a character reference
  // because an XML parser turns a raw CR LF into LF, which would change the script on reading.
  for (const char* part : {"<Fields Type=\"TKvFields\"><Item0>", "<MinValue>1</MinValue>", "<MaxValue>1000000</MaxValue>",
                           "<Statements Type=\"TKvStatements\">", "<Params Type=\"TKvParams\">",
                           "<Macros Type=\"TKvMacros\">", "<MasterDetailsOptions Type=\"TKvMasterDetailsOptions\">",
                           "<ScriptCode Type=\"TStrings\">begin&#13;\n", "<ProviderFlags>[pfInWhere,pfInKey]</ProviderFlags>"})
    EXPECT_TRUE(xml.contains(part)) << part;
  TKvDataSet* r = datasets->Add();
  {
    Loading l;  // as every load runs
    streamer.FromXml(r, xml);
  }
  // Storing the copy again and comparing the texts covers each property that is written at all;
  // the two checks after it make sure that the values themselves arrived.
  EXPECT_EQ(streamer.ToXml(r).toStdString(), xml.toStdString());
  EXPECT_EQ(r->Fields()->Items(1)->CustomAttributes(), QStringList({"a=1", "b=2"}));
  EXPECT_EQ(r->Fields()->Items(0)->MaxValue(), 1e6);
}

TEST_F(TKvDataSetTest, ModificationRule) {
  TKvDataSet* d = add("Klienci");
  d->SetCacheable(false);
  EXPECT_FALSE(d->Modified());  // outside the designer nothing is marked
  // Designing stays on to the end of the test, so each case below has to clear the mark first.
  Designing des;
  d->SetCacheable(true);
  EXPECT_TRUE(d->Modified());
  d->SetModified(false);
  {
    // Loading wins over designing: neither the setter nor the list change marks the definition.
    Loading l;
    d->SetReadOnly(true);
    d->Statements()->Add();
  }
  EXPECT_FALSE(d->Modified());
  d->Statements()->Add();  // a change of a list marks its definition
  EXPECT_TRUE(d->Modified());
  d->SetModified(false);
  d->Aggregates()->Add();  // aggregates do not
  EXPECT_FALSE(d->Modified());
  d->UpdateOptions()->SetLockMode(KvUpd::lmOptimistic);  // option objects mark their definition
  EXPECT_TRUE(d->Modified());
  d->SetModified(false);
  TKvDataSet* src = add("Zrodlo");
  src->SetCacheable(false);
  d->SetModified(false);
  // Cacheable goes from true to false here, which would mark the definition if it came through the
  // setter alone while designing.
  d->Assign(src);  // the definition's own loading flag
  EXPECT_FALSE(d->Modified());
  EXPECT_FALSE(d->Cacheable());
}

TEST_F(TKvDataSetTest, AssignCopiesTheDefinition) {
  TKvDataSet* src = add("Klienci");
  fill(*src);
  src->SetIdx(12);
  src->SetDescription("opis");
  TKvDataSet* same = add("Cel");
  // An existing line shows what Assign does with a script: it appends, so one old line and three
  // copied ones make four.
  same->SetScriptCode({"// stare"});
  same->Assign(src);
  EXPECT_EQ(same->Name(), QStringLiteral("Cel"));  // same list: the name stays
  EXPECT_EQ(same->ScriptCode(), QStringList({"// stare", "begin", "  x := 1;", "end."}));
  // From here to the index count are the things Assign leaves alone: Idx, the connection name, the
  // description and the indexes keep the target's values.
  EXPECT_EQ(same->Idx(), -1);
  EXPECT_TRUE(same->ConnectionDefName().isEmpty());
  EXPECT_TRUE(same->Description().isEmpty());
  EXPECT_EQ(same->Indexes()->Count(), 0);
  EXPECT_EQ(same->BusinessObjectOptions()->GUID(), src->BusinessObjectOptions()->GUID());
  EXPECT_EQ(same->UpdateTableName(), QStringLiteral("public.klienci"));
  EXPECT_EQ(same->RefreshMode(), KvUpd::rmAll);
  ASSERT_EQ(same->Fields()->Count(), 2);
  EXPECT_EQ(same->Fields()->Items(1)->DisplayLabel(), QStringLiteral("Nazwa klienta"));
  ASSERT_EQ(same->Statements()->Count(), 1);
  // A copied statement gets a GUID of its own, while the definition takes over the GUID of its
  // source, as checked above.
  EXPECT_NE(same->Statements()->Items(0)->GUID(), src->Statements()->Items(0)->GUID());
  ASSERT_EQ(same->Constraints()->Count(), 1);
  EXPECT_EQ(same->Constraints()->Items(0)->ImportedConstraint(), QStringLiteral("imp"));
  ASSERT_EQ(same->Params()->Count(), 1);
  EXPECT_EQ(same->Params()->Items(0)->Size(), 20);
  EXPECT_EQ(same->Macros()->Items(0)->VariableValue(), QStringLiteral("FILTR"));
  EXPECT_EQ(same->Events()->Items(0)->Name(), QStringLiteral("klienci_zmiana"));

  TKvDatasets other;
  TKvDataSet* foreign = other.Add();
  foreign->Assign(src);
  EXPECT_EQ(foreign->Name(), QStringLiteral("Klienci"));  // another list: the name comes along
}

TEST_F(TKvDataSetTest, OwnVariablesAreStoredAndAssignTakesTheSchemasOnes) {
  TKvDataSet* d = add("Klienci");
  TKvVariable* own = d->Variables()->Add();
  own->SetName("LOKALNA");
  own->SetDataset("Klienci");
  own->SetScript("begin end.");
  TKvXMLStreamer streamer;
  const QByteArray xml = streamer.ToXml(d);
  EXPECT_TRUE(xml.contains("<Variables Type=\"TKvVariables\"><Item0>")) << xml.constData();
  TKvDataSet* r = add("Kopia");
  streamer.FromXml(r, xml);
  ASSERT_EQ(r->Variables()->Count(), 1);
  EXPECT_EQ(r->Variables()->Items(0)->Script(), QStringLiteral("begin end."));

  TKvVariable* global = KvSchemaVariables()->Add();
  global->SetName("FILTR_KLIENTOW");
  // Written in lower case on purpose: the match with the definition name "Klienci" ignores case.
  global->SetDataset("klienci");
  global->SetVarType("varString");
  global->SetValue(QStringLiteral("aktywni"));
  // Has no dataset, so it must not be picked up by the copy.
  KvSchemaVariables()->Add()->SetName("INNA");
  TKvDataSet* target = add("Klienci2");
  target->SetName("Klienci");  // Assign matches by the target's name
  target->Assign(r);
  ASSERT_EQ(target->Variables()->Count(), 1);  // the source's own list is not consulted
  EXPECT_EQ(target->Variables()->Items(0)->Name(), QStringLiteral("FILTR_KLIENTOW"));
  EXPECT_EQ(target->Variables()->Items(0)->StoredValue().toString(), QStringLiteral("aktywni"));
  // The fixture does not clear the schema's variables, so they would leak into later tests.
  KvSchemaVariables()->Clear();
}

TEST_F(TKvDataSetTest, Finders) {
  TKvDataSet* d = add("Klienci");
  d->BusinessObjectOptions()->SetGUID("{290AE95C-E131-43CB-966A-18CB993236F6}");
  d->SetIdx(7);
  // Collects the loader calls. A lookup answered from the list leaves no entry, so the final
  // comparison shows which lookups went past it.
  QStringList reads;
  TKvDatasets::SetLoader({[&](TKvDatasets& list, const QString& name) -> TKvDataSet* {
                            reads << "name:" + name;
                            // The finder must switch loading on around the call, or reading a
                            // definition would count as editing it.
                            EXPECT_TRUE(SchemaInstance()->IsLoading());
                            if (name != QLatin1String("Faktury")) return nullptr;
                            // The loader adds to the list it is given, so the list owns the result
                            // and a later lookup can find it there.
                            TKvDataSet* n = list.Add();
                            n->SetName(name);
                            return n;
                          },
                          [&](TKvDatasets&, int id) -> TKvDataSet* {
                            reads << QStringLiteral("id:%1").arg(id);
                            return nullptr;
                          },
                          [&](TKvDatasets&, const QString& guid) -> TKvDataSet* {
                            reads << "guid:" + guid;
                            return nullptr;
                          }});
  // Found in the list although the case differs, so the loader is not asked.
  EXPECT_EQ(SchemaInstance()->GetDatasetByName("KLIENCI"), d);
  EXPECT_EQ(SchemaInstance()->GetDatasetByName("Nieznany"), nullptr);
  EXPECT_EQ(datasets->Count(), 1);
  EXPECT_EQ(SchemaInstance()->GetDatasetByName("Nieznany"), nullptr);  // asked again, read again
  // The loaded definition stays in the list, which grows from one to two.
  EXPECT_NE(SchemaInstance()->GetDatasetByName("Faktury"), nullptr);
  EXPECT_EQ(datasets->Count(), 2);
  EXPECT_FALSE(SchemaInstance()->IsLoading());
  EXPECT_EQ(SchemaInstance()->GetDatasetByID(7), d);
  EXPECT_EQ(SchemaInstance()->GetDatasetByID(8), nullptr);
  // Every form of the GUID text finds the loaded definition.
  for (const char* g : {"290ae95c-e131-43cb-966a-18cb993236f6", "{290ae95c-e131-43cb-966a-18cb993236f6}",
                        "{290AE95C-E131-43CB-966A-18CB993236F6}"})
    EXPECT_EQ(SchemaInstance()->GetDatasetByGUID(g), d) << g;
  EXPECT_EQ(SchemaInstance()->GetDatasetByGUID("{00000000-0000-0000-0000-00000000000a}"), nullptr);
  // Five reads for ten lookups: the name in capitals, the ID 7 and the three GUID forms were
  // answered from the list. The GUID passed on has a capital A at its end, so the text is
  // normalised before the loader sees it.
  EXPECT_EQ(reads, QStringList({"name:Nieznany", "name:Nieznany", "name:Faktury", "id:8",
                                "guid:{00000000-0000-0000-0000-00000000000A}"}));
}

TEST_F(TKvDataSetTest, KeyFieldsTitlesAndUpdateTable) {
  TKvDataSet* d = add("Klienci");
  EXPECT_TRUE(d->GetKeyFieldNames().isEmpty());
  const char* names[] = {"A", "B", "C"};
  for (const char* n : names) d->Fields()->Add()->SetName(n);
  // The key is found by testing one flag: A has it alone, C has it together with pfInUpdate, and B
  // lacks it. The names are joined in field order, giving "A;C".
  d->Fields()->Items(0)->SetProviderFlags(KvDef::pfInKey);
  d->Fields()->Items(2)->SetProviderFlags(KvDef::pfInKey | KvDef::pfInUpdate);
  EXPECT_EQ(d->GetKeyFieldNames(), QStringLiteral("A;C"));

  struct S { const char* title; TFDActionRequest type; bool active; bool all; };
  // The first three titles are the longest, but each fails one condition: not active, not a
  // select, or marked as all. Of the rest, "Średni 1" and "Średni 2" tie at eight characters and
  // the earlier one wins.
  const S statements[] = {{"Bardzo długi nieaktywny", arSelect, false, false},
                          {"Bardzo długi wstawiający", KvUpd::arInsert, true, false},
                          {"Bardzo długi wszystkie", arSelect, true, true},
                          {"Średni 1", arSelect, true, false},
                          {"Średni 2", arSelect, true, false},
                          {"Krótki", arSelect, true, false}};
  EXPECT_TRUE(d->GetMaxStatementTitle().isEmpty());
  for (const S& s : statements) {
    TKvStatement* st = d->Statements()->Add();
    st->SetTitle(s.title);
    st->SetCommandType(s.type);
    st->SetActive(s.active);
    st->SetAll(s.all);
  }
  EXPECT_EQ(d->GetMaxStatementTitle(), QStringLiteral("Średni 1"));

  try {
    d->GetUpdateTableName();
    FAIL();
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Uzupełnij UpdateTableName"));
  }
}

TEST_F(TKvDataSetTest, UpdateTableNameRules) {
  ScopedRecordingUi ui;
  TKvDataSet* d = add("Klienci");
  // Takes the place of a database lookup: it accepts one table and throws for the others. The
  // setter turns the throw into a message instead of passing it on.
  TKvDataSet::SetTableCheck([](const QString& t) {
    if (t != QLatin1String("public.klienci")) throw EKvError("relation does not exist");
  });
  d->SetUpdateTableName("nieznana");  // run time: not checked
  EXPECT_TRUE(ui->messages.isEmpty());
  {
    Designing des;
    d->SetUpdateTableName("public.klienci");
    d->SetUpdateTableName("klienci");
    // A single message proves that the valid name before it raised none.
    EXPECT_EQ(ui->messages, QStringList({"Tabela nie istnieje [klienci]. Podaj wartość jako schemat.tabela"}));
    EXPECT_EQ(d->UpdateTableName(), QStringLiteral("klienci"));  // kept
  }
  // Active locks need the table name, so clearing it is refused with an exception and the old
  // value stays. This holds outside designing too, as no guard is active here.
  d->AdvisoryLockOptions()->SetActive(true);
  try {
    d->SetUpdateTableName("");
    FAIL();
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(),
              QStringLiteral("Nie można wyczyścić właściowści UpdateTableName jeżeli włączone są FDvisoryLocks"));
  }
  EXPECT_EQ(d->UpdateTableName(), QStringLiteral("klienci"));
  // A stored definition may set its properties in an order that breaks the rule for a moment, so
  // loading lifts it.
  Loading l;
  d->SetUpdateTableName("");  // while loading it may be cleared
  EXPECT_TRUE(d->UpdateTableName().isEmpty());
}

TEST_F(TKvDataSetTest, ScriptTemplateIsStoredButNotBound) {
  TKvDataSet* d = add("Klienci");
  TKvXMLStreamer streamer;
  struct Case { QStringList lines; bool stored; bool bound; };
  // Storing and binding use different rules. Blank lines are neither stored nor bound, a bare
  // begin and end is stored but not bound, with or without the blank line between, and one
  // statement in the body is enough for both.
  const Case cases[] = {{{}, false, false},
                        {{"  ", ""}, false, false},
                        {{"begin", "", "end."}, true, false},
                        {{"begin", "end."}, true, false},
                        {{"begin", "  x;", "end."}, true, true}};
  for (const Case& c : cases) {
    d->SetScriptCode(c.lines);
    EXPECT_EQ(streamer.ToXml(d).contains("<ScriptCode"), c.stored) << c.lines.join('|').toStdString();
    FakeQuery q;
    d->Bind(&q, false);
    // A bound script is the first thing the query receives, so the first entry tells whether it
    // was sent.
    EXPECT_EQ(q.log.first().startsWith("script:"), c.bound) << c.lines.join('|').toStdString();
  }
}

TEST_F(TKvDataSetTest, BindTransfersOntoTheQuery) {
  TKvDataSet* d = add("Klienci");
  fill(*d);
  // Without a script the log starts with the update options.
  d->SetScriptCode({});
  d->SetIndexFieldNames("NAZWA");
  d->SetConstraintsEnabled(true);
  d->SetAggregatesEnabled(true);
  // Left inactive, so the log below must show SUMA as its single aggregate.
  d->Aggregates()->Add()->SetName("NIEAKTYWNY");
  FakeQuery q;
  d->Bind(&q, true);
  // The exact order matters: constraints and aggregates are cleared before new ones are set, so
  // nothing from an earlier binding remains. The update options come first and are compared field
  // by field below.
  EXPECT_EQ(q.log, QStringList({"update", "fetch:2:0", "exec:0", "clearConstraints", "constraintsEnabled:1",
                                "createFields", "index:NAZWA", "clearAggregates", "aggregatesActive:1",
                                "aggregate:SUMA:SUM(KWOTA):0:"}));
  EXPECT_EQ(q.update.updateTableName, QStringLiteral("public.klienci"));
  EXPECT_EQ(q.update.generatorName, QStringLiteral("seq_klienci"));
  EXPECT_EQ(q.update.refreshMode, KvUpd::rmAll);
  FakeQuery plain;
  // For a query of the other kind the update, fetch and exec steps are left out, and binding
  // starts with the constraints.
  plain.kvQuery = false;
  d->Bind(&plain, false);
  EXPECT_EQ(plain.log.first(), QStringLiteral("clearConstraints"));
  // Bind clears and enables constraints but adds none itself, as the log above shows no entry for
  // C1. They are transferred by this separate call.
  d->Constraints()->Bind(&q);
  EXPECT_EQ(q.log.last(), QStringLiteral("constraint:C1:KWOTA > 0::0"));
}

TEST_F(TKvDataSetTest, DefinitionFiles) {
  ScopedRecordingUi ui;
  QTemporaryDir dir;
  TKvDataSet* d = add("Klienci");
  fill(*d);
  // Given without an extension. Reading "klienci.xml" below works because saving adds it.
  ui->fileName = dir.filePath("klienci");
  ASSERT_TRUE(d->SaveToFile());
  EXPECT_EQ(ui->messages.first(), QStringLiteral("save:(*.xml)|*.XML:Klienci.xml"));
  TKvDataSet* n = datasets->Add();
  // A value that loading must reset: the definition read from a file ends with Idx -1 and is
  // marked as modified, even outside designing.
  n->SetIdx(5);
  ui->fileName = dir.filePath("klienci.xml");
  ASSERT_TRUE(n->LoadFromFile());
  EXPECT_EQ(n->Name(), QStringLiteral("Klienci"));
  EXPECT_EQ(n->Fields()->Count(), 2);
  EXPECT_EQ(n->Idx(), -1);
  EXPECT_TRUE(n->Modified());
  TKvDataSet* cancelled = datasets->Add();
  cancelled->SetIdx(9);
  // An empty name is the answer of a cancelled dialog. Nothing is read and the result is false,
  // yet Idx is still reset and the definition marked, so both happen whether or not a file is
  // chosen.
  ui->fileName.clear();
  EXPECT_FALSE(cancelled->LoadFromFile());
  EXPECT_EQ(cancelled->Idx(), -1);
  EXPECT_TRUE(cancelled->Modified());
  EXPECT_FALSE(SchemaInstance()->IsLoading());
}
