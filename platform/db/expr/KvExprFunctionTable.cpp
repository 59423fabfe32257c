/*
 * Checks and stores functions under upper-case names for a single compile, without a lock, so
 * registering must not overlap with other use of the same table.
 */
#include "platform/db/expr/KvExprFunctionTable.h"

#include "platform/db/expr/KvExprError.h"

void KvExprFunctionTable::registerFunction(KvExprFunction function) {
  if (function.name.isEmpty() || !function.call)
    throw EKvExprError(QStringLiteral("nieprawidłowa rejestracja funkcji [%1]").arg(function.name));
  for (QChar k : function.argumentKinds)
    if (!QStringView(u"snidb*").contains(k))
      throw EKvExprError(QStringLiteral("nieprawidłowa rejestracja funkcji [%1]").arg(function.name));
  // Taken first, because the next line moves the name away.
  const QString key = function.name.toUpper();
  m_functions.insert(key, std::make_shared<const KvExprFunction>(std::move(function)));
}

std::shared_ptr<const KvExprFunction> KvExprFunctionTable::find(const QString &name) const {
  // An unknown name gives a null pointer.
  return m_functions.value(name.toUpper());
}
