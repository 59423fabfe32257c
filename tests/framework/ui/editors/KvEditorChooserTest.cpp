/*
 * Checks which editor class is chosen for a settings class or a field, and how list entries for
 * the chooser are built. The settings class name decides first; a field without one falls back to
 * its data type, and a field linked to a dictionary entry is answered from that entry. Choosing a
 * name and finding its class are separate steps: the name comes from a table, the class from the
 * registry. The fixture keeps one field in the shared schema, which the tests change between
 * calls.
 */
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/ui/editors/KvEditorChooser.h"
#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/base/meta/KvMetaErrors.h"

#include <QtWidgets/QListWidget>

#include <gtest/gtest.h>

namespace {

// One expected mapping: a settings class, its stand-alone editor and its data-aware editor. The
// two editors need not be a pair: TcxLabelProperties gives TcxTextEdit on its own but TcxDBLabel
// on a field.
struct Row {
  const char* properties;
  const char* standAlone;
  const char* dataAware;
};

// clang-format off
const Row kRows[] = {
    {"TcxButtonEditProperties", "TcxButtonEdit", "TcxDBButtonEdit"},
    {"TcxLabelProperties", "TcxTextEdit", "TcxDBLabel"},
    {"TcxCheckBoxProperties", "TcxCheckBox", "TcxDBCheckBox"},
    {"TcxComboBoxProperties", "TcxComboBox", "TcxDBComboBox"},
    {"TcxDateEditProperties", "TcxDateEdit", "TcxDBDateEdit"},
    {"TKvLookupComboBoxProperties", "TKvLookupComboBox", "TKvDBLookupComboBox"},
    {"TKvExtLookupComboBoxProperties", "TKvExtLookupComboBox", "TKvDBExtLookupComboBox"},
    {"TKvExtRLookupComboBoxProperties", "TKvExtRLookupComboBox", "TKvDBExtRLookupComboBox"},
    {"TcxImageComboBoxProperties", "TcxImageComboBox", "TcxDBImageComboBox"},
    {"TKvImageComboBoxProperties", "TKvImageComboBox", "TKvDBImageComboBox"},
    {"TcxMaskEditProperties", "TcxMaskEdit", "TcxDBMaskEdit"},
    {"TcxMemoProperties", "TcxMemo", "TcxDBMemo"},
    {"TcxMRUEditProperties", "TcxMRUEdit", "TcxDBMRUEdit"},
    {"TcxRadioGroupProperties", "TcxRadioGroup", "TcxDBRadioGroup"},
    {"TcxShellComboBoxProperties", "TcxShellComboBox", "TcxDBShellComboBox"},
    {"TcxSpinEditProperties", "TcxSpinEdit", "TcxDBSpinEdit"},
    {"TcxProgressBarEditProperties", "TcxProgressBar", "TcxDBProgressBar"},
    {"TcxProgressBarProperties", "TcxProgressBar", "TcxDBProgressBar"},
    {"TcxCurrencyEditProperties", "TcxCurrencyEdit", "TcxDBCurrencyEdit"},
    {"TcxImageProperties", "TcxImage", "TcxDBImage"},
    {"TcxRichEditProperties", "TcxRichEdit", "TcxDBRichEdit"},
    {"TcxTimeEditProperties", "TcxTimeEdit", "TcxDBTimeEdit"},
    {"TdxToggleSwitchProperties", "TdxToggleSwitch", "TdxDBToggleSwitch"},
    {"TcxHyperLinkEditProperties", "TcxHyperLinkEdit", "TcxDBHyperLinkEdit"},
    {"TdxTokenEditProperties", "TdxTokenEdit", "TdxDBTokenEdit"},
    {"TdxSparklineProperties", "TdxSparklineEdit", "TdxDBSparklineEdit"},
    {"TdxSparklineEditProperties", "TdxSparklineEdit", "TdxDBSparklineEdit"},
    {"TdxFormattedLabelProperties", "TdxFormattedLabel", "TdxDBFormattedLabel"},
    // every other name falls back to the text edit
    {"TcxTextEditProperties", "TcxTextEdit", "TcxDBTextEdit"},
    {"TcxCalcEditProperties", "TcxTextEdit", "TcxDBTextEdit"},
    {"tcxcheckboxproperties", "TcxTextEdit", "TcxDBTextEdit"},  // exact names only
    {"TBrakTakiejKlasy", "TcxTextEdit", "TcxDBTextEdit"},
};
// clang-format on

class EditorChooserTest : public ::testing::Test {
 protected:
  // The classes must be registered before a lookup. The field starts without a settings class or
  // dictionary entry, so each test sets just the source of the answer it wants to check.
  void SetUp() override {
    KvRegisterUIClasses();
    ds = SchemaInstance()->Datasets()->Add();
    ds->SetName("EdytoryTest");
    field = ds->Fields()->Add();
    field->SetName("POLE");
  }
  // The schema is shared between tests. Without this, the dataset and the dictionary entry added
  // by one test would still be there for the next.
  void TearDown() override {
    SchemaInstance()->Datasets()->Clear();
    SchemaInstance()->DataDictionary()->Fields()->Clear();
  }
  // Owned by the schema's lists, not by the fixture, so neither pointer may be used once TearDown
  // has cleared them.
  TKvDataSet* ds = nullptr;
  TKvField* field = nullptr;
};

}  // namespace

TEST_F(EditorChooserTest, EveryRowOfBothTables) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.properties);
    EXPECT_EQ(EditorClassNameForProperties(r.properties), QString::fromLatin1(r.standAlone));
    // The stand-alone lookup takes the class name directly, but the data-aware one takes a field,
    // so the name is put on the field first.
    field->SetEditorPropertiesClassName(r.properties);
    EXPECT_EQ(DBEditorClassNameForField(field), QString::fromLatin1(r.dataAware));
    // The class itself comes from the registry; a class it lacks is an error.
    if (KvClassRegistry::Find(r.standAlone)) {
      // The class name is compared, not just the pointer, so a registry entry that leads to the
      // wrong class is caught as well.
      EXPECT_EQ(QString::fromLatin1(EditorClassForProperties(r.properties)->className()), r.standAlone);
    } else {
      EXPECT_THROW(EditorClassForProperties(r.properties), EKvClassNotFound);
    }
    if (KvClassRegistry::Find(r.dataAware)) {
      EXPECT_EQ(QString::fromLatin1(DBEditorClassForField(field)->className()), r.dataAware);
    } else {
      EXPECT_THROW(DBEditorClassForField(field), EKvClassNotFound);
    }
  }
  // An empty name takes the same fallback as an unknown one.
  EXPECT_EQ(EditorClassNameForProperties(""), "TcxTextEdit");
}

TEST_F(EditorChooserTest, EveryChosenEditorIsRegistered) {
  // The test above accepts an unregistered class as long as the lookup throws. This one does not:
  // a missing registration fails here, with the class name in the message.
  for (const Row& r : kRows) {
    EXPECT_NE(KvClassRegistry::Find(r.standAlone), nullptr) << r.standAlone;
    EXPECT_NE(KvClassRegistry::Find(r.dataAware), nullptr) << r.dataAware;
    EXPECT_EQ(QString::fromLatin1(EditorClassForProperties(r.properties)->className()), r.standAlone);
  }
}

TEST_F(EditorChooserTest, DataTypeFallbackWithoutASettingsClass) {
  // Types with no editor of their own get the text edit. Smallint and Largeint are among them, so
  // of the integer types listed here only ftInteger gets the spin edit.
  const struct {
    KvDef::TFieldType type;
    const char* editor;
  } cases[] = {{KvDef::ftString, "TcxDBTextEdit"},     {KvDef::ftWideString, "TcxDBTextEdit"},
               {KvDef::ftInteger, "TcxDBSpinEdit"},    {KvDef::ftSmallint, "TcxDBTextEdit"},
               {KvDef::ftLargeint, "TcxDBTextEdit"},   {KvDef::ftBoolean, "TcxDBCheckBox"},
               {KvDef::ftCurrency, "TcxDBCurrencyEdit"}, {KvDef::ftDate, "TcxDBDateEdit"},
               {KvDef::ftDateTime, "TcxDBDateEdit"},   {KvDef::ftTime, "TcxDBTextEdit"},
               {KvDef::ftFloat, "TcxDBTextEdit"},      {KvDef::ftMemo, "TcxDBTextEdit"}};
  for (const auto& c : cases) {
    // No settings class is set in this test, so the data type decides. Reusing one field also
    // shows that an earlier answer does not stick.
    field->SetDataType(c.type);
    EXPECT_EQ(DBEditorClassNameForField(field), QString::fromLatin1(c.editor)) << int(c.type);
    EXPECT_EQ(QString::fromLatin1(DBEditorClassForField(field)->className()), c.editor);
  }
}

TEST_F(EditorChooserTest, ADictionaryEntryAnswersForItsField) {
  TKvDDField* entry = SchemaInstance()->DataDictionary()->Fields()->Add();
  entry->SetName("CZY_AKTYWNY");
  entry->SetDataType(KvDef::ftBoolean);
  // The field says string and the entry says Boolean. The check box expected below therefore
  // proves that the entry's type wins.
  field->SetDataType(KvDef::ftString);
  // The link is by name, so it has to match the name given to the entry above.
  field->SetDataDictionaryEntry("CZY_AKTYWNY");
  EXPECT_EQ(DBEditorClassNameForField(field), "TcxDBCheckBox");
  // On the entry, too, a settings class goes before the data type: the editor changes from a check
  // box to a toggle switch while the type stays Boolean.
  entry->SetEditorPropertiesClassName("TdxToggleSwitchProperties");
  EXPECT_EQ(DBEditorClassNameForField(field), "TdxDBToggleSwitch");
}

TEST_F(EditorChooserTest, AddListItemMakesTheDropTargetAndCurrentEntry) {
  QListWidget list;
  QObject a, b;
  // The object pointer is kept under Qt::UserRole and the number under the role after it. The item
  // refers to the object and does not copy it, so a and b must last while the items are used.
  QListWidgetItem* first = AddListItem(&list, &a, "Pierwszy", 3);
  QListWidgetItem* second = AddListItem(&list, &b, "Drugi", 5);
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(second->text(), "Drugi");
  EXPECT_EQ(second->data(Qt::UserRole).value<QObject*>(), &b);
  EXPECT_EQ(second->data(Qt::UserRole + 1).toInt(), 5);
  EXPECT_EQ(list.currentItem(), second);
  EXPECT_TRUE(second->data(kvDropTargetRole).toBool());
  // The mark was on the first item until the second was added; adding an entry moves it, so one
  // entry at a time is the drop target.
  EXPECT_FALSE(first->data(kvDropTargetRole).toBool());
}
