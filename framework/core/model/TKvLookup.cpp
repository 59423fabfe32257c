/*
 * Finds a lookup in memory first and otherwise lets the loader read it by name inside the schema's
 * loading bracket; an empty loader turns that reading off.
 */
#include "framework/core/model/TKvLookup.h"

#include "framework/core/persistence/KvDefinitionPersistence.h"

#include "framework/core/model/TKvSchema.h"

namespace {
TKvLookups::Loader& loader() {
  // Starts with the persistence reader; SetLoader replaces it for all lists.
  static TKvLookups::Loader l = KvReadLookupByName;
  return l;
}
}  // namespace

TKvLookups::TKvLookups(QObject* owner) : TKvCollection(owner, &TKvLookup::staticMetaObject, FactoryOf<TKvLookup>()) {}

TKvCollectionItem* TKvLookups::FindByName(const QString& name) {
  if (TKvCollectionItem* found = TKvCollection::FindByName(name)) return found;
  if (!loader()) return nullptr;
  KvSchemaLoading loading;
  return loader()(*this, name);
}

void TKvLookups::SetLoader(Loader l) { loader() = std::move(l); }

bool TKvLookup::SaveToRDBMS() { return KvSaveLookup(*this); }
