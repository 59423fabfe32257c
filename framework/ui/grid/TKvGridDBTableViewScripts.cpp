// The runtime table view's script events: the page script's procedures
// named after the view, the double click and hyperlink cells, and the event
// boundary of the view.
#include "framework/ui/grid/TKvGridDBTableView.h"

#include "framework/core/KvScriptEventNames.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/core/xml/KvEditPropertiesXml.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvDBProviderFilters.h"
#include "framework/core/session/TUser.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "framework/ui/grid/KvGridSettings.h"
#include "framework/ui/grid/KvGridStyleOf.h"
#include "framework/ui/grid/KvGridViewRules.h"
#include "framework/ui/grid/TKvGridCustomizationForm.h"
#include "framework/ui/grid/TKvUIFileBrowserGridView.h"
#include "framework/ui/grid/TKvUIGridView.h"
#include "framework/ui/grid/KvGridChartDescription.h"
#include "framework/ui/pagelinks/KvOpenPageLink.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "framework/ui/views/TKvGridViewField.h"
#include "platform/base/KvColor.h"
#include "platform/base/KvKeys.h"
#include "platform/widgets/editors/KvOtherEditProperties.h"
#include "platform/widgets/editors/KvTextEditProperties.h"
#include "platform/widgets/grid/KvGridEditProperties.h"
#include "platform/widgets/grid/KvGridEditRegistry.h"
#include "platform/widgets/grid/KvGridEditorKindProperties.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvField.h"
#include "platform/base/KvUiService.h"
#include "platform/os/KvOs.h"
#include "platform/os/KvPostedEvent.h"
#include "platform/os/KvSettings.h"
#include "platform/os/KvWindowMessages.h"
#include "platform/widgets/bars/KvBarItem.h"
#include "platform/widgets/bars/KvPopupMenu.h"
#include "platform/widgets/grid/KvGridDataController.h"

#include <QtCore/QCollator>
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>

// ---- scripts ----------------------------------------------------------------

QObject* TKvGridDBTableView::ParentForm() const { return KvUiScripting::FormOf(this); }

// The script provider is looked up from the parent form on each call, so nothing is cached here.
// Without a provider no name counts as defined and the answer is false.
bool TKvGridDBTableView::ScriptDefines(const QString& name) const {
  IKvScriptingProvider* s = KvUiScripting::ProviderOf(ParentForm());
  return s && s->FindLocal(name);
}

// True means only that the procedure was found and called. Callers such as DoCellDblClick use this
// to tell an absent handler from one that ran. With byRef false the arguments stay exactly as they
// were passed in.
bool TKvGridDBTableView::CallScript(const QString& name, QVariantList& args, bool byRef) {
  IKvScriptingProvider* s = KvUiScripting::ProviderOf(ParentForm());
  if (!s || !s->FindLocal(name)) return false;
  if (byRef) {
    QVariant params(args);
    s->CallFunction1(name, params);
    // A script that leaves something other than a list in the variant loses its changes: args keep
    // their old values, so callers can still read the positions they filled.
    if (params.typeId() == QMetaType::QVariantList) args = params.toList();
  } else {
    s->CallFunction(name, QVariant(args));
  }
  return true;
}

QVariant TKvGridDBTableView::self() { return QVariant::fromValue<QObject*>(this); }

// Tells only that the form can carry a script. Whether a particular procedure exists is still
// decided in CallScript.
bool TKvGridDBTableView::scriptedForm() const {
  return qobject_cast<IKvScriptedObject*>(ParentForm()) != nullptr;
}

// Gives null for an unknown column and also once the view field has been deleted, because the map
// holds QPointers. Callers must check the result.
TKvGridViewField* TKvGridDBTableView::ViewFieldOf(const KvGridColumn* column) const {
  return m_viewFields.value(column).data();
}

// The script sees the key before the grid does and may leave it, replace it or set it to 0. A key
// without a virtual code skips the script, since a 0 sent out could not be told from a 0 meaning
// "taken".
void TKvGridDBTableView::keyPressEvent(QKeyEvent* e) {
  const QString name = objectName() + QStringLiteral("_OnKeyDown");
  const int vk = kvVirtualKeyFromQt(e->key(), e->modifiers());
  if (vk && ScriptDefines(name)) {
    QVariantList args{self(), vk, int(kvShiftStateFromQt(e->modifiers()))};
    CallScript(name, args, true);
    // A value that cannot be read as a number also becomes 0 here and so counts as taken.
    const int key = args.value(1).toInt();
    if (key == 0) {
      e->accept();  // the script took the key
      return;
    }
    if (key != vk) {
      bool keypad = false;
      const int qtKey = kvQtKeyFromVirtualKey(key, &keypad);
      // The replacement goes straight to the base class, so the script is not asked again about
      // its own key. The keypad flag is added separately because Qt marks numeric pad keys by
      // modifier, not by key code.
      QKeyEvent changed(e->type(), qtKey, e->modifiers() | (keypad ? Qt::KeypadModifier : Qt::NoModifier));
      KvGridTableView::keyPressEvent(&changed);
      return;
    }
  }
  KvGridTableView::keyPressEvent(e);
}

// An empty result means no complaint. The required flag comes from the provider's schema, not from
// the live data set, and a missing definition, provider, schema or field ends the check without an
// error.
QString TKvGridDBTableView::requiredValueError(int row, int column) {
  TKvUIGridView* d = Definition();
  if (!d || !kvGridRunsRequiredCheck(objectName(), d->CanValidate())) return {};
  KvGridDataController* c = controller();
  KvGridColumn* col = c->column(column);
  TKvCustomProvider* p = Provider();
  TKvDataSet* def = p ? p->SchemaDataSet() : nullptr;
  if (col->fieldName.isEmpty() || !def || !def->Fields()) return {};
  auto* f = qobject_cast<TKvField*>(def->Fields()->FindByName(col->fieldName));
  if (!f || !f->Required()) return {};
  bool readOnly = false;
  try {
    // If the read-only lookup throws, the value is not complained about.
    readOnly = d->IsReadOnlyField(col->fieldName);
  } catch (const std::exception&) {
    return {};
  }
  return kvGridRequiredValueError(true, readOnly, c->value(row, column),
                                  f->DisplayLabel().isEmpty() ? f->Name() : f->DisplayLabel());
}

// For a column of another kind the list stays as the caller filled it. For a token column it is
// replaced, even by an empty list when there is no data set or field.
void TKvGridDBTableView::tokenFilterValues(int column, QList<QPair<QString, QVariant>>& values) {
  auto* kind = dynamic_cast<KvGridEditorKindProperties*>(controller()->column(column)->properties.get());
  auto* token = kind ? qobject_cast<TdxTokenEditProperties*>(kind->settings()) : nullptr;
  if (!token) return;
  // Each token of the column's values once, as typed between the delimiters.
  KvDataSet* ds = controller()->dataSet();
  KvField* field = controller()->column(column)->field;
  QVariantList all;
  if (ds && field)
    for (int sr : ds->view()) all << ds->rowValue(sr, field);
  values.clear();
  const QString delimiter = token->m_EditValueDelimiter.isEmpty() ? QStringLiteral(";") : token->m_EditValueDelimiter;
  // With the delimiter ";", the cells "red;blue" and "blue" give the two tokens red and blue,
  // which the sort below turns into blue, red. Each token then serves as both caption and filter
  // value.
  QStringList tokens = kvGridTokenFilterValues(all, delimiter);
  // In the order every value list has.
  QCollator collator(QLocale(QLocale::Polish, QLocale::Poland));
  std::stable_sort(tokens.begin(), tokens.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  for (const QString& t : tokens) values.append({t, t});
}

void TKvGridDBTableView::wheelEvent(QWheelEvent* e) {
  // Outside grid mode the standard wheel moves the focus by one record.
  TKvUIGridView* d = Definition();
  // A purely horizontal wheel turn has a y delta of 0 and is left to the base class.
  if (d && !d->GridMode() && d->OptionsSelection()->UseStandardMouseWheel() && e->angleDelta().y() != 0) {
    const int row = focusedRow();
    // One event moves one record however large the delta is: from row 4, a delta of -120 leads to
    // row 5 and +120 to row 3.
    const int next = e->angleDelta().y() < 0 ? row + 1 : row - 1;
    if (next >= 0 && next < controller()->rowCount()) setFocusedCell(next, focusedColumn());
    // The event is accepted even at the first or last row, so a surrounding scroll area does not
    // start scrolling there.
    e->accept();
    return;
  }
  KvGridTableView::wheelEvent(e);
}

QVariant TKvGridDBTableView::editedColumnName() const {
  const int fc = focusedColumn();
  return fc >= 0 && fc < controller()->columnCount() ? QVariant(controller()->column(fc)->name) : QVariant();
}

// True tells the caller that the key is used up, false lets the editor have it. The first stage
// works with key codes, the second with the typed character. When the first stage takes or swaps
// the key, this call ends before the second.
bool TKvGridDBTableView::editorKey(QObject* target, QKeyEvent* e) {
  QObject* editorObject = editor();
  // Key down: the script may change the key (0 takes it).
  const QString down = objectName() + QStringLiteral("_OnEditKeyDown");
  const int vk = kvVirtualKeyFromQt(e->key(), e->modifiers());
  if (vk && ScriptDefines(down)) {
    QVariantList args{self(), editedColumnName(), QVariant::fromValue(editorObject), vk,
                      int(kvShiftStateFromQt(e->modifiers()))};
    CallScript(down, args, true);
    // The key is the fourth argument here, after the view, the column name and the editor; in
    // keyPressEvent it is the second.
    const int key = args.value(3).toInt();
    if (key == 0) return true;
    if (key != vk) {
      bool keypad = false;
      const int qtKey = kvQtKeyFromVirtualKey(key, &keypad);
      // A printable key types its character.
      QString text;
      // Qt letter codes are upper case, so Key_C gives "c" without Shift and "C" with it. Keys
      // outside these ranges, such as arrows, are sent with an empty text.
      if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || qtKey == Qt::Key_Space)
        text = (e->modifiers() & Qt::ShiftModifier) ? QString(QChar(qtKey)) : QString(QChar(qtKey)).toLower();
      QKeyEvent changed(QEvent::KeyPress, qtKey, e->modifiers() | (keypad ? Qt::KeypadModifier : Qt::NoModifier), text);
      QCoreApplication::sendEvent(target, &changed);
      return true;
    }
  }
  // Key press: the character typed; the script may change it (an empty text
  // takes the key).
  const QString press = objectName() + QStringLiteral("_OnEditKeyPress");
  const QString typed = e->text();
  // Backspace, Enter and similar keys carry control characters as text, which are not printable,
  // so they never reach the press script.
  if (typed.isEmpty() || !typed.at(0).isPrint() || !ScriptDefines(press)) return false;
  QVariantList args{self(), editedColumnName(), QVariant::fromValue(editorObject), typed.left(1)};
  CallScript(press, args, true);
  const QString now = args.value(3).toString();
  if (now.isEmpty()) return true;
  // Only the first character counts. For a typed "a", an answer of "abc" lets the original key
  // through, while "X" sends a new event with the text "X".
  if (now.at(0) == typed.at(0)) return false;
  QKeyEvent changed(QEvent::KeyPress, 0, e->modifiers(), QString(now.at(0)));
  QCoreApplication::sendEvent(target, &changed);
  return true;
}

// The style is both input and output: what the grid worked out so far goes in, and the script's
// choice is merged over it.
void TKvGridDBTableView::contentStyle(int row, int column, KvGridStyle& style) {
  if (!kvGridRunsEditingScripts(objectName())) return;
  const QString name = objectName() + QStringLiteral("_OnGetContentStyle");
  if (!ScriptDefines(name)) return;
  // The cell's style so far goes to the script as a style object.
  if (!m_scriptStyle) m_scriptStyle = std::make_unique<TKvStyle>();
  // One style object serves all cells, so the assigned values are reset first. Otherwise a colour
  // set for the previous cell would carry over to a cell that has none.
  m_scriptStyle->SetAssignedValues({});
  if (style.color) m_scriptStyle->SetColor(kvColorFromQColor(*style.color));
  if (style.textColor) m_scriptStyle->SetTextColor(kvColorFromQColor(*style.textColor));
  KvGridDataController* c = controller();
  // A row that is out of range or not a data row is passed as a Null record.
  const QVariant record = row >= 0 && row < c->rowCount() && c->isDataRow(row) ? c->recordId(row) : QVariant();
  const QVariant columnName = column >= 0 && column < c->columnCount() ? QVariant(c->column(column)->name) : QVariant();
  QVariantList args{self(), record, columnName, QVariant::fromValue<QObject*>(m_scriptStyle.get())};
  CallScript(name, args, true);
  // The script may change the object it was given or put another one in its place. If the argument
  // holds no object afterwards, the style stays as it was.
  if (QObject* chosen = args.value(3).value<QObject*>()) style = style.merged(kvGridStyleOfObject(chosen));
}

// An editable grid starts editing and stops there; otherwise the script runs, and after it the
// definition's page link may open. A double click outside the data rows skips the first two steps
// and goes straight to the link.
void TKvGridDBTableView::DoCellDblClick(int row, int column) {
  KvGridDataController* c = controller();
  TKvUIGridView* d = Definition();
  TKvCustomProvider* p = Provider();
  bool handled = false;
  if (row >= 0 && row < c->rowCount() && c->isDataRow(row)) {
    if (options().editing && p && isDataSetModifiable() && !(d && d->ReadOnly())) {
      // An editable grid edits the record and opens nothing.
      p->Edit();
      return;
    }
    const int focused = column >= 0 ? column : focusedColumn();
    KvGridColumn* col = focused >= 0 && focused < c->columnCount() ? c->column(focused) : nullptr;
    // A column with a field gets only its own procedure: view "gv" and field "NAME" lead to
    // gv_NAME_OnDblClick. Its arguments go by value, so it cannot hold back the page link. The
    // view-wide procedure can, by setting its second argument to true.
    if (scriptedForm() && col && !col->fieldName.isEmpty()) {
      QVariantList args{self()};
      CallScript(QStringLiteral("%1_%2_OnDblClick").arg(objectName(), col->fieldName), args, false);
    } else if (scriptedForm()) {
      QVariantList args{self(), false};
      if (CallScript(objectName() + QStringLiteral("_OnDblClick"), args, true)) handled = args.value(1).toBool();
    }
  }
  if (!d || handled) return;
  TKvCustomPageLink* link = d->OptionsBehavior()->DblClickPageLink();
  if (!link) return;
  auto* form = qobject_cast<QWidget*>(ParentForm());
  link->SetSourceForm(form);
  kvPostOpenPageLink(link, p, form);
}

// The targets are tried in a fixed order and the first that applies wins: the view field's page
// link, then the file of a file list, then the editor's own OnStartClick.
void TKvGridDBTableView::DoHyperlinkClick(int row, int column) {
  KvGridDataController* c = controller();
  if (row < 0 || column < 0 || column >= c->columnCount() || !c->isDataRow(row)) return;
  KvGridColumn* col = c->column(column);
  auto* props = dynamic_cast<KvGridHyperLinkEditProperties*>(col->properties.get());
  // The class name is compared exactly, because the C++ type alone does not prove that the column
  // is a hyperlink column.
  if (!props || props->className() != QStringLiteral("TcxHyperLinkEditProperties") || col->fieldName.isEmpty()) return;
  TKvGridViewField* vf = ViewFieldOf(col);
  if (vf && vf->PageLink()) {
    // The script may hand over the commands the page runs after opening.
    QVariantList args{self(), QVariant::fromValue<QObject*>(vf), 0};
    if (kvGridRunsEditingScripts(objectName())) CallScript(objectName() + QStringLiteral("_OnGetCommandList"), args, true);
    auto* form = qobject_cast<QWidget*>(ParentForm());
    // Without a provider the page is opened from the grid's data set instead.
    if (TKvCustomProvider* p = Provider()) vf->PageLink()->OpenPage(p, form);
    else vf->PageLink()->OpenPageForDataSet(c->dataSet(), form);
    return;
  }
  if (auto* files = qobject_cast<TKvUIFileBrowserGridView*>(Definition())) {
    // A file list writes the record's file to the temporary folder and opens it.
    Q_UNUSED(files);
    // writeFile receives the data set and no row, so the clicked row has to be focused first.
    if (focusedRow() != row) setFocusedCell(row, column);
    const QString path = KvGridFileList::writeFile(c->dataSet(), kvPrivateTempFolder());
    if (!path.isEmpty()) KvUiService::instance().openWithDesktop(path);
    return;
  }
  if (props->OnStartClick) props->OnStartClick(c->displayText(row, column));
}

void TKvGridDBTableView::focusedRowChanged(int row) {
  KvGridDataController* c = controller();
  const QVariant record = row >= 0 && row < c->rowCount() && c->isDataRow(row) ? c->recordId(row) : QVariant();
  // The first call has no earlier record and reports the current one twice: starting on record 7
  // gives 7 and 7, moving on to 9 gives 7 and 9.
  const QVariant previous = m_hasLastFocused ? m_lastFocusedRecord : record;
  // Remembered before the early returns below, so the next call reports the right previous record
  // even if no script ran for this one.
  m_lastFocusedRecord = record;
  m_hasLastFocused = true;
  if (!kvGridRunsFocusedRecordScript(objectName())) return;
  if (KvDataSet* ds = c->dataSet()) {
    if (ds->state() == dsInactive) return;
    // While a record is being inserted, the editor opens in the first visible column before the
    // script is called.
    if (ds->state() == dsInsert) {
      for (int col : columnOrder())
        if (c->column(col)->visible) {
          startEditing(row, col);
          break;
        }
    }
  }
  QVariantList args{self(), previous, record, inNewItemRow()};
  CallScript(objectName() + QStringLiteral("_OnFocusedRecordChanged"), args, false);
  // Tested after the script, which may have changed what can be edited. An editor left open in a
  // cell that is now locked is cancelled.
  if (isEditing() && !IsItemEditable(row, focusedColumn())) cancelEditing();
}

void TKvGridDBTableView::newItemRowFocusedByUser() {
  // The new record has no key yet: the script gets Null for it and the flag.
  const QVariant previous = m_hasLastFocused ? m_lastFocusedRecord : QVariant();
  // The remembered record is not replaced here, so the next focusedRowChanged still reports the
  // last stored record as the previous one.
  if (!kvGridRunsFocusedRecordScript(objectName())) return;
  QVariantList args{self(), previous, QVariant(), true};
  CallScript(objectName() + QStringLiteral("_OnFocusedRecordChanged"), args, false);
}

void TKvGridDBTableView::selectionChangedByUser() {
  // The view goes to a procedure that declares a parameter for it; one that
  // declares none is called without.
  IKvScriptingProvider* s = KvUiScripting::ProviderOf(ParentForm());
  // CallScript is not used because the argument list depends on the declaration, and ParamCount is
  // asked only once the procedure is known to exist.
  const QString name = KvScriptEventName::element(objectName(), QStringLiteral("SelectionChanged"));
  if (!s || !s->FindLocal(name)) return;
  QVariantList args;
  if (s->ParamCount(name) != 0) args << self();
  s->CallFunction(name, args);
}

namespace {

// Runs an event handler; a data error it raises is shown instead of leaving
// through the event loop.
bool kvGuardedEvent(const std::function<bool()>& handler) {
  // The abort is caught ahead of the general case so that it shows no message. After either one
  // the event counts as handled, so Qt does not pass it on to the parent widget.
  try {
    return handler();
  } catch (const EKvAbort&) {
    // Refused by the data set, which has told the user why (or was told no).
  } catch (const std::exception& e) {
    KvUiService::instance().showError(QString::fromUtf8(e.what()));
  }
  return true;
}

}  // namespace

bool TKvGridDBTableView::event(QEvent* e) {
  return kvGuardedEvent([&] {
    // A request to open the editor in the first visible column. One meant for another object is
    // swallowed without effect.
    if (e->type() == WM_KV_SHOW_FIRST_EDITOR) {
      auto* pe = static_cast<KvPostedEvent*>(e);
      if (pe->wObject() == this) {
        for (int col : columnOrder())
          if (controller()->column(col)->visible) {
            // With no focused row (-1) the editor opens in row 0.
            startEditing(std::max(0, focusedRow()), col);
            break;
          }
      }
      return true;
    }
    return KvGridTableView::event(e);
  });
}

// Qt delivers the viewport's mouse and paint events here and not through event(), so both entry
// points need the guard.
bool TKvGridDBTableView::viewportEvent(QEvent* e) {
  return kvGuardedEvent([&] { return KvGridTableView::viewportEvent(e); });
}
