#pragma once
// What a definition transfers onto the query of a data source. The query of
// the data-access layer implements these; tests use fakes.

#include "framework/core/model/KvDefTypes.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

class TKvFields;

// Update options a dataset definition hands to its query.
struct KvBindUpdateOptions {
  bool readOnly = false;
  QString generatorName;
  bool fastUpdates = false;
  KvUpd::TFDFetchGeneratorsPoint fetchGeneratorsPoint = KvUpd::gpDeferred;
  KvUpd::TFDLockMode lockMode = KvUpd::lmNone;
  KvUpd::TUpdateMode updateMode = KvUpd::upWhereKeyOnly;
  bool updateNonBaseFields = false;
  KvUpd::TFDRefreshMode refreshMode = KvUpd::rmOnDemand;
  bool countUpdatedRecords = true;
  QString updateTableName;
};

class IKvDataSetBindTarget {
 public:
  virtual ~IKvDataSetBindTarget() = default;
  // True for the system's own query class; the rest of its options are set
  // only then.
  virtual bool IsKvQuery() const = 0;
  // Sets the script of the query's scripting provider; false when the query
  // offers none.
  virtual bool SetScript(const QString& script) = 0;
  virtual void SetUpdateOptions(const KvBindUpdateOptions& options) = 0;
  virtual void SetFetchOptions(KvDb::TFDFetchMode mode, KvDb::TFDRecordCountMode recordCountMode) = 0;
  virtual void SetCmdExecMode(KvDef::TFDStanAsyncMode mode) = 0;

  virtual void ClearConstraints() = 0;
  virtual void SetConstraintsEnabled(bool enabled) = 0;
  virtual void AddCheckConstraint(const QString& name, const QString& expression, const QString& errorMessage,
                                  KvDb::TFDDatSCheckTime checkTime) = 0;

  // Creates the query's fields from the definition's fields.
  virtual void CreateFields(TKvFields* fields) = 0;
  virtual void SetIndexFieldNames(const QString& names) = 0;

  virtual void ClearAggregates() = 0;
  virtual void SetAggregatesActive(bool active) = 0;
  virtual void AddAggregate(const QString& name, const QString& expression, int groupingLevel,
                            const QString& indexName) = 0;
};

// The SQL macro list of a query.
class IKvMacroTarget {
 public:
  virtual ~IKvMacroTarget() = default;
  virtual void ClearMacros() = 0;
  // hasValue false: the macro is added without a value. trusted false: the
  // value came from outside the definition (a variable) and a raw macro must
  // refuse it.
  virtual void AddMacro(const QString& name, KvDef::TFDMacroDataType dataType, const QVariant& value, bool hasValue,
                        bool trusted) = 0;
};

// Finds variables by name for macros: the schema's variables (loaded on a
// miss) unless another source is installed (tests). nullopt when not found.
class IKvVariableSource {
 public:
  virtual ~IKvVariableSource() = default;
  virtual std::optional<QVariant> VariableValue(const QString& name) = 0;
};
void KvSetVariableSource(IKvVariableSource* source);
IKvVariableSource* KvVariableSource();
