#pragma once
// A scripting provider that records every call and answers from a table; it
// is installed as the dataset factory for one scope.

#include "framework/core/IKvScriptingProvider.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <functional>

class FakeScripting : public IKvScriptingProvider {
 public:
  QString script;
  bool enabled = true;
  QSet<QString> routines;  // upper-case names the script defines
  QStringList calls;       // "Name" or "Name!" (veto mode)
  QList<QVariant> args;
  // Per routine: what it does with the by-reference arguments.
  QHash<QString, std::function<void(QVariantList&)>> bodies;

  QString Script() const override { return script; }
  void SetScript(const QString& s) override {
    script = s;
    calls << QStringLiteral("SetScript");
  }
  bool Enabled() const override { return enabled; }
  void SetEnabled(bool e) override { enabled = e; }
  bool FindLocal(const QString& name) const override { return routines.contains(name.toUpper()); }
  QVariant CallFunction(const QString& name, const QVariant& params, KvScriptCallMode mode) override {
    QVariant p = params;
    return CallFunction1(name, p, mode);
  }
  QVariant CallFunction1(const QString& name, QVariant& params, KvScriptCallMode mode) override {
    calls << name + (mode == KvScriptCallMode::Veto ? QStringLiteral("!") : QString());
    args << params;
    if (!FindLocal(name)) return {};
    auto it = bodies.find(name.toUpper());
    if (it != bodies.end()) {
      QVariantList list = params.toList();
      (*it)(list);
      params = list;
    }
    return {};
  }
};

// Installs a factory that hands out FakeScripting providers; `last` is the
// newest one made.
class ScopedFakeScripting {
 public:
  ScopedFakeScripting() {
    m_previous = KvSetDatasetScriptingProviderFactory([this](QObject*) {
      auto p = std::make_unique<FakeScripting>();
      p->routines = routines;
      p->bodies = bodies;
      last = p.get();
      return p;
    });
  }
  ~ScopedFakeScripting() { KvSetDatasetScriptingProviderFactory(m_previous); }
  QSet<QString> routines;
  QHash<QString, std::function<void(QVariantList&)>> bodies;
  FakeScripting* last = nullptr;

 private:
  KvScriptingProviderFactory m_previous;
};
