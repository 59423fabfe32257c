#pragma once
// Lays out a text in a box once, for every back-end: the lines it breaks
// into, the line height and ascent, in millimetres. Measured at a fixed high
// resolution, so the result does not depend on the screen.

#include <QtCore/QStringList>
#include <QtGui/QFont>

struct KvTextLayoutResult {
  QStringList lines;
  double lineHeight = 0;  // mm
  double ascent = 0;      // mm
  double height() const { return lineHeight * lines.size(); }
};

class KvReportTextLayout {
 public:
  // Inner gaps between a text box's edge and its text, mm.
  static constexpr double GapX = 0.5;
  static constexpr double GapY = 0.3;
  // width: the box's inner width in mm; without wordWrap only line ends break.
  static KvTextLayoutResult layout(const QString& text, const QFont& font, double width, bool wordWrap);
  // Width of a line in mm.
  static double lineWidth(const QString& line, const QFont& font);
};
