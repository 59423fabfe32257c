/*
 * Keeps the program's providers in one owning list, through which they are made, found, related
 * and freed. New ones enter through registerProvider and leave through freeAt, which also drops
 * the page-owned mark kept in a second list of bare pointers. Searches walk the list in
 * registration order. Freeing or calling a provider can run code that changes the list, so the
 * loops that do so take a copy, re-check their index or stop at once.
 */
#include "framework/core/providers/TKvProviderFactory.h"
#include "platform/base/KvErrorText.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/providers/TKvADQueryProvider.h"
#include "framework/core/providers/TKvClonedProvider.h"
#include "framework/core/query/KvFieldBinding.h"
#include "framework/core/query/TKvQuery.h"
#include "platform/base/KvUiService.h"
#include "platform/db/conn/KvConnectionManager.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace {
std::unique_ptr<TKvProviderFactory>& factorySlot() {
  // The connection manager is made first, so at exit the factory (and its
  // providers) goes before the named connections close.
  (void)KvConnectionManager::instance();
  // The static holds a pointer, not the factory itself, so the factory can be freed and made again
  // during one run.
  static std::unique_ptr<TKvProviderFactory> slot;
  return slot;
}

// Shows the message of the exception being handled (outside the catch block).
template <class F>
TKvCustomProvider* guarded(F&& make) {
  QString error;
  try {
    return make();
  } catch (const std::exception& e) {
    error = kvErrorText(e);
  } catch (...) {
    error = QStringLiteral("Nieznany błąd");
  }
  KvUiService::instance().showError(error);
  return nullptr;
}
}  // namespace

TKvProviderFactory::TKvProviderFactory() {
  // The callback captures nothing and asks for the factory when it runs. The constructor must not
  // call ProviderFactory() itself: the slot is filled only after it returns, so a second factory
  // would be built.
  KvSetLookupDataSetSource([](const QString& lookupSource) -> KvDataSet* {
    TKvCustomProvider* p = ProviderFactory()->CreateProvider(lookupSource, {}, {}, nullptr, true);
    return p ? p->DataSet() : nullptr;
  });
}

TKvProviderFactory::~TKvProviderFactory() {
  // Done while both lists are still whole, because freeAt edits them.
  Clear();
  KvSetLookupDataSetSource({});
}

TKvCustomProvider* TKvProviderFactory::registerProvider(std::unique_ptr<TKvCustomProvider> provider) {
  m_providers.push_back(std::move(provider));
  return m_providers.back().get();
}

void TKvProviderFactory::freeAt(size_t index) {
  // Out of the list first: observers told to unlink may call back here.
  std::unique_ptr<TKvCustomProvider> p = std::move(m_providers[index]);
  m_providers.erase(m_providers.begin() + static_cast<std::ptrdiff_t>(index));
  // A mark left behind could match a later provider allocated at the same address and hide it from
  // sharing.
  m_pageOwned.erase(std::remove(m_pageOwned.begin(), m_pageOwned.end(), p.get()), m_pageOwned.end());
  // Unlinking happens here with the descendant part intact; left to the base destructor, it would
  // run after that part is gone.
  p->BeforeDestruction();
  p.reset();
}

TKvCustomProvider* TKvProviderFactory::CreateProvider(const QString& dataSet, const QString& queryName,
                                                      const QString& connectionName,
                                                      const KvPageLinkCommandList* pageLinkCommands, bool active) {
  return guarded([&] { return MakeProvider(dataSet, queryName, connectionName, pageLinkCommands, active); });
}

TKvCustomProvider* TKvProviderFactory::MakeProvider(const QString& dataSet, const QString& queryName,
                                                    const QString& connectionName,
                                                    const KvPageLinkCommandList* pageLinkCommands, bool active,
                                                    bool pageOwned) {
  TKvDataSet* def = SchemaInstance()->GetDatasetByName(dataSet);
  if (!def) RaiseKvError(QStringLiteral("Nie znaleziono źródła danych [%s]"), {dataSet});
  // A page-owned request skips the search, so it gets a new provider even when a shared one
  // exists.
  if (def->Cacheable() && !pageOwned)
    if (TKvCustomProvider* shared = findShared(dataSet)) return shared;
  auto p = std::make_unique<TKvADQueryProvider>(dataSet, queryName, connectionName, pageLinkCommands, active);
  // Reached only when construction succeeded, so a throwing constructor leaves the list unchanged.
  TKvCustomProvider* made = registerProvider(std::move(p));
  if (pageOwned && def->Cacheable()) m_pageOwned.push_back(made);
  return made;
}

bool TKvProviderFactory::IsPageOwned(const TKvCustomProvider* provider) const {
  return provider && std::find(m_pageOwned.begin(), m_pageOwned.end(), provider) != m_pageOwned.end();
}

TKvCustomProvider* TKvProviderFactory::Copy(TKvCustomProvider* provider) {
  return guarded([&]() -> TKvCustomProvider* {
    // Raised inside guarded, so a null provider ends as a shown message and a nullptr result.
    if (!provider) throw EKvException(QStringLiteral("Brak providera do skopiowania"));
    return registerProvider(std::make_unique<TKvClonedProvider>(nullptr, provider));
  });
}

TKvCustomProvider* TKvProviderFactory::FindByGUID(const QString& guid) const {
  if (guid.trimmed().isEmpty()) return nullptr;
  // Only the argument is normalised; the definition's GUID is compared as stored and must already
  // have that form.
  const QString key = TKvDatasets::NormalizeGUID(guid);
  for (const auto& p : m_providers) {
    if (p->IsCloned()) continue;
    const TKvDataSet* def = p->SchemaDataSet();
    if (def && def->BusinessObjectOptions() && def->BusinessObjectOptions()->GUID() == key) return p.get();
  }
  return nullptr;
}

TKvCustomProvider* TKvProviderFactory::findShared(const QString& dataSet) const {
  // The name is compared first, so IsCloned, which raises in the base class, is asked only of
  // providers with a matching name.
  for (const auto& p : m_providers)
    if (p->DataSetName().compare(dataSet, Qt::CaseInsensitive) == 0 && !p->IsCloned() && !IsPageOwned(p.get()))
      return p.get();
  return nullptr;
}

TKvCustomProvider* TKvProviderFactory::FindByDatasetName(const QString& dataSet) const {
  // Two passes: with a page-owned provider at index 0 and the shared one at index 2, index 2 is
  // returned.
  if (TKvCustomProvider* shared = findShared(dataSet)) return shared;
  for (const auto& p : m_providers)
    if (p->DataSetName().compare(dataSet, Qt::CaseInsensitive) == 0 && !p->IsCloned()) return p.get();
  return nullptr;
}

TKvCustomProvider* TKvProviderFactory::FindByDataSet(const KvDataSet* dataSet) const {
  if (!dataSet) return nullptr;
  for (const auto& p : m_providers)
    if (p->DataSet() == dataSet) return p.get();
  return nullptr;
}

void TKvProviderFactory::GetDetailProviders(const TKvCustomProvider* provider, QList<TKvCustomProvider*>& list) const {
  // Without this test a null argument would match every provider that has no master.
  if (!provider) return;
  for (const auto& p : m_providers)
    if (p->MasterProvider() == provider) list << p.get();
}

void TKvProviderFactory::InitializeRelationships(const TKvPageProviders& pageProviders) {
  for (const auto& entry : pageProviders) {
    TKvCustomProvider* detail = entry.first;
    if (!detail || !detail->SchemaDataSet()) continue;
    const QString masterName = detail->SchemaDataSet()->MasterDetailsOptions()->MasterDataSet();
    if (masterName.isEmpty()) continue;
    bool matched = false;
    for (const auto& candidate : pageProviders) {
      TKvCustomProvider* m = candidate.first;
      if (!m || m->DataSetName().compare(masterName, Qt::CaseInsensitive) != 0) continue;
      matched = true;
      detail->AddRelation(m);
    }
    // Registered providers are consulted only when the page itself has no match.
    if (matched) continue;
    // A provider registered during AddRelation would invalidate iterators into m_providers, so the
    // loop walks a copy.
    const std::vector<TKvCustomProvider*> registered = [this] {
      std::vector<TKvCustomProvider*> v;
      for (const auto& p : m_providers) v.push_back(p.get());
      return v;
    }();
    for (TKvCustomProvider* m : registered)
      if (m != detail && !IsPageOwned(m) && m->DataSetName().compare(masterName, Qt::CaseInsensitive) == 0 &&
          m->SchemaDataSet() && m->SchemaDataSet()->Cacheable())
        detail->AddRelation(m);
  }
}

void TKvProviderFactory::UnRegisterObserver(IKvObserver* observer) {
  if (!observer) return;
  // Going backwards, an erase at i shifts only entries already visited. Freeing may also remove
  // others: if 5 providers shrink to 2 while i is 4, then 3 and 2 are skipped and the loop goes on
  // at 1.
  for (size_t i = m_providers.size(); i-- > 0;) {
    if (i >= m_providers.size()) continue;
    TKvCustomProvider* p = m_providers[i].get();
    p->RemoveObserver(observer);
    // The observer must still be alive, since it is asked for its provider. One it merely watched
    // stays registered even without observers.
    if (!p->HasObservers() && observer->GetProvider() == p) freeAt(i);
  }
}

void TKvProviderFactory::RemoveProvider(TKvCustomProvider* provider) {
  // The pointer is only compared, never followed, so null or an unregistered address matches
  // nothing.
  for (size_t i = 0; i < m_providers.size(); ++i)
    if (m_providers[i].get() == provider) {
      freeAt(i);
      return;
    }
}

void TKvProviderFactory::HandleEvent(const TKvCustomEvent& event) {
  // A handler may free or add providers. Freed ones turn null in this list and are skipped; those
  // added meanwhile do not get this event.
  std::vector<QPointer<TKvCustomProvider>> list;
  for (const auto& p : m_providers) list.emplace_back(p.get());
  for (const auto& p : list)
    if (p) p->HandleEvent(event);
}

// The size is read again on each turn, because freeing one provider may remove others.
void TKvProviderFactory::Clear() {
  while (!m_providers.empty()) freeAt(m_providers.size() - 1);
}

bool TKvProviderFactory::CanClear() const {
  return std::none_of(m_providers.begin(), m_providers.end(), [](const auto& p) { return p->HasObservers(); });
}

bool TKvProviderFactory::IsRegistered(const TKvCustomProvider* provider) const {
  return std::any_of(m_providers.begin(), m_providers.end(), [provider](const auto& p) { return p.get() == provider; });
}

TKvProviderFactory* ProviderFactory() {
  auto& slot = factorySlot();
  if (!slot) {
    slot = std::make_unique<TKvProviderFactory>();
    // With an application the providers go when it ends, while it still exists.
    static bool routineAdded = false;
    // The flag keeps the routine from being added again when the factory is remade. A factory made
    // before the application exists is freed by this routine only if a later creation adds it,
    // otherwise by the static slot.
    if (!routineAdded && QCoreApplication::instance()) {
      qAddPostRoutine(KvFreeProviderFactory);
      routineAdded = true;
    }
  }
  return slot.get();
}

void KvFreeProviderFactory() {
  auto& slot = factorySlot();
  // The slot is emptied before the destructor runs, so code called back meanwhile cannot reach the
  // factory being destroyed. With no factory this does nothing.
  std::unique_ptr<TKvProviderFactory> f = std::move(slot);
  f.reset();
}

TKvCustomProvider* GetProviderByName(const QString& dataSet, bool requireCacheable) {
  // Only looks among registered providers; it creates none, so the data source must already be in
  // use.
  TKvCustomProvider* p = ProviderFactory()->FindByDatasetName(dataSet);
  if (!p) RaiseKvError(QStringLiteral("Nie znaleziono Providera [%s]"), {dataSet});
  if (requireCacheable && !(p->SchemaDataSet() && p->SchemaDataSet()->Cacheable()))
    RaiseKvError(QStringLiteral("Źródło danych dla Providera [%s] nie ma ustawionej flagi Cacheable"), {dataSet});
  return p;
}

TKvCustomProvider* GetProviderByDataSet(const KvDataSet* dataSet) {
  TKvCustomProvider* p = ProviderFactory()->FindByDataSet(dataSet);
  if (!p) {
    // A query gives its data-source name, any other dataset its object name; a null dataset raises
    // with an empty name.
    QString name;
    if (auto* q = qobject_cast<const TKvQuery*>(dataSet))
      name = q->DatasetName();
    else if (dataSet)
      name = dataSet->objectName();
    RaiseKvError(QStringLiteral("Nie znaleziono Providera [%s]"), {name});
  }
  return p;
}
