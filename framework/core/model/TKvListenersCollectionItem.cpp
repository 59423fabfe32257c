/*
 * Tells listeners about renames, planned deletion and destruction of a named item. AddListener
 * stores a weak guard beside each listener that is a QObject, and notifications walk a copy of the
 * live entries, so a listener may unregister during a call. Destruction is announced at most once,
 * by BeforeDestruction or else by the destructor.
 */
#include "framework/core/model/TKvListenersCollectionItem.h"

#include "framework/core/KvIntf.h"
#include "framework/core/model/KvNames.h"
#include "framework/core/model/TKvSchema.h"
#include "platform/base/meta/KvMetaErrors.h"

#include <algorithm>

TKvListenersCollectionItem::TKvListenersCollectionItem() = default;

TKvListenersCollectionItem::~TKvListenersCollectionItem() {
  // Freed other than by its collection: the listeners are told now.
  notifyDestroyed();
}

void TKvListenersCollectionItem::BeforeDestruction() { notifyDestroyed(); }

void TKvListenersCollectionItem::notifyDestroyed() {
  if (destroyNotified_) return;
  // Set before the designing check and before any listener runs, so a later call from the
  // destructor does nothing.
  destroyNotified_ = true;
  if (!KvSchemaDesigning()) return;
  const auto list = live();
  // The last registered is told first. alive() is asked again because one listener may have
  // destroyed another.
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (it->alive()) it->listener->ItemDestroyed(this);
}

void TKvListenersCollectionItem::SetName(const QString& value) {
  const bool designing = KvSchemaDesigning();
  // Checked before the base setter, so a refused name leaves the old one in place.
  if (designing && !KvIsValidIdent(value))
    throw EKvError(QStringLiteral("Nieprawidłowy identyfikator obiektu %1").arg(value));
  const QString oldName = Name();
  TKvCollectionItem::SetName(value);
  if (designing)
    for (const Entry& e : live())
      if (e.alive()) e.listener->ItemRenamed(this, oldName);
}

void TKvListenersCollectionItem::AddListener(IKvChangeListener* listener) {
  if (!listener) return;
  for (const Entry& e : listeners_)
    if (e.listener == listener && e.alive()) return;
  // A dead entry whose address was reused is dropped first.
  std::erase_if(listeners_, [&](const Entry& e) { return e.listener == listener; });
  // The cross-cast finds the QObject behind the interface. For any other listener it gives nullptr
  // and alive() stays true, so that listener must unregister before it goes away.
  QObject* object = dynamic_cast<QObject*>(listener);
  listeners_.push_back(Entry{listener, QPointer<QObject>(object), object != nullptr});
}

void TKvListenersCollectionItem::RemoveListener(IKvChangeListener* listener) {
  auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const Entry& e) { return e.listener == listener; });
  if (it != listeners_.end()) listeners_.erase(it);
}

bool TKvListenersCollectionItem::HasListeners() const { return ListenerCount() > 0; }

int TKvListenersCollectionItem::ListenerCount() const { return static_cast<int>(live().size()); }

// An exception ends the loop, so listeners after the refusing one are not asked.
void TKvListenersCollectionItem::NotifyDeleting() {
  for (const Entry& e : live())
    if (e.alive()) e.listener->ItemDeleting(this);
}

std::vector<TKvListenersCollectionItem::Entry> TKvListenersCollectionItem::live() const {
  std::vector<Entry> r;
  for (const Entry& e : listeners_)
    if (e.alive()) r.push_back(e);
  return r;
}
