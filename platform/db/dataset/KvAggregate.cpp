/*
 * Computes an expression over the rows of a dataset's view, either all of them or the group around
 * the current row. The expression is compiled on the first value() call and kept until it is
 * changed or unprepared. The result over all rows is cached until m_valid is cleared; a group's
 * result is worked out on each call, since it depends on the current row.
 */
#include "platform/db/dataset/KvAggregate.h"

#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvDataSetExpr.h"

KvAggregate::KvAggregate(KvDataSet* dataSet) : QObject(dataSet), m_dataSet(dataSet) {}

// The dataset lists its aggregates by pointer, so the entry has to go before the object does.
KvAggregate::~KvAggregate() {
  if (m_dataSet) m_dataSet->m_aggregates.removeAll(this);
}

void KvAggregate::setExpression(const QString& e) {
  m_expression = e;
  m_compiled.reset();
  m_valid = false;
}

void KvAggregate::unprepare() {
  m_compiled.reset();
  m_valid = false;
}

void KvAggregate::setGroupingLevel(int l) {
  if (l < 0) kvDatabaseError(QStringLiteral("Nieprawidłowy poziom grupowania %1").arg(l));
  m_groupingLevel = l;
  m_valid = false;
}

void KvAggregate::setActive(bool a) {
  m_active = a;
  m_valid = false;
}

QVariant KvAggregate::value() const {
  if (!m_active || !m_dataSet || !m_dataSet->aggregatesActive() || !m_dataSet->active()) return kvNull();
  if (!m_compiled) {
    KvDataSetExprOptions o;
    o.allowAggregates = true;
    m_compiled = kvCompileDataSetExpr(*m_dataSet, m_expression, o);
    m_valid = false;
  }
  const std::vector<int>& view = m_dataSet->view();
  if (m_groupingLevel == 0) {
    if (!m_valid) {
      m_value = m_compiled->aggregate(view, 0, static_cast<int>(view.size()));
      m_valid = true;
    }
    return m_value;
  }
  // The group of the current row: neighbours equal in the first n sort fields.
  const auto& keys = m_dataSet->m_sortKeys;
  if (static_cast<int>(keys.size()) < m_groupingLevel)
    kvDatabaseError(QStringLiteral("Poziom grupowania %1 przekracza liczbę pól sortowania").arg(m_groupingLevel));
  const int cur = m_dataSet->m_cur;
  if (cur < 0 || cur >= static_cast<int>(view.size())) return kvNull();
  const KvRowStore& st = m_dataSet->store();
  const auto same = [&](int a, int b) {
    for (int k = 0; k < m_groupingLevel; ++k)
      if (st.compare(keys[static_cast<size_t>(k)].col, a, b, keys[static_cast<size_t>(k)].caseInsensitive) != 0) return false;
    return true;
  };
  // Widens from the current position in both directions. With level 1, sort values A, B, B, C and
  // cur 2, first becomes 1 and last stays 2, so two rows from position 1 are aggregated. This
  // finds the whole group only while equal keys are adjacent in the view.
  int first = cur, last = cur;
  const int row = view[static_cast<size_t>(cur)];
  while (first > 0 && same(view[static_cast<size_t>(first - 1)], row)) --first;
  while (last + 1 < static_cast<int>(view.size()) && same(view[static_cast<size_t>(last + 1)], row)) ++last;
  return m_compiled->aggregate(view, first, last - first + 1);
}
