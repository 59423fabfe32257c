#pragma once
// DesignReport, PreviewReport, SendMail and SendMail2: the report layer and
// the mail program behind interfaces (IKvScriptReports, IKvScriptMail) and
// the desktop's mail program.

#include <QtCore/QString>

class KvScriptEngine;

namespace KvReportMailFunctions {
void install(KvScriptEngine& engine);
// Every two-character sequence backslash-n as CR LF.
QString mailText(const QString& text);
}  // namespace KvReportMailFunctions
