#include "platform/db/update/KvTableAdapter.h"

#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/db/update/KvDataSetRowAccess.h"
#include "platform/db/update/KvDescribe.h"
#include "platform/db/update/KvSchemaAdapter.h"

#include <QtCore/QTimer>

#include <algorithm>
#include <limits>

// Values a running apply changed in the rows (returned keys, cascaded link
// fields), put back when the apply is rolled back.
struct KvTableAdapter::Journal {
  struct Entry {
    QPointer<KvDataSet> ds;
    int row;
    const KvField* field;
    QVariant previous;
  };
  std::vector<Entry> entries;
  void record(KvDataSet* ds, int row, const KvField* f, const QVariant& previous) {
    entries.push_back({ds, row, f, previous});
  }
  void undo() {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (it->ds) KvDataSetRowAccess(*it->ds).setValue(it->row, it->field, it->previous);
    entries.clear();
  }
};

// The row Post or Delete is writing now: the edit buffer (or the current row
// for a delete) and the values as read.
class KvTableAdapter::EditRow : public KvUpdateRow {
 public:
  EditRow(KvDataSet& ds, bool inserting) : m_acc(ds), m_inserting(inserting) {
    m_row = (ds.state() == dsEdit || ds.state() == dsInsert) ? m_acc.editRow() : m_acc.currentRow();
    m_statusRow = m_acc.currentRow();
  }
  QVariant newValue(const KvField* f) const override { return m_acc.value(m_row, f); }
  QVariant oldValue(const KvField* f) const override {
    if (m_inserting || m_statusRow < 0) return kvNull();
    return m_acc.oldValue(m_statusRow, f);
  }
  void setValue(const KvField* f, const QVariant& v) override { m_acc.setValue(m_row, f, v); }

 private:
  KvDataSetRowAccess m_acc;
  bool m_inserting;
  int m_row = -1, m_statusRow = -1;
};

// A cached row being applied.
class KvTableAdapter::StoreRow : public KvUpdateRow {
 public:
  StoreRow(KvTableAdapter& a, int row, Journal* j) : m_a(a), m_acc(*a.m_ds), m_row(row), m_journal(j) {}
  QVariant newValue(const KvField* f) const override {
    const QVariant v = m_acc.value(m_row, f);
    // A temporary key of a new row is not sent: the server numbers the row.
    if (m_acc.status(m_row) == usInserted && m_a.isTempKey(f, v)) return kvNull();
    return v;
  }
  QVariant oldValue(const KvField* f) const override { return m_acc.oldValue(m_row, f); }
  void setValue(const KvField* f, const QVariant& v) override {
    if (m_journal) m_journal->record(m_a.m_ds, m_row, f, m_acc.value(m_row, f));
    m_acc.setValue(m_row, f, v);
  }

 private:
  KvTableAdapter& m_a;
  KvDataSetRowAccess m_acc;
  int m_row;
  Journal* m_journal;
};

namespace {

TFDUpdateRequest requestOf(KvRowRequest r) {
  switch (r) {
    case KvRowRequest::Insert: return arInsert;
    case KvRowRequest::Update: return arUpdate;
    case KvRowRequest::Delete: return arDelete;
  }
  return arUpdate;
}

TFDUpdateRequest requestOf(TUpdateStatus s) {
  switch (s) {
    case usInserted: return arInsert;
    case usDeleted: return arDelete;
    default: return arUpdate;
  }
}

bool isNullish(const QVariant& v) { return !v.isValid() || kvIsNull(v); }

void setParam(KvParam& p, const KvField* f, const QVariant& v) {
  switch (f->dataType()) {
    case ftBCD:
    case ftFMTBcd:
      p.setDataType(ftFMTBcd);
      p.setValue(isNullish(v) ? kvNull() : QVariant(v.toString()));
      return;
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
    case ftUnknown:
    case ftVariant: p.setDataType(ftUnknown); break;  // the server takes the column's type
    default: p.setDataType(f->dataType()); break;
  }
  p.setValue(isNullish(v) ? kvNull() : v);
}

QString keyText(const QVariantList& values) {
  QStringList parts;
  for (const QVariant& v : values) parts << (isNullish(v) ? QStringLiteral("\x01") : v.toString());
  return parts.join(QChar(0x1f));
}

}  // namespace

KvTableAdapter::KvTableAdapter(KvDataSet* dataSet, KvConnection* connection, QObject* parent)
    : QObject(parent), m_ds(dataSet), m_conn(connection) {
  if (!dataSet) kvDatabaseError(QStringLiteral("Brak zbioru danych dla zapisu zmian"));
  dataSet->setUpdateHandler(this);
  // Following the dataset: rows written at once become unchanged after Post and
  // Delete have placed them; a new row gets its master values and generator.
  m_selfSource = std::make_unique<KvDataSource>();
  m_selfSource->setDataSet(dataSet);
  m_selfLink = std::make_unique<KvFunctionDataLink>();
  m_selfLink->setDataSource(m_selfSource.get());
  m_selfLink->OnActiveChanged = [this] {
    m_rowsSeen = std::numeric_limits<int>::max();  // opened or closed: other rows
    checkCleared();
  };
  m_selfLink->OnDataSetChanged = [this] { flushImmediate(); };
  m_selfLink->OnRecordChanged = [this](KvField*) { flushImmediate(); };
  m_selfLink->OnDataSetScrolled = [this](int) { flushImmediate(); };
  m_selfLink->OnEditingChanged = [this] {
    flushImmediate();
    if (m_ds && m_ds->state() == dsInsert) newRecord();
  };
}

KvTableAdapter::~KvTableAdapter() {
  if (m_schema) m_schema->remove(this);
  if (m_ds && m_ds->updateHandler() == this) m_ds->setUpdateHandler(nullptr);
  m_selfLink.reset();
  m_masterLinkObj.reset();
}

void KvTableAdapter::requireConnection() const {
  if (!m_conn) kvDatabaseError(QStringLiteral("Brak połączenia dla zapisu zmian zbioru danych"));
}

KvSqlGenerator KvTableAdapter::generator() const { return KvSqlGenerator(*m_ds, m_options, nullptr); }

void KvTableAdapter::setCachedUpdates(bool cached) {
  if (cached == m_cached) return;
  if (!cached && updatesPending())
    kvDatabaseError(QStringLiteral("Nie można wyłączyć CachedUpdates: zbiór danych ma niezapisane zmiany"));
  m_cached = cached;
}

bool KvTableAdapter::isTempKey(const KvField* f, const QVariant& v) const {
  if (isNullish(v) || m_tempKeys.isEmpty()) return false;
  bool ok = false;
  const qint64 n = v.toLongLong(&ok);
  return ok && n < 0 && m_tempKeys.contains(n) && f == generator().autoIncField();
}

// --- immediate mode ------------------------------------------------------------

void KvTableAdapter::checkCleared() {
  // The store only grows, except when the dataset drops its rows (close,
  // refresh): what this adapter knows of row numbers is then void.
  const int n = m_ds && m_ds->active() ? KvDataSetRowAccess(*m_ds).rowCount() : 0;
  if (n < m_rowsSeen) {
    m_log.clear();
    m_errors.clear();
    m_parked.clear();
    m_serverCascaded.clear();
    m_cascadeOf.clear();
    m_pendingAccept.clear();
    m_fetchedMasters.clear();
  }
  m_rowsSeen = n;
}

void KvTableAdapter::flushImmediate() {
  checkCleared();
  if (m_pendingAccept.empty() || !m_ds) return;
  KvDataSetRowAccess acc(*m_ds);
  std::vector<int> keep;
  for (int row : m_pendingAccept) {
    if (row >= acc.rowCount()) continue;  // the rows were dropped
    if (acc.hidden(row) && acc.status(row) == usUnmodified) {
      keep.push_back(row);  // Post has not stored the new row yet
      continue;
    }
    if (acc.status(row) != usUnmodified) acc.acceptRow(row);
  }
  m_pendingAccept.swap(keep);
}

void KvTableAdapter::newRecord() {
  KvDataSetRowAccess acc(*m_ds);
  const int row = acc.editRow();
  if (row < 0) return;
  // Link fields from the master's current row.
  if (m_master && m_master->m_ds && m_master->m_ds->active()) {
    const QList<KvField*> mf = masterFieldList(), df = linkFieldList();
    for (int i = 0; i < mf.size() && i < df.size(); ++i)
      if (df[i] && isNullish(acc.value(row, df[i]))) acc.setValue(row, df[i], mf[i]->value());
  }
  KvField* key = generator().autoIncField();
  if (!key || !isNullish(acc.value(row, key))) return;
  if (!m_options.generatorName.trimmed().isEmpty() && m_options.fetchGeneratorsPoint == gpImmediate && m_conn) {
    KvCommand& c = command(KvSqlGenerator::nextValueSQL());
    c.paramByName(QStringLiteral("GEN")).setAsString(m_options.generatorName.trimmed());
    acc.setValue(row, key, c.executeScalar());
  } else if (m_cached && key->dataType() != ftString) {
    // Until the server numbers the row, a temporary negative key lets details refer to it.
    const qint64 temp = --m_tempKey;
    m_tempKeys.insert(temp);
    acc.setValue(row, key, temp);
  }
}

void KvTableAdapter::applyRow(KvDataSet& dataSet, KvRowRequest request, int row) {
  flushImmediate();
  const TFDUpdateRequest req = requestOf(request);
  if (m_options.readOnly) kvDatabaseError(QStringLiteral("Zbiór danych jest tylko do odczytu"));
  if (req == arInsert && !m_options.enableInsert) kvDatabaseError(QStringLiteral("Dodawanie rekordów jest wyłączone"));
  if (req == arUpdate && !m_options.enableUpdate) kvDatabaseError(QStringLiteral("Zmiana rekordów jest wyłączona"));
  if (req == arDelete && !m_options.enableDelete) kvDatabaseError(QStringLiteral("Usuwanie rekordów jest wyłączone"));
  if (m_cached) {
    m_errors.remove(row);
    if (req == arDelete) cascadeDelete(row);
    logChange(row);
    return;
  }
  if (m_offline) online();
  EditRow er(dataSet, req == arInsert);
  writeRow(er, req, true);
  if (m_lockTx && m_conn && m_conn->inTransaction()) {
    m_lockTx = false;
    m_conn->commit();
  }
  m_locked = false;
  m_pendingAccept.push_back(row);
}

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
    if (query)
      if (KvParam* qp = query->params().findParam(name)) {
        p.setDataType(qp->dataType());
        p.setValue(qp->value());
        continue;
      }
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
      for (int c = 0; c < r.columnCount(); ++c)
        if (KvField* f = m_ds->findField(r.columnName(c)))
          if (f->fieldKind() == fkData) row.setValue(f, r.value(0, c));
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
  for (int col = 0; col < r.columnCount(); ++col)
    if (KvField* f = m_ds->findField(r.columnName(col)))
      if (f->fieldKind() == fkData) row.setValue(f, r.value(0, col));
}

void KvTableAdapter::describeFields() {
  auto* q = qobject_cast<KvQueryDataSet*>(m_ds.data());
  if (!q) kvDatabaseError(QStringLiteral("Opis kolumn wymaga zbioru danych z zapytaniem"));
  const QString table = KvDescribe::applyToFields(*q, KvDescribe::describe(q->command()));
  if (m_options.updateTableName.trimmed().isEmpty()) m_options.updateTableName = table;
}

QString KvTableAdapter::statementText(TFDUpdateRequest request) {
  const QString& custom = m_sql.sql(request);
  if (!custom.trimmed().isEmpty()) return custom;
  EditRow er(*m_ds, request == arInsert);
  const KvSqlGenerator gen = generator();
  switch (request) {
    case arInsert: return gen.insert(er).sql;
    case arUpdate: return gen.update(er).sql;
    case arDelete: return gen.remove(er).sql;
    case arFetchRow: return gen.fetchRow(er, false).sql;
    case arLock: return gen.lock(er, m_options.lockMode == lmOptimistic).sql;
    default: return {};
  }
}

// --- cached updates ---------------------------------------------------------

void KvTableAdapter::logChange(int row) { m_log.push_back(row); }

void KvTableAdapter::dropFromLog(int row) { m_log.erase(std::remove(m_log.begin(), m_log.end(), row), m_log.end()); }

bool KvTableAdapter::isChanged(int row) const {
  KvDataSetRowAccess acc(*m_ds);
  if (row < 0 || row >= acc.rowCount()) return false;
  const TUpdateStatus s = acc.status(row);
  if (s == usUnmodified) return false;
  return s == usDeleted || !acc.hidden(row) || m_parked.contains(row);
}

std::vector<int> KvTableAdapter::changedRows() const {
  std::vector<int> rows;
  if (!m_ds) return rows;
  QSet<int> seen;
  for (int r : m_log)
    if (!seen.contains(r) && isChanged(r)) {
      seen.insert(r);
      rows.push_back(r);
    }
  KvDataSetRowAccess acc(*m_ds);
  for (int r = 0; r < acc.rowCount(); ++r)
    if (!seen.contains(r) && isChanged(r)) rows.push_back(r);
  return rows;
}

bool KvTableAdapter::updatesPending() {
  flushImmediate();  // also forgets row numbers of dropped rows
  if (!m_ds || !m_ds->active()) return false;
  KvDataSetRowAccess acc(*m_ds);
  for (int r = 0; r < acc.rowCount(); ++r)
    if (isChanged(r)) return true;
  return false;
}

int KvTableAdapter::changeCount() {
  flushImmediate();
  if (!m_ds || !m_ds->active()) return 0;
  return static_cast<int>(changedRows().size());
}

std::vector<int> KvTableAdapter::pendingRows(bool deletes) {
  std::vector<int> out;
  KvDataSetRowAccess acc(*m_ds);
  for (int r : changedRows())
    if ((acc.status(r) == usDeleted) == deletes) out.push_back(r);
  return out;
}

bool KvTableAdapter::applyStoreRow(int row, bool savepoint, Journal* journal) {
  KvDataSetRowAccess acc(*m_ds);
  const TFDUpdateRequest req = requestOf(acc.status(row));
  if (req == arDelete && m_serverCascaded.contains(row)) return true;  // the server deleted it with its master
  if (OnUpdateRecord) acc.gotoRow(row);
  StoreRow sr(*this, row, journal);
  // Values the details refer to, before the server may change them.
  QVariantList before;
  QList<KvField*> linked;
  for (KvTableAdapter* d : details())
    for (KvField* f : d->masterFieldList())
      if (!linked.contains(f)) linked << f;
  for (KvField* f : std::as_const(linked)) before << acc.value(row, f);
  for (;;) {
    std::exception_ptr error;
    try {
      if (savepoint) m_conn->startTransaction();
      writeRow(sr, req, false);
      if (savepoint) m_conn->commit();
      break;
    } catch (const EKvAbort&) {
      if (savepoint && m_conn->inTransaction()) m_conn->rollback();
      throw;
    } catch (const std::exception&) {
      error = std::current_exception();
    }
    if (savepoint && m_conn->inTransaction()) m_conn->rollback();
    TFDErrorAction action = eaFail;
    if (OnUpdateError) OnUpdateError(m_ds, error, req, action);
    if (action == eaRetry) continue;
    if (action == eaSkip) return true;
    if (action == eaApplied) break;
    KvRowError e;
    e.message = kvErrorMessage(error);
    e.request = req;
    try {
      std::rethrow_exception(error);
    } catch (const KvDbError& dbe) {
      e.sqlState = dbe.sqlState();
      if (dbe.isConnectionLost()) throw;  // nothing more can be written
    } catch (...) {
    }
    m_errors.insert(row, e);
    return false;
  }
  m_errors.remove(row);
  if (!linked.isEmpty() && req != arDelete) {
    QVariantList after;
    for (KvField* f : std::as_const(linked)) after << acc.value(row, f);
    if (keyText(after) != keyText(before)) {
      for (KvTableAdapter* d : details()) {
        QVariantList oldVals, newVals;
        for (KvField* f : d->masterFieldList()) {
          const int i = linked.indexOf(f);
          oldVals << before[i];
          newVals << after[i];
        }
        d->cascadeKeys(oldVals, newVals, journal);
      }
    }
  }
  return true;
}

int KvTableAdapter::applyUpdates(int maxErrors) {
  if (m_schema) return m_schema->applyUpdates(maxErrors);
  return applyAll({this}, maxErrors);
}

int KvTableAdapter::applyAll(const QList<KvTableAdapter*>& adapters, int maxErrors) {
  if (adapters.isEmpty()) return 0;
  for (KvTableAdapter* a : adapters) {
    if (!a->m_ds) continue;
    if (a->m_ds->active()) a->m_ds->checkBrowseMode();
    a->flushImmediate();
    if (a->m_offline) a->online();
    if (a->BeforeApplyUpdates) a->BeforeApplyUpdates(a->m_ds);
  }
  KvConnection* conn = adapters.first()->m_conn;
  // Where each cursor was: OnUpdateRecord handlers see the dataset on the row being written.
  QHash<KvTableAdapter*, int> cursors;
  for (KvTableAdapter* a : adapters)
    if (a->m_ds && a->m_ds->active()) cursors.insert(a, KvDataSetRowAccess(*a->m_ds).currentRow());
  for (KvTableAdapter* a : adapters) {
    a->requireConnection();
    if (a->m_conn != conn) kvDatabaseError(QStringLiteral("Zbiory danych jednego zapisu muszą używać jednego połączenia"));
  }
  // A row that fails inside the transaction needs its own savepoint to go on
  // after it: when errors are tolerated or a handler may skip or retry it.
  bool savepoints = maxErrors != 0;
  for (KvTableAdapter* a : adapters)
    if (a->OnUpdateError) savepoints = true;
  Journal journal;
  int errors = 0;
  QHash<KvTableAdapter*, std::vector<int>> applied;
  bool stop = false;
  conn->startTransaction();
  try {
    // Masters' inserts and updates before their details'; details' deletes before their masters'.
    for (KvTableAdapter* a : adapters) {
      if (stop || !a->m_ds || !a->m_ds->active()) continue;
      for (int row : a->pendingRows(false)) {
        if (a->applyStoreRow(row, savepoints, &journal)) {
          applied[a].push_back(row);
        } else if (maxErrors >= 0 && ++errors > maxErrors) {
          stop = true;
          break;
        } else if (maxErrors < 0) {
          ++errors;
        }
      }
    }
    for (auto it = adapters.rbegin(); it != adapters.rend() && !stop; ++it) {
      KvTableAdapter* a = *it;
      if (!a->m_ds || !a->m_ds->active()) continue;
      for (int row : a->pendingRows(true)) {
        if (a->applyStoreRow(row, savepoints, &journal)) {
          applied[a].push_back(row);
        } else if (maxErrors >= 0 && ++errors > maxErrors) {
          stop = true;
          break;
        } else if (maxErrors < 0) {
          ++errors;
        }
      }
    }
    if (maxErrors >= 0 && errors > maxErrors) {
      conn->rollback();
      journal.undo();
      applied.clear();
    } else {
      conn->commit();
    }
  } catch (...) {
    try {
      if (conn->inTransaction()) conn->rollback();
    } catch (...) {
    }
    journal.undo();
    for (KvTableAdapter* a : adapters)
      if (a->m_ds && a->m_ds->active()) KvDataSetRowAccess(*a->m_ds).rebuildView(cursors.value(a, -1));
    throw;
  }
  // What was written is now the rows' state as read.
  for (KvTableAdapter* a : adapters) {
    if (!a->m_ds || !a->m_ds->active()) continue;
    KvDataSetRowAccess acc(*a->m_ds);
    const int keep = cursors.value(a, -1);
    QSet<int> done;
    for (int row : applied.value(a)) {
      acc.acceptRow(row);
      a->m_cascadeOf.remove(row);
      a->m_parked.remove(row);
      a->m_serverCascaded.remove(row);
      done.insert(row);
    }
    a->m_log.erase(std::remove_if(a->m_log.begin(), a->m_log.end(), [&done](int r) { return done.contains(r); }),
                   a->m_log.end());
    a->repark();
    acc.rebuildView(keep);
  }
  // Rows that failed: the reconcile handler may skip, cancel or stop.
  bool abortReconcile = false;
  for (KvTableAdapter* a : adapters) {
    if (!a->OnReconcileError || abortReconcile) continue;
    const QList<int> rows = a->m_errors.keys();
    for (int row : rows) {
      TFDDAptReconcileAction action = raSkip;
      const KvRowError e = a->m_errors.value(row);
      KvDataSetRowAccess(*a->m_ds).gotoRow(row);
      a->OnReconcileError(a->m_ds, e, action);
      if (action == raAbort) {
        abortReconcile = true;
        break;
      }
      if (action == raCancel) a->revertRows({row});
    }
  }
  for (KvTableAdapter* a : adapters)
    if (a->AfterApplyUpdates) a->AfterApplyUpdates(a->m_ds, errors);
  return errors;
}

void KvTableAdapter::commitUpdates() {
  if (!m_ds) return;
  flushImmediate();
  if (m_ds->active()) m_ds->commitUpdates();
  m_cascadeOf.clear();
  m_log.clear();
  m_errors.clear();
  m_serverCascaded.clear();
}

void KvTableAdapter::revertRows(const std::vector<int>& rows) {
  KvDataSetRowAccess acc(*m_ds);
  for (int row : rows) {
    if (!isChanged(row)) continue;
    const bool wasInserted = acc.status(row) == usInserted;
    if (acc.status(row) == usDeleted) {
      // The detail rows this delete took with it come back too.
      for (KvTableAdapter* d : details()) {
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
    if (wasInserted) m_parked.remove(row);
    dropFromLog(row);
    m_errors.remove(row);
    m_serverCascaded.remove(row);
  }
  repark();
}

void KvTableAdapter::cancelUpdates() {
  if (!m_ds || !m_ds->active()) return;
  m_ds->cancel();
  flushImmediate();
  std::vector<int> rows = changedRows();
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
  return it == m_errors.constEnd() ? nullptr : &it.value();
}

QString KvTableAdapter::lastErrors() const {
  QString out;
  QList<int> rows = m_errors.keys();
  std::sort(rows.begin(), rows.end());
  for (int r : rows) out += QStringLiteral("\r\n") + m_errors.value(r).message;
  return out;
}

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

bool KvTableAdapter::refreshRecord() {
  if (!m_ds || m_ds->isEmpty()) return false;
  m_ds->checkBrowseMode();
  if (m_sql.fetchRowSQL.trimmed().isEmpty()) return m_ds->refreshRecord(true);
  requireConnection();
  KvDataSetRowAccess acc(*m_ds);
  const int row = acc.currentRow();
  if (acc.status(row) == usInserted) return false;
  StoreRow sr(*this, row, nullptr);
  KvCommand& c = command(m_sql.fetchRowSQL);
  bindParams(c, sr, nullptr);
  // Parameters by name read the row as changed; the fetch asks by the values as read.
  for (int i = 0; i < c.params().count(); ++i) {
    KvParam& p = c.params()[i];
    if (KvField* f = m_ds->findField(p.name())) setParam(p, f, sr.oldValue(f));
  }
  const KvResult r = c.open();
  if (r.rowCount() == 0) {
    if (m_options.refreshDelete) {
      acc.setHidden(row, true);
      acc.setStatus(row, usUnmodified);
      acc.rebuildView(-1);
    }
    return false;
  }
  acc.acceptRow(row);
  for (int col = 0; col < r.columnCount(); ++col)
    if (KvField* f = m_ds->findField(r.columnName(col)))
      if (f->fieldKind() == fkData) acc.setValue(row, f, r.value(0, col));
  acc.refreshCalcFields(row);
  dropFromLog(row);
  m_errors.remove(row);
  acc.rebuildView(row);
  return true;
}

void KvTableAdapter::duplicateRow() {
  if (!m_ds) return;
  if (m_ds->isEmpty()) {
    m_ds->insert();
    return;
  }
  m_ds->checkBrowseMode();
  QList<QPair<QString, QVariant>> values;
  for (KvField* f : m_ds->fields()) values.append({f->fieldName(), f->value()});
  m_ds->insert();
  for (const auto& [name, value] : values) {
    KvField* f = m_ds->findField(name);
    if (!f || !f->canModify() || f->fieldKind() != fkData) continue;
    if (f->dataType() == ftAutoInc || f->autoGenerateValue() != arNone) continue;
    if (f->dataType() == ftMemo || f->dataType() == ftWideMemo || f->dataType() == ftFmtMemo) continue;
    f->setValue(value);
  }
}

void KvTableAdapter::emptyDataSet() {
  if (!m_ds || !m_ds->active()) return;
  m_ds->cancel();
  KvDataSetRowAccess acc(*m_ds);
  acc.clearRows();
  m_log.clear();
  m_errors.clear();
  m_parked.clear();
  m_serverCascaded.clear();
  m_cascadeOf.clear();
  m_pendingAccept.clear();
  m_fetchedMasters.clear();
  m_rowsSeen = 0;
  acc.rebuildView(-1);
}

void KvTableAdapter::offline() {
  if (m_offline) return;
  if (m_ds && m_ds->active()) m_ds->fetchAll();
  m_offlineConn = m_conn;
  m_conn = nullptr;
  m_offline = true;
}

void KvTableAdapter::online() {
  if (!m_offline) return;
  m_conn = m_offlineConn;
  m_offlineConn = nullptr;
  m_offline = false;
}

// --- master-detail ------------------------------------------------------------

void KvTableAdapter::setMaster(KvTableAdapter* master, const KvMasterLink& link) {
  if (m_master) m_master->m_details.removeAll(this);
  m_masterLinkObj.reset();
  m_masterSource.reset();
  m_master = master;
  m_link = link;
  if (!master) return;
  if (master == this) kvDatabaseError(QStringLiteral("Zbiór danych nie może być własnym nadrzędnym"));
  master->m_details << this;
  m_masterSource = std::make_unique<KvDataSource>();
  m_masterSource->setDataSet(master->dataSet());
  m_masterLinkObj = std::make_unique<KvFunctionDataLink>();
  m_masterLinkObj->setDataSource(m_masterSource.get());
  m_masterLinkObj->OnDataSetScrolled = [this](int) { masterMoved(); };
  m_masterLinkObj->OnDataSetChanged = [this] { masterMoved(); };
  if (!m_detailTimer) {
    m_detailTimer = new QTimer(this);
    m_detailTimer->setSingleShot(true);
    connect(m_detailTimer, &QTimer::timeout, this, [this] { refreshDetail(); });
  }
}

KvDataSource* KvTableAdapter::masterSource() const { return m_masterSource.get(); }

QList<KvTableAdapter*> KvTableAdapter::details() const {
  QList<KvTableAdapter*> out;
  for (const auto& d : m_details)
    if (d) out << d.data();
  return out;
}

QList<KvField*> KvTableAdapter::masterFieldList() const {
  if (!m_master || !m_master->m_ds || m_link.masterFields.trimmed().isEmpty()) return {};
  return m_master->m_ds->fieldsByNames(m_link.masterFields);
}

QList<KvField*> KvTableAdapter::linkFieldList() const {
  QList<KvField*> out;
  if (!m_ds) return out;
  const QString names = m_link.detailFields.trimmed().isEmpty() ? m_link.masterFields : m_link.detailFields;
  for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) out << m_ds->findField(n.trimmed());
  return out;
}

QVariantList KvTableAdapter::masterKeyValues() const {
  QVariantList out;
  for (KvField* f : masterFieldList()) out << f->value();
  return out;
}

void KvTableAdapter::masterMoved() {
  if (!m_master || !m_master->m_ds || !m_ds) return;
  const TDataSetState s = m_master->m_ds->state();
  if (s == dsEdit || s == dsInsert) return;  // the master row is not settled yet
  if (m_link.detailDelay <= 0 || !m_detailTimer) {
    refreshDetail();
    return;
  }
  m_detailTimer->start(m_link.detailDelay);
}

void KvTableAdapter::refreshDetail() {
  if (m_detailTimer) m_detailTimer->stop();
  if (!m_master || !m_master->m_ds || !m_ds || !m_master->m_ds->active()) return;
  const QList<KvField*> mf = masterFieldList();
  // Statement parameters named like the master fields take their values.
  if (auto* q = qobject_cast<KvQueryDataSet*>(m_ds.data()))
    for (KvField* f : mf)
      if (KvParam* p = q->params().findParam(f->fieldName())) setParam(*p, f, f->value());
  if (m_schema) {
    // All rows stay: rows of a master row not seen yet are read and added.
    if (!m_ds->active()) {
      m_ds->open();
      m_fetchedMasters.insert(keyText(masterKeyValues()));
      repark();
      KvDataSetRowAccess(*m_ds).rebuildView(-1);
      return;
    }
    m_ds->checkBrowseMode();
    const QString key = keyText(masterKeyValues());
    if (!m_fetchedMasters.contains(key) && !m_master->m_ds->isEmpty()) {
      m_fetchedMasters.insert(key);
      if (!isTempKeyList(masterKeyValues())) fetchDetailRows();
    }
    repark();
    KvDataSetRowAccess(*m_ds).rebuildView(-1);
    return;
  }
  if (m_ds->active() && (m_ds->state() == dsEdit || m_ds->state() == dsInsert || updatesPending())) return;
  m_rowsSeen = std::numeric_limits<int>::max();
  checkCleared();
  if (m_ds->active())
    m_ds->refresh();
  else
    m_ds->open();
}

bool KvTableAdapter::isTempKeyList(const QVariantList& values) const {
  if (!m_master) return false;
  const QList<KvField*> mf = masterFieldList();
  for (int i = 0; i < values.size() && i < mf.size(); ++i)
    if (m_master->isTempKey(mf[i], values[i])) return true;
  return false;
}

void KvTableAdapter::fetchDetailRows() {
  auto* q = qobject_cast<KvQueryDataSet*>(m_ds.data());
  if (!q || !m_conn) return;
  KvCommand cmd(m_conn, q->sql());
  for (int i = 0; i < cmd.params().count(); ++i) {
    KvParam& p = cmd.params()[i];
    if (KvParam* qp = q->params().findParam(p.name())) {
      p.setDataType(qp->dataType());
      p.setValue(qp->value());
    }
  }
  for (int i = 0; i < q->command().macros().count(); ++i)
    if (KvMacro* m = cmd.macros().findMacro(q->command().macros()[i].name())) *m = q->command().macros()[i];
  const KvResult r = cmd.open();
  KvDataSetRowAccess acc(*m_ds);
  std::vector<KvField*> byCol;
  for (int c = 0; c < r.columnCount(); ++c) {
    KvField* f = m_ds->findField(r.columnName(c));
    byCol.push_back(f && f->fieldKind() == fkData ? f : nullptr);
  }
  const int first = acc.rowCount();
  for (int row = 0; row < r.rowCount(); ++row) {
    const int sr = acc.appendRow();
    for (int c = 0; c < r.columnCount(); ++c)
      if (byCol[static_cast<size_t>(c)]) acc.setValue(sr, byCol[static_cast<size_t>(c)], r.value(row, c));
  }
  acc.finishAppended(first);
}

bool KvTableAdapter::belongsToMaster(int row) const {
  KvDataSetRowAccess acc(*m_ds);
  const QList<KvField*> lf = linkFieldList();
  const QVariantList mv = masterKeyValues();
  for (int i = 0; i < lf.size() && i < mv.size(); ++i)
    if (lf[i] && !kvSameValue(acc.value(row, lf[i]), mv[i])) return false;
  return true;
}

void KvTableAdapter::repark() {
  if (!m_schema || !m_master || !m_master->m_ds || !m_ds || !m_ds->active()) return;
  KvDataSetRowAccess acc(*m_ds);
  const int edit = acc.editRow();
  const bool noMaster = !m_master->m_ds->active() || m_master->m_ds->isEmpty();
  for (int r = 0; r < acc.rowCount(); ++r) {
    if (r == edit) continue;
    const bool parked = m_parked.contains(r);
    if (acc.hidden(r) && !parked) continue;  // not a data row
    const bool mine = !noMaster && belongsToMaster(r);
    if (mine && parked) {
      acc.setHidden(r, false);
      m_parked.remove(r);
    } else if (!mine && !parked) {
      acc.setHidden(r, true);
      m_parked.insert(r);
    }
  }
}

void KvTableAdapter::cascadeKeys(const QVariantList& oldValues, const QVariantList& newValues, Journal* journal) {
  if (!m_ds || !m_ds->active()) return;
  KvDataSetRowAccess acc(*m_ds);
  const QList<KvField*> lf = linkFieldList();
  for (int r = 0; r < acc.rowCount(); ++r) {
    if (acc.hidden(r) && !m_parked.contains(r) && acc.status(r) != usDeleted) continue;
    bool match = true;
    for (int i = 0; i < lf.size() && i < oldValues.size(); ++i)
      if (!lf[i] || !kvSameValue(acc.value(r, lf[i]), oldValues[i])) match = false;
    if (!match) continue;
    for (int i = 0; i < lf.size() && i < newValues.size(); ++i) {
      if (journal) journal->record(m_ds, r, lf[i], acc.value(r, lf[i]));
      acc.setValue(r, lf[i], newValues[i]);
    }
  }
  const QString oldKey = keyText(oldValues);
  if (m_fetchedMasters.remove(oldKey)) m_fetchedMasters.insert(keyText(newValues));
}

void KvTableAdapter::cascadeDelete(int masterRow) {
  if (masterRow < 0) return;
  KvDataSetRowAccess macc(*m_ds);
  for (KvTableAdapter* d : details()) {
    if (!d->m_ds || !d->m_ds->active() || !d->m_schema) continue;
    QVariantList values;
    for (KvField* f : d->masterFieldList()) values << macc.value(masterRow, f);
    KvDataSetRowAccess acc(*d->m_ds);
    const QList<KvField*> lf = d->linkFieldList();
    bool changed = false;
    for (int r = 0; r < acc.rowCount(); ++r) {
      const bool data = !acc.hidden(r) || d->m_parked.contains(r);
      if (!data || acc.status(r) == usDeleted) continue;
      bool match = true;
      for (int i = 0; i < lf.size() && i < values.size(); ++i)
        if (!lf[i] || !kvSameValue(acc.value(r, lf[i]), values[i])) match = false;
      if (!match) continue;
      d->cascadeDelete(r);
      if (acc.status(r) == usInserted) {
        acc.revertRow(r);  // never written: it simply goes
        d->m_parked.remove(r);
        d->dropFromLog(r);
      } else {
        acc.setStatus(r, usDeleted);
        d->m_cascadeOf.insert(r, masterRow);
        if (d->m_link.serverCascade) d->m_serverCascaded.insert(r);
        d->logChange(r);
      }
      changed = true;
    }
    if (changed) acc.rebuildView(acc.currentRow());
  }
}
