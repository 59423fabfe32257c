/*
 * Gives the process its report list and routes preview requests. ReportManager registers the
 * classes before it hands out the singleton. Preview looks the report up, which may read it from
 * the table, and passes it to the runner. The runner is static state outside the manager object,
 * so it can be installed before the manager exists.
 */
#include "reports/definitions/TKvReportManager.h"

#include "framework/core/persistence/KvSchemaRows.h"
#include "platform/base/KvUiService.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/report/template/TKvReportTemplate.h"
#include "reports/definitions/KvReportAccess.h"
#include "reports/definitions/TKvReports.h"

#include <QtCore/QMetaProperty>

namespace {
TKvReportManager::Runner& runner() {
  static TKvReportManager::Runner r;
  return r;
}
}  // namespace

TKvReportManager::TKvReportManager() : reports_(new TKvReports(this)) {}

// Removes the hook so that the schema rows cannot reach for the manager through it after this
// point.
void TKvReportManager::FinalizeInstance() { KvSchemaParts::Installed().reportManager = nullptr; }

bool TKvReportManager::IsStored(const QMetaProperty& property) const {
  if (qstrcmp(property.name(), "Reports") == 0) return reports_->Count() > 0;
  return TKvSingleton::IsStored(property);
}

void TKvReportManager::SetPreviewRunner(Runner r) { runner() = std::move(r); }

void TKvReportManager::Preview(const QString& reportName, QObject** previewForm) {
  TKvReport* report = reports_->FindReport(reportName);
  if (!report) {
    KvUiService::instance().messageDialog(QStringLiteral("Nie znaleziono raportu"), mtError, kvButtons({mbOK}), mbOK);
    return;
  }
  if (runner()) {
    // The runner's bool result is dropped; a caller learns of a window only through previewForm.
    runner()(*report, previewForm);
    return;
  }
  KvCheckReportAccess(*report);
}

TKvReportManager* ReportManager() {
  KvRegisterReportClasses();
  return TKvSingleton::Instance<TKvReportManager>();
}

void KvRegisterReportClasses() {
  static const bool done = [] {
    KvRegisterReportTemplateClasses();
    KvClassRegistry::Register<TKvReportDataset>();
    KvClassRegistry::Register<TKvReport>();
    KvClassRegistry::Register(&TKvReports::staticMetaObject, nullptr);
    KvClassRegistry::Register(&TKvReportManager::staticMetaObject, nullptr);
    // The lambda is only stored here. Calling ReportManager() at this point would re-enter the
    // initialisation of done, which C++ leaves undefined.
    KvSchemaParts::Installed().reportManager = [] { return static_cast<QObject*>(ReportManager()); };
    return true;
  }();
  (void)done;
}
