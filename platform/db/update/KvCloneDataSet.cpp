#include "platform/db/update/KvCloneDataSet.h"

#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/update/KvDataSetRowAccess.h"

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
  m_link->OnEditingChanged = [this] { sourceChanged(); };
  m_link->OnActiveChanged = [this] {
    if (m_source && !m_source->active() && active()) close();
  };
  open();
}

void KvCloneDataSet::openCursor() {
  if (!m_source) kvDatabaseError(QStringLiteral("Brak zbioru danych do sklonowania"));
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
  bindFieldDefs(defs);
  copyRows();
}

void KvCloneDataSet::copyRows() {
  KvDataSetRowAccess src(*m_source);
  std::vector<std::pair<int, const KvField*>> map;  // own store column, source field
  for (KvField* f : fields())
    if (f->storeColumn() >= 0)
      if (KvField* sf = m_source->findField(f->fieldName())) map.emplace_back(f->storeColumn(), sf);
  const int first = store().rowCount();
  const int n = src.rowCount();
  storeRef().reserve(first + n);
  for (int r = 0; r < n; ++r) {
    if (src.hidden(r) || src.status(r) == usDeleted) continue;
    const int row = appendFetchedRow();
    for (const auto& [col, sf] : map) storeRef().setValue(row, col, src.value(r, sf));
  }
  finishFetchedRows(first);
  m_copiedVersion = m_source->rowsVersion();
}

void KvCloneDataSet::refreshRows() {
  if (!m_following && m_source && m_source->active()) {
    m_following = true;
    try {
      m_source->refresh();
    } catch (...) {
      m_following = false;
      throw;
    }
    m_following = false;
  }
  clearRows();
  copyRows();
}

void KvCloneDataSet::sourceChanged() {
  if (m_following || !active() || !m_source) return;
  const TDataSetState s = m_source->state();
  if (s != dsBrowse) return;  // the source's row is settled when it browses again
  if (m_source->rowsVersion() == m_copiedVersion) return;  // the cursor moved, the rows did not
  m_following = true;
  try {
    refresh();
  } catch (...) {
    m_following = false;
    throw;
  }
  m_following = false;
}
