/*
 * Finds runs of neighbouring rows that agree on the leading index fields. One function walks all
 * rows once and lists the runs, the other widens a single row in both directions; both check the
 * level first and share one comparison, so they agree on the borders. Nothing is sorted here:
 * equal keys that are not adjacent form separate groups.
 */
#include "platform/db/expr/KvExprGroups.h"

#include "platform/db/expr/KvExprConvert.h"
#include "platform/db/expr/KvExprError.h"
#include "platform/db/expr/KvExprOps.h"
#include "platform/db/expr/KvExprRow.h"

namespace {

void checkLevel(const QList<int> &indexFields, int level) {
  if (level < 0 || level > indexFields.size())
    throw EKvExprError(QStringLiteral("Poziom grupowania %1 przekracza liczbę pól indeksu (%2)")
                           .arg(level)
                           .arg(indexFields.size()));
}

// Level 0 compares no field and returns true, which makes all rows one group.
bool sameGroup(const KvExprRow &a, const KvExprRow &b, const QList<int> &fields, int level, Qt::CaseSensitivity cs) {
  for (int i = 0; i < level; ++i) {
    const KvExprValue x = kvExprFromVariant(a.value(fields[i]));
    const KvExprValue y = kvExprFromVariant(b.value(fields[i]));
    if (x.isNull() || y.isNull()) {
      // A Null matches another Null and differs from a value, so kvExprCompare is reached with two
      // real values.
      if (x.isNull() != y.isNull()) return false;
      continue;
    }
    if (kvExprCompare(x, y, cs) != 0) return false;
  }
  return true;
}

}  // namespace

QList<KvExprGroup> kvExprGroups(const KvExprRowRange &rows, const QList<int> &indexFields, int groupingLevel,
                                bool caseInsensitive) {
  checkLevel(indexFields, groupingLevel);
  const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
  QList<KvExprGroup> groups;
  const int n = rows.rowCount();
  int start = 0;
  // Running on to i == n closes the last group. Keys A, A, B give {0, 2} and {2, 1}; an empty
  // range gives no groups.
  for (int i = 1; i <= n; ++i) {
    if (i == n || !sameGroup(rows.row(start), rows.row(i), indexFields, groupingLevel, cs)) {
      groups.append({start, i - start});
      start = i;
    }
  }
  return groups;
}

KvExprGroup kvExprGroupOf(const KvExprRowRange &rows, int row, const QList<int> &indexFields, int groupingLevel,
                          bool caseInsensitive) {
  checkLevel(indexFields, groupingLevel);
  if (row < 0 || row >= rows.rowCount())
    throw EKvExprError(QStringLiteral("Wiersz %1 poza zbiorem %2 wierszy").arg(row).arg(rows.rowCount()));
  const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
  // This reference is used while neighbouring rows are fetched, so the range must keep one row
  // valid during access to another.
  const KvExprRow &r = rows.row(row);
  int first = row, last = row;
  while (first > 0 && sameGroup(rows.row(first - 1), r, indexFields, groupingLevel, cs)) --first;
  while (last + 1 < rows.rowCount() && sameGroup(rows.row(last + 1), r, indexFields, groupingLevel, cs)) ++last;
  return {first, last - first + 1};
}
