/*
 * Builds small element trees, composes them and checks the bars, menus, buttons and editors that
 * result. Elements only describe the page until compose() creates the widgets, so properties are
 * set before it and widgets are fetched after it. Clicks, shortcuts and typing then lead to script
 * routines, found by element and event name, such as "Nowy_OnExecute". The order of elements
 * matters twice: it fixes the place in the layout, and a button finds only a menu composed before
 * it.
 */
#include "PageElementsSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/ui/actions/TKvAction.h"
#include "framework/ui/elements/TKvUIBarButton.h"
#include "framework/ui/elements/TKvUIBars.h"
#include "framework/ui/elements/TKvUIButton.h"
#include "framework/ui/elements/TKvUIButtonRow.h"
#include "framework/ui/elements/TKvUIEditItems.h"
#include "framework/ui/gui/KvGuiImageList.h"
#include "platform/base/KvShortCut.h"
#include "platform/widgets/bars/KvBar.h"
#include "platform/widgets/bars/KvBarItem.h"
#include "platform/widgets/bars/KvPopupMenu.h"
#include "platform/widgets/buttons/KvButton.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidgetAction>

#include <gtest/gtest.h>

namespace {

using Page = KvElementsTestPage;

TEST(ToolbarTest, ToolbarDocksAtItsPlaceAndReusesABarOfItsName) {
  Page p;
  // The bar exists before composing, under the element's name, so the toolbar must take it over; a
  // second bar would make the count 2.
  KvBar* existing = p.form.bars->addToolBar("Narzedzia");
  // Placed first so that the toolbar's index of 1 shows it docked in element order and not simply
  // at the top.
  p.add<TKvUIButtonRow>(&p.page, "Row");
  auto* tb = p.add<TKvUIToolbar>(&p.page, "Narzedzia");
  auto* b1 = p.add<TKvUIBarButton>(tb, "Nowy", "Nowy");
  auto* b2 = p.add<TKvUIBarButton>(tb, "Usun", "Usuń");
  // Accounts for the single separator counted below.
  b2->SetBeginGroup(true);
  int runs = 0;
  p.form.provider.routines["Nowy_OnExecute"] = [&](QVariantList&) { ++runs; };
  p.compose();
  EXPECT_EQ(p.form.bars->bars().size(), 1);
  EXPECT_EQ(tb->WrappedObject(), existing);
  KvLayoutGroup* root = p.form.layout->root();
  ASSERT_EQ(root->count(), 2);
  EXPECT_EQ(root->item(1), tb->LayoutItem());  // at its place, after the row
  QWidget* barWidget = existing->widget();
  ASSERT_TRUE(barWidget);
  EXPECT_TRUE(barWidget->isVisible());
  auto* w1 = qobject_cast<QToolButton*>(existing->linkWidget(0));
  auto* w2 = qobject_cast<QToolButton*>(existing->linkWidget(1));
  ASSERT_TRUE(w1 && w2);
  EXPECT_EQ(w1->text(), "Nowy");
  EXPECT_EQ(barWidget->findChildren<QFrame*>("KvBarSeparator").size(), 1);
  EXPECT_FALSE(existing->allowCustomizing);
  // Enabled states are settled by an update, not by composing: "Nowy" has a routine and "Usun" has
  // none.
  p.form.actions->UpdateActions();
  EXPECT_TRUE(w1->isEnabled());
  EXPECT_FALSE(w2->isEnabled());  // no handler
  QTest::mouseClick(w1, Qt::LeftButton);
  EXPECT_EQ(runs, 1);
  // Visible false hides it through its action.
  b1->SetVisible(false);
  QApplication::processEvents();
  // The button's widget may be either gone or hidden, and both count as not shown.
  EXPECT_FALSE(existing->linkWidget(0) && existing->linkWidget(0)->isVisible());
}

// The parent decides what the element becomes: a bar item inside a toolbar, an ordinary button
// inside a row.
TEST(ToolbarTest, BarButtonInARowIsAPlainButton) {
  Page p;
  auto* row = p.add<TKvUIButtonRow>(&p.page, "Row");
  auto* b = p.add<TKvUIBarButton>(row, "B", "Zwykły");
  p.compose();
  ASSERT_TRUE(b->Button());
  EXPECT_EQ(b->Button()->text(), "Zwykły");
  EXPECT_FALSE(b->BarItem());
}

TEST(ToolbarTest, ActionBarButtonImages) {
  Page p;
  auto* tb = p.add<TKvUIToolbar>(&p.page, "TB");
  auto* r = p.add<TKvUIActionBarButton>(tb, "R");
  r->SetActionType(atRefresh);
  r->SetDataset("KLIENCI");
  auto* own = p.add<TKvUIActionBarButton>(tb, "O");
  own->SetActionType(atRefresh);
  own->SetDataset("KLIENCI");
  // An image index of its own wins over the action type's picture, so this item keeps index 5 and
  // gets no glyph, while the other takes picture 3 from the list.
  own->SetImageIndex(5);
  p.compose();
  KvGuiImageList list;
  // Compared as images because QPixmap has no comparison by content.
  EXPECT_EQ(r->BarItem()->glyph().toImage(), list.Pixmap(3).toImage());
  EXPECT_TRUE(own->BarItem()->glyph().isNull());
  EXPECT_EQ(own->BarItem()->imageIndex(), 5);
  EXPECT_EQ(r->Action()->toolTip(), "Odśwież bieżącą tabelę");
}

TEST(ToolbarTest, MissingGlyphFileComposesWithoutPicture) {
  Page p;
  auto* tb = p.add<TKvUIToolbar>(&p.page, "TB");
  auto* b = p.add<TKvUIBarButton>(tb, "B", "B");
  {
    KvElementReadScope reading(b);
    b->SetGlyph("nie/ma/takiego.png");
  }
  // A missing picture must not keep the page from opening.
  EXPECT_NO_THROW(p.compose());
  EXPECT_TRUE(b->BarItem()->glyph().isNull());
}

// Each block gets one step further than the one before: a parent that is not a layout group, a
// group outside any form, and a form that is not a page. The different messages show which check
// refused.
TEST(PopupMenuTest, ThreeRefusals) {
  {
    QWidget w;
    TKvUIPopupMenu m;
    try {
      m.Compose(&w);
      // Reached only if Compose did not throw, and then fails the test.
      FAIL();
    } catch (const EKvException& e) {
      EXPECT_EQ(e.message(), "Nie utworzono PopupMenu. Rodzicem dla PopupMenu musi być TKvUIPage");
    }
  }
  {
    KvLayoutControl lonely;
    TKvUIPopupMenu m;
    try {
      m.Compose(lonely.root());
      FAIL();
    } catch (const EKvException& e) {
      EXPECT_EQ(e.message(), "Nie utworzono PopupMenu. Nie znaleziono nadrzędnej formy");
    }
  }
  {
    KvScriptedOnlyForm form;
    TKvUIPopupMenu m;
    try {
      m.Compose(form.layout->root());
      FAIL();
    } catch (const EKvException& e) {
      EXPECT_EQ(e.message(), "Nie utworzono PopupMenu. Zadrzędna forma nie implementuje interfejsu IKvPage");
    }
  }
}

TEST(PopupMenuTest, DropDownTwoLevelsAndClosedMenuShortcut) {
  Page p;
  auto* menu = p.add<TKvUIPopupMenu>(&p.page, "Menu");
  auto* first = p.add<TKvUIBarButton>(menu, "Drukuj", "Drukuj");
  first->SetShortCut(kvTextToShortCut("Ctrl+P"));
  auto* sub = p.add<TKvUISubItem>(menu, "Wiecej", "Więcej");
  auto* subsub = p.add<TKvUISubItem>(sub, "Eksport", "Eksport");
  p.add<TKvUIBarButton>(subsub, "Pdf", "PDF");
  // Has no shortcut, so its key sequence is empty. It is here for the check further down that an
  // empty sequence matches nothing.
  auto* zero = p.add<TKvUIBarButton>(menu, "Bez", "Bez skrótu");
  (void)zero;
  auto* row = p.add<TKvUIButtonRow>(&p.page, "Row");
  auto* drop = p.add<TKvUIButton>(row, "Opcje", "Opcje");
  drop->SetButtonType(KvUiEl::bkDropDown);
  drop->SetPopupMenuElement("Menu");
  // Menus are looked up while composing, in element order. This button comes before its menu and
  // stays without one, whereas the "Opcje" button finds "Menu" already there.
  auto* early = p.add<TKvUIButton>(&p.page, "Wczesny", "Wczesny");
  early->SetPopupMenuElement("Pozniej");
  p.add<TKvUIPopupMenu>(&p.page, "Pozniej");
  int prints = 0;
  p.form.provider.routines["Drukuj_OnExecute"] = [&](QVariantList&) { ++prints; };
  p.compose();
  auto* kvMenu = qobject_cast<KvPopupMenu*>(menu->WrappedObject());
  ASSERT_TRUE(kvMenu);
  EXPECT_EQ(kvMenu->objectName(), "Menu");
  ASSERT_TRUE(drop->Button()->dropDownMenu());
  EXPECT_EQ(drop->Button()->dropDownMenu(), kvMenu->menu());
  EXPECT_EQ(drop->Button()->kind(), KvButton::Kind::OfficeDropDown);
  EXPECT_EQ(early->Button()->dropDownMenu(), nullptr);  // composed before its menu
  QMenu* m = kvMenu->menu();
  QStringList texts;
  QMenu* level1 = nullptr;
  for (QAction* a : m->actions()) {
    texts << a->text();
    // A submenu appears in its parent as an action that carries a menu.
    if (a->menu()) level1 = a->menu();
  }
  EXPECT_EQ(texts, QStringList({"Drukuj", "Więcej", "Bez skrótu"}));
  ASSERT_TRUE(level1);
  ASSERT_EQ(level1->actions().size(), 1);
  QMenu* level2 = level1->actions().first()->menu();
  ASSERT_TRUE(level2);
  EXPECT_EQ(level2->actions().first()->text(), "PDF");
  // The closed menu's shortcut works on the form; an empty one never matches.
  EXPECT_TRUE(kvMenu->isShortCut(QKeySequence("Ctrl+P")));
  EXPECT_FALSE(kvMenu->isShortCut(QKeySequence()));
  // The key press needs an active form with the focus, and the update has to enable the action
  // first. The menu itself is never opened.
  QApplication::setActiveWindow(&p.form);
  p.form.layout->setFocus();
  p.form.actions->UpdateActions();
  QTest::keyClick(&p.form, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(prints, 1);
}

TEST(PopupMenuTest, DescriptionsAndLargeItems) {
  Page p;
  auto* menu = p.add<TKvUIPopupMenu>(&p.page, "Menu");
  menu->SetShowDescriptions(true);
  menu->SetSize(KvUiEl::misLarge);
  auto* b = p.add<TKvUIBarButton>(menu, "B", "Zapisz");
  b->SetDescription("Zapisuje zmiany");
  p.compose();
  QMenu* m = qobject_cast<KvPopupMenu*>(menu->WrappedObject())->menu();
  ASSERT_EQ(m->actions().size(), 1);
  // A plain menu action has no room for a description, so the entry becomes a widget action. Its
  // text is still set, so it can be read like any other entry.
  auto* wa = qobject_cast<QWidgetAction*>(m->actions().first());
  ASSERT_TRUE(wa);
  EXPECT_EQ(wa->text(), "Zapisz");
  EXPECT_GE(wa->defaultWidget()->sizeHint().height(), 32);
}

// Zero and negative widths are ignored, not clamped: after 0 and -5 the initial 100 still stands.
TEST(BarItemTest, WidthKeepsOnlyPositiveValues) {
  TKvUIBarItem item;
  item.SetWidth(0);
  item.SetWidth(-5);
  EXPECT_EQ(item.Width(), 100);
  item.SetWidth(150);
  EXPECT_EQ(item.Width(), 150);
}

TEST(BarItemTest, EditsRaiseScriptEventsInOrder) {
  Page p;
  auto* tb = p.add<TKvUIToolbar>(&p.page, "TB");
  auto* item = p.add<TKvUIBarItem>(tb, "Szukaj", "Szukaj");
  // The editor is created from this class name, so the cast below also checks that the right class
  // was made.
  item->SetEditPropertiesClass("TKvTestEdit");
  item->SetWidth(120);
  QObject* sender = nullptr;
  p.form.provider.routines["Szukaj_OnChange"] = [&](QVariantList& args) { sender = args.value(0).value<QObject*>(); };
  p.compose();
  auto* edit = qobject_cast<TKvTestEdit*>(item->BarItem()->editor());
  ASSERT_TRUE(edit);
  EXPECT_TRUE(edit->isVisible());
  EXPECT_EQ(edit->width(), 120);
  EXPECT_TRUE(item->Value().isNull());
  edit->Type("abc");
  // Only the OnChange routine was registered, yet both names are recorded: the provider is asked
  // for each event, with the change before the changed value.
  EXPECT_EQ(p.form.provider.calls, QStringList({"Szukaj_OnChange", "Szukaj_OnEditValueChanged"}));
  // The routine's first argument is the editor widget, not the bar item element.
  EXPECT_EQ(sender, edit);
  EXPECT_EQ(item->Value().toString(), "abc");
}

}  // namespace
