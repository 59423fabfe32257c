// The schema designer: opening its window on 300 pages of 30 elements and
// 200 dataset definitions beside streaming the same definitions to XML; the
// object inspector's expand-all over a grid view beside reading every
// property of the view and its option objects through the metadata layer.
//
//   scripts/test.sh starts a server; with its KAVRIN_TEST_PG* settings:
//   build/bench/designer/bench_designer
//
// The window needs the server only for its two small reads at creation
// (custom window classes, page history).

#include "designer/TSchemaEditorForm.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/persistence/KvPersistenceContext.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/elements/TKvUIButton.h"
#include "framework/ui/grid/TKvUIGridView.h"
#include "framework/ui/menu/KvGUIMenuApp.h"
#include "platform/base/KvScriptedUiService.h"
#include "platform/base/meta/KvMetaInfo.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/os/KvSettings.h"
#include "platform/widgets/propertygrid/KvPropertyGrid.h"
#include "scripting/KvScripting.h"
#include "shell/pages/KvRegisterPageClasses.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/pages/TKvUIPage.h"
#include "support/KvBenchMain.h"
#include "support/KvBenchPg.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

#include <functional>
#include <memory>

namespace {

struct Definition {
  Definition() {
    KvScripting::install();
    KvRegisterPageClasses();
    KvInstallGUIMenuApp();
    for (int p = 0; p < 300; ++p) {
      auto* page = new TKvUIPage(UIApp());
      page->SetName(QStringLiteral("STRONA_%1").arg(p));
      UIApp()->AddElement(page);
      for (int e = 0; e < 30; ++e) {
        auto* b = new TKvUIButton(page);
        b->SetName(QStringLiteral("B%1").arg(e));
        b->SetCaption(QStringLiteral("Przycisk %1").arg(e));
        page->AddElement(b);
      }
    }
    for (int d = 0; d < 200; ++d) SchemaInstance()->Datasets()->Add()->SetName(QStringLiteral("ZRODLO_%1").arg(d));
  }
};

Definition& definition() {
  static Definition d;
  return d;
}

bool connect() {
  static std::unique_ptr<KvConnection> conn;
  if (conn) return true;
  conn = std::make_unique<KvConnection>();
  conn->params() = kvBenchConnectionDef();
  try {
    conn->open();
  } catch (const std::exception&) {
    conn.reset();
    return false;
  }
  KvPersistenceContext::InstallFor(conn.get(), 1, 0);
  return true;
}

void BM_OpenDesigner(benchmark::State& state) {
  definition();
  if (!connect()) {
    state.SkipWithError("no server (KAVRIN_TEST_PG* settings)");
    return;
  }
  for (auto _ : state) {
    TSchemaEditorForm form;
    benchmark::DoNotOptimize(form.PagesTree()->topLevelItemCount());
  }
}
BENCHMARK(BM_OpenDesigner)->Unit(benchmark::kMillisecond);

void BM_StreamDefinitionToXml(benchmark::State& state) {
  definition();
  TKvXMLStreamer streamer;
  for (auto _ : state) {
    qsizetype size = 0;
    for (int i = 0; i < UIApp()->GetCount(); ++i) size += streamer.ToXml(UIApp()->GetItem(i)).size();
    TKvDatasets* ds = SchemaInstance()->Datasets();
    for (int i = 0; i < ds->Count(); ++i) size += streamer.ToXml(ds->Items(i)).size();
    benchmark::DoNotOptimize(size);
  }
}
BENCHMARK(BM_StreamDefinitionToXml)->Unit(benchmark::kMillisecond);

void BM_InspectorExpandAll(benchmark::State& state) {
  TKvUIGridView view;
  KvPropertyGrid grid;
  grid.resize(300, 600);
  for (auto _ : state) {
    grid.SetShownObject(&view);
    grid.ExpandAllRows();
    benchmark::DoNotOptimize(grid.Model()->rowCount());
    grid.Clear();
  }
}
BENCHMARK(BM_InspectorExpandAll)->Unit(benchmark::kMicrosecond);

void BM_ReadPropertiesThroughMetaInfo(benchmark::State& state) {
  TKvUIGridView view;
  for (auto _ : state) {
    int count = 0;
    std::function<void(QObject*, int)> walk = [&](QObject* o, int depth) {
      for (const KvPropInfo& p : KvMetaInfo::Properties(o->metaObject())) {
        const QVariant v = p.property.read(o);
        ++count;
        if (p.kind == KvPropKind::Class && depth < 8)
          if (QObject* child = v.value<QObject*>()) walk(child, depth + 1);
      }
    };
    walk(&view, 0);
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_ReadPropertiesThroughMetaInfo)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_NO_GLIB", "1");
  kvStartProcess();
  QTemporaryDir dir;
  KvSettings::installUser(std::make_unique<KvSettings>(dir.path() + QStringLiteral("/Kavrin.ini")));
  QApplication app(argc, argv);
  KvScopedUiService ui;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
