/*
 * Shows a row of a list dataset by its text while the edit value is that row's key. The settings
 * point a lookup index at the dataset, and the editor asks that index both ways: key to text when
 * showing, text to key when reading the control. The drop-down list reads the same index, but with
 * a row count taken at its last reload, so it is refilled just before it opens. In pick mode typed
 * text waits in typedPending_ until Enter, the end of editing or a choice from the list; otherwise
 * each typed change goes to ControlEdited at once.
 */
#include "platform/widgets/editors/KvLookupEdits.h"

#include "platform/base/KvError.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvField.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QMetaProperty>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

namespace {

bool isEmptyValue(const QVariant& v) { return !v.isValid() || kvIsNull(v); }

// A combo box that asks before its list drops down.
class KvLookupCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // Answering false refuses the drop-down: showPopup returns before it sets popupShown, which is
  // how DropDown() comes to report false.
  std::function<bool()> beforePopup;
  // A drop-down window of the editor's own instead of the list; true when shown.
  std::function<bool()> ownPopup;
  std::function<void()> ownHide;
  bool popupShown = false;
  void showPopup() override {
    if (beforePopup && !beforePopup()) return;
    // Set before the window opens, so DroppedDown() already answers true while ownPopup runs.
    popupShown = true;
    if (ownPopup && ownPopup()) return;
    QComboBox::showPopup();
  }
  void hidePopup() override {
    // The flag is cleared before ownHide runs, so a hidePopup called again from inside it does not
    // hide the own window twice. A hidePopup with nothing open skips ownHide as well.
    const bool wasShown = popupShown;
    popupShown = false;
    if (ownHide && wasShown) ownHide();
    QComboBox::hidePopup();
  }
};

}  // namespace

// The list rows straight from the lookup index: no item per row is made.
class KvLookupListModel : public QAbstractListModel {
 public:
  KvLookupListModel(TcxCustomLookupComboBox* owner, QObject* parent) : QAbstractListModel(parent), owner_(owner) {}
  // The count is a snapshot: rows added to the dataset later stay out of the list until the next
  // Reload. The reset pair makes the views drop what they knew of the old rows.
  void Reload() {
    beginResetModel();
    count_ = owner_->LookupProperties()->LookupIndex().Count();
    endResetModel();
  }
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : count_; }
  QVariant data(const QModelIndex& index, int role) const override {
    // EditRole must be served too, because QCompleter matches on that role by default and would
    // find no texts without it.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    return owner_->LookupProperties()->LookupIndex().TextAt(index.row());
  }

 private:
  TcxCustomLookupComboBox* owner_;
  int count_ = 0;
};

void TcxLookupComboBoxColumn::AssignTo(TPersistent* dest) const {
  auto* d = qobject_cast<TcxLookupComboBoxColumn*>(dest);
  // The lines below use d unchecked, so they rely on RaiseAssignError not returning.
  if (!d) RaiseAssignError(this, dest);
  d->m_Caption = m_Caption;
  d->m_FieldName = m_FieldName;
  d->m_Width = m_Width;
}

// ---- settings ----------------------------------------------------------------------

TcxLookupComboBoxProperties::TcxLookupComboBoxProperties(QObject* owner)
    : TcxCustomDropDownEditProperties(owner), columns_(KvEditItemCollection::Of<TcxLookupComboBoxColumn>(this)) {
  // Key names, columns or the list field may have changed, so the index is pointed anew. rebind
  // emits nothing and so cannot loop back here.
  connect(this, &TcxCustomEditProperties::Changed, this, &TcxLookupComboBoxProperties::rebind);
}

void TcxLookupComboBoxProperties::SetListSource(KvDataSource* source) {
  if (listSource_ == source) return;
  listSource_ = source;
  // Runs before the signals, so that listeners already look up in the new source's rows.
  rebind();
  emit ListSourceChanged();
  emit Changed();
}

KvDataSet* TcxLookupComboBoxProperties::ListDataSet() const { return listSource_ ? listSource_->dataSet() : nullptr; }

// With ListFieldIndex 5 and two columns, column 0 is used. With no columns, ListFieldNames
// "Name;Code" gives "Name"; if that is empty, KeyFieldNames "Id;Sub" gives "Id".
QString TcxLookupComboBoxProperties::ListFieldName() const {
  if (m_ListFieldIndex >= 0 && m_ListFieldIndex < columns_->Count())
    return static_cast<TcxLookupComboBoxColumn*>(columns_->Items(m_ListFieldIndex))->m_FieldName;
  if (columns_->Count() > 0) return static_cast<TcxLookupComboBoxColumn*>(columns_->Items(0))->m_FieldName;
  const QString first = m_ListFieldNames.section(QLatin1Char(';'), 0, 0).trimmed();
  return first.isEmpty() ? m_KeyFieldNames.section(QLatin1Char(';'), 0, 0).trimmed() : first;
}

void TcxLookupComboBoxProperties::rebind() { index_.SetSource(ListDataSet(), m_KeyFieldNames, ListFieldName()); }

KvLookupIndex& TcxLookupComboBoxProperties::LookupIndex() {
  // The source can switch to another dataset without Changed being emitted here, so the dataset is
  // compared at each use.
  if (index_.DataSet() != ListDataSet()) rebind();
  return index_;
}

QString TcxLookupComboBoxProperties::GetDisplayText(const QVariant& value) const {
  if (isEmptyValue(value)) return QString();
  KvLookupIndex& index = const_cast<TcxLookupComboBoxProperties*>(this)->LookupIndex();
  const int row = index.IndexOfKey(value);
  if (row >= 0) return index.TextAt(row);
  // A typed value of pick mode names no row: it is its own text.
  if (value.metaType().id() == QMetaType::QString && ShowsUnknownKeyAsText()) return value.toString();
  return QString();
}

KvField* TcxLookupComboBoxProperties::SingleKeyField() const {
  // Empty parts are skipped, so "Id;" still counts as one name, while "Id;Sub" gives nullptr.
  const QStringList names = m_KeyFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  KvDataSet* ds = ListDataSet();
  if (names.size() != 1 || !ds) return nullptr;
  return ds->findField(names.first().trimmed());
}

bool TcxLookupComboBoxProperties::IsPickMode() const {
  if (m_DropDownListStyle != KvEd::lsEditList) return false;
  const KvField* key = SingleKeyField();
  return key && key->fieldName().compare(ListFieldName(), Qt::CaseInsensitive) == 0;
}

// ---- editor ------------------------------------------------------------------------

TcxCustomLookupComboBox::TcxCustomLookupComboBox(QObject* owner) : TcxCustomComboBox(owner) {}

// The cast is unchecked: whatever a derived editor passes to Init must be a
// TcxLookupComboBoxProperties or derive from it.
TcxLookupComboBoxProperties* TcxCustomLookupComboBox::LookupProperties() const {
  return static_cast<TcxLookupComboBoxProperties*>(Properties());
}

QWidget* TcxCustomLookupComboBox::CreateControl() {
  auto* combo = new KvLookupCombo(this);
  // By default an editable QComboBox adds the typed text to its model on Enter.
  combo->setInsertPolicy(QComboBox::NoInsert);
  // Must come before the lineEdit() calls below, since a combo box that is not editable has no
  // line edit.
  combo->setEditable(true);
  model_ = new KvLookupListModel(this, combo);
  combo->setModel(model_);
  // Long lists: rows of one height, and no width taken from every row.
  if (auto* list = qobject_cast<QListView*>(combo->view())) list->setUniformItemSizes(true);
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(10);
  // The order matters. InitPopup may refresh the dataset or change the value, so the value is read
  // and the list filled after it. The refill resets the model and with it the current row, so
  // index and text are set again, with the combo's signals blocked to keep this from looking like
  // a user's choice.
  combo->beforePopup = [this] {
    if (!LookupProperties()->CanModify()) return false;
    InitPopup();
    const QVariant v = EditValue();
    const QSignalBlocker block(ComboBox());
    FillItems();
    ComboBox()->setCurrentIndex(IndexOfValue(v));
    ComboBox()->setEditText(LookupProperties()->GetDisplayText(v));
    return true;
  };
  combo->ownPopup = [this] { return ShowDropDownWindow(); };
  combo->ownHide = [this] { HideDropDownWindow(); };
  // activated comes from a user's choice, not from setCurrentIndex. The choice replaces unfinished
  // typing, so the flag is dropped first and editingFinished has nothing left to commit.
  connect(combo, &QComboBox::activated, this, [this] {
    typedPending_ = false;
    ControlEdited();
  });
  // textEdited is not emitted for setEditText, so showing a value does not come back as typing.
  connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this] {
    if (LookupProperties()->IsPickMode()) typedPending_ = true;
    else ControlEdited();
  });
  connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this] { CommitPendingInput(); });
  combo->lineEdit()->installEventFilter(this);
  return combo;
}

void TcxCustomLookupComboBox::ApplyControlProperties() {
  auto* p = LookupProperties();
  QComboBox* combo = ComboBox();
  combo->setMaxVisibleItems(qMax(1, p->m_DropDownRows));
  combo->lineEdit()->setReadOnly(p->m_DropDownListStyle == KvEd::lsFixedList);
  if (p->m_IncrementalFiltering || p->m_IncrementalSearch) {
    auto* completer = new QCompleter(combo->model(), combo);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Filtering wins when both options are on: "nan" then finds "Banana", while search alone needs
    // the start, such as "Ban".
    completer->setFilterMode(p->m_IncrementalFiltering ? Qt::MatchContains : Qt::MatchStartsWith);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    combo->setCompleter(completer);
  } else {
    combo->setCompleter(nullptr);
  }
}

void TcxCustomLookupComboBox::CommitPendingInput() {
  if (!typedPending_) return;
  // Cleared before ControlEdited, so that an editingFinished raised during it does not commit a
  // second time.
  typedPending_ = false;
  ControlEdited();
}

bool TcxCustomLookupComboBox::eventFilter(QObject* watched, QEvent* event) {
  // Enter ends the typing before a host (a grid cell, a form) acts on it.
  if ((watched == ComboBox() || watched == ComboBox()->lineEdit()) && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) CommitPendingInput();
  }
  // The base sees the event after a pending text is committed and before the text is refreshed.
  // The refresh is skipped for focus moves caused by a popup, and while typing is pending, since
  // it would overwrite the unfinished text.
  const bool taken = TcxCustomComboBox::eventFilter(watched, event);
  // Gaining or losing the focus may change the text shown for the value.
  if (watched == ComboBox() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && !typedPending_)
    showText(EditValue());
  return taken;
}

QString TcxCustomLookupComboBox::UnfocusedText(const QVariant& value) const {
  return LookupProperties()->GetDisplayText(value);
}

bool TcxCustomLookupComboBox::hasFocusWithin() const {
  return ComboBox()->hasFocus() || ComboBox()->lineEdit()->hasFocus();
}

void TcxCustomLookupComboBox::showText(const QVariant& value) {
  QString text;
  try {
    text = hasFocusWithin() ? LookupProperties()->GetDisplayText(value) : UnfocusedText(value);
  } catch (const EKvError&) {
    // A key of the wrong shape shows nothing (its error comes with a write).
  }
  // Setting an equal text would still move the cursor to the end and drop the selection.
  if (ComboBox()->currentText() == text) return;
  const QSignalBlocker block(ComboBox());
  ComboBox()->setEditText(text);
}

void TcxCustomLookupComboBox::InitPopup() {
  if (LookupProperties()->OnInitPopup) LookupProperties()->OnInitPopup(this);
}

// popupShown tells whether beforePopup let the list open. The cast needs the control to be the
// KvLookupCombo made in CreateControl.
bool TcxCustomLookupComboBox::DropDown() {
  auto* combo = static_cast<KvLookupCombo*>(ComboBox());
  combo->showPopup();
  return combo->popupShown;
}

bool TcxCustomLookupComboBox::DroppedDown() const { return static_cast<KvLookupCombo*>(ComboBox())->popupShown; }

void TcxCustomLookupComboBox::CloseUp() { ComboBox()->hidePopup(); }

// Resets just the flag: the window is already gone, so HideDropDownWindow need not run.
void TcxCustomLookupComboBox::DropDownWindowClosed() { static_cast<KvLookupCombo*>(ComboBox())->popupShown = false; }

void TcxCustomLookupComboBox::FillItems() {
  if (model_) model_->Reload();
}

QVariant TcxCustomLookupComboBox::ItemValue(int index) const { return LookupProperties()->LookupIndex().KeyAt(index); }

int TcxCustomLookupComboBox::IndexOfValue(const QVariant& value) const {
  if (isEmptyValue(value) || ComboBox()->count() == 0) return -1;
  const int i = LookupProperties()->LookupIndex().IndexOfKey(value);
  // The index may have grown since the last Reload: a key found at row 12 while the combo holds 10
  // rows gives -1. A key not found is -1 already and passes through.
  return i < ComboBox()->count() ? i : -1;
}

void TcxCustomLookupComboBox::ShowValue(const QVariant& value) {
  typedPending_ = false;
  const QSignalBlocker block(ComboBox());
  // setCurrentIndex replaces the edit text as well, so the display text has to be set after it.
  ComboBox()->setCurrentIndex(IndexOfValue(value));
  ComboBox()->setEditText(hasFocusWithin() ? LookupProperties()->GetDisplayText(value) : UnfocusedText(value));
}

QVariant TcxCustomLookupComboBox::ControlValue() const {
  QComboBox* combo = ComboBox();
  const QString text = combo->currentText();
  if (text.isEmpty()) return kvNull();
  const int i = combo->currentIndex();
  // The current row is tried before any search by text, because texts may repeat: with two rows
  // "Smith", keys 3 and 8, choosing the second gives 8, where a search would give 3.
  if (i >= 0 && combo->itemText(i) == text) return ItemValue(i);
  if (LookupProperties()->IsPickMode()) {
    // The row whose text is exactly the typed text, else the text itself.
    const QVariant key = LookupProperties()->LookupIndex().KeyOfText(text, Qt::CaseSensitive);
    return key.isValid() ? key : QVariant(text);
  }
  const QVariant key = LookupProperties()->LookupIndex().KeyOfText(text);
  // A text that names no row keeps the value (the list takes no free text).
  return key.isValid() ? key : EditValue();
}

TcxLookupComboBox::TcxLookupComboBox(QObject* owner) : TcxCustomLookupComboBox(owner) {
  Init(new TcxLookupComboBoxProperties);
}

// The base constructor has already run Init, so the settings exist when the data binding is set
// up.
TcxDBLookupComboBox::TcxDBLookupComboBox(QObject* owner) : TcxLookupComboBox(owner) { InitDataBinding(); }
