// Row locks on the server.
#include "platform/db/update/KvTableAdapter.h"

#include "platform/db/update/KvTableAdapterRows.h"

#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/db/dataset/KvDataSetError.h"

using namespace KvAdapterUtil;

// --- single rows --------------------------------------------------------------

void KvTableAdapter::lockRow() {
  requireConnection();
  if (!m_ds || m_ds->isEmpty()) return;
  if (m_ds->updateStatus() == usInserted || m_ds->state() == dsInsert) return;  // a new row has nothing to lock
  if (m_options.lockMode == lmPessimistic && !m_cached && !m_conn->inTransaction()) {
    m_conn->startTransaction();
    m_lockTx = true;
  }
  EditRow er(*m_ds, false);
  const KvGeneratedSql lk =
      m_sql.lockSQL.trimmed().isEmpty() ? generator().lock(er, false) : KvGeneratedSql{m_sql.lockSQL, {}, {}};
  KvCommand& c = command(lk.sql);
  bindParams(c, er, m_sql.lockSQL.trimmed().isEmpty() ? &lk.bindings : nullptr);
  try {
    const KvResult r = c.open();
    if (m_sql.lockSQL.trimmed().isEmpty() && r.rowCount() == 0)
      kvDatabaseError(QStringLiteral("Rekord został zmieniony lub usunięty przez innego użytkownika"));
  } catch (...) {
    if (m_lockTx) {
      m_lockTx = false;
      if (m_conn->inTransaction()) m_conn->rollback();
    }
    try {
      throw;
    } catch (const KvDbError& e) {
      if (e.sqlState() == QLatin1String("55P03"))
        kvDatabaseError(QStringLiteral("Rekord jest zablokowany przez innego użytkownika"));
      throw;
    }
  }
  m_locked = true;
}

void KvTableAdapter::unlockRow() {
  if (!m_conn) return;
  if (!m_sql.unlockSQL.trimmed().isEmpty() && m_ds && !m_ds->isEmpty()) {
    EditRow er(*m_ds, false);
    KvCommand& c = command(m_sql.unlockSQL);
    bindParams(c, er, nullptr);
    c.open();
  }
  if (m_lockTx) {
    m_lockTx = false;
    if (m_conn->inTransaction()) m_conn->rollback();
  }
  m_locked = false;
}

