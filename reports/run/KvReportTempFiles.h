#pragma once
// Where a report run keeps its files: the user's private temporary folder
// (mode 0700, gone with the process). Prepared documents are kept there as
// <caption as identifier>_yyyyMMdd_HHmm.kvrp; exports without a name go
// there as "fc…" with the writer's extension.

#include <QtCore/QDateTime>
#include <QtCore/QString>

namespace KvReportTempFiles {
// The file name of a prepared document (no folder): the caption passed
// through ToIdentifier, so "/", "..", "?" and blanks cannot leave the folder
// or make an odd name.
QString DocumentName(const QString& caption, const QDateTime& when);
// The path in the private folder; empty when the folder cannot be made.
QString DocumentPath(const QString& caption, const QDateTime& when);
// A name no file has yet, "fc<random>.<extension>", in the private folder
// (nothing is created). Raises when the folder cannot be made.
QString ExportPath(const QString& extension);
}  // namespace KvReportTempFiles
