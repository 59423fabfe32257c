/*
 * Binds a few script members to objects of the core layer and to the script string list. install
 * fetches each script class from the engine and adds one member whose callback casts the instance
 * with instanceAs and forwards to the C++ object. Objects go back to the script as QObject
 * pointers inside a variant.
 */
#include "scripting/library/members/KvCoreMembers.h"

#include "framework/core/model/TKvCollection.h"
#include "framework/core/model/TKvCollectionItem.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/core/variables/TKvVariable.h"
#include "platform/base/KvVariant.h"
#include "platform/script/KvScriptClass.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptLists.h"
#include "scripting/TcxStyle.h"
#include "scripting/library/members/KvMemberArgs.h"

using KvMembers::instanceAs;

namespace KvCoreMembers {

// Each class is fetched and tested by itself, so one that the engine does not yield costs only its
// own member.
void install(KvScriptEngine& e) {
  if (KvScriptClass* c = e.extendClass(QStringLiteral("TStringList")))
    c->addMethod(QStringLiteral("procedure Append(const S: string)"),
                 [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                   instanceAs<KvScriptStringList>(o, n)->add(kvVarToStr(a.value(0)));
                   return {};
                 });
  if (KvScriptClass* c = e.extendClass(QStringLiteral("TKvCollection")))
    c->addMethod(QStringLiteral("function FindByName(const AName : string) : TKvCollectionItem"),
                 [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                   // The variant must hold the type QObject*, not the derived pointer type, so the
                   // item is converted before it is wrapped.
                   TKvCollectionItem* item = instanceAs<TKvCollection>(o, n)->FindByName(kvVarToStr(a.value(0)));
                   return QVariant::fromValue<QObject*>(item);
                 });
  if (KvScriptClass* c = e.extendClass(QStringLiteral("TKvVariable")))
    c->addProperty(
        QStringLiteral("Value"), QStringLiteral("Variant"),
        [](QObject* o, const KvScriptClass*, const QString& n) -> QVariant {
          return instanceAs<TKvVariable>(o, n)->Value();
        },
        [](QObject* o, const KvScriptClass*, const QString& n, const QVariant& v) {
          // The value is handed on as the variant it came in, so any conversion is left to
          // SetValue.
          instanceAs<TKvVariable>(o, n)->SetValue(v);
        });
  // The flag covers only the reference: a script cannot assign another Style, but it does get the
  // object itself.
  if (KvScriptClass* c = e.extendClass(QStringLiteral("TKvStyle")))
    c->addProperty(QStringLiteral("Style"), QStringLiteral("TcxStyle"),
                   [](QObject* o, const KvScriptClass*, const QString& n) -> QVariant {
                     return QVariant::fromValue<QObject*>(TcxStyle::of(instanceAs<TKvStyle>(o, n)));
                   })
        .readOnly = true;
}

}  // namespace KvCoreMembers
