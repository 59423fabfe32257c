/*
 * Checks posted events that carry two numbers, an object reference and a typed payload through
 * Qt's event queue, and the mapping between event types and Windows message numbers. A test builds
 * an event, hands it to kvPostMessage, which takes ownership, and then calls deliver() to drain
 * the queue; nothing arrives before that. Counted keeps a count of living payloads, which shows at
 * which step one is freed, and Receiver records what reached it.
 */
#include "platform/os/KvPostedEvent.h"
#include "platform/os/KvWindowMessages.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

#include <gtest/gtest.h>

#include "KvQtPrint.h"

namespace {

// A payload that counts its living instances.
struct Counted {
  // Shared by the tests here, so each must bring it back to zero or the next one starts with a
  // wrong count.
  static inline int alive = 0;
  int value;
  explicit Counted(int v) : value(v) { ++alive; }
  // Copies count as well, so a payload set from the temporary Counted(1) still balances: the count
  // is 1 again once the temporary has gone.
  Counted(const Counted& o) : value(o.value) { ++alive; }
  ~Counted() { --alive; }
};

// Records what arrives; takes the payload over when asked to.
class Receiver : public QObject {
 public:
  bool take = true;
  int received = 0;
  qintptr w = 0, l = 0;
  // A non-null start value that is never dereferenced. Finding nullptr later proves that event()
  // stored it.
  QObject* wObject = reinterpret_cast<QObject*>(1);
  std::unique_ptr<Counted> kept;

  bool event(QEvent* e) override {
    if (e->type() != WM_KV_LOCATE_RECORD && e->type() != WM_KV_EDITING_CHANGED) return QObject::event(e);
    auto* m = static_cast<KvPostedEvent*>(e);
    ++received;
    w = m->wParam();
    l = m->lParam();
    wObject = m->wObject();
    // When this is skipped the payload stays in the event and is freed when Qt deletes the event
    // after delivery.
    if (take) kept = m->takePayload<Counted>();
    return true;
  }
};

// Delivers on the calling thread, so the tests need no running event loop.
void deliver() { QCoreApplication::sendPostedEvents(); }

TEST(KvWindowMessages, EventTypesFollowTheWindowsNumbers) {
  struct Case {
    QEvent::Type type;
    int windows;
    int user;
  } cases[] = {
      {WM_KV_START_FIBERS, 1025, 1},           {WM_KV_COLLECTION_DEFER_UPDATE, 1124, 100},
      {WM_KV_SHOW_FIRST_EDITOR, 1126, 102},     {WM_KV_OPEN_PAGE_LINK, 1226, 202},
      {WM_KV_EDITING_CHANGED, 1227, 203},       {WM_KV_LOCATE_RECORD, 1228, 204},
      {WM_KV_SET_ELEMENT_VISIBLE, 1229, 205},   {WM_KV_COLLECTION_DEFER_UPDATE_APP, 32872, 32872 - 1024},
  };
  // The type is QEvent::User plus the Windows number less 1024. For 1124 that is User + 100, and
  // converting back must give 1124 again.
  for (const auto& c : cases) {
    EXPECT_EQ(c.type, QEvent::User + c.user) << c.windows;
    EXPECT_EQ(kvWindowsMessageNumber(c.type), c.windows);
  }
}

TEST(KvPostedEvent, TheReceiverTakesThePayloadOver) {
  Receiver r;
  auto e = std::make_unique<KvPostedEvent>(WM_KV_LOCATE_RECORD, 7, -3);
  e->setPayload(std::make_unique<Counted>(42));
  ASSERT_TRUE(kvPostMessage(&r, std::move(e)));
  EXPECT_EQ(r.received, 0);  // posted, not sent
  deliver();
  EXPECT_EQ(r.received, 1);
  EXPECT_EQ(r.w, 7);
  EXPECT_EQ(r.l, -3);
  ASSERT_TRUE(r.kept);
  EXPECT_EQ(r.kept->value, 42);
  EXPECT_EQ(Counted::alive, 1);  // outlived the event
  r.kept.reset();
  EXPECT_EQ(Counted::alive, 0);
}

TEST(KvPostedEvent, APayloadNobodyTookIsFreedWithTheEvent) {
  Receiver r;
  r.take = false;
  auto e = std::make_unique<KvPostedEvent>(WM_KV_LOCATE_RECORD);
  e->setPayload(Counted(1));
  EXPECT_EQ(Counted::alive, 1);
  kvPostMessage(&r, std::move(e));
  deliver();
  EXPECT_EQ(r.received, 1);
  EXPECT_EQ(Counted::alive, 0);
}

TEST(KvPostedEvent, AnUndeliveredEventFreesItsPayload) {
  {
    auto target = std::make_unique<QObject>();
    auto e = std::make_unique<KvPostedEvent>(WM_KV_LOCATE_RECORD);
    e->setPayload(std::make_unique<Counted>(1));
    kvPostMessage(target.get(), std::move(e));
    EXPECT_EQ(Counted::alive, 1);
  }  // the target goes before the event loop turns
  // Qt deletes the queued events of an object that is destroyed, so the payload is already gone
  // here and deliver() has nothing to hand over.
  EXPECT_EQ(Counted::alive, 0);
  deliver();

  auto e = std::make_unique<KvPostedEvent>(WM_KV_LOCATE_RECORD);
  e->setPayload(std::make_unique<Counted>(2));
  // The post fails, yet the event was moved in and is still consumed, so its payload must be freed
  // too.
  EXPECT_FALSE(kvPostMessage(nullptr, std::move(e)));
  EXPECT_EQ(Counted::alive, 0);
}

TEST(KvPostedEvent, APayloadOfAnotherTypeStaysInTheEvent) {
  KvPostedEvent e(WM_KV_SET_ELEMENT_VISIBLE, 0, 1);
  e.setPayload(QStringLiteral("cxGroupBox1"));
  EXPECT_TRUE(e.hasPayload());
  // Asking for the wrong type gives null and must not use up the payload; the QString read below
  // is still there.
  EXPECT_FALSE(e.takePayload<Counted>());
  EXPECT_FALSE(e.payload<Counted>());
  EXPECT_EQ(*e.payload<QString>(), "cxGroupBox1");
  auto name = e.takePayload<QString>();
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, "cxGroupBox1");
  EXPECT_FALSE(e.hasPayload());
  // Replacing a payload frees the one before.
  e.setPayload(Counted(1));
  e.setPayload(Counted(2));
  EXPECT_EQ(Counted::alive, 1);
  std::unique_ptr<QEvent> copy(e.clone());
  EXPECT_EQ(copy->type(), WM_KV_SET_ELEMENT_VISIBLE);
  // The clone keeps the type and the numbers but not the payload, so a payload never has two
  // owners.
  EXPECT_FALSE(static_cast<KvPostedEvent*>(copy.get())->hasPayload());
  EXPECT_EQ(static_cast<KvPostedEvent*>(copy.get())->lParam(), 1);
}

TEST(KvPostedEvent, AReferencedObjectDestroyedBeforeDeliveryReadsNull) {
  Receiver r;
  auto view = std::make_unique<QObject>();
  auto e = std::make_unique<KvPostedEvent>(WM_KV_EDITING_CHANGED);
  e->setWObject(view.get());
  kvPostMessage(&r, std::move(e));
  view.reset();
  deliver();
  EXPECT_EQ(r.received, 1);
  EXPECT_EQ(r.wObject, nullptr);

  // The counterpart to the case above: a living object must arrive as itself, so null is no
  // blanket answer.
  QObject alive;
  auto e2 = std::make_unique<KvPostedEvent>(WM_KV_EDITING_CHANGED);
  e2->setWObject(&alive);
  kvPostMessage(&r, std::move(e2));
  deliver();
  EXPECT_EQ(r.wObject, &alive);
}

}  // namespace
