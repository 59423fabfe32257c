#include "platform/report/engine/KvReportTextLayout.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QTextLayout>

#include <QtCore/QHash>

#include <array>
#include <memory>
#include <utility>
#include <vector>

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

// Metrics of a font with the advances of the Latin letters (Polish ones
// included) kept as they are first asked for.
struct FontMetrics {
  explicit FontMetrics(const QFont& font)
      : fm(font, &device()), lineHeight(toMm(fm.height())), ascent(toMm(fm.ascent())) {
    advances.fill(-1);
  }
  QFontMetricsF fm;
  double lineHeight, ascent;  // mm
  std::array<double, 0x180> advances;
  // The width of a text in pixels without shaping it, when all of it is
  // Latin (the report fonts do not kern); -1 for anything else.
  double latinWidth(const QString& text) {
    double w = 0;
    for (QChar c : text) {
      const char16_t u = c.unicode();
      if (u >= advances.size() || u < 0x20) return -1;
      double& a = advances[u];
      if (a < 0) a = fm.horizontalAdvance(c);
      w += a;
    }
    return w;
  }
};

// Metrics per font, built once (building them is the slow part). The fonts
// of the last few lookups are compared first: a report's texts share a few
// fonts, and comparing one is cheaper than making its key.
FontMetrics& metrics(const QFont& font) {
  static thread_local QHash<QString, std::shared_ptr<FontMetrics>> cache;
  static thread_local std::vector<std::pair<QFont, std::shared_ptr<FontMetrics>>> recent;
  for (const auto& [f, m] : recent)
    if (f == font) return *m;
  auto& m = cache[font.key()];
  if (!m) m = std::make_shared<FontMetrics>(font);
  if (recent.size() >= 8) recent.erase(recent.begin());
  recent.emplace_back(font, m);
  return *m;
}
double toPx(double mm) { return mm * kDpi / 25.4; }

}  // namespace

double KvReportTextLayout::lineWidth(const QString& line, const QFont& font) {
  return toMm(metrics(font).fm.horizontalAdvance(line));
}

KvTextLayoutResult KvReportTextLayout::layout(const QString& text, const QFont& font, double width, bool wordWrap) {
  KvTextLayoutResult r;
  FontMetrics& m = metrics(font);
  const QFontMetricsF& fm = m.fm;
  r.lineHeight = m.lineHeight;
  r.ascent = m.ascent;
  QStringList paragraphs;
  if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
    paragraphs << text;  // the usual text: one paragraph
  } else {
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    paragraphs = normal.split(QLatin1Char('\n'));
  }
  for (const QString& para : paragraphs) {
    // Most texts fit on one line: no layout needed for them.
    const double latin = wordWrap && !para.isEmpty() ? m.latinWidth(para) : -1;
    if (!wordWrap || para.isEmpty() || (latin >= 0 && latin <= toPx(width)) ||
        (latin < 0 && fm.horizontalAdvance(para) <= toPx(width))) {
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
