#pragma once
// Routines over the queries of data sources: masters and details, the
// expression functions of the session, and side connections for scripts.

#include <QtCore/QString>

#include <memory>

class KvConnection;
class KvDataSet;
class TKvQuery;

// The master dataset of a detail dataset (the dataset of its master data
// source); EKvError "Nie znaleziono nadrzędnego źródła danych" when the
// dataset is not such a dataset or has no master.
KvDataSet* MasterDataSource(KvDataSet* dataSet);
// The first detail of the dataset that is a data source's query named
// `name` (exactly); nullptr when either argument is nil or empty;
// EKvException "Nie znaleziono podrzędnego źródła danych [%s]" when none matches.
TKvQuery* FindDetailQuery(KvDataSet* dataSet, const QString& name);

// Registers USERID() (the logged-in user's id, constant per evaluation) and
// GETVARIABLE(name) (a global variable's value; "brak zmiennej [%s]" when
// there is none) with the expression engine. Called at start-up; calling it
// again changes nothing.
void RegisterADFunctions();

// The connection-definition name of a side connection: AName + "_Connection".
QString KvSideConnectionDefName(const QString& name);
// A connection to a local table database for scripts. The definition
// AName + "_Connection" is added on the first call (later calls use it as
// it is). No driver for local table files exists here, so connecting fails
// with a Polish "Nieobsługiwane..." error.
std::unique_ptr<KvConnection> CreateADSConnection(const QString& name, const QString& database, const QString& tableType);
