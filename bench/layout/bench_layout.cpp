// Realizing a page of 300 layout items (nested groups, captioned line edits, labels,
// hidden rows, separators) against the same widget tree built with plain Qt layouts.

#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"
#include "platform/widgets/layout/KvLayoutLook.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

// Compares the cost of building, showing and laying out one form page in the layout control and in
// plain Qt. The control's page is built either as one batch or item by item, and the Qt page with
// or without group boxes. All four take their section and edit counts from the same constants and
// end in the same settling step, so their times cover the same stages.
constexpr int kGroups = 15;
// Counted out: 1 group, 1 label, 14 edits, 1 row, its 2 edits and 1 separator make 20, and 15
// sections give 300.
constexpr int kEdits = 14;  // per group; with the group, a label, a row of two and a separator: 20 items

// Showing the widget and then processing events makes the pending layout work run inside the timed
// iteration instead of being left in the queue.
void settle(QWidget *w) {
  w->resize(900, 700);
  w->show();
  QApplication::processEvents();
}

int buildLayoutPage(KvLayoutControl &c, bool batch) {
  // The same flag guards endUpdate() below, so the two calls stay paired.
  if (batch) c.beginUpdate();
  for (int g = 0; g < kGroups; ++g) {
    KvLayoutGroup *grp = c.root()->addGroup(QStringLiteral("grp%1").arg(g));
    grp->setCaption(QStringLiteral("Sekcja %1").arg(g));
    grp->addLabel(QStringLiteral("Opis sekcji %1").arg(g));
    for (int i = 0; i < kEdits; ++i)
      grp->addControl(new QLineEdit, QStringLiteral("Pole %1:").arg(i), QStringLiteral("ed%1_%2").arg(g).arg(i));
    KvLayoutGroup *row = grp->addGroup({}, KvLayoutDirection::Horizontal);
    row->setHidden(true);
    row->addControl(new QLineEdit, QStringLiteral("Od - do:"))->setAlignHorz(KvAlignHorz::Client);
    row->addControl(new QLineEdit)->setAlignHorz(KvAlignHorz::Client);
    c.root()->addSeparator(QStringLiteral("Dalej"));
  }
  if (batch) c.endUpdate();
  return int(c.root()->descendants().size());
}

void BM_LayoutControlPage(benchmark::State &state) {
  // Lives outside the loop, so creating the looks is not timed, and it outlives each control that
  // takes its default look from it.
  KvLayoutLookList looks;
  int items = 0;
  for (auto _ : state) {
    KvLayoutControl c;
    c.setDefaultLook(looks.defaultLook());
    items = buildLayoutPage(c, true);
    settle(&c);
    // Checked after settling, so it covers both the build and the first show. The whole batch must
    // come down to exactly one relayout; any other count, zero included, marks the run as failed.
    if (c.relayoutCount() != 1) state.SkipWithError("more than one relayout");
  }
  state.counters["items"] = items;
}

// Has no relayout check, since without a batch the number of relayouts is not held to one.
void BM_LayoutControlPageNoBatch(benchmark::State &state) {
  KvLayoutLookList looks;
  for (auto _ : state) {
    KvLayoutControl c;
    c.setDefaultLook(looks.defaultLook());
    buildLayoutPage(c, false);
    settle(&c);
  }
}

void BM_PlainQtPage(benchmark::State &state) {
  for (auto _ : state) {
    // The layouts hand their widgets to parents under top, so leaving the iteration deletes the
    // whole tree, and that deletion is timed too.
    QWidget top;
    auto *v = new QVBoxLayout(&top);
    for (int g = 0; g < kGroups; ++g) {
      auto *box = new QGroupBox(QStringLiteral("Sekcja %1").arg(g));
      auto *form = new QFormLayout(box);
      form->addRow(new QLabel(QStringLiteral("Opis sekcji %1").arg(g)));
      for (int i = 0; i < kEdits; ++i) form->addRow(QStringLiteral("Pole %1:").arg(i), new QLineEdit);
      auto *row = new QHBoxLayout;
      row->addWidget(new QLineEdit);
      row->addWidget(new QLineEdit);
      form->addRow(QStringLiteral("Od - do:"), row);
      v->addWidget(box);
      auto *line = new QFrame;
      line->setFrameShape(QFrame::HLine);
      v->addWidget(line);
    }
    // Takes up spare height at the bottom, so the sections are not stretched to fill the window.
    v->addStretch();
    settle(&top);
  }
}

// The same without group boxes: a caption label over a plain widget per section.
void BM_PlainQtPageNoGroupBox(benchmark::State &state) {
  for (auto _ : state) {
    QWidget top;
    auto *v = new QVBoxLayout(&top);
    for (int g = 0; g < kGroups; ++g) {
      // The caption sits in the outer layout and the form in a bare QWidget. The rest matches
      // BM_PlainQtPage, so the difference in time is the price of QGroupBox.
      v->addWidget(new QLabel(QStringLiteral("Sekcja %1").arg(g)));
      auto *box = new QWidget;
      auto *form = new QFormLayout(box);
      form->addRow(new QLabel(QStringLiteral("Opis sekcji %1").arg(g)));
      for (int i = 0; i < kEdits; ++i) form->addRow(QStringLiteral("Pole %1:").arg(i), new QLineEdit);
      auto *row = new QHBoxLayout;
      row->addWidget(new QLineEdit);
      row->addWidget(new QLineEdit);
      form->addRow(QStringLiteral("Od - do:"), row);
      v->addWidget(box);
      auto *line = new QFrame;
      line->setFrameShape(QFrame::HLine);
      v->addWidget(line);
    }
    v->addStretch();
    settle(&top);
  }
}

}  // namespace

// Benchmarks run in the order registered here, the plain Qt baselines first.
BENCHMARK(BM_PlainQtPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQtPageNoGroupBox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutControlPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutControlPageNoBatch)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  // Lets the benchmark run without a display; it has to be set before the QApplication is
  // constructed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
