/*
 * Tests the two report permissions through a callable, so one rule serves both a silent query and
 * a check that warns and aborts.
 */
#include "reports/definitions/KvReportAccess.h"

#include "framework/core/session/KvPermissions.h"
#include "framework/core/session/TUser.h"
#include "platform/base/KvUiService.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "reports/definitions/TKvReport.h"

bool KvMayOpenReport(const TKvReport& report, const KvPermissionCheck& has) {
  return has(report.Name() + QStringLiteral(".preview")) || has(report.Name() + QStringLiteral(".all"));
}

void KvCheckReportAccess(const TKvReport& report, const KvPermissionCheck& has) {
  // Calling an empty std::function throws std::bad_function_call, so the default is put in place
  // before the rule runs.
  const KvPermissionCheck check = has ? has : KvPermissionCheck(&KvPermissions::Has);
  if (KvMayOpenReport(report, check)) return;
  KvUiService::instance().messageDialog(
      QStringLiteral("System nie może otworzyć raportu [ %1 ].\r\nUżytkownik nie ma przypisanego uprawnienia [ %2.preview ].")
          .arg(report.ReportName(), report.Name()),
      mtWarning, kvButtons({mbOK}), mbOK);
  kvAbort();
}
