#pragma once
// A report definition: the engine template bytes with the list of data sets
// it prints and the row flags. Found by Name (any case) through the manager's
// list; stored in the table kavrin_raporty as a compressed definition blob.

#include "framework/core/model/TKvCollection.h"
#include "framework/core/model/TKvCollectionItem.h"
#include "reports/definitions/KvReportTypes.h"
#include "reports/definitions/TKvReportDataset.h"

class TKvReportVariables;

class TKvReport : public TKvCollectionItem {
  Q_OBJECT
  KV_PROP_D(bool, Active, "True", "", "")
  KV_PROP_D(bool, AutoOffline, "False", "", "")
  KV_PROP_D(KvReportTypes::TKvReportDestination, Destination, "redPreview", "", "")
  KV_PROP_D(int, ID, "-1", "", "")
  KV_PROP_D(int, Idx, "-1", "", "")
  KV_PROP_D(bool, Production, "True", "", "")
  KV_PROP(QByteArray, Report, "", "")
  KV_PROP_RO(TKvReportDatasets*, ReportDatasets, "TKvReportDatasets", "")
  KV_PROP(QString, ReportName, "TReportName", "")
 public:
  Q_INVOKABLE TKvReport();
  ~TKvReport() override;

  bool Active() const { return active_; }
  void SetActive(bool v);
  bool AutoOffline() const { return autoOffline_; }
  void SetAutoOffline(bool v);
  KvReportTypes::TKvReportDestination Destination() const { return destination_; }
  void SetDestination(KvReportTypes::TKvReportDestination v) { destination_ = v; }
  // One value under two names.
  int Idx() const { return idx_; }
  void SetIdx(int v) { idx_ = v; }
  int ID() const { return idx_; }
  void SetID(int v) { idx_ = v; }
  bool Production() const { return production_; }
  void SetProduction(bool v);
  QByteArray Report() const { return report_; }
  void SetReport(const QByteArray& v) { report_ = v; }
  TKvReportDatasets* ReportDatasets() const { return datasets_; }
  QString ReportName() const { return reportName_; }
  void SetReportName(const QString& v);
  void SetName(const QString& v) override;

  bool Modified() const { return modified_; }
  void SetModified(bool v) { modified_ = v; }
  // Sets Modified unless the manager's report list is loading.
  void MarkModified();
  // Names and values copied into every run; scripts read and fill them.
  TKvReportVariables* Variables() const { return variables_; }
  int Version() const { return version_; }
  void SetVersion(int v) { version_ = v; }

  // Written only when the list is not empty.
  bool IsStored(const QMetaProperty& property) const override;
  // From another report: AutoOffline, Report, ReportName and the data sets
  // (the list replaced, item names copied).
  void Assign(const QObject* source) override;

  // Inserts (Idx -1) or updates the row of the current client in one
  // transaction; an update that finds no row raises and keeps Modified.
  bool SaveToRDBMS();

  // Used by the row reader: the flags as read, without marking.
  void SetReadFlags(bool active, bool production) {
    active_ = active;
    production_ = production;
  }

 private:
  bool active_ = true;
  bool autoOffline_ = false;
  KvReportTypes::TKvReportDestination destination_ = KvReportTypes::redPreview;
  int idx_ = -1;
  bool production_ = true;
  QByteArray report_;
  TKvReportDatasets* datasets_;
  QString reportName_;
  bool modified_ = false;
  TKvReportVariables* variables_;
  int version_ = 0;
};
