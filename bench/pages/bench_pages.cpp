// Page forms: opening and closing a cached docked page of 300 elements beside
// the streamer reading that page, the memory after the last of 100 closes
// beside after the first, and a round trip of a window modal to one parent
// (fibers) beside an application-modal one.
//
//   build/bench/pages/bench_pages
//
// Labels, edits and separators are stand-ins for the control element kinds:
// each composes one layout item, as those will.

#include "framework/core/session/KvPermissions.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/elements/TKvUILayoutGroup.h"
#include "platform/base/KvScriptedUiService.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/os/KvSettings.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutItems.h"
#include "scripting/KvScripting.h"
#include "shell/forms/KvModalScheduler.h"
#include "shell/forms/TKvCustomForm.h"
#include "shell/pages/KvRegisterPageClasses.h"
#include "shell/pages/TKvPanelFactory.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/pages/TKvUIPage.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
#include <benchmark/benchmark.h>

#include <unistd.h>

class TKvBenchLabel : public TKvUIElement {
  Q_OBJECT
  KV_PROP(QString, Caption, "", "")
 public:
  Q_INVOKABLE explicit TKvBenchLabel(QObject* owner = nullptr) : TKvUIElement(owner) {}
  QObject* Compose(QObject* owner) override {
    auto* g = qobject_cast<KvLayoutGroup*>(owner);
    if (!g) return nullptr;
    SetLayoutItem(g->addLabel(Caption(), Name()));
    return TKvUIElement::Compose(owner);
  }
};

class TKvBenchEdit : public TKvUIElement {
  Q_OBJECT
  KV_PROP(QString, Caption, "", "")
 public:
  Q_INVOKABLE explicit TKvBenchEdit(QObject* owner = nullptr) : TKvUIElement(owner) {}
  QObject* Compose(QObject* owner) override {
    // An owner that is not a layout group yields null, and no edit is created.
    auto* g = qobject_cast<KvLayoutGroup*>(owner);
    if (!g) return nullptr;
    auto* edit = new QLineEdit;
    SetLayoutItem(g->addControl(edit, Caption()));
    SetWrappedObject(edit);
    return TKvUIElement::Compose(owner);
  }
};

class TKvBenchSeparator : public TKvUIElement {
  Q_OBJECT
  KV_PROP(QString, Caption, "", "")
 public:
  Q_INVOKABLE explicit TKvBenchSeparator(QObject* owner = nullptr) : TKvUIElement(owner) {}
  QObject* Compose(QObject* owner) override {
    auto* g = qobject_cast<KvLayoutGroup*>(owner);
    if (!g) return nullptr;
    SetLayoutItem(g->addSeparator(Caption()));
    return TKvUIElement::Compose(owner);
  }
};

class BenchMainForm : public QWidget, public IKvMainForm {
  Q_OBJECT
  Q_INTERFACES(IKvMainForm)
 public:
  BenchMainForm() {
    // No layout manages the tabs, so they get the same fixed size as the form and would not follow
    // a later resize.
    tabs = new QTabWidget(this);
    resize(900, 700);
    tabs->resize(900, 700);
  }
  // Null when no tab is open or the current tab is not a TKvCustomForm.
  QObject* ActivePageForm() override { return qobject_cast<TKvCustomForm*>(tabs->currentWidget()); }
  QObject* PageHostControl() override { return tabs; }
  QTabWidget* tabs;
};

namespace {

template <class T>
T* add(TKvUIContainer* parent, const QString& name = {}) {
  auto* e = new T();
  parent->AddElement(e);
  // Unnamed elements skip SetName altogether.
  if (!name.isEmpty()) e->SetName(name);
  return e;
}

// 15 sections of a label, 14 edits and a row of two edits, each followed by a separator: 300 elements.
void buildPage(TKvUIPage& page) {
  page.SetName(QStringLiteral("Duza"));
  // Each pass adds 20 elements: the group, its label, 14 edits, the row with its two edits, and
  // the separator. 15 passes make the 300.
  for (int g = 0; g < 15; ++g) {
    auto* grp = add<TKvUILayoutGroup>(&page, QStringLiteral("grp%1").arg(g));
    grp->SetCaption(QStringLiteral("Sekcja %1").arg(g));
    add<TKvBenchLabel>(grp)->SetCaption(QStringLiteral("Opis sekcji %1").arg(g));
    for (int i = 0; i < 14; ++i)
      add<TKvBenchEdit>(grp, QStringLiteral("ed%1_%2").arg(g).arg(i))->SetCaption(QStringLiteral("Pole %1:").arg(i));
    auto* row = add<TKvUILayoutGroup>(grp);
    row->SetLayoutDirection(KvUi::ldHorizontal);
    add<TKvBenchEdit>(row)->SetCaption(QStringLiteral("Od - do:"));
    add<TKvBenchEdit>(row);
    add<TKvBenchSeparator>(&page)->SetCaption(QStringLiteral("Dalej"));
  }
}

struct Env {
  QTemporaryDir dir;
  BenchMainForm main;
  QByteArray xml;
  Env() {
    // Settings go to an ini file in the temporary directory, so a run does not touch the user's
    // own.
    KvSettings::installUser(std::make_unique<KvSettings>(dir.path() + QStringLiteral("/Kavrin.ini")));
    KvUiService::install(std::make_unique<KvScriptedUiService>());
    KvScripting::install();
    KvRegisterPageClasses();
    KvClassRegistry::Register<TKvBenchLabel>();
    KvClassRegistry::Register<TKvBenchEdit>();
    KvClassRegistry::Register<TKvBenchSeparator>();
    // Every permission is granted, so the timings do not depend on who is logged in.
    KvPermissions::SetCheck([](const QString&) { return true; });
    auto* page = new TKvUIPage();
    buildPage(*page);
    page->setParent(UIApp());
    UIApp()->AddElement(page);
    TKvXMLStreamer streamer;
    xml = streamer.ToXml(page);
    PanelFactory()->SetMainForm(&main);
    main.show();
  }
};

// Built once and never deleted, so the main form's address held by the panel factory stays valid
// and no widget is destroyed after the QApplication.
Env& env() {
  static Env* e = new Env();
  return *e;
}

// The second field of statm is the resident size in pages: with 4096-byte pages, 2560 pages give
// 2560 * 4 = 10240 KiB. Returns 0 when the file cannot be read.
long residentKiB() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> parts = f.readAll().split(' ');
  return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

void openAndClose() {
  QWidget* form = PanelFactory()->OpenPage(QStringLiteral("Duza"));
  QApplication::processEvents();
  delete form;
  // Objects released with deleteLater wait for this event; without the flush they could outlive
  // the close and count towards the memory reading.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_OpenCloseDockedPage(benchmark::State& state) {
  env();
  // This untimed open keeps first-use costs out of the timings and sets the memory baseline; the
  // "opens" counter leaves it out.
  openAndClose();
  const long afterFirst = residentKiB();
  int n = 0;
  for (auto _ : state) {
    openAndClose();
    ++n;
  }
  state.counters["rss_first_KiB"] = double(afterFirst);
  state.counters["rss_last_KiB"] = double(residentKiB());
  state.counters["opens"] = n;
}
// A fixed count makes the two memory figures comparable between runs; otherwise the library would
// choose the count from the timings.
BENCHMARK(BM_OpenCloseDockedPage)->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_StreamerReadsThePage(benchmark::State& state) {
  // Fetched before the loop, so building the environment is not timed. Each pass reads into a
  // fresh page, whose destruction is timed too.
  const QByteArray xml = env().xml;
  for (auto _ : state) {
    TKvUIPage page;
    TKvXMLStreamer streamer;
    streamer.FromXml(&page, xml);
    benchmark::DoNotOptimize(page.Count());
  }
}
BENCHMARK(BM_StreamerReadsThePage)->Unit(benchmark::kMillisecond);

// One round trip: show, a timer sets the result, the caller resumes.
void BM_FormModalRoundTrip(benchmark::State& state) {
  env();
  QWidget parent(&env().main);
  // Queued before Start, so the loop runs from the scheduler's event processing. It holds state
  // and parent by reference, so Start must not return before the loop has ended; Terminate is
  // called only then.
  QTimer::singleShot(0, qApp, [&] {
    for (auto _ : state) {
      TKvBaseForm form(QStringLiteral("Okno"));
      // Queued before the form is shown, because the show call returns only once a result is set.
      QTimer::singleShot(0, &form, [&form] { form.setModalResult(mrOk); });
      benchmark::DoNotOptimize(ShowModalForParent(&form, &parent));
    }
    KvModalScheduler::Instance().Terminate();
  });
  KvModalScheduler::Instance().Start();
}
BENCHMARK(BM_FormModalRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_ApplicationModalRoundTrip(benchmark::State& state) {
  env();
  for (auto _ : state) {
    TKvBaseForm form(QStringLiteral("Okno"));
    QTimer::singleShot(0, &form, [&form] { form.setModalResult(mrOk); });
    benchmark::DoNotOptimize(form.showModal());
  }
}
BENCHMARK(BM_ApplicationModalRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Set before the QApplication, which reads it when constructed; a platform chosen by the caller
  // is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Makes Qt use its own Unix event dispatcher instead of the GLib one; unlike the platform, this
  // overrides the caller's value.
  qputenv("QT_NO_GLIB", "1");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#include "bench_pages.moc"
