/*
 * Changes an engine's name tables from the host side: one function swaps the alias map, the other
 * puts an object under a registered or new name.
 */
#include "platform/script/KvScriptHostTools.h"

#include "platform/script/KvScriptCore.h"

void kvScriptSetIdentifierAliases(KvScriptEngine& engine, const QList<QPair<QString, QString>>& aliases) {
  QHash<QString, QString>& map = engine.data().identifierAliases;
  map.clear();
  // Keys are upper case for matching without case; of repeated aliases the last wins.
  for (const auto& a : aliases) map.insert(a.first.toUpper(), a.second);
}

bool kvScriptReplaceObject(KvScriptEngine& engine, const QString& name, QObject* object) {
  KvScriptEngineData& d = engine.data();
  KvItemP item = d.registered.find(name.toUpper());
  if (!item) {
    engine.addObject(name, object);
    return true;
  }
  const bool holdsValue =
      item->cell && (item->kind == KvScriptEngine::ItemKind::Object || item->kind == KvScriptEngine::ItemKind::Variable);
  if (!holdsValue) return false;
  item->cell->v = KvScriptValue::fromObject(object);
  // With a null object the cell keeps its previous type.
  if (object) {
    KvScriptCtx ctx;
    ctx.data = engine.sharedData();
    if (auto c = ctx.classOf(object)) item->cell->type = KvTypes::objectOf(c->name());
  }
  return true;
}
