/*
 * Exercises named collections and their items: naming, lookup, change reports, copying, and the
 * listeners that follow an item through rename, delete and destruction. Listener events are
 * written to a string list shared by the listeners of a test, so the order between them can be
 * compared as text. Whether the schema is in designing mode changes the outcome: names are checked
 * and listeners told of renames while it is on. The guard that switches it on therefore covers
 * just the part of a test that needs it.
 */
#include "CoreSample.h"

#include "framework/core/KvIntf.h"
#include "framework/core/model/KvNames.h"
#include "framework/core/model/TKvSchema.h"
#include "platform/base/meta/KvMetaErrors.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Puts the schema into designing for one test.
struct Designing {
  // The mode belongs to the shared schema, so the destructor has to end it even when a failed
  // assertion returns early; otherwise later tests would run in designing mode.
  Designing() { SchemaInstance()->StartDesigning(); }
  ~Designing() { SchemaInstance()->Designed(); }
};

// Writes each event as tag:event:name and can refuse a delete by throwing.
class RecordingListener : public QObject, public IKvChangeListener {
  Q_OBJECT
  Q_INTERFACES(IKvChangeListener)
 public:
  // The log is borrowed and must outlive the listener.
  explicit RecordingListener(QString tag, QStringList* log) : tag_(std::move(tag)), log_(log) {}
  bool refuse = false;
  void Detach() override {}
  void ItemDeleting(TKvCollectionItem* item) override {
    *log_ << tag_ + ":deleting:" + item->Name();
    // Thrown after the entry is written, so a refused attempt still shows in the log.
    if (refuse) throw EKvError(QStringLiteral("Obiekt jest używany przez widok %1").arg(tag_));
  }
  void ItemRenamed(TKvCollectionItem* item, const QString& oldName) override {
    *log_ << tag_ + ":renamed:" + oldName + ">" + item->Name();
  }
  void ItemDestroyed(TKvCollectionItem* item) override { *log_ << tag_ + ":destroyed:" + item->Name(); }

 private:
  QString tag_;
  QStringList* log_;
};

// Counts the calls of Update and keeps the last argument, which is the changed item or null when a
// batch of changes is reported together.
class CountingCollection : public TKvCollection {
 public:
  explicit CountingCollection(QObject* owner)
      : TKvCollection(owner, &TKvSampleItem::staticMetaObject, FactoryOf<TKvSampleItem>()) {}
  int updates = 0;
  // A marker that is never dereferenced. It keeps "not called yet" apart from a call with null.
  TCollectionItem* lastUpdated = reinterpret_cast<TCollectionItem*>(1);

 protected:
  void Update(TCollectionItem* item) override {
    ++updates;
    lastUpdated = item;
  }
};

}  // namespace

TEST(KvNames, AsciiLettersFoldOthersDoNot) {
  struct Case { const char16_t* a; const char16_t* b; bool same; };
  // Case is ignored for A to Z alone, so the Polish pair differs, while the last row matches
  // because its Polish letter is the same on both sides and just x and X differ.
  const Case cases[] = {
      {u"abc", u"ABC", true}, {u"żółw", u"ŻÓŁW", false}, {u"żółw", u"żółw", true}, {u"", u"", true},
      {u"a", u"", false},     {u"ab", u"abc", false},    {u"Ą1_x", u"Ą1_X", true},
  };
  for (const auto& c : cases) EXPECT_EQ(KvSameName(QStringView(c.a), QStringView(c.b)), c.same);
}

TEST(KvNames, IdentifierRule) {
  struct Case { const char16_t* name; bool valid; };
  // Dots split a name into parts, and each part needs a letter or underscore first. That rejects
  // "a..b" for its empty part and "a.1b" for the digit after the dot, while letters outside ASCII
  // are fine.
  const Case cases[] = {{u"abc", true},  {u"_a1", true},  {u"a.b", true},  {u"żółw", true}, {u"1abc", false},
                        {u"", false},    {u"a..b", false}, {u".a", false},  {u"a.", false},  {u"a b", false},
                        {u"a.1b", false}, {u"a-b", false}};
  for (const auto& c : cases) EXPECT_EQ(KvIsValidIdent(QStringView(c.name)), c.valid) << QString::fromUtf16(c.name).toStdString();
}

TEST(TKvCollection, NewItemsAreNamedAfterClassAndIndex) {
  QObject owner;
  auto* c = TKvCollection::Create<TKvSampleItem>(&owner);
  EXPECT_EQ(c->Add()->property("Name").toString(), QStringLiteral("TKvSampleItem0"));
  EXPECT_EQ(c->Item(0)->Name(), QStringLiteral("TKvSampleItem0"));
  c->Item(0)->SetName(QStringLiteral("Klienci"));
  EXPECT_EQ(qobject_cast<TKvCollectionItem*>(c->Add())->Name(), QStringLiteral("TKvSampleItem1"));
  // The number is the position of the new item, not a running counter: inserting at 0 gives 0
  // again although two items exist. The name is free here because the first item was renamed.
  EXPECT_EQ(qobject_cast<TKvCollectionItem*>(c->Insert(0))->Name(), QStringLiteral("TKvSampleItem0"));
  EXPECT_EQ(c->Item(1)->Name(), QStringLiteral("Klienci"));
  EXPECT_EQ(c->Item(0)->parent(), c);
  EXPECT_EQ(c->Owner(), &owner);
}

TEST(TKvCollection, FindByNameAndIndexOfTakeTheFirstMatch) {
  QObject owner;
  auto* c = TKvCollection::Create<TKvSampleItem>(&owner);
  // "A" and "a" are equal to the lookup, so the second of them can never be found by name. The
  // empty name is an ordinary name that can be searched for.
  const QStringList names = {"ABC", "ŻÓŁW", "A", "a", ""};
  for (const QString& n : names) qobject_cast<TKvCollectionItem*>(c->Add())->SetName(n);
  EXPECT_EQ(c->FindByName("abc"), c->Item(0));
  EXPECT_EQ(c->FindByName("żółw"), nullptr);
  EXPECT_EQ(c->FindByName("ŻÓŁW"), c->Item(1));
  EXPECT_EQ(c->IndexOf(QStringLiteral("a")), 2);
  EXPECT_EQ(c->IndexOf(c->Item(3)), 2);  // the first item of that name, not the one given
  EXPECT_EQ(c->FindByName(""), c->Item(4));
  EXPECT_EQ(c->IndexOf(QStringLiteral("nie ma")), -1);
}

TEST(TKvCollection, ChangesReachUpdateOutsideBeginUpdate) {
  QObject owner;
  CountingCollection c(&owner);
  auto* item = qobject_cast<TKvSampleItem*>(c.Add());
  // Drops whatever Add reported, so that the count covers the setters alone.
  c.updates = 0;
  item->SetDescription("opis");
  EXPECT_EQ(c.updates, 1);
  EXPECT_EQ(c.lastUpdated, item);
  item->SetDescription("opis");  // same value: nothing
  EXPECT_EQ(c.updates, 1);
  // The rename and the Add inside the bracket are held back. EndUpdate then reports them as one
  // Update with null, since no single item stands for both.
  c.BeginUpdate();
  item->SetName("X");
  c.Add();
  EXPECT_EQ(c.updates, 1);
  c.EndUpdate();
  EXPECT_EQ(c.updates, 2);
  EXPECT_EQ(c.lastUpdated, nullptr);
}

TEST(TKvCollection, AssignCopiesEveryItem) {
  QObject owner;
  auto* a = TKvCollection::Create<TKvSampleItem>(&owner);
  auto* b = TKvCollection::Create<TKvSampleItem>(&owner);
  auto* x = qobject_cast<TKvSampleItem*>(a->Add());
  x->SetName("X");
  x->SetSize(4);
  // The two items already in the target must vanish: Assign replaces the content and leaves one
  // item, not three.
  b->Add();
  b->Add();
  b->Assign(a);
  ASSERT_EQ(b->Count(), 1);
  EXPECT_EQ(b->Item(0)->Name(), QStringLiteral("X"));
  EXPECT_EQ(qobject_cast<TKvSampleItem*>(b->Item(0))->Size(), 4);
}

TEST(TKvListenersCollectionItem, IdentifierCheckOnlyWhileDesigning) {
  QObject owner;
  auto* c = TKvCollection::Create<TKvSampleItem>(&owner);
  auto* item = c->Item(c->Add()->Index());
  {
    Designing d;
    try {
      item->SetName("1abc");
      FAIL();
    } catch (const EKvError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Nieprawidłowy identyfikator obiektu 1abc"));
    }
    // The name is checked before it is stored, so a refused rename leaves the old one in place.
    EXPECT_EQ(item->Name(), QStringLiteral("TKvSampleItem0"));
    item->SetName("a.b");
    EXPECT_EQ(item->Name(), QStringLiteral("a.b"));
  }
  item->SetName("1abc");
  EXPECT_EQ(item->Name(), QStringLiteral("1abc"));
}

TEST(TKvListenersCollectionItem, ListenersFollowRenamesRefuseDeletesAndLearnOfDestruction) {
  QObject owner;
  QStringList log;
  auto* c = TKvCollection::Create<TKvSampleItem>(&owner);
  auto* item = qobject_cast<TKvListenersCollectionItem*>(c->Add());
  item->SetName("Klienci");
  // Declared after the owner, so the listeners are destroyed before the collection and its items.
  RecordingListener first("v1", &log), second("v2", &log);
  item->AddListener(&first);
  item->AddListener(&second);
  item->AddListener(&first);  // once only
  EXPECT_EQ(item->ListenerCount(), 2);

  // At run time nobody is told.
  item->SetName("Klienci2");
  EXPECT_TRUE(log.isEmpty());

  Designing d;
  item->SetName("Kontrahenci");
  item->SetName("Kontrahenci");  // told also when equal
  EXPECT_EQ(log, QStringList({"v1:renamed:Klienci2>Kontrahenci", "v2:renamed:Klienci2>Kontrahenci",
                              "v1:renamed:Kontrahenci>Kontrahenci", "v2:renamed:Kontrahenci>Kontrahenci"}));
  log.clear();

  // Listeners are asked in order of registration before anything is removed. The first has agreed
  // when the second throws, so it has heard of a delete that never happens; it must not drop the
  // item until the destroyed event.
  second.refuse = true;
  EXPECT_THROW(c->Delete(0), EKvError);
  EXPECT_EQ(c->Count(), 1);
  EXPECT_EQ(log, QStringList({"v1:deleting:Kontrahenci", "v2:deleting:Kontrahenci"}));
  log.clear();

  second.refuse = false;
  c->Delete(0);
  EXPECT_EQ(c->Count(), 0);
  // Deleting first, then destruction from the last registered to the first.
  EXPECT_EQ(log, QStringList({"v1:deleting:Kontrahenci", "v2:deleting:Kontrahenci", "v2:destroyed:Kontrahenci",
                              "v1:destroyed:Kontrahenci"}));
}

TEST(TKvListenersCollectionItem, ADestroyedListenerIsNeverCalled) {
  QObject owner;
  QStringList log;
  auto* c = TKvCollection::Create<TKvSampleItem>(&owner);
  auto* item = qobject_cast<TKvListenersCollectionItem*>(c->Add());
  RecordingListener stays("stays", &log);
  {
    auto gone = std::make_unique<RecordingListener>("gone", &log);
    // Registered first and destroyed at the end of this block while still on the list. Its
    // destruction has to take it off, or the rename below would call a dead object.
    item->AddListener(gone.get());
    item->AddListener(&stays);
  }
  EXPECT_EQ(item->ListenerCount(), 1);
  Designing d;
  item->SetName("X");
  c->Delete(0);
  EXPECT_EQ(log, QStringList({"stays:renamed:TKvSampleItem0>X", "stays:deleting:X", "stays:destroyed:X"}));
}

TEST(TKvListenersCollectionItem, RemoveListenerTakesTheFirstOccurrence) {
  QObject owner;
  QStringList log;
  auto* c = TKvCollection::Create<TKvSampleItem>(&owner);
  auto* item = qobject_cast<TKvListenersCollectionItem*>(c->Add());
  RecordingListener l("l", &log);
  item->RemoveListener(&l);  // absent: nothing
  item->AddListener(&l);
  EXPECT_TRUE(item->HasListeners());
  item->RemoveListener(&l);
  EXPECT_FALSE(item->HasListeners());
}

TEST(TKvListenersCollectionItem, ListenersSeeTheWholeItemWhenItsListFreesIt) {
  QObject owner;
  QStringList log;
  auto* c = TKvCollection::Create<TKvSampleItem>(&owner);
  auto* item = qobject_cast<TKvListenersCollectionItem*>(c->Add());
  item->SetName("X");
  // The cast succeeds only while the derived part of the item still exists. It would give null if
  // the event were sent from a base class destructor, when the object has already shrunk to its
  // base.
  struct ClassCheck : RecordingListener {
    using RecordingListener::RecordingListener;
    void ItemDestroyed(TKvCollectionItem* i) override {
      RecordingListener::ItemDestroyed(i);
      sawSample = qobject_cast<TKvSampleItem*>(i) != nullptr;
    }
    bool sawSample = false;
  } listener("l", &log);
  item->AddListener(&listener);
  Designing d;
  // Clear destroys the item without a deleting event, so a listener gets no chance to refuse here,
  // unlike with Delete.
  c->Clear();
  EXPECT_TRUE(listener.sawSample);
  EXPECT_EQ(log, QStringList({"l:destroyed:X"}));  // once
}

#include "TKvCollectionTest.moc"
