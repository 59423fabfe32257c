// The PDF viewer: documents read from bytes, pages, the keys and the wheel
// that move and zoom, and what it shows for bytes that are no PDF.

#include "platform/widgets/pdf/KvPdfViewer.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtPdf/QPdfDocument>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace {

// A PDF of `pages` A4 pages, each filled with a dark box and its number.
QByteArray makePdf(int pages) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setResolution(72);
  QPainter painter(&writer);
  for (int i = 0; i < pages; ++i) {
    if (i) writer.newPage();
    painter.fillRect(QRect(40, 40, 400, 300), QColor(20, 40, 160));
    painter.drawText(QPoint(60, 400), QStringLiteral("Strona %1").arg(i + 1));
  }
  painter.end();
  return buffer.data();
}

// Pixels of the viewport that are not the page's white nor the background.
int bluePixels(KvPdfViewer& v) {
  QApplication::processEvents();
  const QImage img = v.viewport()->grab().toImage();
  int n = 0;
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2) {
      const QColor c = img.pixelColor(x, y);
      if (c.blue() > 120 && c.red() < 80) ++n;
    }
  return n;
}

struct ShownViewer {
  ShownViewer() {
    viewer.resize(500, 400);
    viewer.show();
    QApplication::processEvents();
  }
  KvPdfViewer viewer;
};

}  // namespace

TEST(KvPdfViewer, ShowsTheDocumentOfTheBytesAndKeepsThemExactly) {
  ShownViewer s;
  const QByteArray pdf = makePdf(3);
  ASSERT_TRUE(s.viewer.loadBytes(pdf));
  EXPECT_EQ(s.viewer.pageCount(), 3);
  EXPECT_EQ(s.viewer.bytes(), pdf);
  // Pages are rendered in the background.
  EXPECT_TRUE(QTest::qWaitFor([&] { return bluePixels(s.viewer) > 100; }, 5000));
  // Fitted to the width: no horizontal scrolling.
  EXPECT_EQ(s.viewer.horizontalScrollBar()->maximum(), 0);

  s.viewer.clearDocument();
  EXPECT_EQ(s.viewer.pageCount(), 0);
  EXPECT_TRUE(s.viewer.bytes().isEmpty());
  EXPECT_EQ(bluePixels(s.viewer), 0);
}

TEST(KvPdfViewer, BytesThatAreNoPdfShowNothing) {
  ShownViewer s;
  ASSERT_TRUE(s.viewer.loadBytes(makePdf(1)));
  for (const QByteArray& bad : {QByteArray("{\\rtf1 nie PDF}"), QByteArray(), QByteArray("%PDF-1.4 obcięty")}) {
    EXPECT_FALSE(s.viewer.loadBytes(bad)) << bad.constData();
    EXPECT_EQ(s.viewer.pageCount(), 0);
    EXPECT_TRUE(s.viewer.bytes().isEmpty());
  }
  EXPECT_EQ(bluePixels(s.viewer), 0);
  s.viewer.setMessage(QStringLiteral("Pole karta nie zawiera dokumentu PDF"));
  EXPECT_EQ(s.viewer.message(), QStringLiteral("Pole karta nie zawiera dokumentu PDF"));
  s.viewer.setMessage(QString());
  EXPECT_EQ(s.viewer.message(), QString());
}

TEST(KvPdfViewer, PageKeysMoveByPagesAndHomeEndToTheEnds) {
  ShownViewer s;
  ASSERT_TRUE(s.viewer.loadBytes(makePdf(5)));
  QScrollBar* bar = s.viewer.verticalScrollBar();
  EXPECT_EQ(bar->value(), 0);
  QTest::keyClick(&s.viewer, Qt::Key_PageDown);
  QApplication::processEvents();
  EXPECT_EQ(s.viewer.currentPage(), 1);
  const int second = bar->value();
  EXPECT_GT(second, 0);
  QTest::keyClick(&s.viewer, Qt::Key_End);
  QApplication::processEvents();
  EXPECT_EQ(s.viewer.currentPage(), 4);
  EXPECT_GT(bar->value(), second);
  QTest::keyClick(&s.viewer, Qt::Key_PageUp);
  QApplication::processEvents();
  EXPECT_EQ(s.viewer.currentPage(), 3);
  QTest::keyClick(&s.viewer, Qt::Key_Home);
  QApplication::processEvents();
  EXPECT_EQ(s.viewer.currentPage(), 0);
  EXPECT_EQ(bar->value(), 0);
}

TEST(KvPdfViewer, CtrlWheelAndCtrlPlusMinusZoom) {
  ShownViewer s;
  ASSERT_TRUE(s.viewer.loadBytes(makePdf(1)));
  const double fitted = s.viewer.zoomFactor();
  QTest::keyClick(&s.viewer, Qt::Key_Plus, Qt::ControlModifier);
  const double in = s.viewer.zoomFactor();
  EXPECT_GT(in, fitted);
  EXPECT_EQ(s.viewer.zoomMode(), QPdfView::ZoomMode::Custom);
  // Zoomed in past the width, the page scrolls sideways.
  QApplication::processEvents();
  QTest::keyClick(&s.viewer, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_LT(s.viewer.zoomFactor(), in);

  const QPoint at = s.viewer.viewport()->rect().center();
  QWheelEvent up(at, s.viewer.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                 Qt::ControlModifier, Qt::NoScrollPhase, false);
  const double before = s.viewer.zoomFactor();
  QApplication::sendEvent(s.viewer.viewport(), &up);
  EXPECT_GT(s.viewer.zoomFactor(), before);
  // A wheel without Ctrl scrolls and keeps the zoom.
  const double kept = s.viewer.zoomFactor();
  QWheelEvent plain(at, s.viewer.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(s.viewer.viewport(), &plain);
  EXPECT_EQ(s.viewer.zoomFactor(), kept);

  QTest::keyClick(&s.viewer, Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(s.viewer.zoomMode(), QPdfView::ZoomMode::FitToWidth);
}

// A document shown in place of another, scrolled and perhaps zoomed, looks
// as it would in a fresh view of the same size, zoom mode and zoom: first
// page at the top, the same scrolling range.
TEST(KvPdfViewer, ADocumentReplacingAnotherShowsAsInAFreshView) {
  const QByteArray longer = makePdf(12);
  const QByteArray shorter = makePdf(4);
  for (const bool zoomed : {false, true}) {
    ShownViewer s;
    ASSERT_TRUE(s.viewer.loadBytes(longer));
    if (zoomed) QTest::keyClick(&s.viewer, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(&s.viewer, Qt::Key_End);
    QApplication::processEvents();
    ASSERT_GT(s.viewer.verticalScrollBar()->value(), 0);

    ASSERT_TRUE(s.viewer.loadBytes(shorter));
    QApplication::processEvents();

    QBuffer buffer;
    buffer.setData(shorter);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    QPdfView fresh;
    fresh.setPageMode(QPdfView::PageMode::MultiPage);
    fresh.setZoomMode(s.viewer.zoomMode());
    fresh.setZoomFactor(s.viewer.zoomFactor());
    fresh.resize(s.viewer.size());
    fresh.setDocument(&doc);
    fresh.show();
    QApplication::processEvents();

    SCOPED_TRACE(zoomed ? "zoomed" : "fitted");
    EXPECT_EQ(s.viewer.zoomMode(), zoomed ? QPdfView::ZoomMode::Custom : QPdfView::ZoomMode::FitToWidth);
    EXPECT_EQ(s.viewer.pageCount(), 4);
    EXPECT_EQ(s.viewer.currentPage(), 0);
    EXPECT_EQ(s.viewer.verticalScrollBar()->value(), 0);
    EXPECT_EQ(s.viewer.verticalScrollBar()->maximum(), fresh.verticalScrollBar()->maximum());
    EXPECT_EQ(s.viewer.horizontalScrollBar()->maximum(), fresh.horizontalScrollBar()->maximum());
    EXPECT_GT(s.viewer.verticalScrollBar()->maximum(), 0);
  }
}
