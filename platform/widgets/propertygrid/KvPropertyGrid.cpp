/*
 * Joins a two-column tree view to its row model and its editor delegate, and passes the callers'
 * requests on to the model. Moving the current row drives the editing: the editor of the row left
 * is written and closed, then the new row's value cell is opened. A model reset is reported as a
 * change of both the inspected objects and the focused row, because resetting the selection sends
 * no currentChanged.
 */
#include "platform/widgets/propertygrid/KvPropertyGrid.h"

#include "platform/widgets/propertygrid/KvPropertyGridDelegate.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>

KvPropertyGrid::KvPropertyGrid(QWidget* parent) : QTreeView(parent) {
  model_ = new KvPropertyGridModel(this);
  delegate_ = new KvPropertyGridDelegate(model_, this);
  setModel(model_);
  setItemDelegate(delegate_);
  setUniformRowHeights(true);
  setAlternatingRowColors(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setRootIsDecorated(true);
  setIndentation(12);
  header()->setStretchLastSection(true);
  header()->setSectionResizeMode(0, QHeaderView::Interactive);
  header()->hide();
  SetNameColumnWidth(143);
  connect(model_, &KvPropertyGridModel::ValueChanged, this, &KvPropertyGrid::PropertyChanged);
  // Connected after setModel, so the view has handled the reset and dropped its current index
  // before these signals go out.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    emit InspectedChanged();
    emit FocusedRowChanged();
  });
}

KvPropertyGrid::~KvPropertyGrid() = default;

void KvPropertyGrid::SetShownObject(QObject* object) {
  SetShownObjects(object ? QList<QObject*>{object} : QList<QObject*>{});
}

void KvPropertyGrid::SetShownObjects(const QList<QObject*>& objects) {
  // The same objects are only re-read, which keeps expanded rows and the focus. An empty list must
  // not take this way: the model's list is also empty while fixed rows show, and those still have
  // to be cleared.
  if (objects == model_->Objects() && !objects.isEmpty()) {
    RefreshRows();
    return;
  }
  model_->SetObjects(objects);
}

QObject* KvPropertyGrid::ShownObject() const {
  const QList<QObject*> o = model_->Objects();
  return o.isEmpty() ? nullptr : o.first();
}

void KvPropertyGrid::SetFixedRows(const QList<KvFixedRowDef>& rows) { model_->SetFixedRows(rows); }
void KvPropertyGrid::SetPropertyFilter(KvPropertyFilter filter) { model_->SetFilter(std::move(filter)); }
void KvPropertyGrid::Clear() { model_->Clear(); }

void KvPropertyGrid::ExpandAllRows() {
  // The build ends even when objects refer to each other, as a row that closes a cycle gets no
  // sub-rows.
  model_->BuildAll();
  expandAll();
}

void KvPropertyGrid::RefreshRows() { model_->RefreshValues(); }

void KvPropertyGrid::SetNameColumnWidth(int width) { header()->resizeSection(0, width); }

KvPropertyRow* KvPropertyGrid::FocusedRow() const { return KvPropertyGridModel::RowOf(currentIndex()); }

QString KvPropertyGrid::FocusedOwnerType() const {
  KvPropertyRow* r = FocusedRow();
  return r ? r->OwnerTypeName() : QString();
}

QString KvPropertyGrid::FocusedPropertyName() const {
  KvPropertyRow* r = FocusedRow();
  return r ? r->PropertyName() : QString();
}

// Looks up ever longer prefixes and expands each one but the last: {"Font", "Size"} expands Font,
// then selects Size. Rows expanded before a failed lookup stay expanded.
bool KvPropertyGrid::FocusRow(const QStringList& path) {
  QStringList upTo;
  for (const QString& p : path) {
    upTo << p;
    const QModelIndex at = model_->FindIndex(upTo);
    if (!at.isValid()) return false;
    if (upTo.size() < path.size()) expand(at);
  }
  setCurrentIndex(model_->FindIndex(path));
  return true;
}

void KvPropertyGrid::EditFocusedRow() {
  const QModelIndex at = currentIndex().siblingAtColumn(1);
  if (!at.isValid()) return;
  // An editor already open on this row only takes the focus, so text being typed is kept.
  if (KvInplaceEditor* editor = delegate_->OpenEditor(); editor && editor->Row() == KvPropertyGridModel::RowOf(at)) {
    editor->setFocus();
    return;
  }
  if (model_->flags(at).testFlag(Qt::ItemIsEditable)) edit(at, QAbstractItemView::AllEditTriggers, nullptr);
}

bool KvPropertyGrid::RevertFocusedRow() { return model_->RevertRow(FocusedRow()); }

void KvPropertyGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTreeView::currentChanged(current, previous);
  // The cells of one row share an internal pointer, so a move between name and value is no change
  // of row.
  if (current.internalPointer() == previous.internalPointer() && current.isValid() == previous.isValid()) return;
  // The editor of the row left is written and closed; the new row's value
  // editor opens, as an inspector does.
  if (KvInplaceEditor* editor = delegate_->OpenEditor(); editor && editor->Row() != KvPropertyGridModel::RowOf(current)) {
    // NoHint closes without writing, so a changed value has to be committed first.
    if (editor->Dirty()) emit delegate_->commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
  const QModelIndex value = current.siblingAtColumn(1);
  if (value.isValid() && model_->flags(value).testFlag(Qt::ItemIsEditable) && state() != EditingState)
    edit(value, QAbstractItemView::AllEditTriggers, nullptr);
  emit FocusedRowChanged();
}

void KvPropertyGrid::keyPressEvent(QKeyEvent* event) {
  // Only plain Ctrl+Z reverts, and the key is consumed even when the row has nothing to revert.
  if (event->key() == Qt::Key_Z && event->modifiers() == Qt::ControlModifier) {
    RevertFocusedRow();
    return;
  }
  QTreeView::keyPressEvent(event);
}

void KvPropertyGrid::contextMenuEvent(QContextMenuEvent* event) {
  // The menu acts on the row under the mouse, which need not be the focused one.
  KvPropertyRow* row = KvPropertyGridModel::RowOf(indexAt(event->pos()));
  if (!row) return;
  QMenu menu(this);
  QAction* revert = menu.addAction(QStringLiteral("Przywróć wartość domyślną"));
  revert->setEnabled(row->CanRevert());
  QAction* expandAction = menu.addAction(QStringLiteral("Rozwiń wszystko"));
  // A dismissed menu gives nullptr, which matches neither action.
  QAction* chosen = menu.exec(event->globalPos());
  if (chosen == revert) model_->RevertRow(row);
  else if (chosen == expandAction) ExpandAllRows();
}

void KvPropertyGrid::focusInEvent(QFocusEvent* event) {
  QTreeView::focusInEvent(event);
  emit FocusedRowChanged();
}

void KvPropertyGrid::focusOutEvent(QFocusEvent* event) {
  QTreeView::focusOutEvent(event);
}
