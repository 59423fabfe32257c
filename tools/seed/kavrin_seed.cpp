// Writes the demo application's definition into the database the login
// reaches (the demo client): data sources, lookups, a variable, the global
// script, the pages and the menu. Runs again without changing what is already stored.
//
//   kavrin-seed -login DEMO [-password TEXT]

#include "framework/core/query/KvQueryRoutines.h"
#include "framework/core/routines/KvUtils.h"
#include "framework/core/session/TUser.h"
#include "framework/core/session/TkvDataModule.h"
#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "framework/ui/menu/KvGUIMenuApp.h"
#include "platform/base/KvError.h"
#include "platform/base/KvProcessStart.h"
#include "scripting/KvScripting.h"
#include "shell/KvShellLoginUi.h"
#include "shell/pages/KvRegisterPageClasses.h"
#include "shell/ui/KvShellUiService.h"
#include "tools/seed/KvDemoSeed.h"

#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>

int main(int argc, char** argv) {
  kvStartProcess();
  qputenv("QT_NO_GLIB", "1");
  QApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  KvUiService::install(std::make_unique<KvShellUiService>());
  KvScripting::install();
  KvRegisterUIClasses();
  KvRegisterPageClasses();
  KvInstallGUIMenuApp();
  RegisterADFunctions();
  KvShellLoginUi loginUi;
  TkvDataModule dataModule(kvParseLoginSwitches(args), loginUi);
  if (!dataModule.run(ExePath() + QStringLiteral("ADConnectionDefs.ini"))) return 1;
  QTextStream out(stdout);
  int rc = 0;
  try {
    const KvDemoSeed::Result r = KvDemoSeed::Run();
    out << "kavrin-seed: " << (r.written.isEmpty() ? QStringLiteral("definicje bez zmian") : r.written.join(QStringLiteral(", ")))
        << (r.schemaRowWritten ? QStringLiteral("; zapisano schemat (menu, skrypt globalny)") : QString()) << Qt::endl;
  } catch (const EKvError& e) {
    QTextStream(stderr) << "kavrin-seed: " << e.message() << Qt::endl;
    rc = 2;
  }
  CurrentUser()->ReleaseConnection();
  return rc;
}
