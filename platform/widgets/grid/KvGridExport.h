#pragma once
// Export of a grid's rows as the user sees them (visible columns in their
// order, captions, groups expanded, footer): XLSX with typed cells, widths,
// groups as outline rows and the footer; tab-separated UTF-8 text with CSV
// quoting; HTML; XML Spreadsheet 2003. The file is written beside its target
// under a temporary name and renamed when complete, so a failure leaves no
// partial file: it raises EKvError "Nie zapisano pliku %s: %s". Exporting
// all rows fetches every row of the source first (EKvAbort on Esc).

#include <QtCore/QString>

class KvGridTableView;

enum class KvGridExportFormat { Xlsx, Html, Xml, Text };

void kvExportGrid(const KvGridTableView& view, KvGridExportFormat format, const QString& fileName, bool selectedOnly);
// The default extension and the save dialog's filter of a format.
QString kvGridExportExtension(KvGridExportFormat format);
QString kvGridExportFilter(KvGridExportFormat format);
