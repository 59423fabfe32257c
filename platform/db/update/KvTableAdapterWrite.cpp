// Writing one row: the statement (custom or generated), its parameters, the
// generator value and what the server returns.
#include "platform/db/update/KvTableAdapter.h"

#include "platform/db/update/KvTableAdapterRows.h"

#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/db/update/KvSqlGenerator.h"

using namespace KvAdapterUtil;

void KvTableAdapter::writeRow(KvUpdateRow& row, TFDUpdateRequest request, bool immediate) {
  // A handler that leaves the action alone gets the normal write. eaApplied, eaSkip and
  // eaExitSuccess end here without a statement, so no row count is checked and no server values
  // are copied back; eaRetry goes on like eaDefault.
  TFDErrorAction action = eaDefault;
  if (OnUpdateRecord) {
    OnUpdateRecord(m_ds, request, action, immediate ? uoImmediateUpd : 0);
    switch (action) {
      case eaApplied:
      case eaSkip:
      case eaExitSuccess: return;
      case eaFail:
      case eaExitFailure: kvDatabaseError(QStringLiteral("Zapis rekordu odrzucony przez obsługę OnUpdateRecord"));
      default: break;
    }
  }
  runStatement(row, request, immediate);
}

KvCommand& KvTableAdapter::command(const QString& sql, KvConnection* on) {
  // Without an explicit connection the command follows writeConnection(), so the same text has
  // separate commands for the shared and the lock connection.
  KvConnection* conn = on ? on : writeConnection();
  // By text and connection: prepared statements live in a connection's session.
  const QString key = sql + QChar(0x1f) + QString::number(reinterpret_cast<quintptr>(conn));
  if (KvCommand* c = m_commandBySql.value(key)) {
    // The key holds only the connection's address, which a later connection may reuse, so the
    // command's own connection is compared too.
    if (c->connection() == conn) return *c;
  }
  if (m_commands.size() > 200) {  // generated texts vary with null values: keep the cache small
    // Both go together, as the map points at commands the list owns. This also ends references
    // returned earlier: do not keep one across another call of command(). The check precedes the
    // insert, so up to 201 commands are held.
    m_commands.clear();
    m_commandBySql.clear();
  }
  auto cmd = std::make_unique<KvCommand>(conn, sql);
  cmd->setPrepared(true);
  KvCommand* p = cmd.get();
  m_commands.push_back(std::move(cmd));
  m_commandBySql.insert(key, p);
  return *p;
}

KvConnection* KvTableAdapter::writeConnection() const {
  // While the adapter's own lock transaction runs, writes must go through its connection; from
  // another session they would wait for the very row it has locked.
  return m_lockTx && m_lockConn ? m_lockConn.data() : m_conn.data();
}

void KvTableAdapter::writeImmediate(KvUpdateRow& row, TFDUpdateRequest request) {
  requireConnection();
  // An insert has no stored row to lock.
  if (m_options.lockMode == lmPessimistic && request != arInsert) {
    if (m_locked) checkLockHeld();
    else lockCurrentRow(true);  // a delete (or a write without Edit) locks first
  }
  // The version check and the write belong together: one transaction of our
  // own, begun and ended here, so no other dataset's work is inside it.
  const bool ownTx = m_options.lockMode == lmOptimistic && request != arInsert && !m_lockTx;
  // Chosen only after the locking above, which may switch writes to the lock connection.
  KvConnection* conn = writeConnection();
  // runStatement() makes the optimistic check only inside a transaction; outside a caller's one,
  // it would be skipped without this.
  if (ownTx) conn->startTransaction();
  try {
    writeRow(row, request, true);
    if (ownTx) conn->commit();
  } catch (const KvDbError& e) {
    // The transaction may already be gone, for instance after a failed commit. An error of the
    // rollback itself is swallowed so that the caller sees the original one.
    if (ownTx && conn->inTransaction()) {
      try {
        conn->rollback();
      } catch (...) {
      }
    }
    // The lock died with its session, so the user is told that instead of getting the driver's
    // error.
    if (m_lockTx && e.isConnectionLost()) {
      endLock(false);
      kvDatabaseError(lockLostMessage());
    }
    throw;
  } catch (...) {
    if (ownTx && conn->inTransaction()) {
      try {
        conn->rollback();
      } catch (...) {
      }
    }
    throw;
  }
  // The write ran inside the lock's transaction, so this commit is what saves it as well as what
  // frees the row.
  if (m_lockTx) endLock(true);
  m_locked = false;
}

void KvTableAdapter::bindParams(KvCommand& cmd, const KvUpdateRow& row, const std::vector<KvSqlBinding>* bindings) {
  // Generated statements say which field and which value, old or new, each parameter takes; custom
  // ones are matched by name below.
  if (bindings) {
    for (const KvSqlBinding& b : *bindings)
      setParam(cmd.paramByName(b.param), b.field, b.old ? row.oldValue(b.field) : row.newValue(b.field));
    return;
  }
  KvParams& params = cmd.params();
  auto* query = qobject_cast<KvQueryDataSet*>(m_ds.data());
  for (int i = 0; i < params.count(); ++i) {
    KvParam& p = params[i];
    const QString name = p.name();
    const QString upper = name.toUpper();
    // "OLD_ID" takes the value of ID as read. If no field has the shortened name, the full name is
    // tried next, so a field really called NEW_PRICE still binds.
    if (upper.startsWith(QLatin1String("NEW_")) || upper.startsWith(QLatin1String("OLD_"))) {
      if (KvField* f = m_ds->findField(name.mid(4))) {
        setParam(p, f, upper.startsWith(QLatin1String("OLD_")) ? row.oldValue(f) : row.newValue(f));
        continue;
      }
    }
    // The row's own field wins over a parameter of the dataset's statement, and that over a field
    // of the master.
    if (KvField* f = m_ds->findField(name)) {
      setParam(p, f, row.newValue(f));
      continue;
    }
    if (query && copyParam(p, query->params())) continue;
    if (m_master && m_master->m_ds)
      if (KvField* mf = m_master->m_ds->findField(name)) setParam(p, mf, mf->value());
  }
}

void KvTableAdapter::fetchGenerator(KvUpdateRow& row) {
  const QString gen = m_options.generatorName.trimmed();
  if (gen.isEmpty() || m_options.fetchGeneratorsPoint == gpNone) return;
  KvField* key = generator().autoIncField();
  // A key already filled in is kept. A cached row's temporary key reads as null here, so it is
  // replaced by a real sequence value.
  if (!key || !isNullish(row.newValue(key))) return;
  KvCommand& c = command(KvSqlGenerator::nextValueSQL());
  c.paramByName(QStringLiteral("GEN")).setAsString(gen);
  row.setValue(key, c.executeScalar());
}

void KvTableAdapter::runStatement(KvUpdateRow& row, TFDUpdateRequest request, bool immediate) {
  requireConnection();
  // Must come before the insert is generated and bound, as both read the key from the row.
  if (request == arInsert) fetchGenerator(row);
  const KvSqlGenerator gen(*m_ds, m_options, nullptr);
  // Row locks before a change of a stored row.
  if (request != arInsert && (m_options.lockMode == lmOptimistic || (m_options.lockMode == lmPessimistic && !m_locked)) &&
      writeConnection()->inTransaction()) {
    const KvGeneratedSql lk = m_sql.lockSQL.isEmpty() ? gen.lock(row, m_options.lockMode == lmOptimistic)
                                                       : KvGeneratedSql{m_sql.lockSQL, {}, {}};
    KvCommand& c = command(lk.sql);
    bindParams(c, row, m_sql.lockSQL.isEmpty() ? &lk.bindings : nullptr);
    try {
      // No row back means the row as read can no longer be found on the server.
      if (c.open().rowCount() == 0)
        kvDatabaseError(QStringLiteral("Rekord został zmieniony lub usunięty przez innego użytkownika"));
    } catch (const KvDbError& e) {
      // SQLSTATE 55P03 is PostgreSQL's lock_not_available: someone else holds the row.
      if (e.sqlState() == QLatin1String("55P03"))
        kvDatabaseError(QStringLiteral("Rekord jest zablokowany przez innego użytkownika"));
      throw;
    }
  }
  const QString& custom = m_sql.sql(request);
  KvGeneratedSql g;
  if (custom.trimmed().isEmpty()) {
    switch (request) {
      case arInsert: g = gen.insert(row); break;
      case arUpdate: g = gen.update(row); break;
      case arDelete: g = gen.remove(row); break;
      default: return;
    }
    if (g.isEmpty()) return;  // nothing changed
  } else {
    g.sql = custom;
  }
  KvCommand& cmd = command(g.sql);
  bindParams(cmd, row, custom.trimmed().isEmpty() ? &g.bindings : nullptr);
  const KvResult r = cmd.open();
  if (m_options.countUpdatedRecords) {
    const qint64 n = r.rowsAffected();
    // Custom statements are held to this too. 0 rows means the condition found nothing, 2 or more
    // that it is not unique; the error makes writeImmediate() roll back a transaction it began.
    if (n != 1)
      kvDatabaseError(QStringLiteral("Zapis rekordu do tabeli [%1] objął %2 wierszy zamiast 1")
                          .arg(m_options.updateTableName.isEmpty() ? m_ds->objectName() : m_options.updateTableName)
                          .arg(n));
  }
  if (r.rowCount() > 0) {
    // A generated RETURNING list is matched by position, anything else by column name. Only the
    // first row is used.
    if (!g.returning.isEmpty() && custom.trimmed().isEmpty()) {
      ResultFields(r, g.returning).copyRow(0, [&row](KvField* f, const QVariant& v) { row.setValue(f, v); });
    } else {
      ResultFields(r, *m_ds).copyRow(0, [&row](KvField* f, const QVariant& v) { row.setValue(f, v); });
    }
  }
  if (m_options.refreshMode == rmAll && request != arDelete && !m_sql.fetchRowSQL.trimmed().isEmpty())
    fetchRowAfter(row);
  (void)immediate;
}

void KvTableAdapter::fetchRowAfter(KvUpdateRow& row) {
  KvCommand& c = command(m_sql.fetchRowSQL);
  // Values the write returned are already in the row, so a key the server has just assigned can be
  // used to find it.
  bindParams(c, row, nullptr);
  const KvResult r = c.open();
  // Nothing found leaves the values as written.
  if (r.rowCount() == 0) return;
  ResultFields(r, *m_ds).copyRow(0, [&row](KvField* f, const QVariant& v) { row.setValue(f, v); });
}

