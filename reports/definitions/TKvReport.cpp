/*
 * Holds one report definition and tracks whether it has unsaved changes. The setters in this file
 * return early on an equal value and otherwise call MarkModified, which stays quiet while the
 * manager's list is loading. SaveToRDBMS hands the object to KvSaveReportRow, which clears the
 * mark after the commit.
 */
#include "reports/definitions/TKvReport.h"

#include "platform/report/template/TKvReportVariables.h"
#include "reports/definitions/KvReportRows.h"
#include "reports/definitions/TKvReportManager.h"
#include "reports/definitions/TKvReports.h"

#include <QtCore/QMetaProperty>

TKvReport::TKvReport()
    : datasets_(new TKvReportDatasets(this)),
      reportName_(QStringLiteral("<brak>")),
      variables_(new TKvReportVariables(this)) {}

TKvReport::~TKvReport() = default;

void TKvReport::MarkModified() {
  // The manager's list is asked even when this report is in no list yet, which is the case while
  // TKvReports decodes a payload into a new object.
  if (ReportManager()->Reports()->IsLoading()) return;
  modified_ = true;
}

void TKvReport::SetActive(bool v) {
  if (active_ == v) return;
  active_ = v;
  MarkModified();
}

void TKvReport::SetAutoOffline(bool v) {
  if (autoOffline_ == v) return;
  autoOffline_ = v;
  MarkModified();
}

void TKvReport::SetProduction(bool v) {
  if (production_ == v) return;
  production_ = v;
  MarkModified();
}

void TKvReport::SetReportName(const QString& v) {
  if (reportName_ == v) return;
  reportName_ = v;
  MarkModified();
}

void TKvReport::SetName(const QString& v) {
  if (Name() == v) return;
  TKvCollectionItem::SetName(v);
  MarkModified();
}

bool TKvReport::IsStored(const QMetaProperty& property) const {
  if (qstrcmp(property.name(), "ReportDatasets") == 0) return datasets_->Count() > 0;
  return TKvCollectionItem::IsStored(property);
}

void TKvReport::Assign(const QObject* source) {
  auto* s = qobject_cast<const TKvReport*>(source);
  // A null source or one of another class ends here; the raise must not return, since s is
  // dereferenced next.
  if (!s) RaiseAssignError(source, this);
  SetAutoOffline(s->AutoOffline());
  report_ = s->report_;
  SetReportName(s->ReportName());
  datasets_->Assign(s->datasets_);
}

bool TKvReport::SaveToRDBMS() {
  KvSaveReportRow(*this);
  return true;
}
