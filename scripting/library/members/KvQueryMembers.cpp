/*
 * Gives scripts the query classes: parameters, data sets, queries, data sources and the schema
 * adapter. A script edits a query's statement as a list of lines that lives beside the query, so
 * members that depend on the statement first call KvQuerySqlLines::push and only then look up
 * parameters, open or execute. Parameters reach the script as TFDParam objects, which find the
 * real KvParam again on each use. Instances are cast at call time, and nil or a wrong class ends
 * in a script error.
 */
#include "scripting/library/members/KvQueryMembers.h"

#include "framework/core/query/TKvCustomQuery.h"
#include "platform/base/KvDateTime.h"
#include "platform/base/KvDecimal.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvParam.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/db/update/KvSchemaAdapter.h"
#include "platform/db/update/KvTableAdapter.h"
#include "platform/script/KvScriptClass.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/library/members/KvMemberArgs.h"
#include "platform/script/KvScriptLists.h"
#include "scripting/library/members/KvQuerySqlLines.h"
#include "scripting/library/members/TFDParam.h"

using KvMembers::instanceAs;

namespace {

QVariant obj(QObject* o) { return QVariant::fromValue<QObject*>(o); }
// Raises a script error unless the instance is a KvQueryDataSet, so the members using it never see
// null.
KvQueryDataSet* query(QObject* o, const QString& n) { return instanceAs<KvQueryDataSet>(o, n); }
// Goes through TFDParam::param, which pushes edited SQL lines and looks the parameter up by name.
// The reference is meant for immediate use only, since a change of the statement can remove the
// parameter behind it.
KvParam& param(QObject* o, const QString& n) { return instanceAs<TFDParam>(o, n)->param(); }

void installParam(KvScriptEngine& e) {
  KvScriptClass* c = e.extendClass(QStringLiteral("TFDParam"));
  if (!c) return;
  c->addMethod(QStringLiteral("procedure Clear"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs&) -> QVariant {
                 param(o, n).clear();
                 return {};
               });
  // Registers one readable and writable property from two plain functions. The class pointer is
  // needed only while registering; the handlers capture just the get or set function and resolve
  // the parameter at each access, so they never hold on to a KvParam.
  auto prop = [c](const char* name, const char* type, QVariant (*get)(const KvParam&),
                  void (*set)(KvParam&, const QVariant&)) {
    c->addProperty(
        QLatin1String(name), QLatin1String(type),
        [get](QObject* o, const KvScriptClass*, const QString& n) -> QVariant { return get(param(o, n)); },
        [set](QObject* o, const KvScriptClass*, const QString& n, const QVariant& v) { set(param(o, n), v); });
  };
  prop("AsBoolean", "Boolean", [](const KvParam& p) -> QVariant { return p.asBoolean(); },
       [](KvParam& p, const QVariant& v) { p.setAsBoolean(kvVarToBool(v)); });
  prop("AsCurrency", "Currency", [](const KvParam& p) -> QVariant { return QVariant::fromValue(p.asCurrency()); },
       [](KvParam& p, const QVariant& v) { p.setAsCurrency(kvVarToCurrency(v)); });
  // A Null parameter reads as 0.0, decided before the Qt value is asked for, because a missing Qt
  // date has no meaningful number to convert. AsDate and AsTime below follow the same rule. A
  // script that must tell Null from a real zero has to read IsNull.
  prop("AsDateTime", "TDateTime",
       [](const KvParam& p) -> QVariant { return kvVarFromDateTime(p.isNull() ? 0.0 : kvDateTimeFromQt(p.asDateTime())); },
       [](KvParam& p, const QVariant& v) { p.setAsDateTime(kvDateTimeToQt(kvVarToDateTime(v))); });
  prop("AsFloat", "Double", [](const KvParam& p) -> QVariant { return p.asFloat(); },
       [](KvParam& p, const QVariant& v) { p.setAsFloat(kvVarToFloat(v)); });
  prop("AsInteger", "Integer", [](const KvParam& p) -> QVariant { return p.asInteger(); },
       [](KvParam& p, const QVariant& v) { p.setAsInteger(kvVarToInt(v)); });
  prop("AsDate", "TDate",
       [](const KvParam& p) -> QVariant { return kvVarFromDateTime(p.isNull() ? 0.0 : kvDateFromQt(p.asDate())); },
       [](KvParam& p, const QVariant& v) { p.setAsDate(kvDateOf(kvVarToDateTime(v))); });
  prop("AsTime", "TTime",
       [](const KvParam& p) -> QVariant { return kvVarFromDateTime(p.isNull() ? 0.0 : kvTimeFromQt(p.asTime())); },
       [](KvParam& p, const QVariant& v) { p.setAsTime(kvTimeOf(kvVarToDateTime(v))); });
  prop("AsString", "String", [](const KvParam& p) -> QVariant { return p.asString(); },
       [](KvParam& p, const QVariant& v) { p.setAsString(kvVarToStr(v)); });
  prop("Bound", "Boolean", [](const KvParam& p) -> QVariant { return p.bound(); },
       [](KvParam& p, const QVariant& v) { p.setBound(kvVarToBool(v)); });
  // Whether the value is Null; a write is refused rather than ignored.
  c->addProperty(QStringLiteral("IsNull"), QStringLiteral("Boolean"),
                 [](QObject* o, const KvScriptClass*, const QString& n) -> QVariant { return param(o, n).isNull(); })
      .readOnly = true;
  prop("Text", "String", [](const KvParam& p) -> QVariant { return p.text(); },
       [](KvParam& p, const QVariant& v) { p.setText(kvVarToStr(v)); });
  // The only setter here that passes the script's variant on without converting it to a fixed type
  // first.
  prop("Value", "Variant", [](const KvParam& p) -> QVariant { return p.value(); },
       [](KvParam& p, const QVariant& v) { p.setValue(v); });
  c->addProperty(QStringLiteral("Name"), QStringLiteral("String"),
                 [](QObject* o, const KvScriptClass*, const QString& n) -> QVariant { return param(o, n).name(); })
      .readOnly = true;
}

void installFDDataSet(KvScriptEngine& e) {
  KvScriptClass* c = e.extendClass(QStringLiteral("TFDDataSet"));
  if (!c) return;
  c->addMethod(QStringLiteral("function ADParamByName(const AValue: string): TFDParam"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 KvQueryDataSet* q = query(o, n);
                 // The lines must reach the query before the lookup. If a script has just added a
                 // line with :id, the query learns of that parameter only from the pushed text,
                 // and without the push the lookup would work on the old statement.
                 KvQuerySqlLines::push(q);
                 return obj(TFDParam::of(q, kvVarToStr(a.value(0))));
               });
  c->addMethod(QStringLiteral("procedure EmptyDataSet"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs&) -> QVariant {
                 // Asks for a KvDataSet only, not a query, so data sets that have no statement can
                 // be emptied too. RefreshRecord and MasterSource are equally wide.
                 instanceAs<KvDataSet>(o, n)->emptyDataSet();
                 return {};
               });
  c->addMethod(QStringLiteral("function RefreshRecord(AClearRow : Boolean) : Boolean"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 const QVariant clear = a.value(0);
                 // An omitted argument arrives as an invalid variant and counts as True. So
                 // RefreshRecord and RefreshRecord(True) act alike, and only a value that converts
                 // to False keeps the row from being cleared.
                 return instanceAs<KvDataSet>(o, n)->refreshRecord(!clear.isValid() || kvVarToBool(clear));
               });
  c->addProperty(QStringLiteral("MasterSource"), QStringLiteral("TDataSource"),
                 [](QObject* o, const KvScriptClass*, const QString& n) -> QVariant {
                   // Only a TKvCustomQuery with an update adapter can have a master source here.
                   // Any other data set reads nil, which is no error; an instance that is no data
                   // set at all still raises one.
                   auto* q = qobject_cast<TKvCustomQuery*>(instanceAs<KvDataSet>(o, n));
                   return obj(q && q->updateAdapter() ? q->updateAdapter()->masterSource() : nullptr);
                 })
      .readOnly = true;
}

void installQuery(KvScriptEngine& e) {
  KvScriptClass* c = e.extendClass(QStringLiteral("TFDQuery"));
  if (!c) return;
  // Creates a plain KvQueryDataSet, and only for the two general class names, compared without
  // regard to case. A script class of any other name that reaches this constructor is refused with
  // an error carrying its name, rather than handed an object of the wrong kind. The first argument
  // becomes the owner.
  c->addConstructor(QStringLiteral("constructor Create(AOwner: TComponent)"),
                    [](QObject*, const KvScriptClass* cls, const QString&, KvScriptCallArgs& a) -> QVariant {
                      // The system's own queries are made by their providers.
                      if (cls && cls->name().compare(QLatin1String("TFDQuery"), Qt::CaseInsensitive) != 0 &&
                          cls->name().compare(QLatin1String("TFDCustomQuery"), Qt::CaseInsensitive) != 0)
                        throw KvScriptError(QStringLiteral("Nieobsługiwana funkcja [%1.Create]").arg(cls->name()));
                      return obj(new KvQueryDataSet(a.object(0)));
                    });
  c->addProperty(
      QStringLiteral("Connection"), QStringLiteral("TFDCustomConnection"),
      [](QObject* o, const KvScriptClass*, const QString& n) -> QVariant { return obj(query(o, n)->connection()); },
      [](QObject* o, const KvScriptClass*, const QString& n, const QVariant& v) {
        KvQueryDataSet* q = query(o, n);
        QObject* target = v.value<QObject*>();
        // Nil clears the connection, while an object of another class raises the script error
        // instead of being taken for nil.
        KvConnection* conn = target ? instanceAs<KvConnection>(target, n) : nullptr;
        // Called through the TKvCustomQuery type, so the setConnection visible in that class is
        // the one chosen; a call through the base pointer could pick the base version.
        if (auto* kq = qobject_cast<TKvCustomQuery*>(q)) kq->setConnection(conn);
        else q->setConnection(conn);
      });
  // Read-only means that the list object cannot be replaced; its lines can still be edited. An
  // edit stays in the list until the next member that pushes.
  c->addProperty(QStringLiteral("SQL"), QStringLiteral("TStrings"),
                 [](QObject* o, const KvScriptClass*, const QString& n) -> QVariant { return obj(KvQuerySqlLines::lines(query(o, n))); })
      .readOnly = true;
  c->addMethod(QStringLiteral("function ParamByName(const AValue: string): TFDParam"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 KvQueryDataSet* q = query(o, n);
                 // Same order as in ADParamByName: push the lines, then look up the name in the
                 // resulting parameters.
                 KvQuerySqlLines::push(q);
                 return obj(TFDParam::of(q, kvVarToStr(a.value(0))));
               });
  c->addIndexedProperty(
      QStringLiteral("Params"), QStringLiteral("Integer"), QStringLiteral("TFDParam"),
      [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
        KvQueryDataSet* q = query(o, n);
        // Pushed before the range check, because the number of parameters depends on the current
        // text.
        KvQuerySqlLines::push(q);
        const int i = kvVarToInt(a.value(0));
        // With two parameters the indexes 0 and 1 pass, while -1 and 2 raise EListError, which a
        // script can catch by that class name.
        if (i < 0 || i >= q->params().count())
          throw KvScriptError(QStringLiteral("Indeks parametru poza zakresem (%1)").arg(i), QStringLiteral("EListError"));
        // The index is used only to find the name. The script object is bound to the name, so
        // Params and ParamByName give the same object for one parameter, and it does not follow
        // the position if the statement changes later.
        return obj(TFDParam::of(q, q->params()[i].name()));
      },
      true);
  c->addProperty(QStringLiteral("ParamCount"), QStringLiteral("Integer"),
                 [](QObject* o, const KvScriptClass*, const QString& n) -> QVariant {
                   KvQueryDataSet* q = query(o, n);
                   // Counts the parameters of the statement as edited by the script, not of the
                   // one last given to the query.
                   KvQuerySqlLines::push(q);
                   return q->params().count();
                 })
      .readOnly = true;
  c->addMethod(QStringLiteral("procedure Open"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs&) -> QVariant {
                 KvQueryDataSet* q = query(o, n);
                 // Without this the query would open with the statement from before the script's
                 // latest edits.
                 KvQuerySqlLines::push(q);
                 q->open();
                 return {};
               });
  c->addMethod(QStringLiteral("procedure ExecSQL"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs&) -> QVariant {
                 KvQueryDataSet* q = query(o, n);
                 KvQuerySqlLines::push(q);
                 // Reset before executing: if execute throws, RowsAffected then reads -1 and not
                 // the count of an earlier successful run.
                 q->setProperty("kvRowsAffected", -1);
                 const qint64 rows = q->command().execute();
                 // The count is kept as a property on the query object itself, so it lives as long
                 // as the query and each query has its own.
                 q->setProperty("kvRowsAffected", rows);
                 return {};
               });
  c->addProperty(QStringLiteral("RowsAffected"), QStringLiteral("Integer"),
                 [](QObject* o, const KvScriptClass*, const QString& n) -> QVariant {
                   const QVariant v = query(o, n)->property("kvRowsAffected");
                   // Before the first ExecSQL the property does not exist, and the result is -1,
                   // the same as after a failed run.
                   return v.isValid() ? v.toLongLong() : qint64(-1);
                 })
      .readOnly = true;

  // A script that holds the query as a TDataSet opens it through the data
  // set's own Open and Refresh: the lines go to the query first there too.
  if (KvScriptClass* d = e.extendClass(QStringLiteral("TDataSet"))) {
    for (const auto& m : d->members()) {
      const bool open = m->name.compare(QLatin1String("Open"), Qt::CaseInsensitive) == 0;
      const bool refresh = m->name.compare(QLatin1String("Refresh"), Qt::CaseInsensitive) == 0;
      // Only members that already have a handler can be wrapped, so Open and Refresh of TDataSet
      // must be registered before this runs; otherwise they are passed over.
      if ((!open && !refresh) || !m->method) continue;
      // The old handler is copied before it is replaced. Reading m->method inside the new handler
      // would find the new handler itself and recurse without end.
      KvScriptMethodHandler inner = m->method;
      m->method = [inner](QObject* o, const KvScriptClass* cls, const QString& n, KvScriptCallArgs& a) -> QVariant {
        // Data sets that are no query skip the push and go straight to the old handler. A repeated
        // push does no harm, since unchanged lines are not sent again.
        if (auto* q = qobject_cast<KvQueryDataSet*>(o)) KvQuerySqlLines::push(q);
        return inner(o, cls, n, a);
      };
    }
  }
}

void installDataSource(KvScriptEngine& e) {
  KvScriptClass* c = e.extendClass(QStringLiteral("TDataSource"));
  if (!c) return;
  // The new data source gets the first argument as its owner.
  c->addConstructor(QStringLiteral("constructor Create(AOwner: TComponent)"),
                    [](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs& a) -> QVariant {
                      return obj(new KvDataSource(a.object(0)));
                    });
  c->addProperty(
      QStringLiteral("DataSet"), QStringLiteral("TDataSet"),
      [](QObject* o, const KvScriptClass*, const QString& n) -> QVariant {
        return obj(instanceAs<KvDataSource>(o, n)->dataSet());
      },
      [](QObject* o, const KvScriptClass*, const QString& n, const QVariant& v) {
        KvDataSource* s = instanceAs<KvDataSource>(o, n);
        QObject* target = v.value<QObject*>();
        // Nil detaches the data set; an object that is no KvDataSet raises the script error and
        // leaves the source as it was, because the cast runs before setDataSet.
        s->setDataSet(target ? instanceAs<KvDataSet>(target, n) : nullptr);
      });
  c->addMethod(QStringLiteral("procedure Edit"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs&) -> QVariant {
                 instanceAs<KvDataSource>(o, n)->edit();
                 return {};
               });
}

void installSchemaAdapter(KvScriptEngine& e) {
  KvScriptClass* c = e.extendClass(QStringLiteral("TFDCustomSchemaAdapter"));
  if (!c) return;
  c->addMethod(QStringLiteral("function ApplyUpdates(AMaxErrors: Integer = -1): Integer"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 const QVariant max = a.value(0);
                 // An omitted limit becomes -1, the default that the syntax above declares; the
                 // two must be changed together. ApplyUpdates(5) passes 5 on.
                 return instanceAs<KvSchemaAdapter>(o, n)->applyUpdates(max.isValid() ? kvVarToInt(max) : -1);
               });
}

}  // namespace

namespace KvQueryMembers {

// Registers all five groups. A class that the engine does not give is skipped by its own installer
// and does not stop the others.
void install(KvScriptEngine& e) {
  installParam(e);
  installFDDataSet(e);
  installQuery(e);
  installDataSource(e);
  installSchemaAdapter(e);
}

}  // namespace KvQueryMembers
