// Applying cached changes: every row in one transaction, with a savepoint per
// row when errors are tolerated, and the journal to undo what a failed apply
// changed in the rows.
#include "platform/db/update/KvTableAdapter.h"

#include "platform/db/update/KvTableAdapterRows.h"

#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/update/KvSqlGenerator.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/db/dataset/KvDataSetError.h"

#include <QtCore/QSet>

#include <algorithm>
#include <memory>

using namespace KvAdapterUtil;

namespace {
// A failed row's error as the change log keeps it: the message, the request and
// the server's SQLSTATE when the server raised it.
KvRowError rowErrorOf(TFDUpdateRequest request, const std::exception_ptr& error) {
  KvRowError e;
  e.message = kvErrorMessage(error);
  e.request = request;
  try {
    std::rethrow_exception(error);
  } catch (const KvDbError& dbe) {
    e.sqlState = dbe.sqlState();
  } catch (...) {
  }
  return e;
}
}  // namespace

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
    } catch (const KvDbError& e) {
      // Without the connection nothing more can be written, and retrying row by
      // row would break all-or-nothing: the apply ends with every row pending.
      if (e.isConnectionLost() || !m_conn->connected()) throw;
      error = std::current_exception();
    } catch (const std::exception&) {
      error = std::current_exception();
    }
    if (savepoint && m_conn->inTransaction()) m_conn->rollback();
    TFDErrorAction action = eaFail;
    if (OnUpdateError) OnUpdateError(m_ds, error, req, action);
    if (action == eaRetry) continue;
    if (action == eaSkip) return true;
    if (action == eaApplied) break;
    m_errors.insert(row, rowErrorOf(req, error));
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

int KvTableAdapter::applyTogether(const QList<KvTableAdapter*>& adapters, int maxErrors) {
  return applyAll(adapters, maxErrors);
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
  auto journal = std::make_shared<Journal>();
  int errors = 0;
  // Inside a caller's transaction our commit is a savepoint only: what counts
  // is the outermost commit.
  const bool deferred = conn->transactionDepth() > 0;
  QHash<KvTableAdapter*, std::vector<int>> applied;
  bool stop = false;
  conn->startTransaction();
  try {
    // One pass over an adapter's pending rows: its deletes, or its inserts and updates.
    auto applyPass = [&](KvTableAdapter* a, bool deletes) {
      if (!a->m_ds || !a->m_ds->active()) return;
      if (!savepoints && a->canPipeline()) {
        // All or nothing without handlers: the rows go in one stream.
        if (!a->applyPipelined(a->pendingRows(deletes), journal.get(), applied[a])) {
          ++errors;
          stop = true;
        }
        return;
      }
      for (int row : a->pendingRows(deletes)) {
        if (a->applyStoreRow(row, savepoints, journal.get())) {
          applied[a].push_back(row);
        } else if (maxErrors >= 0 && ++errors > maxErrors) {
          stop = true;
          return;
        } else if (maxErrors < 0) {
          ++errors;
        }
      }
    };
    // Masters' inserts and updates before their details'; details' deletes before their masters'.
    for (auto it = adapters.begin(); it != adapters.end() && !stop; ++it) applyPass(*it, false);
    for (auto it = adapters.rbegin(); it != adapters.rend() && !stop; ++it) applyPass(*it, true);
    if (maxErrors >= 0 && errors > maxErrors) {
      conn->rollback();
      journal->undo();
      applied.clear();
    } else {
      conn->commit();
    }
  } catch (...) {
    try {
      if (conn->inTransaction()) conn->rollback();
    } catch (...) {
    }
    journal->undo();
    for (KvTableAdapter* a : adapters)
      if (a->m_ds && a->m_ds->active()) KvDataSetRowAccess(*a->m_ds).rebuildView(cursors.value(a, -1));
    throw;
  }
  if (!deferred) {
    acceptApplied(applied, cursors);
  } else if (!applied.isEmpty()) {
    // Pending until the outermost transaction ends; not applied twice meanwhile.
    struct InFlight {
      QPointer<KvTableAdapter> adapter;
      std::weak_ptr<const KvRowSet> rows;  // the dataset's rows the numbers refer to
      std::vector<int> list;
    };
    std::vector<InFlight> rows;
    for (auto it = applied.cbegin(); it != applied.cend(); ++it) {
      for (int r : it.value()) it.key()->m_inFlight.insert(r);
      rows.push_back({it.key(), it.key()->m_ds->sharedRows(), it.value()});
    }
    conn->whenTransactionEnds([rows, journal](bool committed) {
      QHash<KvTableAdapter*, std::vector<int>> done;
      QHash<KvTableAdapter*, int> where;
      for (const auto& [a, rowSet, list] : rows) {
        if (!a) continue;
        // Rows the dataset dropped meanwhile (closed, reopened, refreshed) are not these rows.
        const bool same = a->m_ds && a->m_ds->active() && a->m_ds->sharedRows() == rowSet.lock();
        std::vector<int> still;  // applied and not changed since
        for (int r : list) {
          if (a->m_inFlight.remove(r) && same) still.push_back(r);
          const auto copy = a->m_rebase.constFind(r);
          if (copy == a->m_rebase.constEnd()) continue;
          // Changed again after the apply: still pending, now against what the apply wrote.
          if (committed && same) KvDataSetRowAccess(*a->m_ds).rebase(r, copy.value());
          a->m_rebase.erase(copy);
        }
        if (still.empty()) continue;
        done.insert(a, still);
        where.insert(a, KvDataSetRowAccess(*a->m_ds).currentRow());
      }
      if (committed) {
        acceptApplied(done, where);
        return;
      }
      // Nothing reached the server: the rows stay pending, as they were before the apply.
      journal->undo();
      for (auto it = done.cbegin(); it != done.cend(); ++it)
        if (it.key()->m_ds && it.key()->m_ds->active())
          KvDataSetRowAccess(*it.key()->m_ds).rebuildView(where.value(it.key()));
    });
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


void KvTableAdapter::acceptApplied(const QHash<KvTableAdapter*, std::vector<int>>& applied,
                                   const QHash<KvTableAdapter*, int>& cursors) {
  // What was written is now the rows' state as read.
  for (auto it = applied.cbegin(); it != applied.cend(); ++it) {
    KvTableAdapter* a = it.key();
    if (!a->m_ds || !a->m_ds->active()) continue;
    KvDataSetRowAccess acc(*a->m_ds);
    QSet<int> done;
    for (int row : it.value()) {
      if (row >= acc.rowCount()) continue;
      acc.acceptRow(row);
      a->m_cascadeOf.remove(row);
      a->m_parked.remove(row);
      a->m_serverCascaded.remove(row);
      done.insert(row);
    }
    a->m_log.erase(std::remove_if(a->m_log.begin(), a->m_log.end(), [&done](int r) { return done.contains(r); }),
                   a->m_log.end());
    a->repark();
    acc.rebuildView(cursors.value(a, -1));
    emit a->changesSettled();
  }
}

bool KvTableAdapter::canPipeline() const {
  // Each row's statement must not depend on what an earlier one answered, and
  // nobody may want to look at or decide about a single row.
  const bool updateRecord = OnUpdateRecord && (!OnUpdateRecordWanted || OnUpdateRecordWanted());
  return !updateRecord && !OnUpdateError && details().isEmpty() && m_options.lockMode == lmNone &&
         (m_options.refreshMode != rmAll || m_sql.fetchRowSQL.trimmed().isEmpty()) &&
         m_sql.insertSQL.trimmed().isEmpty() && m_sql.modifySQL.trimmed().isEmpty() &&
         m_sql.deleteSQL.trimmed().isEmpty() &&
         (m_options.generatorName.trimmed().isEmpty() || m_options.fetchGeneratorsPoint == gpNone);
}

bool KvTableAdapter::applyPipelined(const std::vector<int>& rows, Journal* journal, std::vector<int>& done) {
  struct Item {
    int row;
    TFDUpdateRequest request;
    KvGeneratedSql sql;
  };
  requireConnection();
  KvDataSetRowAccess acc(*m_ds);
  const KvSqlGenerator gen(*m_ds, m_options, nullptr);
  std::vector<Item> items;
  std::vector<KvStatement> statements;
  items.reserve(rows.size());
  statements.reserve(rows.size());
  const auto fail = [this](int row, TFDUpdateRequest request, const std::exception_ptr& error) {
    m_errors.insert(row, rowErrorOf(request, error));
    return false;
  };
  for (int row : rows) {
    const TFDUpdateRequest req = requestOf(acc.status(row));
    if (req == arDelete && m_serverCascaded.contains(row)) {  // the server deleted it with its master
      done.push_back(row);
      continue;
    }
    StoreRow sr(*this, row, journal);
    KvGeneratedSql g;
    try {
      g = req == arInsert ? gen.insert(sr) : req == arUpdate ? gen.update(sr) : gen.remove(sr);
    } catch (const std::exception&) {  // a row that cannot be written: nothing is sent
      return fail(row, req, std::current_exception());
    }
    if (g.isEmpty()) {  // nothing changed
      done.push_back(row);
      continue;
    }
    KvCommand& cmd = command(g.sql);
    bindParams(cmd, sr, &g.bindings);
    statements.push_back(cmd.statementToRun());
    items.push_back({row, req, std::move(g)});
  }
  int failedAt = -1;
  std::vector<KvResult> results;
  try {
    results = m_conn->runPipeline(statements, &failedAt);
  } catch (const KvDbError& e) {
    if (e.isConnectionLost() || failedAt < 0) throw;
    const Item& item = items[static_cast<size_t>(failedAt)];
    return fail(item.row, item.request, std::current_exception());
  }
  for (size_t i = 0; i < items.size() && i < results.size(); ++i) {
    const Item& item = items[i];
    const KvResult& r = results[i];
    if (m_options.countUpdatedRecords && r.rowsAffected() != 1) {
      try {
        kvDatabaseError(QStringLiteral("Zapis rekordu do tabeli [%1] objął %2 wierszy zamiast 1")
                            .arg(m_options.updateTableName.isEmpty() ? m_ds->objectName() : m_options.updateTableName)
                            .arg(r.rowsAffected()));
      } catch (...) {
        return fail(item.row, item.request, std::current_exception());
      }
    }
    if (r.rowCount() > 0 && !item.sql.returning.isEmpty()) {
      StoreRow sr(*this, item.row, journal);
      ResultFields(r, item.sql.returning).copyRow(0, [&sr](KvField* f, const QVariant& v) { sr.setValue(f, v); });
    }
    m_errors.remove(item.row);
    done.push_back(item.row);
  }
  return true;
}
