/*
 * Checks the main window through what goes in and what comes out. Entries added to the shared
 * GUIMenuApp() become the navigation bar, docked forms become tabs, and the settings carry
 * favourites and the status bar from one window to the next. The menu has to be filled before the
 * window is constructed, since the tests read the bar right after that. On the far side a docked
 * form logs the questions it is asked, a page opener logs page names, and the scripted UI service
 * supplies the answers to dialogs.
 */
#include "framework/core/session/KvPermissions.h"
#include "KvShellTestSupport.h"

#include "framework/core/session/TUser.h"
#include "platform/base/KvError.h"
#include "framework/ui/menu/KvGUIMenuApp.h"
#include "framework/ui/menu/TKvGUIMenuComponent.h"
#include "framework/ui/menu/TKvGUIMenuKinds.h"
#include "framework/ui/pagelinks/IKvPageOpener.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "platform/widgets/navbar/KvNavBar.h"
#include "shell/mainwindow/IKvDockedForm.h"
#include "shell/mainwindow/KvMenuCaption.h"
#include "shell/mainwindow/TkvMainForm.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A docked form that records the main window's questions.
class FixtureForm : public QWidget, public IKvDockedForm {
  Q_OBJECT
  Q_INTERFACES(IKvDockedForm)
 public:
  // The log is borrowed and the destructor writes to it too, so it must outlive the form. The
  // tests declare it before the window that owns the forms.
  explicit FixtureForm(QStringList* log, QString name) : log_(log), name_(std::move(name)) {}
  ~FixtureForm() override { *log_ << name_ + ":destroyed"; }
  // The answer depends on `agrees` alone. Changes are dropped only when the form agrees and
  // `discard` is set, so a plain ":ask" leaves `pendingChanges` as it was.
  bool CloseQuery(bool discard) override {
    *log_ << name_ + (discard ? ":ask+discard" : ":ask");
    if (agrees && discard) pendingChanges = false;
    return agrees;
  }
  void DiscardChanges() override {
    *log_ << name_ + ":discard";
    pendingChanges = false;
  }
  bool HasFormModalChildren() const override { return modalChild; }
  void SaveFocus() override {}
  void RestoreFocus() override {}
  int PageID() const override { return 0; }
  void Undock(const QPoint&) override {
    *log_ << name_ + ":undock";
    // Without a parent the form is no longer deleted with the window; from here on the test has to
    // delete it.
    setParent(nullptr);
  }
  bool agrees = true;
  bool modalChild = false;
  // Starts true and is cleared only by a discard, so a test can tell that a refused close lost
  // nothing.
  bool pendingChanges = true;

 private:
  QStringList* log_;
  QString name_;
};

class RecordingOpener : public IKvPageOpener {
 public:
  QWidget* OpenPage(TKvCustomPageLink* link) override {
    // Logged before the throw, so a failed attempt is recorded as well.
    opened << link->Page();
    if (link->Page() == "ZEPSUTA") throw EKvError("Nie znaleziono strony ZEPSUTA");
    return nullptr;
  }
  QWidget* OpenPageByName(const QString& name) override {
    opened << name;
    if (name == "ZEPSUTA") throw EKvError("Nie znaleziono strony ZEPSUTA");
    return nullptr;
  }
  QStringList opened;
};

class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KvPermissions::SetCheck([](const QString&) { return true; });
    // The menu is one shared object that outlives a test, so it is emptied before and after each
    // one.
    GUIMenuApp()->Clear();
  }
  void TearDown() override {
    GUIMenuApp()->Clear();
    KvPermissions::SetCheck(nullptr);
  }
  // Returns the concrete type, so that a caller can go on to setters of that type, such as
  // SetPageName.
  template <class T>
  T* add(TKvGUIMenuComposite* parent, const QString& caption) {
    auto* n = new T(parent);
    n->SetCaption(caption);
    parent->Add(n);
    return n;
  }
  // The tree the navigation bar shows, one line per node, indented by depth.
  static QStringList shown(TkvMainForm& form) {
    QStringList out;
    // A std::function, because the walk calls itself and a plain lambda cannot name itself. Each
    // level adds two spaces: a group has none, a page inside a folder of that group has four.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* n, int depth) {
      out << QString(depth * 2, ' ') + n->text(0);
      for (int i = 0; i < n->childCount(); ++i) walk(n->child(i), depth + 1);
    };
    QTreeWidget* tree = form.NavBar()->view();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
    return out;
  }
  KvShellTestScope scope;
};

// A single mark is dropped, a doubled one becomes one "&", and a lone mark at the end becomes "_".
// So "&A&&B&" loses the first mark, keeps one from the pair and ends as "A&B_".
TEST(MenuCaptionTest, AcceleratorMarks) {
  const std::pair<const char*, const char*> cases[] = {
      {"&Plik", "Plik"}, {"Fak&&tury", "Fak&tury"}, {"Koniec&", "Koniec_"}, {"&A&&B&", "A&B_"}, {"", ""}, {"&&", "&"}};
  for (auto [in, out] : cases) EXPECT_EQ(kvNavBarCaption(in), out) << in;
}

TEST_F(MainFormTest, NavigationBarFollowsTheMenuTree) {
  auto* module = add<TKvGUIMenuModule>(GUIMenuApp(), "&Sprzedaż");
  auto* folder = add<TKvGUIMenuToolbar>(module, "Fak&&tury&");
  add<TKvGUIMenuPage>(folder, "Lista")->SetPageName("FAKTURY");
  add<TKvGUIMenuPage>(folder, "Ukryta")->SetVisible(false);
  add<TKvGUIMenuPage>(GUIMenuApp(), "Luźna");  // top level without children: in no group, not shown
  TkvMainForm form(false);
  // "Ulubione" and "Opcje" with its link come from the window and not from the menu. Between them
  // stands the module as a group, with its folder and the one visible page; the hidden page is
  // left out.
  EXPECT_EQ(shown(form), QStringList({"Ulubione", "Sprzedaż", "  Fak&tury_", "    Lista", "Opcje", "  Opcje"}));
  EXPECT_EQ(form.windowTitle(), "Kavrin");
  EXPECT_FALSE(form.statusBar()->isVisible());
}

TEST_F(MainFormTest, EmptyMenuShowsFavouritesAndOptionsOnly) {
  TkvMainForm form(false);
  form.show();
  EXPECT_EQ(shown(form), QStringList({"Ulubione", "Opcje", "  Opcje"}));
  KvNavBar* bar = form.NavBar();
  // A new bar starts collapsed, as wide as its strip alone; expanding it brings up the tree.
  EXPECT_EQ(bar->width(), KvNavBar::stripWidth());
  bar->setExpanded(true);
  EXPECT_GE(bar->width(), 250);
  EXPECT_TRUE(bar->view()->isVisible());
  EXPECT_EQ(bar->height(), form.centralWidget()->height());
}

TEST_F(MainFormTest, ClickOpensAnEnabledEntryAndCollapses) {
  auto opener = std::make_unique<RecordingOpener>();
  // Kept because Install takes the ownership. It stays valid until the previous opener is put back
  // at the end of the test.
  RecordingOpener* rec = opener.get();
  auto previous = KvPageOpener::Install(std::move(opener));
  auto* folder = add<TKvGUIMenuToolbar>(GUIMenuApp(), "F");
  add<TKvGUIMenuPage>(folder, "A")->SetPageName("STRONA_A");
  auto* disabled = add<TKvGUIMenuPage>(folder, "B");
  disabled->SetPageName("STRONA_B");
  disabled->SetEnabled(false);
  TkvMainForm form(false);
  form.NavBar()->setExpanded(true);
  KvNavBarGroup* group = nullptr;
  // Looked up by caption, since the bar also holds the window's own groups.
  for (KvNavBarGroup* g : form.NavBar()->groups())
    if (g->caption == "F") group = g;
  ASSERT_NE(group, nullptr);
  // Clicks both links. The disabled entry must reach the opener no more than a click on empty
  // space would, so only STRONA_A is logged.
  for (KvNavBarItem* item : group->links()) form.NavBar()->clickLink(group, item, Qt::NoModifier);
  EXPECT_EQ(rec->opened, QStringList({"STRONA_A"}));
  EXPECT_FALSE(form.NavBar()->isExpanded());
  KvPageOpener::Install(std::move(previous));
}

TEST_F(MainFormTest, FavouritesSurviveARestartWithAChangedMenu) {
  auto* folder = add<TKvGUIMenuToolbar>(GUIMenuApp(), "F");
  auto* a = add<TKvGUIMenuPage>(folder, "A");
  auto* b = add<TKvGUIMenuPage>(folder, "B");
  auto* c = add<TKvGUIMenuPage>(folder, "C");
  {
    // This window must be gone before the menu changes: its items point at the menu entries, C
    // among them, and the next window has to get the favourites from the settings.
    TkvMainForm form(false);
    for (KvNavBarItem* item : form.NavBar()->items())
      if (item->data == b || item->data == c) ASSERT_TRUE(form.NavBar()->dropItem(item));
    EXPECT_EQ(form.FavoritesGroup()->links().size(), 2);
  }
  // The menu changes: a new entry before B (generated item names shift) and C is gone.
  folder->Remove(c);
  // Remove only detaches the entry, so the test deletes it.
  delete c;
  auto* fresh = new TKvGUIMenuPage(folder);
  fresh->SetCaption("Nowa");
  folder->Add(fresh);
  // "Nowa" was appended after A and B; unless it moves ahead of B, the position of B would not
  // change and the test would prove nothing.
  folder->Move(fresh, -2);
  (void)a;
  {
    TkvMainForm form(false);
    const QList<KvNavBarItem*> favs = form.FavoritesGroup()->links();
    // Two favourites were stored, B and C. C no longer has an entry and is dropped, while B is
    // found again although its position changed.
    ASSERT_EQ(favs.size(), 1);
    EXPECT_EQ(favs.first()->data, b);
    EXPECT_EQ(shown(form).mid(0, 2), QStringList({"Ulubione", "  B"}));
    // Ctrl+click removes a favourite and opens nothing.
    form.NavBar()->clickLink(form.FavoritesGroup(), favs.first(), Qt::ControlModifier);
    EXPECT_TRUE(form.FavoritesGroup()->links().isEmpty());
  }
  // A third window shows that the removal was stored too and did not only change the window it was
  // made in.
  TkvMainForm again(false);
  EXPECT_TRUE(again.FavoritesGroup()->links().isEmpty());
}

TEST_F(MainFormTest, ClosingAsksEveryFormBeforeDiscardingAnything) {
  QStringList log;
  TkvMainForm form(false);
  auto* one = new FixtureForm(&log, "one");
  auto* two = new FixtureForm(&log, "two");
  form.DockForm(one, "Jeden");
  form.DockForm(two, "Dwa");
  form.show();

  // Queued beforehand, because close() asks and takes the answer before it returns.
  scope.ui().answer(mrNo);  // "Czy zamknąć aplikację?"
  EXPECT_FALSE(form.close());
  // Both forms are asked without discarding before the application question is put. The answer No
  // therefore finds every change still in place.
  EXPECT_EQ(log, QStringList({"one:ask", "two:ask"}));
  EXPECT_TRUE(one->pendingChanges);
  EXPECT_TRUE(two->pendingChanges);
  ASSERT_FALSE(scope.ui().calls().empty());
  EXPECT_EQ(scope.ui().calls().back().text, "Czy zamknąć aplikację?");
  EXPECT_EQ(scope.ui().calls().back().defaultButton, mbNo);
  EXPECT_EQ(form.PageControl()->count(), 2);

  // A form with a form-modal child refuses: no application question.
  log.clear();
  // The calls pile up over the test, so the count is remembered; an equal count afterwards means
  // that the refusal came before any question.
  const size_t questions = scope.ui().calls().size();
  two->agrees = false;
  EXPECT_FALSE(form.close());
  EXPECT_EQ(log, QStringList({"one:ask", "two:ask"}));
  EXPECT_EQ(scope.ui().calls().size(), questions);

  log.clear();
  two->agrees = true;
  scope.ui().answer(mrYes);
  EXPECT_TRUE(form.close());
  // Three passes: every form is asked, after Yes every form discards, and then the forms are
  // destroyed from the last tab back to the first. `one` and `two` must not be used after this.
  EXPECT_EQ(log, QStringList({"one:ask", "two:ask", "one:discard", "two:discard", "two:destroyed", "one:destroyed"}));
  EXPECT_EQ(form.PageControl()->count(), 0);
}

TEST_F(MainFormTest, TabCommandsAskTheFormFirst) {
  QStringList log;
  TkvMainForm form(false);
  auto* one = new FixtureForm(&log, "one");
  auto* two = new FixtureForm(&log, "two");
  auto* three = new FixtureForm(&log, "three");
  form.DockForm(one, "Jeden");
  form.DockForm(two, "Dwa");
  form.DockForm(three, "Trzy");
  form.show();
  two->agrees = false;

  // The tabs are now one, two, three, so index 1 is the form that refuses.
  form.PageControl()->setCurrentIndex(1);
  form.CloseActiveTab();  // "Zamknij kartę" on unsaved changes: refused, nothing lost
  EXPECT_EQ(form.PageControl()->count(), 3);
  EXPECT_TRUE(two->pendingChanges);

  // Index 2 is the form three, which agrees and is destroyed. The signal is emitted by hand in
  // place of a click on the button.
  emit form.PageControl()->tabCloseRequested(2);  // the tab's close button
  EXPECT_EQ(form.PageControl()->count(), 2);
  EXPECT_TRUE(log.contains("three:destroyed"));

  form.PageControl()->setCurrentIndex(1);
  // The entries' enabled states are worked out by this call, so it is repeated after `modalChild`
  // changes.
  form.PrepareTabPopupMenu();
  // Entries are taken by position, so one inserted earlier in the menu shifts the 4 and the 7. The
  // text check below guards the first of them.
  EXPECT_TRUE(form.TabPopupMenu()->actions().at(4)->isEnabled());  // "Zamknij kartę"
  two->modalChild = true;
  form.PrepareTabPopupMenu();
  EXPECT_FALSE(form.TabPopupMenu()->actions().at(4)->isEnabled());
  EXPECT_EQ(form.TabPopupMenu()->actions().at(4)->text(), "Zamknij kartę");
  EXPECT_FALSE(form.TabPopupMenu()->actions().at(7)->isEnabled());  // no page: start page entry off
  two->modalChild = false;

  // Form two is the active tab and stays, and its refusal does not matter here; only form one is
  // asked to go.
  form.CloseOtherTabs();
  EXPECT_EQ(form.PageControl()->count(), 1);
  EXPECT_TRUE(log.contains("one:destroyed"));

  // Undocking succeeds although the form still refuses to close, since it is moved out and not
  // destroyed.
  form.UndockActiveTab(QPoint(10, 10));
  EXPECT_EQ(form.PageControl()->count(), 0);
  EXPECT_TRUE(log.contains("two:undock"));
  delete two;
}

TEST_F(MainFormTest, DeveloperKeysAndStatusTexts) {
  // The user is filled in before the window is built, as the status panels are read with no
  // refresh in between.
  CurrentUser()->SetUzytkownikID(42);
  CurrentUser()->SetSesjaID(7);
  CurrentUser()->SetImie("Jan");
  CurrentUser()->SetNazwisko("Kowalski");
  TkvMainForm form(false);
  form.show();
  // The keys below go to the window, so it has to be on screen and active first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.activateWindow();
  QApplication::setActiveWindow(&form);
  EXPECT_EQ(form.StatusPanel(0)->text(), "(UID : 42)");
  EXPECT_EQ(form.StatusPanel(1)->text(), " JAN KOWALSKI");
  EXPECT_EQ(form.StatusPanel(3)->text(), "(SID : 7)");
  EXPECT_TRUE(form.StatusPanel(2)->text().startsWith(" Kavrin "));

  EXPECT_FALSE(form.statusBar()->isVisible());
  QTest::keyClick(&form, Qt::Key_F8);  // without Ctrl and Shift: nothing
  EXPECT_FALSE(form.statusBar()->isVisible());
  QTest::keyClick(&form, Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(form.statusBar()->isVisible());

  // Ctrl+Shift+F10 turns tracing on, which the panel shows by its prefix and a bold font. The same
  // keys with Alt turn it off again.
  QTest::keyClick(&form, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(form.StatusPanel(4)->text().startsWith("(DB [TRACING] : "));
  EXPECT_TRUE(form.StatusPanel(4)->font().bold());
  QTest::keyClick(&form, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  EXPECT_TRUE(form.StatusPanel(4)->text().startsWith("(DB : "));
  EXPECT_TRUE(form.StatusPanel(4)->text().endsWith("KLIENT :   0)")) << form.StatusPanel(4)->text().toStdString();
  EXPECT_FALSE(form.StatusPanel(4)->font().bold());
  EXPECT_FALSE(CurrentUser()->Tracing());
  form.statusBar()->hide();
}

// One check of the user's rights: the menu entries' icons and the developer
// keys ask the same one the page forms ask.
TEST_F(MainFormTest, OnePermissionCheckForIconsAndDeveloperKeys) {
  QStringList asked;
  // Replaces the fixture's check that grants everything. It captures the local `asked` by
  // reference, so it may not be called once the test body has ended; TearDown takes it out.
  KvPermissions::SetCheck([&](const QString& p) {
    asked << p;
    return p == "STRONA_A.show";
  });
  auto* folder = add<TKvGUIMenuToolbar>(GUIMenuApp(), "F");
  auto* a = add<TKvGUIMenuPage>(folder, "A");
  a->SetPageName("STRONA_A");
  auto* b = add<TKvGUIMenuPage>(folder, "B");
  b->SetPageName("STRONA_B");
  TkvMainForm form(false);
  // Only STRONA_A.show is granted, so the two icons differ: 157 for the page the user may open,
  // 161 for the one refused.
  EXPECT_EQ(a->GetDefaultIconImageIndex(), 157);
  EXPECT_EQ(b->GetDefaultIconImageIndex(), 161);
  // Finding the icons has already asked for rights; clearing leaves just the questions of the two
  // keys.
  asked.clear();
  // Called directly, so no focus or visible window is needed. F11 and F9 each ask for a right of
  // their own, and each refusal gives one message.
  form.DeveloperKey(Qt::Key_F11);
  form.DeveloperKey(Qt::Key_F9);
  EXPECT_EQ(asked, QStringList({"narzprog_schemat.show", "narzprog_raporty.show"}));
  EXPECT_EQ(scope.ui().texts(), QStringList({"Brak uprawnień do otwarcia narzędzi programisty",
                                             "Brak uprawnień do otwarcia narzędzi programisty"}));
}

TEST_F(MainFormTest, StatusBarVisibilityIsRemembered) {
  {
    TkvMainForm form(false);
    // The window itself is not shown, so isVisible() of the bar is false even after this call.
    // What is remembered has to be the bar's own shown or hidden state.
    form.statusBar()->show();
  }
  TkvMainForm form(false);
  // Needed for the check below, because a child widget counts as visible only when its window is
  // shown.
  form.show();
  EXPECT_TRUE(form.statusBar()->isVisible());
}

}  // namespace

#include "MainFormTest.moc"
