// The schema designer: opening its window on 300 pages of 30 elements and
// 200 dataset definitions beside streaming the same definitions to XML; the
// object inspector's expand-all over a grid view beside reading every
// property of the view and its option objects through the metadata layer.
//
//   scripts/test.sh starts a server; with its KAVRIN_TEST_PG* settings:
//   build/bench/designer/bench_designer
//
// Editing: colouring a 5,000-line script beside tokenizing it; the page
// script window's compile check beside a bare engine compile of the same
// text; moving an element of a 300-element page down and up again (the page's
// subtree rebuilt each time) beside streaming that page.
//
// The window needs the server only for its two small reads at creation
// (custom window classes, page history).

#include "designer/KvDesignerPagesTab.h"
#include "designer/TSchemaEditorForm.h"
#include "designer/widgets/KvPascalHighlighter.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptLexer.h"
#include "scripting/KvGlobalScriptEngine.h"
#include "scripting/TKvScriptingProviders.h"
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
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

#include <functional>
#include <memory>

namespace {

// Constructing this object fills the global app and schema as a side effect: 300 pages with 30
// buttons each, so 9,000 elements, and 200 named datasets. The three install calls come before the
// first use of UIApp().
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

// Builds the content on the first call only. Benchmarks call it and ignore the result, so each can
// run alone under a filter and still find the pages and datasets in place.
Definition& definition() {
  static Definition d;
  return d;
}

// Opens one connection for the whole process and returns false when there is no server, which the
// callers turn into a skipped benchmark.
bool connect() {
  static std::unique_ptr<KvConnection> conn;
  if (conn) return true;
  conn = std::make_unique<KvConnection>();
  conn->params() = kvBenchConnectionDef();
  try {
    conn->open();
  } catch (const std::exception&) {
    // Dropping the failed connection keeps a non-null pointer meaning "open", so a later call
    // tries again.
    conn.reset();
    return false;
  }
  // Installed only after a successful open, and only once, because later calls return early.
  KvPersistenceContext::InstallFor(conn.get(), 1, 0);
  return true;
}

void BM_OpenDesigner(benchmark::State& state) {
  // The content must exist before the form is created, as the window is measured on a full tree.
  definition();
  if (!connect()) {
    state.SkipWithError("no server (KAVRIN_TEST_PG* settings)");
    return;
  }
  for (auto _ : state) {
    // The form is created and destroyed in each pass, so closing the window is timed along with
    // opening it.
    TSchemaEditorForm form;
    benchmark::DoNotOptimize(form.PagesTree()->topLevelItemCount());
  }
}
BENCHMARK(BM_OpenDesigner)->Unit(benchmark::kMillisecond);

// Sums the XML sizes of all pages and datasets, giving a yardstick for how long one walk over the
// same definitions takes.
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
    // Clearing makes the next pass build its rows from nothing, although it shows the same view
    // again.
    grid.Clear();
  }
}
BENCHMARK(BM_InspectorExpandAll)->Unit(benchmark::kMicrosecond);

void BM_ReadPropertiesThroughMetaInfo(benchmark::State& state) {
  TKvUIGridView view;
  for (auto _ : state) {
    int count = 0;
    // A std::function is used because the lambda has to call itself by name, which it does through
    // the captured reference.
    std::function<void(QObject*, int)> walk = [&](QObject* o, int depth) {
      for (const KvPropInfo& p : KvMetaInfo::Properties(o->metaObject())) {
        const QVariant v = p.property.read(o);
        ++count;
        // Only class-typed properties are followed, and a null object ends the branch. The depth
        // limit stops the walk when objects refer back to each other: the view is depth 0 and the
        // deepest objects read are at depth 8.
        if (p.kind == KvPropKind::Class && depth < 8)
          if (QObject* child = v.value<QObject*>()) walk(child, depth + 1);
      }
    };
    walk(&view, 0);
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_ReadPropertiesThroughMetaInfo)->Unit(benchmark::kMicrosecond);

// A script of `lines` lines: routines with comments, texts and numbers.
QString bigScript(int lines) {
  // The counter advances by 8 per routine, so an argument of 5000 gives 625 routines and 2000
  // gives 250. arg() replaces every %1 in the template, which makes routine names, texts and
  // numbers differ from one routine to the next. The comment that spans two lines makes a
  // highlighter carry its state from one text block to the next.
  QString s;
  int n = 0;
  for (int r = 0; n + 8 <= lines; ++r, n += 8)
    s += QStringLiteral("procedure Krok%1(A: Integer);\n"
                        "var T: String; { licznik\n  wielu linii }\n"
                        "begin\n"
                        "  T := 'tekst ''%1''' + #13#10; // opis\n"
                        "  if A > %1 then A := A * 2.5e1 + $FF;\n"
                        "  (* koniec *) SetVisible('E%1', A > 0);\n"
                        "end;\n\n")
             .arg(r);
  return s + QStringLiteral("begin\nend.");
}

void BM_HighlightScript(benchmark::State& state) {
  const QString script = bigScript(5000);
  QTextDocument doc;
  // Attached before any text is set, so that each setPlainText below triggers colouring of the
  // whole script.
  KvPascalHighlighter highlighter(&doc);
  for (auto _ : state) {
    doc.setPlainText(script);
    benchmark::DoNotOptimize(doc.blockCount());
  }
}
BENCHMARK(BM_HighlightScript)->Unit(benchmark::kMillisecond);

// The lexer alone on the same text, as the reference for BM_HighlightScript.
void BM_TokenizeScript(benchmark::State& state) {
  const QString script = bigScript(5000);
  for (auto _ : state) benchmark::DoNotOptimize(kvTokenize(script).size());
}
BENCHMARK(BM_TokenizeScript)->Unit(benchmark::kMillisecond);

void BM_PageScriptCheck(benchmark::State& state) {
  definition();
  const QString script = bigScript(2000);
  TKvPageScriptingProvider check;
  // The check runs in the context of a page, here the first one that definition() created.
  check.SetPage(UIApp()->GetItem(0));
  for (auto _ : state) benchmark::DoNotOptimize(check.CheckCompile(script).ok());
}
BENCHMARK(BM_PageScriptCheck)->Unit(benchmark::kMillisecond);

// Builds a new engine in every pass, so its setup is timed together with the compile.
void BM_EngineCompile(benchmark::State& state) {
  definition();
  const QString script = bigScript(2000);
  for (auto _ : state) {
    KvScriptEngine engine;
    engine.setParent(&KvGlobalScriptEngine::engine());
    // Each generated routine calls SetVisible, so the name must be declared before compiling. The
    // body is a stub that returns 0, since the script is compiled here but not run.
    engine.addFunction(QStringLiteral("procedure SetVisible(const AElementName : string; const AValue : Boolean)"),
                       [](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs&) { return QVariant(0); });
    engine.setText(script);
    benchmark::DoNotOptimize(engine.compile());
  }
}
BENCHMARK(BM_EngineCompile)->Unit(benchmark::kMillisecond);

// Adds one page with 300 buttons to the global app on the first call and leaves it there. From
// then on the app holds 301 pages, so benchmarks meant for the 300 pages have to run earlier, as
// their registration order now arranges.
TKvUIPage* bigPage() {
  static TKvUIPage* page = [] {
    auto* p = new TKvUIPage(UIApp());
    p->SetName(QStringLiteral("DUZA_STRONA"));
    UIApp()->AddElement(p);
    for (int e = 0; e < 300; ++e) {
      auto* b = new TKvUIButton(p);
      b->SetName(QStringLiteral("B%1").arg(e));
      p->AddElement(b);
    }
    return p;
  }();
  return page;
}

void BM_MoveElementDownAndUp(benchmark::State& state) {
  definition();
  if (!connect()) {
    state.SkipWithError("no server (KAVRIN_TEST_PG* settings)");
    return;
  }
  // The page has to exist before the form below is created, so that the form's tree has a node for
  // it.
  TKvUIPage* page = bigPage();
  TSchemaEditorForm form;
  QTreeWidget* tree = form.PagesTree();
  QTreeWidgetItem* pageNode = nullptr;
  // Finds the node by the object it stands for, not by its caption, and stops at the first match.
  for (int i = 0; i < tree->topLevelItemCount() && !pageNode; ++i)
    if (TSchemaEditorForm::NodeObject(tree->topLevelItem(i)) == page) pageNode = tree->topLevelItem(i);
  // Move takes only a direction, so the element to move is chosen through the tree's current item.
  // Child 150 lies in the middle of the list and has neighbours on both sides.
  tree->setCurrentItem(pageNode->child(150));
  for (auto _ : state) {
    form.PagesTab()->Move(1);
    // The second move undoes the first, so every pass starts from the same order.
    form.PagesTab()->Move(-1);
  }
}
BENCHMARK(BM_MoveElementDownAndUp)->Unit(benchmark::kMillisecond);

void BM_StreamBigPage(benchmark::State& state) {
  definition();
  TKvUIPage* page = bigPage();
  TKvXMLStreamer streamer;
  for (auto _ : state) benchmark::DoNotOptimize(streamer.ToXml(page).size());
}
BENCHMARK(BM_StreamBigPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The platform plugin is picked when QApplication is constructed, so this must be set before.
  // Offscreen needs no display, and a value already set by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_NO_GLIB", "1");
  kvStartProcess();
  QTemporaryDir dir;
  // Settings go to a file in a temporary directory, which keeps the runs away from the user's own
  // configuration. The directory is declared first so that it outlives the objects below and is
  // removed at exit.
  KvSettings::installUser(std::make_unique<KvSettings>(dir.path() + QStringLiteral("/Kavrin.ini")));
  // Widgets need a QApplication, so it is created before any benchmark can open a form or a grid.
  QApplication app(argc, argv);
  KvScopedUiService ui;
  // Takes the benchmark options out of the arguments before the registered benchmarks are run.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
