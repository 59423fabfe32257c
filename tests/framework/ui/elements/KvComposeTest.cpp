/*
 * Composes trees of stored layout elements into live layout groups and compares the two sides.
 * Most tests build the same small page, compose it into the root group of a test form and reach a
 * live group through its stored element. Script routines are functions placed in the form's
 * provider under names such as "Dane_OnCollapsing"; they answer by changing the argument list they
 * are given. Options and routines needed during composing are set before Compose, and tests that
 * look at real widgets show the form and process events first. The helper tests at the end place
 * ordinary widgets and containers in the same layouts.
 */
#include "UiTestSupport.h"

#include "framework/ui/elements/KvComposeHelpers.h"
#include "framework/ui/elements/TKvLayoutGroup.h"
#include "framework/ui/elements/TKvUILayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"
#include "platform/widgets/layout/KvLayoutLook.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

// The group is handed to its parent and not deleted by the tests. An empty caption is left unset
// rather than stored as empty text, as for Zakladki.
TKvUILayoutGroup* add(TKvUIContainer* parent, const QString& name, const QString& caption = {}) {
  auto* g = new TKvUILayoutGroup();
  parent->AddElement(g);
  g->SetName(name);
  if (!caption.isEmpty()) g->SetCaption(caption);
  return g;
}

// Klienci (horizontal)
//   Dane "Dane" (client aligned)
//     Adres "Adres" (hidden: no border, no caption)
//   Zakladki (tabbed, tabs at the bottom)
//     T1 "Pierwsza"
//     T2 "Druga"
//     T3 "Ukryta" (stored invisible)
struct Fixture {
  // The pointers below lead into this page's tree. Tests declare the fixture before the form, so
  // the form and its live groups are destroyed first and the stored elements outlive them.
  TKvUITestPage page;
  TKvUILayoutGroup *dane, *adres, *zakladki, *t1, *t2, *t3;
  Fixture() {
    // Registers the element classes before the first element is built.
    KvRegisterTestUIClasses();
    page.SetName("Klienci");
    page.SetLayoutDirection(KvUi::ldHorizontal);
    dane = add(&page, "Dane", "Dane");
    dane->SetAlignHorz(KvUi::ahClient);
    dane->CustomizeOptions()->SetItemVisibility(true);
    adres = add(dane, "Adres", "Adres");
    adres->SetHidden(true);
    adres->Offsets()->SetLeft(7);
    zakladki = add(&page, "Zakladki");
    zakladki->SetLayoutDirection(KvUi::ldTabbed);
    zakladki->TabbedOptions()->SetTabPosition(KvUi::tpBottom);
    zakladki->TabbedOptions()->SetMultiLine(true);
    zakladki->SetAlignVert(KvUi::avClient);
    t1 = add(zakladki, "T1", "Pierwsza");
    t2 = add(zakladki, "T2", "Druga");
    t3 = add(zakladki, "T3", "Ukryta");
    t3->SetVisible(false);
  }
};

// Gives null while the element is not composed, or when its layout item is not such a group.
TKvLayoutGroup* live(TKvUIElement* e) { return qobject_cast<TKvLayoutGroup*>(e->LayoutItem()); }

TEST(ComposeTest, APageComposesItsGroupsWithTheirOptions) {
  Fixture f;
  KvTestPageForm form("Klienci");
  KvLayoutGroup* root = form.layout->root();
  f.page.Compose(root);
  // The page takes over the root group instead of adding one of its own, so its two child groups
  // are the root's direct items.
  EXPECT_EQ(f.page.LayoutItem(), root);
  EXPECT_EQ(root->name(), "Klienci");  // the root group takes the page's name
  EXPECT_EQ(root->direction(), KvLayoutDirection::Horizontal);
  ASSERT_EQ(root->count(), 2);

  TKvLayoutGroup* dane = live(f.dane);
  ASSERT_TRUE(dane);
  EXPECT_EQ(root->item(0), dane);
  // The link goes both ways: the element knows its live group and the group knows its element.
  EXPECT_EQ(dane->LayoutGroup(), f.dane);
  EXPECT_EQ(dane->name(), "Dane");
  EXPECT_EQ(dane->caption(), "Dane");
  // The fixture sets neither caption place nor alignment, so these are the values a composed group
  // gets by default.
  EXPECT_EQ(dane->captionOptions().layout, KvCaptionLayout::Top);
  EXPECT_EQ(dane->captionOptions().alignVert, KvTextAlignVert::Top);
  EXPECT_EQ(dane->alignHorz(), KvAlignHorz::Client);
  EXPECT_EQ(dane->direction(), KvLayoutDirection::Vertical);
  EXPECT_TRUE(dane->showBorder());
  EXPECT_TRUE(dane->itemVisibility());
  EXPECT_TRUE(dane->CustomizeOptions()->ItemVisibility());

  TKvLayoutGroup* adres = live(f.adres);
  ASSERT_TRUE(adres);
  EXPECT_EQ(adres->parentGroup(), dane);
  // A hidden group still exists in the tree under its parent and keeps its offsets; what it loses
  // is the border, although a caption is stored for it.
  EXPECT_TRUE(adres->isHidden());
  EXPECT_FALSE(adres->showBorder());
  EXPECT_EQ(adres->offsets().left(), 7);

  TKvLayoutGroup* tabs = live(f.zakladki);
  ASSERT_TRUE(tabs);
  EXPECT_EQ(tabs->direction(), KvLayoutDirection::Tabbed);
  EXPECT_EQ(tabs->tabbedOptions().tabPosition, KvTabPosition::Bottom);
  EXPECT_TRUE(tabs->tabbedOptions().multiLine);
  EXPECT_EQ(tabs->tabbedOptions().options, 177u);
  EXPECT_EQ(tabs->alignVert(), KvAlignVert::Client);
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->item(1)->caption(), "Druga");
  // A nested group stored invisible stays invisible.
  EXPECT_TRUE(live(f.t1)->isVisible());
  EXPECT_FALSE(live(f.t3)->isVisible());

  // What the user sees.
  form.show();
  // Showing and laying out work through events, so they are handled here before widget visibility
  // and width are read.
  QApplication::processEvents();
  EXPECT_TRUE(dane->widget()->isVisible());
  // A group stored invisible may have no widget at all, and both that and a widget that isn't
  // shown are accepted.
  EXPECT_FALSE(live(f.t3)->widget() && live(f.t3)->widget()->isVisible());
  ASSERT_TRUE(tabs->pageControl());
  EXPECT_GT(dane->widget()->width(), 0);
}

TEST(ComposeTest, GroupsTakeThePagesDefaultLook) {
  Fixture f;
  KvTestPageForm form("Klienci");
  KvLayoutLook look(QStringLiteral("domyslny"));
  // Set before Compose, as the groups take the look while they are composed. T2 is checked as well
  // because it lies a level deeper, inside the tabbed group.
  form.defaultLook = &look;
  f.page.Compose(form.layout->root());
  EXPECT_EQ(live(f.dane)->look(), &look);
  EXPECT_EQ(live(f.t2)->look(), &look);
}

TEST(ComposeTest, LiveSettersReachTheComposedGroup) {
  Fixture f;
  KvTestPageForm form("Klienci");
  f.page.Compose(form.layout->root());
  f.dane->SetExpanded(false);
  EXPECT_FALSE(live(f.dane)->isExpanded());
  f.dane->SetHidden(true);
  EXPECT_TRUE(live(f.dane)->isHidden());
  // Setting the text through the caption options must reach both the live group and the element's
  // own Caption().
  f.dane->CaptionOptions()->SetText("Nowe");
  EXPECT_EQ(live(f.dane)->caption(), "Nowe");
  EXPECT_EQ(f.dane->Caption(), "Nowe");
  f.dane->CaptionOptions()->SetImageIndex(3);
  EXPECT_EQ(live(f.dane)->captionOptions().imageIndex, 3);
  // Other options wait for the next composing.
  f.dane->SetLayoutDirection(KvUi::ldHorizontal);
  // The live group keeps the vertical direction it was composed with, although the element now
  // stores horizontal.
  EXPECT_EQ(live(f.dane)->direction(), KvLayoutDirection::Vertical);
}

TEST(ComposeTest, ReferencesClearWhenTheFormGoes) {
  Fixture f;
  // Created on the heap so that it can be deleted while the page still exists.
  auto* form = new KvTestPageForm("Klienci");
  f.page.Compose(form->layout->root());
  ASSERT_TRUE(f.adres->HasLayoutItem());
  delete form;
  // The casts give the list one common element type. It covers the page, which was tied to the
  // root group, a direct child, a nested hidden group and an invisible tab.
  for (TKvUIElement* e : {static_cast<TKvUIElement*>(&f.page), static_cast<TKvUIElement*>(f.dane),
                          static_cast<TKvUIElement*>(f.adres), static_cast<TKvUIElement*>(f.t3)}) {
    EXPECT_FALSE(e->HasLayoutItem()) << e->Name().toStdString();
    EXPECT_FALSE(e->CanSetFocus());
  }
}

TEST(ComposeTest, ANonGroupOwnerComposesNothing) {
  Fixture f;
  QWidget w;
  // A plain widget is not a layout group, so Compose returns null and stops before the children as
  // well.
  EXPECT_EQ(f.page.Compose(&w), nullptr);
  EXPECT_FALSE(f.page.HasLayoutItem());
  EXPECT_FALSE(f.dane->HasLayoutItem());
}

TEST(ComposeTest, ScriptsVetoCollapsingExpandingAndTabChanges) {
  Fixture f;
  KvTestPageForm form("Klienci");
  QVariantList seen;
  form.provider.routines["Dane_OnCollapsing"] = [&](QVariantList& a) {
    // The copy is taken before the answer is written, so seen keeps the arguments as the routine
    // received them: the group, then the permission to collapse.
    seen = a;
    a[1] = false;
  };
  form.provider.routines["Zakladki_OnTabChanging"] = [&](QVariantList& a) {
    seen = a;
    // Refuses the change to tab 1 alone. Argument 1 is the index of the new tab, 2 its name and 3
    // the permission.
    if (a[1].toInt() == 1) a[3] = false;
  };
  f.page.Compose(form.layout->root());
  form.show();
  QApplication::processEvents();

  TKvLayoutGroup* dane = live(f.dane);
  // The refusal comes back as the return value, and the group stays expanded.
  EXPECT_FALSE(dane->setExpanded(false));
  EXPECT_TRUE(dane->isExpanded());
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(seen[0].value<QObject*>(), dane);
  // No routine for expanding: allowed, and not called.
  dane->setExpanded(false, false);
  form.provider.calls.clear();
  EXPECT_TRUE(dane->setExpanded(true));
  EXPECT_FALSE(form.provider.calls.contains("Dane_OnExpanding"));

  TKvLayoutGroup* tabs = live(f.zakladki);
  const int before = tabs->activeTabIndex();
  EXPECT_FALSE(tabs->setActiveTabIndex(1, true));
  EXPECT_EQ(tabs->activeTabIndex(), before);
  // Four arguments show that the tab routine ran last, since the collapsing routine gets two.
  ASSERT_EQ(seen.size(), 4);
  EXPECT_EQ(seen[1].toInt(), 1);
  EXPECT_EQ(seen[2].toString(), "T2");
  EXPECT_TRUE(live(f.t1)->isActuallyVisible());
  EXPECT_FALSE(live(f.t2)->isActuallyVisible());
}

TEST(ComposeTest, TheTabChangedHookHearsEveryChange) {
  Fixture f;
  KvTestPageForm form("Klienci");
  f.page.Compose(form.layout->root());
  QList<KvLayoutGroup*> heard;
  // The hook is shared by the whole class and this one refers to a local list, so the previous
  // hook is put back before the test ends.
  auto previous = TKvUICustomLayoutGroup::SetTabChangedHook([&](KvLayoutGroup& g) { heard.append(&g); });
  live(f.zakladki)->setActiveTabIndex(1);
  TKvUICustomLayoutGroup::SetTabChangedHook(previous);
  ASSERT_FALSE(heard.isEmpty());
  // Looks at the last group heard and not at the count, so further calls during the change are
  // accepted.
  EXPECT_EQ(heard.last(), live(f.zakladki));
}

TEST(ComposeTest, GetItemVisibleDecidesEveryGroupsVisibility) {
  Fixture f;
  KvTestPageForm form("Klienci");
  QStringList asked;
  // Argument 1 is the name of the group asked about, 2 the visibility the script may change and 3
  // the "handled" mark.
  form.provider.routines["Klienci_OnGetItemVisible"] = [&](QVariantList& a) {
    asked.append(a[1].toString());
    a[2] = false;
  };
  f.page.Compose(form.layout->root());
  form.show();
  QApplication::processEvents();
  // The script's answer changes the live group but not the stored setting, so Visible() stays
  // true. T3 is left out because it is stored invisible.
  for (TKvUILayoutGroup* g : {f.dane, f.adres, f.zakladki, f.t1, f.t2}) {
    EXPECT_TRUE(g->Visible());
    EXPECT_FALSE(live(g)->isVisible()) << g->Name().toStdString();
    EXPECT_TRUE(asked.contains(g->Name()));
  }
  EXPECT_FALSE(live(f.dane)->widget()->isVisible());
  // A later change goes through the script too; "handled" keeps the group as it is.
  form.provider.routines["Klienci_OnGetItemVisible"] = [&](QVariantList& a) { a[3] = true; };
  live(f.dane)->setVisible(true);
  EXPECT_FALSE(live(f.dane)->isVisible());
  // The request to show is remembered even though the script kept the group hidden, so the wish
  // and the actual state differ here.
  EXPECT_TRUE(live(f.dane)->GroupVisible());
  form.provider.routines.remove("Klienci_OnGetItemVisible");  // no routine: the array stays, shown
  live(f.dane)->setVisible(true);
  EXPECT_TRUE(live(f.dane)->isVisible());
}

TEST(ComposeTest, WithoutAScriptedFormEveryEventIsAllowed) {
  Fixture f;
  // The control stands on its own without a form, so there is no provider to ask, and collapsing
  // and changing the tab go through.
  KvLayoutControl control;
  f.page.Compose(control.root());
  EXPECT_TRUE(live(f.dane)->setExpanded(false));
  EXPECT_TRUE(live(f.zakladki)->setActiveTabIndex(1, true));
  EXPECT_TRUE(live(f.t1)->isVisible());
}

TEST(ComposeTest, RunClickScriptCallsTheFormsRoutine) {
  KvRegisterTestUIClasses();
  KvTestPageForm form("Klienci");
  // Starts with one value, so that finding it empty afterwards proves the routine ran and was
  // given an empty list.
  QVariantList args{1};
  form.provider.routines["btZapisz_OnClick"] = [&](QVariantList& a) { args = a; };
  TKvUIElement button;
  button.SetName("btZapisz");
  button.RunClickScript();  // nothing composed: nothing runs
  EXPECT_TRUE(form.provider.calls.isEmpty());
  auto* widget = new QPushButton(&form);
  // Wrapping gives the widget the element's name. The button is a child of the form, and from here
  // on the click finds the form's routine.
  button.SetWrappedObject(widget);
  EXPECT_EQ(widget->objectName(), "btZapisz");
  button.RunClickScript();
  EXPECT_EQ(form.provider.calls, QStringList{"btZapisz_OnClick"});
  EXPECT_TRUE(args.isEmpty());  // called without arguments
  // Deleting the widget from outside must clear the element's reference to it.
  delete widget;
  EXPECT_FALSE(button.HasWrappedObject());
}

// ---- compose helpers ----------------------------------------------------------------

TEST(ComposeHelpersTest, AWindowedControlMeetingALayoutGroupGoesIntoAControlItem) {
  KvTestPageForm form;
  auto* bar = new QPushButton("pasek");
  // A layout group can't hold a bare widget, so the helper wraps it in a control item, without a
  // caption and client aligned both ways.
  KvLayoutControlItem* item = KvCompose::PlaceWindowed(bar, form.layout->root());
  ASSERT_TRUE(item);
  EXPECT_EQ(item->hostedWidget(), bar);
  EXPECT_FALSE(item->captionOptions().visible);
  EXPECT_EQ(item->alignHorz(), KvAlignHorz::Client);
  EXPECT_EQ(item->alignVert(), KvAlignVert::Client);
  form.show();
  QApplication::processEvents();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_GT(bar->width(), form.width() / 2);  // client aligned: fills the row

  QWidget panel;
  auto* inner = new QPushButton("b");
  // With an ordinary widget as the owner no item is made: the control just becomes its child, and
  // null is the normal result.
  EXPECT_EQ(KvCompose::PlaceWindowed(inner, &panel), nullptr);
  EXPECT_EQ(inner->parentWidget(), &panel);
  // For a layout group the windowed owner is the form that carries the layout; a widget is its own
  // owner.
  EXPECT_EQ(KvCompose::WindowedOwner(form.layout->root()), &form);
  EXPECT_EQ(KvCompose::WindowedOwner(&panel), &panel);
}

TEST(ComposeHelpersTest, AWindowedContainerHostsItsOwnLayoutForItsChildren) {
  KvRegisterTestUIClasses();
  QWidget sheet;  // a tab sheet or group-box panel
  sheet.resize(400, 300);
  // Creates a layout inside the sheet and returns its root group. Asking again gives the same
  // group, so children composed one after another share one layout.
  KvLayoutGroup* host = KvCompose::HostLayout(&sheet);
  ASSERT_TRUE(host);
  EXPECT_TRUE(host->isHidden());
  EXPECT_EQ(KvCompose::HostLayout(&sheet), host);
  TKvUILayoutGroup child;
  child.SetName("Wiersz");
  child.SetCaption("W panelu");
  // Composed straight into the host group, without a page above it.
  child.Compose(host);
  ASSERT_EQ(host->count(), 1);
  EXPECT_EQ(host->item(0)->caption(), "W panelu");
  sheet.show();
  QApplication::processEvents();
  auto* control = sheet.findChild<KvLayoutControl*>();
  ASSERT_TRUE(control);
  // The layout control made inside the sheet fills it completely once events are handled.
  EXPECT_EQ(control->geometry(), sheet.rect());
  EXPECT_TRUE(child.LayoutItem()->widget()->isVisible());
}

TEST(ComposeHelpersTest, SameNamedElementsOfDifferentContainersCompose) {
  Fixture f;
  add(f.t1, "Dane", "Druga kopia");  // same name as a group elsewhere
  KvTestPageForm form("Klienci");
  f.page.Compose(form.layout->root());
  // The search goes down the tree in stored order: Dane is the page's first child, so it is met
  // before the copy inside Zakladki and T1. Started from T1, the same search finds the copy.
  EXPECT_EQ(f.page.FindElementByName("Dane"), f.dane);  // first pre-order match
  EXPECT_EQ(f.t1->FindElementByName("Dane")->Caption(), "Druga kopia");
}

}  // namespace
