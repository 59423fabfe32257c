// The 300-item page of bench_layout (15 captioned sections of a label, 14 captioned
// line edits and a hidden row of two edits, each followed by a separator) as a page
// definition: read from its stored XML, copied as a page form copies it, and composed
// onto a layout control; beside it, the same page built directly on the layout control.
// Labels, edits and separators are stand-ins for the control element kinds: each
// composes one layout item, as those will.

#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/elements/IKvUIPageRoot.h"
#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "framework/ui/elements/KvUiLayoutMap.h"
#include "framework/ui/elements/TKvUILayoutGroup.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutItems.h"
#include "platform/widgets/layout/KvLayoutLook.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <benchmark/benchmark.h>

// ---- stand-in element kinds ---------------------------------------------------------

class TKvBenchPage : public TKvUICustomLayoutGroup, public IKvUIPageRoot {
  Q_OBJECT
  Q_INTERFACES(IKvUIPageRoot)
  KV_PROP_D(KvUi::TdxLayoutDirection, LayoutDirection, "ldVertical", "", "")
 public:
  // Q_INVOKABLE exposes the constructor to QMetaObject::newInstance, which lets an element be made
  // from its class alone; the other element kinds here do the same.
  Q_INVOKABLE explicit TKvBenchPage(QObject* owner = nullptr) : TKvUICustomLayoutGroup(owner) {}
  QString GetPageGUID() const override { return guid_; }
  void SetPageGUID(const QString& g) override { guid_ = g; }
  bool GetPageModified() const override { return false; }
  // The flag is dropped, so GetPageModified stays false whatever is set. The GUID, by contrast, is
  // kept.
  void SetPageModified(bool) override {}

 private:
  QString guid_;
};

class TKvBenchLabel : public TKvUIElement {
  Q_OBJECT
  KV_PROP(QString, Caption, "", "")
 public:
  Q_INVOKABLE explicit TKvBenchLabel(QObject* owner = nullptr) : TKvUIElement(owner) {}
  // Returns nullptr, adding nothing, when the owner is not a layout group. Otherwise the new
  // layout item is recorded with SetLayoutItem before the base Compose runs; the edit and the
  // separator keep the same order.
  QObject* Compose(QObject* owner) override {
    auto* g = qobject_cast<KvLayoutGroup*>(owner);
    if (!g) return nullptr;
    SetLayoutItem(g->addLabel(Caption(), Name()));
    return TKvUIElement::Compose(owner);
  }
};

class TKvBenchEdit : public TKvUIElement {
  Q_OBJECT
  KV_PROP_D(KvUi::TdxLayoutAlignHorz, AlignHorz, "ahParentManaged", "", "")
  KV_PROP(QString, Caption, "", "")
 public:
  Q_INVOKABLE explicit TKvBenchEdit(QObject* owner = nullptr) : TKvUIElement(owner) {}
  QObject* Compose(QObject* owner) override {
    auto* g = qobject_cast<KvLayoutGroup*>(owner);
    if (!g) return nullptr;
    // Made only after the cast has succeeded, so that an unsuitable owner leaves no parentless
    // widget behind. The edit is recorded twice: its layout item here, the widget itself as the
    // wrapped object.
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

namespace {

// These two fix the size of the page. A section gives 1 group, 1 label, 14 edits, 1 row with 2
// edits and 1 separator, which is 20 items, and 15 sections give the 300 that the benchmarks
// check. Changing either means changing that check.
constexpr int kGroups = 15;
constexpr int kEdits = 14;

void registerClasses() {
  KvRegisterUIClasses();
  KvClassRegistry::Register<TKvBenchPage>();
  KvClassRegistry::Register<TKvBenchLabel>();
  KvClassRegistry::Register<TKvBenchEdit>();
  KvClassRegistry::Register<TKvBenchSeparator>();
}

// Part of the timed work on both sides: processEvents delivers the pending show, layout and paint
// events, which would otherwise stay queued. The fixed size gives both pages the same area to lay
// out.
void settle(QWidget* w) {
  w->resize(900, 700);
  w->show();
  QApplication::processEvents();
}

// Makes an element without an owner, puts it into `parent` and only then names it. With no name
// given, SetName is not called, as for the labels, rows and separators.
template <class T>
T* add(TKvUIContainer* parent, const QString& name = {}) {
  auto* e = new T();
  parent->AddElement(e);
  if (!name.isEmpty()) e->SetName(name);
  return e;
}

// The page definition, as the designer would have made it.
void buildPage(TKvBenchPage& page) {
  // Has to match buildDirect item for item, captions included. The 300-item check notices a
  // difference in number, not one in content.
  page.SetName(QStringLiteral("Strona"));
  for (int g = 0; g < kGroups; ++g) {
    auto* grp = add<TKvUILayoutGroup>(&page, QStringLiteral("grp%1").arg(g));
    grp->SetCaption(QStringLiteral("Sekcja %1").arg(g));
    add<TKvBenchLabel>(grp)->SetCaption(QStringLiteral("Opis sekcji %1").arg(g));
    for (int i = 0; i < kEdits; ++i)
      add<TKvBenchEdit>(grp, QStringLiteral("ed%1_%2").arg(g).arg(i))->SetCaption(QStringLiteral("Pole %1:").arg(i));
    auto* row = add<TKvUILayoutGroup>(grp);
    row->SetLayoutDirection(KvUi::ldHorizontal);
    row->SetHidden(true);
    auto* from = add<TKvBenchEdit>(row);
    from->SetCaption(QStringLiteral("Od - do:"));
    from->SetAlignHorz(KvUi::ahClient);
    add<TKvBenchEdit>(row)->SetAlignHorz(KvUi::ahClient);
    add<TKvBenchSeparator>(&page)->SetCaption(QStringLiteral("Dalej"));
  }
}

QByteArray storedPage() {
  // Built on the first call and reused, so the XML is made once for both benchmarks that read it.
  // Registration happens in here too, which puts it ahead of the first write and of each later
  // read. Callers fetch the page before their loop, keeping this work out of the time.
  static const QByteArray xml = [] {
    registerClasses();
    TKvBenchPage page;
    buildPage(page);
    TKvXMLStreamer streamer;
    return streamer.ToXml(&page);
  }();
  return xml;
}

// What a page form does with a stored page: read, copy, compose, show.
int readCopyCompose(const QByteArray& xml, KvLayoutControl& c, bool compose = true) {
  TKvXMLStreamer streamer;
  TKvBenchPage stored;
  {
    // The braces end the read scope as soon as the XML is in, before Assign copies the page.
    KvElementReadScope reading(&stored);
    streamer.FromXml(&stored, xml);
  }
  TKvBenchPage copy;
  copy.Assign(&stored);
  // Stops before the layout control is touched, so `c` may be an idle one. The result is then the
  // element count of the copy, not the number of layout items, and is not comparable with 300.
  if (!compose) return copy.Count();
  c.beginUpdate();
  copy.Compose(c.root());
  // The update bracket closes before settle, so the control is shown with the whole page in place.
  c.endUpdate();
  settle(&c);
  return int(c.root()->descendants().size());
}

int buildDirect(KvLayoutControl& c) {
  c.beginUpdate();
  for (int g = 0; g < kGroups; ++g) {
    KvLayoutGroup* grp = c.root()->addGroup(QStringLiteral("grp%1").arg(g));
    grp->setCaption(QStringLiteral("Sekcja %1").arg(g));
    grp->addLabel(QStringLiteral("Opis sekcji %1").arg(g));
    for (int i = 0; i < kEdits; ++i)
      grp->addControl(new QLineEdit, QStringLiteral("Pole %1:").arg(i), QStringLiteral("ed%1_%2").arg(g).arg(i));
    KvLayoutGroup* row = grp->addGroup({}, KvLayoutDirection::Horizontal);
    row->setHidden(true);
    row->addControl(new QLineEdit, QStringLiteral("Od - do:"))->setAlignHorz(KvAlignHorz::Client);
    row->addControl(new QLineEdit)->setAlignHorz(KvAlignHorz::Client);
    // The separator goes to the root, beside the section and not inside it, as buildPage adds it
    // to the page.
    c.root()->addSeparator(QStringLiteral("Dalej"));
  }
  c.endUpdate();
  settle(&c);
  return int(c.root()->descendants().size());
}

void BM_ElementsReadCopyCompose(benchmark::State& state) {
  const QByteArray xml = storedPage();
  // Declared outside the loop, so the looks are made once and outlive each control that uses them.
  // The control itself is made and destroyed within the timed pass, here and in
  // BM_LayoutControlDirect.
  KvLayoutLookList looks;
  int items = 0;
  for (auto _ : state) {
    KvLayoutControl c;
    c.setDefaultLook(looks.defaultLook());
    items = readCopyCompose(xml, c);
  }
  // Looks at the last pass only. A wrong count marks the run as failed, because times of pages of
  // different sizes could not be compared.
  if (items != 300) state.SkipWithError("the page does not have 300 items");
  state.counters["items"] = items;
}

void BM_ElementsReadCopyOnly(benchmark::State& state) {
  const QByteArray xml = storedPage();
  // Only satisfies the parameter: with `compose` false nothing is put on it, and its construction
  // stays outside the time.
  KvLayoutControl unused;
  for (auto _ : state) benchmark::DoNotOptimize(readCopyCompose(xml, unused, false));
}

void BM_LayoutControlDirect(benchmark::State& state) {
  KvLayoutLookList looks;
  int items = 0;
  for (auto _ : state) {
    KvLayoutControl c;
    c.setDefaultLook(looks.defaultLook());
    items = buildDirect(c);
  }
  if (items != 300) state.SkipWithError("the page does not have 300 items");
  state.counters["items"] = items;
}

}  // namespace

BENCHMARK(BM_LayoutControlDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElementsReadCopyCompose)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElementsReadCopyOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Sets offscreen only when the variable is absent or empty, so the benchmark can also be run on
  // a real display. It has to precede the QApplication, which chooses the platform plugin.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#include "bench_ui.moc"
