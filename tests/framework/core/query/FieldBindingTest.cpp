/*
 * Checks how the field definitions of a schema dataset become the runtime fields of a query. A
 * test fills a definition registered in the shared schema, runs Initialize without opening the
 * query, and compares the resulting fields or the error text. Lookup sources come from a globally
 * installed callback, and script procedures are reached through a fake scripting provider that
 * records its calls. The schema and the callback outlive a single test, so the fixture empties
 * them afterwards.
 */
#include "FakeScripting.h"
#include "../RecordingUi.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvLookup.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/query/KvFieldBinding.h"
#include "framework/core/query/TKvQuery.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvMemDataSet.h"

#include <gtest/gtest.h>

namespace {

class FieldBindingTest : public ::testing::Test {
 protected:
  // Gives the definition a default select statement. The queries here have no connection and are
  // not opened, so its text never reaches a server.
  void SetUp() override {
    def = SchemaInstance()->Datasets()->Add();
    def->SetName("Faktury");
    TKvStatement* s = def->Statements()->Add("SELECT * FROM faktury", false);
    s->SetCommandType(arSelect);
    s->SetDefault(true);
  }
  void TearDown() override {
    SchemaInstance()->Datasets()->Clear();
    // The lookup collection may be absent, unlike the datasets, hence the test for null.
    if (SchemaInstance()->Lookups()) SchemaInstance()->Lookups()->Clear();
    // Removes the lookup callback. The one installed by the lookup test captures locals by
    // reference and would dangle if it stayed for the next test.
    KvSetLookupDataSetSource({});
  }
  // Adds the field to the fixture's definition unless another owner is given, and returns it so
  // that a test can set further attributes before Initialize reads them.
  TKvField* field(const QString& name, KvDef::TFieldType type, TKvDataSet* owner = nullptr) {
    TKvField* f = (owner ? owner : def)->Fields()->Add();
    f->SetName(name);
    f->SetDataType(type);
    return f;
  }
  TKvDataSet* def = nullptr;
};

TEST_F(FieldBindingTest, FieldsByTypeWithEveryAttribute) {
  TKvField* id = field("ID", KvDef::ftInteger);
  id->SetProviderFlags(KvDef::pfInKey | KvDef::pfInWhere);
  id->SetAlignment(KvDb::taCenter);
  id->SetDisplayLabel("Numer");
  id->SetDisplayWidth(7);
  id->SetDisplayFormat("#,##0");
  id->SetEditFormat("0");
  id->SetRequired(true);
  id->SetReadOnly(true);
  id->SetVisible(false);
  id->SetOrigin("faktury.id");
  id->SetCustomConstraint("ID > 0");
  id->SetConstraintErrorMessage("dodatni");
  id->SetDefaultExpression("1");
  TKvField* kwota = field("KWOTA", KvDef::ftCurrency);
  // Deliberately set to a value that must not arrive: the runtime Currency field still reports
  // size 0.
  kwota->SetSize(9);
  TKvField* netto = field("NETTO", KvDef::ftFMTBcd);
  netto->SetDecimalPrecision(30);
  netto->SetSize(6);
  TKvField* nazwa = field("NAZWA", KvDef::ftString);
  nazwa->SetSize(40);
  TKvField* data = field("DATA", KvDef::ftDateTime);
  data->SetDisplayFormat("yyyy-mm-dd");
  // Two of the seven definitions yield no runtime field: this one because it is kept out of the
  // field definitions, and NIEZNANE because its type is unknown. The other five appear in
  // definition order.
  TKvField* hidden = field("UKRYTE", KvDef::ftString);
  hidden->SetInFieldDefs(false);
  field("NIEZNANE", KvDef::ftUnknown);

  TKvQuery q(nullptr, "Faktury");
  // False leaves the query closed; the final true asks for fields made from the definition.
  q.Initialize(nullptr, false, def, nullptr, {}, true);
  ASSERT_EQ(q.fieldCount(), 5);
  QStringList names;
  for (KvField* f : q.fields()) names << f->fieldName();
  EXPECT_EQ(names, QStringList({"ID", "KWOTA", "NETTO", "NAZWA", "DATA"}));
  KvField* f = q.fieldByName("ID");
  EXPECT_EQ(f->objectName(), "ID");
  // Binding also links back: the definition points to the runtime field made from it.
  EXPECT_EQ(id->Field(), f);
  EXPECT_TRUE(f->isKey());
  EXPECT_EQ(f->providerFlags(), pfInKey | pfInWhere);
  EXPECT_EQ(f->alignment(), taCenter);
  EXPECT_EQ(f->displayLabel(), "Numer");
  EXPECT_EQ(f->displayWidth(), 7);
  EXPECT_EQ(f->displayFormat(), "#,##0");
  EXPECT_EQ(f->editFormat(), "0");
  EXPECT_TRUE(f->required());
  EXPECT_TRUE(f->readOnly());
  EXPECT_FALSE(f->visible());
  EXPECT_EQ(f->origin(), "faktury.id");
  EXPECT_EQ(f->customConstraint(), "ID > 0");
  EXPECT_EQ(f->constraintErrorMessage(), "dodatni");
  EXPECT_EQ(f->defaultExpression(), "1");
  EXPECT_TRUE(q.fieldByName("KWOTA")->currency());
  EXPECT_EQ(q.fieldByName("KWOTA")->size(), 0) << "a Currency field keeps its own size";
  EXPECT_EQ(q.fieldByName("NETTO")->precision(), 30);
  EXPECT_EQ(q.fieldByName("NETTO")->size(), 6);
  EXPECT_EQ(q.fieldByName("NAZWA")->size(), 40);
  EXPECT_EQ(q.fieldByName("DATA")->displayFormat(), "yyyy-mm-dd");
  EXPECT_EQ(q.GetKeyFields(), "ID");
}

TEST_F(FieldBindingTest, AFieldWithoutAClassIsSkippedWithAWarningOnlyWhileDesigning) {
  field("NIEZNANE", KvDef::ftUnknown);
  ScopedRecordingUi ui;
  TKvQuery q(nullptr, "Faktury");
  q.Initialize(nullptr, false, def, nullptr, {}, true);
  // Outside design mode the column is dropped silently, so the single message counted below comes
  // from the second Initialize.
  EXPECT_TRUE(ui->messages.isEmpty());
  SchemaInstance()->StartDesigning();
  q.Initialize(nullptr, false, def, nullptr, {}, true);
  // Design mode lives in the shared schema, so it is ended before the fatal assertion, which could
  // leave the test early and keep the mode on for later tests.
  SchemaInstance()->Designed();
  ASSERT_EQ(ui->messages.size(), 1);
  EXPECT_EQ(ui->messages[0], "Brak definicji typu kolumny NIEZNANE\r\nW runtime powyższa kolumna nie będzie uwzględniana!");
  EXPECT_EQ(q.fieldCount(), 0);
}

TEST_F(FieldBindingTest, CalculatedStringOfSizeZeroIsRefused) {
  TKvField* c = field("OPIS", KvDef::ftString);
  c->SetFieldKind(KvDb::fkCalculated);
  TKvQuery q(nullptr, "Faktury");
  try {
    q.Initialize(nullptr, false, def, nullptr, {}, true);
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), "Błędny rozmiar danych (DataSize = 0) dla FieldType = fkCalculated");
  }
  // With a size the same definition is accepted, and the query that refused it can be initialised
  // again.
  c->SetSize(10);
  q.Initialize(nullptr, false, def, nullptr, {}, true);
  EXPECT_EQ(q.fieldByName("OPIS")->fieldKind(), fkCalculated);
}

TEST_F(FieldBindingTest, LookupFieldTakesItsSourceAndTheResultFieldsPrecision) {
  TKvDataSet* waluty = SchemaInstance()->Datasets()->Add();
  waluty->SetName("Waluty");
  TKvField* kurs = field("KURS", KvDef::ftFMTBcd, waluty);
  // Size 12 differs from scale 6 on purpose. The lookup field ends with precision 18 and size 6,
  // which shows that its size comes from the result field's decimal scale, not from its size.
  kurs->SetSize(12);
  kurs->SetDecimalPrecision(18);
  kurs->SetDecimalScale(6);
  TKvLookup* lookup = SchemaInstance()->Lookups()->Add();
  lookup->SetName("lkKurs");
  lookup->SetLookupSource("Waluty");
  lookup->SetLookupResultField("KURS");
  lookup->SetLookupKeyFields("KOD");
  lookup->SetKeyFields("WALUTA");
  lookup->SetLookupCache(true);
  TKvField* f = field("KURS_WALUTY", KvDef::ftFMTBcd);
  f->SetFieldKind(KvDb::fkLookup);
  f->SetLookup("lkKurs");
  // Declared before the query so that it outlives the query whose field points to it.
  KvMemDataSet source;
  QStringList asked;
  KvSetLookupDataSetSource([&](const QString& name) -> KvDataSet* {
    asked << name;
    return &source;
  });
  TKvQuery q(nullptr, "Faktury");
  q.Initialize(nullptr, false, def, nullptr, {}, true);
  KvField* lf = q.fieldByName("KURS_WALUTY");
  // The callback is asked once, with the source name from the lookup and not the lookup's own
  // name.
  EXPECT_EQ(asked, QStringList{"Waluty"});
  EXPECT_EQ(lf->lookupDataSet(), &source);
  EXPECT_EQ(lf->lookupResultField(), "KURS");
  EXPECT_EQ(lf->lookupKeyFields(), "KOD");
  EXPECT_EQ(lf->keyFields(), "WALUTA");
  EXPECT_TRUE(lf->lookupCache());
  EXPECT_EQ(lf->precision(), 18);
  EXPECT_EQ(lf->size(), 6);

  // No lookup has this name, so the error names the field that refers to it.
  f->SetLookup("brak");
  try {
    q.Initialize(nullptr, false, def, nullptr, {}, true);
    FAIL();
  } catch (const EKvError& e) {
    EXPECT_TRUE(e.message().startsWith("Nieprzypisany lookup dla pola : KURS_WALUTY"));
  }
  // Restores the valid lookup first, so that the next failure can only come from the result field
  // missing in Waluty.
  f->SetLookup("lkKurs");
  lookup->SetLookupResultField("NIEMA");
  try {
    q.Initialize(nullptr, false, def, nullptr, {}, true);
    FAIL();
  } catch (const EKvError& e) {
    EXPECT_TRUE(e.message().startsWith("Nieznaleziony lookup : Waluty.NIEMA"));
  }
}

TEST_F(FieldBindingTest, ScriptProceduresHookFieldEventsInAnyLetterCase) {
  ScopedFakeScripting scripting;
  // Upper case is needed because the fake converts a name to upper case before it searches this
  // set.
  scripting.routines = {"KWOTA_ONCHANGE", "KWOTA_ONVALIDATE", "KWOTA_ONGETTEXT", "NAZWA_ONSETTEXT"};
  // Index 1 is the Text argument, after the sender at 0. Writing to it imitates a script that
  // changes a by-reference parameter.
  scripting.bodies["KWOTA_ONGETTEXT"] = [](QVariantList& a) { a[1] = QStringLiteral("skrypt"); };
  field("KWOTA", KvDef::ftInteger);
  field("NAZWA", KvDef::ftString)->SetSize(10);
  field("INNE", KvDef::ftInteger);
  def->SetFieldEventsEnabled(true);
  // Keywords and procedure names are written in mixed case on purpose: hooking must find each of
  // them all the same.
  def->SetScriptCode({"PROCEDURE kwota_onchange(Sender: TField);", "begin end;",
                      "procedure Kwota_OnValidate(Sender: TField);", "begin end;",
                      "procedure KWOTA_ONGETTEXT(Sender: TField; var Text: string; DisplayText: Boolean);",
                      "begin end;", "procedure NAZWA_OnSetText(Sender: TField; const Text: string);", "begin end;",
                      "begin", "end."});
  TKvQuery q(nullptr, "Faktury");
  KvField* kw = nullptr;
  q.Initialize(nullptr, false, def, nullptr, {}, true);
  kw = q.fieldByName("KWOTA");
  // These must be fatal, since the events are called directly below and an empty function would
  // throw.
  ASSERT_TRUE(bool(kw->OnChange));
  ASSERT_TRUE(bool(kw->OnValidate));
  ASSERT_TRUE(bool(kw->OnGetText));
  EXPECT_FALSE(bool(kw->OnSetText));
  EXPECT_TRUE(bool(q.fieldByName("NAZWA")->OnSetText));
  // INNE has no procedure in the script, so its event stays empty although field events are
  // enabled.
  EXPECT_FALSE(bool(q.fieldByName("INNE")->OnChange));
  // Initialize may already have used the provider; clearing leaves only the event calls in the
  // list.
  scripting.last->calls.clear();
  kw->OnChange(kw);
  kw->OnValidate(kw);
  QString text = "x";
  // The text goes in as "x"; the script body replaces the argument and the hook copies it back,
  // giving "skrypt".
  kw->OnGetText(kw, text, true);
  q.fieldByName("NAZWA")->OnSetText(q.fieldByName("NAZWA"), "abc");
  // Names are built from the field name and the event, whatever the case in the script. The "!"
  // marks OnValidate as the one call made in veto mode.
  EXPECT_EQ(scripting.last->calls,
            QStringList({"KWOTA_OnChange", "KWOTA_OnValidate!", "KWOTA_OnGetText", "NAZWA_OnSetText"}));
  EXPECT_EQ(text, "skrypt");
  // The argument list was not cleared with the calls, so only its last entry, from OnSetText, is
  // read.
  EXPECT_EQ(scripting.last->args.last().toList().value(1).toString(), "abc");

  // Switched off: the hooked event does nothing.
  def->SetFieldEventsEnabled(false);
  // The hook stays assigned to the field. The switch is consulted when the event fires, so turning
  // it off works without another Initialize.
  scripting.last->calls.clear();
  kw->OnChange(kw);
  EXPECT_TRUE(scripting.last->calls.isEmpty());
}

TEST_F(FieldBindingTest, HookedEventsCallTheHandlerTheyReplaced) {
  ScopedFakeScripting scripting;
  scripting.routines = {"KWOTA_ONCHANGE"};
  field("KWOTA", KvDef::ftInteger);
  def->SetFieldEventsEnabled(true);
  def->SetScriptCode({"procedure KWOTA_OnChange(Sender: TField);", "begin end;", "begin", "end."});
  TKvQuery q(nullptr, "Faktury");
  // The final false makes no fields from the definition, so the field can be built by hand with a
  // handler already in place.
  q.Initialize(nullptr, false, def, nullptr, {}, false);  // the provider exists
  KvField* f = KvField::create(ftInteger, &q);
  f->setFieldName("KWOTA");
  int original = 0;
  // Must be set before KvBindField: binding keeps the handler it finds and calls it along with the
  // script, while a later assignment would replace the hook.
  f->OnChange = [&](KvField*) { ++original; };
  f->setDataSet(&q);
  KvBindField(def->Fields()->Items(0), f);
  f->OnChange(f);
  EXPECT_EQ(original, 1);
  // Only the last call is compared, because the list still holds whatever Initialize recorded.
  EXPECT_EQ(scripting.last->calls.last(), "KWOTA_OnChange");
}

}  // namespace
