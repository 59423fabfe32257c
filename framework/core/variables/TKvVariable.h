#pragma once
// A named value of the application definition whose default and whose reaction
// to changes are script routines of the variable ("GETDEFAULTVALUE",
// "ONCHANGE"). Global (the schema's Variables) or owned by one dataset
// definition (Dataset set). Definitions are stored one per row of the
// variables table and loaded by name on first use; values are never stored.

#include "platform/base/meta/KvMeta.h"

#include "framework/core/KvIntf.h"
#include "framework/core/model/TKvCollection.h"
#include "framework/core/model/TKvListenersCollectionItem.h"

#include <QtCore/QVariant>

#include <memory>
#include <vector>

class IKvScriptingProvider;
class IKvVariableChangeListener;
class IKvVariableBoundParam;

class TKvVariable : public TKvListenersCollectionItem, public IKvScriptedObject {
  Q_OBJECT
  Q_INTERFACES(IKvScriptedObject)
  KV_PROP_D(int, Idx, "-1", "", "")
  KV_PROP(QString, Script, "TScript", "")
  KV_PROP_D(QString, VarType, "varString", "TVarTypeName", "")
  KV_PROP(QString, Dataset, "TDatasetName", "")
  KV_PROP(QString, Param, "", "")

 public:
  Q_INVOKABLE TKvVariable();
  ~TKvVariable() override;

  int Idx() const { return idx_; }
  void SetIdx(int value) { idx_ = value; }
  QString Script() const { return script_; }
  void SetScript(const QString& value);
  QString VarType() const { return varType_; }
  void SetVarType(const QString& value);
  QString Dataset() const { return dataset_; }
  void SetDataset(const QString& value);
  QString Param() const { return param_; }
  void SetParam(const QString& value) { param_ = value; }

  bool GlobalScope() const { return globalScope_; }
  quint16 VarType2() const { return varType2_; }
  void SetVarType2(quint16 value);
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }
  // Whether a value has been assigned since creation.
  bool Assigned() const { return assigned_; }

  // "GETDEFAULTVALUE" without arguments; empty without a provider.
  QVariant DefaultValue();
  void SetDefaultValue(const QVariant& value) { defaultValue_ = value; }

  // Reading: while nothing is assigned (or Unassigned was), the default is
  // computed and assigned first; an assigned Null, 0, '' or False stays: it
  // is the value that was set. The result is the stored value converted to
  // VarType (CastVariant).
  QVariant Value();
  // A value that does not convert to VarType is refused first (EKvException
  // "Błędna wartość zmiennej dla typu ..."): nothing is stored or announced.
  // Writing a different value stores it; outside the change lock it then runs
  // "ONCHANGE" (with the variable), tells the listeners and gives every bound
  // parameter the new Value, in that order, under the lock.
  void SetValue(const QVariant& value);
  // The stored value as it is (no default, no conversion).
  const QVariant& StoredValue() const { return value_; }

  virtual void NotifyValueChanged();
  void AddVariableListener(IKvVariableChangeListener* listener);
  void RemoveVariableListener(IKvVariableChangeListener* listener);

  void RegisterParam(IKvVariableBoundParam* param);
  void UnregisterParam(IKvVariableBoundParam* param);
  int ParamCount() const { return static_cast<int>(params_.size()); }

  // Writes the variable's row (insert when Idx is -1, else update) on the main
  // connection, blocking; Idx takes the new row id, Modified becomes false.
  // Database errors pass on and leave Idx and Modified as they were.
  bool SaveToRDBMS();

  IKvScriptingProvider* ScriptingProvider() const { return provider_.get(); }
  IKvScriptingProvider* GetScriptingProvider() override { return provider_.get(); }
  bool IsScriptingProviderExists() override { return provider_ != nullptr; }

 private:
  void markModified();

  bool assigned_ = false;
  QVariant defaultValue_;
  std::vector<IKvVariableChangeListener*> listeners_;
  bool locked_ = false;
  QString varType_ = QStringLiteral("varString");
  std::unique_ptr<IKvScriptingProvider> provider_;
  QVariant value_;
  std::vector<IKvVariableBoundParam*> params_;
  bool globalScope_ = true;
  QString dataset_;
  QString script_;
  quint16 varType2_ = 0;
  int idx_ = -1;
  bool modified_ = false;
  QString param_;
};

class TKvVariables : public TKvCollection {
  Q_OBJECT
 public:
  explicit TKvVariables(QObject* owner = nullptr);

  TKvVariable* Items(int index) const { return static_cast<TKvVariable*>(TCollection::Items(index)); }
  TKvVariable* Add() { return static_cast<TKvVariable*>(TCollection::Add()); }
  // Adds a variable with the script and assigns its default as its value (so
  // "GETDEFAULTVALUE" and, on a change, "ONCHANGE" run at once).
  TKvVariable* Add(const QString& script);

  // The loaded variable (ASCII case ignored), else the one read by name.
  TKvCollectionItem* FindByName(const QString& name) override;
  TKvVariable* FindVariable(const QString& name) { return static_cast<TKvVariable*>(FindByName(name)); }
  // Reads the current client's variable of exactly that name; nullptr when
  // there is none, or when no database is set up yet (before login).
  TKvVariable* LoadByName(const QString& name);
};

// The schema's global variables (TKvSchema::Variables, owned by the schema);
// nullptr once the schema has been released at program end.
TKvVariables* KvSchemaVariables();
