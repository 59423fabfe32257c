/*
 * Holds rows and adapter through QPointer, so either reads as null once it is freed elsewhere.
 */
#include "reports/run/TfrxDBDataset.h"

#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/update/KvTableAdapter.h"

TfrxDBDataset::TfrxDBDataset(QObject* owner) : QObject(owner) {}

void TfrxDBDataset::SetDataSet(KvDataSet* v) {
  dataSet_ = v;
  // Once true it stays true, so RowsGone also answers true after a null.
  hadRows_ = hadRows_ || v;
}

void TfrxDBDataset::SetAdapter(KvTableAdapter* v) { adapter_ = v; }

KvTableAdapter* TfrxDBDataset::Adapter() const { return adapter_.data(); }

KvDataSet* TfrxDBDataset::DataSet() const { return dataSet_.data(); }
