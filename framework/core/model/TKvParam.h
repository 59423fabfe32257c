#pragma once
// Parameters of a dataset definition's statements, and page parameters.
// A parameter may follow a variable: it takes the variable's value when read
// and is given every new value of it, which it passes on to the linked
// parameter of the open query.

#include "framework/core/model/KvDefTypes.h"
#include "framework/core/model/TKvCollectionItem.h"
#include "framework/core/model/TKvDataSetCollection.h"
#include "framework/core/variables/IKvVariableListeners.h"

#include <QtCore/QPointer>

#include <QtCore/QVariant>

#include <memory>

// A parameter of the data-access layer that a definition parameter feeds.
// The queries that own these come and go; a definition parameter's link to
// one clears itself when the target is destroyed (see TKvParam::Param).
class IKvParamTarget {
 public:
  IKvParamTarget() : anchor_(std::make_shared<IKvParamTarget*>(this)) {}
  // A copy is another target: links to the original do not follow it.
  IKvParamTarget(const IKvParamTarget&) : IKvParamTarget() {}
  IKvParamTarget& operator=(const IKvParamTarget&) { return *this; }
  virtual ~IKvParamTarget() = default;

  virtual QString ParamName() const = 0;
  virtual void SetParamDataType(KvDef::TFieldType type) = 0;
  virtual void SetParamSize(int size) = 0;
  virtual void SetParamValue(const QVariant& value) = 0;

  // What a link holds: expires with the target.
  std::weak_ptr<IKvParamTarget* const> LinkAnchor() const { return anchor_; }

 private:
  std::shared_ptr<IKvParamTarget* const> anchor_;
};

class TKvVariable;

class TKvParam : public TKvCollectionItem, public IKvVariableBoundParam {
  Q_OBJECT
  KV_PROP_D(KvDef::TFieldType, DataType, "ftUnknown", "", "")
  KV_PROP(QString, PageParam, "TPageName", "")
  KV_PROP(int, Size, "", "")
  KV_PROP(QString, Variable, "TVariableName", "")
 public:
  Q_INVOKABLE TKvParam() = default;
  ~TKvParam() override;

  KvDef::TFieldType DataType() const { return dataType_; }
  // A change resets the stored value to Null (the linked parameter keeps its own).
  void SetDataType(KvDef::TFieldType value);
  QString PageParam() const { return pageParam_; }
  // Unbinds the variable, then stores the name.
  void SetPageParam(const QString& value);
  int Size() const { return size_; }
  void SetSize(int value);
  QString Variable() const { return variable_; }
  // Binds to the variable of that name: a global one of the schema, else the
  // definition's own. A name no variable carries is refused
  // ("Nie znaleziono zmiennej [%s]") and not stored.
  void SetVariable(const QString& value);
  // The bound variable, nullptr when none (or once it has gone).
  TKvVariable* BoundVariable() const { return bound_.data(); }

  // Bound: the variable's value is read (default and type included) and
  // stored first.
  QVariant Value();
  // A different value is stored, copied into the linked parameter and signalled.
  void SetValue(const QVariant& value) override;

  // The linked data-access parameter; nullptr when none, or once it has
  // been destroyed.
  IKvParamTarget* Param() const;
  // Links the data-access parameter (nullptr drops the link).
  void SetParam(IKvParamTarget* param);

 private:
  void unbind();

  std::weak_ptr<IKvParamTarget* const> param_;
  QPointer<TKvVariable> bound_;
  QVariant value_;
  QString variable_;
  KvDef::TFieldType dataType_ = KvDef::ftUnknown;
  int size_ = 0;
  QString pageParam_;
};

class TKvParams : public TKvDataSetCollection, public IKvParams {
  Q_OBJECT
  Q_INTERFACES(IKvParams)
 public:
  explicit TKvParams(QObject* owner = nullptr);
  TKvParam* Items(int index) const { return static_cast<TKvParam*>(TCollection::Items(index)); }
  TKvParam* Add() { return static_cast<TKvParam*>(TCollection::Add()); }
  // For each query parameter in order, the item of that name (any case)
  // links to it and sets its type, size and value.
  void Bind(const QList<IKvParamTarget*>& params) override;
};

class TKvPageParam : public TKvCollectionItem {
  Q_OBJECT
  KV_PROP(KvDef::TKvParamType, ParamType, "", "")
  KV_PROP(QVariant, Value, "", "")
 public:
  Q_INVOKABLE TKvPageParam() = default;
  KvDef::TKvParamType ParamType() const { return paramType_; }
  void SetParamType(KvDef::TKvParamType value) { paramType_ = value; }
  QVariant Value() const { return value_; }
  void SetValue(const QVariant& value) { value_ = value; }

 private:
  KvDef::TKvParamType paramType_ = KvDef::ptParamIn;
  QVariant value_;
};

class TKvPageParams : public TKvCollection {
  Q_OBJECT
 public:
  explicit TKvPageParams(QObject* owner = nullptr);
  TKvPageParam* Items(int index) const { return static_cast<TKvPageParam*>(TCollection::Items(index)); }
  TKvPageParam* Add() { return static_cast<TKvPageParam*>(TCollection::Add()); }
  // Appends one page parameter per source item with its name, type and value.
  void AppendFrom(const TKvPageParams& source);
};
