// One update pass over the 200 data actions of a shown page form (each bound
// to a button, every one flipping its state each pass), beside 200 plain
// QAction::setEnabled calls that flip the same way.

#include "framework/ui/actions/KvProviderActions.h"
#include "framework/ui/actions/TKvActionList.h"
#include "platform/widgets/buttons/KvButton.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

constexpr int kActions = 200;

// A provider whose state flips between passes.
class FlipOps : public QObject, public IKvActionProvider {
 public:
  // The benchmark flips this before each pass. It feeds GetState, DataSetModified and IsModified,
  // while the other answers are constants and the commands do nothing, so an action can notice a
  // pass through these three alone. The first flip gives State::Edit, the second State::Browse
  // again.
  bool editing = false;
  bool IsActive() override { return true; }
  bool IsEmpty() override { return false; }
  State GetState() override { return editing ? State::Edit : State::Browse; }
  bool Bof() override { return false; }
  bool Eof() override { return false; }
  bool CanModify() override { return true; }
  bool CanInsert() override { return true; }
  bool CanUpdate() override { return true; }
  bool CanDelete() override { return true; }
  bool DataSetModified() override { return editing; }
  bool DataSetCanRefresh() override { return true; }
  bool IsModified() override { return editing; }
  bool UpdatesPending() override { return false; }
  bool DetailDatasetsInEditModes() override { return false; }
  bool DetailDatasetsModified() override { return false; }
  bool DetailDatasetsUpdatesPending() override { return false; }
  bool CachedUpdates() override { return false; }
  QString DefinitionName() override { return QStringLiteral("B"); }
  IKvActionProvider* Master() override { return nullptr; }
  void Insert() override {}
  void Append() override {}
  void Edit() override {}
  void Delete() override {}
  void Post() override {}
  void Cancel() override {}
  void ApplyUpdates() override {}
  void CancelUpdates() override {}
  void First() override {}
  void Prior() override {}
  void Next() override {}
  void Last() override {}
  void Refresh() override {}
  void RefreshRecord() override {}
  void DuplicateRow() override {}
  bool UndoLastChange(bool) override { return false; }
  void Rebuild() override {}
};

// Members are built in the order they are declared: `form` has to precede `list`, which takes its
// address, and `ops` exists before the constructor body hands it to the actions.
struct Form {
  QWidget form;
  TKvActionList* list = new TKvActionList(&form);
  FlipOps ops;
  Form() {
    auto* box = new QVBoxLayout(&form);
    for (int i = 0; i < kActions; ++i) {
      // Edit and refresh actions: both change on every flip.
      TKvProviderAction* a = GetActionClass(i % 2 ? atEdit : atRefresh)(nullptr, nullptr);
      list->AddAction(a);
      a->SetProvider(&ops);
      auto* b = new KvButton(&form);
      b->setAction(a);
      box->addWidget(b);
    }
    form.show();
  }
};

void BM_ActionUpdatePass(benchmark::State& state) {
  Form f;
  for (auto _ : state) {
    // The flip comes first, so that no pass runs over the state the previous one has already
    // handled.
    f.ops.editing = !f.ops.editing;
    benchmark::DoNotOptimize(f.list->UpdateActions());
  }
  // Counting 200 items a pass turns the reported rate into actions per second, on the same scale
  // as BM_PlainSetEnabled.
  state.SetItemsProcessed(state.iterations() * kActions);
}
BENCHMARK(BM_ActionUpdatePass);

void BM_PlainSetEnabled(benchmark::State& state) {
  QWidget form;
  auto* box = new QVBoxLayout(&form);
  QList<QAction*> actions;
  for (int i = 0; i < kActions; ++i) {
    auto* a = new QAction(&form);
    auto* b = new KvButton(&form);
    b->setAction(a);
    box->addWidget(b);
    actions << a;
  }
  form.show();
  bool on = false;
  for (auto _ : state) {
    on = !on;
    // Odd indexes follow `on`, even ones get true on each pass, so at most 100 of the 200 calls
    // change a state. Actions start enabled, so the first pass (`on` true) changes none; from the
    // second on, the odd ones alternate. No events are processed in the loop, which leaves queued
    // repaints out of the time.
    for (int i = 0; i < kActions; ++i) actions[i]->setEnabled(i % 2 ? on : true);
  }
  state.SetItemsProcessed(state.iterations() * kActions);
}
BENCHMARK(BM_PlainSetEnabled);

}  // namespace

int main(int argc, char** argv) {
  // Has to be set before the QApplication is constructed, because Qt picks its platform plugin
  // there. A value given by the caller is overwritten.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
