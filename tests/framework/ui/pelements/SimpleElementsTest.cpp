/*
 * Composes small pages of labels, separators, splitters, timers, tab sheets and group boxes, then
 * inspects the widgets that result. Elements are added and configured first; their widgets are
 * read only after compose(). Script handlers are lambdas in the form provider's routines, keyed by
 * element name, underscore and event name, and they answer by changing their argument list. A few
 * tests use an element without a page to check setter limits or what it does under an unsuitable
 * parent.
 */
#include "PageElementsSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/ui/actions/TKvProviderAction.h"
#include "framework/ui/actions/TKvAction.h"
#include "framework/ui/elements/TKvUIButton.h"
#include "framework/ui/elements/TKvUILayoutGroup.h"
#include "framework/ui/elements/TKvUIPageControl.h"
#include "framework/ui/elements/TKvUISimpleItems.h"
#include "framework/ui/elements/TKvUITimer.h"
#include "platform/widgets/buttons/KvButton.h"
#include "platform/widgets/layout/KvGroupBox.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"
#include "platform/widgets/layout/KvPageControl.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using Page = KvElementsTestPage;

TEST(SimpleItemsTest, LabelSeparatorAndSplitterShowTheirCaptions) {
  Page p;
  auto* label = p.add<TKvUILabel>(&p.page, "L", "Adres");
  auto* sep = p.add<TKvUISeparator>(&p.page, "S", "Dane dodatkowe");
  p.add<TKvUISplitter>(&p.page, "Sp");
  p.compose();
  KvLayoutGroup* root = p.form.layout->root();
  ASSERT_EQ(root->count(), 3);
  EXPECT_EQ(root->item(0), label->LayoutItem());
  EXPECT_EQ(root->item(0)->caption(), "Adres");
  EXPECT_TRUE(qobject_cast<KvLayoutSeparatorItem*>(root->item(1)));
  EXPECT_EQ(root->item(1)->caption(), "Dane dodatkowe");
  EXPECT_TRUE(qobject_cast<KvLayoutSplitterItem*>(root->item(2)));
  // The splitter was added without a caption, so this text is its default.
  EXPECT_EQ(root->item(2)->caption(), "Splitter");
  // The separator does not hand out its layout item, which is why the checks above reach it
  // through the root by position.
  EXPECT_EQ(sep->LayoutItem(), nullptr);
  // A caption changed after composing must reach both the layout item and its visible label
  // widget.
  label->SetCaption("Adres zamieszkania");
  EXPECT_EQ(root->item(0)->caption(), "Adres zamieszkania");
  ASSERT_TRUE(root->item(0)->captionLabel());
  // Qt marks a keyboard mnemonic with an ampersand, so it is removed before the texts are
  // compared.
  EXPECT_EQ(root->item(0)->captionLabel()->text().remove('&'), "Adres zamieszkania");
}

// Under a plain widget instead of a layout parent these three return null and do not throw, unlike
// the tab sheet at the end of this file.
TEST(SimpleItemsTest, ItemsUnderAWidgetComposeNothing) {
  QWidget w;
  TKvUILabel l;
  TKvUISeparator s;
  TKvUISplitter sp;
  EXPECT_EQ(l.Compose(&w), nullptr);
  EXPECT_EQ(s.Compose(&w), nullptr);
  EXPECT_EQ(sp.Compose(&w), nullptr);
  EXPECT_FALSE(l.HasLayoutItem());
}

TEST(TimerTest, IntervalRules) {
  TKvUITimer t;
  t.SetInterval(0);
  // Zero is the lowest accepted interval; only negative values are refused.
  EXPECT_EQ(t.Interval(), 0);
  try {
    t.SetInterval(-1);
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), "Błędna wartość [-1]");
  }
  // A refused value must leave the former interval in place.
  EXPECT_EQ(t.Interval(), 0);
}

TEST(TimerTest, TicksCallTheScriptAndSkipWhileItRuns) {
  Page p;
  auto* t = p.add<TKvUITimer>(&p.page, "Zegar");
  t->SetInterval(5);
  int calls = 0, skipped = 0;
  bool nested = true;
  p.form.provider.routines["Zegar_OnTimer"] = [&](QVariantList& args) {
    ++calls;
    EXPECT_EQ(args.value(0).value<QObject*>(), t->Timer());
    // A window opened here keeps the handler running while the next tick
    // arrives (a modal wait of another fiber pumps the timer events).
    EXPECT_FALSE(t->Tick());
    skipped = t->SkippedTicks();
    (void)nested;
  };
  p.compose();
  ASSERT_TRUE(t->Timer());
  // Composing is enough to start the timer; the test never starts it itself.
  EXPECT_TRUE(t->Timer()->isActive());
  EXPECT_TRUE(QTest::qWaitFor([&] { return calls >= 1; }, 5000));
  t->Timer()->stop();
  // Several 5 ms ticks may fit into the wait, so the counts have a lower bound and no exact value.
  EXPECT_GE(calls, 1);
  EXPECT_GE(skipped, 1);
  // Without the routine nothing happens.
  p.form.provider.routines.clear();
  // True means that the tick was not skipped; it does not mean that a script ran.
  EXPECT_TRUE(t->Tick());
}

// Only adds the elements and leaves compose() to each test, so that properties can still be set
// before the widgets exist. T1, T2 and T3 get the indexes 0, 1 and 2.
struct Tabs : Page {
  TKvUIPageControl* pc;
  TKvUITabSheet *t1, *t2, *t3;
  Tabs() {
    pc = add<TKvUIPageControl>(&page, "Zakladki");
    t1 = add<TKvUITabSheet>(pc, "T1", "Pierwsza");
    t2 = add<TKvUITabSheet>(pc, "T2", "Druga");
    t3 = add<TKvUITabSheet>(pc, "T3", "Trzecia");
  }
};

TEST(PageControlTest, ActivePageIndexIsSetWithoutEvents) {
  Tabs p;
  p.pc->SetActivePageIndex(1);
  // The handler is registered so that the empty call list below shows that no event was raised,
  // not merely that nobody listened.
  p.form.provider.routines["Zakladki_OnPageChanging"] = [](QVariantList&) {};
  p.compose();
  KvPageControl* pc = p.pc->Control();
  ASSERT_TRUE(pc);
  EXPECT_EQ(pc->count(), 3);
  EXPECT_EQ(pc->currentIndex(), 1);
  EXPECT_EQ(pc->currentPage(), p.t2->Sheet());
  EXPECT_TRUE(p.t2->Sheet()->isVisible());
  EXPECT_TRUE(p.form.provider.calls.isEmpty());
  EXPECT_TRUE(pc->tabBar()->isMultiLine());
}

TEST(PageControlTest, ScriptCanVetoAPageChange) {
  Tabs p;
  bool allow = false;
  QObject* asked = nullptr;
  p.form.provider.routines["Zakladki_OnPageChanging"] = [&](QVariantList& args) {
    // Argument 1 is the page element asked for, not its sheet widget. Argument 2 carries the
    // answer back: writing false keeps the current page.
    asked = args.value(1).value<QObject*>();
    args[2] = allow;
  };
  p.compose();
  KvPageControl* pc = p.pc->Control();
  EXPECT_FALSE(pc->setCurrentIndex(2, true));
  EXPECT_EQ(pc->currentIndex(), 0);
  EXPECT_EQ(asked, p.t3);
  // From the mouse too.
  QTest::mouseClick(pc->tabBar(), Qt::LeftButton, {}, pc->tabBar()->tabRect(1).center());
  EXPECT_EQ(pc->currentIndex(), 0);
  // The routine captured this flag by reference, so the same handler now permits the change.
  allow = true;
  QTest::mouseClick(pc->tabBar(), Qt::LeftButton, {}, pc->tabBar()->tabRect(1).center());
  EXPECT_EQ(pc->currentIndex(), 1);
}

TEST(PageControlTest, AlignedToTopKeepsItsHeight) {
  Tabs p;
  p.pc->SetAlign(KvUiEl::alTop);
  p.compose();
  // The test sets no height, so 400 is the page control's own, kept when it is aligned to the top.
  EXPECT_EQ(p.pc->Control()->height(), 400);
}

// Nests a button and a group box in the first tab, and a label and a second page control in the
// box. Qt reports a widget as visible only when its ancestors are too, so these checks cover the
// whole chain; they rely on the first tab being the current one.
TEST(PageControlTest, ChildrenOfTabSheetsAndGroupBoxesAreShown) {
  Tabs p;
  auto* b = p.add<TKvUIButton>(p.t1, "B", "W zakładce");
  auto* box = p.add<TKvUIGroupBox>(p.t1, "Ramka", "Ramka");
  auto* inBox = p.add<TKvUILabel>(box, "L", "W ramce");
  auto* inner = p.add<TKvUIPageControl>(box, "Wewn");
  p.add<TKvUITabSheet>(inner, "W1", "Wewnętrzna");
  p.compose();
  ASSERT_TRUE(b->Button());
  EXPECT_TRUE(b->Button()->isVisible());
  EXPECT_TRUE(p.t1->Sheet()->isAncestorOf(b->Button()));
  auto* gb = qobject_cast<KvGroupBox*>(box->WrappedObject());
  ASSERT_TRUE(gb);
  EXPECT_TRUE(gb->isVisible());
  EXPECT_EQ(gb->caption(), "Ramka");
  ASSERT_TRUE(inBox->LayoutItem());
  ASSERT_TRUE(inBox->LayoutItem()->captionLabel());
  // Content of a group box must sit below its inner panel, at whatever depth, so ancestry is
  // checked instead of the direct parent.
  EXPECT_TRUE(gb->panel()->isAncestorOf(inBox->LayoutItem()->captionLabel()));
  EXPECT_TRUE(inBox->LayoutItem()->captionLabel()->isVisible());
  ASSERT_TRUE(inner->Control());
  EXPECT_TRUE(gb->panel()->isAncestorOf(inner->Control()));
  EXPECT_TRUE(inner->Control()->isVisible());
}

TEST(GroupBoxTest, ClampsAndHiddenCaption) {
  TKvUIGroupBox box;
  box.SetCol(-3);
  box.SetRowSpan(0);
  box.SetColSpan(4);
  // Values below the minimum are raised without an error: column -3 becomes 0 and row span 0
  // becomes 1, while column span 4 is kept.
  EXPECT_EQ(box.Col(), 0);
  EXPECT_EQ(box.RowSpan(), 1);
  EXPECT_EQ(box.ColSpan(), 4);
  Page p;
  auto* g = p.add<TKvUIGroupBox>(&p.page, "G", "Niewidoczny");
  g->SetShowCaption(false);
  p.compose();
  auto* gb = qobject_cast<KvGroupBox*>(g->WrappedObject());
  ASSERT_TRUE(gb);
  // Hiding the caption also empties it on the widget, although the element was given a text.
  EXPECT_EQ(gb->caption(), "");
  EXPECT_FALSE(gb->showCaption());
}

// A provider the tab's action reads: inactive, so the action is disabled.
class KvInactiveProvider : public QObject, public IKvActionProvider {
 public:
  bool active = false;
  bool IsActive() override { return active; }
  bool IsEmpty() override { return true; }
  State GetState() override { return active ? State::Browse : State::Inactive; }
  bool Bof() override { return true; }
  bool Eof() override { return true; }
  bool CanModify() override { return true; }
  bool CanInsert() override { return true; }
  bool CanUpdate() override { return true; }
  bool CanDelete() override { return true; }
  bool DataSetModified() override { return false; }
  bool DataSetCanRefresh() override { return true; }
  bool IsModified() override { return false; }
  bool UpdatesPending() override { return false; }
  bool DetailDatasetsInEditModes() override { return false; }
  bool DetailDatasetsModified() override { return false; }
  bool DetailDatasetsUpdatesPending() override { return false; }
  bool CachedUpdates() override { return false; }
  QString DefinitionName() override { return "X"; }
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

TEST(TabSheetTest, DisabledDataTabHandsBackToTheFirstTab) {
  Tabs p;
  p.t3->SetDataset("FAKTURY");
  // The tab that will be disabled must be the current one, otherwise no switch to another page
  // could be seen.
  p.pc->SetActivePageIndex(2);
  bool available = true;
  // Runs when the form's actions are updated, with the tab's action as argument 0. The captured
  // flag decides whether that action is enabled.
  p.form.provider.routines["T3_OnUpdate"] = [&](QVariantList& args) {
    qobject_cast<TKvAction*>(args.value(0).value<QObject*>())->SetEnabled(available);
  };
  p.compose();
  TKvProviderAction* action = p.t3->Action();
  ASSERT_TRUE(action);
  EXPECT_EQ(action->Dataset(), "FAKTURY");
  EXPECT_EQ(p.pc->Control()->currentIndex(), 2);
  // A first update with the action enabled must leave page 2 current, which ties the later jump to
  // page 0 to the disabling.
  p.form.actions->UpdateActions();
  EXPECT_EQ(p.pc->Control()->currentIndex(), 2);
  available = false;
  p.form.actions->UpdateActions();
  EXPECT_FALSE(p.pc->Control()->tabBar()->isTabEnabled(2));
  EXPECT_EQ(p.pc->Control()->currentIndex(), 0);
  EXPECT_TRUE(p.form.provider.calls.contains("T3_OnUpdate"));
}

TEST(TabSheetTest, DataTabNeedsAPageForm) {
  KvScriptedOnlyForm form;
  TKvUITestPage page;
  page.SetName("P");
  auto* pc = new TKvUIPageControl();
  page.AddElement(pc);
  auto* t = new TKvUITabSheet();
  pc->AddElement(t);
  t->SetDataset("FAKTURY");
  try {
    // The page form is looked for while composing, so the missing IKvPage shows up here and not in
    // SetDataset().
    page.Compose(form.layout->root());
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), "Nie znaleziono nadrzędnej formy implementującej IKvPage");
  }
  QWidget w;
  TKvUITabSheet lone;
  // A tab sheet composed straight into a plain widget throws instead of returning null.
  EXPECT_THROW(lone.Compose(&w), EKvError);
}

}  // namespace
