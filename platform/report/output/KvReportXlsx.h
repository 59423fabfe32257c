#pragma once
// XLSX of prepared pages (libxlsxwriter): a sheet per page, or one sheet for
// all pages on request. Columns and rows come from the texts' edges; a text
// that spans several is merged; numbers and dates are typed, with a number
// format from the display mask where one maps; rows nothing covers are left
// out.

#include <QtCore/QString>

class KvPreparedReport;

struct KvXlsxOptions {
  bool singleSheet = false;
};

// Returns the file written; raises "Nie zapisano pliku %s: %s".
QString kvExportXlsx(const KvPreparedReport& report, const QString& fileName, const KvXlsxOptions& options = {});
// Excel's number format for a Delphi display mask ("" when none maps).
QString kvExcelNumberFormat(const QString& delphiMask, bool dateTime);
