/*
 * Exposes the data provider to scripts as a thin layer over TKvCustomProvider. Two helpers,
 * readOnly and method, wrap small bodies into engine handlers: the wrapper casts the script's
 * instance and raises the script error for nil or a wrong class, so a body always starts with a
 * usable provider. The bodies then convert the arguments, forward to the provider and pack the
 * result into a QVariant. Objects go back as plain QObject pointers, and procedures return an
 * invalid QVariant.
 */
#include "scripting/library/members/KvProviderMembers.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/script/KvScriptClass.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/library/KvLibraryArgs.h"
#include "scripting/library/members/KvMemberArgs.h"

using KvMembers::instanceAs;

namespace {

// The one cast used by every member here; it throws rather than returning null, so callers need no
// check of their own.
TKvCustomProvider* provider(QObject* o, const QString& n) { return instanceAs<TKvCustomProvider>(o, n); }
// The pointer is stored as QObject* whatever its real class, because a QVariant remembers the
// exact type it was made with and readers ask for QObject*. A null pointer stays a null object.
QVariant obj(QObject* o) { return QVariant::fromValue<QObject*>(o); }

// The getter is a plain function pointer, so only lambdas without captures fit. It is copied into
// the handler, which outlives this call.
void readOnly(KvScriptClass* c, const char* name, const char* type, QVariant (*get)(TKvCustomProvider*)) {
  c->addProperty(QLatin1String(name), QLatin1String(type),
                 [get](QObject* o, const KvScriptClass*, const QString& n) -> QVariant { return get(provider(o, n)); })
      .readOnly = true;
}

// Counterpart of readOnly for calls: the syntax text declares the name, parameters and result, and
// the body gets the cast provider with the raw arguments. A body must read its arguments by the
// same positions as the syntax lists them.
void method(KvScriptClass* c, const char* syntax, QVariant (*body)(TKvCustomProvider*, KvScriptCallArgs&)) {
  c->addMethod(QLatin1String(syntax),
               [body](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 return body(provider(o, n), a);
               });
}

// Brings an array argument to a list. A list passes unchanged, a missing value gives an empty
// list, and a single value becomes a list of one, so 7 turns into [7].
QVariantList valuesOf(const QVariant& v) {
  if (v.typeId() == QMetaType::QVariantList) return v.toList();
  if (!v.isValid()) return {};
  return {v};
}

}  // namespace

namespace KvProviderMembers {

void install(KvScriptEngine& e) {
  KvScriptClass* c = e.extendClass(QStringLiteral("TKvCustomProvider"));
  if (!c) return;
  // The connection only when the provider's data set reads from a database.
  readOnly(c, "Connection", "TFDCustomConnection", [](TKvCustomProvider* p) -> QVariant {
    // The cast serves only as a test: for a data set that is no KvQueryDataSet, or for none at
    // all, the script reads nil even if the provider has a connection.
    return obj(qobject_cast<KvQueryDataSet*>(p->DataSet()) ? p->Connection() : nullptr);
  });
  readOnly(c, "Dataset", "TDataset", [](TKvCustomProvider* p) -> QVariant { return obj(p->DataSet()); });
  readOnly(c, "DatasetName", "string", [](TKvCustomProvider* p) -> QVariant { return p->DataSetName(); });
  // Nothing backs a save point: it reads 0.
  readOnly(c, "SavePoint", "Integer", [](TKvCustomProvider*) -> QVariant { return 0; });
  readOnly(c, "SchemaDataSet", "TKvDataSet", [](TKvCustomProvider* p) -> QVariant { return obj(p->SchemaDataSet()); });

  method(c, "function ApplyUpdates : Integer",
         [](TKvCustomProvider* p, KvScriptCallArgs&) -> QVariant { return p->ApplyUpdates(); });
  method(c, "function CallFunction(const AName: String; const AParams: Variant): Variant;",
         [](TKvCustomProvider* p, KvScriptCallArgs& a) -> QVariant {
           // The name is converted to text, while the parameters go on as the variant they came
           // in, so the provider decides how to read a single value or an array.
           return p->CallFunction(KvLibrary::text(a, 0), a.value(1));
         });
  // A procedure has no result, so the body returns an empty QVariant; the other procedures below
  // do the same.
  method(c, "procedure CancelUpdates", [](TKvCustomProvider* p, KvScriptCallArgs&) -> QVariant {
    p->CancelUpdates();
    return {};
  });
  method(c, "function DetailDatasetsInEditModes: Boolean;",
         [](TKvCustomProvider* p, KvScriptCallArgs&) -> QVariant { return p->DetailDatasetsInEditModes(); });
  method(c, "function DetailDatasetsUpdatesPending: Boolean;",
         [](TKvCustomProvider* p, KvScriptCallArgs&) -> QVariant { return p->DetailDatasetsUpdatesPending(); });
  method(c, "procedure DisableControls", [](TKvCustomProvider* p, KvScriptCallArgs&) -> QVariant {
    p->DisableControls();
    return {};
  });
  method(c, "procedure EnableControls", [](TKvCustomProvider* p, KvScriptCallArgs&) -> QVariant {
    p->EnableControls();
    return {};
  });
  method(c, "function IsActive: Boolean",
         [](TKvCustomProvider* p, KvScriptCallArgs&) -> QVariant { return p->IsActive(); });
  // Of the options only case-insensitive (1) and partial key (2) pass on.
  method(c, "function Locate(const AKeyFields: string; const AKeyValues: Variant; AOptions: TLocateOptions): Boolean",
         [](TKvCustomProvider* p, KvScriptCallArgs& a) -> QVariant {
           // The mask keeps the two lowest bits and drops the rest: a set with bits 7 passes on as
           // 3, and one with only bit 4 passes on as 0, meaning no options. A new option would
           // need the mask widened as well.
           const quint64 options = KvLibrary::setBits(a.value(2)) & 3u;
           return p->Locate(KvLibrary::text(a, 0), a.value(1), TLocateOptions(options));
         });
  method(c, "function Modified: Boolean",
         [](TKvCustomProvider* p, KvScriptCallArgs&) -> QVariant { return p->IsModified(); });
  method(c, "procedure Rebuild", [](TKvCustomProvider* p, KvScriptCallArgs&) -> QVariant {
    p->Rebuild();
    return {};
  });
  method(c, "procedure Refresh", [](TKvCustomProvider* p, KvScriptCallArgs&) -> QVariant {
    p->Refresh();
    return {};
  });
  method(c, "function RefreshRecord : Boolean",
         [](TKvCustomProvider* p, KvScriptCallArgs&) -> QVariant { return p->RefreshRecord(); });
  method(c,
         "procedure RefreshUnknownRecord(const AValues: array of Variant; AReread: Boolean; ASetPos: Boolean); override",
         [](TKvCustomProvider* p, KvScriptCallArgs& a) -> QVariant {
           // Goes through valuesOf, so a script may pass one key value without wrapping it in an
           // array.
           p->RefreshUnknownRecord(valuesOf(a.value(0)), KvLibrary::boolean(a, 1), KvLibrary::boolean(a, 2));
           return {};
         });
  method(c, "procedure RevertRecord;", [](TKvCustomProvider* p, KvScriptCallArgs&) -> QVariant {
    p->RevertRecord();
    return {};
  });
  // The state goes back as its plain number, because the script compares it as an ordinal; the
  // numbering of the C++ enum must therefore agree with TDataSetState in scripts.
  method(c, "function State : TDataSetState",
         [](TKvCustomProvider* p, KvScriptCallArgs&) -> QVariant { return int(p->State()); });
  method(c, "function UndoLastChange(AFollowChange: Boolean): Boolean;",
         [](TKvCustomProvider* p, KvScriptCallArgs& a) -> QVariant {
           return p->UndoLastChange(KvLibrary::boolean(a, 0));
         });
  method(c, "procedure UpdateItems(AUpdateFields : Boolean)", [](TKvCustomProvider* p, KvScriptCallArgs& a) -> QVariant {
    p->UpdateItems(KvLibrary::boolean(a, 0));
    return {};
  });
  method(c, "function UpdatesPending: Boolean",
         [](TKvCustomProvider* p, KvScriptCallArgs&) -> QVariant { return p->UpdatesPending(); });
}

}  // namespace KvProviderMembers
