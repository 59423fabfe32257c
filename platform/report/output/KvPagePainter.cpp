/*
 * Turns the primitives of a prepared page into QPainter calls in list order, so a later item
 * covers an earlier one. Millimetres become device pixels through the single factor s. Text
 * arrives already broken into lines and is only placed here, never wrapped again, so line breaks
 * are the same on a screen and in a PDF. Each item is drawn between save() and restore(), which
 * keeps its pen, font and clip from reaching the next one.
 */
#include "platform/report/output/KvPagePainter.h"

#include "platform/report/engine/KvPreparedReport.h"
#include "platform/report/engine/KvReportTextLayout.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPaintDevice>
#include <QtGui/QPainter>

namespace {

QPen penOf(const QColor& c, double widthMm, double s) {
  QPen p(c.isValid() ? c : QColor(Qt::black));
  // A width of zero or less gives a cosmetic pen, one pixel wide under any transform; 0.5 mm at s
  // = 10 gives 5 pixels.
  p.setWidthF(widthMm > 0 ? widthMm * s : 0);
  p.setCosmetic(widthMm <= 0);
  return p;
}

}  // namespace

void KvPagePainter::paint(QPainter& painter, const KvPreparedPage& page, double s) {
  for (const KvPrimitive& item : page.items) paintItem(painter, item, s);
}

void KvPagePainter::paintItem(QPainter& painter, const KvPrimitive& item, double s) {
  const QRectF r(item.box.x() * s, item.box.y() * s, item.box.width() * s, item.box.height() * s);
  painter.save();
  switch (item.kind) {
    case KvPrimitive::Text: {
      if (item.fill.isValid()) painter.fillRect(r, item.fill);
      // Point size for this device at this scale.
      QFont font = item.font;
      const double dpi = painter.device() ? painter.device()->logicalDpiY() : 72.0;
      // s * 25.4 is the pixels per inch wanted. On a 96 dpi device with s = 192 / 25.4 the factor
      // is 2, so 10 pt becomes 20 pt.
      font.setPointSizeF(item.font.pointSizeF() * (s * 25.4) / dpi);
      painter.setFont(font);
      painter.setPen(item.color.isValid() ? item.color : QColor(Qt::black));
      painter.setClipRect(r.adjusted(-1, -1, 1, 1));
      const double gx = KvReportTextLayout::GapX * s, gy = KvReportTextLayout::GapY * s;
      const double textHeight = item.lineHeight * item.lines.size() * s;
      double top = r.top() + gy;
      if (item.vAlign == KvReportEnums::vaBottom) top = r.bottom() - gy - textHeight;
      else if (item.vAlign == KvReportEnums::vaCenter) top = r.top() + (r.height() - textHeight) / 2;
      for (int i = 0; i < item.lines.size(); ++i) {
        const QString& line = item.lines[i];
        const double w = KvReportTextLayout::lineWidth(line, item.font) * s;
        double x = r.left() + gx;
        if (item.hAlign == KvReportEnums::haRight) x = r.right() - gx - w;
        else if (item.hAlign == KvReportEnums::haCenter) x = r.left() + (r.width() - w) / 2;
        // drawText takes the baseline, hence the ascent. With line height 4, ascent 3 and s = 10,
        // the second line sits 70 pixels below top.
        painter.drawText(QPointF(x, top + (i * item.lineHeight + item.ascent) * s), line);
      }
      // The text clip reaches one pixel past the box, so it would cut the outer half of a thick
      // frame.
      painter.setClipping(false);
      if (item.frame) {
        painter.setPen(penOf(item.frameColor, item.frameWidth, s));
        if (item.frame.testFlag(KvReportEnums::ftLeft)) painter.drawLine(r.topLeft(), r.bottomLeft());
        if (item.frame.testFlag(KvReportEnums::ftRight)) painter.drawLine(r.topRight(), r.bottomRight());
        if (item.frame.testFlag(KvReportEnums::ftTop)) painter.drawLine(r.topLeft(), r.topRight());
        if (item.frame.testFlag(KvReportEnums::ftBottom)) painter.drawLine(r.bottomLeft(), r.bottomRight());
      }
      break;
    }
    case KvPrimitive::Line:
      painter.setPen(penOf(item.lineColor, item.lineWidth, s));
      painter.drawLine(r.topLeft(), r.bottomRight());
      break;
    case KvPrimitive::Rect:
      if (item.fill.isValid()) painter.fillRect(r, item.fill);
      painter.setPen(penOf(item.lineColor, item.lineWidth, s));
      painter.drawRect(r);
      break;
    case KvPrimitive::Picture: {
      QImage image;
      if (item.picture.isEmpty() || !image.loadFromData(item.picture)) break;
      QRectF target = r;
      if (!item.stretch) {
        // An unstretched picture counts 96 of its pixels as one inch: 96 pixels take 25.4 mm on
        // any device.
        target.setSize(QSizeF(image.width(), image.height()) * (s * 25.4 / 96.0));
      } else if (item.keepAspect) {
        const QSizeF fit = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
        target.setSize(fit);
      }
      if (item.center) target.moveCenter(r.center());
      painter.setClipRect(r);
      painter.drawImage(target, image);
      break;
    }
  }
  painter.restore();
}
