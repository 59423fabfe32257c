#pragma once
// The in-memory application definition of the logged-in client: the owned
// definition lists, the loaded version, the client id, the change history and
// the designing and loading states that decide whether a change marks its
// definition modified.

#include "platform/base/meta/KvMeta.h"

#include "framework/core/KvTypes.h"
#include "framework/core/model/TKvSingleton.h"

#include <QtCore/QPointer>

#include <functional>

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvLookup.h"
#include "framework/core/variables/TKvVariable.h"

class TKvSchema : public TKvSingleton {
  Q_OBJECT
  KV_PROP(TKvDataDictionary*, DataDictionary, "", "")
  KV_PROP(TKvDatasets*, Datasets, "", "")
  KV_PROP(TKvLookups*, Lookups, "", "")
  KV_PROP(TKvVariables*, Variables, "", "")
  KV_PROP_D(int, Version, "0", "", "")

 public:
  ~TKvSchema() override;

  // The data dictionary; nullptr once it has been freed. Writing replaces
  // the reference.
  TKvDataDictionary* DataDictionary() const { return dataDictionary_; }
  void SetDataDictionary(TKvDataDictionary* value) { dataDictionary_ = value; }
  TKvDatasets* Datasets() const { return datasets_; }
  // Copies the given list into the owned one.
  void SetDatasets(TKvDatasets* value);
  TKvLookups* Lookups() const { return lookups_; }
  void SetLookups(TKvLookups* value);
  // The global variables, owned; nullptr once released. Writing copies
  // into them.
  TKvVariables* Variables() const { return variables_; }
  void SetVariables(TKvVariables* value);

  TKvDataSet* GetDatasetByName(const QString& name);
  TKvDataSet* GetDatasetByGUID(const QString& guid);
  TKvDataSet* GetDatasetByID(int id);

  bool IsStored(const QMetaProperty& property) const override;

  int Version() const { return version_; }
  void SetVersion(int value) { version_ = value; }

  int Client() const { return client_; }
  // Nothing when equal; refused while another client is set and a user is
  // logged in ("Nieobsługiwana zmiana klienta podczas działania aplikacji").
  void SetClient(int value);
  QString History() const { return history_; }
  void SetHistory(const QString& value) { history_ = value; }

  TKvSchemaState State() const { return state_; }
  bool IsDesigning() const { return state_.testFlag(csDesigning); }
  bool IsLoading() const { return state_.testFlag(csLoading) || loading_ > 0; }
  bool IsDestroing() const { return state_.testFlag(csDestroying); }

  void StartDesigning();
  void Designed();
  void StartLoading();
  void EndLoading();

  // The modification rule, schema half: designing, not loading, not being
  // released. Outside the designer nothing is ever marked modified.
  bool CanMarkModified() const { return IsDesigning() && !IsLoading() && !IsDestroing(); }

  [[noreturn]] void ForceModified();

  // Whether a user is logged in (TUser.CzyZalogowany); the session installs it.
  static void SetLoggedInProbe(std::function<bool()> probe);

 protected:
  friend class TKvSingleton;
  TKvSchema();
  void FinalizeInstance() override;

 private:
  void Release();

  QPointer<TKvDataDictionary> dataDictionary_;
  TKvDatasets* datasets_ = nullptr;
  TKvLookups* lookups_ = nullptr;
  TKvVariables* variables_ = nullptr;
  int version_ = 0;
  int client_ = -1;
  QString history_;
  TKvSchemaState state_;
  qint64 loading_ = 0;
  bool released_ = false;
};

// The one schema of the process, created on first use.
TKvSchema* SchemaInstance();
// The schema when it exists and is not being released, else nullptr; for code
// that must not create it as a side effect (item destruction at exit).
TKvSchema* SchemaIfAlive();
// Designing according to the live schema (false when there is none).
bool KvSchemaDesigning();

// The schema's loading state for one scope: StartLoading on entry, EndLoading
// on every way out (exceptions included).
class KvSchemaLoading {
 public:
  KvSchemaLoading();
  ~KvSchemaLoading();
  KvSchemaLoading(const KvSchemaLoading&) = delete;
  KvSchemaLoading& operator=(const KvSchemaLoading&) = delete;

 private:
  QPointer<TKvSchema> schema_;
};
