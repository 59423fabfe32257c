#pragma once
// The access rule for opening a report: the user must hold the permission
// Name + ".preview", or else Name + ".all". Otherwise a warning names the
// caption and the ".preview" permission and the operation ends with a silent
// abort (EKvAbort).

#include <functional>

class QString;
class TKvReport;

using KvPermissionCheck = std::function<bool(const QString& permission)>;

// Whether the user may open it (no message).
bool KvMayOpenReport(const TKvReport& report, const KvPermissionCheck& has);
// Warns and raises EKvAbort when not; `has` defaults to the logged-in user's.
void KvCheckReportAccess(const TKvReport& report, const KvPermissionCheck& has = {});
