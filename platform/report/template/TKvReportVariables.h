#pragma once
// Report variables in categories: an entry whose name begins with a blank is
// a category (" Custom"); the variables after it belong to it. A variable has
// either an expression (evaluated by the engine) or a value set from outside,
// which is used as it is, never parsed.

#include "platform/base/meta/KvMeta.h"
#include "platform/base/meta/TCollection.h"

#include <QtCore/QVariant>

class TKvReportVariable : public TCollectionItem {
  Q_OBJECT
  KV_PROP(QString, Expression, "", "")
  KV_PROP(QString, Name, "", "")
  KV_PROP(QVariant, Value, "", "")
 public:
  Q_INVOKABLE TKvReportVariable() = default;
  QString Expression() const { return expression_; }
  void SetExpression(const QString& v) { expression_ = v; }
  QString Name() const { return name_; }
  void SetName(const QString& v) { name_ = v; }
  QVariant Value() const { return value_; }
  void SetValue(const QVariant& v) { value_ = v; }
  bool IsCategory() const { return name_.startsWith(QLatin1Char(' ')); }
  void Assign(const QObject* source) override;

 private:
  QString expression_, name_;
  QVariant value_;
};

class TKvReportVariables : public TCollection {
  Q_OBJECT
 public:
  explicit TKvReportVariables(QObject* owner = nullptr);
  TKvReportVariable* Variable(int index) const { return static_cast<TKvReportVariable*>(Items(index)); }
  // Index of the entry of that name (case-insensitive), -1 when none.
  int IndexOf(const QString& name) const;
  // Adds the variable at the end of the category (created when missing), or
  // sets the value of an existing variable of that name.
  TKvReportVariable* AddVariable(const QString& category, const QString& name, const QVariant& value);
  // Sets the value of the variable (added to no category when missing).
  void SetValue(const QString& name, const QVariant& value);
  QVariant ValueOf(const QString& name) const;
};
