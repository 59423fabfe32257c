// The provider factory headless: providers over rows made in memory
// registered directly; the query providers it makes are tested on the server.

#include "../session/KvSessionTestSupport.h"
#include "ProviderTestSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/providers/TKvProviderFactory.h"

#include <gtest/gtest.h>

namespace {

// The factory and the schema's datasets are shared by the process, so both are emptied after each
// test. Providers go first because they may have been given definitions from the schema. TearDown
// runs while scope and log still exist.
struct Factory : ::testing::Test {
  void TearDown() override {
    ProviderFactory()->Clear();
    SchemaInstance()->Datasets()->Clear();
  }
  // The factory takes ownership; the returned pointer is valid until the provider is removed,
  // cleared or freed by unregistering its last observer.
  KvMemProvider* add(const QString& name, bool cloned = false) {
    return static_cast<KvMemProvider*>(ProviderFactory()->Add(std::make_unique<KvMemProvider>(name, cloned)));
  }
  // The master is given by name, not by pointer, and is resolved only when relationships are
  // initialised.
  TKvDataSet* define(const QString& name, bool cacheable = true, const QString& master = {}) {
    TKvDataSet* d = SchemaInstance()->Datasets()->Add();
    d->SetName(name);
    d->SetCacheable(cacheable);
    d->MasterDetailsOptions()->SetMasterDataSet(master);
    return d;
  }
  KvSessionTestScope scope;
  QStringList log;
};

TEST_F(Factory, FindByNameSkipsClonesAndIgnoresCase) {
  // Registered first and alone, so the null result on the next line can only come from the clone
  // flag. Searching by the dataset object still finds the clone.
  KvMemProvider* clone = add("Towary", true);
  EXPECT_EQ(ProviderFactory()->FindByDatasetName("towary"), nullptr);
  KvMemProvider* own = add("Towary");
  EXPECT_EQ(ProviderFactory()->FindByDatasetName("TOWARY"), own);
  EXPECT_EQ(ProviderFactory()->FindByDataSet(clone->DataSet()), clone);
  EXPECT_EQ(ProviderFactory()->FindByDataSet(nullptr), nullptr);
  EXPECT_TRUE(ProviderFactory()->HasProviders());
}

TEST_F(Factory, UnknownDataSourceShowsItsNameAndGivesNothing) {
  // An unknown source is reported to the user and gives null instead of raising, and no empty
  // provider stays registered. Copying null behaves the same way and adds a second message.
  EXPECT_EQ(ProviderFactory()->CreateProvider("Nieznane"), nullptr);
  EXPECT_EQ(scope.ui().texts(), QStringList{"Nie znaleziono źródła danych [Nieznane]"});
  EXPECT_FALSE(ProviderFactory()->HasProviders());
  EXPECT_EQ(ProviderFactory()->Copy(nullptr), nullptr);
  EXPECT_EQ(scope.ui().texts().size(), 2);
  EXPECT_FALSE(ProviderFactory()->HasProviders());
}

TEST_F(Factory, UnregisteringFreesOnlyTheObserversOwnProvider) {
  KvMemProvider* own = add("A");
  KvMemProvider* other = add("B");
  KvRecordingObserver view(&log, "v");
  // The view observes both providers but names only this one as its own. Unregistering detaches it
  // from both, yet frees just this one; other stays registered with no observers.
  view.provider = own;
  own->AddObserver(&view);
  other->AddObserver(&view);
  EXPECT_FALSE(ProviderFactory()->CanClear());
  ProviderFactory()->UnRegisterObserver(&view);
  // own has been freed by now, so its address may be compared but never followed.
  EXPECT_FALSE(ProviderFactory()->IsRegistered(own));
  EXPECT_TRUE(ProviderFactory()->IsRegistered(other));
  EXPECT_EQ(other->ObserversCount(), 0);
  EXPECT_TRUE(ProviderFactory()->CanClear());
  // The freed provider told its remaining observers nothing: none was left.
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(Factory, ASharedProviderStaysWhileAnotherViewObservesIt) {
  KvMemProvider* shared = add("S");
  KvRecordingObserver v1(&log, "v1"), v2(&log, "v2");
  // Both views name the same provider. It must survive the first view's leaving, since v2 still
  // uses it, and be freed with the second.
  v1.provider = v2.provider = shared;
  shared->AddObserver(&v1);
  shared->AddObserver(&v2);
  ProviderFactory()->UnRegisterObserver(&v1);
  EXPECT_TRUE(ProviderFactory()->IsRegistered(shared));
  ProviderFactory()->UnRegisterObserver(&v2);
  EXPECT_FALSE(ProviderFactory()->HasProviders());
}

TEST_F(Factory, ClearAndRemoveUnlinkTheObservers) {
  KvMemProvider* a = add("A");
  KvMemProvider* b = add("B");
  KvRecordingObserver va(&log, "va"), vb(&log, "vb");
  a->AddObserver(&va);
  b->AddObserver(&vb);
  // Lives on the stack and is not owned by the factory, so removing it must have no effect;
  // deleting it would be an error.
  KvMemProvider stranger;
  ProviderFactory()->RemoveProvider(&stranger);  // not registered: nothing
  EXPECT_EQ(ProviderFactory()->Count(), 2);
  ProviderFactory()->RemoveProvider(a);
  EXPECT_EQ(log, QStringList{"va.Unlink"});
  ProviderFactory()->Clear();
  // The log grows by one entry only: the observer of the removed provider is not told a second
  // time.
  EXPECT_EQ(log, QStringList({"va.Unlink", "vb.Unlink"}));
  EXPECT_FALSE(ProviderFactory()->HasProviders());
}

TEST_F(Factory, LookupRoutinesNameWhatTheyMissed) {
  // Defined as not cacheable, so the lookup that demands the flag fails although the provider
  // exists. Passing false skips that check.
  define("Towary", false);
  KvMemProvider* p = add("Towary");
  p->SetDefinition(SchemaInstance()->GetDatasetByName("Towary"));
  struct Case {
    std::function<void()> call;
    QString text;
  } cases[] = {
      {[] { GetProviderByName("Brak", false); }, "Nie znaleziono Providera [Brak]"},
      {[] { GetProviderByName("Towary", true); }, "Źródło danych dla Providera [Towary] nie ma ustawionej flagi Cacheable"},
      {[] {
         // Belongs to no provider. The message identifies it by its object name, the only name it
         // has here.
         KvMemDataSet loose;
         loose.setObjectName("Luzem");
         GetProviderByDataSet(&loose);
       },
       "Nie znaleziono Providera [Luzem]"},
  };
  for (const Case& k : cases) {
    try {
      k.call();
      ADD_FAILURE() << k.text.toStdString();
    } catch (const EKvException& e) {
      EXPECT_EQ(e.message(), k.text);
    }
  }
  EXPECT_EQ(GetProviderByName("towary", false), p);
  EXPECT_EQ(GetProviderByDataSet(p->DataSet()), p);
  // The flag is read from the definition at each lookup, so the provider registered earlier is now
  // accepted.
  SchemaInstance()->GetDatasetByName("Towary")->SetCacheable(true);
  EXPECT_EQ(GetProviderByName("Towary", true), p);
}

TEST_F(Factory, RelationshipsPreferThePageAndTheLastMatchWins) {
  define("Naglowek");
  // The master's name is in lower case while the dataset is "Naglowek", so the match has to ignore
  // case.
  define("Pozycje", true, "naglowek");
  KvMemProvider* shared = add("Naglowek");
  shared->SetDefinition(SchemaInstance()->GetDatasetByName("Naglowek"));
  KvMemProvider* m1 = add("Naglowek");
  KvMemProvider* m2 = add("Naglowek");
  KvMemProvider* d = add("Pozycje");
  for (KvMemProvider* p : {m1, m2}) p->SetDefinition(SchemaInstance()->GetDatasetByName("Naglowek"));
  d->SetDefinition(SchemaInstance()->GetDatasetByName("Pozycje"));
  // The page lists m2 before m1, the reverse of their registration. Taking m1 therefore shows that
  // page order decides, and that the later match replaces the earlier one.
  ProviderFactory()->InitializeRelationships({{m2, "Naglowek"}, {d, "Pozycje"}, {m1, "Naglowek"}});
  EXPECT_EQ(d->MasterProvider(), m1);  // page order, the last match
  QList<TKvCustomProvider*> details;
  ProviderFactory()->GetDetailProviders(m1, details);
  EXPECT_EQ(details, QList<TKvCustomProvider*>{d});
  // A page without its master takes the registered cacheable one (the last).
  KvMemProvider* d2 = add("Pozycje");
  d2->SetDefinition(SchemaInstance()->GetDatasetByName("Pozycje"));
  ProviderFactory()->InitializeRelationships({{d2, "Pozycje"}});
  // With no master on the page the registered providers are searched in the order shared, m1, m2,
  // and the last one wins: m2, not the m1 chosen above.
  EXPECT_EQ(d2->MasterProvider(), m2);
  // Providers without a master name stay alone.
  ProviderFactory()->InitializeRelationships({{shared, "Naglowek"}});
  EXPECT_EQ(shared->MasterProvider(), nullptr);
}

}  // namespace
