#include "platform/db/update/KvCloneDataSet.h"

#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/update/KvDataSetRowAccess.h"

namespace {

// Runs `f` with the flag set (the clone's own refresh of its source must not
// come back to it as a change to follow).
template <typename F>
void guarded(bool& flag, F&& f) {
  flag = true;
  try {
    f();
  } catch (...) {
    flag = false;
    throw;
  }
  flag = false;
}

}  // namespace

KvCloneDataSet::KvCloneDataSet(QObject* parent) : KvDataSet(parent) {}

KvCloneDataSet::~KvCloneDataSet() {
  m_link.reset();
  m_sourceDs.reset();
}

void KvCloneDataSet::cloneCursor(KvDataSet* source) {
  if (!source) kvDatabaseError(QStringLiteral("Brak zbioru danych do sklonowania"));
  if (active()) close();
  m_link.reset();
  m_sourceDs.reset();
  m_source = source;
  if (!source->active()) source->open();
  m_sourceDs = std::make_unique<KvDataSource>();
  m_sourceDs->setDataSet(source);
  m_link = std::make_unique<KvFunctionDataLink>();
  m_link->setDataSource(m_sourceDs.get());
  m_link->OnDataSetChanged = [this] { sourceChanged(); };
  m_link->OnDataSetScrolled = [this](int) { sourceChanged(); };  // a scroll may have fetched rows
  m_link->OnEditingChanged = [this] { sourceChanged(); };
  m_link->OnActiveChanged = [this] {
    // The data source forgets a dataset being freed before it says so.
    if (!m_link->dataSet()) sourceGone();
    else if (!m_link->dataSet()->active() && active()) close();
  };
  open();
}

void KvCloneDataSet::sourceGone() {
  m_source = nullptr;
  if (active()) close();
}

void KvCloneDataSet::openCursor() {
  if (!m_source || !m_source->active()) kvDatabaseError(QStringLiteral("Brak zbioru danych do sklonowania"));
  QList<KvFieldDef> defs;
  for (KvField* f : m_source->fields()) {
    if (f->fieldKind() != fkData && f->fieldKind() != fkInternalCalc) continue;
    KvFieldDef d;
    d.name = f->fieldName();
    d.dataType = f->dataType();
    d.size = f->size();
    d.precision = f->precision();
    d.inKey = f->isKey();
    d.origin = f->origin();
    defs << d;
  }
  bindFieldDefs(defs);  // own columns, no rows yet: their order is kept when linking
  linkRows();
  setSourceEof(m_source->sourceEof());
  finishFetchedRows(0);  // fields of the clone's own; the view is built once open
}

void KvCloneDataSet::linkRows() {
  const std::shared_ptr<const KvRowSet> base = m_source->sharedRows();
  const KvRowStore& bound = store();
  std::vector<int> sourceColumn(static_cast<size_t>(bound.columnCount()), -1);
  m_converted.clear();
  for (KvField* f : fields()) {
    if (f->fieldKind() != fkData || f->storeColumn() < 0) continue;
    KvField* sf = m_source->findField(f->fieldName());
    if (!sf || sf->storeColumn() < 0 || sf->storeColumn() >= base->store().columnCount())
      kvDatabaseError(QStringLiteral("Nie znaleziono pola '%1' w klonowanym zbiorze danych").arg(f->fieldName()));
    if (base->store().kind(sf->storeColumn()) == bound.kind(f->storeColumn()))
      sourceColumn[static_cast<size_t>(f->storeColumn())] = sf->storeColumn();
    else
      m_converted.emplace_back(f->storeColumn(), sf->storeColumn());
  }
  std::shared_ptr<KvRowSet> rows = KvRowSet::linkedTo(base);
  for (int c = 0; c < bound.columnCount(); ++c) {
    const int sc = sourceColumn[static_cast<size_t>(c)];
    if (sc >= 0) rows->store().linkColumn(base->store(), sc);
    else rows->store().addColumn(bound.kind(c));
  }
  rows->followBase();
  useRows(std::move(rows));
  copyConverted(0);
  m_copiedVersion = m_source->rowsVersion();
}

void KvCloneDataSet::copyConverted(int firstRow) {
  if (m_converted.empty()) return;
  KvRowStore& own = storeRef();
  const KvRowStore& src = rowSet().base()->store();
  for (int r = firstRow; r < own.rowCount(); ++r)
    for (const auto& [col, sc] : m_converted) {
      try {
        own.setValue(r, col, src.value(r, sc));
      } catch (const EKvError&) {
        own.setNull(r, col);  // a value the clone's field cannot hold shows as Null
      }
    }
}

void KvCloneDataSet::calcRows(int firstRow) {
  KvDataSetRowAccess rows(*this);
  for (int r = firstRow; r < rows.rowCount(); ++r)
    if (!rows.hidden(r)) rows.refreshCalcFields(r);
}

void KvCloneDataSet::followRows() {
  if (!m_source || !m_source->active()) return;  // closing follows
  if (rowSet().base() != m_source->sharedRows()) {
    // The source took new rows (refresh, reopen): read those from now on.
    linkRows();
    calcRows(0);
  } else {
    // Same rows, some changed in place or added: the clone's own fields again.
    rowSet().followBase();
    copyConverted(0);
    calcRows(0);
    m_copiedVersion = m_source->rowsVersion();
  }
  setSourceEof(m_source->sourceEof());
}

void KvCloneDataSet::refreshRows() {
  if (!m_following && m_source && m_source->active()) guarded(m_following, [this] { m_source->refresh(); });
  followRows();
}

int KvCloneDataSet::fetchRows(int) {
  if (!m_source || !m_source->active()) {
    setSourceEof(true);
    return 0;
  }
  if (!m_source->sourceEof()) guarded(m_following, [this] { m_source->fetchAll(); });
  setSourceEof(true);
  if (rowSet().base() != m_source->sharedRows()) {
    followRows();
    KvDataSetRowAccess(*this).rebuildView(activeRow());
    return 0;
  }
  const int first = rowSet().followBase();
  copyConverted(first);
  finishFetchedRows(first);
  m_copiedVersion = m_source->rowsVersion();
  return store().rowCount() - first;
}

bool KvCloneDataSet::refreshRow(int) { return true; }

void KvCloneDataSet::sourceChanged() {
  if (m_following || !active() || !m_source) return;
  const TDataSetState s = m_source->state();
  if (s != dsBrowse) return;  // the source's row is settled when it browses again
  if (m_source->rowsVersion() == m_copiedVersion) return;  // the cursor moved, the rows did not
  guarded(m_following, [this] { refresh(); });
}
