#pragma once
// The named looks of gauge scales: each name is a palette of its own (face,
// arc, ticks, labels, needle, range, lit and unlit segments). An empty or
// unknown name takes "Classic".

#include <QtGui/QColor>
#include <QtCore/QStringList>

struct KvGaugePalette {
  QColor face;       // the scale's background
  QColor frame;      // its rim
  QColor arc;        // the scale line
  QColor tick;
  QColor label;
  QColor needle;
  QColor range;      // the default range band
  QColor digitOn;    // a lit segment
  QColor digitOff;   // an unlit segment
};

namespace KvGaugeStyles {
// The 22 names, in the order a designer offers them.
const QStringList& Names();
// The palette of a name (ASCII case ignored); "Classic" for any other.
KvGaugePalette Palette(const QString& name);
// The name whose palette Palette gives.
QString Resolve(const QString& name);
}  // namespace KvGaugeStyles
