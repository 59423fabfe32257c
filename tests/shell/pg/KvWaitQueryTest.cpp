// The wait window behind the data-access layer: a query that runs longer than
// the show delay brings the window up and Esc cancels it when the statement
// may be cancelled; a short query never shows it.

#include "KvShellTestSupport.h"

#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvDbError.h"
#include "shell/forms/KvWaitController.h"
#include "shell/forms/TKvWaitForm.h"
#include "shell/ui/KvShellUiService.h"
#include "support/KvTestPg.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

class WaitQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    auto service = std::make_unique<KvShellUiService>();
    ui = service.get();
    scoped = std::make_unique<KvScopedUiService>(std::move(service));
    conn.params().setValue(QStringLiteral("DriverID"), QStringLiteral("PG"));
    conn.params().setValue(QStringLiteral("Server"), QString::fromStdString(kvTestPg().host));
    conn.params().setValue(QStringLiteral("Port"), QString::fromStdString(kvTestPg().port));
    conn.params().setValue(QStringLiteral("Database"), QStringLiteral("kavrin_test"));
    conn.params().setValue(QStringLiteral("User_Name"), QString::fromStdString(kvTestPg().user));
    conn.params().setValue(QStringLiteral("Password"), QString::fromStdString(kvTestPg().password));
    conn.open();
    ui->waitController().onShow = [this] {
      ++shows;
      ui->waitForm()->startModal();
    };
  }
  KvShellTestScope settings;
  KvShellUiService* ui = nullptr;
  std::unique_ptr<KvScopedUiService> scoped;
  KvConnection conn;
  int shows = 0;
};

TEST_F(WaitQueryTest, ShortQueryShowsNothingLongOneIsCancelledByEsc) {
  conn.setExecMode(amCancelDialog);
  KvStatement quick;
  quick.sql = "SELECT 1";  // far below the show delay, even on a busy machine
  conn.run(quick);
  EXPECT_EQ(shows, 0);

  // Esc on the window once it is up.
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [this] {
    if (ui->waitController().visible()) QTest::keyClick(ui->waitForm(), Qt::Key_Escape);
  });
  poll.start();
  KvStatement slow;
  slow.sql = "SELECT pg_sleep(20)";
  try {
    conn.run(slow);
    ADD_FAILURE() << "the statement was not cancelled";
  } catch (const KvDbError& e) {
    EXPECT_TRUE(e.isCancelled()) << e.text().toStdString();
  }
  poll.stop();
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(conn.execSQLScalar(QStringLiteral("SELECT 5")).toInt(), 5);
}

// While a statement runs nothing the user does reaches the program's windows
// (a second action would find the connection busy): a click and keys in the
// first 400 ms are dropped, timers still run; once the window shows, Esc
// pressed in another window aborts the statement and clicks stay dropped.
TEST_F(WaitQueryTest, InputIsHeldBackDuringTheWaitOnlyEscPasses) {
  conn.setExecMode(amCancelDialog);
  QWidget main;
  auto* layout = new QVBoxLayout(&main);
  auto* button = new QPushButton(QStringLiteral("Zapisz"), &main);
  auto* edit = new QLineEdit(&main);
  layout->addWidget(button);
  layout->addWidget(edit);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  edit->setFocus();
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

  // Sanity: without a wait the same input is delivered.
  QTest::mouseClick(button, Qt::LeftButton);
  QTest::keyClick(edit, Qt::Key_A);
  ASSERT_EQ(clicks, 1);
  ASSERT_EQ(edit->text(), "a");
  clicks = 0;
  edit->clear();

  // Input queued before and arriving during the first 400 ms.
  QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b")));
  QElapsedTimer clock;
  bool fired = false, beforeShow = false;
  QTimer early;
  early.setSingleShot(true);
  early.setInterval(50);
  QObject::connect(&early, &QTimer::timeout, [&] {
    fired = true;
    beforeShow = !ui->waitController().visible() && clock.elapsed() < 400;
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_C);
    QTest::keyClick(&main, Qt::Key_Escape);  // too early: the window is not up
  });
  early.start();
  clock.start();
  KvStatement slow;
  slow.sql = "SELECT pg_sleep(1)";
  conn.run(slow);  // not aborted by the early Esc
  EXPECT_TRUE(fired);
  EXPECT_TRUE(beforeShow);
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(edit->text(), "");

  // After the window shows: a click is dropped, Esc typed in the main window
  // aborts the statement.
  bool escSent = false;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (escSent || !ui->waitController().visible() || !ui->waitForm()->isVisible()) return;
    escSent = true;
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_D);
    QTest::keyClick(edit, Qt::Key_Escape);
  });
  poll.start();
  slow.sql = "SELECT pg_sleep(20)";
  try {
    conn.run(slow);
    ADD_FAILURE() << "the statement was not cancelled";
  } catch (const KvDbError& e) {
    EXPECT_TRUE(e.isCancelled()) << e.text().toStdString();
  }
  poll.stop();
  EXPECT_TRUE(escSent);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(edit->text(), "");

  // After the wait input flows again (the window goes a moment after the end).
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        QTest::mouseClick(button, Qt::LeftButton);
        return clicks > 0;
      },
      10000));
  EXPECT_EQ(clicks, 1);
}

}  // namespace
