// Start-up to the shown main window (the login stubbed, offscreen) with a menu
// of 10 and of 1,000 entries: modules of folders of page entries, as a client's
// definition holds them. Reports the time per start; compare the two rows.
//
//   QT_QPA_PLATFORM=offscreen build/bench/shell/bench_shell

#include "framework/core/session/KvPermissions.h"
#include "framework/ui/menu/KvGUIMenuApp.h"
#include "framework/ui/menu/TKvGUIMenuComponent.h"
#include "framework/ui/menu/TKvGUIMenuKinds.h"
#include "platform/base/KvHeadlessUiService.h"
#include "platform/os/KvSettings.h"
#include "shell/mainwindow/TkvMainForm.h"
#include "shell/startup/KvStartup.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

namespace {

// `entries` page entries in folders of ten, two folders per module.
void buildMenu(int entries) {
  TKvGUIMenuApp* root = GUIMenuApp();
  root->Clear();
  TKvGUIMenuModule* module = nullptr;
  TKvGUIMenuToolbar* folder = nullptr;
  for (int i = 0; i < entries; ++i) {
    if (i % 20 == 0) {
      module = new TKvGUIMenuModule(root);
      module->SetCaption(QStringLiteral("Moduł %1").arg(i / 20));
      root->Add(module);
    }
    if (i % 10 == 0) {
      folder = new TKvGUIMenuToolbar(module);
      folder->SetCaption(QStringLiteral("Folder &%1").arg(i / 10));
      module->Add(folder);
    }
    auto* page = new TKvGUIMenuPage(folder);
    page->SetCaption(QStringLiteral("Strona %1").arg(i));
    page->SetPageName(QStringLiteral("STRONA_%1").arg(i));
    folder->Add(page);
  }
}

void BM_StartupToShownMainWindow(benchmark::State& state) {
  buildMenu(int(state.range(0)));
  for (auto _ : state) {
    KvStartup::Steps steps;
    steps.login = [] { return true; };
    steps.loadDefinition = [] {};
    steps.openStartPages = false;
    KvStartup startup({}, steps);
    TkvMainForm* form = startup.Run();
    form->show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(form);
  }
  state.SetLabel(std::to_string(state.range(0)) + " entries");
}
BENCHMARK(BM_StartupToShownMainWindow)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  KvSettings::installUser(std::make_unique<KvSettings>(dir.path() + QStringLiteral("/Kavrin.ini")));
  KvUiService::install(std::make_unique<KvHeadlessUiService>());
  KvPermissions::SetCheck([](const QString&) { return true; });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  GUIMenuApp()->Clear();
  KvSettings::installUser(nullptr);
  return 0;
}
