#pragma once
// A dataset definition (a business object): the statements, fields,
// parameters, macros, aggregates, constraints, indexes and events of one
// data source, the options its query runs with, five option objects and its
// script. TKvDatasets is the schema's list of them, loaded on first use.

#include "framework/core/KvIntf.h"
#include "framework/core/model/KvDefTypes.h"
#include "framework/core/model/TKvCollection.h"
#include "framework/core/model/TKvListenersCollectionItem.h"

#include <QtCore/QStringList>

#include <functional>

// Pointer properties need complete types.
#include "framework/core/model/KvDataSetOptions.h"
#include "framework/core/model/KvDataSetParts.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvParam.h"
#include "framework/core/model/TKvStatement.h"
#include "framework/core/variables/TKvVariable.h"

class IKvDataSetBindTarget;

class TKvDataSet : public TKvListenersCollectionItem, public IKvDataSet {
  Q_OBJECT
  Q_INTERFACES(IKvDataSet)
  KV_PROP_RO(TKvAdvisoryLockOptions*, AdvisoryLockOptions, "", "")
  KV_PROP_RO(TKvAggregates*, Aggregates, "", "")
  KV_PROP_D(bool, AggregatesEnabled, "False", "", "")
  KV_PROP_RO(TKvBusinessObjectOptions*, BusinessObjectOptions, "", "")
  KV_PROP_D(bool, Cacheable, "True", "", "")
  KV_PROP_D(bool, CachedUpdates, "False", "", "")
  KV_PROP_D(KvDef::TFDStanAsyncMode, CmdExecMode, "amBlocking", "", "")
  KV_PROP(QString, ConnectionDefName, "TConnectionDefName", "")
  KV_PROP_RO(TKvConstraints*, Constraints, "", "")
  KV_PROP_D(bool, ConstraintsEnabled, "False", "", "")
  KV_PROP_D(bool, CountUpdatedRecords, "True", "", "")
  KV_PROP_D(KvUpd::TFDFetchGeneratorsPoint, FetchGeneratorsPoint, "gpDeferred", "", "")
  KV_PROP(QString, EventName, "", "")
  KV_PROP_RO(TKvEvents*, Events, "", "")
  KV_PROP_RO(TKvFields*, Fields, "", "")
  KV_PROP_D(bool, FieldEventsEnabled, "False", "", "")
  KV_PROP(QString, GeneratorName, "TGeneratorName", "")
  KV_PROP_D(int, Idx, "-1", "", "")
  KV_PROP(QString, IndexFieldNames, "", "")
  KV_PROP_RO(TKvIndexes*, Indexes, "", "")
  KV_PROP_RO(TKvListenNotifyOptions*, ListenNotifyOptions, "", "")
  KV_PROP_RO(TKvMacros*, Macros, "", "")
  KV_PROP_RO(TKvMasterDetailsOptions*, MasterDetailsOptions, "", "")
  KV_PROP_D(KvDb::TFDFetchMode, FetchMode, "fmOnDemand", "", "")
  KV_PROP_RO(TKvParams*, Params, "", "")
  KV_PROP_D(bool, ReadOnly, "False", "", "")
  KV_PROP_D(KvDb::TFDRecordCountMode, RecordCountMode, "cmVisible", "", "")
  KV_PROP_D(KvUpd::TFDRefreshMode, RefreshMode, "rmOnDemand", "", "")
  KV_PROP(QStringList, ScriptCode, "TStrings", "")
  KV_PROP(QString, SearchFields, "", "")
  KV_PROP_D(bool, UseStandardPermissions, "True", "", "")
  KV_PROP_RO(TKvStatements*, Statements, "", "")
  KV_PROP_D(KvUpd::TUpdateMode, UpdateMode, "upWhereKeyOnly", "", "")
  KV_PROP_D(bool, UpdateNonBaseFields, "False", "", "")
  KV_PROP_RO(TKvUpdateOptions*, UpdateOptions, "", "")
  KV_PROP(QString, UpdateTableName, "", "")
  KV_PROP_D(bool, UseSchemaAdapter, "False", "", "")
  KV_PROP_RO(TKvVariables*, Variables, "", "")

 public:
  Q_INVOKABLE TKvDataSet();
  ~TKvDataSet() override;

  // The modification rule for this definition and what it owns.
  void MarkModified();
  // On while Assign copies into this definition.
  bool IsAssigning() const { return loading_; }
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }

  TKvAdvisoryLockOptions* AdvisoryLockOptions() const { return advisoryLockOptions_; }
  TKvAggregates* Aggregates() const { return aggregates_; }
  TKvBusinessObjectOptions* BusinessObjectOptions() const { return businessObjectOptions_; }
  TKvConstraints* Constraints() const { return constraints_; }
  TKvEvents* Events() const { return events_; }
  TKvFields* Fields() const { return fields_; }
  TKvIndexes* Indexes() const { return indexes_; }
  TKvListenNotifyOptions* ListenNotifyOptions() const { return listenNotifyOptions_; }
  TKvMacros* Macros() const { return macros_; }
  TKvMasterDetailsOptions* MasterDetailsOptions() const { return masterDetailsOptions_; }
  TKvParams* Params() const { return params_; }
  TKvStatements* Statements() const { return statements_; }
  TKvUpdateOptions* UpdateOptions() const { return updateOptions_; }
  // The definition's own variables.
  TKvVariables* Variables() const { return variables_; }

  bool AggregatesEnabled() const { return aggregatesEnabled_; }
  void SetAggregatesEnabled(bool value) { setRule(aggregatesEnabled_, value); }
  bool Cacheable() const { return cacheable_; }
  void SetCacheable(bool value) { setRule(cacheable_, value); }
  bool CachedUpdates() const { return cachedUpdates_; }
  void SetCachedUpdates(bool value) { setRule(cachedUpdates_, value); }
  KvDef::TFDStanAsyncMode CmdExecMode() const { return cmdExecMode_; }
  void SetCmdExecMode(KvDef::TFDStanAsyncMode value) { setRule(cmdExecMode_, value); }
  QString ConnectionDefName() const { return connectionDefName_; }
  void SetConnectionDefName(const QString& value) { setRule(connectionDefName_, value); }
  bool ConstraintsEnabled() const { return constraintsEnabled_; }
  void SetConstraintsEnabled(bool value) { setRule(constraintsEnabled_, value); }
  bool CountUpdatedRecords() const { return countUpdatedRecords_; }
  void SetCountUpdatedRecords(bool value) { setRule(countUpdatedRecords_, value); }
  KvUpd::TFDFetchGeneratorsPoint FetchGeneratorsPoint() const { return fetchGeneratorsPoint_; }
  void SetFetchGeneratorsPoint(KvUpd::TFDFetchGeneratorsPoint value) { setRule(fetchGeneratorsPoint_, value); }
  QString EventName() const { return eventName_; }
  void SetEventName(const QString& value) { eventName_ = value; }
  bool FieldEventsEnabled() const { return fieldEventsEnabled_; }
  void SetFieldEventsEnabled(bool value) { setRule(fieldEventsEnabled_, value); }
  QString GeneratorName() const { return generatorName_; }
  void SetGeneratorName(const QString& value) { setRule(generatorName_, value); }
  int Idx() const { return idx_; }
  void SetIdx(int value) { idx_ = value; }
  QString IndexFieldNames() const { return indexFieldNames_; }
  void SetIndexFieldNames(const QString& value) { setRule(indexFieldNames_, value); }
  KvDb::TFDFetchMode FetchMode() const { return fetchMode_; }
  void SetFetchMode(KvDb::TFDFetchMode value) { setRule(fetchMode_, value); }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { setRule(readOnly_, value); }
  KvDb::TFDRecordCountMode RecordCountMode() const { return recordCountMode_; }
  void SetRecordCountMode(KvDb::TFDRecordCountMode value) { setRule(recordCountMode_, value); }
  KvUpd::TFDRefreshMode RefreshMode() const;
  void SetRefreshMode(KvUpd::TFDRefreshMode value);
  QStringList ScriptCode() const { return scriptCode_; }
  // Copies the lines, then the rule (also when unchanged).
  void SetScriptCode(const QStringList& lines);
  QString SearchFields() const { return searchFields_; }
  void SetSearchFields(const QString& value) { setRule(searchFields_, value); }
  bool UseStandardPermissions() const { return useStandardPermissions_; }
  void SetUseStandardPermissions(bool value) { setRule(useStandardPermissions_, value); }
  KvUpd::TUpdateMode UpdateMode() const;
  void SetUpdateMode(KvUpd::TUpdateMode value);
  bool UpdateNonBaseFields() const { return updateNonBaseFields_; }
  void SetUpdateNonBaseFields(bool value) { setRule(updateNonBaseFields_, value); }
  QString UpdateTableName() const { return updateTableName_; }
  // Refused empty while advisory locks are on; checked against the database
  // while designing ("Tabela nie istnieje [%s]..." shown, the value kept).
  void SetUpdateTableName(const QString& value);
  bool UseSchemaAdapter() const { return useSchemaAdapter_; }
  void SetUseSchemaAdapter(bool value) { setRule(useSchemaAdapter_, value); }

  // A different name goes through the identifier check and the listeners,
  // then the rule.
  void SetName(const QString& value) override;

  void Assign(const QObject* source) override;
  bool IsStored(const QMetaProperty& property) const override;

  TKvStatement* FindDefaultStatement(TFDActionRequest request) const override;
  TKvStatement* FindAllStatement() const;
  QString GetMaxStatementTitle() const;
  // UpdateTableName; "Uzupełnij UpdateTableName" when empty.
  QString GetUpdateTableName() const;
  // Names of the key fields (pfInKey) in field order, joined by ";".
  QString GetKeyFieldNames() const;

  // Definition files: the dialogs of the UI service, the streamer ignoring
  // "owner" and "count", behind the wait window. LoadFromFile leaves the
  // definition new (Idx -1) and modified, also when cancelled.
  bool SaveToFile();
  bool LoadFromFile();

  // Transfers the definition onto its query; recreateFields asks for the
  // query's fields to be created anew.
  void Bind(IKvDataSetBindTarget* target, bool recreateFields) override;

  // Checks that a table exists on the main connection; raises when it does
  // not. Installed by the session; without it nothing is checked.
  using TableCheck = std::function<void(const QString& table)>;
  static void SetTableCheck(TableCheck check);

 private:
  template <class T>
  void setRule(T& field, const T& value) {
    if (field == value) return;
    field = value;
    MarkModified();
  }

  int idx_ = -1;
  QString connectionDefName_;
  bool loading_ = false;
  TKvAdvisoryLockOptions* advisoryLockOptions_;
  TKvUpdateOptions* updateOptions_;
  TKvAggregates* aggregates_;
  bool aggregatesEnabled_ = false;
  TKvConstraints* constraints_;
  bool constraintsEnabled_ = false;
  bool countUpdatedRecords_ = true;
  KvUpd::TFDFetchGeneratorsPoint fetchGeneratorsPoint_ = KvUpd::gpDeferred;
  QString generatorName_;
  QString indexFieldNames_;
  bool updateNonBaseFields_ = false;
  QString updateTableName_;
  KvDb::TFDFetchMode fetchMode_ = KvDb::fmOnDemand;
  KvDb::TFDRecordCountMode recordCountMode_ = KvDb::cmVisible;
  KvDef::TFDStanAsyncMode cmdExecMode_ = KvDef::amBlocking;
  bool readOnly_ = false;
  TKvIndexes* indexes_;
  TKvStatements* statements_;
  TKvFields* fields_;
  TKvMacros* macros_;
  TKvParams* params_;
  QStringList scriptCode_;
  bool fieldEventsEnabled_ = false;
  QString searchFields_;
  bool cacheable_ = true;
  bool useStandardPermissions_ = true;
  TKvBusinessObjectOptions* businessObjectOptions_;
  TKvListenNotifyOptions* listenNotifyOptions_;
  TKvMasterDetailsOptions* masterDetailsOptions_;
  TKvEvents* events_;
  TKvVariables* variables_;
  QString eventName_;
  bool modified_ = false;
  bool useSchemaAdapter_ = false;
  bool cachedUpdates_ = false;
};

class TKvDatasets : public TKvCollection {
  Q_OBJECT
 public:
  explicit TKvDatasets(QObject* owner = nullptr);
  TKvDataSet* Items(int index) const { return static_cast<TKvDataSet*>(TCollection::Items(index)); }
  TKvDataSet* Add() { return static_cast<TKvDataSet*>(TCollection::Add()); }

  // The loaded definition (any case), else the one read by name.
  TKvCollectionItem* FindByName(const QString& name) override;
  TKvDataSet* GetByID(int id);
  // The GUID text is normalised first (braces, upper case), so a definition
  // already in memory is found whatever form the text has.
  TKvDataSet* GetByGUID(const QString& guid);

  static QString NormalizeGUID(const QString& guid);

  // Reading a definition that is not in memory: the persistence layer
  // installs these; each adds and fills the definition and returns it, or
  // returns nullptr when the database has none. They run inside the
  // schema's loading bracket.
  struct Loader {
    std::function<TKvDataSet*(TKvDatasets&, const QString& name)> byName;
    std::function<TKvDataSet*(TKvDatasets&, int id)> byId;
    std::function<TKvDataSet*(TKvDatasets&, const QString& guid)> byGuid;
  };
  static void SetLoader(Loader loader);

 private:
  template <class F>
  TKvDataSet* load(F&& read);
};
