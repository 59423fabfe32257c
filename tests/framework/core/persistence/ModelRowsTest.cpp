/*
 * Saves definitions from local scratch lists to the database, then looks them up through the
 * process-wide schema lists. Those lists start empty, so a first lookup has to read the row that
 * was just written, and comparing Idx values shows that it is the same row. Further cases cover a
 * save that fails, a query parameter that follows a variable, and repeated lookups that must
 * return the object already in memory. The tests run once per database flavour and rely on the
 * connection and persistence context set up by the base fixture.
 */
#include "PersistenceFixture.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/IKvBindTargets.h"
#include "framework/core/model/KvDataSetOptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvLookup.h"
#include "framework/core/model/TKvParam.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/persistence/KvDefinitionPersistence.h"
#include "framework/core/IKvScriptingProvider.h"
#include "framework/core/variables/TKvVariable.h"
#include "platform/base/KvVariant.h"

#include <QtCore/QUuid>

namespace {

// The schema's lists are process-wide: each test leaves them empty.
class ModelRows : public FlavourTest {
 protected:
  // The lists are emptied while the persistence context is still installed; the base class resets
  // it last. The data dictionary can be null, hence the check before its fields are reached.
  void TearDown() override {
    TKvSchema* s = SchemaInstance();
    s->Datasets()->Clear();
    s->Lookups()->Clear();
    if (s->DataDictionary()) s->DataDictionary()->Fields()->Clear();
    KvSchemaVariables()->Clear();
    FlavourTest::TearDown();
  }
};

TEST_P(ModelRows, DatasetSavedThenLoadedByNameGuidAndId) {
  TKvDatasets scratch;
  TKvDataSet* ds = scratch.Add();
  ds->SetName(QStringLiteral("Faktury"));
  ds->SetDescription(QStringLiteral("Faktury sprzedaży"));
  // Stored in upper case with braces, while the lookup below asks in lower case without them, so
  // the match cannot depend on how the GUID text is written.
  const QString guid = QUuid::createUuid().toString().toUpper();
  ds->BusinessObjectOptions()->SetGUID(guid);
  ds->SetModified(true);
  ASSERT_TRUE(ds->SaveToRDBMS());
  EXPECT_GT(ds->Idx(), 0);
  EXPECT_FALSE(ds->Modified());
  ds->SetDescription(QStringLiteral("Faktury sprzedaży (2)"));
  // A second save of the same object must store the changed description under the same name; the
  // lookup below expects the "(2)" text.
  ASSERT_TRUE(ds->SaveToRDBMS());
  const int id = ds->Idx();

  TKvDatasets* list = SchemaInstance()->Datasets();
  auto* byName = static_cast<TKvDataSet*>(list->FindByName(QStringLiteral("Faktury")));
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->Idx(), id);
  EXPECT_EQ(byName->Description(), "Faktury sprzedaży (2)");
  EXPECT_EQ(byName->BusinessObjectOptions()->GUID(), guid);
  // Without this the next lookup would find the definition in memory and prove nothing about
  // reading by GUID.
  list->Clear();

  TKvDataSet* byGuid = list->GetByGUID(QUuid(guid).toString(QUuid::WithoutBraces).toLower());
  ASSERT_NE(byGuid, nullptr);
  EXPECT_EQ(byGuid->Idx(), id);
  list->Clear();
  // A miss returns null and leaves no half-made entry behind, which the count of 0 confirms.
  EXPECT_EQ(list->GetByGUID(QUuid::createUuid().toString()), nullptr);
  EXPECT_EQ(list->FindByName(QStringLiteral("Brak")), nullptr);
  EXPECT_EQ(list->Count(), 0);

  // The list is empty here, so the id has to be looked up in the database. The "vdq" flavour
  // refuses that with EKvError; the other one loads the row. An id that is already in memory works
  // in both, as the last test shows.
  if (vdq()) {
    EXPECT_THROW(list->GetByID(id), EKvError);
  } else {
    TKvDataSet* byId = list->GetByID(id);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(byId->Name(), "Faktury");
  }
  EXPECT_FALSE(SchemaInstance()->IsLoading());
}

TEST_P(ModelRows, FailedSaveKeepsIdxAndModified) {
  TKvLookups lookups;
  TKvLookup* l = lookups.Add();
  l->SetName(QStringLiteral("Bezpanski"));
  l->SetModified(true);
  // Only the client in the persistence context changes; connection and session stay. The failed
  // save must leave the object as it was (Idx -1, still modified) and no transaction open, so that
  // the same object can be saved again once the client is valid.
  useClient(31999);  // no such client
  EXPECT_THROW(l->SaveToRDBMS(), EKvError);
  EXPECT_EQ(l->Idx(), -1);
  EXPECT_TRUE(l->Modified());
  EXPECT_FALSE(conn->inTransaction());
  useClient(kClient);
  ASSERT_TRUE(l->SaveToRDBMS());
  EXPECT_GT(l->Idx(), 0);
  EXPECT_FALSE(l->Modified());
}

TEST_P(ModelRows, LookupAndDictionaryEntry) {
  TKvLookups lookups;
  TKvLookup* l = lookups.Add();
  l->SetName(QStringLiteral("Waluty"));
  l->SetLookupSource(QStringLiteral("Kursy"));
  l->SetLookupKeyFields(QStringLiteral("ID"));
  ASSERT_TRUE(l->SaveToRDBMS());
  TKvDataDictionary dd;
  TKvDDField* f = dd.Fields()->Add();
  f->SetName(QStringLiteral("KWOTA"));
  f->SetDisplayFormat(QStringLiteral("#,##0.00"));
  ASSERT_TRUE(f->SaveToRDBMS());

  auto* lookup = static_cast<TKvLookup*>(SchemaInstance()->Lookups()->FindByName(QStringLiteral("Waluty")));
  ASSERT_NE(lookup, nullptr);
  // Two separate objects are compared: l lives in the local list, lookup was read by the schema's
  // list. Equal Idx values tie both to one row.
  EXPECT_EQ(lookup->Idx(), l->Idx());
  EXPECT_EQ(lookup->LookupSource(), "Kursy");
  EXPECT_EQ(lookup->LookupKeyFields(), "ID");

  ASSERT_NE(SchemaInstance()->DataDictionary(), nullptr);
  auto* field =
      static_cast<TKvDDField*>(SchemaInstance()->DataDictionary()->Fields()->FindByName(QStringLiteral("KWOTA")));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->Idx(), f->Idx());
  EXPECT_EQ(field->DisplayFormat(), "#,##0.00");
}

// A query parameter that records what it is given.
struct QueryParam : IKvParamTarget {
  QVariant value;
  // Differs in case from the parameter's own name "P1", and the value is still expected to arrive.
  QString ParamName() const override { return QStringLiteral("p1"); }
  void SetParamDataType(KvDef::TFieldType) override {}
  void SetParamSize(int) override {}
  void SetParamValue(const QVariant& v) override { value = v; }
};

// Stands in for a variable's script. Only GETDEFAULTVALUE, compared exactly, yields 7; other
// functions yield an invalid variant. A 7 seen in the test therefore comes from the script and not
// from the saved row, which was given no value.
class SevenProvider : public IKvScriptingProvider {
 public:
  QString Script() const override { return {}; }
  void SetScript(const QString&) override {}
  bool Enabled() const override { return true; }
  void SetEnabled(bool) override {}
  bool FindLocal(const QString&) const override { return false; }
  QVariant CallFunction(const QString& name, const QVariant&, KvScriptCallMode) override {
    return name == QLatin1String("GETDEFAULTVALUE") ? QVariant(7) : QVariant();
  }
  QVariant CallFunction1(const QString& name, QVariant& params, KvScriptCallMode mode) override {
    return CallFunction(name, params, mode);
  }
};

TEST_P(ModelRows, ParameterFollowsAVariableLoadedFromTheDatabase) {
  // The factory is shared by the whole process, so the one replaced here is kept and put back at
  // the end of the test.
  auto previous = KvSetVariableScriptingProviderFactory(
      [](QObject*) { return std::unique_ptr<IKvScriptingProvider>(std::make_unique<SevenProvider>()); });
  {
    // The scratch list ends with this block, so binding by name further down cannot pick up this
    // object and has to load the variable.
    TKvVariables scratch;
    TKvVariable* v = scratch.Add();
    v->SetName(QStringLiteral("Rok"));
    v->SetVarType(QStringLiteral("varInteger"));
    ASSERT_TRUE(v->SaveToRDBMS());
  }
  TKvParams params;
  TKvParam* p = params.Add();
  p->SetName(QStringLiteral("P1"));
  p->SetVariable(QStringLiteral("Rok"));  // read from the database
  TKvVariable* rok = p->BoundVariable();
  ASSERT_NE(rok, nullptr);
  EXPECT_EQ(p->Value().toInt(), 7);

  QueryParam query;
  // Bind receives a plain pointer and later changes of the variable write through it, so query
  // must stay alive for as long as p is bound.
  params.Bind({&query});
  EXPECT_EQ(query.value.toInt(), 7);
  rok->SetValue(8);
  EXPECT_EQ(p->Value().toInt(), 8);
  EXPECT_EQ(query.value.toInt(), 8);  // without another Bind

  // Macros and parameters of datasets read variables through the source.
  ASSERT_NE(KvVariableSource(), nullptr);
  // The variable was saved as "Rok", so the source ignores case. An unknown name gives an empty
  // optional instead of an exception, unlike SetVariable below.
  EXPECT_EQ(KvVariableSource()->VariableValue(QStringLiteral("rok"))->toInt(), 8);
  EXPECT_FALSE(KvVariableSource()->VariableValue(QStringLiteral("Nieznana")).has_value());

  // Unbinding resets the value and stops following.
  p->SetVariable(QString());
  EXPECT_TRUE(kvIsNull(p->Value()));
  rok->SetValue(9);
  EXPECT_TRUE(kvIsNull(p->Value()));
  EXPECT_EQ(rok->ParamCount(), 0);

  // An unknown name raises and leaves the parameter unbound, not tied to a half-resolved variable.
  EXPECT_THROW(p->SetVariable(QStringLiteral("Nieznana")), EKvException);
  EXPECT_EQ(p->BoundVariable(), nullptr);

  // A parameter freed while bound leaves the variable.
  p->SetVariable(QStringLiteral("Rok"));
  EXPECT_EQ(rok->ParamCount(), 1);
  delete p;
  EXPECT_EQ(rok->ParamCount(), 0);
  // Runs after p is deleted on purpose: the variable must no longer try to pass its value to the
  // freed parameter.
  rok->SetValue(10);
  KvSetVariableScriptingProviderFactory(previous);
}

// Also covers the test defined further down, since googletest combines tests and instantiations at
// start-up and not at this point in the source.
KV_BOTH_FLAVOURS(ModelRows);

}  // namespace

// The lists read through the definition table from the start (nothing is
// installed but the connection), and a definition in memory is found again
// by any form of its GUID text and by its id, never read a second time.
TEST_P(ModelRows, ALoadedDefinitionIsNeverReadTwice) {
  TKvDatasets scratch;
  TKvDataSet* ds = scratch.Add();
  ds->SetName(QStringLiteral("Zamowienia"));
  const QUuid uuid = QUuid::createUuid();
  ds->BusinessObjectOptions()->SetGUID(uuid.toString().toUpper());
  ASSERT_TRUE(ds->SaveToRDBMS());

  TKvDatasets* list = SchemaInstance()->Datasets();
  TKvDataSet* loaded = list->GetByGUID(uuid.toString().toLower());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Name(), "Zamowienia");
  // Bare lower case, bare upper case, braced upper case and a braced form with a space on either
  // side must all give the same pointer. An equal but newly read object would fail the comparison.
  for (const QString& text : {uuid.toString(QUuid::WithoutBraces).toLower(), uuid.toString(QUuid::WithoutBraces).toUpper(),
                              uuid.toString().toUpper(), QStringLiteral(" %1 ").arg(uuid.toString())})
    EXPECT_EQ(list->GetByGUID(text), loaded) << text.toStdString();
  EXPECT_EQ(list->FindByName(QStringLiteral("ZAMOWIENIA")), loaded);
  // Works in both flavours because the definition is already in the list; with an empty list "vdq"
  // would raise.
  EXPECT_EQ(list->GetByID(ds->Idx()), loaded);
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(loaded->Idx(), ds->Idx());
  // Filling the object from its row must not count as a change by the user.
  EXPECT_FALSE(loaded->Modified());
}
