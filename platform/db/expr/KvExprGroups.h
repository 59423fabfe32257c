#pragma once
// Groups of an ordered row set for aggregates with a grouping level: with
// level n, consecutive rows whose first n index fields hold equal values form
// one group; level 0 is one group of all rows. Rows must be ordered by the
// index already (the dataset's sort does that).

#include <QtCore/QList>

class KvExprRowRange;

struct KvExprGroup {
  int first = 0;
  int count = 0;
};

// `indexFields`: field indexes of the index in order; levels beyond their
// number are an error. Null equals Null here (rows without a key group together).
QList<KvExprGroup> kvExprGroups(const KvExprRowRange &rows, const QList<int> &indexFields, int groupingLevel,
                                bool caseInsensitive = false);

// The group that holds row `row`.
KvExprGroup kvExprGroupOf(const KvExprRowRange &rows, int row, const QList<int> &indexFields, int groupingLevel,
                          bool caseInsensitive = false);
