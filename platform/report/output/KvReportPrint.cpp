/*
 * Picks a printer by name and sends the prepared pages to it through the same painting code as the
 * PDF export. The name is resolved before a QPrinter exists, so an unknown printer raises before
 * anything is printed. Duplex, full page and document name are set before painting starts, as they
 * belong to the print job.
 */
#include "platform/report/output/KvReportPrint.h"

#include "platform/base/KvError.h"
#include "platform/report/engine/KvPreparedReport.h"
#include "platform/report/output/KvReportPdf.h"

#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>

namespace {

class SystemCatalogue : public KvPrinterCatalogue {
 public:
  QStringList names() const override { return QPrinterInfo::availablePrinterNames(); }
  QString defaultName() const override { return QPrinterInfo::defaultPrinterName(); }
};

}  // namespace

std::unique_ptr<KvPrinterCatalogue> KvPrinterCatalogue::system() { return std::make_unique<SystemCatalogue>(); }

QString kvResolvePrinter(const QString& name, const KvPrinterCatalogue& catalogue) {
  if (name.isEmpty()) return catalogue.defaultName();
  const QStringList installed = catalogue.names();
  for (const QString& n : installed)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
  QString list;
  for (const QString& n : installed) list += n + QLatin1Char(';');
  throw EKvError(QStringLiteral("Nie znaleziono drukarki %1 (%2)").arg(name, list));
}

bool kvPrintPages(const KvPreparedReport& report, QPrinter& printer) {
  printer.setDuplex(QPrinter::DuplexLongSide);
  // Puts the origin at the paper's corner instead of the printable area's, matching page
  // coordinates.
  printer.setFullPage(true);
  if (!report.title.isEmpty()) printer.setDocName(report.title);
  kvPaintPages(report, printer);
  return printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
}

bool kvPrintReport(const KvPreparedReport& report, const QString& printerName, const KvPrinterCatalogue& catalogue) {
  const QString name = kvResolvePrinter(printerName, catalogue);
  QPrinter printer(QPrinter::HighResolution);
  // With no default name known, QPrinter keeps the printer it chose itself.
  if (!name.isEmpty()) printer.setPrinterName(name);
  return kvPrintPages(report, printer);
}
