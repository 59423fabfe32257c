/*
 * Keeps the marks of each row in step with the column store: status, original and hidden have one
 * entry per store row, so rows must be added through appendRow or appendRows. A linked set shares
 * its base's marks and may only read them; writers go through ownMarks, which refuses a linked
 * set. Clearing detaches a set from whatever it shares.
 */
#include "platform/db/dataset/KvRowSet.h"

#include "platform/base/KvError.h"

KvRowSet::KvRowSet() : m_marks(std::make_shared<Marks>()) {}

std::shared_ptr<KvRowSet> KvRowSet::linkedTo(std::shared_ptr<const KvRowSet> base) {
  auto set = std::make_shared<KvRowSet>();
  set->m_marks = base->m_marks;  // the base's marks live as long as the base
  set->m_base = std::move(base);
  return set;
}

std::shared_ptr<KvRowSet> KvRowSet::emptyLike() const {
  auto set = std::make_shared<KvRowSet>();
  for (int c = 0; c < m_store.columnCount(); ++c) set->m_store.addColumn(m_store.kind(c));
  return set;
}

int KvRowSet::followBase() {
  const int first = m_store.rowCount();
  // If the base holds 120 rows and this set 100, 20 are added and 100 is returned; with nothing
  // new the result equals rowCount.
  if (m_base && m_base->rowCount() > first) m_store.appendRows(m_base->rowCount() - first);
  return first;
}

KvRowSet::Marks& KvRowSet::ownMarks() {
  if (m_base) throw EKvError(QStringLiteral("Nie można zmieniać wierszy współdzielonych z innym zbiorem danych"));
  return *m_marks;
}

void KvRowSet::setStatus(int row, TUpdateStatus s) {
  Marks& m = ownMarks();
  auto& cur = m.status[static_cast<size_t>(row)];
  // Moves the count only when a row crosses the line: unmodified to modified adds 1, modified to
  // inserted adds 0, back to unmodified takes 1 off.
  m.changed += (s != usUnmodified) - (cur != usUnmodified);
  cur = static_cast<std::uint8_t>(s);
}

void KvRowSet::setOriginal(int row, int original) { ownMarks().original[static_cast<size_t>(row)] = original; }

void KvRowSet::setHidden(int row, bool h) { ownMarks().hidden[static_cast<size_t>(row)] = h ? 1 : 0; }

int KvRowSet::appendRow(bool hidden) {
  // Fetched first, so that a linked set throws before its store has grown.
  Marks& m = ownMarks();
  const int row = m_store.appendRow();
  m.status.push_back(usUnmodified);
  m.original.push_back(-1);
  m.hidden.push_back(hidden ? 1 : 0);
  return row;
}

int KvRowSet::appendRows(int count) {
  Marks& m = ownMarks();
  const int first = m_store.appendRows(count);
  const auto n = static_cast<size_t>(m_store.rowCount());
  m.status.resize(n, usUnmodified);
  m.original.resize(n, -1);
  m.hidden.resize(n, 0);
  return first;
}

void KvRowSet::clearRows() {
  // Columns and marks that another set reads stay with it.
  m_store.clearRows();
  // Emptying shared marks in place would take them from the clones that still read them.
  if (m_base || m_marks.use_count() > 1) m_marks = std::make_shared<Marks>();
  else *m_marks = Marks();
  m_base.reset();
}

qint64 KvRowSet::bytesUsed() const {
  qint64 total = m_store.bytesUsed();
  if (!m_base)
    total += static_cast<qint64>(m_marks->status.capacity() + m_marks->hidden.capacity() +
                                 m_marks->original.capacity() * sizeof(int));
  return total;
}
