// Cells of columns whose editor kind shows more than text: what the grid
// paints for them, read back from the painted viewport.

#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvMemDataSet.h"
#include "platform/widgets/editors/KvEditorClasses.h"
#include "platform/widgets/editors/KvListEditProperties.h"
#include "platform/widgets/editors/KvOtherEditProperties.h"
#include "platform/widgets/grid/KvGridColumn.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridEditorKindProperties.h"
#include "platform/widgets/grid/KvGridTableView.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

QByteArray png(const QSize& size, const QColor& color) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(color);
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return bytes;
}

// One row per case: a Boolean, a share 0..100, a picture, a colour (BGR, as
// stored colours are) and a plain text.
struct Cells {
  KvMemDataSet ds;
  KvDataSource src;
  KvGridTableView view;
  Cells() {
    KvRegisterEditorClasses();
    ds.addFieldDef(QStringLiteral("FLAGA"), ftBoolean);
    ds.addFieldDef(QStringLiteral("PROCENT"), ftInteger);
    ds.addFieldDef(QStringLiteral("ZDJECIE"), ftBlob);
    ds.addFieldDef(QStringLiteral("KOLOR"), ftInteger);
    ds.addFieldDef(QStringLiteral("NAZWA"), ftWideString, 20);
    ds.open();
    ds.appendRecord({true, 20, png({10, 10}, Qt::red), 0x0000FF, QStringLiteral("pierwszy")});
    ds.appendRecord({false, 80, png({40, 10}, Qt::red), 0x00FF00, QStringLiteral("drugi")});
    ds.appendRecord({kvNull(), kvNull(), kvNull(), kvNull(), kvNull()});
    ds.appendRecord({true, 100, kvNull(), 0xFF0000, QStringLiteral("czwarty")});
    ds.commitUpdates();
    ds.first();
    src.setDataSet(&ds);
    view.controller()->setGridMode(false);
    view.controller()->setDataSource(&src);
    view.controller()->createDefaultColumns(QStringLiteral("Kom"));
    for (const char* name : {"FLAGA", "PROCENT", "ZDJECIE", "KOLOR"}) view.controller()->columnByField(name)->width = 120;
    view.resize(700, 300);
    view.show();
    // The focused row is the last one: rows 0..2 paint with the normal colours.
    view.setFocusedCell(3, 0);
    QApplication::processEvents();
  }
  // Gives a column the settings of an editor kind.
  template <typename Settings>
  Settings* kind(const char* field, const char* className) {
    auto props = KvGridEditorKindProperties::create(QString::fromLatin1(className));
    EXPECT_NE(props, nullptr) << className;
    auto* settings = qobject_cast<Settings*>(props->settings());
    view.controller()->columnByField(field)->properties = std::move(props);
    view.viewport()->update();
    return settings;
  }
  QImage cell(int row, const char* field) {
    const int column = view.controller()->indexOf(view.controller()->columnByField(field));
    return view.viewport()->grab(view.cellRect(row, column)).toImage();
  }
};

// Pixels of `img` (one row of them, or all) of exactly that colour.
int countColor(const QImage& img, const QColor& color, int y = -1) {
  int n = 0;
  for (int yy = y < 0 ? 0 : y; yy < (y < 0 ? img.height() : y + 1); ++yy)
    for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, yy).rgb() == color.rgb();
  return n;
}

// The bounding box of the pixels of that colour.
QRect boxOf(const QImage& img, const QColor& color) {
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y) == color) box |= QRect(x, y, 1, 1);
  return box;
}

// The lightest of a cell's darkest pixels: how dark its mark is.
int darkest(const QImage& img) {
  int d = 255;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) d = std::min(d, img.pixelColor(x, y).lightness());
  return d;
}

TEST(KvGridCellPainting, ACheckBoxPaintsItsThreeStatesAndNullGrey) {
  Cells c;
  // A Boolean field without an editor kind paints as the check box kind does.
  const QImage plain[] = {c.cell(0, "FLAGA"), c.cell(1, "FLAGA"), c.cell(2, "FLAGA")};
  auto* check = c.kind<TcxCheckBoxProperties>("FLAGA", "TcxCheckBoxProperties");
  for (int row = 0; row < 3; ++row) EXPECT_EQ(c.cell(row, "FLAGA"), plain[row]) << row;
  ASSERT_NE(check, nullptr);
  const QImage on = c.cell(0, "FLAGA"), off = c.cell(1, "FLAGA"), null = c.cell(2, "FLAGA");
  EXPECT_NE(on, off);
  EXPECT_NE(on, null);
  EXPECT_NE(off, null);
  // Null's check is grey: lighter than the real one's.
  EXPECT_GT(darkest(null), darkest(on) + 40);
  // nssUnchecked: Null shows as an unchecked box.
  check->setProperty("NullStyle", QVariant::fromValue(KvEd::nssUnchecked));
  c.view.viewport()->update();
  EXPECT_EQ(c.cell(2, "FLAGA"), c.cell(1, "FLAGA"));
}

TEST(KvGridCellPainting, AToggleSwitchShowsItsStateAndIndicator) {
  Cells c;
  auto* sw = c.kind<TdxToggleSwitchProperties>("FLAGA", "TdxToggleSwitchProperties");
  ASSERT_NE(sw, nullptr);
  const QColor on = c.view.palette().color(QPalette::Active, QPalette::Highlight);
  EXPECT_GT(countColor(c.cell(0, "FLAGA"), on), 20);
  EXPECT_EQ(countColor(c.cell(1, "FLAGA"), on), 0);
  EXPECT_NE(c.cell(1, "FLAGA"), c.cell(2, "FLAGA"));
  // The indicator's text beside the switch.
  const QImage plain = c.cell(0, "FLAGA");
  sw->setProperty("StateIndicatorOn", QStringLiteral("Włączone"));
  c.view.viewport()->update();
  const QImage withText = c.cell(0, "FLAGA");
  EXPECT_LT(darkest(withText), darkest(plain));
}

TEST(KvGridCellPainting, AProgressBarsFilledWidthFollowsTheValue) {
  Cells c;
  auto* bar = c.kind<TcxProgressBarProperties>("PROCENT", "TcxProgressBarProperties");
  ASSERT_NE(bar, nullptr);
  bar->setProperty("Max", 100.0);
  const QColor fill = c.view.palette().color(QPalette::Active, QPalette::Highlight);
  // Above the text: a line through the bar only.
  const int y = 4;
  const int twenty = countColor(c.cell(0, "PROCENT"), fill, y), eighty = countColor(c.cell(1, "PROCENT"), fill, y);
  EXPECT_GT(twenty, 10);
  EXPECT_NEAR(double(eighty) / twenty, 4.0, 0.4);
  EXPECT_EQ(countColor(c.cell(2, "PROCENT"), fill, y), 0);  // Null: empty, without a text
  EXPECT_GT(darkest(c.cell(2, "PROCENT")), 100);
  // Its text ("20%") is painted on it: the middle line holds more than bar and background.
  EXPECT_LT(darkest(c.cell(0, "PROCENT")), 60);
  bar->setProperty("ShowText", false);
  c.view.viewport()->update();
  EXPECT_GT(darkest(c.cell(0, "PROCENT")), 100);
  // The focused (selected) row keeps a visible bar.
  const QImage focused = c.cell(3, "PROCENT");
  EXPECT_GT(countColor(focused, fill.darker(150), y), 100) << "a bar on the selection colour";
}

TEST(KvGridCellPainting, AnImageIsScaledAsItsSettingsSayWithItsDescription) {
  Cells c;
  auto* image = c.kind<TcxImageProperties>("ZDJECIE", "TcxImageProperties");
  ASSERT_NE(image, nullptr);
  const int h = c.view.cellRect(0, 0).height();
  const struct {
    bool stretch, proportional;
    int row;
    QSize size;  // of the picture in the cell
  } cases[] = {
      {false, true, 0, {10, 10}},  // small enough: as it is
      {true, true, 0, {h, h}},     // stretched to the cell's height, keeping its shape
      {false, true, 1, {40, 10}},
      {true, false, 1, {120, h}},  // stretched to the whole cell
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "stretch " << k.stretch << " proportional " << k.proportional << " row " << k.row);
    image->setProperty("Stretch", k.stretch);
    image->setProperty("Proportional", k.proportional);
    c.view.viewport()->update();
    const QImage img = c.cell(k.row, "ZDJECIE");
    const QRect box = boxOf(img, Qt::red);
    EXPECT_NEAR(box.width(), std::min(k.size.width(), img.width() - 6), 2);
    EXPECT_NEAR(box.height(), std::min(k.size.height(), img.height()), 2);
    // Centred.
    if (!k.stretch) EXPECT_NEAR(box.center().x(), img.width() / 2, 2);
  }
  // The description beside the picture; alone without one.
  image->setProperty("Stretch", false);
  image->setProperty("Caption", QStringLiteral("Zdjęcie"));
  c.view.viewport()->update();
  const QImage withCaption = c.cell(0, "ZDJECIE");
  EXPECT_LT(boxOf(withCaption, Qt::red).right(), withCaption.width() / 2);
  EXPECT_LT(darkest(withCaption), 128);
  EXPECT_LT(darkest(c.cell(2, "ZDJECIE")), 128);
}

TEST(KvGridCellPainting, AColourComboPaintsASwatch) {
  Cells c;
  auto* colours = c.kind<TcxColorComboBoxProperties>("KOLOR", "TcxColorComboBoxProperties");
  ASSERT_NE(colours, nullptr);
  const QImage red = c.cell(0, "KOLOR"), green = c.cell(1, "KOLOR");
  EXPECT_GT(countColor(red, Qt::red), 20);
  EXPECT_GT(countColor(green, Qt::green), 20);
  EXPECT_EQ(countColor(red, Qt::green), 0);
}

TEST(KvGridCellPainting, SelectionAndStylesPaintTheCellsBackgroundAndNoWidgetIsMade) {
  Cells c;
  c.kind<TcxCheckBoxProperties>("FLAGA", "TcxCheckBoxProperties");
  c.kind<TcxProgressBarProperties>("PROCENT", "TcxProgressBarProperties");
  c.kind<TcxImageProperties>("ZDJECIE", "TcxImageProperties");
  c.kind<TcxColorComboBoxProperties>("KOLOR", "TcxColorComboBoxProperties");
  const int widgets = QApplication::allWidgets().size();
  c.view.viewport()->repaint();
  c.view.setFocusedCell(0, 0);
  c.view.viewport()->repaint();
  EXPECT_EQ(QApplication::allWidgets().size(), widgets);
  // The focused row's cells sit on the selection colour, the others on the content colour.
  KvGridStyles& st = c.view.styles();
  st.content.color = QColor(250, 240, 200);
  st.inactive.color = QColor(0, 0, 128);
  st.selection.color = QColor(0, 0, 128);
  c.view.viewport()->update();
  for (const char* field : {"FLAGA", "PROCENT", "ZDJECIE", "KOLOR"}) {
    SCOPED_TRACE(field);
    const QImage focused = c.cell(0, field), other = c.cell(1, field);
    EXPECT_EQ(focused.pixelColor(1, 1), QColor(0, 0, 128));
    EXPECT_EQ(other.pixelColor(1, 1), QColor(250, 240, 200));
  }
}

}  // namespace
