/*
 * Offers helpers around data source queries: finding a master or a detail through the table
 * adapter that serves as a dataset's update handler, adding session functions to the expression
 * engine, and opening named side connections. The master and detail searches rely on the adapter
 * links being set up already, and a dataset with another kind of handler counts as having none.
 * The side connection keeps its definition in the shared connection manager, so the definition
 * outlives the connection returned to the caller.
 */
#include "framework/core/query/KvQueryRoutines.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/query/TKvQuery.h"
#include "framework/core/session/TUser.h"
#include "framework/core/variables/TKvVariable.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/expr/KvExprFunctionRegistry.h"
#include "platform/db/update/KvTableAdapter.h"

// A null dataset, a foreign update handler, a missing master source and a source without a dataset
// all end in the same error, so the result is never null.
KvDataSet* MasterDataSource(KvDataSet* dataSet) {
  auto* adapter = dataSet ? dynamic_cast<KvTableAdapter*>(dataSet->updateHandler()) : nullptr;
  KvDataSource* src = adapter ? adapter->masterSource() : nullptr;
  if (!src || !src->dataSet()) throw EKvError(QStringLiteral("Nie znaleziono nadrzędnego źródła danych"));
  return src->dataSet();
}

TKvQuery* FindDetailQuery(KvDataSet* dataSet, const QString& name) {
  if (!dataSet || name.isEmpty()) return nullptr;
  // Details without a dataset, or whose dataset is not a TKvQuery, are passed over; the first one
  // with the exact name wins.
  if (auto* adapter = dynamic_cast<KvTableAdapter*>(dataSet->updateHandler()))
    for (KvTableAdapter* d : adapter->details())
      if (auto* q = qobject_cast<TKvQuery*>(d ? d->dataSet() : nullptr); q && q->DatasetName() == name) return q;
  RaiseKvError(QStringLiteral("Nie znaleziono podrzędnego źródła danych [%s]"), {name});
}

void RegisterADFunctions() {
  KvExprFunctionRegistry& r = KvExprFunctionRegistry::instance();
  KvExprFunction userId;
  userId.name = QStringLiteral("USERID");
  userId.resultType = KvExprType::Integer;
  userId.constantPerEvaluation = true;
  // The user is read when the expression runs, not at registration, so registering before anyone
  // has logged in is fine.
  userId.call = [](const QVariantList&) { return QVariant(static_cast<qint32>(CurrentUser()->UzytkownikID())); };
  r.registerFunction(userId);

  KvExprFunction getVariable;
  getVariable.name = QStringLiteral("GETVARIABLE");
  getVariable.argumentKinds = QStringLiteral("s");
  getVariable.call = [](const QVariantList& args) {
    // QList::value gives an empty variant when the argument is absent, so the name becomes empty
    // rather than the index going out of range.
    const QString name = args.value(0).toString();
    TKvVariables* vars = KvSchemaVariables();
    TKvVariable* v = vars ? vars->FindVariable(name) : nullptr;
    // The next line uses v, so kvExprRaise must leave the function by throwing.
    if (!v) kvExprRaise(QStringLiteral("brak zmiennej [%1]").arg(name));
    return v->Value();
  };
  r.registerFunction(getVariable);
}

// The suffix keeps these definitions apart from the ordinary ones: "Towary" becomes
// "Towary_Connection".
QString KvSideConnectionDefName(const QString& name) { return name + QStringLiteral("_Connection"); }

std::unique_ptr<KvConnection> CreateADSConnection(const QString& name, const QString& database,
                                                  const QString& tableType) {
  const QString defName = KvSideConnectionDefName(name);
  KvConnectionDefs& defs = KvConnectionManager::instance().definitions();
  // An existing definition is kept, so database and tableType take effect only on the call that
  // adds it.
  if (!defs.find(defName)) {
    KvConnectionDef def(defName);
    def.setValue(QStringLiteral("ADSAdvanced"), QStringLiteral("ShowDeleted=False"));
    def.setValue(QStringLiteral("CharacterSet"), QStringLiteral("OEM"));
    def.setValue(QStringLiteral("Database"), database);
    def.setValue(QStringLiteral("DriverID"), QStringLiteral("ADS"));
    def.setValue(QStringLiteral("ServerTypes"), QStringLiteral("Local"));
    def.setValue(QStringLiteral("Locking"), QStringLiteral("Compatible"));
    def.setValue(QStringLiteral("TableType"), tableType);
    defs.add(def);
  }
  auto c = std::make_unique<KvConnection>();
  c->setConnectionDefName(defName);
  c->setSilent(true);
  const KvConnectionDef& def = defs.get(defName);
  // The driver is tested before open(). A definition added above names the driver ADS and is
  // refused here; one registered earlier under this name with the driver PG goes on to be opened.
  if (def.driverId().compare(QLatin1String("PG"), Qt::CaseInsensitive) != 0)
    throw EKvException(QStringLiteral("Nieobsługiwane połączenie [%1] z bazą lokalnych tabel [%2]: brak sterownika %3")
                           .arg(defName, def.database(), def.driverId()));
  c->open();
  return c;
}
