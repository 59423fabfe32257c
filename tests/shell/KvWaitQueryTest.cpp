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

#include <QtCore/QTimer>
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

}  // namespace
