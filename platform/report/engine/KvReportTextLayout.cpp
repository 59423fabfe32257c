#include "platform/report/engine/KvReportTextLayout.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QTextLayout>

#include <QtCore/QHash>

#include <memory>

namespace {

constexpr double kDpi = 720.0;

const QImage& device() {
  static const QImage image = [] {
    QImage i(1, 1, QImage::Format_RGB32);
    i.setDotsPerMeterX(qRound(kDpi / 0.0254));
    i.setDotsPerMeterY(qRound(kDpi / 0.0254));
    return i;
  }();
  return image;
}

double toMm(double px) { return px * 25.4 / kDpi; }

// Metrics per font, built once (building them is the slow part).
const QFontMetricsF& metrics(const QFont& font) {
  static thread_local QHash<QString, std::shared_ptr<QFontMetricsF>> cache;
  auto& m = cache[font.key()];
  if (!m) m = std::make_shared<QFontMetricsF>(font, &device());
  return *m;
}
double toPx(double mm) { return mm * kDpi / 25.4; }

}  // namespace

double KvReportTextLayout::lineWidth(const QString& line, const QFont& font) {
  return toMm(metrics(font).horizontalAdvance(line));
}

KvTextLayoutResult KvReportTextLayout::layout(const QString& text, const QFont& font, double width, bool wordWrap) {
  KvTextLayoutResult r;
  const QFontMetricsF& fm = metrics(font);
  r.lineHeight = toMm(fm.height());
  r.ascent = toMm(fm.ascent());
  QString normal = text;
  normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QStringList paragraphs = normal.split(QLatin1Char('\n'));
  for (const QString& para : paragraphs) {
    // Most texts fit on one line: no layout needed for them.
    if (!wordWrap || para.isEmpty() || fm.horizontalAdvance(para) <= toPx(width)) {
      r.lines << para;
      continue;
    }
    QTextLayout tl(para, font, const_cast<QImage*>(&device()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    tl.setTextOption(option);
    tl.beginLayout();
    for (;;) {
      QTextLine line = tl.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(std::max(1.0, toPx(width)));
      QString piece = para.mid(line.textStart(), line.textLength());
      while (piece.endsWith(QLatin1Char(' '))) piece.chop(1);
      r.lines << piece;
    }
    tl.endLayout();
  }
  if (text.isEmpty()) r.lines = QStringList{QString()};
  return r;
}
