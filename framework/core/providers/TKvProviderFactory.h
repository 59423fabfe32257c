#pragma once
// The registry of every provider of the running program, reached through
// ProviderFactory(). Page forms, lookup editors, reports and scripts ask it
// for providers by data-source name: a cacheable data source has one shared
// provider, any other gets a new provider on every request. It clones
// providers for lookup editors, relates details to masters when a page is
// composed, frees providers that their last observer leaves, and lets the
// schema designer check and clear everything before the definition reloads.
//
// It owns its providers (in creation order). It installs itself as the
// source of lookup fields' datasets (KvSetLookupDataSetSource).

#include "framework/core/query/KvPageLinkCommand.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <memory>
#include <vector>

class IKvObserver;
class KvDataSet;
class TKvCustomEvent;
class TKvCustomProvider;

// The providers of one page form with their data-source names, in the order
// the page created them.
using TKvPageProviders = QList<QPair<TKvCustomProvider*, QString>>;

class TKvProviderFactory {
 public:
  TKvProviderFactory();
  // Frees every provider still registered (last to first).
  ~TKvProviderFactory();
  TKvProviderFactory(const TKvProviderFactory&) = delete;
  TKvProviderFactory& operator=(const TKvProviderFactory&) = delete;

  // A provider for the data source: the shared one of a cacheable source
  // when it exists (the other arguments then unused), else a new query
  // provider, registered. An unknown name shows "Nie znaleziono źródła
  // danych [%s]"; a failing construction shows its message; both give
  // nullptr and register nothing. Never raises.
  TKvCustomProvider* CreateProvider(const QString& dataSet, const QString& queryName = {},
                                    const QString& connectionName = {},
                                    const KvPageLinkCommandList* pageLinkCommands = nullptr, bool active = true);
  // The same, raising instead of showing: "Nie znaleziono źródła danych
  // [%s]" for an unknown name, the construction's own error otherwise. For
  // callers that report the error themselves (a page form, with the cause).
  // With `pageOwned` a cacheable data source also gets a new provider, kept
  // for the asking page alone (IsPageOwned): its filter narrows no other page.
  TKvCustomProvider* MakeProvider(const QString& dataSet, const QString& queryName = {},
                                  const QString& connectionName = {},
                                  const KvPageLinkCommandList* pageLinkCommands = nullptr, bool active = true,
                                  bool pageOwned = false);
  // A provider of a cacheable data source made for one page alone: never
  // handed out as the data source's shared provider.
  bool IsPageOwned(const TKvCustomProvider* provider) const;
  // A new cloned provider of the provider, registered; a failure shows its
  // message and gives nullptr.
  TKvCustomProvider* Copy(TKvCustomProvider* provider);
  // The first registered provider of that data source (case-insensitive)
  // that is not a clone, a shared one before a page-owned one; nullptr when
  // none.
  TKvCustomProvider* FindByDatasetName(const QString& dataSet) const;
  // The first registered provider, not a clone, whose data source's
  // definition has that GUID (any case, with or without braces); nullptr
  // when none.
  TKvCustomProvider* FindByGUID(const QString& guid) const;
  // The first registered provider whose DataSet is that object; nullptr when none.
  TKvCustomProvider* FindByDataSet(const KvDataSet* dataSet) const;
  // Appends every registered provider whose master is the provider, in
  // registration order.
  void GetDetailProviders(const TKvCustomProvider* provider, QList<TKvCustomProvider*>& list) const;
  // Relates each page provider whose definition names a master to the page
  // providers of that data source (in list order, the last match ends as
  // the master) or, when the page has none, to the registered cacheable
  // providers of it that are shared (not another page's own).
  void InitializeRelationships(const TKvPageProviders& pageProviders);
  // Removes the observer from every provider, last to first; a provider left
  // without observers that is the observer's own (GetProvider) is freed.
  void UnRegisterObserver(IKvObserver* observer);
  // Frees the provider when it is registered; nothing otherwise.
  void RemoveProvider(TKvCustomProvider* provider);
  // HandleEvent of every registered provider in order.
  void HandleEvent(const TKvCustomEvent& event);
  bool HasProviders() const { return !m_providers.empty(); }
  // Frees every registered provider (last to first).
  void Clear();
  // No registered provider has an observer.
  bool CanClear() const;

  // Registers a provider made elsewhere (the factory owns it from now on).
  TKvCustomProvider* Add(std::unique_ptr<TKvCustomProvider> provider) { return registerProvider(std::move(provider)); }
  int Count() const { return static_cast<int>(m_providers.size()); }
  TKvCustomProvider* Provider(int index) const { return m_providers.at(static_cast<size_t>(index)).get(); }
  bool IsRegistered(const TKvCustomProvider* provider) const;

 private:
  TKvCustomProvider* registerProvider(std::unique_ptr<TKvCustomProvider> provider);
  void freeAt(size_t index);
  // The shared provider of the data source: not a clone, not page-owned.
  TKvCustomProvider* findShared(const QString& dataSet) const;

  std::vector<std::unique_ptr<TKvCustomProvider>> m_providers;
  std::vector<const TKvCustomProvider*> m_pageOwned;
};

// The one factory of the program, created on first use.
TKvProviderFactory* ProviderFactory();
// Frees the factory and with it every provider. The program calls it at
// shut-down before the named connections close; a later ProviderFactory()
// makes a new one.
void KvFreeProviderFactory();

// The registered non-clone provider of the data source. EKvException "Nie
// znaleziono Providera [%s]" when none; with `requireCacheable`, "Źródło
// danych dla Providera [%s] nie ma ustawionej flagi Cacheable" unless its
// definition is cacheable. Scripts ask with requireCacheable set.
TKvCustomProvider* GetProviderByName(const QString& dataSet, bool requireCacheable);
// The registered provider of the dataset; EKvException "Nie znaleziono
// Providera [%s]" with the dataset's name when none.
TKvCustomProvider* GetProviderByDataSet(const KvDataSet* dataSet);
