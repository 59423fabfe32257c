/*
 * Counts client-side holds per row so that one server advisory lock stands behind any number of
 * them. acquire asks the server only for a row without holds, and releaseWhere, which serves
 * release and releaseAll, unlocks a row once its last hold is gone. When the connection is
 * restored, sessionLost moves the holds from m_holds to m_lost, and retake moves them back row by
 * row. A row may stand in both maps for a while, so searches by owner go through both.
 */
#include "framework/core/query/KvRowLockRegistry.h"

#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnection.h"

#include <exception>

// The connection is the QObject parent, so it deletes the registry and m_connection cannot outlive
// its target.
KvRowLockRegistry::KvRowLockRegistry(KvConnection* connection) : QObject(connection), m_connection(connection) {
  setObjectName(QStringLiteral("KvRowLockRegistry"));
  connect(connection, &KvConnection::restored, this, &KvRowLockRegistry::sessionLost);
}

KvRowLockRegistry* KvRowLockRegistry::of(KvConnection* connection) {
  if (!connection) return nullptr;
  for (QObject* child : connection->children())
    if (auto* r = qobject_cast<KvRowLockRegistry*>(child)) return r;
  // The constructor makes the new registry a child of the connection, so the next call finds it in
  // the loop above.
  return new KvRowLockRegistry(connection);
}

bool KvRowLockRegistry::acquire(const RowId& row, const KvLockHolder& holder) {
  auto it = m_holds.find(row);
  if (it != m_holds.end()) {
    // A holder is listed once however often it asks, so a single release is enough to remove it.
    if (!it->contains(holder)) it->append(holder);
    return true;
  }
  // The try form returns false at once instead of waiting for the other session. PostgreSQL counts
  // repeated locks of one session, which is why a row already held never gets here.
  KvCommand cmd(m_connection, QStringLiteral("SELECT pg_try_advisory_lock(CAST(:T AS integer), CAST(:K AS integer))"));
  cmd.paramByName(QStringLiteral("T")).setValue(row.first);
  cmd.paramByName(QStringLiteral("K")).setValue(row.second);
  if (!cmd.executeScalar().toBool()) return false;
  // Recorded only after the server agreed, so a refusal or an exception leaves the map as it was.
  m_holds.insert(row, {holder});
  return true;
}

void KvRowLockRegistry::unlockOnServer(const RowId& row) {
  KvCommand cmd(m_connection, QStringLiteral("SELECT pg_advisory_unlock(CAST(:T AS integer), CAST(:K AS integer))"));
  cmd.paramByName(QStringLiteral("T")).setValue(row.first);
  cmd.paramByName(QStringLiteral("K")).setValue(row.second);
  cmd.executeScalar();
}

bool KvRowLockRegistry::hasHolds(const void* owner) const {
  for (const auto* holds : {&m_holds, &m_lost})
    for (const auto& list : *holds)
      for (const KvLockHolder& h : list)
        if (h.owner == owner) return true;
  return false;
}

void KvRowLockRegistry::sessionLost() {
  for (auto it = m_holds.cbegin(); it != m_holds.cend(); ++it) {
    // The row may still have lost holds from an earlier restore, so the lists are merged and equal
    // holds kept once.
    QList<KvLockHolder>& lost = m_lost[it.key()];
    for (const KvLockHolder& h : it.value())
      if (!lost.contains(h)) lost.append(h);
  }
  m_holds.clear();
}

QList<QPair<KvRowLockRegistry::RowId, int>> KvRowLockRegistry::lostRows(const void* owner, KvLockHoldKind kind) const {
  QList<QPair<RowId, int>> out;
  for (auto it = m_lost.cbegin(); it != m_lost.cend(); ++it)
    for (const KvLockHolder& h : it.value())
      if (h.owner == owner && h.kind == kind) out.append({it.key(), h.row});
  return out;
}

bool KvRowLockRegistry::retake(const RowId& row) {
  auto it = m_lost.find(row);
  // Nothing lost for this row counts as success, so a caller may retake the same row twice.
  if (it == m_lost.end()) return true;
  // Another hold may have locked the row in the new session already. A second server lock would
  // then need a second unlock, so only the holds are merged.
  if (!m_holds.contains(row)) {
    KvCommand cmd(m_connection, QStringLiteral("SELECT pg_try_advisory_lock(CAST(:T AS integer), CAST(:K AS integer))"));
    cmd.paramByName(QStringLiteral("T")).setValue(row.first);
    cmd.paramByName(QStringLiteral("K")).setValue(row.second);
    if (!cmd.executeScalar().toBool()) return false;
  }
  QList<KvLockHolder>& held = m_holds[row];
  for (const KvLockHolder& h : it.value())
    if (!held.contains(h)) held.append(h);
  m_lost.erase(it);
  return true;
}

// Drops each hold the predicate accepts, first from the lost ones, then from the live ones, and
// unlocks the rows left empty.
template <class Pred>
void KvRowLockRegistry::releaseWhere(Pred pred) {
  // A lost hold goes without asking the server: its lock is gone already.
  for (auto it = m_lost.begin(); it != m_lost.end();) {
    it->removeIf(pred);
    it = it->isEmpty() ? m_lost.erase(it) : std::next(it);
  }
  // Rows leave the map before the server is asked, so a failed unlock does not leave a hold behind
  // on the client.
  QList<RowId> freed;
  for (auto it = m_holds.begin(); it != m_holds.end();) {
    it->removeIf(pred);
    if (it->isEmpty()) {
      freed << it.key();
      it = m_holds.erase(it);
    } else {
      ++it;
    }
  }
  // Every freed row is unlocked even when one unlock fails; the first error is raised.
  std::exception_ptr first;
  for (const RowId& row : freed) {
    try {
      unlockOnServer(row);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

void KvRowLockRegistry::release(const void* owner, KvLockHoldKind kind, int row) {
  releaseWhere([&](const KvLockHolder& h) {
    // A negative row matches any row; store rows start at 0, so -1 serves as "all".
    return h.owner == owner && h.kind == kind && (row < 0 || h.row == row);
  });
}

void KvRowLockRegistry::releaseAll(const void* owner) {
  releaseWhere([&](const KvLockHolder& h) { return h.owner == owner; });
}

// Changes only the client's books; the server lock stays as it is. If a row has a Pending hold for
// store row 4 and the same owner's Edit hold is turned into row 4 too, the two become equal and
// one is dropped, so one release frees the row.
void KvRowLockRegistry::transfer(const void* owner, KvLockHoldKind from, int row) {
  for (auto* holds : {&m_holds, &m_lost}) {
    for (auto& list : *holds) {
      for (KvLockHolder& h : list)
        if (h.owner == owner && h.kind == from) {
          h.kind = KvLockHoldKind::Pending;
          h.row = row;
        }
      // Two holds that became the same count once.
      for (int i = 0; i < list.size(); ++i)
        for (int j = list.size() - 1; j > i; --j)
          if (list[j] == list[i]) list.removeAt(j);
    }
  }
}

// One store row is reported once even when several locked rows or both maps name it.
QList<int> KvRowLockRegistry::pendingRows(const void* owner) const {
  QList<int> rows;
  for (const auto* holds : {&m_holds, &m_lost})
    for (const auto& list : *holds)
      for (const KvLockHolder& h : list)
        if (h.owner == owner && h.kind == KvLockHoldKind::Pending && !rows.contains(h.row)) rows << h.row;
  return rows;
}
