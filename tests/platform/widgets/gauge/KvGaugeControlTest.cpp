// The gauge control: digital read-outs (cells, segments, rendered pixels),
// the dial's needle, style names, and the binding that follows the current
// record of a data source.

#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvMemDataSet.h"
#include "platform/widgets/gauge/KvGaugeControl.h"

#include <QtCore/QSet>
#include <QtCore/QtMath>
#include <QtWidgets/QApplication>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Pending events are delivered first, so a resize or repaint request posted by the test is handled
// before the widget is drawn into the image.
QImage render(KvGaugeControl& g) {
  QApplication::processEvents();
  return g.grab().toImage();
}

// Compares channel by channel and ignores alpha. The limit is inclusive: with the default, a red
// of 200 matches 240 but not 241.
bool near(const QColor& a, const QColor& b, int tol = 40) {
  return qAbs(a.red() - b.red()) <= tol && qAbs(a.green() - b.green()) <= tol && qAbs(a.blue() - b.blue()) <= tol;
}

}  // namespace

// One scale serves all rows of the table, so a row also shows that nothing is left over from the
// digit count or value before it. The default of five digits has to be read before the loop
// changes it.
TEST(KvGaugeDigital, ReadOutTable) {
  KvGaugeControl g;
  KvGaugeDigitalScale* s = g.addDigitalScale();
  EXPECT_EQ(s->digitCount(), 5);
  const struct {
    int digits;
    QVariant value;
    const char* shown;
  } cases[] = {
      {3, 7, "  7"},
      {3, 123, "123"},
      {3, 1234, "---"},            // too many digits: dashes, never "234"
      {3, -12, "-12"},
      {3, -123, "---"},            // the sign takes a cell
      {3, QVariant(), "   "},      // Null: blank
      {3, QStringLiteral("abc"), "   "},  // no number: blank
      {5, 3.14159, "3.1416"},      // decimals rounded to the cells left
      {3, 99.96, "100"},           // rounded to what fits
      {3, 999.6, "---"},           // rounding needs a fourth cell
      {4, 12.5, " 12.5"},          // the point shares its digit's cell
      {4, 42.0, "  42"},
      {3, -0.5, "-0.5"},
      {5, QStringLiteral("17"), "   17"},
  };
  for (const auto& c : cases) {
    s->setDigitCount(c.digits);
    s->setValue(c.value);
    const QString want = QString::fromLatin1(c.shown);
    // The point takes no cell, so it is removed before counting: "-0.5" has four characters but
    // fills three cells, the minus sign being one of them.
    EXPECT_EQ(s->displayText().replace(QLatin1Char('.'), QString()).size(), c.digits) << c.shown;
    EXPECT_EQ(s->cells().size(), c.digits) << c.shown;
    EXPECT_EQ(s->displayText(), want) << c.shown;
  }
}

TEST(KvGaugeDigital, ThreeDigitsAreThreeCellsLitAsTheirSegments) {
  KvGaugeControl g;
  g.resize(300, 120);
  KvGaugeDigitalScale* s = g.addDigitalScale();
  s->setDigitCount(3);
  s->setValue(18);
  const QList<KvGaugeDigitalScale::Cell> cells = s->cells();
  ASSERT_EQ(cells.size(), 3);
  // 18 is right-aligned in three cells: a blank with no segment lit, then 1, then 8. Bit n of the
  // mask stands for segment n, so an 8 with all seven lit is 0x7F.
  EXPECT_EQ(cells[0].segments, 0);
  EXPECT_EQ(cells[1].segments, KvGaugeDigitalScale::segmentsOf(QLatin1Char('1')));
  EXPECT_EQ(cells[2].segments, 0x7F);

  const QImage img = render(g);
  const KvGaugePalette pal = s->palette();
  // Taken after the resize and used again for the overflow image below, as a new value does not
  // move the cells.
  const QRectF r = g.scaleRect(s);
  // Cells share the width, left to right.
  EXPECT_LT(s->cellRect(r, 0).right(), s->cellRect(r, 1).left());
  EXPECT_LT(s->cellRect(r, 2).right(), r.right());
  for (int cell = 0; cell < 3; ++cell)
    for (int seg = 0; seg < 7; ++seg) {
      const QColor px = img.pixelColor(s->segmentCenter(r, cell, seg).toPoint());
      const bool lit = cells[cell].segments & (1 << seg);
      EXPECT_TRUE(near(px, lit ? pal.digitOn : pal.digitOff)) << cell << "/" << seg << " " << px.name().toStdString();
    }

  // Overflow: every segment but the middle one stays dark in every cell.
  s->setValue(5000);
  const QImage over = render(g);
  for (int cell = 0; cell < 3; ++cell) {
    // 5000 needs four cells, so all three show a dash. Segment 6 is the middle bar; segment 0 is
    // the dark one sampled.
    EXPECT_TRUE(near(over.pixelColor(s->segmentCenter(r, cell, 6).toPoint()), pal.digitOn)) << cell;
    EXPECT_TRUE(near(over.pixelColor(s->segmentCenter(r, cell, 0).toPoint()), pal.digitOff)) << cell;
  }
}

TEST(KvGaugeCircular, NeedleAngleForAValueNullAndOutOfRange) {
  KvGaugeControl g;
  g.resize(240, 240);
  KvGaugeCircularScale* s = g.addCircularScale();
  EXPECT_EQ(s->minValue(), 0);
  EXPECT_EQ(s->maxValue(), 100);
  const struct {
    // The sweep runs clockwise from 225 degrees at the minimum to -45 at the maximum, 2.7 degrees
    // per unit here: 25 gives 225 - 67.5 = 157.5. Values outside the range stop at the nearer end,
    // and Null or text rests at the minimum.
    QVariant value;
    double angle;
  } cases[] = {{0, 225}, {50, 90}, {100, -45}, {25, 157.5}, {QVariant(), 225}, {QStringLiteral("x"), 225}, {140, -45}, {-3, 225}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(s->angleOf(c.value), c.angle) << c.value.toString().toStdString();

  // The needle is drawn where the angle says: half way it points straight up.
  const QRectF r = g.scaleRect(s);
  const KvGaugePalette pal = s->palette();
  // A point on the needle's line at 45% of the radius. The sine is subtracted because image rows
  // grow downwards while the angles grow counter-clockwise.
  auto at = [&](double degrees) {
    const double a = qDegreesToRadians(degrees), rad = s->radius(r) * 0.45;
    return QPoint(qRound(r.center().x() + rad * std::cos(a)), qRound(r.center().y() - rad * std::sin(a)));
  };
  s->setValue(50);
  QImage img = render(g);
  EXPECT_TRUE(near(img.pixelColor(at(90)), pal.needle));
  // The opposite check proves that the sampled colour comes from the needle and not from a face of
  // similar colour.
  EXPECT_FALSE(near(img.pixelColor(at(225)), pal.needle));
  s->setValue(QVariant());
  img = render(g);
  EXPECT_TRUE(near(img.pixelColor(at(225)), pal.needle));
  EXPECT_FALSE(near(img.pixelColor(at(90)), pal.needle));
}

TEST(KvGaugeCircular, OneDefaultRangeInThePalettesColour) {
  KvGaugeControl g;
  KvGaugeCircularScale* s = g.addCircularScale();
  s->addRange();
  ASSERT_EQ(s->ranges().size(), 1);
  // An invalid colour means that the range stores none of its own.
  EXPECT_FALSE(s->ranges()[0].color.isValid());
  EXPECT_LT(s->ranges()[0].start, s->ranges()[0].end);
  EXPECT_EQ(s->ranges()[0].end, 100);
}

TEST(KvGaugeStyles, TwentyTwoNamesEachItsOwnAndClassicOtherwise) {
  const QStringList& names = KvGaugeStyles::Names();
  ASSERT_EQ(names.size(), 22);
  QSet<QRgb> faces;
  for (const QString& n : names) {
    EXPECT_EQ(KvGaugeStyles::Resolve(n), n);
    const KvGaugePalette p = KvGaugeStyles::Palette(n);
    // Mixes three colours of a palette into one number. The shifts keep equal colours from
    // cancelling out in the XOR. Different numbers prove different palettes, so 22 entries mean
    // that no two styles share one.
    faces.insert(p.face.rgb() ^ (p.needle.rgb() << 1) ^ (p.digitOn.rgb() << 2));
  }
  EXPECT_EQ(faces.size(), 22);
  EXPECT_EQ(KvGaugeStyles::Resolve(QString()), QStringLiteral("Classic"));
  EXPECT_EQ(KvGaugeStyles::Resolve(QStringLiteral("Nieznany")), QStringLiteral("Classic"));
  // Lookup ignores case and returns the name in its listed spelling.
  EXPECT_EQ(KvGaugeStyles::Resolve(QStringLiteral("istyle")), QStringLiteral("iStyle"));
}

TEST(KvGaugeBinding, FollowsTheCurrentRecordAndAnEmptyFieldShowsNothing) {
  KvMemDataSet ds;
  ds.addFieldDef(QStringLiteral("id"), ftInteger);
  ds.addFieldDef(QStringLiteral("procent"), ftFloat);
  ds.createDataSet();
  ds.appendRecord({1, 12.5});
  ds.appendRecord({2, QVariant()});
  ds.appendRecord({3, 80.0});
  ds.first();
  KvDataSource src;
  src.setDataSet(&ds);

  // Declared after the dataset and the source, so it is destroyed before them and its bindings do
  // not outlive what they point to.
  KvGaugeControl g;
  KvGaugeDigitalScale* d = g.addDigitalScale();
  KvGaugeCircularScale* c = g.addCircularScale();
  d->dataBinding()->setDataSource(&src);
  d->dataBinding()->setFieldName(QStringLiteral("procent"));
  c->dataBinding()->setDataSource(&src);
  // Five cells by default: two blanks, then 1, 2 with the point, and 5.
  EXPECT_EQ(d->displayText(), QStringLiteral("  12.5"));
  EXPECT_FALSE(c->value().isValid());  // no field: no value
  EXPECT_EQ(c->needleAngle(), 225);

  ds.next();
  EXPECT_EQ(d->displayText(), QStringLiteral("     "));
  ds.next();
  EXPECT_EQ(d->displayText(), QStringLiteral("   80"));
  ds.edit();
  // The read-out follows the edit buffer before any post, which is why cancel has to bring back
  // 80.
  ds.fieldByName(QStringLiteral("procent"))->setValue(81.0);
  EXPECT_EQ(d->displayText(), QStringLiteral("   81"));
  ds.cancel();
  EXPECT_EQ(d->displayText(), QStringLiteral("   80"));
  // The source stays attached to the closed dataset, and the read-out goes blank instead of
  // keeping the last value.
  ds.close();
  EXPECT_EQ(d->displayText(), QStringLiteral("     "));
}
