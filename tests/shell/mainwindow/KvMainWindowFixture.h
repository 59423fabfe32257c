/*
 * Replaces process-wide hooks for the length of one test and puts them back afterwards. SetUp
 * installs scripting, page classes, the permission check and the provider factory before it builds
 * the main window, which the panel factory then uses for its pages. A test calls open(), lets
 * posted work run with settle(), and reads the outcome from `log`, `made` and `texts()`. TearDown
 * goes the other way, from the forms to the window to the hooks.
 */
#pragma once
// The real main window with real page forms over fake providers: the page
// classes and the page forms' wiring as the program has them, every right
// granted, each data source a KvFakeFormProvider that logs what it is asked.

#include "KvFakeFormProvider.h"
#include "KvShellTestSupport.h"
#include "framework/core/session/KvPermissions.h"
#include "scripting/KvScripting.h"
#include "shell/forms/KvFormProviders.h"
#include "shell/forms/TKvCustomForm.h"
#include "shell/mainwindow/TkvMainForm.h"
#include "shell/pages/KvRegisterPageClasses.h"
#include "shell/pages/TKvPanelFactory.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/startup/KvShellWiring.h"

#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include <memory>

class KvMainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    qApp->setQuitOnLastWindowClosed(false);
    KvScripting::install();
    KvRegisterPageClasses();
    KvShellWiring::WirePages();
    TkvMainForm::SetStartFibers(nullptr);  // the tests run the fibers themselves
    UIApp()->Clear();
    oldCheck = KvPermissions::SetCheck([](const QString&) { return true; });
    oldFactory = KvFormProviders::SetFactory([this](const KvFormProviderRequest& r) {
      auto p = std::make_unique<KvFakeFormProvider>();
      p->name = r.datasetName;
      p->log = &log;
      // Borrowed pointers: the provider belongs to the caller of the factory, so an entry dangles
      // once that owner has destroyed it.
      made << p.get();
      return std::unique_ptr<IKvFormProvider>(std::move(p));
    });
    main = std::make_unique<TkvMainForm>(false);
    PanelFactory()->SetMainForm(main.get());
    main->show();
    main->activateWindow();
    QApplication::setActiveWindow(main.get());
  }
  void TearDown() override {
    for (auto& f : PanelFactory()->Forms()) delete f;
    // Carries out the deletions that the forms left for later while the main window still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PanelFactory()->SetMainForm(nullptr);
    main.reset();
    KvPermissions::SetCheck(std::move(oldCheck));
    // The factory captures `this`, so it must be replaced before the fixture goes.
    KvFormProviders::SetFactory(std::move(oldFactory));
    UIApp()->Clear();
  }

  TKvCustomForm* open(const QString& name) {
    // Null when no page was opened or when its widget is not a TKvCustomForm.
    return qobject_cast<TKvCustomForm*>(PanelFactory()->OpenPage(name));
  }
  static void settle() {
    // Handling one event may post another, so a single round is not enough. The fixed count ends
    // the loop even if events keep coming.
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }
  QStringList texts() { return scope.ui().texts(); }

  KvShellTestScope scope;
  std::unique_ptr<TkvMainForm> main;
  QStringList log;
  QList<KvFakeFormProvider*> made;
  KvPermissions::Check oldCheck;
  KvFormProviders::Factory oldFactory;
};
