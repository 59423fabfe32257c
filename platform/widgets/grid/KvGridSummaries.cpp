// The summaries of a grid's rows: footer, group rows, group footers and the
// order of groups by a summary all come from summary() here. Sums and
// averages of exact values add KvDecimal (integers stay integers), only
// float columns add doubles.

#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridTotal.h"

#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"

// --- summaries -----------------------------------------------------------------------

QVariant KvGridDataController::summary(int column, KvGridSummaryKind kind, int first, int count) const {
  // first and count are positions in m_dataRows, not shown rows, and the caller must keep them
  // inside it: first 4 with count 3 reads positions 4, 5 and 6.
  KvDataSet* ds = dataSet();
  const KvGridColumn* c = this->column(column);
  if (!ds || !c->field || kind == KvGridSummaryKind::None) return kvNull();
  // Sum and Average share one running total and differ only in what is read from it at the end.
  if (kind == KvGridSummaryKind::Sum || kind == KvGridSummaryKind::Average) {
    KvGridTotal total;
    for (int i = first; i < first + count; ++i) total.add(ds->rowValue(m_dataRows[static_cast<size_t>(i)], c->field));
    return kind == KvGridSummaryKind::Sum ? total.sum() : total.average();
  }
  int n = 0;
  QVariant best;
  for (int i = first; i < first + count; ++i) {
    const QVariant v = ds->rowValue(m_dataRows[static_cast<size_t>(i)], c->field);
    // Nulls take no part, so Count is the number of filled values, not of rows: 5, null, 2 gives
    // Count 2, Min 2 and Max 5.
    if (kvIsNull(v)) continue;
    ++n;
    if (kind == KvGridSummaryKind::Min && (!best.isValid() || kvVarSortCompare(v, best) < 0)) best = v;
    if (kind == KvGridSummaryKind::Max && (!best.isValid() || kvVarSortCompare(v, best) > 0)) best = v;
  }
  if (kind == KvGridSummaryKind::Count) return n;
  // A range without any filled value has no Min or Max and gives null, while Count gives 0 for it.
  return best.isValid() ? best : kvNull();
}

// Works out a column's footer over all data rows on first request and then answers from the cache
// until the column's flag is cleared. A change in the number of columns drops the whole cache.
QVariant KvGridDataController::footerValue(int column) const {
  if (m_footerValid.size() != m_columns.size()) {
    m_footerValid.assign(m_columns.size(), 0);
    m_footerCache.assign(m_columns.size(), QVariant());
  }
  // The flag is kept apart from the value because null is a proper result; testing the value
  // instead would walk all rows again on each call for an empty column.
  if (!m_footerValid[static_cast<size_t>(column)]) {
    m_footerCache[static_cast<size_t>(column)] = summary(column, this->column(column)->footerKind, 0, dataRowCount());
    m_footerValid[static_cast<size_t>(column)] = 1;
  }
  return m_footerCache[static_cast<size_t>(column)];
}

QString KvGridDataController::summaryText(int column, KvGridSummaryKind kind, const QString& format, const QVariant& v) const {
  if (kind == KvGridSummaryKind::None || kvIsNull(v)) return {};
  // A count ignores the format and shows as a plain integer.
  if (kind == KvGridSummaryKind::Count) return QString::number(v.toInt());
  const KvGridColumn* c = this->column(column);
  const bool minMax = kind == KvGridSummaryKind::Min || kind == KvGridSummaryKind::Max;
  if (minMax && format.isEmpty()) {
    // Min and max show as the column shows its values.
    KvDataSet* ds = dataSet();
    // Looks for a row whose value equals v and borrows its display text. The search runs over all
    // data rows even for a group's summary, since a row with an equal value serves as well.
    for (int sr : m_dataRows)
      if (ds && c->field && kvVarSortCompare(ds->rowValue(sr, c->field), v) == 0) return ds->rowText(sr, c->field, true);
  }
  if (kvVarIsNumeric(v)) return kvGridSummaryNumberText(v, format);
  return kvVarToStr(v);
}

QString KvGridDataController::footerText(int column) const {
  const KvGridColumn* c = this->column(column);
  return summaryText(column, c->footerKind, c->footerFormat, footerValue(column));
}

// Uses the kind meant for group rows, which is separate from groupFooterKind. Nothing is cached,
// so each call walks the group's rows; a g outside m_groups throws from at().
QVariant KvGridDataController::groupSummary(int g, int column) const {
  const Group& gr = m_groups.at(static_cast<size_t>(g));
  const KvGridColumn* c = this->column(column);
  return summary(column, c->groupSummaryKind, gr.first, gr.count);
}

QString KvGridDataController::groupFooterText(int row, int column) const {
  const int g = groupOfFooterRow(row);
  if (g < 0 || column < 0 || column >= columnCount()) return {};
  const Group& gr = m_groups[static_cast<size_t>(g)];
  const KvGridColumn* c = this->column(column);
  if (c->groupFooterKind == KvGridSummaryKind::None) return {};
  return summaryText(column, c->groupFooterKind, c->groupFooterFormat, summary(column, c->groupFooterKind, gr.first, gr.count));
}

bool KvGridDataController::hasGroupFooterSummary() const {
  // One column is enough, and only groupFooterKind counts here: a summary set for the group rows
  // does not call for a group footer.
  for (const auto& c : m_columns)
    if (c->groupFooterKind != KvGridSummaryKind::None) return true;
  return false;
}

bool KvGridDataController::hasFooter() const {
  for (const auto& c : m_columns)
    if (c->footerKind != KvGridSummaryKind::None) return true;
  return false;
}

