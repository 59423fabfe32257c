/*
 * Registers the script functions that reach queries, variables, styles, datasets and providers.
 * Each handler reads its arguments by position, calls the framework or the IKvScriptDataAccess
 * instance, and returns a value or an object reference. Queries and local table connections made
 * here are adopted by the engine, while datasets, providers and styles that are looked up are
 * returned without adoption. The access instance is fetched at every call and may be null, which
 * each handler treats in its own way.
 */
#include "scripting/library/KvDataFunctions.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/core/routines/KvUtils.h"
#include "framework/core/variables/KvVariableRoutines.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/IKvScriptDataAccess.h"
#include "scripting/TcxStyle.h"
#include "scripting/library/KvLibraryArgs.h"

using namespace KvLibrary;

namespace {

// A null pointer still gives a valid QVariant that holds a null QObject*, so scripts receive nil
// and not an unassigned value.
QVariant objectValue(QObject* o) { return QVariant::fromValue<QObject*>(o); }

// Shared by GetTable, GetTable2 and GetTable3: argument 0 is the SQL and argument 1 the
// parameters, passed on as one variant. The unique_ptr holds the query until adopt takes it over.
QVariant table(KvScriptCallArgs& a, TFDStanAsyncMode mode, const QString& connectionDefName) {
  std::unique_ptr<KvQueryDataSet> q = GetTable(text(a, 0), a.value(1), mode, connectionDefName);
  // The script owns the query; a forgotten one goes with its engine.
  return a.adopt(q.release());
}

// Gives error messages a name for any object: "nil" for null, the class name when the object name
// is empty, otherwise the object name.
QString nameOf(QObject* o) {
  if (!o) return QStringLiteral("nil");
  return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

}  // namespace

namespace KvDataFunctions {

void install(KvScriptEngine& e) {
  const QString none;
  addFunction(e,
              QStringLiteral("function AcquireConnection(const AName, ADataBase : string; const ATableType : string = "
                             "'NTX'; const ACharacterSet : string = ') : TFDCustomConnection; overload"),
              none, [](KvScriptCallArgs& a) -> QVariant {
                IKvScriptDataAccess* access = IKvScriptDataAccess::instance();
                // The next statement dereferences access, so this call must leave the handler by
                // raising.
                if (!access) RaiseKvError(QStringLiteral("Nieobsługiwany sterownik tabel lokalnych [%s]"), {text(a, 2)});
                return a.adopt(access->createLocalTableConnection(text(a, 0), text(a, 1), text(a, 2)));
              });
  addFunction(e, QStringLiteral("function GetDetailDataset(const ADataset : TDataset; const ADetailDatasetName : string) : TDataSet"),
              none, [](KvScriptCallArgs& a) -> QVariant {
                QObject* ds = a.object(0);
                const QString name = text(a, 1);
                // A nil dataset or an empty name is answered with nil. Only a real request that
                // finds nothing raises the error below.
                if (!ds || name.isEmpty()) return objectValue(nullptr);
                IKvScriptDataAccess* access = IKvScriptDataAccess::instance();
                // Without an access instance the detail stays null and ends in the same error as
                // an unknown name.
                QObject* detail = access ? access->detailDataset(ds, name) : nullptr;
                if (!detail) RaiseKvError(QStringLiteral("Nie znaleziono podrzędnego źródła danych [%s]"), {name});
                return objectValue(detail);
              });
  addFunction(e, QStringLiteral("function GetMasterDataset(const ADataset : TDataset) : TDataSet"), none,
              [](KvScriptCallArgs& a) -> QVariant {
                QObject* ds = a.object(0);
                IKvScriptDataAccess* access = IKvScriptDataAccess::instance();
                // Unlike GetDetailDataset, a nil dataset is an error here: it leaves master null,
                // just as a missing access instance or a dataset without a master does.
                QObject* master = ds && access ? access->masterDataset(ds) : nullptr;
                if (!master) throw EKvError(QStringLiteral("Nie znaleziono nadrzędnego źródła danych"));
                return objectValue(master);
              });
  addFunction(e, QStringLiteral("function GetVariable(const AVariable: string): Variant"), none,
              [](KvScriptCallArgs& a) -> QVariant { return GetVariableValue(text(a, 0)); });
  addFunction(e, QStringLiteral("function GetTable(const ASQL : string; const AParams : Variant) : TDataSet"), none,
              [](KvScriptCallArgs& a) -> QVariant { return table(a, amBlocking, {}); });
  addFunction(e, QStringLiteral("procedure ExecSQL(const ASQL : string; const Params : array of Variant)"), none,
              [](KvScriptCallArgs& a) -> QVariant {
                // The open array arrives as a single variant in argument 1 and is handed over
                // whole.
                ExecSQL(text(a, 0), a.value(1));
                return {};
              });
  addFunction(e,
              QStringLiteral("function GetTable2(const ASQL : string; const AParams : Variant; ACmdExecMode : "
                             "TFDStanAsyncMode) : TDataSet"),
              none, [](KvScriptCallArgs& a) -> QVariant {
                const qint64 mode = integer(a, 2);
                // Scripts pass the mode as a plain integer, so the range is checked before the
                // cast to the enum. Both limits, amBlocking and amAsync, are accepted.
                if (mode < amBlocking || mode > amAsync)
                  RaiseKvError(QStringLiteral("Błędny tryb wykonania polecenia [%d]"), {mode});
                return table(a, TFDStanAsyncMode(mode), {});
              });
  addFunction(e,
              QStringLiteral("function GetTable3(const ASQL : string; const AParams : Variant; const "
                             "AConnectionDefName : string) : TDataSet"),
              none, [](KvScriptCallArgs& a) -> QVariant {
                const QString def = text(a, 2);
                // The other two table functions pass an empty definition name, so an empty one is
                // refused here instead of behaving like GetTable.
                if (def.isEmpty()) throw EKvException(QStringLiteral("Nie podano nazwy definicji połączenia"));
                return table(a, amBlocking, def);
              });
  addFunction(e, QStringLiteral("procedure SetVariable(const AVariable : string; const AValue : Variant)"), none,
              [](KvScriptCallArgs& a) -> QVariant {
                SetVariableValue(text(a, 0), a.value(1));
                return {};
              });
  addFunction(e, QStringLiteral("function GetStyle(AStyleName : string) : TcxStyle"), none,
              [](KvScriptCallArgs& a) -> QVariant {
                TKvStyleManager* manager = StyleManager();
                const QString name = text(a, 0);
                TKvStyle* style = nullptr;
                // A missing manager, a missing style list, an empty name, an unknown name and an
                // item of another class all leave style null. TcxStyle::of turns that into nil, so
                // the script has to test the result.
                if (manager && manager->Styles() && !name.isEmpty())
                  style = qobject_cast<TKvStyle*>(manager->Styles()->FindByName(name));
                return objectValue(TcxStyle::of(style));
              });
}

// Registered apart from install, which does not call this function; an engine that needs both
// groups needs both calls.
void installProviders(KvScriptEngine& e) {
  const QString none;
  addFunction(e, QStringLiteral("function GetProvider(const AGUID : string) : TKvCustomProvider"), none,
              [](KvScriptCallArgs& a) -> QVariant {
                // nil when no provider of that definition is open.
                IKvScriptDataAccess* access = IKvScriptDataAccess::instance();
                // A missing access instance also gives nil, so this lookup itself raises no error
                // for an absent provider, while the two below do.
                return objectValue(access ? access->providerByGUID(text(a, 0)) : nullptr);
              });
  addFunction(e, QStringLiteral("function GetProviderByName(const AName : string) : TKvCustomProvider"), none,
              [](KvScriptCallArgs& a) -> QVariant {
                const QString name = text(a, 0);
                IKvScriptDataAccess* access = IKvScriptDataAccess::instance();
                QObject* p = access ? access->providerByName(name) : nullptr;
                // The name is required to exist, so scripts may use the result without a nil test.
                if (!p) RaiseKvError(QStringLiteral("Nie znaleziono Providera [%s]"), {name});
                return objectValue(p);
              });
  addFunction(e, QStringLiteral("function GetProviderByDataSet(const ADataSet : TObject) : TKvCustomProvider"), none,
              [](KvScriptCallArgs& a) -> QVariant {
                QObject* ds = a.object(0);
                IKvScriptDataAccess* access = IKvScriptDataAccess::instance();
                // The dataset is tested first, so a nil argument never reaches the lookup. It is
                // then reported as [nil] through nameOf.
                QObject* p = ds && access ? access->providerByDataSet(ds) : nullptr;
                if (!p) RaiseKvError(QStringLiteral("Nie znaleziono Providera [%s]"), {nameOf(ds)});
                return objectValue(p);
              });
}

}  // namespace KvDataFunctions
