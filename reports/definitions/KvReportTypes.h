#pragma once
// Enumerations of report definitions.

#include <QtCore/QObject>

namespace KvReportTypes {
Q_NAMESPACE
// What Preview does with the report.
enum TKvReportDestination { redPreview, redMail, redExcel };
Q_ENUM_NS(TKvReportDestination)
// What is done to a caller's provider before printing.
enum TKvReportDatasetRefresh { rdrNone, rdrRecord, rdrAll };
Q_ENUM_NS(TKvReportDatasetRefresh)
}  // namespace KvReportTypes
