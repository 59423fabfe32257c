/*
 * Turns the name of an editor-settings class, or a field, into an editor class name and looks that
 * name up in the class registry. Two tables share their keys, the settings class names: one gives
 * stand-alone editors, the other data-aware ones, and a name without a row falls back to a text
 * edit. A field is judged by its settings class first, then by being a lookup, then by its data
 * type. A separate helper adds entries to a list widget and keeps a single one marked as drop
 * target.
 */
#include "framework/ui/editors/KvEditorChooser.h"

#include "framework/core/model/TKvField.h"
#include "platform/base/meta/KvClassRegistry.h"

#include <QtCore/QHash>
#include <QtWidgets/QListWidget>

namespace {

// clang-format off
const QHash<QString, QString>& standAlone() {
  // Built on the first call and kept for the life of the program. Lookups are case-sensitive:
  // "TcxMemoProperties" gives "TcxMemo", but "tcxmemoproperties" has no row.
  static const QHash<QString, QString> table = {
      {"TcxButtonEditProperties", "TcxButtonEdit"},
      {"TcxCheckBoxProperties", "TcxCheckBox"},
      {"TcxComboBoxProperties", "TcxComboBox"},
      {"TcxDateEditProperties", "TcxDateEdit"},
      {"TKvLookupComboBoxProperties", "TKvLookupComboBox"},
      {"TKvExtLookupComboBoxProperties", "TKvExtLookupComboBox"},
      {"TKvExtRLookupComboBoxProperties", "TKvExtRLookupComboBox"},
      {"TcxImageComboBoxProperties", "TcxImageComboBox"},
      {"TKvImageComboBoxProperties", "TKvImageComboBox"},
      {"TcxMaskEditProperties", "TcxMaskEdit"},
      {"TcxMemoProperties", "TcxMemo"},
      {"TcxMRUEditProperties", "TcxMRUEdit"},
      {"TcxRadioGroupProperties", "TcxRadioGroup"},
      {"TcxShellComboBoxProperties", "TcxShellComboBox"},
      {"TcxSpinEditProperties", "TcxSpinEdit"},
      // Both spellings of the progress bar and sparkline settings occur.
      {"TcxProgressBarEditProperties", "TcxProgressBar"},
      {"TcxProgressBarProperties", "TcxProgressBar"},
      {"TcxCurrencyEditProperties", "TcxCurrencyEdit"},
      {"TcxImageProperties", "TcxImage"},
      {"TcxRichEditProperties", "TcxRichEdit"},
      {"TcxTimeEditProperties", "TcxTimeEdit"},
      {"TdxToggleSwitchProperties", "TdxToggleSwitch"},
      {"TcxHyperLinkEditProperties", "TcxHyperLinkEdit"},
      {"TdxTokenEditProperties", "TdxTokenEdit"},
      {"TdxSparklineProperties", "TdxSparklineEdit"},
      {"TdxSparklineEditProperties", "TdxSparklineEdit"},
      {"TdxFormattedLabelProperties", "TdxFormattedLabel"},
  };
  return table;
}

const QHash<QString, QString>& dataAware() {
  // The values put DB after the class prefix: "TcxMemoProperties" gives "TcxDBMemo" and
  // "TKvLookupComboBoxProperties" gives "TKvDBLookupComboBox". TcxLabelProperties has a row only
  // in this table, so its stand-alone editor is the text edit.
  static const QHash<QString, QString> table = {
      {"TcxButtonEditProperties", "TcxDBButtonEdit"},
      {"TcxLabelProperties", "TcxDBLabel"},
      {"TcxCheckBoxProperties", "TcxDBCheckBox"},
      {"TcxComboBoxProperties", "TcxDBComboBox"},
      {"TcxDateEditProperties", "TcxDBDateEdit"},
      {"TKvLookupComboBoxProperties", "TKvDBLookupComboBox"},
      {"TKvExtLookupComboBoxProperties", "TKvDBExtLookupComboBox"},
      {"TKvExtRLookupComboBoxProperties", "TKvDBExtRLookupComboBox"},
      {"TcxImageComboBoxProperties", "TcxDBImageComboBox"},
      {"TKvImageComboBoxProperties", "TKvDBImageComboBox"},
      {"TcxMaskEditProperties", "TcxDBMaskEdit"},
      {"TcxMemoProperties", "TcxDBMemo"},
      {"TcxMRUEditProperties", "TcxDBMRUEdit"},
      {"TcxRadioGroupProperties", "TcxDBRadioGroup"},
      {"TcxShellComboBoxProperties", "TcxDBShellComboBox"},
      {"TcxSpinEditProperties", "TcxDBSpinEdit"},
      {"TcxProgressBarEditProperties", "TcxDBProgressBar"},
      {"TcxProgressBarProperties", "TcxDBProgressBar"},
      {"TcxCurrencyEditProperties", "TcxDBCurrencyEdit"},
      {"TcxImageProperties", "TcxDBImage"},
      {"TcxRichEditProperties", "TcxDBRichEdit"},
      {"TdxToggleSwitchProperties", "TdxDBToggleSwitch"},
      {"TdxTokenEditProperties", "TdxDBTokenEdit"},
      {"TdxSparklineProperties", "TdxDBSparklineEdit"},
      {"TdxSparklineEditProperties", "TdxDBSparklineEdit"},
      {"TcxTimeEditProperties", "TcxDBTimeEdit"},
      {"TcxHyperLinkEditProperties", "TcxDBHyperLinkEdit"},
      {"TdxFormattedLabelProperties", "TdxDBFormattedLabel"},
  };
  return table;
}
// clang-format on

}  // namespace

QString EditorClassNameForProperties(const QString& propertiesClassName) {
  return standAlone().value(propertiesClassName, QStringLiteral("TcxTextEdit"));
}

const QMetaObject* EditorClassForProperties(const QString& propertiesClassName) {
  // The registry is asked by name at each call, so the editor class has to be registered before
  // this runs.
  return KvClassRegistry::Get(EditorClassNameForProperties(propertiesClassName));
}

QString DBEditorClassNameForField(const TKvCustomField* field) {
  if (!field) return QStringLiteral("TcxDBTextEdit");
  const QString properties = field->EditorPropertiesClassName();
  // A named settings class settles the choice even when the table lacks it: a boolean field naming
  // an unlisted class gets TcxDBTextEdit, not the check box its type would give.
  if (!properties.isEmpty()) return dataAware().value(properties, QStringLiteral("TcxDBTextEdit"));
  // A lookup field picks from its lookup's rows.
  if (field->FieldKind() == KvDb::fkLookup) return QStringLiteral("TKvDBLookupComboBox");
  // Only a field without a settings class that is not a lookup gets here. An integer lookup
  // therefore gets the lookup combo box and not a spin edit.
  switch (field->DataType()) {
    case KvDef::ftInteger: return QStringLiteral("TcxDBSpinEdit");
    case KvDef::ftBoolean: return QStringLiteral("TcxDBCheckBox");
    case KvDef::ftCurrency: return QStringLiteral("TcxDBCurrencyEdit");
    case KvDef::ftDate:
    case KvDef::ftDateTime: return QStringLiteral("TcxDBDateEdit");
    default: return QStringLiteral("TcxDBTextEdit");
  }
}

const QMetaObject* DBEditorClassForField(const TKvCustomField* field) {
  return KvClassRegistry::Get(DBEditorClassNameForField(field));
}

QListWidgetItem* AddListItem(QListWidget* list, QObject* item, const QString& caption, int imageIndex) {
  if (!list) return nullptr;
  // Constructing the item with the list as parent appends it and makes the list its owner.
  auto* entry = new QListWidgetItem(caption, list);
  // The variant holds a bare pointer: the list neither owns the definition item nor notices its
  // deletion.
  entry->setData(Qt::UserRole, QVariant::fromValue(item));
  entry->setData(Qt::UserRole + 1, imageIndex);
  // The mark is cleared on every entry, the new one included, and then set on the new one, so
  // exactly one entry carries it.
  for (int i = 0; i < list->count(); ++i) list->item(i)->setData(kvDropTargetRole, QVariant());
  entry->setData(kvDropTargetRole, true);
  // The entry becomes current after its data is set, so a handler of the selection change can
  // already read the item and image index.
  list->setCurrentItem(entry);
  list->scrollToItem(entry);
  return entry;
}
