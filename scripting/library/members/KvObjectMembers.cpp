/*
 * Binds script members of users, collections and the clipboard to the C++ objects behind them.
 * install only registers handlers; the work happens later, when a script call brings in the
 * instance, the member name and the arguments. Each handler first passes the instance through
 * instanceAs, which turns nil or an object of another class into a script error naming the member,
 * then converts the arguments and returns the result as a QVariant. No state is kept here between
 * calls.
 */
#include "scripting/library/members/KvObjectMembers.h"

#include "framework/core/session/TUser.h"
#include "platform/base/KvVariant.h"
#include "platform/base/meta/TCollection.h"
#include "platform/script/KvScriptClass.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/KvClipboard.h"
#include "scripting/library/members/KvMemberArgs.h"

using KvMembers::instanceAs;

namespace {

// Registers one Boolean check that takes a single string. The member pointer is captured by value,
// so it stays valid after this function returns, and the handler applies it to whichever TUser the
// script call names.
void userCheck(KvScriptClass* c, const char* syntax, bool (TUser::*check)(const QString&)) {
  c->addMethod(QLatin1String(syntax),
               [check](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 return (instanceAs<TUser>(o, n)->*check)(kvVarToStr(a.value(0)));
               });
}

void installUser(KvScriptEngine& e) {
  KvScriptClass* c = e.extendClass(QStringLiteral("TUser"));
  // Without a class to extend there is nothing to register on, so the members are skipped without
  // an error; the other installers here do the same.
  if (!c) return;
  // Memberships of groups and roles are not kept: always False.
  c->addMethod(QStringLiteral("function GetGroupMembership(const AGroup : string) : Boolean"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 return instanceAs<TUser>(o, n)->GetGroupMembership(kvVarToStr(a.value(0)));
               });
  c->addMethod(QStringLiteral("function GetRoleMembership(const ARole: string): Boolean"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 return instanceAs<TUser>(o, n)->GetRoleMembership(kvVarToStr(a.value(0)));
               });
  userCheck(c, "function GetPermission(const APermission: string): Boolean", &TUser::GetPermission);
  userCheck(c, "function GetRolePermission(const APermission: string): Boolean", &TUser::GetRolePermission);
  c->addMethod(QStringLiteral("function GetParameterValue(const AParameterName: string): Variant"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 // The parameter's value goes back as the variant TUser returns, with no
                 // conversion to a fixed type.
                 return instanceAs<TUser>(o, n)->GetParameterValue(kvVarToStr(a.value(0)));
               });
}

void installCollection(KvScriptEngine& e) {
  KvScriptClass* c = e.extendClass(QStringLiteral("TCollection"));
  if (!c) return;
  // addProperty returns the new member's definition, and readOnly is set on it right there. No
  // setter is passed, so the flag has to go with the registration.
  c->addProperty(QStringLiteral("Count"), QStringLiteral("Integer"),
                 [](QObject* o, const KvScriptClass*, const QString& n) -> QVariant {
                   return instanceAs<TCollection>(o, n)->Count();
                 })
      .readOnly = true;
  c->addIndexedProperty(
      QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("TCollectionItem"),
      [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
        // The collection's own range error ("Indeks listy poza zakresem").
        return QVariant::fromValue<QObject*>(instanceAs<TCollection>(o, n)->Items(kvVarToInt(a.value(0))));
      },
      true);
  // Makes Items the default property, so a script may write c[0] for c.Items[0]. The name must
  // match the property registered just above.
  c->setDefaultProperty(QStringLiteral("Items"));
}

void installClipboard(KvScriptEngine& e) {
  KvScriptClass* c = e.extendClass(QStringLiteral("TClipboard"));
  if (!c) return;
  c->addMethod(QStringLiteral("function HasFormat(Format: Word): Boolean"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 return instanceAs<TClipboard>(o, n)->HasFormat(kvVarToInt(a.value(0)));
               });
  // Reading and writing both cast the instance anew. A written value goes through kvVarToStr
  // first, so a script may assign a number as well as a string.
  c->addProperty(
      QStringLiteral("AsText"), QStringLiteral("string"),
      [](QObject* o, const KvScriptClass*, const QString& n) -> QVariant { return instanceAs<TClipboard>(o, n)->AsText(); },
      [](QObject* o, const KvScriptClass*, const QString& n, const QVariant& v) {
        instanceAs<TClipboard>(o, n)->SetAsText(kvVarToStr(v));
      });
}

}  // namespace

namespace KvObjectMembers {

// The three installers do not depend on each other: each extends its own class and returns early
// if it gets none, so their order is free.
void install(KvScriptEngine& e) {
  installUser(e);
  installCollection(e);
  installClipboard(e);
}

}  // namespace KvObjectMembers
