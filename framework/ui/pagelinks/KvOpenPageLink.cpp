/*
 * Delays the opening of a page link until the event loop delivers it, and holds the registered
 * page opener. Posting packs a copy of the link into an event for a single receiver object, which
 * unpacks it and opens the link.
 */
#include "framework/ui/pagelinks/KvOpenPageLink.h"

#include "framework/ui/pagelinks/IKvPageOpener.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "platform/os/KvPostedEvent.h"
#include "platform/os/KvWindowMessages.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace {

std::unique_ptr<IKvPageOpener>& openerSlot() {
  static std::unique_ptr<IKvPageOpener> opener;
  return opener;
}

class KvPageLinkReceiver : public QObject {
 public:
  using QObject::QObject;
  bool event(QEvent* e) override {
    if (e->type() == WM_KV_OPEN_PAGE_LINK) {
      if (auto* posted = dynamic_cast<KvPostedEvent*>(e)) kvHandleOpenPageLink(*posted);
      // The event counts as handled even when the link was stale and nothing opened.
      return true;
    }
    return QObject::event(e);
  }
};

}  // namespace

IKvPageOpener* KvPageOpener::Instance() { return openerSlot().get(); }

std::unique_ptr<IKvPageOpener> KvPageOpener::Install(std::unique_ptr<IKvPageOpener> opener) {
  // After the swap the parameter holds the former opener, so the caller gets its ownership and can
  // install it again later.
  std::swap(openerSlot(), opener);
  return opener;
}

QObject* kvPageLinkReceiver() {
  static QPointer<QObject> receiver;
  // The application owns the receiver and deletes it at its end. The weak pointer then reads null,
  // and the next call makes a new one.
  if (!receiver) receiver = new KvPageLinkReceiver(QCoreApplication::instance());
  return receiver.data();
}

bool kvPostOpenPageLink(const TKvCustomPageLink* link, QObject* sourceProvider, QWidget* sourceForm) {
  if (!link) return false;
  if (!sourceForm) sourceForm = link->SourceForm();
  auto request = std::make_unique<KvOpenPageLinkRequest>();
  request->link = link->Clone();
  // The copy must not keep a plain pointer to a form that may die before delivery. The form
  // travels as the event's weak reference and is set again on arrival.
  request->link->SetSourceForm(nullptr);
  // On arrival a null reference could mean "never given" or "destroyed since"; these two flags
  // tell the cases apart.
  request->hadSourceForm = sourceForm != nullptr;
  request->hadSourceProvider = sourceProvider != nullptr;
  auto event = std::make_unique<KvPostedEvent>(WM_KV_OPEN_PAGE_LINK);
  event->setWObject(sourceForm);
  event->setLObject(sourceProvider);
  event->setPayload(std::move(request));
  return kvPostMessage(kvPageLinkReceiver(), std::move(event));
}

bool kvHandleOpenPageLink(KvPostedEvent& event) {
  std::unique_ptr<KvOpenPageLinkRequest> request = event.takePayload<KvOpenPageLinkRequest>();
  if (!request || !request->link) return false;
  auto* form = qobject_cast<QWidget*>(event.wObject());
  QObject* provider = event.lObject();
  if ((request->hadSourceForm && !form) || (request->hadSourceProvider && !provider)) return false;
  request->link->SetSourceForm(form);
  request->link->OpenPage(provider);
  return true;
}
