// Lookup editors over providers of the provider factory: shared providers
// over rows made in memory stand for the data sources, the lookups clone them.

#include "../../core/providers/ProviderTestSupport.h"
#include "../../core/query/FakeScripting.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/providers/TKvDBProviderFilters.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "framework/core/xml/KvEditPropertiesXml.h"
#include "framework/ui/editors/KvEditorChooser.h"
#include "framework/ui/editors/KvSystemEditorClasses.h"
#include "framework/ui/editors/TKvExtLookupComboBox.h"
#include "framework/ui/editors/TKvLookupComboBox.h"
#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "platform/base/KvScriptedUiService.h"
#include "platform/base/KvVariant.h"
#include "platform/widgets/editors/KvEditDataBinding.h"
#include "platform/widgets/grid/KvGridColumn.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridEditorKindProperties.h"
#include "platform/widgets/grid/KvGridTableView.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

namespace {

// Exercises the lookup editors and their properties objects against rows held in memory: how a
// dataset name becomes a private clone of the shared provider, how filters, drop-down lists and
// typed texts work on that clone, and how a chosen key reaches a record. The fixture builds the
// "Towary" schema and its shared provider before a test and clears factory and schema afterwards,
// since both outlive a single test. A test sets key field, list field and dataset name, directly
// or through an editor, then looks at clone counts, row counts, display texts or record fields.
// Messages are caught by a recording UI service, script calls by a panel with a fake script.
class LookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs again before every test in the same process, so registering the same classes repeatedly
    // has to be harmless.
    KvRegisterUIClasses();
    TKvDataSet* d = SchemaInstance()->Datasets()->Add();
    d->SetName("Towary");
    d->SetCacheable(true);
    // ID serves as the usual key, A as the text shown, and B as a number for filters and for the
    // second part of a two-field key. Only the string field needs a size.
    for (auto [name, type] : {std::pair{"ID", KvDef::ftInteger}, std::pair{"A", KvDef::ftString},
                              std::pair{"B", KvDef::ftInteger}}) {
      TKvField* f = d->Fields()->Add();
      f->SetName(name);
      f->SetDataType(type);
      if (type == KvDef::ftString) f->SetSize(20);
    }
    // The factory takes ownership, so this plain pointer is good only until TearDown clears the
    // factory. The cast relies on Add returning the very object handed to it.
    shared = static_cast<KvMemProvider*>(ProviderFactory()->Add(std::make_unique<KvMemProvider>("Towary")));
    shared->SetDefinition(d);
  }
  void TearDown() override {
    // Providers go before the schema, because the shared provider was given a pointer to a dataset
    // definition that the schema holds.
    ProviderFactory()->Clear();
    SchemaInstance()->Datasets()->Clear();
  }
  KvMemProvider* shared = nullptr;
};

// Installs a recording UI service for the test's lifetime.
class KvSessionUi {
 public:
  KvSessionUi() {
    // The service is handed over to the global slot, so a plain pointer is kept to read the
    // recorded texts later. The earlier service must be taken out first and held here, or it could
    // not be put back.
    auto ui = std::make_unique<KvScriptedUiService>();
    ui_ = ui.get();
    previous_ = KvUiService::uninstall();
    KvUiService::install(std::move(ui));
  }
  ~KvSessionUi() {
    // Taking the recording service out also destroys it, as nobody keeps the returned pointer; the
    // texts cannot be read after this. The earlier service returns only if there was one.
    KvUiService::uninstall();
    if (previous_) KvUiService::install(std::move(previous_));
  }
  QStringList texts() const { return ui_->texts(); }

 private:
  KvScriptedUiService* ui_;
  std::unique_ptr<KvUiService> previous_;
};

// A window part with a script of its own.
class ScriptedPanel : public QWidget, public IKvScriptedObject {
  Q_OBJECT
  Q_INTERFACES(IKvScriptedObject)
 public:
  // Public so that tests can read the recorded calls and arguments directly.
  FakeScripting script;
  IKvScriptingProvider* GetScriptingProvider() override { return &script; }
  bool IsScriptingProviderExists() override { return true; }
};

// A host of in-place editors the lookup does not know.
class UnknownHost : public QObject {
  Q_OBJECT
};

// Types text as keys (letters outside ASCII too).
void typeText(QWidget* target, const QString& text) {
  // Sends each character as the text of an event with an unknown key code, so the widget has to go
  // by the text. That is what lets letters such as "ę" through. A character made of two UTF-16
  // units would arrive as two events.
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

int clones() {
  // Counts over the whole factory, so a clone held by any living editor shows up here. The
  // fixture's shared provider is not a clone and does not count.
  int n = 0;
  for (int i = 0; i < ProviderFactory()->Count(); ++i)
    if (ProviderFactory()->Provider(i)->IsCloned()) ++n;
  return n;
}

}  // namespace

TEST_F(LookupTest, TheNameBindsAPrivateCloneOnce) {
  TKvLookupComboBoxProperties p;
  p.setProperty("KeyFieldNames", "ID");
  p.setProperty("ListFieldNames", "A");
  p.SetDatasetName("Towary");
  // Setting the same name again must change nothing: a second binding would show below as two
  // clones or two observers.
  p.SetDatasetName("Towary");
  ASSERT_NE(p.Provider(), nullptr);
  EXPECT_NE(p.Provider(), shared);
  EXPECT_EQ(clones(), 1);
  EXPECT_EQ(p.Provider()->ObserversCount(), 1);
  EXPECT_EQ(p.GetDisplayText(2), "dwa");
  // A key that no row has gives an empty text, not an error.
  EXPECT_EQ(p.GetDisplayText(9), "");
  p.SetDatasetName("");
  EXPECT_EQ(p.Provider(), nullptr);
  EXPECT_EQ(clones(), 0);  // the factory freed the clone its last observer left
}

TEST_F(LookupTest, TwoEditorsAreIsolatedFromEachOtherAndFromThePage) {
  TKvLookupComboBoxProperties a, b;
  // Both objects get the same settings, so any later difference between them comes from the
  // filters alone.
  for (auto* p : {&a, &b}) {
    p->setProperty("KeyFieldNames", "ID");
    p->setProperty("ListFieldNames", "A");
  }
  a.SetDatasetMacro("B > 15");  // before the name: kept, applied on binding
  a.SetDatasetName("Towary");
  b.SetDatasetName("Towary");
  EXPECT_NE(a.Provider(), b.Provider());
  ASSERT_NE(a.Provider()->Filters()->FindByName("LOOKUPFILTER"), nullptr);
  // "B > 15" drops the row with ID 1, whose B is 10, and leaves two of three. The other clone and
  // the shared provider keep all three, which shows that the filter sits on one clone only.
  EXPECT_EQ(a.Provider()->DataSet()->recordCount(), 2);
  EXPECT_EQ(b.Provider()->DataSet()->recordCount(), 3);
  EXPECT_EQ(shared->DataSet()->recordCount(), 3);
  EXPECT_EQ(shared->Filters()->Count(), 0);
  b.SetDatasetMacro("ID = 1");  // after the name: applied at once
  EXPECT_EQ(b.Provider()->DataSet()->recordCount(), 1);
  EXPECT_EQ(a.Provider()->DataSet()->recordCount(), 2);
  EXPECT_EQ(b.GetDisplayText(1), "jeden");
  // Display texts come from the filtered rows: ID 2 still exists in the source, but "ID = 1" hides
  // it from this editor, so its text is empty.
  EXPECT_EQ(b.GetDisplayText(2), "");
}

TEST_F(LookupTest, AnUnknownSourceLeavesTheEditorUnbound) {
  KvSessionUi ui;
  TKvLookupComboBoxProperties p;
  // A name the factory cannot resolve is reported to the user and does not raise, unlike a source
  // that is found but cannot be cloned.
  p.SetDatasetName("Brak");
  EXPECT_EQ(p.Provider(), nullptr);
  EXPECT_EQ(ui.texts(), QStringList{"Nie znaleziono źródła danych [Brak]"});
}

// A data source whose provider has no rows to clone.
class KvNoRowsProvider : public KvMemProvider {
 public:
  // Removing the dataset right after construction leaves a provider that can be found by name but
  // fails when it is cloned.
  KvNoRowsProvider() : KvMemProvider("Pusty") { SetDataSet(nullptr); }
};

TEST_F(LookupTest, AFailedCloneRaisesNamingTheSourceAndLeavesTheEditorUnbound) {
  KvSessionUi ui;
  TKvDataSet* d = SchemaInstance()->Datasets()->Add();
  d->SetName("Pusty");
  d->SetCacheable(true);
  // The definition is set as for a normal source, so the lookup gets past finding the name and
  // fails only at the cloning step.
  static_cast<KvNoRowsProvider*>(ProviderFactory()->Add(std::make_unique<KvNoRowsProvider>()))->SetDefinition(d);
  TKvLookupComboBoxProperties plain;
  TKvExtLookupComboBoxProperties grid;
  for (TKvLookupComboBoxProperties* p : std::initializer_list<TKvLookupComboBoxProperties*>{&plain, &grid}) {
    SCOPED_TRACE(p->metaObject()->className());
    try {
      p->SetDatasetName("Pusty");
      // Reached only when SetDatasetName returns normally, so a missing exception fails the test
      // and does not slip by.
      ADD_FAILURE() << "no error";
    } catch (const EKvException& e) {
      // Only the end of the message is compared, so text in front of it may vary as long as the
      // source name comes last.
      EXPECT_TRUE(e.message().endsWith("brak modelu; Pusty")) << e.message().toStdString();
    }
    EXPECT_EQ(p->Provider(), nullptr);
    EXPECT_EQ(p->ListSource(), nullptr);
  }
  // A failed attempt must not leave a half-made clone behind in the factory.
  EXPECT_EQ(clones(), 0);
}

TEST_F(LookupTest, ObserverOperationsOfTheThreeLookups) {
  TKvLookupComboBoxProperties plain;
  TKvExtLookupComboBoxProperties grid;
  TKvExtRLookupComboBoxProperties multi;
  for (TKvLookupComboBoxProperties* p : std::initializer_list<TKvLookupComboBoxProperties*>{&plain, &grid, &multi}) {
    SCOPED_TRACE(p->metaObject()->className());
    p->setProperty("KeyFieldNames", "ID");
    p->setProperty("ListFieldNames", "A");
    p->SetDatasetName("Towary");
    // The provider side sees a lookup only through this interface, so the steps below go through
    // it and must behave alike for each of the three classes.
    IKvObserver* o = p;
    ASSERT_NE(p->Provider(), nullptr);
    EXPECT_EQ(o->GetProvider(), p->Provider());
    EXPECT_TRUE(o->ValidateEditors(true));
    // Rows added to the data source are read again by the list.
    if (p == &plain) shared->DataSet()->appendRecord({4, "cztery", 40});
    // Row 4 is added once, in the plain lookup's turn, after its clone was made; the other two
    // bind when the row is already there. The clone has to be refreshed first, and only then can
    // the lookup read its list again from it.
    p->Provider()->Refresh();
    o->RefreshExternalData();
    EXPECT_EQ(p->GetDisplayText(4), "cztery");
    if (p != &grid) {
      // The update bracket tells the editors once, at its end.
      int changes = 0;
      QObject::connect(p, &TcxCustomEditProperties::PropertiesChanged, [&] { ++changes; });
      o->BeginUpdate();
      // Two settings change inside the bracket, yet no signal may come before EndUpdate and
      // exactly one after it.
      p->setProperty("DropDownRows", 5);
      p->setProperty("IncrementalSearch", false);
      EXPECT_EQ(changes, 0);
      o->EndUpdate();
      EXPECT_EQ(changes, 1);
    }
    // Unlinked: no list any more.
    o->Unlink();
    EXPECT_EQ(p->Provider(), nullptr);
    // Key 2 is still in the data source; the text is empty because the lookup has let go of its
    // provider.
    EXPECT_EQ(p->GetDisplayText(2), "");
  }
}

TEST_F(LookupTest, StoredSettingsBindAndListColumnsComeFromTheDocument) {
  TKvLookupComboBox edit;
  // The dataset name stands before the key field and the columns here, so binding must not depend
  // on those being set first. The ListSource element holds mere text and must not get in the way
  // of the list that the dataset name supplies.
  LoadEditPropertiesXML(
      "<Root><DatasetName>Towary</DatasetName><KeyFieldNames>ID</KeyFieldNames>"
      "<ListColumns Type=\"TcxLookupComboBoxColumns\"><Item0><FieldName>A</FieldName></Item0></ListColumns>"
      "<ListSource>x</ListSource></Root>",
      edit.Properties());
  auto* p = edit.ActiveProperties();
  EXPECT_EQ(p->ListColumns()->Count(), 1);
  EXPECT_EQ(p->ListFieldName(), "A");
  // The document does not mention this setting, so it has to be on without being stored.
  EXPECT_TRUE(p->m_ImmediatePost);
  edit.SetEditValue(3);
  // Key 3 can turn into "trzy" only if the provider, the key field and the column from the
  // document all took effect.
  EXPECT_EQ(edit.findChild<QComboBox*>()->currentText(), "trzy");
}

TEST_F(LookupTest, OpeningRefreshesUnlessReadOnlyOrSwitchedOff) {
  TKvLookupComboBox edit;
  auto* p = edit.ActiveProperties();
  p->setProperty("KeyFieldNames", "ID");
  p->setProperty("ListFieldNames", "A");
  p->SetDatasetName("Towary");
  edit.show();
  // Added after the binding, so the editor's clone can show this row only once it has been
  // refreshed.
  shared->DataSet()->appendRecord({4, "cztery", 40});
  p->SetReadOnly(true);
  EXPECT_FALSE(edit.DropDown());
  // The list is filled on opening, so a refused drop-down leaves the combo without items.
  EXPECT_EQ(edit.findChild<QComboBox*>()->count(), 0);
  p->SetReadOnly(false);
  p->SetRefreshBeforePopup(false);
  // With the refresh switched off the list must still open; what it holds then is left unchecked.
  ASSERT_TRUE(edit.DropDown());
  edit.CloseUp();
  p->SetRefreshBeforePopup(true);
  ASSERT_TRUE(edit.DropDown());
  // The refresh on opening brings in the appended row, making four items with the new one at index
  // 3.
  EXPECT_EQ(edit.findChild<QComboBox*>()->count(), 4);
  EXPECT_EQ(edit.findChild<QComboBox*>()->itemText(3), "cztery");
  edit.CloseUp();
}

TEST_F(LookupTest, ChoosingWritesTheKeyAndTheClearKeyEmptiesIt) {
  KvMemDataSet record;
  record.addFieldDef("TOWAR", ftInteger);
  record.createDataSet();
  record.appendRecord({1});
  KvDataSource src;
  src.setDataSet(&record);
  TKvDBLookupComboBox edit;
  auto* p = edit.ActiveProperties();
  p->setProperty("KeyFieldNames", "ID");
  p->setProperty("ListFieldNames", "A");
  p->setProperty("ImmediatePost", true);
  p->SetDatasetName("Towary");
  // The lookup is set up before the data is bound, so the record's key 1 can be shown as "jeden"
  // straight away.
  edit.DataBinding()->SetDataSource(&src);
  edit.DataBinding()->SetDataField("TOWAR");
  auto* combo = edit.findChild<QComboBox*>();
  EXPECT_EQ(combo->currentText(), "jeden");
  edit.show();
  ASSERT_TRUE(edit.DropDown());
  combo->setCurrentIndex(1);
  // Setting the index from code does not emit activated, which Qt sends only for a user's choice,
  // so the test emits it by hand. Index 1 is the second row, whose ID is 2.
  emit combo->activated(1);
  edit.CloseUp();
  // The key is in the record although the test has not posted anything, which is the effect of
  // ImmediatePost.
  EXPECT_EQ(record.fieldByName("TOWAR")->asInteger(), 2);
  // Ctrl+C copies and leaves the value; Ctrl+Del clears it.
  QTest::keyClick(combo->lineEdit(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(record.fieldByName("TOWAR")->asInteger(), 2);
  QTest::keyClick(combo->lineEdit(), Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_TRUE(record.fieldByName("TOWAR")->isNull());
  // Posting must keep the cleared value and not bring the earlier key back from the editor.
  record.post();
  EXPECT_TRUE(record.fieldByName("TOWAR")->isNull());
}

TEST_F(LookupTest, MultiKeyWritesCheckTheCountFirst) {
  KvMemDataSet record;
  record.addFieldDef("K1", ftInteger);
  record.addFieldDef("K2", ftString, 10);
  record.createDataSet();
  record.appendRecord({1, "a"});
  // The record stays in edit through the whole table, so every case starts from what the previous
  // one left.
  record.edit();
  // The columns k1 and k2 are the record's state after the case. A refused write repeats the
  // values before it: with {8} for two fields, K1 stays 7. After the null case both fields are
  // empty, so writing only K1 = 3 next leaves K2 empty. List positions follow the field names, so
  // in {5, 0, "e"} the 0 belongs to the absent BRAK and "e" still goes to K2. When no named field
  // exists at all, the write raises.
  const struct {
    QStringList fields;
    QVariant key;
    bool ok;
    QVariant k1, k2;
  } cases[] = {
      {{"K1"}, 5, true, 5, "a"},
      {{"K1"}, QVariantList{6}, true, 6, "a"},
      {{"K1", "K2"}, QVariantList{7, "b"}, true, 7, "b"},
      {{"K1", "K2"}, QVariantList{8}, false, 7, "b"},
      {{"K1", "K2"}, 9, false, 7, "b"},
      {{"K1", "K2"}, kvNull(), true, QVariant(), QVariant()},
      {{"K1"}, QVariantList{3, "c"}, true, 3, QVariant()},                // one field: the first element
      {{"K1", "K2"}, QVariantList{4, "d", "zbędny"}, true, 4, "d"},  // more elements than fields
      {{"K1", "BRAK", "K2"}, QVariantList{5, 0, "e"}, true, 5, "e"},     // a field the record lacks is skipped
      {{"BRAK"}, 6, false, 5, "e"},
  };
  for (const auto& c : cases) {
    if (c.ok) {
      EXPECT_NO_THROW(KvWriteLookupKeys(&record, c.fields, c.key));
    } else {
      EXPECT_THROW(KvWriteLookupKeys(&record, c.fields, c.key), EKvException);
    }
    // Compared as texts, so that a null field and the empty QVariant in the table count as equal.
    EXPECT_EQ(kvVarToStr(record.fieldByName("K1")->value()), kvVarToStr(c.k1));
    EXPECT_EQ(kvVarToStr(record.fieldByName("K2")->value()), kvVarToStr(c.k2));
  }
  try {
    KvWriteLookupKeys(&record, {"K1", "K2"}, 1);
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(),
              "Nieprawidłowa ilość KeyFieldNames edytora i KeyFields w widoku. Skontaktuj się z administratorem.");
  }
  // Read-only key fields take the choice and stay read-only; a browsing record goes into edit.
  record.post();
  record.fieldByName("K1")->setReadOnly(true);
  record.fieldByName("K2")->setReadOnly(true);
  KvWriteLookupKeys(&record, {"K1", "K2"}, QVariantList{1, "a"});
  // The write puts the record into edit but does not post it; that is left to the caller.
  EXPECT_EQ(record.state(), dsEdit);
  EXPECT_EQ(record.fieldByName("K1")->asInteger(), 1);
  EXPECT_EQ(record.fieldByName("K2")->asString(), "a");
  EXPECT_TRUE(record.fieldByName("K1")->readOnly());
  EXPECT_TRUE(record.fieldByName("K2")->readOnly());
}

TEST_F(LookupTest, MultiKeyTextsNeedAKeyOfTheKeyFieldsShape) {
  TKvExtRLookupComboBoxProperties p;
  p.setProperty("ListFieldName", "A");
  p.SetDatasetName("Towary");
  const QString wrong = "Nieprawidłowa ilość KeyFieldNames w widoku (KeyFieldNames widoku <> ListFieldName)";
  // A record whose key fields are named as the list's.
  KvMemDataSet record;
  record.addFieldDef("ID", ftInteger);
  record.addFieldDef("B", ftInteger);
  record.addFieldDef("NAZWA", ftString, 20);
  record.createDataSet();
  record.appendRecord({1, 10, "jeden"});
  // One key field takes a plain value, and several take a list of exactly that length. A
  // one-element list is an error for "ID" here, although KvWriteLookupKeys accepts it for a single
  // field. A list of the right length that matches no row is no error: {2, 21} fits ID but not B,
  // which is 20, and gives an empty text.
  const struct {
    const char* keys;
    QVariant key;
    const char* text;  // nullptr: the error
  } cases[] = {
      {"ID", 2, "dwa"},
      {"ID", "nieznany", "nieznany"},  // a string key no row has is its own text
      {"ID", 9, ""},
      {"ID", kvNull(), ""},
      {"ID", QVariantList{2}, nullptr},
      {"ID;B", QVariantList{2, 20}, "dwa"},
      {"ID;B", QVariantList{2, 21}, ""},
      {"ID;B", 2, nullptr},
      {"ID;B", QVariantList{2}, nullptr},
      {"ID;B", QVariantList{2, 20, 0}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.keys, KvLookupIndex::KeyText(c.key)).toStdString());
    // The key fields change while the provider stays bound, so the lookup must not answer from
    // what it built for the previous key fields.
    p.setProperty("KeyFieldNames", c.keys);
    if (c.text) {
      EXPECT_EQ(p.GetDisplayText(c.key), QString::fromUtf8(c.text));
      continue;
    }
    try {
      p.GetDisplayText(c.key);
      ADD_FAILURE() << "no error";
    } catch (const EKvException& e) {
      EXPECT_EQ(e.message(), wrong);
    }
    // Written as a choice it raises before the record changes.
    record.edit();
    // The check of the key's shape has to come before the first field is written, or the record
    // would be left with a mix of old and new values.
    EXPECT_THROW(p.WriteChoice(record.fieldByName("NAZWA"), c.key), EKvException);
    EXPECT_EQ(record.fieldByName("ID")->asInteger(), 1);
    EXPECT_EQ(record.fieldByName("B")->asInteger(), 10);
    EXPECT_EQ(record.fieldByName("NAZWA")->asString(), "jeden");
    // A cell with such a value paints empty instead of failing.
    QImage image(100, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    // Painting runs inside Qt's event handling, where an escaping exception is not supported, so a
    // key of the wrong shape must be dealt with inside PaintValue.
    EXPECT_NO_THROW(p.PaintValue(&painter, image.rect(), c.key, QPalette(), false));
  }
}

TEST_F(LookupTest, ALookupFieldGetsTheLookupComboBox) {
  TKvDataSet* d = SchemaInstance()->Datasets()->Add();
  d->SetName("Zamowienia");
  TKvField* f = d->Fields()->Add();
  f->SetName("NAZWA_TOWARU");
  f->SetDataType(KvDef::ftString);
  f->SetFieldKind(KvDb::fkLookup);
  EXPECT_EQ(DBEditorClassNameForField(f), "TKvDBLookupComboBox");
  // A properties class named on the field wins over the choice made from the field kind.
  f->SetEditorPropertiesClassName("TcxTextEditProperties");
  EXPECT_EQ(DBEditorClassNameForField(f), "TcxDBTextEdit");
}

TEST_F(LookupTest, ALookupFieldsEditorListsAPrivateCloneAndWritesTheKeyField) {
  KvMemDataSet record;
  // The fields are made by hand because the lookup field needs its key, list dataset and result
  // field set one by one. All of them are attached before the record is opened.
  KvField* key = KvField::create(ftInteger);
  key->setFieldName("TOWAR");
  key->setDataSet(&record);
  KvField* name = KvField::create(ftString);
  name->setFieldName("NAZWA_TOWARU");
  name->setSize(20);
  name->setFieldKind(fkLookup);
  name->setKeyFields("TOWAR");
  // This dataset is the editor's only hint to its list: no dataset name is set on it, yet it must
  // find its way back to the provider "Towary" and clone that.
  name->setLookupDataSet(shared->DataSet());
  name->setLookupKeyFields("ID");
  name->setLookupResultField("A");
  name->setDataSet(&record);
  record.open();
  // Only the key is given; the name is looked up from it.
  record.appendRecord({2});
  KvDataSource src;
  src.setDataSet(&record);
  TKvDBLookupComboBox edit;
  edit.DataBinding()->SetDataSource(&src);
  edit.DataBinding()->SetDataField("NAZWA_TOWARU");
  auto* p = edit.ActiveProperties();
  EXPECT_EQ(p->DatasetName(), "Towary");
  ASSERT_NE(p->Provider(), nullptr);
  // The field itself looks into the shared rows, but the editor needs its own clone, so that
  // filtering or moving in its list cannot disturb other users of the shared provider.
  EXPECT_NE(p->Provider(), shared);
  EXPECT_TRUE(p->Provider()->IsCloned());
  auto* combo = edit.findChild<QComboBox*>();
  EXPECT_EQ(combo->currentText(), "dwa");
  edit.show();
  ASSERT_TRUE(edit.DropDown());
  EXPECT_EQ(combo->count(), 3);
  // Index 2 is the third row, with ID 3. The editor is bound to the name field, but the choice has
  // to be written into TOWAR, the field the name is derived from.
  combo->setCurrentIndex(2);
  emit combo->activated(2);
  edit.CloseUp();
  // ImmediatePost is not set here, so the test posts the choice itself before looking at the
  // record.
  edit.PostEditValue();
  EXPECT_EQ(record.fieldByName("TOWAR")->asInteger(), 3);
  record.post();
  EXPECT_EQ(record.fieldByName("NAZWA_TOWARU")->asString(), "trzy");
  EXPECT_EQ(combo->currentText(), "trzy");
}

TEST_F(LookupTest, TheMultiKeyFilterWaitsForItsProvider) {
  TKvExtRLookupComboBoxProperties p;
  p.setProperty("KeyFieldNames", "ID");
  p.setProperty("ListFieldName", "A");
  p.setProperty("Filter", "ID >= 2");
  EXPECT_EQ(p.Provider(), nullptr);
  p.SetDatasetName("Towary");
  ASSERT_NE(p.Provider(), nullptr);
  // The filter was set with no provider to apply it to, so it has to be kept and put in force on
  // binding; "ID >= 2" leaves two of the three rows.
  EXPECT_EQ(p.Provider()->DataSet()->recordCount(), 2);
  EXPECT_EQ(p.GetDisplayText(3), "trzy");
  // Neither setting was touched, so both are on by default in the multi-key lookup.
  EXPECT_TRUE(p.m_ShowClearButton);
  EXPECT_TRUE(p.m_AutoSearchOnPopup);
}

TEST_F(LookupTest, InPlaceEditorsShareTheColumnsClone) {
  TKvLookupComboBoxProperties column;
  column.setProperty("KeyFieldNames", "ID");
  column.setProperty("ListFieldNames", "A");
  column.SetDatasetName("Towary");
  QWidget cell;
  TcxCustomEdit* editor = column.CreateEditor(&cell);
  ASSERT_NE(editor, nullptr);
  auto* copy = static_cast<TKvLookupComboBoxProperties*>(editor->Properties());
  // The editor works on its own properties object, but that object observes the column's provider.
  // Cloning for each cell editor would read the data again whenever a cell is entered.
  EXPECT_EQ(copy->Provider(), column.Provider());
  EXPECT_EQ(clones(), 1);
  editor->SetEditValue(2);
  EXPECT_EQ(editor->Text(), "dwa");
  delete editor;
  // The editor's observer goes with it, but the column still observes the clone, so the factory
  // must not free it yet.
  EXPECT_EQ(clones(), 1);
  EXPECT_EQ(column.GetDisplayText(1), "jeden");
}

TEST_F(LookupTest, OpeningCallsTheFieldsScriptHookWhileEditable) {
  KvMemDataSet record;
  record.addFieldDef("TOWAR", ftInteger);
  record.createDataSet();
  record.appendRecord({1});
  KvDataSource src;
  src.setDataSet(&record);
  // Declared after the record and its data source, so the panel and the editor it owns are
  // destroyed before the data they are bound to.
  ScriptedPanel panel;
  auto* edit = new TKvDBLookupComboBox(&panel);
  auto* p = edit->ActiveProperties();
  p->setProperty("KeyFieldNames", "ID");
  p->setProperty("ListFieldNames", "A");
  p->SetDatasetName("Towary");
  edit->DataBinding()->SetDataSource(&src);
  edit->DataBinding()->SetDataField("TOWAR");
  panel.show();
  ASSERT_TRUE(edit->DropDown());
  edit->CloseUp();
  // The method name is the bound field's name followed by "_OnInitPopup", and the script is found
  // on the panel that holds the editor.
  ASSERT_EQ(panel.script.calls, QStringList{"TOWAR_OnInitPopup"});
  // The script receives the editor as a number: its address is the first element of the argument
  // list.
  EXPECT_EQ(panel.script.args[0].toList().value(0).toLongLong(), qint64(reinterpret_cast<qintptr>(edit)));
  p->SetReadOnly(true);  // read-only: no drop-down, no call
  EXPECT_FALSE(edit->DropDown());
  EXPECT_EQ(panel.script.calls.size(), 1);
  p->SetReadOnly(false);
  p->SetRefreshBeforePopup(false);  // no refresh, the hook still runs
  ASSERT_TRUE(edit->DropDown());
  edit->CloseUp();
  EXPECT_EQ(panel.script.calls.size(), 2);
}

TEST_F(LookupTest, InPlaceEditorsAskTheirHostForTheField) {
  KvSessionUi ui;
  ScriptedPanel panel;
  // Hosts are recognised by class name, and the registered function supplies the field name that
  // an in-place editor cannot get from a binding of its own.
  TKvLookupComboBoxProperties::RegisterHost("ScriptedPanel", [](QObject*) { return QStringLiteral("POLE"); });
  auto* edit = new TKvLookupComboBox(&panel);
  edit->ActiveProperties()->setProperty("KeyFieldNames", "ID");
  edit->ActiveProperties()->SetDatasetName("Towary");
  edit->SetInplaceOwner(&panel);
  // Calls the opening step directly, so the hook is tested without a list being shown.
  edit->ActiveProperties()->InitPopup(edit);
  EXPECT_EQ(panel.script.calls, QStringList{"POLE_OnInitPopup"});
  UnknownHost other;
  edit->SetInplaceOwner(&other);
  edit->ActiveProperties()->InitPopup(edit);
  // For a host without a registered function no hook runs, and the user gets a message with the
  // host's class name instead. The count of one is still the call made for the panel.
  EXPECT_EQ(panel.script.calls.size(), 1);
  EXPECT_EQ(ui.texts(), QStringList{"Dodać obsługę UnknownHost"});
}

TEST_F(LookupTest, RegistryDescriptions) {
  EXPECT_EQ(KvSystemEditorDescription("TKvLookupComboBoxProperties"), "Kv DBLookupComboBox");
  EXPECT_EQ(KvSystemEditorDescription("TKvExtLookupComboBoxProperties"), "Kv DBExtLookupComboBox");
  EXPECT_EQ(KvSystemEditorDescription("TKvExtRLookupComboBoxProperties"), "Kv ExtRLookupComboBoxItem");
  EXPECT_EQ(KvSystemEditorDescription("TKvImageComboBoxProperties"), "Kv ImageComboBoxItem");
  // A class without a registered description gives an empty text, not its own name.
  EXPECT_EQ(KvSystemEditorDescription("TcxTextEditProperties"), "");
}

TEST_F(LookupTest, FilterHelper) {
  using H = TKvFilterLookupComboBoxHelper;
  EXPECT_EQ(H::GetFilterEditClass(), "TKvDBLookupComboBox");
  EXPECT_EQ(H::GetSupportedFilterOperators().size(), 4);
  TKvLookupComboBoxProperties p;
  H::InitializeProperties(&p);
  // Starts from default properties, so both values must come from InitializeProperties.
  EXPECT_EQ(p.m_DropDownListStyle, KvEd::lsFixedList);
  EXPECT_TRUE(p.m_DropDownSizeable);
}

#include "KvLookupEditorsTest.moc"

TEST_F(LookupTest, PickModeNeedsEditListAndAKeyThatIsText) {
  // Pick mode means that a typed text can serve as the key by itself. Two key fields rule it out
  // in both lookups, since one text cannot fill two keys. For the multi-key lookup the single key
  // must also exist in the list, which is why BRAK fails.
  const struct {
    bool multiKey;
    KvEd::TcxEditDropDownListStyle style;
    const char* keys;
    const char* list;
    bool pick;
  } cases[] = {
      // The plain lookup: one key field that is the list field.
      {false, KvEd::lsEditList, "A", "A", true},
      {false, KvEd::lsEditList, "ID", "A", false},
      {false, KvEd::lsEditFixedList, "A", "A", false},
      {false, KvEd::lsEditList, "A;ID", "A", false},
      // The multi-key lookup: one key field of the list (lsEditList makes any key text).
      {true, KvEd::lsEditList, "ID", "A", true},
      {true, KvEd::lsEditList, "A", "A", true},
      {true, KvEd::lsEditFixedList, "A", "A", false},
      {true, KvEd::lsEditList, "ID;B", "A", false},
      {true, KvEd::lsEditList, "BRAK", "A", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.multiKey).arg(int(c.style)).arg(c.keys).toStdString());
    std::unique_ptr<TKvLookupComboBoxProperties> p;
    if (c.multiKey) p = std::make_unique<TKvExtRLookupComboBoxProperties>();
    else p = std::make_unique<TKvLookupComboBoxProperties>();
    p->setProperty("KeyFieldNames", c.keys);
    // The two lookups name their list field property differently, so the name has to follow the
    // class under test.
    p->setProperty(c.multiKey ? "ListFieldName" : "ListFieldNames", c.list);
    p->setProperty("DropDownListStyle", QVariant::fromValue(c.style));
    p->SetDatasetName("Towary");
    EXPECT_EQ(p->IsPickMode(), c.pick);
  }
  // The multi-key lookup's key is text for a string key field in any style.
  TKvExtRLookupComboBoxProperties r;
  r.setProperty("KeyFieldNames", "A");
  r.SetDatasetName("Towary");
  // The style was left alone here, so the answer rests on the type of the key field and must
  // follow when that changes from the string A to the integer ID.
  EXPECT_TRUE(r.KeyIsText());
  r.setProperty("KeyFieldNames", "ID");
  EXPECT_FALSE(r.KeyIsText());
}

// Multi-key settings in pick mode over the goods: the name is the key.
static void pickByName(TKvExtRLookupComboBoxProperties* p) {
  // Key and list field are the same, so a typed text is at once the key and the text to show, and
  // no row has to exist for it.
  p->setProperty("KeyFieldNames", "A");
  p->setProperty("ListFieldName", "A");
  p->setProperty("DropDownListStyle", QVariant::fromValue(KvEd::lsEditList));
  p->SetDatasetName("Towary");
}

TEST_F(LookupTest, PickModeTakesATypedTextThatNamesNoRow) {
  KvSessionUi ui;
  // Stand-alone, and in a grid cell: the column's in-place editor.
  TKvExtRLookupComboBoxProperties column;
  pickByName(&column);
  QWidget cell;
  UnknownHost grid;
  // Held separately although the cell is its parent: it is declared after the cell, so it is
  // destroyed first and leaves the parent's list before the cell goes.
  std::unique_ptr<TcxCustomEdit> inplace(column.CreateEditor(&cell));
  inplace->SetInplaceOwner(&grid);
  TKvExtRLookupComboBox standalone;
  // Assign hands over the settings together with the provider, so both editors work on the
  // column's clone.
  static_cast<TKvExtRLookupComboBoxProperties*>(standalone.Properties())->Assign(&column);
  for (TcxCustomEdit* edit : {static_cast<TcxCustomEdit*>(&standalone), inplace.get()}) {
    SCOPED_TRACE(edit == inplace.get() ? "in a grid cell" : "stand-alone");
    auto* combo = edit->findChild<QComboBox*>();
    edit->show();
    combo->setFocus();
    edit->SetEditValue("dwa");
    const struct {
      const char* typed;
      const char* value;
    } typedCases[] = {{"nowy towar", "nowy towar"}, {"trzy", "trzy"}, {"TRZY", "TRZY"}, {"", nullptr}};
    for (const auto& t : typedCases) {
      // With everything selected, the typing or the Delete key replaces the whole "dwa".
      combo->lineEdit()->selectAll();
      if (*t.typed) QTest::keyClicks(combo, t.typed);
      else QTest::keyClick(combo, Qt::Key_Delete);
      // The typing ends with Enter: until then the value stays.
      EXPECT_NE(kvVarToStr(edit->EditValue()), QString::fromUtf8(t.typed));
      QTest::keyClick(combo, Qt::Key_Return);
      if (t.value) EXPECT_EQ(edit->EditValue().toString(), QString::fromUtf8(t.value));
      else EXPECT_TRUE(kvIsNull(edit->EditValue()));
      // What the cell and the editor show for that value.
      EXPECT_EQ(column.GetDisplayText(edit->EditValue()), QString::fromUtf8(t.value ? t.value : ""));
      EXPECT_EQ(combo->currentText(), QString::fromUtf8(t.value ? t.value : ""));
      // Puts back a value that differs from every typed text; otherwise the check that nothing
      // changes before Enter would mean nothing for the next case.
      edit->SetEditValue("dwa");
    }
  }
  // Without pick mode a text that names no row keeps the value.
  column.setProperty("DropDownListStyle", QVariant::fromValue(KvEd::lsEditFixedList));
  // A fresh editor is needed because an existing one holds its own copy of the settings, made
  // while pick mode was on.
  std::unique_ptr<TcxCustomEdit> fixed(column.CreateEditor(&cell));
  auto* combo = fixed->findChild<QComboBox*>();
  fixed->show();
  fixed->SetEditValue("dwa");
  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo, "nowy");
  QTest::keyClick(combo, Qt::Key_Return);
  EXPECT_EQ(fixed->EditValue().toString(), "dwa");
  // Neither accepting an unknown text nor refusing it may bother the user with a message.
  EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('\n').toStdString();
}

TEST_F(LookupTest, PickModeWritesTheTypedTextIntoTheRecord) {
  KvSessionUi ui;
  // The record's key fields are named as the list's: A (text) and B (a number).
  KvMemDataSet record;
  record.addFieldDef("A", ftString, 20);
  record.addFieldDef("NAZWA", ftString, 20);
  record.addFieldDef("B", ftInteger);
  record.createDataSet();
  record.appendRecord({"dwa", "dwa", 20});
  KvDataSource src;
  src.setDataSet(&record);
  TKvDBExtRLookupComboBox edit;
  auto* p = static_cast<TKvExtRLookupComboBoxProperties*>(edit.Properties());
  pickByName(p);
  edit.DataBinding()->SetDataSource(&src);
  edit.DataBinding()->SetDataField("NAZWA");
  auto* combo = edit.findChild<QComboBox*>();
  edit.show();
  combo->setFocus();
  EXPECT_EQ(combo->currentText(), "dwa");
  combo->lineEdit()->selectAll();
  // The word holds letters outside ASCII, so it goes through typeText.
  typeText(combo, "Pięć");
  EXPECT_EQ(record.fieldByName("A")->asString(), "dwa");  // nothing written while typing
  QTest::keyClick(combo, Qt::Key_Return);
  // ImmediatePost: the typed text is the key and the text of the record.
  EXPECT_EQ(record.fieldByName("A")->asString(), "Pięć");
  EXPECT_EQ(record.fieldByName("NAZWA")->asString(), "Pięć");
  record.post();
  EXPECT_EQ(record.fieldByName("NAZWA")->asString(), "Pięć");
  EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('\n').toStdString();
  // A key field that cannot hold the typed text: the user is told, nothing is written.
  p->setProperty("KeyFieldNames", "B");
  // An integer key field still counts as pick mode with lsEditList, so the typed text is accepted
  // at first and fails only when it has to become a number.
  ASSERT_TRUE(p->IsPickMode());
  combo->setFocus();
  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo, "abc");
  QTest::keyClick(combo, Qt::Key_Return);
  EXPECT_EQ(record.fieldByName("B")->asInteger(), 20);
  // NAZWA could hold "abc", but it must not change when the key cannot be written, or name and key
  // would no longer match.
  EXPECT_EQ(record.fieldByName("NAZWA")->asString(), "Pięć");
  ASSERT_EQ(ui.texts().size(), 1);
  EXPECT_TRUE(ui.texts().first().startsWith("Nie można przekształcić")) << ui.texts().first().toStdString();
}

// A key that is text (a string key field, or any key with lsEditList) in
// a list style other than lsEditList shows as it is wherever the editor has
// no focus: stand-alone, bound to the record's text field or to the key
// field itself, and in the cells of a grid; with the focus the list's text.
TEST_F(LookupTest, ATextKeyShowsAsItIsWithoutTheFocusInEveryHost) {
  // The record holds the key "dwa" (A) or 20 (B) and a text of its own.
  KvMemDataSet record;
  record.addFieldDef("A", ftString, 20);
  record.addFieldDef("B", ftInteger);
  record.addFieldDef("NAZWA", ftString, 20);
  record.createDataSet();
  record.appendRecord({"dwa", 20, "stary tekst"});
  KvDataSource src;
  src.setDataSet(&record);
  // The text hosts use the field NAZWA and the key hosts use the key field itself, each once in a
  // bound editor and once in a grid column.
  enum class Host { StandAlone, BoundToText, BoundToKey, CellOfText, CellOfKey };
  const struct {
    KvEd::TcxEditDropDownListStyle style;
    const char* keys;
    Host host;
    const char* unfocused;
  } cases[] = {
      // A text key: its own text, or the record's text field as it is.
      {KvEd::lsEditFixedList, "A", Host::StandAlone, "dwa"},
      {KvEd::lsEditFixedList, "A", Host::BoundToText, "stary tekst"},
      {KvEd::lsEditFixedList, "A", Host::BoundToKey, "dwa"},
      {KvEd::lsEditFixedList, "A", Host::CellOfText, "stary tekst"},
      {KvEd::lsEditFixedList, "A", Host::CellOfKey, "dwa"},
      {KvEd::lsFixedList, "A", Host::StandAlone, "dwa"},
      {KvEd::lsFixedList, "A", Host::BoundToText, "stary tekst"},
      {KvEd::lsFixedList, "A", Host::BoundToKey, "dwa"},
      {KvEd::lsFixedList, "A", Host::CellOfKey, "dwa"},
      // Pick mode: the list's text for the key (the text field shows its own).
      {KvEd::lsEditList, "A", Host::StandAlone, "2"},
      {KvEd::lsEditList, "A", Host::BoundToText, "2"},
      {KvEd::lsEditList, "A", Host::BoundToKey, "2"},
      {KvEd::lsEditList, "A", Host::CellOfText, "stary tekst"},
      {KvEd::lsEditList, "A", Host::CellOfKey, "2"},
      // A number key: the list's text.
      {KvEd::lsEditFixedList, "B", Host::StandAlone, "2"},
      {KvEd::lsEditFixedList, "B", Host::BoundToText, "2"},
      {KvEd::lsEditFixedList, "B", Host::BoundToKey, "2"},
      {KvEd::lsEditFixedList, "B", Host::CellOfKey, "2"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.keys + std::string(" style ") + std::to_string(k.style) + " host " + std::to_string(int(k.host)));
    // The list field is ID, so the three sources can be told apart. Key "dwa" in A and key 20 in B
    // both find the row with ID 2, hence "2" is the list's text, "dwa" the key's own and "stary
    // tekst" the record's.
    auto settings = [&](TKvExtRLookupComboBoxProperties* p) {
      p->setProperty("KeyFieldNames", k.keys);
      p->setProperty("ListFieldName", "ID");
      p->setProperty("DropDownListStyle", QVariant::fromValue(k.style));
      p->SetDatasetName("Towary");
    };
    const QString key = QString::fromLatin1(k.keys);
    if (k.host == Host::CellOfText || k.host == Host::CellOfKey) {
      KvGridTableView view;
      view.controller()->setGridMode(false);
      view.controller()->setDataSource(&src);
      view.controller()->createDefaultColumns("Rekord");
      auto props = std::make_unique<KvGridEditorKindProperties>(new TKvExtRLookupComboBoxProperties);
      // The settings are filled in before the object is moved into the column, as props is empty
      // afterwards.
      settings(static_cast<TKvExtRLookupComboBoxProperties*>(props->settings()));
      KvGridColumn* column = view.controller()->columnByField(k.host == Host::CellOfKey ? key : "NAZWA");
      column->properties = std::move(props);
      view.resize(400, 100);
      view.show();
      QApplication::processEvents();
      // A grid cell has no focus to follow, so its display text is checked once and the focus
      // steps below are skipped.
      EXPECT_EQ(view.controller()->displayText(0, view.controller()->indexOf(column)), k.unfocused);
      continue;
    }
    QWidget window;
    TKvExtRLookupComboBox* edit = nullptr;
    if (k.host == Host::StandAlone) {
      edit = new TKvExtRLookupComboBox(&window);
      settings(static_cast<TKvExtRLookupComboBoxProperties*>(edit->Properties()));
      // Without a binding the key is taken from the record by hand, so all hosts start from the
      // same value.
      edit->SetEditValue(record.fieldByName(key)->value());
    } else {
      auto* bound = new TKvDBExtRLookupComboBox(&window);
      settings(static_cast<TKvExtRLookupComboBoxProperties*>(bound->Properties()));
      bound->DataBinding()->SetDataSource(&src);
      bound->DataBinding()->SetDataField(k.host == Host::BoundToKey ? key : "NAZWA");
      edit = bound;
    }
    // A second widget that can hold the focus; without it the combo could not be seen in its
    // unfocused state. Declared after the window, it is destroyed before it.
    QLineEdit other(&window);
    other.move(0, 60);
    window.show();
    // Keyboard focus is given only inside the active window, and the change arrives through
    // events, so they are processed before each check.
    QApplication::setActiveWindow(&window);
    other.setFocus();
    QApplication::processEvents();
    auto* combo = edit->findChild<QComboBox*>();
    EXPECT_EQ(combo->currentText(), k.unfocused);
    // With the focus the list's text for the key; leaving shows the other again.
    combo->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(combo->hasFocus());
    // With the focus the text is "2" for every style and key in the table; only the unfocused text
    // differs.
    EXPECT_EQ(combo->currentText(), "2");
    other.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(combo->currentText(), k.unfocused);
    // Nothing was written.
    EXPECT_EQ(record.fieldByName("NAZWA")->asString(), "stary tekst");
    EXPECT_EQ(record.fieldByName("A")->asString(), "dwa");
  }
}

TEST_F(LookupTest, MultiKeyAssignCopiesThePageLinkAndItsSettings) {
  TKvExtRLookupComboBoxProperties source;
  source.setProperty("KeyFieldNames", "ID");
  source.setProperty("ListFieldName", "A");
  source.setProperty("GridMode", true);
  source.setProperty("RefreshOnPopup", false);
  source.setProperty("LinkClassName", "TKvModalPageLink");
  // Naming the link class is enough to create the link object, whose own properties can be set
  // only after that.
  ASSERT_NE(source.PageLink(), nullptr);
  source.PageLink()->setProperty("Description", "Karta towaru");
  source.PageLink()->setProperty("OpenInNewPage", true);
  source.SetDatasetName("Towary");
  TKvExtRLookupComboBoxProperties copy;
  copy.Assign(&source);
  // The provider is shared with the source, while the page link below is a separate object with
  // equal settings, so changing one link does not affect the other.
  EXPECT_EQ(copy.Provider(), source.Provider());
  EXPECT_TRUE(copy.m_GridMode);
  EXPECT_FALSE(copy.m_RefreshOnPopup);
  EXPECT_EQ(copy.m_KeyFieldNames, "ID");
  EXPECT_EQ(copy.ListFieldName(), "A");
  ASSERT_NE(copy.PageLink(), nullptr);
  EXPECT_NE(copy.PageLink(), source.PageLink());
  EXPECT_EQ(copy.PageLink()->property("Description").toString(), "Karta towaru");
  EXPECT_TRUE(copy.PageLink()->property("OpenInNewPage").toBool());
}

TEST_F(LookupTest, AnEmptyMultiKeyFilterRemovesTheLookupFilter) {
  TKvExtRLookupComboBoxProperties p;
  p.setProperty("KeyFieldNames", "ID");
  p.setProperty("ListFieldName", "A");
  p.SetDatasetName("Towary");
  // With no filter text, binding must not add an entry at all, not even an empty one.
  EXPECT_EQ(p.Provider()->Filters()->FindByName("LOOKUPFILTER"), nullptr);
  p.setProperty("Filter", "ID = 2");
  ASSERT_NE(p.Provider()->Filters()->FindByName("LOOKUPFILTER"), nullptr);
  EXPECT_EQ(p.Provider()->DataSet()->recordCount(), 1);
  // An empty text takes the entry away and does not leave one that matches nothing, so all three
  // rows come back.
  p.setProperty("Filter", "");
  EXPECT_EQ(p.Provider()->Filters()->FindByName("LOOKUPFILTER"), nullptr);
  EXPECT_EQ(p.Provider()->DataSet()->recordCount(), 3);
  // The row with ID 3 was hidden by "ID = 2", so its text shows that the lookup follows the
  // filter's removal too.
  EXPECT_EQ(p.GetDisplayText(3), "trzy");
}
