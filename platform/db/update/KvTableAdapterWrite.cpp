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

KvCommand& KvTableAdapter::command(const QString& sql) {
  if (KvCommand* c = m_commandBySql.value(sql)) {
    if (c->connection() == m_conn) return *c;
  }
  if (m_commands.size() > 200) {  // generated texts vary with null values: keep the cache small
    m_commands.clear();
    m_commandBySql.clear();
  }
  auto cmd = std::make_unique<KvCommand>(m_conn, sql);
  cmd->setPrepared(true);
  KvCommand* p = cmd.get();
  m_commands.push_back(std::move(cmd));
  m_commandBySql.insert(sql, p);
  return *p;
}

void KvTableAdapter::bindParams(KvCommand& cmd, const KvUpdateRow& row, const std::vector<KvSqlBinding>* bindings) {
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
    if (upper.startsWith(QLatin1String("NEW_")) || upper.startsWith(QLatin1String("OLD_"))) {
      if (KvField* f = m_ds->findField(name.mid(4))) {
        setParam(p, f, upper.startsWith(QLatin1String("OLD_")) ? row.oldValue(f) : row.newValue(f));
        continue;
      }
    }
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
  if (!key || !isNullish(row.newValue(key))) return;
  KvCommand& c = command(KvSqlGenerator::nextValueSQL());
  c.paramByName(QStringLiteral("GEN")).setAsString(gen);
  row.setValue(key, c.executeScalar());
}

void KvTableAdapter::runStatement(KvUpdateRow& row, TFDUpdateRequest request, bool immediate) {
  requireConnection();
  if (request == arInsert) fetchGenerator(row);
  const KvSqlGenerator gen(*m_ds, m_options, nullptr);
  // Row locks before a change of a stored row.
  if (request != arInsert && (m_options.lockMode == lmOptimistic || (m_options.lockMode == lmPessimistic && !m_locked)) &&
      m_conn->inTransaction()) {
    const KvGeneratedSql lk = m_sql.lockSQL.isEmpty() ? gen.lock(row, m_options.lockMode == lmOptimistic)
                                                       : KvGeneratedSql{m_sql.lockSQL, {}, {}};
    KvCommand& c = command(lk.sql);
    bindParams(c, row, m_sql.lockSQL.isEmpty() ? &lk.bindings : nullptr);
    try {
      if (c.open().rowCount() == 0)
        kvDatabaseError(QStringLiteral("Rekord został zmieniony lub usunięty przez innego użytkownika"));
    } catch (const KvDbError& e) {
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
    if (n != 1)
      kvDatabaseError(QStringLiteral("Zapis rekordu do tabeli [%1] objął %2 wierszy zamiast 1")
                          .arg(m_options.updateTableName.isEmpty() ? m_ds->objectName() : m_options.updateTableName)
                          .arg(n));
  }
  if (r.rowCount() > 0) {
    if (!g.returning.isEmpty() && custom.trimmed().isEmpty()) {
      for (int c = 0; c < g.returning.size() && c < r.columnCount(); ++c) row.setValue(g.returning[c], r.value(0, c));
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
  bindParams(c, row, nullptr);
  const KvResult r = c.open();
  if (r.rowCount() == 0) return;
  ResultFields(r, *m_ds).copyRow(0, [&row](KvField* f, const QVariant& v) { row.setValue(f, v); });
}

