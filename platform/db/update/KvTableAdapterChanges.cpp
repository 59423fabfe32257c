// The change log of cached updates: which rows changed, in which order, and
// taking changes back.
#include "platform/db/update/KvTableAdapter.h"

#include "platform/db/update/KvTableAdapterRows.h"

#include "platform/db/dataset/KvDataSet.h"

#include <QtCore/QSet>

#include <algorithm>

using namespace KvAdapterUtil;

// --- cached updates ---------------------------------------------------------

void KvTableAdapter::logChange(int row) { m_log.push_back(row); }

// Removes each entry of the row, not just the latest: a log of 3, 5, 3 without row 3 is 5.
void KvTableAdapter::dropFromLog(int row) { m_log.erase(std::remove(m_log.begin(), m_log.end(), row), m_log.end()); }

bool KvTableAdapter::isChanged(int row) const {
  KvDataSetRowAccess acc(*m_ds);
  if (row < 0 || row >= acc.rowCount()) return false;
  const TUpdateStatus s = acc.status(row);
  if (s == usUnmodified) return false;
  // A hidden row counts only when it is deleted or parked under another master row; other hidden
  // rows are left out even if their status says changed.
  return s == usDeleted || !acc.hidden(row) || m_parked.contains(row);
}

bool KvTableAdapter::isPending(int row) const {
  // Checked before the dataset, so a row applied inside a caller's open transaction is still
  // pending whatever its status says.
  if (m_inFlight.contains(row) || m_rebase.contains(row)) return true;
  return m_ds && m_ds->active() && isChanged(row);
}

// Logged rows come first, each at its first place in the log, so a log of 5, 2, 5 gives 5, 2.
// Changed rows the log does not know follow in store order.
std::vector<int> KvTableAdapter::changedRows() const {
  std::vector<int> rows;
  if (!m_ds) return rows;
  const int total = m_ds->changedRowCount();
  if (total == 0) return rows;
  QSet<int> seen;
  for (int r : m_log)
    if (!seen.contains(r) && isChanged(r)) {
      seen.insert(r);
      rows.push_back(r);
    }
  // The walk over the whole store is skipped when the log already accounts for the dataset's
  // count.
  if (static_cast<int>(rows.size()) >= total) return rows;
  // Rows changed before this adapter kept the log (or hidden from it).
  KvDataSetRowAccess acc(*m_ds);
  for (int r = 0; r < acc.rowCount(); ++r)
    if (!seen.contains(r) && isChanged(r)) rows.push_back(r);
  return rows;
}

bool KvTableAdapter::updatesPending() {
  flushImmediate();  // also forgets row numbers of dropped rows
  if (!m_ds || !m_ds->active()) return false;
  return m_ds->changedRowCount() > 0 || !m_rebase.isEmpty();
}

int KvTableAdapter::changeCount() {
  flushImmediate();
  if (!m_ds || !m_ds->active()) return 0;
  return m_ds->changedRowCount();
}

// Keeps the order of changedRows, which is the order an apply writes the rows in.
std::vector<int> KvTableAdapter::pendingRows(bool deletes) {
  std::vector<int> out;
  KvDataSetRowAccess acc(*m_ds);
  for (int r : changedRows())
    if ((acc.status(r) == usDeleted) == deletes && !m_inFlight.contains(r) && !m_rebase.contains(r)) out.push_back(r);
  return out;
}


void KvTableAdapter::commitUpdates() {
  if (!m_ds) return;
  flushImmediate();
  if (m_ds->active()) m_ds->commitUpdates();
  m_cascadeOf.clear();
  m_log.clear();
  m_errors.clear();
  m_serverCascaded.clear();
  emit changesSettled();
}

// Rebuilds the views of details whose rows come back, but not this adapter's own: the caller does
// that afterwards with the cursor row it wants.
void KvTableAdapter::revertRows(const std::vector<int>& rows) {
  KvDataSetRowAccess acc(*m_ds);
  for (int row : rows) {
    if (!isChanged(row)) continue;
    // Read before revertRow, which changes the status.
    const bool wasInserted = acc.status(row) == usInserted;
    if (acc.status(row) == usDeleted) {
      // The detail rows this delete took with it come back too.
      for (KvTableAdapter* d : details()) {
        // Collected first because the nested revertRows removes entries from the same hash, which
        // would break the iteration.
        std::vector<int> taken;
        for (auto it = d->m_cascadeOf.cbegin(); it != d->m_cascadeOf.cend(); ++it)
          if (it.value() == row) taken.push_back(it.key());
        if (taken.empty()) continue;
        d->revertRows(taken);
        KvDataSetRowAccess dacc(*d->m_ds);
        dacc.rebuildView(dacc.currentRow());
      }
    }
    acc.revertRow(row);
    m_cascadeOf.remove(row);
    // A reverted update or delete still leaves a row belonging to its other master, so only an
    // inserted row loses its parked mark here.
    if (wasInserted) m_parked.remove(row);
    dropFromLog(row);
    m_errors.remove(row);
    m_serverCascaded.remove(row);
  }
  repark();
  if (!rows.empty()) emit changesSettled();
}

void KvTableAdapter::cancelUpdates() {
  if (!m_ds || !m_ds->active()) return;
  m_ds->cancel();
  flushImmediate();
  std::vector<int> rows = changedRows();
  // Latest change first: 3, 7, 4 is reverted as 4, 7, 3. Detail rows brought back along with their
  // master are no longer changed, and revertRows skips them if their turn comes later.
  std::reverse(rows.begin(), rows.end());
  KvDataSetRowAccess acc(*m_ds);
  const int keep = acc.currentRow();
  revertRows(rows);
  m_log.clear();
  m_errors.clear();
  m_serverCascaded.clear();
  m_cascadeOf.clear();
  acc.rebuildView(keep);
}

bool KvTableAdapter::undoLastChange(bool followChange) {
  if (!m_ds || !m_ds->active()) return false;
  m_ds->cancel();
  flushImmediate();
  while (!m_log.empty() && !isChanged(m_log.back())) m_log.pop_back();
  if (m_log.empty()) return false;
  // The unit is the row, not the single edit: with a log of 3, 5, 3 this reverts row 3 entirely,
  // and the next call takes row 5.
  const int row = m_log.back();
  KvDataSetRowAccess acc(*m_ds);
  const int keep = acc.currentRow();
  revertRows({row});
  acc.rebuildView(followChange ? row : keep);
  return true;
}

void KvTableAdapter::revertRecord() {
  if (!m_ds || !m_ds->active()) return;
  m_ds->cancel();
  flushImmediate();
  KvDataSetRowAccess acc(*m_ds);
  const int row = acc.currentRow();
  if (row < 0) return;
  revertRows({row});
  acc.rebuildView(row);
}

const KvRowError* KvTableAdapter::currentRowError() {
  if (!m_ds) return nullptr;
  const int row = KvDataSetRowAccess(*m_ds).currentRow();
  auto it = m_errors.constFind(row);
  // The pointer leads into m_errors and is good only until that hash changes.
  return it == m_errors.constEnd() ? nullptr : &it.value();
}

QString KvTableAdapter::lastErrors() const {
  QString out;
  QList<int> rows = m_errors.keys();
  // Hash keys come in no fixed order; sorting lists the messages by store row.
  std::sort(rows.begin(), rows.end());
  for (int r : rows) out += QStringLiteral("\r\n") + m_errors.value(r).message;
  return out;
}

