/*
 * Carries message parameters and object references through Qt's event queue, with the integer form
 * of posting building an event and passing it to the owning form.
 */
#include "platform/os/KvPostedEvent.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

KvPostedEvent::KvPostedEvent(QEvent::Type type, qintptr wParam, qintptr lParam)
    : QEvent(type), wParam_(wParam), lParam_(lParam) {}

KvPostedEvent::~KvPostedEvent() = default;

void KvPostedEvent::setWObject(QObject* object) { wObject_ = object; }
void KvPostedEvent::setLObject(QObject* object) { lObject_ = object; }

KvPostedEvent* KvPostedEvent::clone() const {
  // The copy starts without a payload, so the original stays its sole owner.
  auto* copy = new KvPostedEvent(type(), wParam_, lParam_);
  copy->wObject_ = wObject_;
  copy->lObject_ = lObject_;
  return copy;
}

bool kvPostMessage(QObject* target, QEvent::Type type, qintptr wParam, qintptr lParam) {
  return kvPostMessage(target, std::make_unique<KvPostedEvent>(type, wParam, lParam));
}

bool kvPostMessage(QObject* target, std::unique_ptr<KvPostedEvent> event) {
  if (!target || !event) return false;
  // postEvent takes ownership and deletes the event after delivery, hence the release().
  QCoreApplication::postEvent(target, event.release());
  return true;
}
