/*
 * Shares named connections by counting their uses: acquire finds or creates an entry and raises
 * its count, release lowers it and frees the connection at zero. Acquiring "Test" and then "TEST"
 * gives one connection with a count of 2; the first release leaves 1, the second frees it. A busy
 * connection is handed to Qt's deferred deletion instead of being destroyed on the spot.
 */
#include "platform/db/conn/KvConnectionManager.h"

#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvDbError.h"

KvConnectionManager& KvConnectionManager::instance() {
  static KvConnectionManager manager;
  return manager;
}

KvConnectionManager::KvConnectionManager() = default;

KvConnectionManager::~KvConnectionManager() { closeAll(); }

KvConnectionManager::Entry* KvConnectionManager::entry(const QString& name) const {
  for (const auto& e : m_entries)
    if (e->name.compare(name, Qt::CaseInsensitive) == 0) return e.get();
  return nullptr;
}

KvConnection* KvConnectionManager::acquire(const QString& name, const QString& defName) {
  if (name.isEmpty()) throw KvDbError(KvDbError::Kind::Usage, QStringLiteral("Pusta nazwa połączenia"));
  if (Entry* e = entry(name)) {
    ++e->uses;
    return e->connection.get();
  }
  auto e = std::make_unique<Entry>();
  e->name = name;
  e->connection = m_factory ? m_factory(name) : std::make_unique<KvConnection>();
  // Raised before the entry joins the list, so a failed creation leaves no trace and the next
  // acquire tries again.
  if (!e->connection) throw KvDbError(KvDbError::Kind::Usage, QStringLiteral("Nie utworzono połączenia [%1]").arg(name));
  e->connection->setConnectionName(name);
  if (!defName.isEmpty()) e->connection->setConnectionDefName(defName);
  e->uses = 1;
  KvConnection* c = e->connection.get();
  m_entries.push_back(std::move(e));
  return c;
}

// A pointer that matches no entry, null included, is ignored.
void KvConnectionManager::release(KvConnection* connection) {
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if ((*it)->connection.get() != connection) continue;
    if (--(*it)->uses > 0) return;
    // The entry leaves the list before the connection is destroyed, so code run by its destructor
    // no longer finds it by name.
    std::unique_ptr<KvConnection> c = std::move((*it)->connection);
    m_entries.erase(it);
    // A connection still waiting for its statement goes when that is done.
    if (c->busy())
      c.release()->deleteLater();
    return;
  }
}

KvConnection* KvConnectionManager::find(const QString& name) const {
  Entry* e = entry(name);
  return e ? e->connection.get() : nullptr;
}

int KvConnectionManager::useCount(const QString& name) const {
  Entry* e = entry(name);
  return e ? e->uses : 0;
}

QStringList KvConnectionManager::connectionNames() const {
  QStringList r;
  for (const auto& e : m_entries) r << e->name;
  return r;
}

void KvConnectionManager::closeAll() {
  // Use counts don't matter here. The list is emptied first, so a release arriving afterwards
  // finds no entry and does nothing.
  auto entries = std::move(m_entries);
  m_entries.clear();
  for (auto& e : entries)
    if (e->connection && e->connection->busy()) e->connection.release()->deleteLater();
  entries.clear();
}
