/*
 * Collects the names an engine knows and narrows them to those matching a typed prefix.
 */
#include "designer/widgets/KvScriptCompletion.h"

#include "platform/script/KvScriptEngine.h"

#include <QtCore/QSet>

#include <algorithm>

QStringList KvScriptCompletionNames(const KvScriptEngine& engine) {
  QStringList out;
  QSet<QString> seen;
  // Names are compared in upper case, so Length and LENGTH count as one. The engine's own items
  // are added first, so its spelling wins over a parent's or the library's.
  auto add = [&](const QString& name) {
    if (name.isEmpty()) return;
    const QString key = name.toUpper();
    if (seen.contains(key)) return;
    seen.insert(key);
    out << name;
  };
  for (const KvScriptEngine* e = &engine; e; e = e->parent())
    for (const KvScriptEngine::ItemInfo& item : e->items()) add(item.name);
  for (const KvScriptEngine::ItemInfo& item : KvScriptEngine::standardLibrary().items()) add(item.name);
  return out;
}

QStringList KvScriptCompletions(const QStringList& names, const QString& prefix) {
  QStringList out;
  for (const QString& name : names)
    if (name.startsWith(prefix, Qt::CaseInsensitive)) out << name;
  // Names equal but for case are ordered by plain comparison, Foo before foo, so the result does
  // not depend on the input order.
  std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
  return out;
}
