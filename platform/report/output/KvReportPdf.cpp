/*
 * Paints prepared pages on a paged device and wraps that in a PDF export. The page layout is set
 * before the painter begins and again before each new page, since Qt applies it to the page that
 * starts next. The export runs inside the safe-write callback, so an error raised while painting
 * leaves an earlier PDF untouched.
 */
#include "platform/report/output/KvReportPdf.h"

#include "platform/base/KvError.h"
#include "platform/report/engine/KvPreparedReport.h"
#include "platform/report/output/KvPagePainter.h"
#include "platform/report/output/KvReportFiles.h"

#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

namespace {

QPageLayout layoutOf(const KvPreparedPage& p) {
  const bool landscape = p.width > p.height;
  // QPageSize holds the upright size and the orientation turns it: a 297 x 210 page becomes 210 x
  // 297 with Landscape.
  const QSizeF size = landscape ? QSizeF(p.height, p.width) : QSizeF(p.width, p.height);
  return QPageLayout(QPageSize(size, QPageSize::Millimeter), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

void kvPaintPages(const KvPreparedReport& report, QPagedPaintDevice& device) {
  if (report.pages.isEmpty()) return;
  device.setPageLayout(layoutOf(report.pages.first()));
  QPainter painter;
  if (!painter.begin(&device)) throw EKvError(QStringLiteral("nie można rozpocząć rysowania"));
  for (int i = 0; i < report.pages.size(); ++i) {
    if (i > 0) {
      device.setPageLayout(layoutOf(report.pages[i]));
      if (!device.newPage()) throw EKvError(QStringLiteral("nie można dodać strony"));
    }
    const QRect full = device.pageLayout().fullRectPixels(device.logicalDpiX());
    // Pixels per millimetre from the full sheet: 4960 pixels over 210 mm give about 23.6.
    const double s = full.width() / report.pages[i].width;
    KvPagePainter::paint(painter, report.pages[i], s);
  }
  if (!painter.end()) throw EKvError(QStringLiteral("nie można zakończyć rysowania"));
}

QString kvExportPdf(const KvPreparedReport& report, const QString& fileName, const KvPdfOptions& options) {
  kvWriteFileSafely(fileName, [&](const QString& temp) {
    // The writer lives only inside the callback, so it has finished with the file before the size
    // check and rename.
    QPdfWriter writer(temp);
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
    writer.setResolution(600);
    writer.setCreator(options.creator);
    writer.setTitle(options.title.isEmpty() ? report.title : options.title);
    kvPaintPages(report, writer);
    if (report.pages.isEmpty()) {
      // An empty report is one empty page, as a document must have one.
      QPainter p(&writer);
    }
  });
  return fileName;
}
