/*
 * Lookups of data sets, providers and connections for scripts are answered here from the query
 * classes, the provider factory and the connection routines. Scripts hand over plain QObject
 * pointers, so each method that takes one casts it first, and an object of the wrong kind gives
 * null instead of an error. install() must run before scripts can reach this implementation
 * through the interface.
 */
#include "scripting/library/KvScriptDataAccess.h"

#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "framework/core/query/KvQueryRoutines.h"
#include "framework/core/query/TKvCustomQuery.h"
#include "framework/core/query/TKvQuery.h"
#include "platform/db/conn/KvConnection.h"

QObject* KvScriptDataAccess::masterDataset(QObject* dataSet) {
  auto* q = qobject_cast<TKvCustomQuery*>(dataSet);
  return q ? q->masterDataSet() : nullptr;
}

QObject* KvScriptDataAccess::detailDataset(QObject* dataSet, const QString& name) {
  auto* q = qobject_cast<TKvCustomQuery*>(dataSet);
  if (!q) return nullptr;
  // The first match in list order wins. Details that are not a TKvQuery are passed over, and the
  // name comparison is case-sensitive.
  for (KvDataSet* d : q->detailDataSets())
    if (auto* detail = qobject_cast<TKvQuery*>(d); detail && detail->DatasetName() == name) return detail;
  return nullptr;
}

// Scripts reach only the shared provider of a cacheable data source.
QObject* KvScriptDataAccess::providerByName(const QString& name) { return GetProviderByName(name, true); }

QObject* KvScriptDataAccess::providerByDataSet(QObject* dataSet) {
  auto* ds = qobject_cast<KvDataSet*>(dataSet);
  return ds ? ProviderFactory()->FindByDataSet(ds) : nullptr;
}

// Any registered provider of the definition (cacheable or not, of any page).
QObject* KvScriptDataAccess::providerByGUID(const QString& guid) { return ProviderFactory()->FindByGUID(guid); }

QObject* KvScriptDataAccess::createLocalTableConnection(const QString& name, const QString& dataBase,
                                                        const QString& tableType) {
  // release() gives up ownership, so the caller gets a raw pointer and becomes responsible for
  // deleting the connection.
  return CreateADSConnection(name, dataBase, tableType).release();
}

void KvScriptDataAccess::install() { IKvScriptDataAccess::install(std::make_unique<KvScriptDataAccess>()); }
