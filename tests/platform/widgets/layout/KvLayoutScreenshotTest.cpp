#include "KvLayoutTestPage.h"
#include "KvLayoutTestUtil.h"

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace {

// Whether the part of the image under rect shows more than one colour.
bool drawnOn(const QImage &img, const QRect &rect) {
  const QRect r = rect.intersected(img.rect());
  if (r.isEmpty()) return false;
  const QRgb first = img.pixel(r.topLeft());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (img.pixel(x, y) != first) return true;
  return false;
}

}  // namespace

// Grabs the test page and checks what a broken layout would get wrong: the picture
// covers the control, the fields are painted where the layout put them, and the form,
// the separator row and the tabs follow each other without overlapping. With
// KAVRIN_LAYOUT_SCREENSHOT set it also writes the pictures for a look by eye.
TEST(KvLayoutScreenshot, GrabsTestPage) {
  KvLayoutTestPage page;
  page.control.resize(520, 420);
  page.control.show();
  QApplication::processEvents();
  QApplication::processEvents();
  const QPixmap shot = page.control.grab();
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), page.control.size());
  const QImage img = shot.toImage();

  QWidget *kod = page.control.findItem(QStringLiteral("edKod"))->widget();
  ASSERT_TRUE(kod && kod->isVisible());
  const QRect kodRect = kvGeo(kod, &page.control);
  EXPECT_TRUE(page.control.rect().contains(kodRect));
  EXPECT_TRUE(drawnOn(img, kodRect)) << "the field is not painted where it is placed";

  const QRect form = kvGeo(page.form->widget(), &page.control);
  const QRect tabs = kvGeo(page.tabs->widget(), &page.control);
  EXPECT_FALSE(form.isEmpty());
  EXPECT_FALSE(tabs.isEmpty());
  EXPECT_FALSE(form.intersects(tabs));
  EXPECT_LE(form.bottom(), tabs.top());
  EXPECT_TRUE(drawnOn(img, tabs));

  const QString path = qEnvironmentVariable("KAVRIN_LAYOUT_SCREENSHOT");
  if (!path.isEmpty()) {
    EXPECT_TRUE(shot.save(path));
    page.tabs->setActiveTabIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(page.control.grab().save(QString(path).replace(QStringLiteral(".png"), QStringLiteral("-2.png"))));
  }
}
