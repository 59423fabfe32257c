// The wait window's timing with a stepped clock, the disabled windows, Esc,
// and the spelling dictionary.

#include "KvShellTestSupport.h"

#include "shell/forms/KvWaitController.h"
#include "shell/forms/TKvWaitForm.h"
#include "platform/os/KvSpellDictionary.h"
#include "shell/ui/KvShellUiService.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace {

// Stands still until a test sets `t`, so each limit below is met to the exact millisecond without
// any sleeping.
struct SteppedClock : KvWaitClock {
  qint64 t = 0;
  qint64 nowMs() const override { return t; }
};

class WaitWindowTest : public ::testing::Test {
 protected:
  // Moves the clock to `ms` and lets the service run its tick.
  void at(qint64 ms, int token) {
    // The clock moves first, because the tick judges the show and hide delays by the time it finds
    // there.
    clock.t = ms;
    ui.waitPump(token, 0);
    ui.waitController().tick();
  }
  // After the end of every operation (no pump runs then).
  void idleAt(qint64 ms) {
    clock.t = ms;
    ui.waitController().tick();
  }
  bool shown() { return ui.waitController().visible() && ui.waitForm()->isVisible(); }

  KvShellTestScope scope;
  SteppedClock clock;
  // Declared after `scope` and `clock`: members are built in order and destroyed in reverse, so
  // the service gets the address of a live clock and is gone before it.
  KvShellUiService ui{&clock};
};

// The operation ends at 300, inside the 400 ms show delay. The tick at 700 lies far beyond the
// moment at which a show that was still pending would have fired.
TEST_F(WaitWindowTest, ShortOperationShowsNothing) {
  const int t = ui.waitBegin(QStringLiteral("Proszę czekać..."), false);
  at(100, t);
  at(300, t);
  ui.waitEnd(t);
  idleAt(399);
  idleAt(700);
  EXPECT_FALSE(ui.waitController().visible());
  EXPECT_FALSE(ui.waitController().timerActive());
}

// Both sides of each limit are probed. The operation begins at 0, so 399 is hidden and 400 is
// shown; it ends at 2000, so 2199 is still shown and 2200 is hidden.
TEST_F(WaitWindowTest, LongOperationShowsAfter400AndHides200AfterTheEnd) {
  QWidget other;
  other.show();
  const int t = ui.waitBegin(QString(), false);
  at(399, t);
  EXPECT_FALSE(ui.waitController().visible());
  at(400, t);
  EXPECT_TRUE(shown());
  EXPECT_FALSE(other.isEnabled());  // the other windows are disabled meanwhile
  // Leaves the clock at 2000 for waitEnd, which starts the 200 ms hide delay from there.
  at(2000, t);
  ui.waitEnd(t);
  idleAt(2199);
  EXPECT_TRUE(shown());
  idleAt(2200);
  EXPECT_FALSE(ui.waitController().visible());
  EXPECT_FALSE(ui.waitForm()->isVisible());
  EXPECT_TRUE(other.isEnabled());
}

// The end at 500 would hide the window at 700, but the operation begun at 600 takes the window
// over. Only the last end, at 1300, lets it go, at 1500.
TEST_F(WaitWindowTest, ConsecutiveOperationsKeepTheWindow) {
  int t = ui.waitBegin(QString(), false);
  at(500, t);
  EXPECT_TRUE(shown());
  ui.waitEnd(t);
  idleAt(600);
  t = ui.waitBegin(QString(), false);  // 100 ms later
  at(700, t);
  at(1000, t);
  EXPECT_TRUE(shown());
  // A nested operation shares the window.
  const int inner = ui.waitBegin(QString(), false);
  // The inner end at 1000 must not start the hide delay while the outer operation is open: at
  // 1300, past 1200, the window is still up.
  ui.waitEnd(inner);
  at(1300, t);
  EXPECT_TRUE(shown());
  ui.waitEnd(t);
  idleAt(1499);
  EXPECT_TRUE(shown());
  idleAt(1500);
  EXPECT_FALSE(ui.waitController().visible());
}

TEST_F(WaitWindowTest, EscAbortsOnlyAnAbortableOperation) {
  int t = ui.waitBegin(QString(), true);
  at(400, t);
  ASSERT_TRUE(shown());
  QTest::keyClick(ui.waitForm(), Qt::Key_Escape);
  EXPECT_TRUE(ui.waitPump(t, 0));
  ui.waitEnd(t);
  // The end came at 400, so this tick hides the window. The next operation begins at 600 and
  // reaches its own show delay at 1000.
  idleAt(600);

  t = ui.waitBegin(QString(), false);
  EXPECT_FALSE(ui.waitPump(t, 0));  // a new operation starts unaborted
  at(1000, t);
  ASSERT_TRUE(shown());
  // The same key on the same visible window, but this operation was begun with false, so the pump
  // goes on answering false.
  QTest::keyClick(ui.waitForm(), Qt::Key_Escape);
  EXPECT_FALSE(ui.waitPump(t, 0));
  ui.waitEnd(t);
}

// Needs the Polish hunspell files installed on the machine. The scope's folder starts empty, so
// the first load falls through to them.
TEST(KvSpellDictionary, BesideTheExecutableElseTheSystemDictionary) {
  KvShellTestScope scope;
  KvSpellDictionary d;
  ASSERT_TRUE(d.load(scope.folder() + QStringLiteral("/")));
  EXPECT_EQ(d.dictionaryPath(), QStringLiteral("/usr/share/hunspell/pl_PL.dic"));
  EXPECT_TRUE(d.check(QStringLiteral("kot")));
  EXPECT_TRUE(d.check(QStringLiteral("źródło")));
  EXPECT_FALSE(d.check(QStringLiteral("kotqq")));
  EXPECT_TRUE(d.suggest(QStringLiteral("zrodlo")).contains(QStringLiteral("źródło")));

  ASSERT_TRUE(QDir(scope.folder()).mkpath(QStringLiteral("pl_PL")));
  // Both files are linked, as hunspell needs the affix rules next to the word list.
  ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/hunspell/pl_PL.dic"), scope.folder() + QStringLiteral("/pl_PL/pl_PL.dic")));
  ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/hunspell/pl_PL.aff"), scope.folder() + QStringLiteral("/pl_PL/pl_PL.aff")));
  ASSERT_TRUE(d.load(scope.folder() + QStringLiteral("/")));
  EXPECT_EQ(d.dictionaryPath(), scope.folder() + QStringLiteral("/pl_PL/pl_PL.dic"));

  // The second argument also names a missing folder; with it left out, the load would fall back to
  // the system dictionary as above. The failed load also drops the dictionary loaded before it.
  EXPECT_FALSE(d.load(scope.folder() + QStringLiteral("/brak/"), scope.folder() + QStringLiteral("/brak/")));
  EXPECT_FALSE(d.loaded());
}

}  // namespace
