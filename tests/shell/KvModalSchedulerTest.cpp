#include "KvShellTestSupport.h"
#include "KvTestSteps.h"

#include "framework/core/KvExceptions.h"
#include "shell/forms/KvModalScheduler.h"
#include "framework/ui/forms/TKvBaseForm.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A form whose close can be refused.
class RefusingForm : public TKvBaseForm {
 public:
  explicit RefusingForm(const QString& name) : TKvBaseForm(name) {}
  int refusals = 0;

 protected:
  bool closeQuery() override {
    if (refusals <= 0) return true;
    --refusals;
    return false;
  }
};

// A main window with two page tabs X and Y. Each test lists its steps; a step
// runs once the earlier ones have started and its condition holds (a form is
// shown, a caller has resumed), while the fibers run, and the test reads the
// log of resumptions afterwards. Nothing depends on how fast the machine is.
class ModalSchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tabs = new QTabWidget(&main);
    X = new QWidget();
    Y = new QWidget();
    tabs->addTab(X, "X");
    tabs->addTab(Y, "Y");
    main.resize(600, 400);
    tabs->resize(600, 400);
    main.show();
  }
  void TearDown() override {
    for (auto& f : forms)
      if (f) delete f.data();
  }

  RefusingForm* form(const QString& name) {
    auto* f = new RefusingForm(name);
    forms.append(f);
    return f;
  }
  // Opens `f` modal to `parent` (its caller logs "<name>:<result>" on
  // resumption); the next step waits until the form is shown modal (it may
  // be hidden with its parent's tab).
  void open(KvTestSteps& steps, RefusingForm* f, QWidget* parent) {
    QPointer<RefusingForm> p(f);
    steps.then([this, p, parent] {
      const QString name = p->objectName();
      const TModalResult r = ShowModalForParent(p, parent);
      log << QStringLiteral("%1:%2").arg(name).arg(r);
      alive << (p ? name : QStringLiteral("gone"));
    });
    steps.then([p] { return p && KvModalScheduler::Instance().ParentOf(p) != nullptr; }, [] {});
  }
  static void close(KvTestSteps& steps, RefusingForm* f, TModalResult r) {
    QPointer<RefusingForm> p(f);
    steps.then([p, r] {
      if (p) p->setModalResult(r);
    });
  }
  // Once the log has `n` entries.
  KvTestSteps::Condition logged(int n) {
    return [this, n] { return log.size() >= n; };
  }
  // A few turns of the loop (a caller resumed wrongly would have logged).
  static KvTestSteps::Condition turns(int n) {
    return [n, seen = 0]() mutable { return ++seen > n; };
  }
  bool runUntilLogged(KvTestSteps& steps, int n) { return steps.runFibers(logged(n)); }

  KvShellTestScope scope;
  QWidget main;
  QTabWidget* tabs = nullptr;
  QWidget* X = nullptr;
  QWidget* Y = nullptr;
  QList<QPointer<RefusingForm>> forms;
  QStringList log, alive;
};

TEST_F(ModalSchedulerTest, FormsOfDifferentParentsCloseInEitherOrder) {
  struct Case {
    bool bFirst;
    QStringList expected;
  };
  for (const Case& c : {Case{true, {"B:1", "A:2"}}, Case{false, {"A:2", "B:1"}}}) {
    log.clear();
    auto* a = form("A");
    auto* b = form("B");
    KvTestSteps steps;
    open(steps, a, X);
    open(steps, b, Y);
    bool checked = false;
    steps.then([&] {
      checked = true;
      EXPECT_FALSE(X->isEnabled());
      EXPECT_FALSE(Y->isEnabled());
      EXPECT_TRUE(main.isEnabled());
      EXPECT_TRUE(tabs->isEnabled());
      EXPECT_EQ(KvModalScheduler::Instance().ModalPageForms().size(), 2);
      EXPECT_TRUE(KvModalScheduler::Instance().HasOpenChildren(X));
    });
    close(steps, c.bFirst ? b : a, c.bFirst ? mrOk : mrCancel);
    steps.then(logged(1), [&] {
      // One closed: its parent is usable again, the other's is not.
      EXPECT_EQ(X->isEnabled(), !c.bFirst);
      EXPECT_EQ(Y->isEnabled(), c.bFirst);
    });
    close(steps, c.bFirst ? a : b, c.bFirst ? mrCancel : mrOk);
    ASSERT_TRUE(runUntilLogged(steps, 2)) << log.join(' ').toStdString();
    EXPECT_TRUE(checked);
    EXPECT_EQ(log, c.expected);
    EXPECT_TRUE(X->isEnabled());
    EXPECT_TRUE(Y->isEnabled());
    EXPECT_EQ(KvModalScheduler::Instance().WaitingCount(), 0);
  }
}

TEST_F(ModalSchedulerTest, OnlyTheInnermostFormOfAChainEnds) {
  auto* a = form("A");
  auto* b = form("B");
  KvTestSteps steps;
  open(steps, a, X);
  steps.then([&] {
    const TModalResult r = ShowModalForParent(b, a);
    log << QStringLiteral("B:%1").arg(r);
  });
  steps.then([&] { return b->isVisible(); }, [&] {
    EXPECT_FALSE(a->isEnabled());
    // A result for A while B is open: A waits until B has ended.
    a->setModalResult(mrOk);
  });
  steps.then(turns(5), [&] {
    EXPECT_TRUE(log.isEmpty());
    b->setModalResult(mrOk);
  });
  ASSERT_TRUE(runUntilLogged(steps, 2));
  EXPECT_EQ(log, QStringList({"B:1", "A:1"}));
  EXPECT_TRUE(a->isEnabled());
  EXPECT_TRUE(X->isEnabled());
}

TEST_F(ModalSchedulerTest, ARefusedCloseKeepsTheCallerWaiting) {
  auto* a = form("A");
  a->refusals = 1;
  KvTestSteps steps;
  open(steps, a, X);
  close(steps, a, mrOk);  // refused
  steps.then(turns(5), [&] {
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->modalResult(), mrNone);
  });
  close(steps, a, mrOk);
  ASSERT_TRUE(runUntilLogged(steps, 1));
  EXPECT_EQ(log, QStringList({"A:1"}));
}

TEST_F(ModalSchedulerTest, AMessageBoxDoesNotHoldUpAFormOfAnotherTab) {
  auto* a = form("A");
  auto* box = form("M");
  KvTestSteps steps;
  open(steps, a, X);
  steps.then([&] {
    // An application-modal wait (a message box) opened from tab Y.
    const TModalResult r = box->showModal();
    log << QStringLiteral("M:%1").arg(r);
  });
  steps.then([&] { return box->isVisible(); }, [] {});
  close(steps, a, mrOk);
  steps.then(logged(1), [&] { box->setModalResult(mrOk); });  // the box is still open when A's caller resumes
  ASSERT_TRUE(runUntilLogged(steps, 2));
  EXPECT_EQ(log, QStringList({"A:1", "M:1"}));
}

TEST_F(ModalSchedulerTest, AnErrorInALoopHandlerIsShownAndTheLoopGoesOn) {
  auto* a = form("A");
  KvTestSteps steps;
  open(steps, a, X);
  steps.then([] { throw EKvException(QStringLiteral("Błąd obsługi")); });
  steps.then([&] { return scope.ui().texts().contains(QStringLiteral("Błąd obsługi")); }, [] {});
  close(steps, a, mrOk);
  ASSERT_TRUE(runUntilLogged(steps, 1));
  EXPECT_EQ(log, QStringList({"A:1"}));
  EXPECT_TRUE(scope.ui().texts().contains(QStringLiteral("Błąd obsługi")));
}

TEST_F(ModalSchedulerTest, FormsFollowTheTabOfTheirParent) {
  auto* a = form("A");
  tabs->setCurrentWidget(X);
  KvTestSteps steps;
  open(steps, a, X);  // shown with its parent's tab
  steps.then([&] { tabs->setCurrentWidget(Y); });
  bool hidden = false, again = false;
  steps.then([&] { return !a->isVisible(); }, [&] {
    hidden = true;
    tabs->setCurrentWidget(X);
  });
  steps.then([&] { return a->isVisible(); }, [&] { again = true; });
  close(steps, a, mrOk);
  ASSERT_TRUE(runUntilLogged(steps, 1)) << "hidden " << hidden << ", again " << again;
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(again);
  EXPECT_EQ(log, QStringList({"A:1"}));
}

TEST_F(ModalSchedulerTest, NilParentAndAVisibleFormRaise) {
  auto* a = form("A");
  try {
    ShowModalForParent(a, nullptr);
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Nie znaleziono nadrzędnej formatki (AParent = nil)!"));
  }
  EXPECT_FALSE(a->isVisible());
  a->show();
  try {
    ShowModalForParent(a, X);
    FAIL();
  } catch (const EKvInvalidOperation& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Nie można wyświetlić modalnej formatki"));
  }
  EXPECT_TRUE(X->isEnabled());
  a->hide();
  a->setEnabled(false);
  EXPECT_THROW(ShowModalForParent(a, X), EKvInvalidOperation);
}

TEST_F(ModalSchedulerTest, TerminationLeavesWaitingCallersSuspended) {
  auto* a = form("A");
  auto* b = form("B");
  KvTestSteps steps;
  open(steps, a, X);
  open(steps, b, Y);
  bool counted = false;
  steps.then([&] {
    EXPECT_EQ(KvModalScheduler::Instance().WaitingCount(), 2);
    counted = true;
  });
  ASSERT_TRUE(steps.runFibers([&] { return counted; }));  // ends the run with both waiting
  EXPECT_TRUE(log.isEmpty());
  EXPECT_FALSE(KvModalScheduler::Instance().Running());
  EXPECT_EQ(KvModalScheduler::Instance().WaitingCount(), 0);
  // The machinery starts again cleanly.
  auto* c = form("C");
  X->setEnabled(true);
  KvTestSteps more;
  open(more, c, X);
  close(more, c, mrOk);
  ASSERT_TRUE(runUntilLogged(more, 1));
  EXPECT_EQ(log, QStringList({"C:1"}));
}

TEST_F(ModalSchedulerTest, TheCallerReadsTheResultBeforeTheFormGoes) {
  auto* a = form("A");
  auto* b = form("B");
  KvTestSteps steps;
  open(steps, a, X);
  open(steps, b, Y);
  close(steps, a, mrYes);
  steps.then(logged(1), [&] { delete b; });  // destroyed while its caller waits
  ASSERT_TRUE(runUntilLogged(steps, 2));
  EXPECT_EQ(log, QStringList({"A:6", "B:2"}));
  EXPECT_EQ(alive, QStringList({"A", "gone"}));
  EXPECT_TRUE(Y->isEnabled());
}

TEST_F(ModalSchedulerTest, BeforeTheFibersRunTheFormIsApplicationModal) {
  auto* a = form("A");
  const int loopsBefore = KvModalScheduler::Instance().LoopFibersMade();
  bool modal = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!a->isVisible() || a->modalResult() != mrNone) return;
    modal = a->windowModality() == Qt::ApplicationModal && X->isEnabled();
    a->setModalResult(mrOk);
  });
  poll.start(2);
  EXPECT_EQ(ShowModalForParent(a, X), mrOk);
  EXPECT_TRUE(modal);
  // The wait pumped events in place: no loop fiber was made for it.
  EXPECT_EQ(KvModalScheduler::Instance().LoopFibersMade(), loopsBefore);
  EXPECT_EQ(KvModalScheduler::Instance().WaitingCount(), 0);
}

TEST_F(ModalSchedulerTest, EachCallerResumesOnceOverManyForms) {
  QList<RefusingForm*> fs;
  KvTestSteps steps;
  for (int i = 0; i < 6; ++i) {
    fs << form(QStringLiteral("F%1").arg(i));
    open(steps, fs.last(), i % 2 ? Y : X);
  }
  // Close in a shuffled order.
  const int order[] = {3, 0, 5, 1, 4, 2};
  close(steps, fs[order[0]], mrOk);
  steps.then(logged(1), [&] { EXPECT_FALSE(Y->isEnabled()); });  // F3 closed, F1 and F5 still hold Y
  for (int k = 1; k < 6; ++k) {
    RefusingForm* next = fs[order[k]];
    steps.then(logged(k), [next] { next->setModalResult(mrOk); });
  }
  ASSERT_TRUE(runUntilLogged(steps, 6)) << log.join(' ').toStdString();
  QStringList expected;
  for (int k : order) expected << QStringLiteral("F%1:1").arg(k);
  EXPECT_EQ(log, expected);
}

}  // namespace
