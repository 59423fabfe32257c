/*
 * Copies data set entries from one report definition to another: the list makes new items, and
 * each item takes over the settings of its counterpart.
 */
#include "reports/definitions/TKvReportDataset.h"

void TKvReportDataset::Assign(const QObject* source) {
  auto* s = qobject_cast<const TKvReportDataset*>(source);
  if (!s) RaiseAssignError(source, this);
  datasetName_ = s->datasetName_;
  rangeBegin_ = s->rangeBegin_;
  rangeEndCount_ = s->rangeEndCount_;
  rangeEnd_ = s->rangeEnd_;
  refresh_ = s->refresh_;
  throwIfNotExists_ = s->throwIfNotExists_;
}

TKvReportDatasets::TKvReportDatasets(QObject* owner)
    : TKvCollection(owner, &TKvReportDataset::staticMetaObject, FactoryOf<TKvReportDataset>()) {}

void TKvReportDatasets::Assign(const QObject* source) {
  auto* s = qobject_cast<const TKvReportDatasets*>(source);
  if (!s) RaiseAssignError(source, this);
  BeginUpdate();
  Clear();
  for (int i = 0; i < s->Count(); ++i) {
    TKvReportDataset* item = Add();
    item->Assign(s->Items(i));
    // Needed as a separate step because the item's Assign leaves the name out, and the run later
    // registers the data set under this name.
    item->SetName(s->Items(i)->Name());
  }
  EndUpdate();
}
