// The groups of a grid's rows: built from the grouping columns' ranks over
// the filtered and sorted rows, opened and closed, ordered by a summary, and
// laid out as the flat list of shown rows (group rows, data rows, group
// footers).

#include "platform/widgets/grid/KvGridDataController.h"

#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"

#include <algorithm>
#include <functional>

// Walks the parent links up to the top group and prepends each shown text with a 0x1f separator,
// so a group "Kraków" under "PL" gives "PL", 0x1f, "Kraków", 0x1f. Group indexes change with each
// buildGroups, so m_expandedPaths remembers open groups by this path instead.
QString KvGridDataController::groupPath(int g) const {
  QString p;
  for (int x = g; x >= 0; x = m_groups[static_cast<size_t>(x)].parent)
    p.prepend(m_groups[static_cast<size_t>(x)].text + QChar(0x1f));
  return p;
}

// Needs m_dataRows already sorted by the grouping columns, since a group is a run of neighbouring
// rows with equal rank; scattered equal values would give several groups. A group's first and
// count refer to positions in m_dataRows, not to store rows. With no grouping column, no dataset
// or no rows the group lists stay empty.
void KvGridDataController::buildGroups() {
  m_groups.clear();
  m_topGroups.clear();
  const QList<KvGridColumn*> gcols = groupingColumns();
  KvDataSet* ds = dataSet();
  if (gcols.isEmpty() || !ds || m_dataRows.empty()) return;
  // One rank list per level, indexed by store row, so level changes are found by comparing ints
  // rather than field values.
  std::vector<std::vector<int>> rk;
  for (KvGridColumn* c : gcols) rk.push_back(ranks(indexOf(c)));
  // Splits [first, first+count) at changes of the level's rank.
  std::function<void(int, int, int, int)> split = [&](int level, int parent, int first, int count) {
    const std::vector<int>& r = rk[static_cast<size_t>(level)];
    int start = first;
    // Runs one step past the range so that the last run is closed too; the end test comes first
    // and keeps that step from reading a row. Ranks 3, 3, 5 close a group of 2 rows at i = 2 and a
    // group of 1 row at i = 3.
    for (int i = first; i <= first + count; ++i) {
      const bool end = i == first + count ||
                       r[static_cast<size_t>(m_dataRows[static_cast<size_t>(i)])] != r[static_cast<size_t>(m_dataRows[static_cast<size_t>(start)])];
      if (!end) continue;
      Group g;
      g.column = indexOf(gcols[level]);
      g.level = level;
      g.parent = parent;
      g.first = start;
      g.count = i - start;
      KvField* f = gcols[level]->field;
      const int sr = m_dataRows[static_cast<size_t>(start)];
      g.value = f ? ds->rowValue(sr, f) : QVariant();
      g.text = f ? ds->rowText(sr, f, true) : QString();
      // The group is pushed before its path is asked for, because groupPath reads it from
      // m_groups. From here on it is reached by index: the recursion pushes more groups, and a
      // reference could dangle when the vector grows.
      const int gi = static_cast<int>(m_groups.size());
      m_groups.push_back(g);
      if (parent < 0) m_topGroups.push_back(gi);
      else m_groups[static_cast<size_t>(parent)].children.push_back(gi);
      m_groups[static_cast<size_t>(gi)].expanded = m_expandedPaths.contains(groupPath(gi));
      // The next level splits only this group's own rows, so child groups lie within their
      // parent's range and come later in m_groups.
      if (level + 1 < static_cast<int>(gcols.size())) split(level + 1, gi, start, i - start);
      start = i;
    }
  };
  split(0, -1, 0, static_cast<int>(m_dataRows.size()));
  // Reorders only the lists of group indexes. The groups keep their indexes and their ranges in
  // m_dataRows, so parent links and summaries stay valid.
  if (m_groupSortColumn && m_groupSortOrder != KvGridSortOrder::None) {
    const int col = indexOf(m_groupSortColumn);
    const KvGridSummaryKind kind =
        m_groupSortKind != KvGridSummaryKind::None ? m_groupSortKind : m_groupSortColumn->groupSummaryKind;
    auto value = [&](int g) {
      const Group& gr = m_groups[static_cast<size_t>(g)];
      return summary(col, kind, gr.first, gr.count);
    };
    auto bySummary = [&](std::vector<int>& list) {
      // Stable, so groups with equal summaries keep the order of their values. Both directions use
      // a strict comparison, as std::stable_sort requires.
      std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
        const int r = kvVarSortCompare(value(a), value(b));
        return m_groupSortOrder == KvGridSortOrder::Descending ? r > 0 : r < 0;
      });
    };
    bySummary(m_topGroups);
    for (Group& g : m_groups) bySummary(g.children);
  }
}

// Encodes three kinds of row in one int: a data row is its store row (0 or more), group g is -1 -
// g, and its footer is -1 - groupCount() - g. With 3 groups the group rows are -1 to -3 and the
// footers -4 to -6. Code that searches m_rows for a group relies on this.
void KvGridDataController::buildFlatRows() {
  m_rows.clear();
  if (m_groups.empty()) {
    m_rows = m_dataRows;
    return;
  }
  std::function<void(int)> walk = [&](int g) {
    m_rows.push_back(-1 - g);
    const Group& gr = m_groups[static_cast<size_t>(g)];
    // A closed group shows its heading alone, without children, data rows or footer.
    if (!gr.expanded) return;
    // Only the innermost groups list data rows; an outer group covers the same rows, which would
    // otherwise appear twice.
    if (!gr.children.empty()) {
      for (int c : gr.children) walk(c);
    } else {
      for (int i = gr.first; i < gr.first + gr.count; ++i) m_rows.push_back(m_dataRows[static_cast<size_t>(i)]);
    }
    if (m_groupFooters) m_rows.push_back(-1 - groupCount() - g);
  };
  for (int g : m_topGroups) walk(g);
}

void KvGridDataController::setGroupFooters(bool on) {
  if (m_groupFooters == on) return;
  m_groupFooters = on;
  if (m_groups.empty()) return;
  // Footers shift the row numbers, so the focus is first turned into a store row or a group and
  // looked up again after the rebuild. A focus on neither keeps its number, limited to the last
  // row.
  const bool focused = m_focused >= 0 && m_focused < rowCount();
  const int focusedStore = focused ? storeRow(m_focused) : -1;
  const int focusedGroup = focused ? groupOfRow(m_focused) : -1;
  buildFlatRows();
  m_rowOfValid = false;
  emit rowsReset();
  if (focusedStore >= 0) m_focused = rowOfStoreRow(focusedStore);
  else if (focusedGroup >= 0) m_focused = static_cast<int>(std::find(m_rows.begin(), m_rows.end(), -1 - focusedGroup) - m_rows.begin());
  else m_focused = std::min(m_focused, rowCount() - 1);
  emit focusedRowChanged(m_focused);
}

// A data row counts as one level deeper than the innermost group: with two grouping columns the
// groups have levels 0 and 1 and the data rows 2.
int KvGridDataController::rowLevel(int row) const {
  const int g = isGroupFooterRow(row) ? groupOfFooterRow(row) : groupOfRow(row);
  if (g >= 0) return m_groups[static_cast<size_t>(g)].level;
  return static_cast<int>(groupingColumns().size());
}

QString KvGridDataController::groupHeading(int g) const {
  const Group& gr = m_groups.at(static_cast<size_t>(g));
  // One call: a value holding "%1" stays text.
  return QStringLiteral("%1: %2 (%3)").arg(column(gr.column)->headerText(), gr.text, QString::number(gr.count));
}

// Appends the summary of each column that has a group summary kind, giving for example "City:
// Kraków (12)  Amount: 340". A row that is not a group row gives an empty text.
QString KvGridDataController::groupRowText(int row) const {
  const int g = groupOfRow(row);
  if (g < 0) return {};
  QString s = groupHeading(g);
  for (int c = 0; c < columnCount(); ++c) {
    const KvGridColumn* col = column(c);
    if (col->groupSummaryKind == KvGridSummaryKind::None) continue;
    s += QStringLiteral("  %1: %2").arg(col->headerText(),
                                        summaryText(c, col->groupSummaryKind, col->groupSummaryFormat, groupSummary(g, c)));
  }
  return s;
}

void KvGridDataController::setGroupExpanded(int g, bool expanded) {
  Group& gr = m_groups.at(static_cast<size_t>(g));
  if (gr.expanded == expanded) return;
  gr.expanded = expanded;
  // The path set is kept in step with the flag, because buildGroups sets the flag of each new
  // group from it.
  const QString path = groupPath(g);
  if (expanded) m_expandedPaths.insert(path);
  else m_expandedPaths.remove(path);
  const int focusedStore = storeRow(m_focused);
  const int focusedGroup = groupOfRow(m_focused);
  buildFlatRows();
  m_rowOfValid = false;
  emit rowsReset();
  if (focusedStore >= 0) m_focused = rowOfStoreRow(focusedStore);
  if (focusedGroup >= 0) {
    auto it = std::find(m_rows.begin(), m_rows.end(), -1 - focusedGroup);
    // Closing an outer group can remove the focused group's row, which leaves no focus here.
    m_focused = it == m_rows.end() ? -1 : static_cast<int>(it - m_rows.begin());
  }
  // A focus that vanished moves to the row of the group just changed. If that row is not shown
  // either, std::find yields the row count and the minimum turns it into the last row.
  if (m_focused < 0) m_focused = std::min(rowCount() - 1, static_cast<int>(std::find(m_rows.begin(), m_rows.end(), -1 - g) - m_rows.begin()));
  emit focusedRowChanged(m_focused);
}

void KvGridDataController::expandAll() {
  for (size_t g = 0; g < m_groups.size(); ++g) {
    m_groups[g].expanded = true;
    m_expandedPaths.insert(groupPath(static_cast<int>(g)));
  }
  buildFlatRows();
  m_rowOfValid = false;
  emit rowsReset();
}

void KvGridDataController::collapseAll() {
  for (Group& g : m_groups) g.expanded = false;
  // Also forgets paths of groups that are not present now, which buildGroups leaves in the set.
  m_expandedPaths.clear();
  buildFlatRows();
  m_rowOfValid = false;
  m_focused = rowCount() > 0 ? 0 : -1;
  emit rowsReset();
}

// Stable, so columns that share a group index keep their order in m_columns.
// KvGridLayoutStore::restore relies on this order when it renumbers the indexes.
QList<KvGridColumn*> KvGridDataController::groupingColumns() const {
  QList<KvGridColumn*> l;
  for (const auto& c : m_columns)
    if (c->groupIndex >= 0) l << c.get();
  std::stable_sort(l.begin(), l.end(), [](KvGridColumn* a, KvGridColumn* b) { return a->groupIndex < b->groupIndex; });
  return l;
}

// A negative index ungroups the column, which is allowed even when canGroup is off. The column is
// taken out before it is inserted, so the index counts the remaining ones: moving A to 1 in A, B,
// C gives B, A, C. An index past the end appends.
void KvGridDataController::setGrouping(KvGridColumn* c, int groupIndex) {
  if (groupIndex >= 0 && !c->canGroup) return;
  QList<KvGridColumn*> l = groupingColumns();
  l.removeAll(c);
  if (groupIndex >= 0) l.insert(std::min<int>(groupIndex, static_cast<int>(l.size())), c);
  // Cleared first because the loop renumbers only columns still in the list; an ungrouped column
  // would otherwise keep its old index.
  c->groupIndex = -1;
  for (int i = 0; i < l.size(); ++i) l[i]->groupIndex = i;
  emit layoutChanged();
  rebuild();
}

void KvGridDataController::clearGrouping() {
  for (const auto& c : m_columns) c->groupIndex = -1;
  emit layoutChanged();
  rebuild();
}

// A null column or the order None leaves the groups in the order of their values. The kind None
// falls back to the column's own groupSummaryKind when the groups are built.
void KvGridDataController::setGroupSortBySummary(KvGridColumn* summaryColumn, KvGridSortOrder order,
                                                 KvGridSummaryKind kind) {
  m_groupSortColumn = summaryColumn;
  m_groupSortOrder = order;
  m_groupSortKind = kind;
  rebuild();
}

