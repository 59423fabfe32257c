#pragma once
// The query of one data source, built from its dataset definition: Initialize
// turns the definition (statements, macros, parameters, update SQL, options,
// fields, script) into the query's SQL and settings, optionally narrowed by
// the commands of the page link that opened the page, and opens it. The
// definition's script runs through the query's scripting provider, made on
// first use by the installed factory.

#include "framework/core/IKvScriptingProvider.h"
#include "framework/core/model/IKvBindTargets.h"
#include "framework/core/query/KvPageLinkCommand.h"
#include "framework/core/query/TKvCustomQuery.h"

#include <QtCore/QPointer>

#include <memory>
#include <vector>

class KvSchemaAdapter;
class IKvParamTarget;

// What the query asks of the provider that owns it: the validation of its
// views before a post (raising refuses the post), and the filter condition a
// page put on that provider.
class IKvQueryOwner {
 public:
  virtual ~IKvQueryOwner() = default;
  virtual void NotifyBeforePost() = 0;
  // A generated SQL condition for the macro "BO_FILTER_MACRO" (see
  // kKvFilterMacroName); empty for none.
  virtual QString FilterMacroText() const { return {}; }
};

// The macro through which a statement takes the filter of its page
// ("... {IF &BO_FILTER_MACRO} WHERE &BO_FILTER_MACRO {FI}").
inline constexpr char kKvFilterMacroName[] = "BO_FILTER_MACRO";
Q_DECLARE_INTERFACE(IKvQueryOwner, "{6C0B7D49-3F2E-4B61-9B36-0E7A3C6D5A11}")

class TKvQuery : public TKvCustomQuery,
                 public IKvScriptedObject,
                 public IKvDataSetBindTarget,
                 public IKvMacroTarget {
  Q_OBJECT
  Q_INTERFACES(IKvCustomQuery IKvScriptedObject)
  Q_PROPERTY(QString DatasetName READ DatasetName)
  Q_PROPERTY(QString DBProviderGUID READ DBProviderGUID)

 public:
  // The name must not be empty; a name that is an identifier (dots allowed)
  // names the object with "_" for every ".".
  TKvQuery(QObject* parent, const QString& datasetName);
  ~TKvQuery() override;

  QString DatasetName() const { return m_datasetName; }
  // Nothing assigns it: the empty GUID.
  QString DBProviderGUID() const;
  KvTableAdapter* UpdateObject() const { return updateAdapter(); }
  // The scripting provider, made by the installed factory on first use
  // (nullptr when none is installed).
  IKvScriptingProvider* ScriptingProvider();
  IKvScriptingProvider* GetScriptingProvider() override;
  bool IsScriptingProviderExists() override { return m_scripting != nullptr; }
  QObject* Provider() const { return m_provider; }
  KvSchemaAdapter* InternalSchemaAdapter() const { return m_internalSchemaAdapter; }

  void Initialize(QObject* provider, bool active, TKvDataSet* schemaDataSet,
                  const KvPageLinkCommandList* pageLinkCommands, const QString& queryName, bool recreateFields);

  // "\r\n" and the cleaned message of every row that failed to apply.
  QString GetLastErrors();
  void CancelUpdates();
  // Cancels without the question.
  void ForceCancel();
  int ApplyUpdates(int maxErrors = -1);

  // The connection of the data source, acquired from the connection manager
  // under the name (released when the query goes or acquires another); a
  // connection made by this acquire takes the definition of that name.
  void AcquireConnection(const QString& connectionName, const QString& connectionDefName = {});
  QString AcquiredConnectionName() const { return m_acquired; }

  // IKvDataSetBindTarget
  bool IsKvQuery() const override { return true; }
  bool SetScript(const QString& script) override;
  void SetUpdateOptions(const KvBindUpdateOptions& options) override;
  void SetFetchOptions(KvDb::TFDFetchMode mode, KvDb::TFDRecordCountMode recordCountMode) override;
  void SetCmdExecMode(KvDef::TFDStanAsyncMode mode) override;
  void ClearConstraints() override;
  void SetConstraintsEnabled(bool enabled) override;
  void AddCheckConstraint(const QString& name, const QString& expression, const QString& errorMessage,
                          KvDb::TFDDatSCheckTime checkTime) override;
  void CreateFields(TKvFields* fields) override;
  void SetIndexFieldNames(const QString& names) override;
  void ClearAggregates() override;
  void SetAggregatesActive(bool active) override;
  void AddAggregate(const QString& name, const QString& expression, int groupingLevel,
                    const QString& indexName) override;
  // IKvMacroTarget
  void ClearMacros() override;
  void AddMacro(const QString& name, KvDef::TFDMacroDataType dataType, const QVariant& value, bool hasValue,
                bool trusted) override;

 protected:
  void callScript(const QString& name, bool veto = false) override;
  void beforePostChecks() override;
  QString datasetNameForChecks() const override { return m_datasetName; }
  void afterOpenBind() override;

 private:
  void bindParams(TKvDataSet* def);
  void unlinkParams();
  void hookScriptEvents();
  void installAdapterEvents();
  void releaseConnection();

  QString m_datasetName;
  QPointer<QObject> m_provider;
  std::unique_ptr<IKvScriptingProvider> m_scripting;
  KvSchemaAdapter* m_internalSchemaAdapter = nullptr;
  std::vector<std::unique_ptr<IKvParamTarget>> m_paramTargets;
  QPointer<TKvDataSet> m_paramsOf;
  QString m_acquired;
  bool m_hookedAfterScroll = false, m_hookedBeforeScroll = false, m_hookedCalcFields = false;
};

// The name of the connection a data source's query runs on: for an empty
// caller name or a cacheable definition "KVMAINCONNECTION_" + the
// definition's ConnectionDefName, else caller + "_" + ConnectionDefName.
QString KvDataSourceConnectionName(const TKvDataSet* definition, const QString& connectionName);
// A new query for the data source, on the connection of that name (acquired
// from the connection manager); blocking when active. nullptr without a
// definition of that name.
std::unique_ptr<TKvQuery> KvCreateDataSourceQuery(const QString& dataSetName, const QString& queryName,
                                                  const QString& connectionName, bool active);
