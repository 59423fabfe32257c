/*
 * Holds the process-wide functions in a hash keyed by upper-case name, with a mutex around each
 * access to it. A registration is checked in full before the hash is touched, so a rejected one
 * leaves the earlier function in place.
 */
#include "platform/db/expr/KvExprFunctionRegistry.h"

#include "platform/db/expr/KvExprError.h"

KvExprFunctionRegistry &KvExprFunctionRegistry::instance() {
  static KvExprFunctionRegistry registry;
  return registry;
}

void KvExprFunctionRegistry::registerFunction(KvExprFunction function) {
  if (function.name.trimmed().isEmpty())
    throw EKvExprError(QStringLiteral("Funkcja wyrażeń bez nazwy"));
  if (!function.call)
    throw EKvExprError(QStringLiteral("Funkcja wyrażeń [%1] bez implementacji").arg(function.name));
  for (const QChar c : function.argumentKinds) {
    if (!QStringView(u"snidb*").contains(c))
      throw EKvExprError(
          QStringLiteral("Nieznany rodzaj argumentu '%1' funkcji [%2]").arg(c).arg(function.name));
  }
  // The key has to be taken before the next statement moves the function away, name included.
  const QString key = function.name.trimmed().toUpper();
  auto shared = std::make_shared<const KvExprFunction>(std::move(function));
  std::lock_guard lock(m_mutex);
  m_functions.insert(key, std::move(shared));
}

bool KvExprFunctionRegistry::unregisterFunction(const QString &name) {
  std::lock_guard lock(m_mutex);
  return m_functions.remove(name.trimmed().toUpper()) > 0;
}

std::shared_ptr<const KvExprFunction> KvExprFunctionRegistry::find(const QString &name) const {
  std::lock_guard lock(m_mutex);
  // An unknown name gives a null pointer. The returned copy shares ownership, so it outlives a
  // later replacement.
  return m_functions.value(name.toUpper());
}

void kvExprRaise(const QString &message) {
  throw EKvExprError(message);
}
