#pragma once
// The demo application started as the program starts it: "-login DEMO
// -password demo" on the demo database (kavrin_demo_test, made by the test
// script from db/kavrin and db/demo, its definition written by the seed right
// after the login), the main window shown and a walk run inside the event
// loop that its first showing starts (the loop of the windows modal to one
// page).

#include "KvSessionTestSupport.h"
#include "KvShellTestSupport.h"

#include "framework/core/query/KvQueryRoutines.h"
#include "framework/core/session/TUser.h"
#include "framework/core/session/TkvDataModule.h"
#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "framework/ui/menu/KvGUIMenuApp.h"
#include "scripting/KvScripting.h"
#include "scripting/library/KvScriptDataAccess.h"
#include "shell/forms/KvModalScheduler.h"
#include "shell/mainwindow/TkvMainForm.h"
#include "shell/pages/KvRegisterPageClasses.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/startup/KvShellWiring.h"
#include "shell/startup/KvStartup.h"
#include "tools/seed/KvDemoSeed.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Lets posted events and timers run a few rounds.
inline void kvDemoSettle(int rounds = 5) {
  for (int i = 0; i < rounds; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// The login without windows: no Shift, no dialog, no dictionary to load.
class KvSilentLoginUi : public KvLoginUi {
 public:
  bool shiftHeld() override { return false; }
  bool showLoginDialog(TKvDaneLogowania&) override { return false; }
  void loadSpellDictionary() override {}
};

class KvDemoStartFixture : public ::testing::Test {
 protected:
  static inline const QString kDemoDatabase = QStringLiteral("kavrin_demo_test");

  void SetUp() override {
    KV_REQUIRE_PG();
    // What the program registers before it starts.
    KvScripting::install();
    KvScriptDataAccess::install();
    KvRegisterUIClasses();
    KvRegisterPageClasses();
    KvInstallGUIMenuApp();
    KvShellWiring::WirePages();
    RegisterADFunctions();
    UIApp()->Clear();
    fx = std::make_unique<KvSessionFixture>(kDemoDatabase);
    defsFile = scope.folder() + QStringLiteral("/ADConnectionDefs.ini");
    QFile f(defsFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kvSessionDefIni(kvSessionDef(QStringLiteral("BAZA PRODUKCYJNA"), kDemoDatabase)).toUtf8());
  }
  void TearDown() override {
    startup.reset();
    kvDemoSettle();
    UIApp()->Clear();
    if (CurrentUser()) CurrentUser()->ReleaseConnection();
    kvResetCurrentUser();
    fx.reset();
  }

  // The program's start-up as DEMO; the seed writes the definition right
  // after the login (it finds it written on every later run).
  TkvMainForm* start() {
    const QStringList args{QStringLiteral("kavrin"), QStringLiteral("-login"), QStringLiteral("DEMO"),
                           QStringLiteral("-password"), QStringLiteral("demo")};
    KvStartup::Steps steps;
    steps.login = [this, args] {
      TkvDataModule dataModule(kvParseLoginSwitches(args), loginUi);
      if (!dataModule.run(defsFile)) return false;
      KvDemoSeed::Run();
      return true;
    };
    steps.openStartPages = false;
    startup = std::make_unique<KvStartup>(args, steps);
    return startup->Run();
  }

  // Shows the main window, as the program does, and walks the road inside
  // the event loop that the window's first showing starts; the loop ends
  // when the walk is done.
  void showAndWalk(TkvMainForm* form, const std::function<void()>& walk) {
    bool done = false;
    QTimer guard;
    std::function<void()> step = [&] {
      if (!KvModalScheduler::Instance().Running()) {
        QTimer::singleShot(10, &guard, step);
        return;
      }
      walk();
      done = true;
      KvModalScheduler::Instance().Terminate();
    };
    QTimer::singleShot(0, &guard, step);
    QTimer::singleShot(120000, &guard, [] { KvModalScheduler::Instance().Terminate(); });
    form->resize(1200, 800);
    form->show();
    QDeadlineTimer deadline(150000);
    while (!done && !deadline.hasExpired()) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_TRUE(done) << "the walk did not end";
  }

  KvShellTestScope scope;
  KvSilentLoginUi loginUi;
  std::unique_ptr<KvSessionFixture> fx;
  std::unique_ptr<KvStartup> startup;
  QString defsFile;
};
