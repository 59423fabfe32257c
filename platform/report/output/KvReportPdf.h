#pragma once
// PDF of prepared pages (PDF 1.6, fonts embedded), with the creator and title
// the caller gives. Written to a temporary name and renamed at the end.

#include <QtCore/QString>

class KvPreparedReport;
class QPagedPaintDevice;

struct KvPdfOptions {
  QString creator;
  QString title;  // the report's title when empty
};

// Returns the file written; raises "Nie zapisano pliku %s: %s".
QString kvExportPdf(const KvPreparedReport& report, const QString& fileName, const KvPdfOptions& options = {});
// Paints every page on a paged device (PDF writer, printer) that is set up.
void kvPaintPages(const KvPreparedReport& report, QPagedPaintDevice& device);
