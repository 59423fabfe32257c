/*
 * Checks the singleton base class and the shared schema object. The singleton tests follow an
 * instance from first request through initialization to finalization at exit. The schema tests
 * cover the designing and loading states, the client number and the stored XML form. They all work
 * on the same schema object, so version, lists and login probe are put back after use. The client
 * number is not, and the state test, which expects -1, has to run before the one that sets it.
 */
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvSingleton.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "platform/base/meta/KvMetaErrors.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class TFirstSingleton : public TKvSingleton {
  Q_OBJECT
 protected:
  // The constructor is protected, so outside code cannot build a second instance; the friendship
  // lets the base class create the one it hands out.
  friend class TKvSingleton;
  TFirstSingleton() = default;
  void InitializeInstance() override { ++initialized; }
  // Written to stderr because that is the stream a death test compares with its pattern. Leaving
  // out a line break lets the outputs of two classes join into one string.
  void FinalizeInstance() override { fprintf(stderr, "final:first;"); }

 public:
  int initialized = 0;
};

class TSecondSingleton : public TKvSingleton {
  Q_OBJECT
 protected:
  friend class TKvSingleton;
  TSecondSingleton() = default;
  void FinalizeInstance() override { fprintf(stderr, "final:second;"); }
};

class TFailingSingleton : public TKvSingleton {
  Q_OBJECT
 protected:
  friend class TKvSingleton;
  TFailingSingleton() = default;
  // Throws after construction but before the instance is handed out, the point at which a
  // half-finished singleton could be left registered.
  void InitializeInstance() override { throw EKvError("init"); }
};

}  // namespace

TEST(TKvSingleton, OneInstancePerClass) {
  auto* a = TKvSingleton::Instance<TFirstSingleton>();
  EXPECT_EQ(TKvSingleton::Instance<TFirstSingleton>(), a);
  // Two requests, one initialization: the second call returned the existing object without running
  // the hook again.
  EXPECT_EQ(a->initialized, 1);
  auto* b = TKvSingleton::Instance<TSecondSingleton>();
  // The two classes are unrelated siblings, so their pointers can only be compared through a
  // common base.
  EXPECT_NE(static_cast<QObject*>(b), static_cast<QObject*>(a));
  EXPECT_EQ(SchemaInstance(), SchemaInstance());
}

TEST(TKvSingleton, AFailedInitializationRegistersNothing) {
  // Compared as a difference, since tests that ran earlier may already have registered singletons
  // of their own.
  const int before = TKvSingleton::RegisteredCount();
  EXPECT_THROW(TKvSingleton::Instance<TFailingSingleton>(), EKvError);
  EXPECT_EQ(TKvSingleton::RegisteredCount(), before);
}

// GoogleTest runs suites whose names end in DeathTest ahead of the others. That matters here:
// OneInstancePerClass registers the first class before the second, and a forked child would
// inherit that order. The body requests second, then first, and expects the same order at exit,
// not the reverse order of static destructors.
TEST(TKvSingletonDeathTest, FinalizedAtExitInRegistrationOrder) {
  EXPECT_EXIT(
      {
        TKvSingleton::Instance<TSecondSingleton>();
        TKvSingleton::Instance<TFirstSingleton>();
        SchemaInstance()->StartDesigning();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "final:second;final:first;");
}

TEST(TKvSchema, StatesAndTheModificationRule) {
  TKvSchema* s = SchemaInstance();
  EXPECT_EQ(s->Client(), -1);
  EXPECT_FALSE(s->IsDesigning());
  EXPECT_FALSE(s->CanMarkModified());
  s->StartDesigning();
  EXPECT_TRUE(s->CanMarkModified());
  s->StartLoading();
  // Loading brackets nest. Two starts and one end leave one bracket open, so the schema is still
  // loading, and loading outweighs designing in the modification rule.
  s->StartLoading();
  s->EndLoading();
  EXPECT_TRUE(s->IsLoading());
  EXPECT_FALSE(s->CanMarkModified());
  s->EndLoading();
  EXPECT_FALSE(s->IsLoading());
  // The count stays at zero here. If it fell to -1, the following start would only bring it back
  // to 0 and the schema would not count as loading.
  s->EndLoading();  // unmatched: the next bracket still counts
  s->StartLoading();
  EXPECT_TRUE(s->IsLoading());
  s->EndLoading();
  EXPECT_TRUE(s->CanMarkModified());
  s->Designed();
  EXPECT_FALSE(s->CanMarkModified());
  EXPECT_TRUE(s->State() == TKvSchemaState());
}

TEST(TKvSchema, ClientChangesOnlyWhileNobodyIsLoggedIn) {
  TKvSchema* s = SchemaInstance();
  bool loggedIn = true;
  // The probe refers to a local variable, so flipping loggedIn below changes the answer without
  // installing a new probe. It also has to be removed before this function returns.
  TKvSchema::SetLoggedInProbe([&] { return loggedIn; });
  s->SetClient(7);  // from -1: allowed
  EXPECT_EQ(s->Client(), 7);
  s->SetClient(7);  // equal: never raises
  try {
    // The check comes before the assignment, so the refused call leaves the client at 7.
    s->SetClient(8);
    FAIL();
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Nieobsługiwana zmiana klienta podczas działania aplikacji"));
  }
  EXPECT_EQ(s->Client(), 7);
  loggedIn = false;
  s->SetClient(8);
  EXPECT_EQ(s->Client(), 8);
  TKvSchema::SetLoggedInProbe(nullptr);
}

TEST(TKvSchema, ForceModifiedAlwaysFails) {
  try {
    SchemaInstance()->ForceModified();
    ADD_FAILURE() << "ForceModified returned";
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("ForceModified tylko w debug mode, usunąć z aplikacji produkcyjnej"));
  }
}

TEST(TKvSchema, StoredFormOmitsVersionZero) {
  TKvXMLStreamer streamer;
  TKvSchema* s = SchemaInstance();
  // Set explicitly because the schema is shared. Zero is the value that is left out of the
  // document, so the test also returns to it at the end.
  s->SetVersion(0);
  // The dictionary has no stored test of its own; empty lists are left out.
  EXPECT_EQ(streamer.ToXml(s).toStdString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><DataDictionary Type=\"TKvDataDictionary\"/></Root>");
  s->SetVersion(12);
  EXPECT_EQ(streamer.ToXml(s).toStdString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><DataDictionary Type=\"TKvDataDictionary\"/>"
            "<Version>12</Version></Root>");
  s->SetVersion(0);
}

TEST(TKvSchema, StoredFormCarriesTheLoadedDefinitions) {
  TKvXMLStreamer streamer;
  TKvSchema* s = SchemaInstance();
  s->Datasets()->Add()->SetName("Klienci");
  s->Lookups()->Add()->SetName("Miasta");
  const QByteArray xml = streamer.ToXml(s);
  EXPECT_TRUE(xml.contains("<Datasets Type=\"TKvDatasets\"><Item0>")) << xml.constData();
  EXPECT_TRUE(xml.contains("<Lookups Type=\"TKvLookups\"><Item0><Name>Miasta</Name></Item0></Lookups>"));
  // Emptied before reading, so the items counted below can only come from the document.
  s->Datasets()->Clear();
  s->Lookups()->Clear();
  streamer.FromXml(s, xml);
  ASSERT_EQ(s->Datasets()->Count(), 1);
  // The data set was stored as "Klienci", so the lookup by name ignores case.
  EXPECT_EQ(s->GetDatasetByName("klienci"), s->Datasets()->Items(0));
  EXPECT_EQ(s->Lookups()->Count(), 1);
  s->Datasets()->Clear();
  s->Lookups()->Clear();
}

#include "TKvSchemaTest.moc"
