// Applying cached changes: every row in one transaction, with a savepoint per
// row when errors are tolerated, and the journal to undo what a failed apply
// changed in the rows.
#include "platform/db/update/KvTableAdapter.h"

#include "platform/db/update/KvTableAdapterRows.h"

#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/db/dataset/KvDataSetError.h"

#include <algorithm>

using namespace KvAdapterUtil;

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

