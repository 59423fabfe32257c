/*
 * Maps class names to functions that register the class, so a stored definition can bring in one
 * class by name or a program can register the whole set in advance. A single static table feeds
 * the public functions: the lookup by name, the registration of everything and the list of names,
 * which therefore agree with each other. A new class needs its header included and one row added.
 * The name in a row is plain text beside the template argument, and the compiler does not check
 * that the two match.
 */
#include "platform/widgets/editors/KvEditorClasses.h"

#include "platform/base/meta/KvClassRegistry.h"
#include "platform/widgets/editors/KvComboEdits.h"
#include "platform/widgets/editors/KvGroupEdits.h"
#include "platform/widgets/editors/KvListEditProperties.h"
#include "platform/widgets/editors/KvLookupEdits.h"
#include "platform/widgets/editors/KvOtherEditProperties.h"
#include "platform/widgets/editors/KvOtherEdits.h"
#include "platform/widgets/editors/KvSpinDateEdits.h"
#include "platform/widgets/editors/KvTextEditProperties.h"
#include "platform/widgets/editors/KvTextEdits.h"

#include <QtCore/QHash>

namespace {

using Registrar = void (*)();

// Wraps the template call in a plain function without arguments. All registrations then share the
// type Registrar, and their addresses can sit in one table. Naming reg<T> in a row is also what
// instantiates the registration code for T.
template <class T>
void reg() {
  KvClassRegistry::Register<T>();
}

// Rows hold the settings classes first and the editors after them, and this order is the one in
// which KvRegisterEditorClasses runs and KvEditorClassNames lists. Keep names unique: a second row
// with the same name would run again in the full registration and replace the first in the lookup
// by name.
const QList<QPair<QString, Registrar>>& table() {
  // A function-local static is built on the first call, with thread-safe initialisation, and
  // reused afterwards. Callers in static initialisers of other sources thus still find it filled,
  // which a namespace-level variable could not promise.
  static const QList<QPair<QString, Registrar>> list = {
      {QStringLiteral("TcxTextEditProperties"), reg<TcxTextEditProperties>},
      {QStringLiteral("TcxHyperLinkEditProperties"), reg<TcxHyperLinkEditProperties>},
      {QStringLiteral("TcxMaskEditProperties"), reg<TcxMaskEditProperties>},
      {QStringLiteral("TcxButtonEditProperties"), reg<TcxButtonEditProperties>},
      {QStringLiteral("TcxBlobEditProperties"), reg<TcxBlobEditProperties>},
      {QStringLiteral("TcxCalcEditProperties"), reg<TcxCalcEditProperties>},
      {QStringLiteral("TcxPopupEditProperties"), reg<TcxPopupEditProperties>},
      {QStringLiteral("TcxCurrencyEditProperties"), reg<TcxCurrencyEditProperties>},
      {QStringLiteral("TcxSpinEditProperties"), reg<TcxSpinEditProperties>},
      {QStringLiteral("TcxDateEditProperties"), reg<TcxDateEditProperties>},
      {QStringLiteral("TcxTimeEditProperties"), reg<TcxTimeEditProperties>},
      {QStringLiteral("TdxTokenEditProperties"), reg<TdxTokenEditProperties>},
      {QStringLiteral("TcxComboBoxProperties"), reg<TcxComboBoxProperties>},
      {QStringLiteral("TcxMRUEditProperties"), reg<TcxMRUEditProperties>},
      {QStringLiteral("TcxFontNameComboBoxProperties"), reg<TcxFontNameComboBoxProperties>},
      {QStringLiteral("TcxColorComboBoxProperties"), reg<TcxColorComboBoxProperties>},
      {QStringLiteral("TcxShellComboBoxProperties"), reg<TcxShellComboBoxProperties>},
      {QStringLiteral("TcxImageComboBoxProperties"), reg<TcxImageComboBoxProperties>},
      {QStringLiteral("TcxCheckComboBoxProperties"), reg<TcxCheckComboBoxProperties>},
      {QStringLiteral("TcxCheckGroupProperties"), reg<TcxCheckGroupProperties>},
      {QStringLiteral("TcxCheckListBoxProperties"), reg<TcxCheckListBoxProperties>},
      {QStringLiteral("TcxRadioGroupProperties"), reg<TcxRadioGroupProperties>},
      {QStringLiteral("TcxCheckBoxProperties"), reg<TcxCheckBoxProperties>},
      {QStringLiteral("TdxToggleSwitchProperties"), reg<TdxToggleSwitchProperties>},
      {QStringLiteral("TcxMemoProperties"), reg<TcxMemoProperties>},
      {QStringLiteral("TcxRichEditProperties"), reg<TcxRichEditProperties>},
      {QStringLiteral("TcxLabelProperties"), reg<TcxLabelProperties>},
      {QStringLiteral("TdxFormattedLabelProperties"), reg<TdxFormattedLabelProperties>},
      {QStringLiteral("TcxImageProperties"), reg<TcxImageProperties>},
      {QStringLiteral("TcxProgressBarProperties"), reg<TcxProgressBarProperties>},
      {QStringLiteral("TcxProgressBarEditProperties"), reg<TcxProgressBarEditProperties>},
      {QStringLiteral("TcxTrackBarProperties"), reg<TcxTrackBarProperties>},
      {QStringLiteral("TdxSparklineProperties"), reg<TdxSparklineProperties>},
      {QStringLiteral("TdxSparklineEditProperties"), reg<TdxSparklineEditProperties>},
      {QStringLiteral("TcxLookupComboBoxProperties"), reg<TcxLookupComboBoxProperties>},
      {QStringLiteral("TcxLookupComboBox"), reg<TcxLookupComboBox>},
      {QStringLiteral("TcxDBLookupComboBox"), reg<TcxDBLookupComboBox>},
      {QStringLiteral("TcxTextEdit"), reg<TcxTextEdit>},
      {QStringLiteral("TcxDBTextEdit"), reg<TcxDBTextEdit>},
      {QStringLiteral("TcxHyperLinkEdit"), reg<TcxHyperLinkEdit>},
      {QStringLiteral("TcxDBHyperLinkEdit"), reg<TcxDBHyperLinkEdit>},
      {QStringLiteral("TcxMaskEdit"), reg<TcxMaskEdit>},
      {QStringLiteral("TcxDBMaskEdit"), reg<TcxDBMaskEdit>},
      {QStringLiteral("TcxButtonEdit"), reg<TcxButtonEdit>},
      {QStringLiteral("TcxDBButtonEdit"), reg<TcxDBButtonEdit>},
      {QStringLiteral("TcxBlobEdit"), reg<TcxBlobEdit>},
      {QStringLiteral("TcxCalcEdit"), reg<TcxCalcEdit>},
      {QStringLiteral("TcxPopupEdit"), reg<TcxPopupEdit>},
      {QStringLiteral("TcxCurrencyEdit"), reg<TcxCurrencyEdit>},
      {QStringLiteral("TcxDBCurrencyEdit"), reg<TcxDBCurrencyEdit>},
      {QStringLiteral("TdxTokenEdit"), reg<TdxTokenEdit>},
      {QStringLiteral("TdxDBTokenEdit"), reg<TdxDBTokenEdit>},
      {QStringLiteral("TcxSpinEdit"), reg<TcxSpinEdit>},
      {QStringLiteral("TcxDBSpinEdit"), reg<TcxDBSpinEdit>},
      {QStringLiteral("TcxDateEdit"), reg<TcxDateEdit>},
      {QStringLiteral("TcxDBDateEdit"), reg<TcxDBDateEdit>},
      {QStringLiteral("TcxTimeEdit"), reg<TcxTimeEdit>},
      {QStringLiteral("TcxDBTimeEdit"), reg<TcxDBTimeEdit>},
      {QStringLiteral("TcxComboBox"), reg<TcxComboBox>},
      {QStringLiteral("TcxDBComboBox"), reg<TcxDBComboBox>},
      {QStringLiteral("TcxMRUEdit"), reg<TcxMRUEdit>},
      {QStringLiteral("TcxDBMRUEdit"), reg<TcxDBMRUEdit>},
      {QStringLiteral("TcxFontNameComboBox"), reg<TcxFontNameComboBox>},
      {QStringLiteral("TcxColorComboBox"), reg<TcxColorComboBox>},
      {QStringLiteral("TcxShellComboBox"), reg<TcxShellComboBox>},
      {QStringLiteral("TcxDBShellComboBox"), reg<TcxDBShellComboBox>},
      {QStringLiteral("TcxImageComboBox"), reg<TcxImageComboBox>},
      {QStringLiteral("TcxDBImageComboBox"), reg<TcxDBImageComboBox>},
      {QStringLiteral("TcxCheckComboBox"), reg<TcxCheckComboBox>},
      {QStringLiteral("TcxRadioGroup"), reg<TcxRadioGroup>},
      {QStringLiteral("TcxDBRadioGroup"), reg<TcxDBRadioGroup>},
      {QStringLiteral("TcxCheckGroup"), reg<TcxCheckGroup>},
      {QStringLiteral("TcxCheckListBox"), reg<TcxCheckListBox>},
      {QStringLiteral("TcxDBCheckListBox"), reg<TcxDBCheckListBox>},
      {QStringLiteral("TcxCheckBox"), reg<TcxCheckBox>},
      {QStringLiteral("TcxDBCheckBox"), reg<TcxDBCheckBox>},
      {QStringLiteral("TdxToggleSwitch"), reg<TdxToggleSwitch>},
      {QStringLiteral("TdxDBToggleSwitch"), reg<TdxDBToggleSwitch>},
      {QStringLiteral("TcxMemo"), reg<TcxMemo>},
      {QStringLiteral("TcxDBMemo"), reg<TcxDBMemo>},
      {QStringLiteral("TcxRichEdit"), reg<TcxRichEdit>},
      {QStringLiteral("TcxDBRichEdit"), reg<TcxDBRichEdit>},
      {QStringLiteral("TcxLabel"), reg<TcxLabel>},
      {QStringLiteral("TcxDBLabel"), reg<TcxDBLabel>},
      {QStringLiteral("TdxFormattedLabel"), reg<TdxFormattedLabel>},
      {QStringLiteral("TdxDBFormattedLabel"), reg<TdxDBFormattedLabel>},
      {QStringLiteral("TcxImage"), reg<TcxImage>},
      {QStringLiteral("TcxDBImage"), reg<TcxDBImage>},
      {QStringLiteral("TcxProgressBar"), reg<TcxProgressBar>},
      {QStringLiteral("TcxDBProgressBar"), reg<TcxDBProgressBar>},
      {QStringLiteral("TcxTrackBar"), reg<TcxTrackBar>},
      {QStringLiteral("TdxSparklineEdit"), reg<TdxSparklineEdit>},
      {QStringLiteral("TdxDBSparklineEdit"), reg<TdxDBSparklineEdit>},
  };
  // Returned by reference, so the loops below walk the one shared list without copying it.
  return list;
}

}  // namespace

// Matches the exact name, case included: "TcxMemo" finds its row, runs reg<TcxMemo> and gives
// true, while "tcxmemo" or an empty name registers nothing and gives false. True means that the
// name has a row, not that the class was new; a second call with the same name runs the
// registration again.
bool KvRegisterEditorClass(const QString& name) {
  // The lambda fills the hash once, on the first call, so later lookups need no scan of the table.
  // It holds only names and function pointers; building it registers no class.
  static const QHash<QString, Registrar> byName = [] {
    QHash<QString, Registrar> h;
    for (const auto& e : table()) h.insert(e.first, e.second);
    return h;
  }();
  // For an unknown name value() returns a default-constructed Registrar, which is a null pointer,
  // so the test has to come before the call.
  const Registrar r = byName.value(name);
  if (!r) return false;
  r();
  return true;
}

// Runs the rows in table order and does not ask whether a class has been registered before. After
// an earlier KvRegisterEditorClass call, the class named there goes through the registration once
// more.
void KvRegisterEditorClasses() {
  for (const auto& e : table()) e.second();
}

// Reads the table and not the registry, so the answer is the same before and after registration.
// The result is a new list in table order, from TcxTextEditProperties to TdxDBSparklineEdit, and
// each name in it is accepted by KvRegisterEditorClass.
QStringList KvEditorClassNames() {
  QStringList names;
  for (const auto& e : table()) names.append(e.first);
  return names;
}
