/*
 * Lets scripts move through, edit and search a data set and read or write its fields. install
 * registers the members on TDataSet and TField; the helpers action and fieldProperty build the
 * callbacks that differ only in the call they make. At run time a callback casts the instance with
 * ds or fld, converts the arguments and forwards the call. The position and the edit state belong
 * to the data set, so the order in which a script calls these members matters.
 */
#include "scripting/library/members/KvDataSetMembers.h"

#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/script/KvScriptClass.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/library/members/KvMemberArgs.h"

using KvMembers::instanceAs;

namespace {

KvDataSet* ds(QObject* o, const QString& n) { return instanceAs<KvDataSet>(o, n); }
KvField* fld(QObject* o, const QString& n) { return instanceAs<KvField>(o, n); }
// Wraps any object as a QObject pointer. A null pointer gives a valid variant that holds null, not
// an invalid variant.
QVariant obj(QObject* o) { return QVariant::fromValue<QObject*>(o); }

using Action = void (*)(KvDataSet*);

// Registers a procedure without parameters. The action is a plain function pointer, so only a
// lambda without captures fits; it is copied into the callback because the callback runs long
// after this function has returned.
void action(KvScriptClass* c, const char* name, Action a) {
  c->addMethod(QStringLiteral("procedure ") + QLatin1String(name),
               [a](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs&) -> QVariant {
                 a(ds(o, n));
                 return {};
               });
}

// The getter and setter see only the field: the cast through fld is done here at each access. Both
// are template parameters, so every lambda keeps its own type, and both are captured by copy
// because they outlive this call.
template <class Get, class Set>
void fieldProperty(KvScriptClass* c, const char* name, const char* type, Get get, Set set) {
  c->addProperty(
      QLatin1String(name), QLatin1String(type),
      [get](QObject* o, const KvScriptClass*, const QString& n) -> QVariant { return get(fld(o, n)); },
      [set](QObject* o, const KvScriptClass*, const QString& n, const QVariant& v) { set(fld(o, n), v); });
}

}  // namespace

namespace KvDataSetMembers {

void install(KvScriptEngine& e) {
  if (KvScriptClass* c = e.extendClass(QStringLiteral("TDataSet"))) {
    action(c, "Open", [](KvDataSet* d) { d->open(); });
    action(c, "Close", [](KvDataSet* d) { d->close(); });
    action(c, "First", [](KvDataSet* d) { d->first(); });
    action(c, "Last", [](KvDataSet* d) { d->last(); });
    action(c, "Next", [](KvDataSet* d) { d->next(); });
    action(c, "Prior", [](KvDataSet* d) { d->prior(); });
    action(c, "Edit", [](KvDataSet* d) { d->edit(); });
    action(c, "Insert", [](KvDataSet* d) { d->insert(); });
    action(c, "Append", [](KvDataSet* d) { d->append(); });
    action(c, "Post", [](KvDataSet* d) { d->post(); });
    action(c, "Cancel", [](KvDataSet* d) { d->cancel(); });
    // The C++ method has another name because delete is a reserved word.
    action(c, "Delete", [](KvDataSet* d) { d->deleteRecord(); });
    c->addMethod(QStringLiteral("function IsEmpty: Boolean"),
                 [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs&) -> QVariant {
                   return ds(o, n)->isEmpty();
                 });
    c->addMethod(QStringLiteral("function FieldByName(const FieldName: string): TField"),
                 [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                   return obj(ds(o, n)->fieldByName(kvVarToStr(a.value(0))));
                 });
    c->addMethod(QStringLiteral("function FindField(const FieldName: string): TField"),
                 [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                   return obj(ds(o, n)->findField(kvVarToStr(a.value(0))));
                 });
    c->addProperty(QStringLiteral("FieldCount"), QStringLiteral("Integer"),
                   [](QObject* o, const KvScriptClass*, const QString& n) -> QVariant { return ds(o, n)->fieldCount(); })
        .readOnly = true;
    // Valid indexes run from 0 to fieldCount - 1: with 3 fields, 0 to 2 pass, while -1 and 3 raise
    // a script error. The test comes before the call of field, which therefore gets only indexes
    // in range.
    c->addIndexedProperty(
        QStringLiteral("Fields"), QStringLiteral("Integer"), QStringLiteral("TField"),
        [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
          KvDataSet* d = ds(o, n);
          const int i = kvVarToInt(a.value(0));
          if (i < 0 || i >= d->fieldCount())
            throw KvScriptError(QStringLiteral("Indeks pola poza zakresem (%1)").arg(i));
          return obj(d->field(i));
        },
        true);
    c->addMethod(QStringLiteral("function Locate(const KeyFields: string; const KeyValues: Variant; Options: "
                                "TLocateOptions): Boolean"),
                 [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                   // The options arrive as a list of values or as one number. List elements are
                   // combined with OR, each taken as a mask as it stands, so [1, 2] gives 3 and a
                   // repeated element changes nothing. An empty list, Null or an invalid variant
                   // leaves 0, which means no options.
                   quint64 opts = 0;
                   const QVariant v = a.value(2);
                   if (v.typeId() == QMetaType::QVariantList) {
                     for (const QVariant& x : v.toList()) opts |= quint64(kvVarToInt64(x));
                   } else if (v.isValid() && !kvIsNull(v)) {
                     opts = quint64(kvVarToInt64(v));
                   }
                   // The key values stay an unconverted variant, so a single value and a list both
                   // reach locate in the form the script gave.
                   return ds(o, n)->locate(kvVarToStr(a.value(0)), a.value(1), TLocateOptions(opts));
                 });
    c->addMethod(QStringLiteral("function Lookup(const KeyFields: string; const KeyValues: Variant; const "
                                "ResultFields: string): Variant"),
                 [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                   return ds(o, n)->lookup(kvVarToStr(a.value(0)), a.value(1), kvVarToStr(a.value(2)));
                 });
  }
  if (KvScriptClass* c = e.extendClass(QStringLiteral("TField"))) {
    // The typed reads test isNull first and give 0, 0.0 or False for a null field, so scripts can
    // calculate without a test of their own. Reading and writing here go through 64 bits, although
    // the script type is Integer.
    fieldProperty(
        c, "AsInteger", "Integer", [](KvField* f) -> QVariant { return f->isNull() ? 0 : kvVarToInt64(f->value()); },
        [](KvField* f, const QVariant& v) { f->setValue(kvVarToInt64(v)); });
    fieldProperty(
        c, "AsFloat", "Double", [](KvField* f) -> QVariant { return f->isNull() ? 0.0 : kvVarToFloat(f->value()); },
        [](KvField* f, const QVariant& v) { f->setValue(kvVarToFloat(v)); });
    fieldProperty(
        c, "AsBoolean", "Boolean", [](KvField* f) -> QVariant { return !f->isNull() && kvVarToBool(f->value()); },
        [](KvField* f, const QVariant& v) { f->setValue(kvVarToBool(v)); });
    // A null field reads as day number 0.0, still wrapped as a date value and not as a plain
    // number. Writing converts to a day number and back, so whatever form the script passes, the
    // field receives a date variant.
    fieldProperty(
        c, "AsDateTime", "TDateTime",
        [](KvField* f) -> QVariant { return kvVarFromDateTime(f->isNull() ? 0.0 : kvVarToDateTime(f->value())); },
        [](KvField* f, const QVariant& v) { f->setValue(kvVarFromDateTime(kvVarToDateTime(v))); });
    // No replacement for null here: this is the form in which a script can tell a null field from
    // a 0.
    fieldProperty(
        c, "AsVariant", "Variant", [](KvField* f) -> QVariant { return f->value(); },
        [](KvField* f, const QVariant& v) { f->setValue(v); });
    c->addMethod(QStringLiteral("procedure Clear"),
                 [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs&) -> QVariant {
                   fld(o, n)->clear();
                   return {};
                 });
  }
}

}  // namespace KvDataSetMembers
