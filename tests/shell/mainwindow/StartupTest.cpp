/*
 * Runs the startup sequence with its login and definition-loading steps replaced by lambdas, so a
 * refused login and a failing load can be provoked at will. The steps are handed over when
 * KvStartup is constructed and take effect in Run, whose result is the main form or null. Another
 * case builds the splash form by itself and looks at the standard button texts.
 */
#include "KvShellTestSupport.h"

#include "framework/ui/gui/TkvGUIDataModule.h"
#include "framework/ui/menu/KvGUIMenuApp.h"
#include "framework/ui/menu/TKvGUIMenuKinds.h"
#include "platform/base/KvError.h"
#include "shell/mainwindow/TkvMainForm.h"
#include "shell/startup/KvStartup.h"
#include "shell/startup/TSplashForm.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(StartupTest, CancelledLoginLoadsNothingAndOpensNoWindow) {
  KvShellTestScope scope;
  bool loaded = false;
  bool splashHiddenAtLogin = false;
  // The login step needs the startup object, which is built from the steps, so the lambda reads
  // this pointer; it must be set before Run.
  KvStartup* running = nullptr;
  KvStartup::Steps steps;
  steps.login = [&] {
    // The flag stays false when there is no splash at all, so the later check demands a splash
    // that exists but is hidden.
    splashHiddenAtLogin = running->Splash() && !running->Splash()->isVisible();
    return false;
  };
  steps.loadDefinition = [&] { loaded = true; };
  KvStartup startup({}, steps);
  running = &startup;
  EXPECT_EQ(startup.Run(), nullptr);
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(splashHiddenAtLogin);
  EXPECT_EQ(startup.Splash(), nullptr);
  EXPECT_EQ(kvMainForm(), nullptr);
}

TEST(StartupTest, AFailingDefinitionLoadIsShownAndTheWindowStillOpens) {
  KvShellTestScope scope;
  KvStartup::Steps steps;
  steps.login = [] { return true; };
  steps.loadDefinition = [] { throw EKvError("Nie wczytano schematu"); };
  steps.openStartPages = false;
  {
    KvStartup startup({}, steps);
    TkvMainForm* form = startup.Run();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(kvMainForm(), form);
    EXPECT_EQ(scope.ui().texts(), QStringList({"Nie wczytano schematu"}));
    EXPECT_NE(kvGUIDataModule(), nullptr);
    EXPECT_EQ(QApplication::font().pointSize(), 8);
  }
  // The startup object has gone out of scope here, and the main form and data module must have
  // gone with it.
  EXPECT_EQ(kvMainForm(), nullptr);
  EXPECT_EQ(kvGUIDataModule(), nullptr);
}

TEST(StartupTest, SplashAndPolishButtons) {
  TSplashForm splash;
  EXPECT_EQ(splash.size(), QSize(421, 316));
  EXPECT_TRUE(splash.VersionLabel()->text().startsWith("wersja : "));
  EXPECT_TRUE(splash.VersionLabel()->text().contains("(Build "));
  EXPECT_NEAR(splash.windowOpacity(), 220.0 / 255.0, 0.01);

  KvInstallPolishTexts();
  QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
  EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text(), "&Tak");
  EXPECT_EQ(box.button(QDialogButtonBox::No)->text(), "&Nie");
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "&Anuluj");
}

}  // namespace
