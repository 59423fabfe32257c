/*
 * Treats several table adapters as one unit by forwarding each operation to them in the order
 * adapters() works out. That order is computed anew on each call from the current master links, so
 * it follows later relinking. Membership is held on both sides, in m_adapters here and in the
 * adapter's m_schema, and add(), remove() and both destructors keep the two in step.
 */
#include "platform/db/update/KvSchemaAdapter.h"

#include "platform/db/update/KvTableAdapter.h"

KvSchemaAdapter::~KvSchemaAdapter() {
  // Clears the back pointers, since an adapter that outlives this object would otherwise call
  // remove() on it from its own destructor.
  for (const auto& a : std::as_const(m_adapters))
    if (a) a->m_schema = nullptr;
}

void KvSchemaAdapter::add(KvTableAdapter* adapter) {
  if (!adapter) return;
  for (const auto& a : std::as_const(m_adapters))
    if (a == adapter) return;
  // An adapter belongs to one schema at a time, so joining this one leaves the previous one first.
  if (adapter->m_schema && adapter->m_schema != this) adapter->m_schema->remove(adapter);
  adapter->m_schema = this;
  m_adapters << adapter;
}

void KvSchemaAdapter::remove(KvTableAdapter* adapter) {
  // Entries whose adapter has been destroyed are null by now and are dropped on the same pass.
  m_adapters.removeIf([adapter](const QPointer<KvTableAdapter>& a) { return !a || a == adapter; });
  if (adapter && adapter->m_schema == this) adapter->m_schema = nullptr;
}

QList<KvTableAdapter*> KvSchemaAdapter::adapters() const {
  QList<KvTableAdapter*> all, out;
  for (const auto& a : m_adapters)
    if (a) all << a.data();
  // Roots are adapters whose master is not here; then each one's details, depth first.
  std::function<void(KvTableAdapter*)> visit = [&](KvTableAdapter* a) {
    // Also what ends the recursion when masters and details form a cycle.
    if (out.contains(a)) return;
    out << a;
    for (KvTableAdapter* d : a->details())
      if (all.contains(d)) visit(d);
  };
  for (KvTableAdapter* a : std::as_const(all))
    if (!a->master() || !all.contains(a->master())) visit(a);
  for (KvTableAdapter* a : std::as_const(all)) visit(a);  // a cycle: keep what is left in order
  return out;
}

bool KvSchemaAdapter::updatesPending() const {
  for (KvTableAdapter* a : adapters())
    if (a->updatesPending()) return true;
  return false;
}

int KvSchemaAdapter::changeCount() const {
  int n = 0;
  for (KvTableAdapter* a : adapters()) n += a->changeCount();
  return n;
}

int KvSchemaAdapter::applyUpdates(int maxErrors) { return KvTableAdapter::applyAll(adapters(), maxErrors); }

void KvSchemaAdapter::commitUpdates() {
  for (KvTableAdapter* a : adapters()) a->commitUpdates();
}

void KvSchemaAdapter::cancelUpdates() {
  QList<KvTableAdapter*> list = adapters();
  // Details first: a master's rows coming back must find their details as read.
  for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->cancelUpdates();
}

QString KvSchemaAdapter::lastErrors() const {
  QString out;
  for (KvTableAdapter* a : adapters()) out += a->lastErrors();
  return out;
}
