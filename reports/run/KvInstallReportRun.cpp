#include "reports/run/KvInstallReportRun.h"

#include "framework/ui/menu/TKvGUIMenuComponent.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "reports/definitions/TKvReportManager.h"
#include "reports/run/KvReportRun.h"
#include "reports/run/KvReportScriptMembers.h"
#include "reports/run/KvReportStreamRoutines.h"

#include <QtWidgets/QWidget>

void KvInstallReportRun() {
  // The one caller passing a form reference is the menu: it gets a docked
  // window owning its run; everybody else a modal preview.
  TKvReportManager::SetPreviewRunner([](TKvReport& report, QObject** previewForm) {
    QWidget* form = nullptr;
    const bool done = KvReportRun::Preview(report, nullptr, previewForm ? &form : nullptr,
                                           previewForm ? KvReportRun::PreviewMode::Docked
                                                       : KvReportRun::PreviewMode::Modal);
    if (previewForm) *previewForm = form;
    return done;
  });
  TKvGUIReport::SetPreviewer([](const QString& reportName) -> QWidget* {
    QObject* form = nullptr;
    ReportManager()->Preview(reportName, &form);
    // Not found, refused, aborted or failed: said already (or silent).
    if (!form) throw EKvAbort();
    return qobject_cast<QWidget*>(form);
  });
  KvReportScriptMembers::install();
  KvReportStreamRoutines::install();
}
