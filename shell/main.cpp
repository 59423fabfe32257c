// The program: the splash, the login (dialog or automatic), the client's
// definition and the main window with the menu of the client's definition.
// Who logged in, into which client and database flavour, is printed on the
// standard output once the login succeeded.
//
//   kavrin [-login NAME [-password TEXT]] [-terminal] [-nospellcheck]
//   kavrin -encryptpassword    reads a password on standard input and prints
//                              it for "EncryptedPassword" under the installation
//                              key (Options\InstallationKey)

#include "KvVersion.h"
#include "designer/KvSchemaDesigner.h"
#include "framework/core/routines/KvCrypt.h"
#include "framework/core/routines/KvUtils.h"
#include "framework/core/session/TUser.h"
#include "framework/core/session/TkvDataModule.h"
#include "framework/ui/gui/KvEventBoundary.h"
#include "platform/base/KvProcessStart.h"
#include "reports/run/KvInstallReportRun.h"
#include "shell/KvShellLoginUi.h"
#include "shell/mainwindow/TkvMainForm.h"
#include "shell/startup/KvShellWiring.h"
#include "shell/startup/KvStartup.h"

#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

namespace {

int encryptPassword() {
  const QString key = kvInstallationKey();
  if (key.isEmpty()) {
    std::fprintf(stderr, "Brak klucza instalacji (Options\\InstallationKey)\n");
    return 2;
  }
  std::string line;
  std::getline(std::cin, line);
  std::printf("%s\n", qPrintable(EncryptHexString(QString::fromStdString(line), key)));
  return 0;
}

// Blanks the value of "-password" in the process's own argument memory, so
// that the process list shows it no longer (other users could read it before).
void hidePasswordArgument(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-password") == 0 || std::strcmp(argv[i], "/password") == 0) {
      std::memset(argv[i + 1], 'x', std::strlen(argv[i + 1]));
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  kvStartProcess();
  // Our modal waits pump events themselves; the GLib dispatcher assumes
  // nested dispatches return in order.
  qputenv("QT_NO_GLIB", "1");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral(KAVRIN_SYSNAME));
  const QStringList args = QCoreApplication::arguments();
  if (kvFindCmdLineSwitch(args, QStringLiteral("encryptpassword"))) return encryptPassword();

  const KvLoginSwitches switches = kvParseLoginSwitches(args);
  hidePasswordArgument(argc, argv);

  KvShellWiring::Wire();
  KvInstallReportRun();
  // The designer sits above the shell: the program hands the main window its opener.
  TkvMainForm::SetSchemaDesignerOpener(&KvOpenSchemaDesigner);
  KvShellLoginUi loginUi;
  TkvDataModule dataModule(switches, loginUi);
  bool loginRan = false;
  KvStartup::Steps steps;
  steps.login = [&] {
    loginRan = dataModule.run(ExePath() + QStringLiteral("ADConnectionDefs.ini"));
    return loginRan;
  };
  KvStartup startup(args, steps);
  TkvMainForm* mainForm = startup.Run();
  if (!mainForm) return loginRan ? 0 : 1;

  TUser* user = CurrentUser();
  const QString name = QStringLiteral("%1 %2").arg(user->Imie(), user->Nazwisko()).trimmed();
  QTextStream(stdout) << "Zalogowano: " << user->Login() << (name.isEmpty() ? QString() : QStringLiteral(" (") + name + QLatin1Char(')'))
                      << ", klient " << user->KlientID() << ", baza " << user->Database() << " (odmiana "
                      << kvSqlFlavourName(user->Flavour()) << "), sesja " << user->SesjaID() << Qt::endl;
  mainForm->show();
  int rc = 1;
  std::exception_ptr left;
  try {
    rc = app.exec();
  } catch (...) {
    left = std::current_exception();
  }
  // What escaped every handler is shown before the program ends.
  if (left) KvEventBoundary::Report(left);
  user->ReleaseConnection();
  return rc;
}
