/*
 * Connects the in-memory definition lists with their database rows, in both directions. On a miss
 * a list calls one of the readers, which hands KvLoadDefinition the table, the key and a callback
 * that adds an item to that same list. The save functions pass an object to KvSaveDefinitionRow,
 * which raises on failure, so the new Idx and the cleared Modified are set after a successful
 * write.
 */
#include "framework/core/persistence/KvDefinitionPersistence.h"

#include "framework/core/model/IKvBindTargets.h"
#include "framework/core/model/KvDataSetOptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvLookup.h"
#include "framework/core/persistence/KvDefinitionTables.h"
#include "framework/core/persistence/KvPersistenceContext.h"

namespace {

// The lambda holds the list by reference, so it must not outlive the reader's call;
// KvLoadDefinition runs it before returning. The item is widened to QObject here and cast back by
// the reader.
template <class List>
auto adder(List& list) {
  return [&list] { return static_cast<QObject*>(list.Add()); };
}

}  // namespace

TKvDataSet* KvReadDataSetByName(TKvDatasets& list, const QString& name) {
  // Without this test KvReadDefinitionRow would raise on the missing connection; here it ends as a
  // plain miss.
  if (!KvPersistenceContext::CurrentOrNull()) return nullptr;
  return static_cast<TKvDataSet*>(
      KvLoadDefinition(KvDefinitionKind::BusinessObject, KvDefinitionKey::Name, name, adder(list), true));
}

// The name stays as the payload gives it, since the key is an id; the GUID reader does the same.
TKvDataSet* KvReadDataSetById(TKvDatasets& list, int id) {
  if (!KvPersistenceContext::CurrentOrNull()) return nullptr;
  return static_cast<TKvDataSet*>(
      KvLoadDefinition(KvDefinitionKind::BusinessObject, KvDefinitionKey::Id, id, adder(list), false));
}

TKvDataSet* KvReadDataSetByGuid(TKvDatasets& list, const QString& guid) {
  if (!KvPersistenceContext::CurrentOrNull()) return nullptr;
  return static_cast<TKvDataSet*>(
      KvLoadDefinition(KvDefinitionKind::BusinessObject, KvDefinitionKey::Guid, guid, adder(list), false));
}

TKvLookup* KvReadLookupByName(TKvLookups& list, const QString& name) {
  if (!KvPersistenceContext::CurrentOrNull()) return nullptr;
  return static_cast<TKvLookup*>(
      KvLoadDefinition(KvDefinitionKind::Lookup, KvDefinitionKey::Name, name, adder(list), true));
}

TKvDDField* KvReadDDFieldByName(TKvDDFields& list, const QString& name) {
  if (!KvPersistenceContext::CurrentOrNull()) return nullptr;
  return static_cast<TKvDDField*>(
      KvLoadDefinition(KvDefinitionKind::DDField, KvDefinitionKey::Name, name, adder(list), true));
}

void KvInstallDefinitionPersistence() {
  TKvDatasets::SetLoader({KvReadDataSetByName, KvReadDataSetById, KvReadDataSetByGuid});
  TKvLookups::SetLoader(KvReadLookupByName);
  TKvDDFields::SetLoader(KvReadDDFieldByName);
  KvSetVariableSource(nullptr);  // the schema's variables
}

bool KvSaveDataSet(TKvDataSet& dataset) {
  // With Idx -1 this inserts and returns the server's id, say 57; SetIdx(57) then makes the next
  // save an update of row 57.
  const int id = KvSaveDefinitionRow(KvDefinitionKind::BusinessObject, &dataset, dataset.Idx(), dataset.Name(),
                                     dataset.BusinessObjectOptions()->GUID(), amCancelDialog);
  dataset.SetIdx(id);
  dataset.SetModified(false);
  return true;
}

bool KvSaveLookup(TKvLookup& lookup) {
  const int id =
      KvSaveDefinitionRow(KvDefinitionKind::Lookup, &lookup, lookup.Idx(), lookup.Name(), {}, amCancelDialog);
  lookup.SetIdx(id);
  lookup.SetModified(false);
  return true;
}

bool KvSaveDDField(TKvDDField& field) {
  const int id =
      KvSaveDefinitionRow(KvDefinitionKind::DDField, &field, field.Idx(), field.Name(), {}, amCancelDialog);
  field.SetIdx(id);
  field.SetModified(false);
  return true;
}
