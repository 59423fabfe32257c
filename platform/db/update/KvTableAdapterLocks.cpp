// Row locks on the server. A pessimistic lock that outlives one statement is
// held by a transaction on a connection of the adapter's own: transactions on
// the shared connection belong to whoever started them, and a lock's rollback
// must never undo another dataset's saved rows.
#include "platform/db/update/KvTableAdapter.h"

#include "platform/db/update/KvTableAdapterRows.h"

#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/db/dataset/KvDataSetError.h"

#include <atomic>

using namespace KvAdapterUtil;

namespace {
std::atomic<int> g_lockSerial{0};

[[noreturn]] void lockedByOther() { kvDatabaseError(QStringLiteral("Rekord jest zablokowany przez innego użytkownika")); }
}  // namespace

KvConnection* KvTableAdapter::ensureLockConnection() {
  if (m_lockConn && m_lockConn->connected()) return m_lockConn;
  if (!m_lockConn) {
    // Made like the shared one (the system's connection class, same definition and parameters).
    m_lockConnName = QStringLiteral("%1_LOCK_%2").arg(m_conn->connectionName()).arg(++g_lockSerial);
    KvConnection* c = KvConnectionManager::instance().acquire(m_lockConnName, m_conn->connectionDefName());
    c->setConnectionDefName(m_conn->connectionDefName());
    c->params() = m_conn->params();
    c->setSilent(m_conn->silent());
    c->setTracing(m_conn->tracing());
    c->setExecMode(amBlocking);
    m_lockConn = c;
  }
  m_lockConn->open();
  return m_lockConn;
}

void KvTableAdapter::releaseLockConnection() {
  if (!m_lockConn) return;
  KvConnection* c = m_lockConn;
  m_lockConn = nullptr;
  m_lockTx = false;
  m_locked = false;
  try {
    KvConnectionManager::instance().release(c);
  } catch (...) {
  }
}

void KvTableAdapter::endLock(bool commit) {
  const bool tx = m_lockTx;
  m_lockTx = false;
  m_locked = false;
  if (!tx || !m_lockConn || !m_lockConn->inTransaction() || m_lockConn->sessionEpoch() != m_lockEpoch) return;
  if (commit)
    m_lockConn->commit();
  else
    m_lockConn->rollback();
}

QString KvTableAdapter::lockLostMessage() {
  return QStringLiteral(
      "Blokada rekordu została utracona po zerwaniu połączenia z bazą danych. "
      "Zmiany nie zostały zapisane: odśwież rekord i wprowadź je ponownie.");
}

void KvTableAdapter::checkLockHeld() {
  if (!m_lockTx) return;  // held by a caller's transaction on the shared connection
  if (m_lockConn && m_lockConn->connected() && m_lockConn->sessionEpoch() == m_lockEpoch &&
      m_lockConn->transactionDepth() > 0)
    return;
  m_lockTx = false;
  m_locked = false;
  kvDatabaseError(lockLostMessage());
}

void KvTableAdapter::lockCurrentRow(bool hold) {
  requireConnection();
  if (!m_ds || m_ds->isEmpty()) return;
  if (m_ds->updateStatus() == usInserted || m_ds->state() == dsInsert) return;  // a new row has nothing to lock
  if (m_locked) endLock(false);  // one row at a time
  // Inside a caller's transaction the lock simply joins it.
  const bool own = hold && !m_conn->inTransaction();
  KvConnection* conn = m_conn;
  if (own) {
    conn = ensureLockConnection();
    conn->startTransaction();
    m_lockTx = true;
    m_lockEpoch = conn->sessionEpoch();
  }
  EditRow er(*m_ds, false);
  const bool custom = !m_sql.lockSQL.trimmed().isEmpty();
  const KvGeneratedSql lk = custom ? KvGeneratedSql{m_sql.lockSQL, {}, {}} : generator().lock(er, false);
  KvCommand& c = command(lk.sql, conn);
  bindParams(c, er, custom ? nullptr : &lk.bindings);
  try {
    const KvResult r = c.open();
    if (!custom && r.rowCount() == 0)
      kvDatabaseError(QStringLiteral("Rekord został zmieniony lub usunięty przez innego użytkownika"));
  } catch (...) {
    if (m_lockTx) {
      m_lockTx = false;
      try {
        if (conn->inTransaction()) conn->rollback();
      } catch (...) {
      }
    }
    try {
      throw;
    } catch (const KvDbError& e) {
      if (e.sqlState() == QLatin1String("55P03")) lockedByOther();
      throw;
    }
  }
  m_locked = hold;
}

void KvTableAdapter::lockRow() {
  lockCurrentRow(m_options.lockMode == lmPessimistic && !m_cached);
}

void KvTableAdapter::unlockRow() {
  if (!m_conn) return;
  if (!m_sql.unlockSQL.trimmed().isEmpty() && m_ds && !m_ds->isEmpty()) {
    EditRow er(*m_ds, false);
    KvCommand& c = command(m_sql.unlockSQL);
    bindParams(c, er, nullptr);
    c.open();
  }
  endLock(false);  // only the lock's own transaction: nothing anyone saved
}

void KvTableAdapter::startEdit(KvDataSet&, int) {
  if (m_options.lockMode != lmPessimistic || m_offline || !m_conn) return;
  // Cached: nobody may hold the row now (a momentary lock); the apply locks it.
  lockCurrentRow(!m_cached);
}

void KvTableAdapter::cancelEdit(KvDataSet&) {
  if (m_locked) unlockRow();
}
