/*
 * Turns the rows of a dataset into the rows of a grid. The view of the dataset is filtered,
 * searched and sorted into m_dataRows, then grouped and flattened into m_rows, which is what grid
 * row numbers index. Both hold store row numbers, so cell values are read from the dataset when
 * asked for and not copied. Notifications from the data link choose between a full rebuild, an
 * append and a single row refresh, by comparing the dataset with the view size and rows version
 * last seen. Focus and dataset cursor follow each other, with counters that stop them from chasing
 * in circles.
 */
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridEditProperties.h"

#include "platform/base/KvUiService.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvDataSetExpr.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvField.h"

#include <QtCore/QCollator>
#include <QtCore/QHash>
#include <QtCore/QLocale>

#include <algorithm>
#include <numeric>

// The grid's data link: every notification goes to the controller.
class KvGridDataLink : public KvDataLink {
 public:
  explicit KvGridDataLink(KvGridDataController* c) : m_c(c) { setVisualControl(true); }

 protected:
  void activeChanged() override { m_c->linkActiveChanged(); }
  void dataSetChanged() override { m_c->linkDataSetChanged(); }
  void dataSetScrolled(int) override { m_c->linkScrolled(); }
  void layoutChanged() override {
    // The columns cache field pointers, so they are looked up again before the rows are read
    // through them.
    m_c->bindColumns();
    m_c->linkDataSetChanged();
  }
  void recordChanged(KvField* f) override { m_c->linkRecordChanged(f); }
  void editingChanged() override { emit m_c->editingChanged(); }
  void updateData() override { emit m_c->updateDataRequested(); }

 private:
  KvGridDataController* m_c;
};

namespace {
QCollator& polishCollator() {
  // One collator serves both sorting and filter lists, so the two agree. Without numeric mode
  // digits compare as characters: "10" comes before "9".
  static QCollator c = [] {
    QCollator x{QLocale(QLocale::Polish, QLocale::Poland)};
    x.setCaseSensitivity(Qt::CaseInsensitive);
    x.setNumericMode(false);
    return x;
  }();
  return c;
}

bool isTextKind(KvStoreKind k) { return k == KvStoreKind::String; }
}  // namespace

KvGridDataController::KvGridDataController(QObject* parent) : QObject(parent), m_link(std::make_unique<KvGridDataLink>(this)) {}

KvGridDataController::~KvGridDataController() {
  // Leaving the data source tells nobody: the views are going too.
  blockSignals(true);
  // Blocked signals do not stop a plain callback, and a rebuild started by the link would still
  // call this one.
  OnBusy = nullptr;
  m_link->setDataSource(nullptr);
}

KvDataSource* KvGridDataController::dataSource() const { return m_link->dataSource(); }
KvDataSet* KvGridDataController::dataSet() const { return m_link->dataSet(); }

void KvGridDataController::setDataSource(KvDataSource* source) {
  if (source == m_link->dataSource()) return;
  m_link->setDataSource(source);
  // Binding comes first because filtering by find text and sorting in rebuild() read the column's
  // field, and a column without one takes no part.
  bindColumns();
  rebuild();
}

void KvGridDataController::setGridMode(bool on) {
  if (on == m_gridMode) return;
  m_gridMode = on;
  rebuild();
}

// --- columns -------------------------------------------------------------------

KvGridColumn* KvGridDataController::addColumn(const QString& name, const QString& fieldName) {
  m_columns.push_back(std::make_unique<KvGridColumn>(name, fieldName));
  // The column lives in its own allocation, so the returned pointer stays valid when m_columns
  // grows. It dies with removeColumn() or clearColumns().
  KvGridColumn* c = m_columns.back().get();
  if (KvDataSet* ds = dataSet()) c->field = ds->findField(fieldName);
  m_footerValid.clear();
  emit layoutChanged();
  return c;
}

void KvGridDataController::createDefaultColumns(const QString& namePrefix) {
  KvDataSet* ds = dataSet();
  if (!ds) return;
  for (KvField* f : ds->fields()) {
    if (!f->visible()) continue;
    KvGridColumn* c = addColumn(namePrefix + f->fieldName(), f->fieldName());
    // Eight pixels per character plus 8, kept within 40 to 300: a display width of 10 gives 88, 3
    // gives 32 and is raised to 40, 50 gives 408 and is cut to 300.
    c->width = std::clamp(f->displayWidth() * 8 + 8, 40, 300);
  }
}

void KvGridDataController::removeColumn(int index) {
  // This is a borrowed pointer into m_columns, so it is dropped before the column it names is
  // destroyed.
  if (m_columns[static_cast<size_t>(index)].get() == m_groupSortColumn) m_groupSortColumn = nullptr;
  m_columns.erase(m_columns.begin() + index);
  m_footerValid.clear();
  emit layoutChanged();
  // The removed column may have sorted the rows or matched the find text, so the row list is built
  // anew.
  rebuild();
}

void KvGridDataController::clearColumns() {
  m_groupSortColumn = nullptr;
  m_columns.clear();
  m_footerValid.clear();
  emit layoutChanged();
}

KvGridColumn* KvGridDataController::columnByName(const QString& name) const {
  for (const auto& c : m_columns)
    if (c->name.compare(name, Qt::CaseInsensitive) == 0) return c.get();
  return nullptr;
}

KvGridColumn* KvGridDataController::columnByField(const QString& fieldName) const {
  for (const auto& c : m_columns)
    if (c->fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return c.get();
  return nullptr;
}

int KvGridDataController::indexOf(const KvGridColumn* c) const {
  for (size_t i = 0; i < m_columns.size(); ++i)
    if (m_columns[i].get() == c) return static_cast<int>(i);
  return -1;
}

void KvGridDataController::bindColumns() {
  KvDataSet* ds = dataSet();
  for (const auto& c : m_columns) {
    c->field = ds ? ds->findField(c->fieldName) : nullptr;
    if (c->field) {
      const TFieldType t = c->field->dataType();
      const bool plain = !(t == ftMemo || t == ftWideMemo || t == ftBlob || t == ftGraphic || t == ftBytes ||
                           t == ftVarBytes || c->field->fieldKind() == fkLookup);
      // The flags can only be switched off here, so a column that was told not to filter, sort or
      // group keeps that whatever its field type.
      c->canFilter = c->canFilter && plain;
      c->canSort = c->canSort && plain;
      c->canGroup = c->canGroup && plain;
    }
  }
}

// --- rows ----------------------------------------------------------------------

int KvGridDataController::storeRow(int row) const {
  if (row < 0 || row >= rowCount()) return -1;
  const int r = m_rows[static_cast<size_t>(row)];
  // A negative entry in m_rows has no store row behind it; callers get -1 for it just as for a row
  // out of range.
  return r >= 0 ? r : -1;
}

// Builds the reverse of m_rows on first use after a change. With five store rows and m_rows {4,
// -1, 2} the result is {-1, -1, 2, -1, 0}. Whoever changes m_rows must clear m_rowOfValid, or
// lookups return old positions.
void KvGridDataController::storeIndex() const {
  if (m_rowOfValid) return;
  KvDataSet* ds = dataSet();
  m_rowOf.assign(ds ? static_cast<size_t>(ds->store().rowCount()) : 0, -1);
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i] >= 0 && static_cast<size_t>(m_rows[i]) < m_rowOf.size()) m_rowOf[static_cast<size_t>(m_rows[i])] = static_cast<int>(i);
  m_rowOfValid = true;
}

int KvGridDataController::rowOfStoreRow(int sr) const {
  if (sr < 0) return -1;
  storeIndex();
  // The store may have grown since the index was sized. One new build covers that; a number still
  // beyond the end is no store row.
  if (static_cast<size_t>(sr) >= m_rowOf.size()) {
    m_rowOfValid = false;
    storeIndex();
    if (static_cast<size_t>(sr) >= m_rowOf.size()) return -1;
  }
  return m_rowOf[static_cast<size_t>(sr)];
}

QVariant KvGridDataController::value(int row, int column) const {
  const int sr = storeRow(row);
  KvDataSet* ds = dataSet();
  const KvGridColumn* c = this->column(column);
  if (sr < 0 || !ds || !c->field) return kvNull();
  return ds->rowValue(sr, c->field);
}

QString KvGridDataController::displayText(int row, int column) const { return storeRowText(storeRow(row), this->column(column)); }

QString KvGridDataController::storeRowText(int sr, const KvGridColumn* c) const {
  KvDataSet* ds = dataSet();
  if (sr < 0 || !ds || !c->field) return {};
  // An editor kind that shows values its own way (lookups, image lists).
  if (c->properties && c->properties->ownsDisplayText(c->field)) return c->properties->displayText(ds->rowValue(sr, c->field));
  return ds->rowText(sr, c->field, true);
}

QString KvGridDataController::editText(int row, int column) const {
  const int sr = storeRow(row);
  KvDataSet* ds = dataSet();
  const KvGridColumn* c = this->column(column);
  if (sr < 0 || !ds || !c->field) return {};
  // Passing false asks for the text to edit instead of the text to show, and the editor kind's own
  // display text is not used here.
  return ds->rowText(sr, c->field, false);
}

bool KvGridDataController::isNull(int row, int column) const { return kvIsNull(value(row, column)); }

QVariant KvGridDataController::recordId(int row) const { return recordIdOfStoreRow(storeRow(row)); }

QVariant KvGridDataController::recordIdOfStoreRow(int sr) const {
  KvDataSet* ds = dataSet();
  // Without key fields there is no id. One key field gives its plain value, several give a list in
  // the order of the names, so the shape of an id depends on m_keyFieldNames.
  if (sr < 0 || !ds || m_keyFieldNames.trimmed().isEmpty()) return kvNull();
  const QList<KvField*> keys = ds->fieldsByNames(m_keyFieldNames);
  if (keys.size() == 1) return ds->rowValue(sr, keys.front());
  QVariantList l;
  for (KvField* k : keys) l << ds->rowValue(sr, k);
  return l;
}

bool KvGridDataController::canFetchMore() const {
  KvDataSet* ds = dataSet();
  return m_gridMode && ds && ds->active() && !ds->sourceEof();
}

void KvGridDataController::fetchMore() {
  KvDataSet* ds = dataSet();
  if (!canFetchMore()) return;
  // The view size before the fetch marks where the new rows begin.
  const int before = static_cast<int>(ds->view().size());
  ds->fetchNext();
  appendFetched(before);
}

void KvGridDataController::appendFetched(int viewFrom) {
  KvDataSet* ds = dataSet();
  const int now = static_cast<int>(ds->view().size());
  // The marks are updated before any return, so a later notification for the same rows does not
  // take them for new ones.
  m_seenViewSize = now;
  m_rowsVersion = ds->rowsVersion();
  if (now <= viewFrom) return;
  // New rows may simply go to the end only while the grid shows the dataset's rows in their own
  // order. An insert row, groups, a filter, a search or a sort can put them elsewhere.
  if (m_insertRow >= 0 || !showsDataSetRows()) {
    rebuild();
    return;
  }
  const int first = rowCount();
  for (int i = viewFrom; i < now; ++i) {
    const int sr = ds->view()[static_cast<size_t>(i)];
    // Without groups both lists take the same entries. If the view grows from 100 to 150 rows, the
    // signal below reports rows 100 to 149.
    m_dataRows.push_back(sr);
    m_rows.push_back(sr);
  }
  m_rowOfValid = false;
  m_footerValid.clear();
  emit rowsAppended(first, rowCount() - 1);
}

bool KvGridDataController::fetchAll() {
  KvDataSet* ds = dataSet();
  if (!ds || !ds->active() || ds->sourceEof()) return true;
  const int before = static_cast<int>(ds->view().size());
  // Even when the wait is broken off, the rows that did arrive are shown; the result only tells
  // whether the end was reached.
  const bool all = fetchRest();
  appendFetched(before);
  return all;
}

void KvGridDataController::requireAllRows() {
  // Callers run this before they change any sorting or filter state, so the exception leaves that
  // state as it was.
  if (!fetchAll()) throw EKvAbort();
}

bool KvGridDataController::fetchRest() {
  KvDataSet* ds = dataSet();
  if (!ds || !ds->active() || ds->sourceEof()) return true;
  // Waiting lets events through: work started meanwhile does not fetch again.
  if (m_fetchingRest) return false;
  m_fetchingRest = true;
  KvUiService& ui = KvUiService::instance();
  const int token = ui.waitBegin(QStringLiteral("Proszę czekać..."), true);
  // The destructor clears the flag and ends the wait on every way out, including an exception from
  // a fetch. A flag left set would make later calls return false while rows remain.
  struct End {
    KvGridDataController* c;
    int token;
    ~End() {
      c->m_fetchingRest = false;
      KvUiService::instance().waitEnd(token);
    }
  } end{this, token};
  constexpr int kBatch = 2000;
  while (!ds->sourceEof()) {
    // Checked before each batch. Rows of finished batches stay in the dataset when this gives up.
    if (ui.waitPump(token, 0)) return false;
    ds->fetchNext(kBatch);
  }
  return true;
}

bool KvGridDataController::showsDataSetRows() const {
  // In grid mode a callback that takes the filter or the sort order leaves nothing to do in
  // memory, so the dataset's own rows are still what the grid shows. A search in highlight mode
  // drops no rows and does not count either.
  const bool providerFilters = m_gridMode && OnGridFilterChanging;
  const bool providerSorts = m_gridMode && OnSortChanged;
  return m_groups.empty() && (m_filter.isEmpty() || !m_filterActive || providerFilters) &&
         (m_findText.isEmpty() || m_findMode == KvGridFindMode::Highlight) && (sortedColumns().isEmpty() || providerSorts);
}

bool KvGridDataController::needsAllRows() const {
  // Outside grid mode the whole set is held in memory from the start. The tests below name what
  // makes grid mode give up fetching in portions.
  if (!m_gridMode) return true;
  if (!groupingColumns().isEmpty() || hasFooter()) return true;
  if (!m_findText.isEmpty() && m_findMode == KvGridFindMode::Filter) return true;
  // The provider filters and sorts the rows it holds: all of them.
  if (!m_filter.isEmpty() && m_filterActive) return true;
  if (!sortedColumns().isEmpty()) return true;
  return false;
}

void KvGridDataController::rebuild() {
  if (OnBusy) OnBusy(true);
  // Read before the row list changes, since m_focused is only a position and would soon mean
  // another record.
  const int focusedStore = storeRow(m_focused);
  // The order is fixed: groups are ranges over the sorted data rows, and the flat list is made
  // from both.
  buildDataRows();
  buildGroups();
  buildFlatRows();
  m_rowOfValid = false;
  m_footerValid.clear();
  emit rowsReset();
  KvDataSet* ds = dataSet();
  if (ds && ds->active()) {
    // Cleared so that the sync below sees a change and emits focusedRowChanged even if the
    // position turns out the same.
    m_focused = -1;
    // Passing false keeps closed groups closed. If the cursor's record is not on show, or syncing
    // is on hold, focus goes to the record focused before, then to the first row.
    syncFocusFromCursor(false);
    if (m_focused < 0 && focusedStore >= 0) m_focused = rowOfStoreRow(focusedStore);
    if (m_focused < 0 && rowCount() > 0) m_focused = 0;
  } else {
    m_focused = -1;
  }
  if (OnBusy) OnBusy(false);
}

void KvGridDataController::buildDataRows() {
  m_dataRows.clear();
  m_insertRow = -1;
  KvDataSet* ds = dataSet();
  if (!ds || !ds->active()) {
    m_seenViewSize = 0;
    return;
  }
  // This calls fetchRest() and not fetchAll(), which would append the rows and could start another
  // rebuild from inside this one. If the fetch is broken off, the grid is built from what has
  // arrived.
  if (needsAllRows()) fetchRest();
  const std::vector<int>& view = ds->view();
  m_seenViewSize = static_cast<int>(view.size());
  m_rowsVersion = ds->rowsVersion();
  std::unique_ptr<KvDataSetExpr> expr;
  // In grid mode with a filter callback the text has been handed over, so it is not tested again
  // here.
  const bool memoryFilter = m_filterActive && !m_filter.isEmpty() && (!m_gridMode || !OnGridFilterChanging);
  if (memoryFilter) expr = kvCompileDataSetExpr(*ds, m_filter.toText(), {});
  const bool find = !m_findText.isEmpty() && m_findMode == KvGridFindMode::Filter;
  QStringList excluded;
  const QStringList terms = find ? findTerms(m_findText, &excluded) : QStringList();
  m_dataRows.reserve(view.size());
  for (int sr : view) {
    // The test has three outcomes. Only a definite true keeps the row; an unknown result drops it
    // as false does.
    if (expr && expr->test(sr) != std::optional<bool>(true)) continue;
    if (find && !storeRowMatchesFind(sr, terms, excluded)) continue;
    m_dataRows.push_back(sr);
  }
  // Sorting comes before the insert row is added, so a half-filled record is not moved about by
  // its values.
  sortDataRows();
  // The record being inserted, before the row it will precede (or last).
  m_insertRow = ds->insertingRow();
  if (m_insertRow >= 0) {
    const int at = ds->insertingAt();
    auto pos = m_dataRows.end();
    // The insert position counts in the view, so the record at that place is looked up in the
    // sorted list. With view {7, 3, 9}, position 1 and sorted rows {9, 3, 7} the new row goes
    // before 3. If a filter hid that record, it goes last.
    if (at >= 0 && at < static_cast<int>(view.size()))
      pos = std::find(m_dataRows.begin(), m_dataRows.end(), view[static_cast<size_t>(at)]);
    m_dataRows.insert(pos, m_insertRow);
  }
}

std::vector<int> KvGridDataController::ranks(int column) const {
  KvDataSet* ds = dataSet();
  const KvGridColumn* c = this->column(column);
  // Indexed by store row, so the sort can look ranks up directly. Equal values share a rank, and
  // rows outside m_dataRows keep 0.
  std::vector<int> rank(static_cast<size_t>(ds->store().rowCount()), 0);
  // Equal ranks for every row make an unbound column drop out of the sort.
  if (!c->field) return rank;
  const int col = c->field->storeColumn();
  // A field without a store column has no stored value to compare, so it is ranked by its display
  // text.
  const bool byText = c->sortByDisplayText || col < 0 || isTextKind(ds->store().kind(col));
  if (byText) {
    // Distinct texts ranked once by the Polish collation; Null ranks first.
    QHash<QString, int> ids;
    QStringList texts;
    std::vector<int> idOf(rank.size(), -1);
    for (int sr : m_dataRows) {
      QString t;
      if (c->sortByDisplayText || col < 0) {
        t = ds->rowText(sr, c->field, true);
      } else {
        // The row keeps id -1 and so ends at rank 0. Ranking by display text has no such test: the
        // text shown for a Null is ranked like any other.
        if (ds->store().isNull(sr, col)) continue;
        t = ds->store().stringAt(sr, col).toString();
      }
      auto it = ids.constFind(t);
      if (it == ids.constEnd()) {
        it = ids.insert(t, static_cast<int>(texts.size()));
        texts << t;
      }
      idOf[static_cast<size_t>(sr)] = *it;
    }
    std::vector<int> order(static_cast<size_t>(texts.size()));
    std::iota(order.begin(), order.end(), 0);
    QCollator& coll = polishCollator();
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      const int r = coll.compare(texts[a], texts[b]);
      // Texts that differ only in case compare equal in the collator. The plain comparison orders
      // them, so "ABC" and "abc" get two neighbouring ranks and the outcome does not depend on the
      // order of arrival.
      return r != 0 ? r < 0 : texts[a] < texts[b];
    });
    std::vector<int> pos(order.size());
    // Turns the sorted order into a rank for each text id. Texts {"b", "a"} give order {1, 0} and
    // ranks {2, 1}; counting from 1 leaves 0 for Null.
    for (size_t i = 0; i < order.size(); ++i) pos[static_cast<size_t>(order[i])] = static_cast<int>(i) + 1;
    for (int sr : m_dataRows) {
      const int id = idOf[static_cast<size_t>(sr)];
      rank[static_cast<size_t>(sr)] = id < 0 ? 0 : pos[static_cast<size_t>(id)];
    }
    return rank;
  }
  std::vector<int> order = m_dataRows;
  const KvRowStore& st = ds->store();
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return st.compare(col, a, b, false) < 0; });
  int r = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    // The rank rises only where neighbours differ: values 5, 5, 8 get 0, 0, 1.
    if (i > 0 && st.compare(col, order[i - 1], order[i], false) != 0) ++r;
    rank[static_cast<size_t>(order[i])] = r;
  }
  return rank;
}

void KvGridDataController::sortDataRows() {
  struct Key {
    std::vector<int> rank;
    bool desc;
  };
  std::vector<Key> keys;
  // Grouping columns come first, so the rows of one group lie next to each other, as groups
  // covering a range of rows need.
  for (KvGridColumn* c : groupingColumns())
    keys.push_back({ranks(indexOf(c)), c->sortOrder == KvGridSortOrder::Descending});
  // Once grouping sorts in memory, the remaining sort columns are applied here too, even if a
  // callback handles sorting.
  const bool memorySort = !m_gridMode || !OnSortChanged || !keys.empty();
  if (memorySort)
    for (KvGridColumn* c : sortedColumns())
      if (c->groupIndex < 0) keys.push_back({ranks(indexOf(c)), c->sortOrder == KvGridSortOrder::Descending});
  if (keys.empty()) return;
  // A stable sort keeps view order among equal rows. Descending turns the ranks around but not the
  // ties, so rows that ranked first as Null come last.
  std::stable_sort(m_dataRows.begin(), m_dataRows.end(), [&](int a, int b) {
    for (const Key& k : keys) {
      const int ra = k.rank[static_cast<size_t>(a)], rb = k.rank[static_cast<size_t>(b)];
      if (ra != rb) return k.desc ? ra > rb : ra < rb;
    }
    return false;
  });
}

// --- sorting -------------------------------------------------------------------------

QList<KvGridColumn*> KvGridDataController::sortedColumns() const {
  QList<KvGridColumn*> l;
  for (const auto& c : m_columns)
    if (c->sortOrder != KvGridSortOrder::None) l << c.get();
  // Columns with the same sortIndex stay in column order.
  std::stable_sort(l.begin(), l.end(), [](KvGridColumn* a, KvGridColumn* b) { return a->sortIndex < b->sortIndex; });
  return l;
}

void KvGridDataController::setSorting(KvGridColumn* c, KvGridSortOrder order, SortMode mode) {
  // Switching a sort off is allowed on any column, even one that may not be sorted.
  if (!c->canSort && order != KvGridSortOrder::None) return;
  // The provider sorts the rows it holds: every row comes first.
  if (m_gridMode && (order != KvGridSortOrder::None || sortedColumns().size() > 1)) requireAllRows();
  QList<KvGridColumn*> l = sortedColumns();
  if (mode == SortMode::Replace) {
    for (KvGridColumn* x : l)
      if (x != c && x->groupIndex < 0) {
        x->sortOrder = KvGridSortOrder::None;
        x->sortIndex = -1;
      }
    l = sortedColumns();
  }
  if (mode == SortMode::Remove) order = KvGridSortOrder::None;
  if (order == KvGridSortOrder::None) {
    l.removeAll(c);
    c->sortOrder = KvGridSortOrder::None;
    c->sortIndex = -1;
  } else {
    // A new column becomes the least significant key; one already in the list changes direction
    // and keeps its place.
    if (!l.contains(c)) l << c;
    c->sortOrder = order;
  }
  // Numbers the keys from 0 without gaps: taking the middle one out of 0, 1, 2 leaves 0, 1.
  for (int i = 0; i < l.size(); ++i) l[i]->sortIndex = i;
  emit layoutChanged();
  // Called before the rebuild, so the rows are read as the callback leaves them.
  if (m_gridMode && OnSortChanged) OnSortChanged(sortText());
  rebuild();
}

void KvGridDataController::clearSorting() {
  for (const auto& c : m_columns) {
    // This includes grouping columns, which setSorting() in replace mode leaves alone.
    c->sortOrder = KvGridSortOrder::None;
    c->sortIndex = -1;
  }
  emit layoutChanged();
  if (m_gridMode && OnSortChanged) OnSortChanged(QString());
  rebuild();
}

// Writes the keys from most to least significant, such as "NAME:A; CITY:D". A column without a
// field name is left out.
QString KvGridDataController::sortText() const {
  QString s;
  for (KvGridColumn* c : sortedColumns()) {
    if (c->fieldName.isEmpty()) continue;
    if (!s.isEmpty()) s += QStringLiteral("; ");
    s += c->fieldName + (c->sortOrder == KvGridSortOrder::Descending ? QStringLiteral(":D") : QStringLiteral(":A"));
  }
  return s;
}

// --- filtering --------------------------------------------------------------------------

void KvGridDataController::setFilter(const KvGridFilterCriteria& criteria) {
  KvDataSet* ds = dataSet();
  const QString text = criteria.toText();
  // A bad filter is refused before anything changes.
  if (ds && ds->active() && !text.isEmpty()) kvCompileDataSetExpr(*ds, text, {});
  // The provider filters the rows it holds: every row comes first.
  if (m_gridMode && m_filterActive && !text.isEmpty()) requireAllRows();
  // While the filter is switched off the callback gets an empty text. The new criteria are stored
  // only afterwards, so an exception from it leaves the old ones in place.
  if (m_gridMode && OnGridFilterChanging) OnGridFilterChanging(m_filterActive ? text : QString());
  m_filter = criteria;
  emit filterChanged();
  rebuild();
}

void KvGridDataController::setFilterActive(bool on) {
  if (on == m_filterActive) return;
  // Fetched before the flag changes, so a broken-off fetch leaves the filter switched off.
  if (m_gridMode && on && !m_filter.isEmpty()) requireAllRows();
  m_filterActive = on;
  if (m_gridMode && OnGridFilterChanging) OnGridFilterChanging(on ? m_filter.toText() : QString());
  emit filterChanged();
  rebuild();
}

QList<QPair<QString, QVariant>> KvGridDataController::filterValues(int column, bool filteredRowsOnly) {
  QList<QPair<QString, QVariant>> out;
  KvDataSet* ds = dataSet();
  KvGridColumn* c = this->column(column);
  if (ds && ds->active() && c->field) {
    // A list made from part of the rows would miss values, so a fetch that is broken off aborts
    // the call.
    if (!ds->sourceEof()) requireAllRows();
    const std::vector<int> rows = filteredRowsOnly ? m_dataRows : ds->view();
    QHash<QString, int> seen;
    for (int sr : rows) {
      const QVariant v = ds->rowValue(sr, c->field);
      if (kvIsNull(v)) continue;
      const QString t = c->properties && c->properties->ownsDisplayText(c->field) ? c->properties->displayText(v)
                                                                           : ds->rowText(sr, c->field, true);
      // Entries are distinct by the text shown. When two values share a text, the first one met
      // stands for both.
      if (seen.contains(t)) continue;
      seen.insert(t, 1);
      out.append({t, v});
    }
    QCollator& coll = polishCollator();
    const bool text = c->field->storeColumn() >= 0 && isTextKind(ds->store().kind(c->field->storeColumn()));
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
      // Text fields follow the Polish order of their texts. Others compare by value, so 9 comes
      // before 10 whatever the format.
      return text ? coll.compare(a.first, b.first) < 0 : kvVarSortCompare(a.second, b.second) < 0;
    });
  }
  // Called even without an open dataset or a bound field, so a handler can fill an empty list.
  if (OnGetFilterValues) OnGetFilterValues(column, out);
  return out;
}

// --- find panel ------------------------------------------------------------------------------

QStringList KvGridDataController::findTerms(const QString& text, QStringList* excluded) {
  // Splits at spaces, keeps quoted phrases whole and sends words with a leading minus to the
  // excluded list. The text red -"dark blue" - gives the terms red and -, and excludes dark blue;
  // a minus with nothing behind it is an ordinary word.
  QStringList terms;
  excluded->clear();
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n) {
    while (i < n && text[i].isSpace()) ++i;
    if (i >= n) break;
    bool minus = false;
    if (text[i] == u'-' && i + 1 < n && !text[i + 1].isSpace()) {
      minus = true;
      ++i;
    }
    QString term;
    if (text[i] == u'"') {
      const qsizetype close = text.indexOf(u'"', i + 1);
      // A quote that is never closed runs to the end of the text.
      term = text.mid(i + 1, close < 0 ? -1 : close - i - 1);
      i = close < 0 ? n : close + 1;
    } else {
      const qsizetype start = i;
      while (i < n && !text[i].isSpace()) ++i;
      term = text.mid(start, i - start);
    }
    // An empty pair of quotes adds nothing; it would otherwise be found in every cell.
    if (term.isEmpty()) continue;
    (minus ? *excluded : terms) << term;
  }
  return terms;
}

void KvGridDataController::setFindText(const QString& text) {
  if (text == m_findText) return;
  m_findText = text;
  // In highlight mode the rows stay the same, so a repaint is enough.
  if (m_findMode == KvGridFindMode::Filter) rebuild();
  else emit rowsReset();
}

void KvGridDataController::setFindMode(KvGridFindMode m) {
  if (m == m_findMode) return;
  m_findMode = m;
  rebuild();
}

bool KvGridDataController::storeRowMatchesFind(int sr, const QStringList& terms, const QStringList& excluded) const {
  // A word is found when a visible column shows it.
  const auto shows = [&](const QString& word) {
    for (const auto& c : m_columns)
      if (c->visible && c->field && storeRowText(sr, c.get()).contains(word, Qt::CaseInsensitive)) return true;
    return false;
  };
  // With no terms the first test holds for every row, so a text of exclusions alone hides the
  // matching rows and keeps the rest.
  return std::all_of(terms.begin(), terms.end(), shows) && std::none_of(excluded.begin(), excluded.end(), shows);
}

bool KvGridDataController::rowMatchesFind(int row) const {
  if (m_findText.isEmpty() || !isDataRow(row)) return false;
  QStringList excluded;
  const QStringList terms = findTerms(m_findText, &excluded);
  // Highlighting needs at least one wanted term; exclusions alone would mark nearly everything.
  return !terms.isEmpty() && storeRowMatchesFind(storeRow(row), terms, excluded);
}

// --- focus and cursor -------------------------------------------------------------------------

void KvGridDataController::setFocusedRow(int row) {
  // A row of -1 is accepted and means no focus; the cursor then stays where it is.
  if (row < -1 || row >= rowCount()) return;
  if (row != m_focused) {
    m_focused = row;
    emit focusedRowChanged(row);
  }
  // Runs even when the focus did not move, since the cursor may be on another record. During a
  // locate only the focus moves, and endLocate() brings the two together.
  if (!m_locate) moveCursorTo(row);
}

void KvGridDataController::moveCursorTo(int row) {
  KvDataSet* ds = dataSet();
  const int sr = storeRow(row);
  if (!ds || !ds->active() || sr < 0 || m_syncing) return;
  const std::vector<int>& view = ds->view();
  const auto it = std::find(view.begin(), view.end(), sr);
  // A record that is not in the view has no record number to move to, and the cursor stays.
  if (it == view.end()) return;
  const int recNo = static_cast<int>(it - view.begin()) + 1;
  if (ds->recNo() == recNo) return;
  // Moving the cursor reports back through linkScrolled(). The counter makes syncFocusFromCursor()
  // ignore that echo.
  ++m_syncing;
  try {
    ds->setRecNo(recNo);
  } catch (...) {
    // Released before the sync, which would otherwise return at once. The focus then goes back to
    // the record the cursor is on, and the caller still gets the exception.
    --m_syncing;
    syncFocusFromCursor();
    throw;
  }
  --m_syncing;
}

void KvGridDataController::endLocate() {
  // Locates may nest: only the end of the outermost one moves the focus to the cursor. A surplus
  // call at 0 does nothing.
  if (m_locate > 0 && --m_locate == 0) syncFocusFromCursor();
}

void KvGridDataController::syncFocusFromCursor(bool expand) {
  KvDataSet* ds = dataSet();
  if (m_locate || m_syncing || !ds || !ds->active()) return;
  // A record being inserted takes precedence over the record number.
  int sr = ds->insertingRow();
  if (sr < 0) {
    const int rn = ds->recNo();
    if (rn <= 0 || rn > static_cast<int>(ds->view().size())) return;
    // Record numbers count from 1, the view from 0.
    sr = ds->view()[static_cast<size_t>(rn - 1)];
  }
  int row = rowOfStoreRow(sr);
  if (row < 0 && expand && !m_groups.empty()) {
    // Open the groups that hold the record.
    const auto pos = std::find(m_dataRows.begin(), m_dataRows.end(), sr);
    if (pos != m_dataRows.end()) {
      const int di = static_cast<int>(pos - m_dataRows.begin());
      for (size_t g = 0; g < m_groups.size(); ++g) {
        Group& gr = m_groups[g];
        // A group covers a range of m_dataRows: first 10 and count 5 hold 10 to 14. The loop does
        // not stop at a match, so nested groups around the record are opened as well.
        if (di >= gr.first && di < gr.first + gr.count && !gr.expanded) {
          gr.expanded = true;
          m_expandedPaths.insert(groupPath(static_cast<int>(g)));
        }
      }
      // The data rows and groups are unchanged, so only the flat list is made again. The reverse
      // index must be dropped with it before the next lookup.
      buildFlatRows();
      m_rowOfValid = false;
      emit rowsReset();
      row = rowOfStoreRow(sr);
    }
  }
  if (row >= 0 && row != m_focused) {
    m_focused = row;
    emit focusedRowChanged(row);
  }
}

void KvGridDataController::setRowPin(int sr, Pin pin) {
  // The old pin goes first, so a store row has at most one. Pins name store rows, not grid
  // positions, and so outlast sorting and filtering.
  m_pins.erase(std::remove_if(m_pins.begin(), m_pins.end(), [&](const auto& p) { return p.first == sr; }), m_pins.end());
  if (pin != Pin::None) m_pins.emplace_back(sr, pin);
  emit rowsReset();
}

KvGridDataController::Pin KvGridDataController::rowPin(int sr) const {
  for (const auto& p : m_pins)
    if (p.first == sr) return p.second;
  return Pin::None;
}

// --- link notifications -----------------------------------------------------------------------

void KvGridDataController::linkActiveChanged() {
  m_pins.clear();  // pins name store rows of the rows that were open
  bindColumns();
  rebuild();
}

void KvGridDataController::linkDataSetChanged() {
  KvDataSet* ds = dataSet();
  // An insert that starts, ends or moves to another store row changes the row list itself.
  if (!ds || !ds->active() || ds->insertingRow() != m_insertRow) {
    rebuild();
    return;
  }
  if (ds->rowsVersion() == m_rowsVersion && static_cast<int>(ds->view().size()) == m_seenViewSize) {
    // Same rows: only the current one may show other values (edit buffer).
    if (m_focused >= 0) emit rowChanged(m_focused);
    syncFocusFromCursor();
    return;
  }
  const int seen = m_seenViewSize;
  // The version has changed but the list is identical, so a rebuild is saved. Footers are dropped
  // because the values behind them may differ.
  if (showsDataSetRows() && ds->view() == m_dataRows) {
    // The same rows in the same order: a posted record only shows new values.
    m_rowsVersion = ds->rowsVersion();
    m_footerValid.clear();
    if (m_focused >= 0) emit rowChanged(m_focused);
    syncFocusFromCursor();
    return;
  }
  // The old rows must be an unchanged beginning of the new view. With seen 3, data rows {0, 1, 2}
  // and view {0, 1, 2, 3, 4}, only 3 and 4 are added; appendFetched() still rebuilds if a filter
  // or sort is in force.
  const bool onlyAppended = ds->view().size() > static_cast<size_t>(seen) && m_dataRows.size() == static_cast<size_t>(seen) &&
                            std::equal(m_dataRows.begin(), m_dataRows.end(), ds->view().begin());
  if (onlyAppended && m_groups.empty()) {
    appendFetched(seen);
    syncFocusFromCursor();
    return;
  }
  rebuild();
}

void KvGridDataController::linkRecordChanged(KvField*) {
  KvDataSet* ds = dataSet();
  if (!ds || !ds->active()) return;
  m_footerValid.clear();
  const int rn = ds->recNo();
  if (rn > 0 && rn <= static_cast<int>(ds->view().size())) {
    const int row = rowOfStoreRow(ds->view()[static_cast<size_t>(rn - 1)]);
    // A record inside a closed group or filtered out has no grid row to refresh.
    if (row >= 0) emit rowChanged(row);
  }
}

void KvGridDataController::linkScrolled() {
  KvDataSet* ds = dataSet();
  // Moving the cursor can bring in more rows. A changed view size is therefore handled as a data
  // change, which also syncs the focus.
  if (ds && static_cast<int>(ds->view().size()) != m_seenViewSize) {
    linkDataSetChanged();
    return;
  }
  syncFocusFromCursor();
}

qint64 KvGridDataController::bytesUsed() const {
  // Counts capacity, the memory really reserved, for the four row arrays. Columns and memory owned
  // by the groups themselves are not included.
  return static_cast<qint64>(m_dataRows.capacity() * sizeof(int) + m_rows.capacity() * sizeof(int) +
                             m_rowOf.capacity() * sizeof(int) + m_groups.capacity() * sizeof(Group));
}
