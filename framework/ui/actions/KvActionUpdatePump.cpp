/*
 * Collects registered action lists and updates them together in one deferred pass, set off by an
 * application-wide event filter or by Request. Lists are held weakly, so a destroyed one drops out
 * by itself.
 */
#include "framework/ui/actions/KvActionUpdatePump.h"

#include "framework/ui/actions/TKvActionList.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QTimer>

KvActionUpdatePump& KvActionUpdatePump::Instance() {
  // Never deleted, so the reference stays valid until the process ends.
  static KvActionUpdatePump* pump = new KvActionUpdatePump();
  return *pump;
}

KvActionUpdatePump::KvActionUpdatePump() = default;

void KvActionUpdatePump::Register(TKvActionList* list) { RegisterObject(list); }

void KvActionUpdatePump::RegisterObject(QObject* list) {
  lists_.removeAll(nullptr);
  if (!lists_.contains(list)) lists_.append(list);
  if (!filterInstalled_ && QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
    filterInstalled_ = true;
  }
}

void KvActionUpdatePump::Unregister(TKvActionList* list) {
  lists_.removeAll(list);
  lists_.removeAll(nullptr);
}

void KvActionUpdatePump::Request() { Instance().schedule(); }

void KvActionUpdatePump::schedule() {
  // Without an application pending_ stays clear, since no timer would reset it.
  if (pending_ || !QCoreApplication::instance()) return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] { UpdateNow(); });
}

int KvActionUpdatePump::UpdateNow() {
  // Cleared first, so a request made during the pass schedules another one.
  pending_ = false;
  ++passes_;
  int changes = 0;
  // Iterating a copy lets lists register or unregister during the pass.
  const auto lists = lists_;
  for (const auto& list : lists)
    if (list) changes += TKvActionList::UpdateListObject(list);
  return changes;
}

bool KvActionUpdatePump::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn:
    case QEvent::Show:
      // The filter runs before the target handles the event, so the update has to wait.
      if (!lists_.isEmpty()) schedule();
      break;
    default: break;
  }
  return QObject::eventFilter(watched, event);
}
