#pragma once
// What the data functions of scripts need of the layers that build the
// system's queries and providers: master and detail datasets, the provider
// of a data source or of a dataset, local-table connections. Those layers
// install an implementation at start-up; until then every call answers as
// when nothing is found.

#include <QtCore/QString>

#include <memory>

class QObject;

class IKvScriptDataAccess {
 public:
  virtual ~IKvScriptDataAccess() = default;
  // The dataset of the master data source, or nullptr when it has none.
  virtual QObject* masterDataset(QObject* dataSet) = 0;
  // The first detail query whose DatasetName equals the name exactly, or nullptr.
  virtual QObject* detailDataset(QObject* dataSet, const QString& name) = 0;
  // The provider of the data source; nullptr when none. Raises the
  // not-cacheable error itself.
  virtual QObject* providerByName(const QString& name) = 0;
  virtual QObject* providerByDataSet(QObject* dataSet) = 0;
  // The provider whose data source's definition has that GUID; nullptr when none.
  virtual QObject* providerByGUID(const QString& guid) {
    (void)guid;
    return nullptr;
  }
  // A new connection owned by nobody on a local-table definition.
  virtual QObject* createLocalTableConnection(const QString& name, const QString& dataBase,
                                              const QString& tableType) = 0;

  static IKvScriptDataAccess* instance();
  static std::unique_ptr<IKvScriptDataAccess> install(std::unique_ptr<IKvScriptDataAccess> access);
};
