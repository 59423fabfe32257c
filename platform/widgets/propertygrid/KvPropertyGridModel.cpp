/*
 * Keeps the tree of rows behind the grid, made either from the inspected objects or from fixed
 * definitions, as setting one kind clears the other. Top rows are made on a rebuild and sub-rows
 * when first asked for. A model index carries the address of its row, and each row keeps its
 * parent and its position, so these must be set again whenever a level is made. Writing, running a
 * dialog and reverting follow one pattern: act on the row, show the text of an exception, then
 * refresh the values.
 */
#include "platform/widgets/propertygrid/KvPropertyGridModel.h"

#include "platform/base/KvErrorText.h"
#include "platform/base/KvUiService.h"

#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>

KvPropertyGridModel::KvPropertyGridModel(QObject* parent) : QAbstractItemModel(parent) {}

KvPropertyGridModel::~KvPropertyGridModel() {
  for (const auto& c : watches_) disconnect(c);
}

void KvPropertyGridModel::SetObjects(const QList<QObject*>& objects) {
  // The old watches go first, so an object inspected earlier cannot empty the grid when it is
  // destroyed later.
  for (const auto& c : watches_) disconnect(c);
  watches_.clear();
  objects_.clear();
  fixed_.clear();
  for (QObject* o : objects) {
    if (!o) continue;
    objects_ << QPointer<QObject>(o);
    // An inspected object that goes takes its rows with it.
    watches_ << connect(o, &QObject::destroyed, this, [this] { SetObjects({}); });
  }
  rebuild();
}

QList<QObject*> KvPropertyGridModel::Objects() const {
  QList<QObject*> r;
  // Objects that are gone are left out, so the list can be shorter than the one that was set.
  for (const auto& o : objects_)
    if (o) r << o.data();
  return r;
}

void KvPropertyGridModel::SetFixedRows(const QList<KvFixedRowDef>& rows) {
  for (const auto& c : watches_) disconnect(c);
  watches_.clear();
  objects_.clear();
  fixed_ = rows;
  rebuild();
}

void KvPropertyGridModel::SetFilter(KvPropertyFilter filter) {
  filter_ = std::move(filter);
  // Fixed rows are not filtered and need no rebuild; the filter is kept for the next objects.
  if (!objects_.isEmpty()) rebuild();
}

void KvPropertyGridModel::Clear() { SetObjects({}); }

void KvPropertyGridModel::rebuild() {
  // The old rows are destroyed inside the reset, which tells views to drop the indexes that point
  // to them.
  beginResetModel();
  rows_.clear();
  const QList<QObject*> objects = Objects();
  if (!objects.isEmpty()) {
    KvPropertyEditor::MakeEditors(objects, QString::fromLatin1(objects.first()->metaObject()->className()), filter_,
                                  rows_);
  } else {
    for (const KvFixedRowDef& s : fixed_) rows_.push_back(std::make_unique<KvFixedRow>(s));
  }
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    // A null parent marks a top row, and parent() relies on it.
    rows_[i]->parentRow = nullptr;
    rows_[i]->indexInParent = i;
  }
  endResetModel();
}

KvPropertyRow* KvPropertyGridModel::RowOf(const QModelIndex& index) {
  return index.isValid() ? static_cast<KvPropertyRow*>(index.internalPointer()) : nullptr;
}

QModelIndex KvPropertyGridModel::IndexOf(const KvPropertyRow* row, int column) const {
  if (!row) return {};
  return createIndex(row->indexInParent, column, const_cast<KvPropertyRow*>(row));
}

// Tells whether the row's value is an inspected object or already the value of a row above it.
// When A is inspected and its sub-object B has a property that leads back to A, that property gets
// no sub-rows; otherwise the tree would have no end.
bool KvPropertyGridModel::isCycle(KvPropertyRow* row) const {
  auto* editor = dynamic_cast<KvPropertyEditor*>(row);
  if (!editor) return false;
  const QList<QObject*> values = editor->ObjectValues();
  if (values.isEmpty()) return false;
  const QList<QObject*> top = Objects();
  for (QObject* v : values) {
    if (top.contains(v)) return true;
    for (KvPropertyRow* p = row->parentRow; p; p = p->parentRow)
      if (auto* pe = dynamic_cast<KvPropertyEditor*>(p); pe && pe->ObjectValues().contains(v)) return true;
  }
  return false;
}

void KvPropertyGridModel::ensureChildren(KvPropertyRow* row) const {
  if (!row || row->childrenBuilt) return;
  // Set before the checks, so a row that turns out to have no sub-rows is not examined again.
  row->childrenBuilt = true;
  if (!row->HasSubRows() || isCycle(row)) return;
  row->BuildSubRows(row->children);
  for (int i = 0; i < static_cast<int>(row->children.size()); ++i) {
    row->children[i]->parentRow = row;
    row->children[i]->indexInParent = i;
  }
}

QModelIndex KvPropertyGridModel::index(int row, int column, const QModelIndex& parent) const {
  if (column < 0 || column > 1 || row < 0) return {};
  if (!parent.isValid()) {
    if (row >= static_cast<int>(rows_.size())) return {};
    return createIndex(row, column, rows_[row].get());
  }
  KvPropertyRow* p = RowOf(parent);
  ensureChildren(p);
  if (row >= static_cast<int>(p->children.size())) return {};
  return createIndex(row, column, p->children[row].get());
}

QModelIndex KvPropertyGridModel::parent(const QModelIndex& child) const {
  KvPropertyRow* r = RowOf(child);
  if (!r || !r->parentRow) return {};
  // The parent index is always in column 0, in step with rowCount(), which gives children to that
  // column only.
  return createIndex(r->parentRow->indexInParent, 0, r->parentRow);
}

int KvPropertyGridModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(rows_.size());
  if (parent.column() != 0) return 0;
  KvPropertyRow* p = RowOf(parent);
  ensureChildren(p);
  return static_cast<int>(p->children.size());
}

int KvPropertyGridModel::columnCount(const QModelIndex&) const { return 2; }

bool KvPropertyGridModel::hasChildren(const QModelIndex& parent) const {
  if (!parent.isValid()) return !rows_.empty();
  if (parent.column() != 0) return false;
  KvPropertyRow* p = RowOf(parent);
  if (p->childrenBuilt) return !p->children.empty();
  // Answers without building the sub-rows, so drawing the expand mark stays cheap. Once they are
  // built the actual list decides, and it may be empty.
  return p->HasSubRows() && !isCycle(p);
}

QVariant KvPropertyGridModel::data(const QModelIndex& index, int role) const {
  KvPropertyRow* r = RowOf(index);
  if (!r) return {};
  switch (role) {
    case Qt::DisplayRole:
      return index.column() == 0 ? r->Caption() : r->DisplayText();
    case Qt::EditRole:
      return index.column() == 0 ? QVariant(r->Caption()) : r->EditValue();
    case Qt::ToolTipRole:
      return r->HelpText().isEmpty() ? QVariant() : QVariant(r->HelpText());
    case Qt::FontRole:
      if (r->IsCategory() || (index.column() == 1 && r->IsModifiedValue())) {
        QFont f = QApplication::font();
        f.setBold(true);
        return f;
      }
      return {};
    case Qt::ForegroundRole:
      // A read-only row with a dialog is not greyed, since the user can still open that dialog.
      if (!r->IsCategory() && r->IsReadOnly() && !r->HasDialog())
        return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
      return {};
    case Qt::BackgroundRole:
      if (r->IsCategory()) return QApplication::palette().brush(QPalette::Button);
      return {};
    case RowRole: return QVariant::fromValue(static_cast<void*>(r));
    case CategoryRole: return r->IsCategory();
    case ReadOnlyRole: return r->IsReadOnly();
    default: return {};
  }
}

Qt::ItemFlags KvPropertyGridModel::flags(const QModelIndex& index) const {
  KvPropertyRow* r = RowOf(index);
  if (!r) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A row that has only a dialog must count as editable too, because the "..." button lives in the
  // in-place editor.
  if (index.column() == 1 && (r->EditorKind() != KvRowEditorKind::None || r->HasDialog())) f |= Qt::ItemIsEditable;
  return f;
}

QVariant KvPropertyGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == 0 ? QStringLiteral("Właściwość") : QStringLiteral("Wartość");
}

bool KvPropertyGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || index.column() != 1) return false;
  return WriteRow(RowOf(index), value);
}

bool KvPropertyGridModel::WriteRow(KvPropertyRow* row, const QVariant& value) {
  if (!row) return false;
  bool ok = true;
  try {
    row->SetEditValue(value);
  } catch (const std::exception& e) {
    ok = false;
    KvUiService::instance().showError(kvErrorText(e));
  }
  // The refresh also runs after a failure, so the grid shows what the object really holds.
  RefreshValues();
  if (ok) emit ValueChanged(row);
  return ok;
}

bool KvPropertyGridModel::RunRowDialog(KvPropertyRow* row, QWidget* parent) {
  if (!row) return false;
  // Kept for comparison: a dialog that leaves the display text as it was is not announced as a
  // change. The result is still true then, since false means no row or an exception.
  const QString before = row->DisplayText();
  bool ok = true;
  try {
    row->RunDialog(parent);
  } catch (const std::exception& e) {
    ok = false;
    KvUiService::instance().showError(kvErrorText(e));
  }
  RefreshValues();
  if (ok && row->DisplayText() != before) emit ValueChanged(row);
  return ok;
}

bool KvPropertyGridModel::RevertRow(KvPropertyRow* row) {
  if (!row || !row->CanRevert()) return false;
  bool ok = true;
  try {
    row->Revert();
  } catch (const std::exception& e) {
    ok = false;
    KvUiService::instance().showError(kvErrorText(e));
  }
  RefreshValues();
  if (ok) emit ValueChanged(row);
  return ok;
}

void KvPropertyGridModel::refreshStale(KvPropertyRow* row, const QModelIndex& index) {
  // Sub-rows that were never built hold nothing out of date; they will be made from the current
  // value.
  if (!row->childrenBuilt) return;
  if (row->SubRowsStale()) {
    if (!row->children.empty()) {
      // The removal is announced while the old rows still exist, and they are destroyed only
      // between the two calls. Views need this order to give up their indexes.
      beginRemoveRows(index, 0, static_cast<int>(row->children.size()) - 1);
      row->children.clear();
      endRemoveRows();
    }
    row->childrenBuilt = false;
    // Sub-rows of the new value are made when the view asks again.
    std::vector<std::unique_ptr<KvPropertyRow>> fresh;
    // The new rows are built aside, because beginInsertRows() needs their number before they join
    // the tree: three rows are announced as 0 to 2.
    if (row->HasSubRows() && !isCycle(row)) row->BuildSubRows(fresh);
    // Set before the insertion is announced, so a view asking for the row count meanwhile gets 0
    // instead of building the sub-rows itself.
    row->childrenBuilt = true;
    if (!fresh.empty()) {
      beginInsertRows(index, 0, static_cast<int>(fresh.size()) - 1);
      row->children = std::move(fresh);
      for (int i = 0; i < static_cast<int>(row->children.size()); ++i) {
        row->children[i]->parentRow = row;
        row->children[i]->indexInParent = i;
      }
      endInsertRows();
    }
    return;
  }
  // Only a row that kept its own sub-rows needs a look further down; replaced ones have just been
  // made.
  for (auto& c : row->children) refreshStale(c.get(), IndexOf(c.get()));
}

void KvPropertyGridModel::RefreshValues() {
  // The structure is brought up to date first, so the ranges reported below cover only rows that
  // exist now.
  for (auto& r : rows_) refreshStale(r.get(), IndexOf(r.get()));
  if (!rows_.empty())
    emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, 1));
  // The view repaints the nested rows too; tell it about them as well.
  std::function<void(KvPropertyRow*)> walk = [&](KvPropertyRow* r) {
    // A reported range must lie under a single parent, so each level is announced separately.
    if (!r->children.empty())
      emit dataChanged(IndexOf(r->children.front().get()), IndexOf(r->children.back().get(), 1));
    for (auto& c : r->children) walk(c.get());
  };
  for (auto& r : rows_) walk(r.get());
}

void KvPropertyGridModel::buildAll(KvPropertyRow* row) {
  // Builds before descending, as the loop sees only sub-rows that exist. Rows that close a cycle
  // stay empty, which ends the recursion there.
  ensureChildren(row);
  for (auto& c : row->children) buildAll(c.get());
}

void KvPropertyGridModel::BuildAll() {
  for (auto& r : rows_) buildAll(r.get());
}

// Follows one caption per level and builds sub-rows on the way, so rows not yet expanded are found
// too. Among equal captions on a level the last one wins, and an empty path finds nothing.
KvPropertyRow* KvPropertyGridModel::FindRow(const QStringList& path) {
  const std::vector<std::unique_ptr<KvPropertyRow>>* level = &rows_;
  KvPropertyRow* found = nullptr;
  for (const QString& caption : path) {
    found = nullptr;
    for (const auto& r : *level)
      if (r->Caption() == caption) found = r.get();
    if (!found) return nullptr;
    ensureChildren(found);
    level = &found->children;
  }
  return found;
}

QModelIndex KvPropertyGridModel::FindIndex(const QStringList& path, int column) {
  return IndexOf(FindRow(path), column);
}

// Compares addresses only and does not read the given row, so a pointer to a row already destroyed
// may be asked about. Sub-rows not built yet are not built for the search.
bool KvPropertyGridModel::ContainsRow(const KvPropertyRow* row) const {
  std::function<bool(const std::vector<std::unique_ptr<KvPropertyRow>>&)> walk =
      [&](const std::vector<std::unique_ptr<KvPropertyRow>>& level) {
        for (const auto& r : level)
          if (r.get() == row || walk(r->children)) return true;
        return false;
      };
  return walk(rows_);
}
