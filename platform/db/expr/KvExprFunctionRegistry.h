#pragma once
// Extra functions that expressions may call by name, besides the built-in
// ones: the session registers the current user's id and schema variables
// here. A registration names the function, its argument kinds, its result
// type and whether it is constant per evaluation (called at most once while
// one expression is evaluated, however often the expression names it).
//
// Argument kinds, one character per argument:
//   's' text, 'n' number, 'i' integer, 'd' date/time, 'b' Boolean, '*' any.
// The engine checks the count when it compiles and converts each argument to
// its kind before the call; Null arguments are passed as they are.
//
// A function reports a failure by throwing; EKvExprError (for example
// kvExprRaise("brak zmiennej [%1]"...)) reaches the caller unchanged.

#include "platform/db/expr/KvExprType.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

#include <functional>
#include <memory>
#include <mutex>

struct KvExprFunction {
  QString name;                     // matched without regard to letter case
  QString argumentKinds;            // see above; empty for no arguments
  KvExprType resultType = KvExprType::Unknown;  // Unknown: the value's own type
  bool constantPerEvaluation = false;
  std::function<QVariant(const QVariantList &arguments)> call;
};

class KvExprFunctionRegistry {
public:
  // The registry of the process, consulted by every compile.
  static KvExprFunctionRegistry &instance();

  // Replaces a function of the same name. Raises for an invalid registration
  // (empty name, unknown argument kind, no callable).
  void registerFunction(KvExprFunction function);
  bool unregisterFunction(const QString &name);
  // Shared so that compiled expressions keep a function they use even when
  // it is replaced later.
  std::shared_ptr<const KvExprFunction> find(const QString &name) const;

private:
  mutable std::mutex m_mutex;
  QHash<QString, std::shared_ptr<const KvExprFunction>> m_functions;  // key: upper-case name
};

// Raises an evaluation error with exactly `message` (for a registered
// function's own failures, e.g. "brak zmiennej [%s]").
[[noreturn]] void kvExprRaise(const QString &message);
