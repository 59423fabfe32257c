#pragma once
// The loaded reports. A name not in memory is read from the table once
// (active production rows of the current client) and kept.

#include "reports/definitions/TKvReport.h"

class TKvReports : public TKvCollection {
  Q_OBJECT
 public:
  explicit TKvReports(QObject* owner = nullptr);
  TKvReport* Items(int index) const { return static_cast<TKvReport*>(TCollection::Items(index)); }
  void SetItems(int index, TKvReport* value) { Items(index)->Assign(value); }
  TKvReport* Add() { return static_cast<TKvReport*>(TCollection::Add()); }

  // In memory (any case), else GetReportFromRDBMSByName(name, true, true);
  // nullptr when neither finds it (also without a database connection).
  TKvCollectionItem* FindByName(const QString& name) override;
  TKvReport* FindReport(const QString& name) { return static_cast<TKvReport*>(FindByName(name)); }
  // Reads the client's row of that name and flags and adds the report (read
  // inside the loading bracket, so it is not modified); nullptr when there
  // is no such row. A payload that does not read adds nothing and raises.
  TKvReport* GetReportFromRDBMSByName(const QString& name, bool production, bool active);
  // Reads every report of the current client that is not in memory yet
  // (inactive and non-production rows are listed but not found); nothing
  // read is marked modified.
  void LoadAllReports();

  void BeginLoading() { ++loading_; }
  void EndLoading() {
    if (loading_ > 0) --loading_;
  }
  bool IsLoading() const { return loading_ > 0; }

 protected:
  // A report just added is not modified by its default name.
  void SetItemName(TCollectionItem* item) override;

 private:
  int loading_ = 0;
};
