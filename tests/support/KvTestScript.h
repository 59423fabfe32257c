#pragma once
// The script of a test's form or data set: records each call and answers
// from the routines the test gives it.
//
// A call is written down as "Name(arg,arg)", each argument through the
// test's argument text (objects by class name unless the test says
// otherwise), or as "Name" alone when the test records names only. FindLocal
// finds the names in `defined` (without case), the routines, or every name
// when the script defines everything. A routine runs on a call and may change
// the by-reference arguments.

#include "framework/core/IKvScriptingProvider.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>

class KvTestScript : public IKvScriptingProvider {
 public:
  using ArgText = std::function<QString(const QVariant&)>;
  using Routine = std::function<void(QVariantList& args)>;

  // An object by its class name; anything else as text.
  static QString ClassName(const QVariant& a) {
    return objectText(a, [](QObject* o) { return QString::fromLatin1(o->metaObject()->className()); });
  }
  // An object by its name; anything else as text.
  static QString ObjectName(const QVariant& a) { return objectText(a, [](QObject* o) { return o->objectName(); }); }
  // An object through `text` ("nil" for none); anything else as text.
  template <class F>
  static QString objectText(const QVariant& a, F&& text) {
    if (a.metaType() != QMetaType::fromType<QObject*>()) return a.toString();
    QObject* o = a.value<QObject*>();
    return o ? text(o) : QStringLiteral("nil");
  }

  // With no argument text the calls are recorded by name alone.
  explicit KvTestScript(ArgText argText = ClassName, bool definesAll = false)
      : argText(std::move(argText)), definesAll(definesAll) {}

  QStringList calls;
  QStringList defined;
  QHash<QString, Routine> routines;
  // Parameters a routine declares (by name as called); others: unknown.
  QHash<QString, int> paramCounts;
  ArgText argText;
  bool definesAll;

  QString Script() const override { return {}; }
  void SetScript(const QString&) override {}
  bool Enabled() const override { return true; }
  void SetEnabled(bool) override {}
  bool FindLocal(const QString& name) const override {
    return definesAll || routines.contains(name) || defined.contains(name, Qt::CaseInsensitive);
  }
  int ParamCount(const QString& name) const override { return paramCounts.value(name, -1); }
  QVariant CallFunction(const QString& name, const QVariant& params, KvScriptCallMode mode) override {
    QVariant copy = params;
    return CallFunction1(name, copy, mode);
  }
  QVariant CallFunction1(const QString& name, QVariant& params, KvScriptCallMode) override {
    QVariantList list = params.typeId() == QMetaType::QVariantList ? params.toList() : QVariantList{};
    if (argText) {
      QStringList args;
      for (const QVariant& a : list) args << argText(a);
      calls << name + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
    } else {
      calls << name;
    }
    if (const auto it = routines.constFind(name); it != routines.cend() && *it) {
      (*it)(list);
      params = list;
    }
    return {};
  }
};
