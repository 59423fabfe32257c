#pragma once
// The smaller lists of a dataset definition: aggregates, macros, indexes,
// record constraints and event names.

#include "framework/core/model/IKvBindTargets.h"
#include "framework/core/model/KvDefTypes.h"
#include "framework/core/model/TKvCollectionItem.h"
#include "framework/core/model/TKvDataSetCollection.h"

#include <QtCore/QVariant>

class TKvAggregate : public TKvCollectionItem {
  Q_OBJECT
  KV_PROP(bool, Active, "", "")
  KV_PROP(QString, Expression, "", "")
  KV_PROP_D(int, GroupingLevel, "0", "", "")
  KV_PROP(QString, IndexName, "", "")
 public:
  Q_INVOKABLE TKvAggregate() = default;
  bool Active() const { return active_; }
  void SetActive(bool value) { active_ = value; }
  QString Expression() const { return expression_; }
  void SetExpression(const QString& value) { expression_ = value; }
  int GroupingLevel() const { return groupingLevel_; }
  void SetGroupingLevel(int value) { groupingLevel_ = value; }
  QString IndexName() const { return indexName_; }
  void SetIndexName(const QString& value) { indexName_ = value; }

 private:
  bool active_ = false;
  QString expression_;
  int groupingLevel_ = 0;
  QString indexName_;
};

class TKvAggregates : public TKvDataSetCollection, public IKvAggregates {
  Q_OBJECT
  Q_INTERFACES(IKvAggregates)
 public:
  explicit TKvAggregates(QObject* owner = nullptr);
  TKvAggregate* Items(int index) const { return static_cast<TKvAggregate*>(TCollection::Items(index)); }
  TKvAggregate* Add() { return static_cast<TKvAggregate*>(TCollection::Add()); }
  // Adds every active aggregate, in list order, to the query.
  void Bind(IKvDataSetBindTarget* target) const override;
};

class TKvMacro : public TKvCollectionItem {
  Q_OBJECT
  KV_PROP(KvDef::TFDMacroDataType, DataType, "", "")
  KV_PROP(QString, VariableEnabled, "TVariableName", "")
  KV_PROP(QString, VariableValue, "TVariableName", "")
  KV_PROP_D(bool, TrustedText, "False", "", "")
 public:
  Q_INVOKABLE TKvMacro() = default;
  KvDef::TFDMacroDataType DataType() const { return dataType_; }
  void SetDataType(KvDef::TFDMacroDataType value);
  QString VariableEnabled() const { return variableEnabled_; }
  void SetVariableEnabled(const QString& value);
  QString VariableValue() const { return variableValue_; }
  void SetVariableValue(const QString& value);
  // A raw (mdRaw) macro whose text comes from a variable goes into the
  // statement as SQL only when its definition says the text is trusted;
  // otherwise the query refuses it. Stored only when set.
  bool TrustedText() const { return trustedText_; }
  void SetTrustedText(bool value);
  // Not part of the stored form.
  QVariant Value() const { return value_; }
  void SetValue(const QVariant& value) { value_ = value; }

 private:
  KvDef::TFDMacroDataType dataType_ = KvDef::mdUnknown;
  QVariant value_;
  QString variableEnabled_;
  QString variableValue_;
  bool trustedText_ = false;
};

class TKvMacros : public TKvDataSetCollection, public IKvMacros {
  Q_OBJECT
  Q_INTERFACES(IKvMacros)
 public:
  explicit TKvMacros(QObject* owner = nullptr);
  TKvMacro* Items(int index) const { return static_cast<TKvMacro*>(TCollection::Items(index)); }
  TKvMacro* Add() { return static_cast<TKvMacro*>(TCollection::Add()); }
  // Fills the query's macro list: raw constants, and macros switched on or
  // valued by variables (KvVariableSource); a macro whose variables are not
  // found is left out. A value from a variable is handed on as untrusted
  // unless the macro is marked TrustedText.
  void Bind(IKvMacroTarget* target) const override;
};

class TKvIndex : public TKvCollectionItem {
  Q_OBJECT
 public:
  Q_INVOKABLE TKvIndex() = default;
};

class TKvIndexes : public TKvDataSetCollection {
  Q_OBJECT
 public:
  explicit TKvIndexes(QObject* owner = nullptr);
  TKvIndex* Items(int index) const { return static_cast<TKvIndex*>(TCollection::Items(index)); }
  TKvIndex* Add() { return static_cast<TKvIndex*>(TCollection::Add()); }
  // Indexes transfer nothing.
  void Bind(IKvDataSetBindTarget*) const {}
};

class TKvConstraint : public TKvCollectionItem {
  Q_OBJECT
  KV_PROP_D(KvDb::TFDDatSCheckTime, CheckTime, "ctAtEditEnd", "", "")
  KV_PROP(QString, CustomConstraint, "", "")
  KV_PROP_D(bool, Enabled, "False", "", "")
  KV_PROP(QString, ErrorMessage, "", "")
  KV_PROP(QString, ImportedConstraint, "", "")
 public:
  Q_INVOKABLE TKvConstraint() = default;
  KvDb::TFDDatSCheckTime CheckTime() const { return checkTime_; }
  void SetCheckTime(KvDb::TFDDatSCheckTime value) { checkTime_ = value; }
  QString CustomConstraint() const { return customConstraint_; }
  void SetCustomConstraint(const QString& value) { customConstraint_ = value; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  QString ErrorMessage() const { return errorMessage_; }
  void SetErrorMessage(const QString& value) { errorMessage_ = value; }
  QString ImportedConstraint() const { return importedConstraint_; }
  void SetImportedConstraint(const QString& value) { importedConstraint_ = value; }

 private:
  QString customConstraint_;
  bool enabled_ = false;
  QString errorMessage_;
  QString importedConstraint_;
  KvDb::TFDDatSCheckTime checkTime_ = KvDb::ctAtEditEnd;
};

class TKvConstraints : public TKvDataSetCollection {
  Q_OBJECT
 public:
  explicit TKvConstraints(QObject* owner = nullptr);
  TKvConstraint* Items(int index) const { return static_cast<TKvConstraint*>(TCollection::Items(index)); }
  TKvConstraint* Add() { return static_cast<TKvConstraint*>(TCollection::Add()); }
  // Adds every enabled constraint as a check constraint of the query.
  void Bind(IKvDataSetBindTarget* target) const;
};

class TKvEvent : public TKvCollectionItem {
  Q_OBJECT
 public:
  Q_INVOKABLE TKvEvent() = default;
};

class TKvEvents : public TKvDataSetCollection {
  Q_OBJECT
 public:
  explicit TKvEvents(QObject* owner = nullptr);
  TKvEvent* Items(int index) const { return static_cast<TKvEvent*>(TCollection::Items(index)); }
  TKvEvent* Add() { return static_cast<TKvEvent*>(TCollection::Add()); }
};
