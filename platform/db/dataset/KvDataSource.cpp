/*
 * Passes the state and events of one dataset on to the links attached to a source, and from each
 * link to its overridable handlers. The source caches the dataset's state; a change of that cache
 * is what tells links and OnStateChange about opening, closing or editing. Other events pass only
 * while the cached state is not inactive, reaching visual links first, then the rest, then the
 * source's own handlers. Each link works out its own active and editing flags from the dataset and
 * calls a handler only when one flips. Source and link point at each other, so attaching and
 * detaching must go through setDataSource, which keeps both sides in step.
 */
#include "platform/db/dataset/KvDataSource.h"

#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"

namespace {
KvField* fieldOf(const QVariant& info) { return qobject_cast<KvField*>(info.value<QObject*>()); }
}  // namespace

KvDataSource::KvDataSource(QObject* parent) : QObject(parent) {}

KvDataSource::~KvDataSource() {
  if (m_dataSet) m_dataSet->unregisterDataSource(this);
  // Each setDataSource(nullptr) calls back into removeLink and changes m_links, so the loop runs
  // over a copy.
  const QList<KvDataLink*> links = m_links;
  for (KvDataLink* l : links) l->setDataSource(nullptr);
}

void KvDataSource::setDataSet(KvDataSet* ds) {
  if (ds == m_dataSet) return;
  if (m_dataSet) {
    // The links see the old dataset go before the new one comes.
    m_dataSet->unregisterDataSource(this);
    m_dataSet = nullptr;
    // With the pointer already null this goes to dsInactive. Without this step, swapping one
    // browsing dataset for another would compare dsBrowse with dsBrowse, and nobody would be told.
    updateState();
  }
  m_dataSet = ds;
  if (m_dataSet) m_dataSet->registerDataSource(this);
  updateState();
}

void KvDataSource::setEnabled(bool e) {
  if (e == m_enabled) return;
  m_enabled = e;
  updateState();
}

void KvDataSource::datasetDestroyed() {
  // The dataset is going away, so it is not asked to unregister this source. The pointer is
  // cleared before updateState, which would otherwise ask it for its state.
  m_dataSet = nullptr;
  updateState();
}

void KvDataSource::edit() {
  // Only a browsing dataset is put into edit; one already in edit or insert is left as it is.
  if (m_autoEdit && m_dataSet && m_state == dsBrowse) m_dataSet->edit();
}

bool KvDataSource::isLinkedTo(const KvDataSource* other) const {
  // Two sources without a dataset do not count as linked, although their pointers are equal.
  return other && m_dataSet && other->m_dataSet == m_dataSet;
}

void KvDataSource::addLink(KvDataLink* link) {
  if (!m_links.contains(link)) m_links.append(link);
}

void KvDataSource::removeLink(KvDataLink* link) { m_links.removeAll(link); }

void KvDataSource::updateState() {
  const TDataSetState s = (m_enabled && m_dataSet) ? m_dataSet->state() : dsInactive;
  if (s == m_state) return;
  const TDataSetState prior = m_state;
  // Stored before anyone is notified, so a handler that leads back here with the same state
  // returns at the check above.
  m_state = s;
  notifyLinks(deUpdateState, {}, true);
  notifyLinks(deUpdateState, {}, false);
  if (OnStateChange) OnStateChange(this);
  // Coming out of inactive also counts as a data change, with no single field named. Going
  // inactive raises only OnStateChange.
  if (prior == dsInactive && OnDataChange) OnDataChange(this, nullptr);
}

void KvDataSource::dataEvent(TDataEvent event, const QVariant& info) {
  if (event == deUpdateState) {
    updateState();
    return;
  }
  // A disabled source has the cached state dsInactive, so its links get no data events until it is
  // enabled again.
  if (m_state == dsInactive) return;
  notifyLinks(event, info, true);
  notifyLinks(event, info, false);
  switch (event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      // Only deFieldChange carries a field; for the other events null means that more than one
      // field may have changed.
      if (OnDataChange) OnDataChange(this, event == deFieldChange ? fieldOf(info) : nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(this);
      break;
    default: break;
  }
}

void KvDataSource::notifyLinks(TDataEvent event, const QVariant& info, bool visual) {
  // Handlers may attach or detach links while the loop runs, so it walks a copy; a link added
  // meanwhile waits for the next event.
  const QList<KvDataLink*> links = m_links;
  for (KvDataLink* l : links)
    if (l->visualControl() == visual && m_links.contains(l)) l->dataEvent(event, info);
}

// --- KvDataLink ---------------------------------------------------------------

KvDataLink::KvDataLink() = default;

KvDataLink::~KvDataLink() {
  if (m_dataSource) m_dataSource->removeLink(this);
}

void KvDataLink::setDataSource(KvDataSource* ds) {
  if (ds == m_dataSource) return;
  if (m_dataSource) m_dataSource->removeLink(this);
  m_dataSource = ds;
  if (m_dataSource) m_dataSource->addLink(this);
  updateState();
}

KvDataSet* KvDataLink::dataSet() const { return m_dataSource ? m_dataSource->dataSet() : nullptr; }

int KvDataLink::recordCount() const { return (m_active && dataSet()) ? dataSet()->recordCount() : 0; }
// Without active data both bof and eof are true and the count is 0, so a loop that runs until eof
// ends at once.
bool KvDataLink::bof() const { return !m_active || !dataSet() || dataSet()->bof(); }
bool KvDataLink::eof() const { return !m_active || !dataSet() || dataSet()->eof(); }

bool KvDataLink::edit() {
  if (!m_readOnly && m_dataSource) m_dataSource->edit();
  // Tells whether the dataset is in an editing state now, not whether this call started it. The
  // flag is refreshed by the deUpdateState event that comes back through the source.
  return m_editing;
}

void KvDataLink::updateRecord() {
  // While updateData writes the control's value, the field changes it causes must not come back as
  // recordChanged. The flag is cleared on an exception too, or the link would stay deaf to later
  // changes.
  m_updating = true;
  try {
    updateData();
  } catch (...) {
    m_updating = false;
    throw;
  }
  m_updating = false;
}

void KvDataLink::updateState() {
  // The state the dataset is in now (a muted link learns it on its next event).
  const TDataSetState s = (m_dataSource && m_dataSource->enabled() && dataSet()) ? dataSet()->state() : dsInactive;
  const bool active = s != dsInactive;
  if (active != m_active) {
    m_active = active;
    activeChanged();
  }
  // Moving from dsEdit to dsInsert calls no handler, as both count as editing. Opening straight
  // into dsInsert calls activeChanged first, then editingChanged.
  const bool editing = s == dsEdit || s == dsInsert || s == dsSetKey;
  if (editing != m_editing) {
    m_editing = editing;
    editingChanged();
  }
}

void KvDataLink::dataEvent(TDataEvent event, const QVariant& info) {
  if (event == deUpdateState) {
    updateState();
    return;
  }
  // State events are handled above this check, since an inactive link could otherwise never become
  // active.
  if (!m_active) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      if (!m_updating) recordChanged(event == deFieldChange ? fieldOf(info) : nullptr);
      break;
    case deDataSetChange: dataSetChanged(); break;
    case deDataSetScroll: dataSetScrolled(info.toInt()); break;
    case deLayoutChange: layoutChanged(); break;
    case deUpdateRecord: updateRecord(); break;
    case deCheckBrowseMode: checkBrowseMode(); break;
    case deFocusControl: focusControl(fieldOf(info)); break;
    default: break;
  }
}
