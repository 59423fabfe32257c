/*
 * Stands between a dataset and its table: as the dataset's update handler it receives each posted
 * row in applyRow() and either writes it at once or logs it for a later apply. Its notes about
 * rows (log, errors, temporary keys, rows awaiting acceptance) are keyed by row numbers in the
 * dataset's store, and checkCleared() voids them when that store shrinks. A data link to the same
 * dataset triggers this bookkeeping, because a row written at once can be accepted only after the
 * dataset has finished storing it.
 */
#include "platform/db/update/KvTableAdapter.h"

#include "platform/db/update/KvTableAdapterRows.h"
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

using namespace KvAdapterUtil;

KvTableAdapter::KvTableAdapter(KvDataSet* dataSet, KvConnection* connection, QObject* parent)
    : QObject(parent), m_ds(dataSet), m_conn(connection) {
  if (!dataSet) kvDatabaseError(QStringLiteral("Brak zbioru danych dla zapisu zmian"));
  // From here on the dataset hands its writes to this adapter; the destructor takes the
  // registration back.
  dataSet->setUpdateHandler(this);
  // Following the dataset: rows written at once become unchanged after Post and
  // Delete have placed them; a new row gets its master values and generator.
  m_selfSource = std::make_unique<KvDataSource>();
  m_selfSource->setDataSet(dataSet);
  m_selfLink = std::make_unique<KvFunctionDataLink>();
  m_selfLink->setDataSource(m_selfSource.get());
  m_selfLink->OnActiveChanged = [this] {
    // The largest possible count makes the next check find fewer rows and clear everything, even
    // if the dataset reopens with more rows than before.
    m_rowsSeen = std::numeric_limits<int>::max();  // opened or closed: other rows
    checkCleared();
  };
  m_selfLink->OnDataSetChanged = [this] { flushImmediate(); };
  m_selfLink->OnRecordChanged = [this](KvField*) { flushImmediate(); };
  m_selfLink->OnDataSetScrolled = [this](int) { flushImmediate(); };
  m_selfLink->OnEditingChanged = [this] {
    // Rows written earlier are settled first, before a new record is given its starting values.
    flushImmediate();
    if (m_ds && m_ds->state() == dsInsert) newRecord();
  };
}

KvTableAdapter::~KvTableAdapter() {
  try {
    // A destructor must not let an exception out, so a failure to end the lock is dropped and the
    // cleanup goes on.
    endLock(false);
  } catch (...) {
  }
  releaseLockConnection();
  m_commands.clear();
  if (m_schema) m_schema->remove(this);
  // Another adapter may have taken over the dataset in the meantime, and its registration must
  // stay.
  if (m_ds && m_ds->updateHandler() == this) m_ds->setUpdateHandler(nullptr);
  m_selfLink.reset();
  m_masterLinkObj.reset();
}

void KvTableAdapter::requireConnection() const {
  if (!m_conn) kvDatabaseError(QStringLiteral("Brak połączenia dla zapisu zmian zbioru danych"));
}

// Built afresh for each use, so changes to options, field flags and origins take effect on the
// next statement.
KvSqlGenerator KvTableAdapter::generator() const { return KvSqlGenerator(*m_ds, m_options, nullptr); }

void KvTableAdapter::setCachedUpdates(bool cached) {
  if (cached == m_cached) return;
  // Changes already logged would not be written by the immediate path, so the switch is refused
  // until they are applied or cancelled.
  if (!cached && updatesPending())
    kvDatabaseError(QStringLiteral("Nie można wyłączyć CachedUpdates: zbiór danych ma niezapisane zmiany"));
  m_cached = cached;
}

bool KvTableAdapter::isTempKey(const KvField* f, const QVariant& v) const {
  if (isNullish(v) || m_tempKeys.isEmpty()) return false;
  bool ok = false;
  const qint64 n = v.toLongLong(&ok);
  // The sign alone proves nothing: a -3 typed by the user is an ordinary value unless this adapter
  // handed out -3 and the field is the numbered one.
  return ok && n < 0 && m_tempKeys.contains(n) && f == generator().autoIncField();
}

// --- immediate mode ------------------------------------------------------------

void KvTableAdapter::checkCleared() {
  // The store only grows, except when the dataset drops its rows (close,
  // refresh): what this adapter knows of row numbers is then void.
  const int n = m_ds && m_ds->active() ? KvDataSetRowAccess(*m_ds).rowCount() : 0;
  // With 120 rows seen and 80 now, the old row numbers may point at different rows. Growth, say
  // from 80 to 120, leaves the notes valid.
  if (n < m_rowsSeen) {
    m_log.clear();
    m_errors.clear();
    m_parked.clear();
    m_serverCascaded.clear();
    m_cascadeOf.clear();
    m_pendingAccept.clear();
    m_fetchedMasters.clear();
    m_inFlight.clear();
    m_rebase.clear();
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
    // Hidden and unmodified is how a new row looks before it is stored; accepting it now would be
    // too early, so it waits for the next event.
    if (acc.hidden(row) && acc.status(row) == usUnmodified) {
      keep.push_back(row);  // Post has not stored the new row yet
      continue;
    }
    // Makes the written values the row's state as read. A row that is already unmodified just
    // leaves the list.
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
    // The two lists are paired by position, and surplus fields on either side are ignored. Only
    // empty link fields are filled, so a value set earlier survives.
    const QList<KvField*> mf = masterFieldList(), df = linkFieldList();
    for (int i = 0; i < mf.size() && i < df.size(); ++i)
      if (df[i] && isNullish(acc.value(row, df[i]))) acc.setValue(row, df[i], mf[i]->value());
  }
  KvField* key = generator().autoIncField();
  if (!key || !isNullish(acc.value(row, key))) return;
  // The real number is fetched straight away only in this mode and with a connection present;
  // while offline, a cached row falls through to a temporary key.
  if (!m_options.generatorName.trimmed().isEmpty() && m_options.fetchGeneratorsPoint == gpImmediate && m_conn) {
    KvCommand& c = command(KvSqlGenerator::nextValueSQL());
    c.paramByName(QStringLiteral("GEN")).setAsString(m_options.generatorName.trimmed());
    acc.setValue(row, key, c.executeScalar());
  } else if (m_cached && key->dataType() != ftString) {
    // Until the server numbers the row, a temporary negative key lets details refer to it.
    const qint64 temp = --m_tempKey;
    // Remembered so that isTempKey() can tell it from a real negative value. The counter runs
    // downwards, which keeps the temporary keys of one adapter distinct.
    m_tempKeys.insert(temp);
    acc.setValue(row, key, temp);
  }
}

void KvTableAdapter::applyRow(KvDataSet& dataSet, KvRowRequest request, int row) {
  flushImmediate();
  const TFDUpdateRequest req = requestOf(request);
  // These checks come before the split into cached and immediate, so a forbidden change is refused
  // on posting and not only at the later apply.
  if (m_options.readOnly) kvDatabaseError(QStringLiteral("Zbiór danych jest tylko do odczytu"));
  if (req == arInsert && !m_options.enableInsert) kvDatabaseError(QStringLiteral("Dodawanie rekordów jest wyłączone"));
  if (req == arUpdate && !m_options.enableUpdate) kvDatabaseError(QStringLiteral("Zmiana rekordów jest wyłączona"));
  if (req == arDelete && !m_options.enableDelete) kvDatabaseError(QStringLiteral("Usuwanie rekordów jest wyłączone"));
  if (m_cached) {
    // An error from an earlier apply concerned the previous values and no longer describes the
    // row.
    m_errors.remove(row);
    if (m_inFlight.remove(row)) {
      // Changed again after its apply, before the caller's transaction ended:
      // the new change stays pending. The row still holds what the apply
      // wrote; once that transaction commits, it is the row's state as read.
      m_rebase.insert(row, KvDataSetRowAccess(dataSet).keepCopy(row));
    }
    if (req == arDelete) cascadeDelete(row);
    logChange(row);
    return;
  }
  // Writing at once needs the connection, so it is put back here; cached changes return above and
  // leave the adapter offline.
  if (m_offline) online();
  EditRow er(dataSet, req == arInsert);
  writeImmediate(er, req);
  // If the write throws, this is not reached and the row keeps its changed status. Acceptance is
  // left to flushImmediate(), as the dataset is still in the middle of its post or delete.
  m_pendingAccept.push_back(row);
}


void KvTableAdapter::describeFields() {
  auto* q = qobject_cast<KvQueryDataSet*>(m_ds.data());
  if (!q) kvDatabaseError(QStringLiteral("Opis kolumn wymaga zbioru danych z zapytaniem"));
  const QString table = KvDescribe::applyToFields(*q, KvDescribe::describe(q->command()));
  // A table set by hand wins. For a join of several tables the description yields an empty name,
  // and the table must then be set explicitly.
  if (m_options.updateTableName.trimmed().isEmpty()) m_options.updateTableName = table;
}

QString KvTableAdapter::statementText(TFDUpdateRequest request) {
  // A statement from the definition is returned as it stands; the generator is asked only when
  // there is none.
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


// --- single rows --------------------------------------------------------------

bool KvTableAdapter::refreshRecord() {
  if (!m_ds || m_ds->isEmpty()) return false;
  m_ds->checkBrowseMode();
  if (m_sql.fetchRowSQL.trimmed().isEmpty()) return m_ds->refreshRecord(true);
  requireConnection();
  KvDataSetRowAccess acc(*m_ds);
  const int row = acc.currentRow();
  // A row not yet inserted has nothing on the server to be read back.
  if (acc.status(row) == usInserted) return false;
  StoreRow sr(*this, row, nullptr);
  KvCommand& c = command(m_sql.fetchRowSQL);
  bindParams(c, sr, nullptr);
  // Parameters by name read the row as changed; the fetch asks by the values as read.
  for (int i = 0; i < c.params().count(); ++i) {
    KvParam& p = c.params()[i];
    // Parameters that match no field keep what bindParams() gave them.
    if (KvField* f = m_ds->findField(p.name())) setParam(p, f, sr.oldValue(f));
  }
  const KvResult r = c.open();
  if (r.rowCount() == 0) {
    if (m_options.refreshDelete) {
      // The row is hidden, not removed, because removing it would shift the row numbers that the
      // notes are keyed by.
      acc.setHidden(row, true);
      acc.setStatus(row, usUnmodified);
      acc.rebuildView(-1);
    }
    return false;
  }
  acc.acceptRow(row);
  ResultFields(r, *m_ds).copyRow(0, [&acc, row](KvField* f, const QVariant& v) { acc.setValue(row, f, v); });
  acc.refreshCalcFields(row);
  // The row now shows the server's values, so its pending change and any old error go as well.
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
  // Copied before insert(), which makes the new empty record the current one.
  for (KvField* f : m_ds->fields()) values.append({f->fieldName(), f->value()});
  m_ds->insert();
  for (const auto& [name, value] : values) {
    KvField* f = m_ds->findField(name);
    if (!f || !f->canModify() || f->fieldKind() != fkData) continue;
    // A copied key or server-filled value would clash with the original or stop the server from
    // supplying its own.
    if (f->dataType() == ftAutoInc || f->autoGenerateValue() != arNone) continue;
    if (f->dataType() == ftMemo || f->dataType() == ftWideMemo || f->dataType() == ftFmtMemo) continue;
    f->setValue(value);
  }
}

void KvTableAdapter::emptyDataSet() {
  // The rows are only dropped locally: no delete is logged or sent, and the notes on row numbers
  // are cleared with them.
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
  // The remaining rows are read before the connection is put aside, so the user can work on the
  // full set.
  if (m_ds && m_ds->active()) m_ds->fetchAll();
  m_offlineConn = m_conn;
  // With no connection set, requireConnection() refuses server work and newRecord() does not ask
  // the generator.
  m_conn = nullptr;
  m_offline = true;
}

void KvTableAdapter::online() {
  if (!m_offline) return;
  // Only restores the connection; logged changes stay pending until they are applied.
  m_conn = m_offlineConn;
  m_offlineConn = nullptr;
  m_offline = false;
}

