#include "shell/startup/KvStartup.h"
#include "platform/base/KvErrorText.h"

#include "framework/core/persistence/KvSchemaRows.h"
#include "framework/ui/gui/TkvGUIDataModule.h"
#include "platform/base/KvError.h"
#include "platform/base/KvUiService.h"
#include "shell/mainwindow/TkvMainForm.h"
#include "shell/startup/KvPolishTranslator.h"
#include "shell/startup/TSplashForm.h"

#include <QtWidgets/QApplication>

namespace {
// Runs a step; an error is shown and the start goes on.
void shown(const std::function<void()>& step) {
  if (!step) return;
  try {
    step();
  } catch (const std::exception& e) {
    KvUiService::instance().showError(kvErrorText(e));
  }
}
}  // namespace

void KvInstallPolishTexts() {
  static KvPolishTranslator* translator = nullptr;
  if (translator) return;
  translator = new KvPolishTranslator(qApp);
  QCoreApplication::installTranslator(translator);
}

KvStartup::KvStartup(QStringList arguments, Steps steps) : arguments_(std::move(arguments)), steps_(std::move(steps)) {
  if (!steps_.loadDefinition) steps_.loadDefinition = [] { LoadSchemaFromDatabase(); };
}

KvStartup::~KvStartup() {
  // The reverse order of creation: the main window, then the GUI data module.
  mainForm_.reset();
  gui_.reset();
}

TkvMainForm* KvStartup::Run() {
  splash_ = std::make_unique<TSplashForm>();
  splash_->show();
  splash_->repaint();
  KvInstallPolishTexts();

  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  QApplication::setFont(font);
  QApplication::setApplicationDisplayName(QStringLiteral("Kavrin"));
  gui_ = std::make_unique<TkvGUIDataModule>(arguments_);
  splash_->hide();  // the login dialog never has the splash in front of it

  struct FreeSplash {
    std::unique_ptr<TSplashForm>& splash;
    ~FreeSplash() { splash.reset(); }
  } freeSplash{splash_};

  const bool loggedIn = steps_.login && steps_.login();
  if (!loggedIn) return nullptr;
  shown(steps_.createReports);
  shown(steps_.loadDefinition);
  mainForm_ = std::make_unique<TkvMainForm>(steps_.openStartPages);
  return mainForm_.get();
}
