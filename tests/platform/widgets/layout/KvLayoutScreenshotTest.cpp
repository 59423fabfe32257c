#include "KvLayoutTestPage.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

// Writes the test page to the PNG named by KAVRIN_LAYOUT_SCREENSHOT, for a look by eye.
TEST(KvLayoutScreenshot, GrabsTestPage) {
  KvLayoutTestPage page;
  page.control.resize(520, 420);
  page.control.show();
  QApplication::processEvents();
  const QPixmap shot = page.control.grab();
  EXPECT_FALSE(shot.isNull());
  const QString path = qEnvironmentVariable("KAVRIN_LAYOUT_SCREENSHOT");
  if (!path.isEmpty()) {
    EXPECT_TRUE(shot.save(path));
    page.tabs->setActiveTabIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(page.control.grab().save(QString(path).replace(QStringLiteral(".png"), QStringLiteral("-2.png"))));
  }
}
