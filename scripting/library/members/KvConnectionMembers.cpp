/*
 * Gives scripts the SQL, transaction and connection-string members of TFDCustomConnection. install
 * registers each member as a callback without captures; when a script uses it, the callback turns
 * the plain QObject instance into a KvConnection through conn, converts the script values and
 * forwards the call. Array arguments pass through listOf and typesOf on the way. No state is kept
 * here between calls, so what a transaction or a connection setting does lies wholly with the
 * connection object.
 */
#include "scripting/library/members/KvConnectionMembers.h"

#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/script/KvScriptClass.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/library/members/KvMemberArgs.h"

using KvMembers::instanceAs;

namespace {

// Lets a script pass an array or one bare value: a list goes through as it is, the value 5 becomes
// {5}, and an invalid variant becomes an empty list. A valid variant that is null still counts as
// one element, so a Null parameter keeps its place.
QVariantList listOf(const QVariant& v) {
  if (v.typeId() == QMetaType::QVariantList) return v.toList();
  if (!v.isValid()) return {};
  return {v};
}

// Uses listOf, so a single type works like an array of one. Order and number of entries are kept,
// so each type stays at the position the script gave it.
QList<int> typesOf(const QVariant& v) {
  QList<int> out;
  for (const QVariant& t : listOf(v)) out << kvVarToInt(t);
  return out;
}

// The callbacks use the result at once without a null test, so a wrong instance has to be dealt
// with inside instanceAs.
KvConnection* conn(QObject* instance, const QString& name) { return instanceAs<KvConnection>(instance, name); }

}  // namespace

namespace KvConnectionMembers {

void install(KvScriptEngine& e) {
  KvScriptClass* c = e.extendClass(QStringLiteral("TFDCustomConnection"));
  // If the engine yields no such class, install ends quietly and none of the members exist.
  if (!c) return;
  c->addProperty(
      QStringLiteral("ConnectionString"), QStringLiteral("string"),
      // The text read never holds a password.
      [](QObject* o, const KvScriptClass*, const QString& n) -> QVariant { return conn(o, n)->connectionString(); },
      [](QObject* o, const KvScriptClass*, const QString& n, const QVariant& v) {
        conn(o, n)->setConnectionString(kvVarToStr(v));
      });
  // No setter is given; the flag is set on the property object that addProperty returns.
  c->addProperty(QStringLiteral("ConnectionDefName"), QStringLiteral("string"),
                 [](QObject* o, const KvScriptClass*, const QString& n) -> QVariant {
                   return conn(o, n)->connectionDefName();
                 })
      .readOnly = true;
  // The C++ overloads of execSQL appear in scripts under separate names: ExecSQL, ExecSQL2 with
  // parameters, ExecSQL3 with parameters and types. ExecSQLScalar follows the same pattern.
  c->addMethod(QStringLiteral("function ExecSQL(const ASQL : String) : LongInt"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 return conn(o, n)->execSQL(kvVarToStr(a.value(0)));
               });
  c->addMethod(QStringLiteral("function ExecSQL2(const ASQL : String; const AParams: array of Variant) : LongInt"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 return conn(o, n)->execSQL(kvVarToStr(a.value(0)), listOf(a.value(1)));
               });
  c->addMethod(QStringLiteral("function ExecSQL3(const ASQL : String; const AParams: array of Variant; const ATypes: "
                              "array of TFieldType) : LongInt"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 return conn(o, n)->execSQL(kvVarToStr(a.value(0)), listOf(a.value(1)), typesOf(a.value(2)));
               });
  c->addMethod(QStringLiteral("function ExecSQLScalar(const ASQL : String) : Variant"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 return conn(o, n)->execSQLScalar(kvVarToStr(a.value(0)));
               });
  c->addMethod(QStringLiteral("function ExecSQLScalar2(const ASQL : String; const AParams: array of Variant) : Variant"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 return conn(o, n)->execSQLScalar(kvVarToStr(a.value(0)), listOf(a.value(1)));
               });
  c->addMethod(QStringLiteral("function ExecSQLScalar3(const ASQL : String; const AParams: array of Variant; const "
                              "ATypes: array of TFieldType) : Variant"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 return conn(o, n)->execSQLScalar(kvVarToStr(a.value(0)), listOf(a.value(1)), typesOf(a.value(2)));
               });
  // A procedure has no result, so its callback returns an invalid variant.
  c->addMethod(QStringLiteral("procedure StartTransaction"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs&) -> QVariant {
                 conn(o, n)->startTransaction();
                 return {};
               });
  c->addMethod(QStringLiteral("procedure Commit"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs&) -> QVariant {
                 conn(o, n)->commit();
                 return {};
               });
  c->addMethod(QStringLiteral("procedure Rollback"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs&) -> QVariant {
                 conn(o, n)->rollback();
                 return {};
               });
}

}  // namespace KvConnectionMembers
