/*
 * Exercises data set fields that take their attributes from a named data dictionary entry. The
 * fixture puts one entry and one data set into the shared schema. The tests then name that entry
 * on a field, or one that is missing or loaded on demand, and read the result through the field's
 * getters. A field whose entry resolves is counted as a listener of it, so renames and removals on
 * the dictionary side reach the field. The schema outlives a single test, so what a test adds
 * there has to be gone before the next one starts.
 */
#include "DefTestSupport.h"
#include "RecordingUi.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/xml/TKvXMLStreamer.h"

#include <gtest/gtest.h>

namespace {

class TKvFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A pointer to the schema's own list, not a copy: whatever a test does through dd is what the
    // fields see when they resolve a name.
    dd = SchemaInstance()->DataDictionary()->Fields();
    entry = dd->Add();
    entry->SetName("NAZWA_KLIENTA");
    entry->SetDisplayLabel("Nazwa klienta");
    entry->SetSize(120);
    entry->SetDataType(KvDef::ftWideString);
    entry->SetAlignment(KvDb::taCenter);
    entry->SetCustomAttributes({"x=1"});
    ds = SchemaInstance()->Datasets()->Add();
    ds->SetName("Klienci");
  }
  void TearDown() override {
    // Data sets go first, so their fields leave the entry while it still exists. With the
    // dictionary cleared first, fields still attached would be told that their entry had been
    // destroyed.
    SchemaInstance()->Datasets()->Clear();
    dd->Clear();
    // The loader is static and the tests' lambdas capture locals by reference, so it must not stay
    // installed once the test body has returned.
    TKvDDFields::SetLoader({});
  }
  TKvField* addField(const QString& name) {
    TKvField* f = ds->Fields()->Add();
    f->SetName(name);
    return f;
  }
  TKvDDFields* dd = nullptr;
  // Owned by dd. A test that clears the list itself has to stop using this pointer.
  TKvDDField* entry = nullptr;
  TKvDataSet* ds = nullptr;
};

}  // namespace

TEST_F(TKvFieldTest, AResolvingEntryGivesItsAttributesAndGatesTheSetters) {
  TKvField* f = addField("NAZWA");
  // Stored while no entry is named, so it becomes the field's own label. The entry hides it below,
  // and it shows again once the entry is dropped.
  f->SetDisplayLabel("własna");
  f->SetReadOnly(true);
  // The entry is called NAZWA_KLIENTA; the lower-case spelling shows that names resolve without
  // regard to case.
  f->SetDataDictionaryEntry("nazwa_klienta");
  EXPECT_TRUE(f->HasDictionaryField());
  EXPECT_EQ(f->DisplayLabel(), QStringLiteral("Nazwa klienta"));
  EXPECT_EQ(f->Size(), 120);
  EXPECT_EQ(f->CustomAttributes(), QStringList({"x=1"}));
  f->SetDisplayLabel("inna");  // gated
  f->SetSize(5);
  EXPECT_EQ(f->DisplayLabel(), QStringLiteral("Nazwa klienta"));
  f->SetRequired(true);  // own attributes stay the field's
  EXPECT_TRUE(f->Required());
  EXPECT_TRUE(f->ReadOnly());
  // The display name mixes both sources: name and REQUIRED are the field's own, while 120 is the
  // entry's size and not the 5 passed to the gated setter.
  EXPECT_EQ(f->GetDisplayName(), QStringLiteral("NAZWA [120, REQUIRED]"));
  EXPECT_EQ(entry->ListenerCount(), 1);
  // An empty name detaches the field. The label falls back to the one set at the start, so "inna"
  // was dropped by the gate and not stored for later.
  f->SetDataDictionaryEntry("");
  EXPECT_EQ(entry->ListenerCount(), 0);
  EXPECT_EQ(f->DisplayLabel(), QStringLiteral("własna"));
}

TEST_F(TKvFieldTest, OrderDependentReading) {
  TKvField* f = addField("NAZWA");
  f->SetDataDictionaryEntry("NAZWA_KLIENTA");
  TKvXMLStreamer streamer;
  const QByteArray xml = streamer.ToXml(f);
  // The entry's values come out through the getters.
  for (const char* part : {"<Alignment>taCenter</Alignment>", "<DataDictionaryEntry>NAZWA_KLIENTA</DataDictionaryEntry>",
                           "<DataType>ftWideString</DataType>", "<DisplayLabel>Nazwa klienta</DisplayLabel>",
                           "<Size>120</Size>"})
    EXPECT_TRUE(xml.contains(part)) << part;
  TKvField* r = addField("R");
  streamer.FromXml(r, xml);
  // With the entry gone the getters return the field's own values, which is how the test tells
  // what the read stored from what the entry merely supplied.
  r->SetDataDictionaryEntry("");
  // Alignment precedes DataDictionaryEntry and became the field's own; the
  // three that follow it were ignored by the gated setters.
  EXPECT_EQ(r->Alignment(), KvDb::taCenter);
  EXPECT_TRUE(r->DisplayLabel().isEmpty());
  EXPECT_EQ(r->Size(), 0);
  EXPECT_EQ(r->DataType(), KvDef::ftUnknown);
}

TEST_F(TKvFieldTest, AnEntryThatDoesNotResolveLeavesTheFieldsOwnValues) {
  int reads = 0;
  // Called when a name is not in the list; a null result means there is no such entry. This one
  // only counts how often it is asked.
  TKvDDFields::SetLoader([&](TKvDDFields&, const QString&) -> TKvDDField* {
    ++reads;
    return nullptr;
  });
  TKvField* f = addField("X");
  f->SetDisplayLabel("Iks");
  f->SetDataDictionaryEntry("BRAK");
  EXPECT_FALSE(f->HasDictionaryField());
  EXPECT_EQ(f->DisplayLabel(), QStringLiteral("Iks"));
  f->SetDisplayLabel("Zmiana");  // still gated: an entry is named
  EXPECT_EQ(f->DisplayLabel(), QStringLiteral("Iks"));
  // Taken right before the write, so any increase comes from the getters that ToXml calls and not
  // from the lookups above.
  const int before = reads;
  TKvXMLStreamer streamer;
  EXPECT_TRUE(streamer.ToXml(f).contains("<DisplayLabel>Iks</DisplayLabel>"));
  EXPECT_GT(reads, before);  // misses are not remembered
}

TEST_F(TKvFieldTest, LoadedEntriesComeThroughTheLoader) {
  // The loader adds the new entry to the list it is given and returns it, so the list owns the
  // entry from the start.
  TKvDDFields::SetLoader([&](TKvDDFields& list, const QString& name) -> TKvDDField* {
    // Lookups run the loader in the loading state, in which the schema does not allow changes to
    // mark anything as modified.
    EXPECT_TRUE(SchemaInstance()->IsLoading());
    TKvDDField* e = list.Add();
    e->SetName(name);
    e->SetDisplayLabel("Z bazy");
    e->SetIdx(42);
    return e;
  });
  TKvField* f = addField("Y");
  f->SetDataDictionaryEntry("KOLUMNA");
  EXPECT_EQ(f->DisplayLabel(), QStringLiteral("Z bazy"));
  // The fixture's entry plus the loaded one. Naming the entry and then reading the label did not
  // load it twice.
  EXPECT_EQ(dd->Count(), 2);
  EXPECT_EQ(qobject_cast<TKvDDField*>(dd->FindByName("kolumna"))->ListenerCount(), 1);
}

TEST_F(TKvFieldTest, NoDictionaryIsAnError) {
  TKvField* f = addField("Z");
  // Kept so that the same dictionary can be put back. Later tests and the teardown work on its
  // list, and assigning null does not free it.
  TKvDataDictionary* saved = SchemaInstance()->DataDictionary();
  SchemaInstance()->SetDataDictionary(nullptr);
  try {
    // The error comes from naming the entry, before any attribute is read.
    f->SetDataDictionaryEntry("NAZWA_KLIENTA");
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("nieprzypisane DataDictionary"));
  }
  SchemaInstance()->SetDataDictionary(saved);
}

TEST_F(TKvFieldTest, ListenersFollowRenamesRefuseDeletionAndLearnOfDestruction) {
  ScopedRecordingUi ui;
  TKvField* f = addField("NAZWA");
  f->SetDataDictionaryEntry("NAZWA_KLIENTA");
  Designing d;
  // The rename is carried into the name the field stores, so the link survives and the label still
  // comes from the same entry.
  entry->SetName("NAZWA_KONTRAHENTA");
  EXPECT_EQ(f->DataDictionaryEntry(), QStringLiteral("NAZWA_KONTRAHENTA"));
  EXPECT_EQ(f->DisplayLabel(), QStringLiteral("Nazwa klienta"));
  try {
    // Deleting a single entry is refused while a field listens to it. The message gives the
    // entry's new name and the field using it, and the list keeps its one entry.
    dd->Delete(0);
    FAIL();
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Nie można usunąć kolumny NAZWA_KONTRAHENTA. Wykorzystywane w kolumnie NAZWA.DataSet"));
  }
  EXPECT_EQ(dd->Count(), 1);
  // Freed by its list (here when the dictionary is cleared): the field forgets the entry.
  dd->Clear();
  entry = nullptr;
  EXPECT_TRUE(f->DataDictionaryEntry().isEmpty());
  EXPECT_EQ(ui->messages, QStringList({"Usunięto źródło danych [Field : NAZWA; DataDictionaryField : NAZWA_KONTRAHENTA]"}));
}

TEST_F(TKvFieldTest, FreeingAFieldDetachesIt) {
  TKvField* f = addField("NAZWA");
  f->SetDataDictionaryEntry("NAZWA_KLIENTA");
  EXPECT_EQ(entry->ListenerCount(), 1);
  // The field has to sign off as it is freed, or the entry would keep a listener that no longer
  // exists and notify it on the next rename.
  ds->Fields()->Delete(0);
  EXPECT_EQ(entry->ListenerCount(), 0);
}

TEST_F(TKvFieldTest, MarkModifiedAndAssign) {
  TKvField* f = addField("A");
  f->SetOrigin("t.a");
  EXPECT_FALSE(f->Modified());
  {
    // Only this inner scope is in the designing state. The same setter left Modified false above;
    // here it marks the field and, through it, the data set.
    Designing d;
    f->SetOrigin("t.b");
    EXPECT_TRUE(f->Modified());
    EXPECT_TRUE(ds->Modified());
  }
  TKvField* src = addField("SRC");
  src->SetMinValue(-2);
  src->SetMaxValue(9);
  src->SetDataDictionaryEntry("NAZWA_KLIENTA");
  src->SetReadOnly(true);
  // A list outside the schema. It goes out of scope before the teardown clears the dictionary, so
  // plain no longer listens to the entry by then.
  TKvFields other;
  TKvField* plain = other.Add();
  plain->Assign(src);
  // The entry comes along, so the gated attributes stay the entry's.
  EXPECT_EQ(plain->DataDictionaryEntry(), QStringLiteral("NAZWA_KLIENTA"));
  EXPECT_TRUE(plain->ReadOnly());
  EXPECT_EQ(plain->Name(), QStringLiteral("SRC"));
  TKvDDFields ddCopy;
  TKvDDField* copy = ddCopy.Add();
  copy->Assign(src);  // a dictionary field takes the resolved values as its own
  EXPECT_EQ(copy->DisplayLabel(), QStringLiteral("Nazwa klienta"));
  EXPECT_EQ(copy->Size(), 120);
  EXPECT_EQ(copy->MaxValue(), 0);  // MinValue and MaxValue resolve too: the entry has none
  TKvField* own = other.Add();
  // Dropping the entry uncovers the -2 and 9 that src held all along. Assign reads through the
  // getters, so it now copies them, where the dictionary copy above got 0.
  src->SetDataDictionaryEntry("");
  own->Assign(src);
  EXPECT_EQ(own->MinValue(), -2);
  EXPECT_EQ(own->MaxValue(), 9);
}
