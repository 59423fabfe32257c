#include "KvShellTestSupport.h"

#include "framework/core/KvExceptions.h"
#include "shell/forms/KvModalScheduler.h"
#include "shell/forms/TKvBaseForm.h"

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

// A main window with two page tabs X and Y; steps run from timers while the
// fibers run, and the test reads the log of resumptions afterwards.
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
  // Runs `step` `ms` milliseconds after the start.
  void at(int ms, std::function<void()> step) { QTimer::singleShot(ms, &timers, std::move(step)); }
  // Opens `f` modal to `parent` at `ms`; its caller logs "<name>:<result>" on resumption.
  void openAt(int ms, RefusingForm* f, QWidget* parent) {
    QPointer<RefusingForm> p(f);
    at(ms, [this, p, parent] {
      const QString name = p->objectName();
      const TModalResult r = ShowModalForParent(p, parent);
      log << QStringLiteral("%1:%2").arg(name).arg(r);
      alive << (p ? name : QStringLiteral("gone"));
    });
  }
  void closeAt(int ms, RefusingForm* f, TModalResult r) {
    QPointer<RefusingForm> p(f);
    at(ms, [p, r] {
      if (p) p->setModalResult(r);
    });
  }
  // Runs `step` once the log has `n` entries (whatever the machine's load,
  // steps that depend on a resumption come after it).
  void whenLogged(int n, std::function<void()> step) {
    auto* poll = new QTimer(&timers);
    poll->setInterval(2);
    QObject::connect(poll, &QTimer::timeout, &timers, [this, poll, n, step] {
      if (log.size() < n) return;
      poll->stop();
      poll->deleteLater();
      step();
    });
    poll->start();
  }
  void closeWhenLogged(int n, RefusingForm* f, TModalResult r) {
    QPointer<RefusingForm> p(f);
    whenLogged(n, [p, r] {
      if (p) p->setModalResult(r);
    });
  }
  // Ends the run once the log has `n` entries (or after `limitMs`).
  void runUntilLogged(int n, int limitMs = 5000) {
    whenLogged(n, [] { KvModalScheduler::Instance().Terminate(); });
    at(limitMs, [] { KvModalScheduler::Instance().Terminate(); });
    KvModalScheduler::Instance().Start();
  }
  void run(int endMs) {
    at(endMs, [] { KvModalScheduler::Instance().Terminate(); });
    KvModalScheduler::Instance().Start();
  }

  KvShellTestScope scope;
  // Owns the test's timers: none outlives the test.
  QObject timers;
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
    openAt(10, a, X);
    openAt(20, b, Y);
    bool checked = false;
    at(40, [&] {
      checked = true;
      EXPECT_FALSE(X->isEnabled());
      EXPECT_FALSE(Y->isEnabled());
      EXPECT_TRUE(main.isEnabled());
      EXPECT_TRUE(tabs->isEnabled());
      EXPECT_EQ(KvModalScheduler::Instance().ModalPageForms().size(), 2);
      EXPECT_TRUE(KvModalScheduler::Instance().HasOpenChildren(X));
    });
    if (c.bFirst) {
      closeAt(60, b, mrOk);
      closeWhenLogged(1, a, mrCancel);
    } else {
      closeAt(60, a, mrCancel);
      closeWhenLogged(1, b, mrOk);
    }
    whenLogged(1, [&] {
      // One closed: its parent is usable again, the other's is not.
      EXPECT_EQ(X->isEnabled(), !c.bFirst);
      EXPECT_EQ(Y->isEnabled(), c.bFirst);
    });
    runUntilLogged(2);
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
  openAt(10, a, X);
  at(20, [&] {
    const TModalResult r = ShowModalForParent(b, a);
    log << QStringLiteral("B:%1").arg(r);
  });
  at(40, [&] {
    EXPECT_FALSE(a->isEnabled());
    // A result for A while B is open: A waits until B has ended.
    a->setModalResult(mrOk);
  });
  closeAt(70, b, mrOk);
  run(120);
  EXPECT_EQ(log, QStringList({"B:1", "A:1"}));
  EXPECT_TRUE(a->isEnabled());
  EXPECT_TRUE(X->isEnabled());
}

TEST_F(ModalSchedulerTest, ARefusedCloseKeepsTheCallerWaiting) {
  auto* a = form("A");
  a->refusals = 1;
  openAt(10, a, X);
  closeAt(30, a, mrOk);  // refused
  at(50, [&] {
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->modalResult(), mrNone);
  });
  closeAt(70, a, mrOk);
  run(110);
  EXPECT_EQ(log, QStringList({"A:1"}));
}

TEST_F(ModalSchedulerTest, AMessageBoxDoesNotHoldUpAFormOfAnotherTab) {
  auto* a = form("A");
  auto* box = form("M");
  openAt(10, a, X);
  at(20, [&] {
    // An application-modal wait (a message box) opened from tab Y.
    const TModalResult r = box->showModal();
    log << QStringLiteral("M:%1").arg(r);
  });
  closeAt(40, a, mrOk);
  closeWhenLogged(1, box, mrOk);  // the box is still open when A's caller resumes
  runUntilLogged(2);
  EXPECT_EQ(log, QStringList({"A:1", "M:1"}));
}

TEST_F(ModalSchedulerTest, AnErrorInALoopHandlerIsShownAndTheLoopGoesOn) {
  auto* a = form("A");
  openAt(10, a, X);
  at(20, [] { throw EKvException(QStringLiteral("Błąd obsługi")); });
  closeAt(40, a, mrOk);
  run(80);
  EXPECT_EQ(log, QStringList({"A:1"}));
  EXPECT_TRUE(scope.ui().texts().contains(QStringLiteral("Błąd obsługi")));
}

TEST_F(ModalSchedulerTest, FormsFollowTheTabOfTheirParent) {
  auto* a = form("A");
  tabs->setCurrentWidget(X);
  openAt(10, a, X);
  bool shown = false, hidden = true, again = false;
  at(30, [&] { shown = a->isVisible(); });
  at(40, [&] { tabs->setCurrentWidget(Y); });
  at(60, [&] { hidden = !a->isVisible(); });
  at(70, [&] { tabs->setCurrentWidget(X); });
  at(90, [&] { again = a->isVisible(); });
  closeAt(100, a, mrOk);
  run(130);
  EXPECT_TRUE(shown);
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
  openAt(10, a, X);
  openAt(20, b, Y);
  at(40, [&] { EXPECT_EQ(KvModalScheduler::Instance().WaitingCount(), 2); });
  run(60);
  EXPECT_TRUE(log.isEmpty());
  EXPECT_FALSE(KvModalScheduler::Instance().Running());
  EXPECT_EQ(KvModalScheduler::Instance().WaitingCount(), 0);
  // The machinery starts again cleanly.
  auto* c = form("C");
  X->setEnabled(true);
  openAt(10, c, X);
  closeAt(30, c, mrOk);
  run(60);
  EXPECT_EQ(log, QStringList({"C:1"}));
}

TEST_F(ModalSchedulerTest, TheCallerReadsTheResultBeforeTheFormGoes) {
  auto* a = form("A");
  auto* b = form("B");
  openAt(10, a, X);
  openAt(15, b, Y);
  closeAt(30, a, mrYes);
  at(40, [&] { delete b; });  // destroyed while its caller waits
  run(80);
  EXPECT_EQ(log, QStringList({"A:6", "B:2"}));
  EXPECT_EQ(alive, QStringList({"A", "gone"}));
  EXPECT_TRUE(Y->isEnabled());
}

TEST_F(ModalSchedulerTest, BeforeTheFibersRunTheFormIsApplicationModal) {
  auto* a = form("A");
  bool modal = false;
  at(20, [&] {
    modal = a->isVisible() && a->windowModality() == Qt::ApplicationModal && X->isEnabled();
    a->setModalResult(mrOk);
  });
  EXPECT_EQ(ShowModalForParent(a, X), mrOk);
  EXPECT_TRUE(modal);
  EXPECT_EQ(KvModalScheduler::Instance().LoopFibersMade() >= 0, true);
}

TEST_F(ModalSchedulerTest, EachCallerResumesOnceOverManyForms) {
  QList<RefusingForm*> fs;
  for (int i = 0; i < 6; ++i) {
    fs << form(QStringLiteral("F%1").arg(i));
    openAt(10 + i * 5, fs.last(), i % 2 ? Y : X);
  }
  // Close in a shuffled order.
  const int order[] = {3, 0, 5, 1, 4, 2};
  closeAt(60, fs[order[0]], mrOk);
  for (int k = 1; k < 6; ++k) closeWhenLogged(k, fs[order[k]], mrOk);
  whenLogged(1, [&] { EXPECT_FALSE(Y->isEnabled()); });  // F3 closed, F1 and F5 still hold Y
  runUntilLogged(6);
  QStringList expected;
  for (int k : order) expected << QStringLiteral("F%1:1").arg(k);
  EXPECT_EQ(log, expected);
}

}  // namespace
