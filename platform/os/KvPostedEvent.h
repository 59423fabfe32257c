#pragma once
// A posted window message: an event of one of the types in KvWindowMessages.h
// with the two integer parameters of a window message, weak references to the
// objects a message names (a view, a page link, a provider: null at delivery
// when the object is gone meanwhile) and a payload the event owns.
//
// The receiver takes the payload over with takePayload<T>(); a payload left in
// the event, or an event never delivered (its target destroyed first, the
// application ended), is freed with the event.

#include <QtCore/QEvent>
#include <QtCore/QPointer>

#include <memory>
#include <typeinfo>

class QObject;

// Frees a type-erased payload with the delete of its own type.
struct KvPayloadDeleter {
  void (*free)(void*) = nullptr;
  void operator()(void* p) const {
    if (p && free) free(p);
  }
};

class KvPostedEvent : public QEvent {
 public:
  explicit KvPostedEvent(QEvent::Type type, qintptr wParam = 0, qintptr lParam = 0);
  ~KvPostedEvent() override;

  qintptr wParam() const { return wParam_; }
  qintptr lParam() const { return lParam_; }

  void setWObject(QObject* object);
  void setLObject(QObject* object);
  QObject* wObject() const { return wObject_.data(); }
  QObject* lObject() const { return lObject_.data(); }

  template <class T>
  void setPayload(std::unique_ptr<T> payload) {
    payload_.reset(payload.release());
    payload_.get_deleter().free = [](void* p) { delete static_cast<T*>(p); };
    payloadType_ = payload_ ? &typeid(T) : nullptr;
  }
  template <class T>
  void setPayload(T value) {
    setPayload(std::make_unique<T>(std::move(value)));
  }

  bool hasPayload() const { return payload_ != nullptr; }
  // The payload when it is a T, else null; the event keeps it.
  template <class T>
  T* payload() const {
    return holds<T>() ? static_cast<T*>(payload_.get()) : nullptr;
  }
  // Hands the payload over to the caller when it is a T; else null and the event keeps it.
  template <class T>
  std::unique_ptr<T> takePayload() {
    if (!holds<T>()) return nullptr;
    payloadType_ = nullptr;
    return std::unique_ptr<T>(static_cast<T*>(payload_.release()));
  }

  // A copy carries the parameters and references but not the payload, which
  // has one owner.
  KvPostedEvent* clone() const override;

 private:
  template <class T>
  bool holds() const {
    return payload_ && payloadType_ && *payloadType_ == typeid(T);
  }
  qintptr wParam_;
  qintptr lParam_;
  QPointer<QObject> wObject_;
  QPointer<QObject> lObject_;
  std::unique_ptr<void, KvPayloadDeleter> payload_;
  const std::type_info* payloadType_ = nullptr;
};

// Posts a message to `target` (it is delivered on a later turn of the target's
// event loop). False, with the event freed, when there is no target.
bool kvPostMessage(QObject* target, QEvent::Type type, qintptr wParam = 0, qintptr lParam = 0);
bool kvPostMessage(QObject* target, std::unique_ptr<KvPostedEvent> event);
