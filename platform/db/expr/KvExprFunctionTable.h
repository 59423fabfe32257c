#pragma once
// Functions and aggregates that one compile may use besides the built-in and
// process-wide ones (KvExprOptions): a report's own functions stay out of
// dataset filters, and a report's running totals are its own.

#include "platform/db/expr/KvExprFunctionRegistry.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class KvExprFunctionTable {
public:
  // Replaces a function of the same name; raises as the registry does.
  void registerFunction(KvExprFunction function);
  std::shared_ptr<const KvExprFunction> find(const QString &name) const;

private:
  QHash<QString, std::shared_ptr<const KvExprFunction>> m_functions;  // key: upper-case name
};

// An aggregate call handed to the compile's hook instead of being built as an
// aggregate over rows: SUM(argument [, extra...]). The argument is the text
// between the parenthesis and the first comma at its level ("*" for
// COUNT(*)); extra arguments are taken as written (names or texts).
struct KvExprAggregateCall {
  QString function;  // upper case
  QString argument;
  QStringList extra;
  int position = 0;
};
// Returns the field index whose value stands for the call.
using KvExprAggregateHook = std::function<int(const KvExprAggregateCall &)>;
