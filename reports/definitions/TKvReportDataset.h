#pragma once
// A data set a report prints: its item Name is the name the template knows
// it by; DatasetName the provider (dataset definition) that feeds it.

#include "framework/core/model/TKvCollection.h"
#include "framework/core/model/TKvCollectionItem.h"
#include "platform/report/template/KvReportEnums.h"
#include "reports/definitions/KvReportTypes.h"

class TKvReportDataset : public TKvCollectionItem {
  Q_OBJECT
  KV_PROP(QString, DatasetName, "TDatasetName", "")
  KV_PROP_D(KvReportEnums::TKvRangeBegin, RangeBegin, "rbFirst", "", "")
  KV_PROP_D(KvReportEnums::TKvRangeEnd, RangeEnd, "reLast", "", "")
  KV_PROP_D(int, RangeEndCount, "0", "", "")
  KV_PROP_D(KvReportTypes::TKvReportDatasetRefresh, Refresh, "rdrNone", "", "")
  KV_PROP_D(bool, ThrowExceptionIfNotExists, "True", "", "")
 public:
  Q_INVOKABLE TKvReportDataset() = default;

  QString DatasetName() const { return datasetName_; }
  void SetDatasetName(const QString& v) { datasetName_ = v; }
  KvReportEnums::TKvRangeBegin RangeBegin() const { return rangeBegin_; }
  void SetRangeBegin(KvReportEnums::TKvRangeBegin v) { rangeBegin_ = v; }
  KvReportEnums::TKvRangeEnd RangeEnd() const { return rangeEnd_; }
  void SetRangeEnd(KvReportEnums::TKvRangeEnd v) { rangeEnd_ = v; }
  int RangeEndCount() const { return rangeEndCount_; }
  void SetRangeEndCount(int v) { rangeEndCount_ = v; }
  KvReportTypes::TKvReportDatasetRefresh Refresh() const { return refresh_; }
  void SetRefresh(KvReportTypes::TKvReportDatasetRefresh v) { refresh_ = v; }
  bool ThrowExceptionIfNotExists() const { return throwIfNotExists_; }
  void SetThrowExceptionIfNotExists(bool v) { throwIfNotExists_ = v; }

  // Copies the settings; the item Name stays (the list's Assign copies it).
  void Assign(const QObject* source) override;

 private:
  QString datasetName_;
  KvReportEnums::TKvRangeBegin rangeBegin_ = KvReportEnums::rbFirst;
  KvReportEnums::TKvRangeEnd rangeEnd_ = KvReportEnums::reLast;
  int rangeEndCount_ = 0;
  KvReportTypes::TKvReportDatasetRefresh refresh_ = KvReportTypes::rdrNone;
  bool throwIfNotExists_ = true;
};

class TKvReportDatasets : public TKvCollection {
  Q_OBJECT
 public:
  explicit TKvReportDatasets(QObject* owner = nullptr);
  TKvReportDataset* Items(int index) const { return static_cast<TKvReportDataset*>(TCollection::Items(index)); }
  TKvReportDataset* Add() { return static_cast<TKvReportDataset*>(TCollection::Add()); }
  // Replaces the list by copies of the source's items, names included.
  void Assign(const QObject* source) override;
};
