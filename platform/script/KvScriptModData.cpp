// Data sets module: TDataSet and TField over the platform's data sets.
//
// Types: TDataSetState (dsInactive ... dsOpening), TUpdateStatus,
// TLocateOptions (loCaseInsensitive, loPartialKey).
// TDataSet (TComponent): the published properties of the data set (Active,
// State, Eof, Bof, RecordCount, RecNo, Filter, Filtered, CanModify, Modified,
// ...) and Open, Close, First, Next, Prior, Last, MoveBy, Edit, Insert, Append,
// Post, Cancel, Delete, Refresh, CheckBrowseMode, IsEmpty, Locate, Lookup,
// FieldByName, FindField, DisableControls, EnableControls, FieldCount,
// Fields[] and FieldValues[] (the default property).
// TField (TComponent): the published properties of the field (FieldName,
// DisplayLabel, Visible, ReadOnly, Required, Value, IsNull, AsString, Text,
// DisplayText, OldValue, NewValue, ...) and AsInteger, AsLargeInt, AsFloat,
// AsCurrency, AsDateTime, AsBoolean, AsVariant, DataSet, Index, Clear.

#include "platform/base/KvDecimal.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptModules.h"

namespace {

using namespace KvScriptModule;

// Turns the bare QObject a script call arrives with into a data set. The second argument is the
// class name as scripts know it, not the C++ one.
KvDataSet* ds(QObject* o) { return self<KvDataSet>(o, "TDataSet"); }
KvField* fld(QObject* o) { return self<KvField>(o, "TField"); }

// Registers a parameterless procedure: "Open" becomes the declaration "procedure Open". The
// callable is captured by value because the handler runs long after installation has returned, and
// the empty QVariant stands for no result.
template <class F>
void action(KvScriptClass* c, const char* name, F f) {
  c->addMethod(QStringLiteral("procedure ") + QLatin1String(name), member([f](QObject* o, KvScriptCallArgs&) {
                 f(ds(o));
                 return QVariant();
               }));
}

// Binds the script class to KvDataSet. Plain commands go through action; members with arguments or
// a result need their own handler to unpack and wrap values. The meta-object passed to addClass
// covers the published properties, so the explicit additions below are for what it does not
// supply.
void installDataSet(KvScriptEngine& e) {
  KvScriptClass* c = e.addClass(QStringLiteral("TDataSet"), QStringLiteral("TComponent"), &KvDataSet::staticMetaObject);
  action(c, "Open", [](KvDataSet* d) { d->open(); });
  action(c, "Close", [](KvDataSet* d) { d->close(); });
  action(c, "First", [](KvDataSet* d) { d->first(); });
  action(c, "Next", [](KvDataSet* d) { d->next(); });
  action(c, "Prior", [](KvDataSet* d) { d->prior(); });
  action(c, "Last", [](KvDataSet* d) { d->last(); });
  action(c, "Edit", [](KvDataSet* d) { d->edit(); });
  action(c, "Insert", [](KvDataSet* d) { d->insert(); });
  action(c, "Append", [](KvDataSet* d) { d->append(); });
  action(c, "Post", [](KvDataSet* d) { d->post(); });
  action(c, "Cancel", [](KvDataSet* d) { d->cancel(); });
  // The C++ method has another name because delete is a reserved word.
  action(c, "Delete", [](KvDataSet* d) { d->deleteRecord(); });
  action(c, "Refresh", [](KvDataSet* d) { d->refresh(); });
  action(c, "CheckBrowseMode", [](KvDataSet* d) { d->checkBrowseMode(); });
  action(c, "DisableControls", [](KvDataSet* d) { d->disableControls(); });
  action(c, "EnableControls", [](KvDataSet* d) { d->enableControls(); });
  c->addMethod(QStringLiteral("function IsEmpty: Boolean"), member([](QObject* o, KvScriptCallArgs&) {
                 return QVariant(ds(o)->isEmpty());
               }));
  // The distance is signed, and the result is whatever moveBy reports, so a script can compare it
  // with the distance it asked for.
  c->addMethod(QStringLiteral("function MoveBy(Distance: Integer): Integer"), member([](QObject* o, KvScriptCallArgs& a) {
                 return QVariant(ds(o)->moveBy(a[0].toInt()));
               }));
  c->addMethod(QStringLiteral("function Locate(const KeyFields: string; const KeyValues: Variant; Options: TLocateOptions): Boolean"),
               member([](QObject* o, KvScriptCallArgs& a) {
                 // The key values stay a variant on their way through, while the option set is
                 // handed over as an integer.
                 return QVariant(ds(o)->locate(a[0].toString(), a[1], a[2].toInt()));
               }));
  c->addMethod(QStringLiteral("function Lookup(const KeyFields: string; const KeyValues: Variant; const ResultFields: string): Variant"),
               member([](QObject* o, KvScriptCallArgs& a) { return ds(o)->lookup(a[0].toString(), a[1], a[2].toString()); }));
  c->addMethod(QStringLiteral("function FieldByName(const FieldName: string): TField"), member([](QObject* o, KvScriptCallArgs& a) {
                 return objectValue(ds(o)->fieldByName(a[0].toString()));
               }));
  c->addMethod(QStringLiteral("function FindField(const FieldName: string): TField"), member([](QObject* o, KvScriptCallArgs& a) {
                 // The pointer is wrapped just as in FieldByName; the two differ solely in the
                 // data set method they call.
                 return objectValue(ds(o)->findField(a[0].toString()));
               }));
  // Has a getter and no setter, so the count follows the data set and cannot be assigned.
  c->addProperty(QStringLiteral("FieldCount"), QStringLiteral("Integer"),
                 [](QObject* o, const KvScriptClass*, const QString&) { return QVariant(ds(o)->fieldCount()); });
  c->addIndexedProperty(QStringLiteral("Fields"), QStringLiteral("Integer"), QStringLiteral("TField"),
                        [](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                          const int i = a[0].toInt();
                          // The bounds are tested here so that a bad index becomes a script error
                          // before field() is called. With three fields, 0 to 2 pass and 3 raises
                          // EListError. The return below relies on KvRt::error not coming back.
                          if (i < 0 || i >= ds(o)->fieldCount())
                            KvRt::error(QStringLiteral("Indeks pola poza zakresem (%1)").arg(i), QStringLiteral("EListError"));
                          return objectValue(ds(o)->field(i));
                        },
                        true);
  // One handler serves both directions. For a write the property name ends in ".SET", a[0] holds
  // the field name and a[1] the new value; for a read just a[0] is used.
  c->addIndexedProperty(QStringLiteral("FieldValues"), QStringLiteral("string"), QStringLiteral("Variant"),
                        [](QObject* o, const KvScriptClass*, const QString& name, KvScriptCallArgs& a) -> QVariant {
                          if (name.endsWith(QLatin1String(".SET"))) {
                            // A write goes to the field object, so assigning 5 to
                            // FieldValues['Qty'] amounts to FieldByName('Qty').Value := 5. The
                            // empty return keeps it from running on into the read.
                            ds(o)->fieldByName(a[0].toString())->setValue(a[1]);
                            return {};
                          }
                          return ds(o)->fieldValues(a[0].toString());
                        });
  // Lets a script write ds['Qty'] for ds.FieldValues['Qty'].
  c->setDefaultProperty(QStringLiteral("FieldValues"));
}

// Registers a readable and writable TField property. The receiver is converted here, so the get
// and set callables work on a KvField directly; get must return a QVariant and set receives the
// script's value unconverted.
template <class Get, class Set>
void typed(KvScriptClass* c, const char* name, const char* type, Get get, Set set) {
  c->addProperty(
      QLatin1String(name), QLatin1String(type), [get](QObject* o, const KvScriptClass*, const QString&) { return get(fld(o)); },
      [set](QObject* o, const KvScriptClass*, const QString&, const QVariant& v) { set(fld(o), v); });
}

// Binds the script class to KvField. The As... properties pair a typed getter with a setter that
// first converts the incoming variant through a kvVarTo... helper, because a script may assign a
// value of another type than the property's.
void installField(KvScriptEngine& e) {
  KvScriptClass* c = e.addClass(QStringLiteral("TField"), QStringLiteral("TComponent"), &KvField::staticMetaObject);
  typed(c, "AsInteger", "Integer", [](KvField* f) { return QVariant(f->asInteger()); },
        [](KvField* f, const QVariant& v) { f->setAsInteger(qint32(kvVarToInt(v))); });
  // Uses the 64-bit conversion and no cast, unlike AsInteger, whose setter narrows to qint32.
  typed(c, "AsLargeInt", "Int64", [](KvField* f) { return QVariant(f->asLargeInt()); },
        [](KvField* f, const QVariant& v) { f->setAsLargeInt(kvVarToInt64(v)); });
  typed(c, "AsFloat", "Double", [](KvField* f) { return QVariant(f->asFloat()); },
        [](KvField* f, const QVariant& v) { f->setAsFloat(kvVarToFloat(v)); });
  // fromValue stores the value under its own currency type, so it is not turned into a double on
  // the way to the script.
  typed(c, "AsCurrency", "Currency", [](KvField* f) { return QVariant::fromValue(f->asCurrency()); },
        [](KvField* f, const QVariant& v) { f->setAsCurrency(kvVarToCurrency(v)); });
  // Dates take the date helpers in both directions; the getter does not build a plain QVariant
  // from the number as AsFloat does.
  typed(c, "AsDateTime", "TDateTime", [](KvField* f) { return kvVarFromDateTime(f->asDateTime()); },
        [](KvField* f, const QVariant& v) { f->setAsDateTime(kvVarToDateTime(v)); });
  typed(c, "AsBoolean", "Boolean", [](KvField* f) { return QVariant(f->asBoolean()); },
        [](KvField* f, const QVariant& v) { f->setAsBoolean(kvVarToBool(v)); });
  // No conversion either way: the field receives the variant exactly as the script supplied it.
  typed(c, "AsVariant", "Variant", [](KvField* f) { return f->asVariant(); },
        [](KvField* f, const QVariant& v) { f->setAsVariant(v); });
  // Read access alone is offered here and for Index, so a script cannot move a field to another
  // data set or position through them.
  c->addProperty(QStringLiteral("DataSet"), QStringLiteral("TDataSet"),
                 [](QObject* o, const KvScriptClass*, const QString&) { return objectValue(fld(o)->dataSet()); });
  c->addProperty(QStringLiteral("Index"), QStringLiteral("Integer"),
                 [](QObject* o, const KvScriptClass*, const QString&) { return QVariant(fld(o)->index()); });
  c->addMethod(QStringLiteral("procedure Clear"), member([](QObject* o, KvScriptCallArgs&) {
                 fld(o)->clear();
                 return QVariant();
               }));
}

}  // namespace

void kvInstallDataModule(KvScriptEngine& e) {
  // Just names are passed, so a state's number comes from its place in the list: dsInactive is
  // first, dsEdit third. Inserting or reordering names would shift the numbers against the C++
  // side.
  e.addEnum(QStringLiteral("TDataSetState"),
            QStringLiteral("dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue, "
                           "dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening"));
  e.addEnum(QStringLiteral("TUpdateStatus"), QStringLiteral("usUnmodified, usModified, usInserted, usDeleted"));
  e.addSet(QStringLiteral("TLocateOptions"), QStringLiteral("loCaseInsensitive, loPartialKey"));
  // The enumerations and the option set are registered ahead of the classes that use them.
  // TDataSet and TField name each other in their declarations, so whichever is installed first
  // mentions a class not yet added.
  installDataSet(e);
  installField(e);
}
