/*
 * Separates users of a definition from its concrete classes: they look up items and default
 * statements, or call Bind to transfer a definition onto a query. A Bind gets its target from the
 * caller and pushes data into it, so the definitions need no knowledge of the query class behind
 * it. The marker interfaces carry nothing beyond a destructor and serve for type tests.
 */
#pragma once
// Interfaces of the definition classes, declared beside them. Implementers
// list them in Q_INTERFACES so that qobject_cast asks for them.

#include "framework/core/model/KvDefTypes.h"

#include <QtCore/QList>
#include <QtCore/QObject>

class IKvDataSetBindTarget;
class IKvMacroTarget;
class IKvParamTarget;
class TKvCollectionItem;
class TKvStatement;

class IKvCollection {
 public:
  virtual ~IKvCollection() = default;
  virtual TKvCollectionItem* FindByName(const QString& name) = 0;
  virtual int IndexOf(const TKvCollectionItem* item) const = 0;
  virtual int IndexOf(const QString& name) const = 0;
};

// A marker: the object is an item of a definition list.
class IKvCollectionItem {
 public:
  virtual ~IKvCollectionItem() = default;
};

class IKvDataSet {
 public:
  virtual ~IKvDataSet() = default;
  virtual TKvStatement* FindDefaultStatement(TFDActionRequest request) const = 0;
  // Not const, unlike the Bind of aggregates and macros, so an implementation may change the
  // dataset while binding.
  virtual void Bind(IKvDataSetBindTarget* target, bool recreateFields) = 0;
};

class IKvStatements {
 public:
  virtual ~IKvStatements() = default;
  virtual TKvStatement* FindDefault(TFDActionRequest commandType) const = 0;
};

// A marker: the data dictionary.
class IKvDataDictionary {
 public:
  virtual ~IKvDataDictionary() = default;
};

class IKvAggregates {
 public:
  virtual ~IKvAggregates() = default;
  virtual void Bind(IKvDataSetBindTarget* target) const = 0;
};

class IKvMacros {
 public:
  virtual ~IKvMacros() = default;
  virtual void Bind(IKvMacroTarget* target) const = 0;
};

class IKvParams {
 public:
  virtual ~IKvParams() = default;
  virtual void Bind(const QList<IKvParamTarget*>& params) = 0;
};

// qobject_cast compares these identifier strings, so each interface needs its own; a duplicate
// would let a cast succeed for the wrong type.
Q_DECLARE_INTERFACE(IKvCollection, "{1CEE653B-498E-40A0-B6CE-E31E66EABD4F}")
Q_DECLARE_INTERFACE(IKvCollectionItem, "{E7D69E53-979B-4584-B500-6698E05BEF6C}")
Q_DECLARE_INTERFACE(IKvDataSet, "{290AE95C-E131-43CB-966A-18CB993236F6}")
Q_DECLARE_INTERFACE(IKvStatements, "{F5024D11-D902-440E-B39C-5D3D65856E46}")
Q_DECLARE_INTERFACE(IKvDataDictionary, "{D934DE4C-C1DE-4F94-A168-9DE153287DE4}")
Q_DECLARE_INTERFACE(IKvAggregates, "{F5ABB082-9DA3-4BD9-8770-B28F27454974}")
Q_DECLARE_INTERFACE(IKvMacros, "{54E0D291-65AD-47E7-84C5-69D2C37379A8}")
Q_DECLARE_INTERFACE(IKvParams, "{9A4851C5-9B97-46EE-A7F2-047E6EB2AED3}")
