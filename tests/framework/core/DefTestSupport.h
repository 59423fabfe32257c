/*
 * Lets definition tests put the shared schema into a state, bind definitions to a fake query and
 * feed them variables from a hash. The fake turns calls into lines of text, so comparing its log
 * checks the order of calls as well as their arguments. The guards and the variable source change
 * global state in their constructors and undo it in their destructors, so they must stay alive
 * while the tested calls run.
 */
#pragma once
// Small helpers of the definition tests: schema states for one scope, fake
// bind targets and a variable source.

#include "framework/core/model/IKvBindTargets.h"
#include "framework/core/model/TKvSchema.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

// Can be nested with Loading: the inner guard is destroyed first, so loading ends while designing
// is still on.
struct Designing {
  Designing() { SchemaInstance()->StartDesigning(); }
  ~Designing() { SchemaInstance()->Designed(); }
};

struct Loading {
  Loading() { SchemaInstance()->StartLoading(); }
  ~Loading() { SchemaInstance()->EndLoading(); }
};

// Records what a definition hands to its query.
class FakeQuery : public IKvDataSetBindTarget, public IKvMacroTarget {
 public:
  bool kvQuery = true;
  QStringList log;
  // Keeps the last options whole, because the log notes just that they were set.
  KvBindUpdateOptions update;

  bool IsKvQuery() const override { return kvQuery; }
  bool SetScript(const QString& script) override {
    log << "script:" + script;
    return true;
  }
  void SetUpdateOptions(const KvBindUpdateOptions& o) override {
    update = o;
    log << "update";
  }
  void SetFetchOptions(KvDb::TFDFetchMode m, KvDb::TFDRecordCountMode c) override {
    log << QStringLiteral("fetch:%1:%2").arg(int(m)).arg(int(c));
  }
  void SetCmdExecMode(KvDef::TFDStanAsyncMode m) override { log << QStringLiteral("exec:%1").arg(int(m)); }
  void ClearConstraints() override { log << "clearConstraints"; }
  void SetConstraintsEnabled(bool e) override { log << QStringLiteral("constraintsEnabled:%1").arg(e); }
  // A check time with ordinal 1 gives for example "constraint:C:X > 0:Za mało:1".
  void AddCheckConstraint(const QString& n, const QString& e, const QString& m, KvDb::TFDDatSCheckTime t) override {
    log << QStringLiteral("constraint:%1:%2:%3:%4").arg(n, e, m).arg(int(t));
  }
  void CreateFields(TKvFields*) override { log << "createFields"; }
  void SetIndexFieldNames(const QString& n) override { log << "index:" + n; }
  void ClearAggregates() override { log << "clearAggregates"; }
  void SetAggregatesActive(bool a) override { log << QStringLiteral("aggregatesActive:%1").arg(a); }
  void AddAggregate(const QString& n, const QString& e, int g, const QString& i) override {
    log << QStringLiteral("aggregate:%1:%2:%3:%4").arg(n, e).arg(g).arg(i);
  }
  void ClearMacros() override { log << "clearMacros"; }
  void AddMacro(const QString& n, KvDef::TFDMacroDataType t, const QVariant& v, bool hasValue, bool trusted) override {
    log << QStringLiteral("macro:%1:%2:%3").arg(n).arg(int(t)).arg(hasValue ? v.toString() : QStringLiteral("<none>")) +
               (trusted ? QString() : QStringLiteral(":untrusted"));
  }
};

// Variables by name, installed for one scope.
class FakeVariables : public IKvVariableSource {
 public:
  QHash<QString, QVariant> values;
  QStringList asked;
  // The destructor clears the source and does not put an earlier one back, so keep one instance
  // alive at a time.
  FakeVariables() { KvSetVariableSource(this); }
  ~FakeVariables() override { KvSetVariableSource(nullptr); }
  // The name is noted before the lookup, so asked also holds names that were not found. The match
  // is case-sensitive, and nullopt means missing, which differs from a variable that holds a null
  // value.
  std::optional<QVariant> VariableValue(const QString& name) override {
    asked << name;
    auto it = values.constFind(name);
    if (it == values.constEnd()) return std::nullopt;
    return *it;
  }
};
