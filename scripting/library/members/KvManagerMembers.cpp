/*
 * Lets scripts ask for connection definitions and add new ones at run time. The callbacks reach
 * the connection manager through the TFDManager instance and work on its shared set of
 * definitions, so a definition added here can be found by later lookups. A new definition is
 * filled completely before it is added.
 */
#include "scripting/library/members/KvManagerMembers.h"

#include "framework/core/KvExceptions.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvConnectionDef.h"
#include "platform/db/conn/KvConnectionDefs.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/script/KvScriptClass.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptLists.h"
#include "scripting/TFDManager.h"
#include "scripting/library/members/KvMemberArgs.h"

using KvMembers::instanceAs;

namespace KvManagerMembers {

void install(KvScriptEngine& e) {
  // Both class names get the same two members, and both expect a TFDManager instance. If one class
  // is not found, the other is still served.
  for (const char* cls : {"TFDCustomManager", "TFDManager"}) {
    KvScriptClass* c = e.extendClass(QLatin1String(cls));
    if (!c) continue;
    c->addMethod(QStringLiteral("function IsConnectionDef(const AName: String): Boolean"),
                 [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                   return instanceAs<TFDManager>(o, n)->manager().definitions().isConnectionDef(kvVarToStr(a.value(0)));
                 });
    c->addMethod(QStringLiteral("procedure AddConnectionDef(const AName, ADriver: string; AList: TStrings; "
                                "APersistent: Boolean = False)"),
                 [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                   KvConnectionManager& m = instanceAs<TFDManager>(o, n)->manager();
                   // The name is trimmed before the test, so one made only of blanks is refused
                   // like an empty one.
                   const QString name = kvVarToStr(a.value(0)).trimmed();
                   if (name.isEmpty()) throw EKvException(QStringLiteral("Nie podano nazwy definicji połączenia"));
                   KvConnectionDef def(name);
                   // The list may be nil; the definition then gets only its driver.
                   if (QObject* list = a.object(2)) {
                     auto* strings = instanceAs<KvScriptStringList>(list, n);
                     for (const QString& line : strings->toStringList()) {
                       // Splits at the first equals sign, so "Params=a=b" gives the name Params
                       // and the value "a=b". Lines without the sign (-1) or with nothing before
                       // it (0) are skipped. Only the name is trimmed; blanks in the value stay.
                       const qsizetype eq = line.indexOf(QLatin1Char('='));
                       if (eq > 0) def.setValue(line.left(eq).trimmed(), line.mid(eq + 1));
                     }
                   }
                   // Set after the list, so the driver argument has the last word over a DriverID
                   // line in it, even when the argument is empty.
                   def.setValue(QStringLiteral("DriverID"), kvVarToStr(a.value(1)));
                   // For this run only: the definitions file is not written.
                   m.definitions().add(def);
                   return {};
                 });
  }
}

}  // namespace KvManagerMembers
