/*
 * Checks when actions are enabled, when they run and where their errors go. The update step ties
 * these together: an OnUpdate handler decides the enabled state, and it runs when a form's action
 * list is updated, when an action is executed, when its shortcut is pressed, or when the pump gets
 * its turn in the event loop. The tests therefore change a condition, cause an update in one of
 * these ways and then look at the state or count the runs.
 */
#include "PageElementsSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/ui/actions/KvActionUpdatePump.h"
#include "framework/ui/actions/TKvAction.h"
#include "framework/ui/pagelinks/KvPageLinkClasses.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "platform/db/dataset/KvDataSetError.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

TEST(ActionTest, PlainActionWithoutHandlerIsDisabledWithLinkEnabled) {
  KvElementsTestForm form;
  // An action with neither a handler nor a link has nothing to do, so the update disables it; a
  // link alone is enough to keep one enabled.
  auto* plain = new TKvAction();
  form.actions->AddAction(plain);
  std::unique_ptr<TKvCustomPageLink> link(PageLinkClasses().CreateLink("TKvDockedPageLink"));
  auto* linked = new TKvAction(nullptr, link.get());
  form.actions->AddAction(linked);
  form.show();
  form.actions->UpdateActions();
  EXPECT_FALSE(plain->isEnabled());
  EXPECT_TRUE(linked->isEnabled());
  plain->SetOnExecute([](QObject*) {});
  // With a handler in place the update leaves this value standing.
  plain->SetEnabled(true);
  form.actions->UpdateActions();
  EXPECT_TRUE(plain->isEnabled());
}

TEST(ActionTest, OneUpdateMakesAtMostOneVisibleChange) {
  TKvAction a;
  a.SetOnExecute([](QObject*) {});
  QSignalSpy spy(&a, &QAction::enabledChanged);
  // Changes made inside the handler are held back until it returns. Four flips end at true, where
  // the action started, so no signal is sent.
  a.SetOnUpdate([&](QObject*) {
    a.SetEnabled(false);
    a.SetEnabled(true);
    a.SetEnabled(false);
    a.SetEnabled(true);
  });
  a.Update();
  EXPECT_EQ(spy.count(), 0);
  EXPECT_TRUE(a.isEnabled());
  // Three flips end at false: one signal for the change from true, not three.
  a.SetOnUpdate([&](QObject*) {
    a.SetEnabled(false);
    a.SetEnabled(true);
    a.SetEnabled(false);
  });
  a.Update();
  EXPECT_EQ(spy.count(), 1);
  EXPECT_FALSE(a.isEnabled());
}

// Kavrin's own errors leave Execute for its caller to show; any other error
// is shown by Execute itself; only the silent abort says nothing.
TEST(ActionTest, OnlyKvExceptionsLeaveExecuteOtherErrorsAreShownAbortsAreSilent) {
  KvRecordingUi ui;
  TKvAction a;
  a.SetOnExecute([](QObject*) { throw EKvError(QStringLiteral("zwykły błąd")); });
  EXPECT_FALSE(a.Execute());
  EXPECT_EQ(ui.service->texts(), QStringList{"zwykły błąd"});
  a.SetOnExecute([](QObject*) { throw std::runtime_error("ERROR:  connection lost"); });
  EXPECT_FALSE(a.Execute());
  // The server's "ERROR:" prefix and the spaces after it are cut off before the text is shown.
  EXPECT_EQ(ui.service->texts().value(1), "connection lost");
  a.SetOnExecute([](QObject*) { throw EKvAbort(); });
  EXPECT_FALSE(a.Execute());
  EXPECT_EQ(ui.service->texts().size(), 2);
  a.SetOnExecute([](QObject*) { throw EKvException(QStringLiteral("błąd systemu")); });
  EXPECT_THROW(a.Execute(), EKvException);
  // The count stays at 2: Execute must not show an error that it passes on, or the user would see
  // it twice.
  EXPECT_EQ(ui.service->texts().size(), 2);
  int runs = 0;
  a.SetOnExecute([&](QObject*) { ++runs; });
  // Execute runs the update first, so a condition that has just changed stops the handler even
  // though the action was enabled before the call.
  a.SetOnUpdate([&](QObject*) { a.SetEnabled(false); });
  EXPECT_FALSE(a.Execute());  // a disabled action does nothing
  EXPECT_EQ(runs, 0);
}

TEST(ActionTest, ShortcutWorksOnItsFormOnlyAndNotWhileDisabled) {
  // Both forms share one window, so a shortcut that covered the whole window would also fire from
  // form B.
  QWidget main;
  auto* box = new QHBoxLayout(&main);
  auto* formA = new KvElementsTestForm("A");
  auto* formB = new KvElementsTestForm("B");
  box->addWidget(formA);
  box->addWidget(formB);
  auto* editA = new QLineEdit(formA);
  auto* editB = new QLineEdit(formB);
  formA->layout->root()->addControl(editA);
  formB->layout->root()->addControl(editB);
  int runs = 0;
  bool allowed = true;
  auto* a = new TKvAction();
  a->setShortcut(QKeySequence(Qt::Key_F2));
  a->SetOnExecute([&](QObject*) { ++runs; });
  a->SetOnUpdate([&](QObject*) { a->SetEnabled(allowed); });
  formA->actions->AddAction(a);
  main.show();
  QApplication::setActiveWindow(&main);
  QApplication::processEvents();
  editA->setFocus();
  QTest::keyClick(editA, Qt::Key_F2);
  EXPECT_EQ(runs, 1);
  editB->setFocus();
  QTest::keyClick(editB, Qt::Key_F2);
  EXPECT_EQ(runs, 1);  // another page form
  editA->setFocus();
  // No update is requested here, so the key press itself must ask OnUpdate before running the
  // action.
  allowed = false;
  QTest::keyClick(editA, Qt::Key_F2);
  EXPECT_EQ(runs, 1);  // disabled now
}

TEST(ActionTest, PumpUpdatesShownFormsAfterInputCoalesced) {
  KvElementsTestForm form;
  int updates = 0;
  auto* a = new TKvAction();
  a->SetOnExecute([](QObject*) {});
  a->SetOnUpdate([&](QObject*) { ++updates; });
  form.actions->AddAction(a);
  form.show();
  QApplication::processEvents();
  // Showing the form may cause updates of its own; they are run off first so that the count starts
  // from zero.
  updates = 0;
  KvActionUpdatePump::Request();
  KvActionUpdatePump::Request();
  KvActionUpdatePump::Request();
  QApplication::processEvents();
  // Three requests made before the event loop runs lead to a single pass.
  EXPECT_EQ(updates, 1);
  // Nothing happens while nothing is asked for.
  QTest::qWait(30);
  EXPECT_EQ(updates, 1);
  form.hide();
  KvActionUpdatePump::Request();
  QApplication::processEvents();
  EXPECT_EQ(updates, 1);  // a hidden form is not updated
}

TEST(ActionTest, GroupedActionsCheckExclusively) {
  KvElementsTestForm form;
  auto* a = new TKvAction();
  auto* b = new TKvAction();
  for (TKvAction* x : {a, b}) {
    x->SetGroupIndex(3);
    // Qt ignores setChecked on an action that is not checkable.
    x->setCheckable(true);
    form.actions->AddAction(x);
  }
  a->setChecked(true);
  b->setChecked(true);
  EXPECT_FALSE(a->isChecked());
  EXPECT_TRUE(b->isChecked());
}

}  // namespace
