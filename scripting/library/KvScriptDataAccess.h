#pragma once
// The data access scripts' functions use (GetMasterDataset,
// GetDetailDataset, AcquireConnection, GetProvider, GetProviderByName,
// GetProviderByDataSet) over the system's queries, the provider factory and
// the connection routines. The program installs it at start-up.

#include "scripting/IKvScriptDataAccess.h"

class KvScriptDataAccess : public IKvScriptDataAccess {
 public:
  QObject* masterDataset(QObject* dataSet) override;
  QObject* detailDataset(QObject* dataSet, const QString& name) override;
  QObject* providerByName(const QString& name) override;
  QObject* providerByDataSet(QObject* dataSet) override;
  QObject* providerByGUID(const QString& guid) override;
  QObject* createLocalTableConnection(const QString& name, const QString& dataBase, const QString& tableType) override;

  // Installs a new one as the scripts' data access.
  static void install();
};
