// Master-detail: a detail follows its master's row; in a schema adapter the
// rows of every master row stay and those of other master rows are parked
// (hidden here), new master keys cascade to the link fields and a deleted
// master takes its details with it.
#include "platform/db/update/KvTableAdapter.h"

#include "platform/db/update/KvTableAdapterRows.h"

#include "platform/db/conn/KvCommand.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/db/update/KvSchemaAdapter.h"

#include <QtCore/QTimer>

#include <limits>

using namespace KvAdapterUtil;

// --- master-detail ------------------------------------------------------------

void KvTableAdapter::setMaster(KvTableAdapter* master, const KvMasterLink& link) {
  // Also the way to detach: with a null master the old list entry, data link and source go and
  // nothing is built. The link is destroyed before the source it is attached to.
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
  // Made once and kept for later masters; masterMoved() restarts it and refreshDetail() stops it.
  if (!m_detailTimer) {
    m_detailTimer = new QTimer(this);
    m_detailTimer->setSingleShot(true);
    connect(m_detailTimer, &QTimer::timeout, this, [this] { refreshDetail(); });
  }
}

KvDataSource* KvTableAdapter::masterSource() const { return m_masterSource.get(); }

QList<KvTableAdapter*> KvTableAdapter::details() const {
  QList<KvTableAdapter*> out;
  // Entries that read as null are left out, so callers use the pointers unchecked.
  for (const auto& d : m_details)
    if (d) out << d.data();
  return out;
}

QList<KvField*> KvTableAdapter::masterFieldList() const {
  // An empty list means no link values: belongsToMaster() then compares nothing and accepts every
  // row.
  if (!m_master || !m_master->m_ds || m_link.masterFields.trimmed().isEmpty()) return {};
  return m_master->m_ds->fieldsByNames(m_link.masterFields);
}

QList<KvField*> KvTableAdapter::linkFieldList() const {
  QList<KvField*> out;
  if (!m_ds) return out;
  // Fields pair up with masterFieldList() by position, e.g. master "ID;YEAR" with detail
  // "DOC_ID;YEAR". A name without a field stays in the list as null so that the later pairs keep
  // their places.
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
  // Starting a running timer restarts it: with a delay of 300, moves at 0, 100 and 200 ms give one
  // refresh at about 500 ms.
  m_detailTimer->start(m_link.detailDelay);
}

void KvTableAdapter::refreshDetail() {
  // A direct call makes a waiting timer pointless; stopping it avoids a second refresh for the
  // same move.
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
      // Opening has just read this master row's details. Without the mark the next refresh would
      // read the same rows and append them again.
      m_fetchedMasters.insert(keyText(masterKeyValues()));
      repark();
      KvDataSetRowAccess(*m_ds).rebuildView(-1);
      return;
    }
    m_ds->checkBrowseMode();
    const QString key = keyText(masterKeyValues());
    // Each master key is read once. A temporary key is marked too but not read, since the server
    // cannot have rows under it; cascadeKeys() later moves the mark to the real key.
    if (!m_fetchedMasters.contains(key) && !m_master->m_ds->isEmpty()) {
      m_fetchedMasters.insert(key);
      if (!isTempKeyList(masterKeyValues())) fetchDetailRows();
    }
    repark();
    KvDataSetRowAccess(*m_ds).rebuildView(-1);
    return;
  }
  // Without a schema adapter the rows are read again for each master row, so an open edit or
  // unsaved changes hold the current rows in place.
  if (m_ds->active() && (m_ds->state() == dsEdit || m_ds->state() == dsInsert || updatesPending())) return;
  m_rowsSeen = std::numeric_limits<int>::max();
  checkCleared();
  if (m_ds->active())
    m_ds->refresh();
  else
    m_ds->open();
}

bool KvTableAdapter::isTempKeyList(const QVariantList& values) const {
  // One temporary value is enough to make the whole key temporary; the master decides, as the
  // values come from its fields.
  if (!m_master) return false;
  const QList<KvField*> mf = masterFieldList();
  for (int i = 0; i < values.size() && i < mf.size(); ++i)
    if (m_master->isTempKey(mf[i], values[i])) return true;
  return false;
}

void KvTableAdapter::fetchDetailRows() {
  auto* q = qobject_cast<KvQueryDataSet*>(m_ds.data());
  if (!q || !m_conn) return;
  // The dataset's statement runs in a command of its own, so the open rows stay as they are. The
  // inputs come from the dataset's command, whose parameters refreshDetail() has already set to
  // the current master row.
  KvCommand cmd(m_conn, q->sql());
  copyInputs(cmd, q->command());
  const KvResult r = cmd.open();
  KvDataSetRowAccess acc(*m_ds);
  const ResultFields fields(r, *m_ds);
  // Marks where the new rows begin: with 10 rows present, a result of 3 is finished from row 10
  // on.
  const int first = acc.rowCount();
  for (int row = 0; row < r.rowCount(); ++row) {
    const int sr = acc.appendRow();
    fields.copyRow(row, [&acc, sr](KvField* f, const QVariant& v) { acc.setValue(sr, f, v); });
  }
  acc.finishAppended(first);
}

bool KvTableAdapter::belongsToMaster(int row) const {
  KvDataSetRowAccess acc(*m_ds);
  const QList<KvField*> lf = linkFieldList();
  const QVariantList mv = masterKeyValues();
  // An unresolved link field is ignored here, while the cascades treat it as a mismatch: a row may
  // be shown on a partial link but is not rewritten or deleted on one.
  for (int i = 0; i < lf.size() && i < mv.size(); ++i)
    if (lf[i] && !kvSameValue(acc.value(row, lf[i]), mv[i])) return false;
  return true;
}

void KvTableAdapter::repark() {
  // m_parked tells rows hidden by this method from rows hidden for other reasons; only the former
  // may be shown again. Callers rebuild the view afterwards, as only the hidden flags change here.
  if (!m_schema || !m_master || !m_master->m_ds || !m_ds || !m_ds->active()) return;
  KvDataSetRowAccess acc(*m_ds);
  const int edit = acc.editRow();
  // With the master closed or empty no row belongs to anyone, so every visible data row gets
  // parked.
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
    // Parked rows count, since the master row whose key changes need not be the current one, and
    // so do deleted rows, hidden or not.
    if (acc.hidden(r) && !m_parked.contains(r) && acc.status(r) != usDeleted) continue;
    bool match = true;
    for (int i = 0; i < lf.size() && i < oldValues.size(); ++i)
      if (!lf[i] || !kvSameValue(acc.value(r, lf[i]), oldValues[i])) match = false;
    if (!match) continue;
    // For example, a master key going from -1 to 57 turns every detail link of -1 into 57.
    for (int i = 0; i < lf.size() && i < newValues.size(); ++i) {
      // The old value is recorded before it is overwritten, so that Journal::undo() can put it
      // back.
      if (journal) journal->record(m_ds, r, lf[i], acc.value(r, lf[i]));
      acc.setValue(r, lf[i], newValues[i]);
    }
  }
  const QString oldKey = keyText(oldValues);
  // The rows are already here under the new key. If the mark stayed on the old one, the next
  // refresh would fetch them a second time.
  if (m_fetchedMasters.remove(oldKey)) m_fetchedMasters.insert(keyText(newValues));
}

void KvTableAdapter::cascadeDelete(int masterRow) {
  if (masterRow < 0) return;
  KvDataSetRowAccess macc(*m_ds);
  // Called on the master's side; details that are closed or outside a schema adapter are left
  // alone.
  for (KvTableAdapter* d : details()) {
    if (!d->m_ds || !d->m_ds->active() || !d->m_schema) continue;
    QVariantList values;
    for (KvField* f : d->masterFieldList()) values << macc.value(masterRow, f);
    KvDataSetRowAccess acc(*d->m_ds);
    const QList<KvField*> lf = d->linkFieldList();
    bool changed = false;
    for (int r = 0; r < acc.rowCount(); ++r) {
      const bool data = !acc.hidden(r) || d->m_parked.contains(r);
      // A row already deleted is passed over, so it is not logged or tied to a master row again.
      if (!data || acc.status(r) == usDeleted) continue;
      bool match = true;
      for (int i = 0; i < lf.size() && i < values.size(); ++i)
        if (!lf[i] || !kvSameValue(acc.value(r, lf[i]), values[i])) match = false;
      if (!match) continue;
      // Deeper levels go first: the nested call reads the link values from row r, which must still
      // hold them, and revertRow() below would come too early.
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
    // Once per detail, after all its rows are marked.
    if (changed) acc.rebuildView(acc.currentRow());
  }
}
