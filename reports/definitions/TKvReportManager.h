#pragma once
// The process-wide report manager: the list of loaded reports (what the
// report-set snapshot and the report-list files hold) and the designing
// state of the report list editor.

#include "framework/core/KvTypes.h"
#include "framework/core/model/TKvSingleton.h"
#include "platform/base/meta/KvMeta.h"
#include "reports/definitions/TKvReports.h"

#include <functional>

class TKvReports;
class TKvReport;

class TKvReportManager : public TKvSingleton {
  Q_OBJECT
  KV_PROP_RO(TKvReports*, Reports, "TKvReports", "")
 public:
  TKvReports* Reports() const { return reports_; }
  bool IsStored(const QMetaProperty& property) const override;

  TKvSchemaState State() const { return state_; }
  bool IsDesigning() const { return state_.testFlag(csDesigning); }
  void StartDesigning() { state_ |= csDesigning; }
  void Designed() { state_ &= ~TKvSchemaState(csDesigning); }

  // Finds the report (any case) and runs its preview through the installed
  // runner; "Nie znaleziono raportu" (OK button) when there is none. The
  // runner may hand back a preview window.
  void Preview(const QString& reportName, QObject** previewForm = nullptr);
  using Runner = std::function<bool(TKvReport& report, QObject** previewForm)>;
  // The report run installs itself here; without one Preview checks the
  // access rule and stops.
  static void SetPreviewRunner(Runner runner);

 protected:
  friend class TKvSingleton;
  TKvReportManager();
  void FinalizeInstance() override;

 private:
  TKvReports* reports_;
  TKvSchemaState state_;
};

// The one manager (created on first use); also installed as the report part
// of the schema rows (snapshot row, report-list files).
TKvReportManager* ReportManager();
// Registers the report classes for streaming and the manager as a schema part.
void KvRegisterReportClasses();
