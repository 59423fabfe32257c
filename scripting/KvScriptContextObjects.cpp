/*
 * Keeps one process-wide, ordered table of script object names, each with a class name and an
 * optional getter, and copies it onto an engine as objects or nil variables. The getters run while
 * registerOn walks the table, so a getter set afterwards doesn't reach an engine that was already
 * filled.
 */
#include "scripting/KvScriptContextObjects.h"

#include "framework/core/model/TKvStyle.h"
#include "platform/script/KvScriptEngine.h"

#include <QtCore/QVariant>

namespace {

QList<KvScriptContextObjects::Entry>& table() {
  static QList<KvScriptContextObjects::Entry> list = {
      {QStringLiteral("PAGES"), QStringLiteral("TKvUIApp"), {}},
      {QStringLiteral("STYLES"), QStringLiteral("TKvStyleManager"), [] { return static_cast<QObject*>(StyleManager()); }},
      {QStringLiteral("PANELFACTORY"), QStringLiteral("TKvPanelFactory"), {}},
      {QStringLiteral("REPORTMANAGER"), QStringLiteral("TKvReportManager"), {}},
      {QStringLiteral("PROVIDERFACTORY"), QStringLiteral("TKvProviderFactory"), {}},
  };
  return list;
}

}  // namespace

// Names match without regard to case. An unknown name is appended in upper case with class
// TObject, and the empty getter returned then looks the same as that of a known name which had
// none.
KvScriptContextObjects::Getter KvScriptContextObjects::setGetter(const QString& name, Getter getter) {
  for (Entry& e : table()) {
    if (e.name.compare(name, Qt::CaseInsensitive) == 0) {
      Getter previous = std::move(e.getter);
      e.getter = std::move(getter);
      return previous;
    }
  }
  table().append({name.toUpper(), QStringLiteral("TObject"), std::move(getter)});
  return {};
}

QList<KvScriptContextObjects::Entry> KvScriptContextObjects::entries() { return table(); }

void KvScriptContextObjects::registerObject(KvScriptEngine& engine, const QString& name, const QString& className,
                                            QObject* object) {
  // The nil variable still carries className, so the script knows its declared class.
  if (object) engine.addObject(name, object);
  else engine.addVariable(name, className, QVariant::fromValue<QObject*>(nullptr));
}

void KvScriptContextObjects::registerOn(KvScriptEngine& engine) {
  for (const Entry& e : table()) registerObject(engine, e.name, e.className, e.getter ? e.getter() : nullptr);
}
