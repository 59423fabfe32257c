#pragma once
// Binding a run's data sets to providers.
//
// BindDatasets: without a provider list nothing is bound (the template reads
// its own queries). Otherwise each report data set, in order, takes the
// first listed provider of its DatasetName (any case), opened, all rows
// fetched and refreshed as its Refresh says; a missing one raises "Nie
// znaleziono Providera [%s]" when ThrowExceptionIfNotExists, else the
// factory makes one (all rows, offline with AutoOffline). Any failure shows
// "Nie dodano źródła danych [%s]" and binding goes on with the next.
// BindDesignDatasets: every data set from the factory.
//
// A detail provider whose master is bound too goes with its update adapter,
// so each master row prints its own detail rows.

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

class TKvCustomProvider;
class TKvfrxReport;

namespace KvReportBinding {
// Makes a provider for a data source; nullptr when it could not (it has
// shown why). Default: the program's provider factory.
using ProviderMaker = std::function<TKvCustomProvider*(const QString& dataSetName)>;
ProviderMaker SetProviderMaker(ProviderMaker maker);

void BindDatasets(TKvfrxReport& run, const QList<TKvCustomProvider*>* providers);
void BindDesignDatasets(TKvfrxReport& run);
}  // namespace KvReportBinding
