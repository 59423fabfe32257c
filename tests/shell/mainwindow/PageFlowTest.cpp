// Page forms opened from the main window: links between pages on its tabs,
// forms modal to one page, undocking, closing with a modal child open, and a
// link posted by a form that closes before the link is handled.
#include "framework/core/session/KvPermissions.h"
#include "KvMainWindowFixture.h"
#include "KvShellTestSupport.h"
#include "KvTestSteps.h"

#include "framework/core/KvExceptions.h"
#include "framework/ui/menu/KvGUIMenuApp.h"
#include "framework/ui/menu/TKvGUIMenuComponent.h"
#include "framework/ui/menu/TKvGUIMenuKinds.h"
#include "framework/ui/pagelinks/KvOpenPageLink.h"
#include "framework/ui/pagelinks/TKvPageLinkCommand.h"
#include "framework/ui/pagelinks/TKvPageLinkCommandParams.h"
#include "framework/ui/pagelinks/TKvPageLinks.h"
#include "platform/db/dataset/KvMemDataSet.h"
#include "platform/widgets/bars/KvBarManager.h"
#include "platform/widgets/bars/KvPopupMenu.h"
#include "platform/widgets/buttons/KvButton.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutLook.h"
#include "platform/widgets/layout/KvLayoutItems.h"
#include "platform/widgets/navbar/KvNavBar.h"
#include "scripting/KvScripting.h"
#include "platform/base/KvModalWait.h"
#include "shell/forms/KvModalScheduler.h"
#include "shell/forms/TKvCustomForm.h"
#include "shell/mainwindow/TkvMainForm.h"
#include "shell/pages/KvRegisterPageClasses.h"
#include "shell/pages/TKvPanelFactory.h"
#include "shell/startup/KvShellWiring.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/pages/TKvUIPage.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

using namespace KvPageLinkTypes;

namespace {

// The source row of a link: ID 7 "a", then ID 8 "b".
class LinkSource : public QObject, public IKvLinkSourceProvider {
  Q_OBJECT
  Q_INTERFACES(IKvLinkSourceProvider)
 public:
  // Rows can be appended once the dataset is open. The closing first() puts the cursor on ID 7,
  // the row the first link is expected to send; a test that wants ID 8 calls data.next().
  LinkSource() {
    data.addFieldDef(QStringLiteral("ID"), ftInteger);
    data.addFieldDef(QStringLiteral("NAME"), ftString, 20);
    data.open();
    data.appendRecord({7, QStringLiteral("a")});
    data.appendRecord({8, QStringLiteral("b")});
    data.first();
  }
  // Hands out the address of a member, so the pointer is good only while this object lives. The
  // tests keep the source on their stack until they end, past the last settle().
  KvDataSet* LinkDataSet() override { return &data; }
  // A link asks this source for its current row, which stays as the constructor filled it, so a
  // refresh has nothing to reload.
  void LinkRefreshRecord() override {}
  void LinkRefresh() override {}
  KvMemDataSet data;
};

// Adds page registration and form lookup to the main window fixture. A test first caches its pages
// by name, then opens them through open(), the menu, a link or the panel factory, and finds the
// resulting forms again by that same name.
class PageFlowTest : public KvMainWindowFixture {
 protected:
  // Registers a page under the name that links, menu entries and open() use. The page gets UIApp()
  // as its parent, so the returned pointer is not the caller's to delete. The caption is built
  // from the name, and messages quote it: "Okno" becomes "Okno - strona" in the question about
  // unsaved changes.
  TKvUIPage* cachePage(const QString& name, bool docked = true) {
    auto* page = new TKvUIPage();
    page->SetName(name);
    page->SetCaption(name + QStringLiteral(" - strona"));
    page->SetDocked(docked);
    page->setParent(UIApp());
    UIApp()->AddElement(page);
    return page;
  }
  // Null while no form of that name is open, so steps can poll it as a wait condition before they
  // touch the form. Tests that open one page twice use formsOf() instead, which tells the forms
  // apart.
  TKvCustomForm* openForm(const QString& name) const { return PanelFactory()->FindOpenForm(name, false); }
  // Compares object names exactly and keeps the factory's order, in which the tests take last() as
  // the form opened most recently.
  QList<TKvCustomForm*> formsOf(const QString& name) const {
    QList<TKvCustomForm*> out;
    for (TKvCustomForm* f : PanelFactory()->Forms())
      if (f->objectName() == name) out << f;
    return out;
  }
  // The type is set before Params() is read because the parameter class depends on it. P has to be
  // the class that goes with the type: on a mismatch qobject_cast gives null, and the callers use
  // the result directly.
  template <class P>
  static P* addCommand(TKvCustomPageLink& link, TKvPageLinkCommandType type) {
    TKvPageLinkCommand* c = link.CommandList()->Add();
    c->SetCommandType(type);
    return qobject_cast<P*>(c->Params());
  }
  QTabWidget* tabs() const { return main->PageControl(); }

  // Plays a dialog that is on screen. The waiting code sets it and blocks until it is false again;
  // a later step clears it to let that code go on.
  bool dialogOpen = false;
};

// A click on a menu entry: the link of the entry's page in the navigation bar.
void clickMenuEntry(TkvMainForm& main, const QString& caption) {
  // The first item with the caption wins, so a test gives its entries distinct captions. The
  // return leaves both loops, and for an undocked page it comes back only after the page's window
  // has closed.
  for (KvNavBarGroup* group : main.NavBar()->groups())
    for (KvNavBarItem* item : group->links())
      if (item->caption == caption) return main.NavBar()->clickLink(group, item, Qt::NoModifier);
  // Reached only when no item matched. ADD_FAILURE marks the test as failed without stopping it,
  // so the checks that follow still report.
  ADD_FAILURE() << "no menu entry " << caption.toStdString();
}

// Opens a docked and an undocked page twice each from the menu. The docked page returns at once
// and leaves two tabs; the undocked one blocks its click until the window closes, so that half
// runs in steps.
TEST_F(PageFlowTest, MenuEntriesOpenANewFormAsThePageSays) {
  cachePage("LISTA");
  cachePage("OKNO", false);
  // The menu is reached through a free function and not made by this test, so it is emptied here
  // and again at the end to keep these two entries to this test.
  GUIMenuApp()->Clear();
  auto* folder = new TKvGUIMenuToolbar(GUIMenuApp());
  folder->SetCaption("Strony");
  GUIMenuApp()->Add(folder);
  for (auto [caption, page] : {std::pair{"Lista", "LISTA"}, std::pair{"Okno", "OKNO"}}) {
    auto* entry = new TKvGUIMenuPage(folder);
    entry->SetCaption(caption);
    entry->SetPageName(page);
    folder->Add(entry);
  }
  // The bar is built from the menu, so this comes after the last entry is added: clickMenuEntry()
  // searches the bar's groups and not the menu itself.
  main->BuildNavBar();

  // A docked page: a new tab each time, the open one is not reused.
  clickMenuEntry(*main, "Lista");
  clickMenuEntry(*main, "Lista");
  // An assert and not an expectation, since last() below needs a list that is not empty.
  ASSERT_EQ(formsOf("LISTA").size(), 2);
  EXPECT_EQ(tabs()->count(), 2);
  EXPECT_EQ(tabs()->currentWidget(), formsOf("LISTA").last());
  for (TKvCustomForm* f : formsOf("LISTA")) EXPECT_TRUE(f->Docked());

  // An undocked page: a window of its own each time, never a tab.
  QList<QPointer<TKvCustomForm>> windows;
  // Counts the clicks that have come back. Round 0 may start at 0 and blocks in its click; closing
  // its window raises the count to 1, which is what round 1 waits for. The two windows are
  // therefore open one after the other.
  int returned = 0;
  KvTestSteps steps;
  for (int round = 0; round < 2; ++round) {
    // round is captured by value because the condition is evaluated later, in runFibers(), when
    // the loop variable no longer exists. The other names outlive the steps and are captured by
    // reference.
    steps.then([&, round] { return returned == round; },
               [&] {
                 clickMenuEntry(*main, "Okno");
                 ++returned;
               })
        .then([&] { return openForm("OKNO") && openForm("OKNO")->isVisible(); },
              [&] {
                TKvCustomForm* f = openForm("OKNO");
                // Kept as a QPointer, which turns null when the form is destroyed; the checks
                // after the run depend on that.
                windows << f;
                EXPECT_TRUE(f->isWindow());
                EXPECT_FALSE(f->Docked());
                EXPECT_EQ(tabs()->count(), 2);
                EXPECT_EQ(tabs()->indexOf(f), -1);
                // A size chosen by the test, so that the width and height read from the settings
                // later can be traced to this window.
                f->resize(310, 220);
                // Ends the modal wait, so the click in the step before returns and counts the
                // round.
                f->setModalResult(mrOk);
              });
  }
  // The steps run as fibers: one can stay blocked inside a modal call while the next inspects and
  // closes the window it opened. The run is over once both clicks have returned.
  ASSERT_TRUE(steps.runFibers([&] { return returned == 2; }));
  settle();
  ASSERT_EQ(windows.size(), 2);
  EXPECT_TRUE(windows[0].isNull());  // released after it closed
  EXPECT_TRUE(windows[1].isNull());
  EXPECT_EQ(tabs()->count(), 2);
  // Its placement is the window's, written as it closed.
  auto key = KvSettings::user().openKey(QStringLiteral("Forms\\OKNO"), false);
  ASSERT_TRUE(key);
  // A value missing from the key reads as 0 and fails the comparison, so a placement that was not
  // written is caught as well as a wrong one.
  EXPECT_EQ(key->readInteger(QStringLiteral("Width")).value_or(0), 310);
  EXPECT_EQ(key->readInteger(QStringLiteral("Height")).value_or(0), 220);
  EXPECT_TRUE(texts().isEmpty()) << texts().join(" | ").toStdString();
  GUIMenuApp()->Clear();
}

// Uses one link object twice. With Cel already open the link goes to that tab and locates ID 7;
// after SetOpenInNewPage(true) it makes a second Cel tab and locates ID 8 there, leaving the first
// Cel form alone.
TEST_F(PageFlowTest, ADockedLinkLocatesInTheOpenTabOrInANewOneOnRequest) {
  cachePage("Zrodlo");
  cachePage("Cel");
  TKvCustomForm* target = open("Cel");
  ASSERT_NE(target, nullptr);
  // The provider is asked for before the link runs, so the locate acts on one that is already
  // there, in a tab the user is not looking at.
  target->GetProviderByDatasetName("Towary", QString(), true);
  TKvCustomForm* source = open("Zrodlo");
  ASSERT_EQ(tabs()->count(), 2);
  ASSERT_EQ(tabs()->currentWidget(), source);

  LinkSource row;
  TKvDockedPageLink link;
  link.SetPage("Cel");
  auto* locate = addCommand<TKvLocatePageLinkCommandParam>(link, plctLocate);
  // The link spells the dataset in capitals while the provider is called Towary. The expected log
  // entry shows that the two match regardless of case.
  locate->SetDataSet("TOWARY");
  // Only the source key is given. The expected entry "ID=7" shows that the target is searched by a
  // field of the same name.
  locate->SetSourceKeyFields("ID");
  // Opening a provider leaves entries such as "Towary:open". Without this clear the exact
  // comparison below would see them beside the locate.
  log.clear();
  link.OpenPage(&row, source);
  settle();
  // The open tab is reused, made active, and its provider moved to the row.
  EXPECT_EQ(tabs()->count(), 2);
  // The source tab was current before the call, so this proves that the link switched tabs and did
  // not merely find the form.
  EXPECT_EQ(tabs()->currentWidget(), target);
  EXPECT_EQ(formsOf("Cel").size(), 1);
  EXPECT_EQ(log, QStringList({"Towary:locate ID=7"}));
  EXPECT_TRUE(source->GetPageLayoutControl()->isEnabled());  // unlocked again

  // OpenInNewPage: a second tab of the page gets the locate, the first none.
  row.data.next();
  // The source row is now ID 8, so an entry with ID=7 in this half would mean that a stale row was
  // sent.
  log.clear();
  link.SetOpenInNewPage(true);
  link.OpenPage(&row, source);
  ASSERT_EQ(formsOf("Cel").size(), 2);
  TKvCustomForm* second = formsOf("Cel").last();
  second->GetProviderByDatasetName("Towary", QString(), false);
  settle();
  EXPECT_EQ(tabs()->count(), 3);
  EXPECT_EQ(tabs()->currentWidget(), second);
  EXPECT_EQ(log, QStringList({"Towary:locate ID=8"}));
  // Two providers in all, one for each Cel form: the lookup on the second form found the existing
  // one and did not add a third.
  EXPECT_EQ(made.size(), 2);
  EXPECT_TRUE(texts().isEmpty()) << texts().join(" | ").toStdString();
}

// One link with two modal types. With mtCurrentForm the call blocks until the card closes, so it
// needs steps; with mtMainForm it returns at once and the page becomes a tab, although it is
// cached as undocked. The locate command is ignored in both cases.
TEST_F(PageFlowTest, AModalLinkDoesNotLocateAndGivesTheFocusBack) {
  cachePage("Zrodlo");
  cachePage("Karta", false);
  TKvCustomForm* source = open("Zrodlo");
  auto* edit = new QLineEdit();
  source->GetPageRootGroup()->addItem(new KvLayoutControlItem(edit));
  // The new editor gets its place on the page here; before that it could not hold the focus that
  // the test hands back to it later.
  source->GetPageLayoutControl()->relayout();
  // QApplication::focusWidget() gives null while no window of the program is active, so the focus
  // checks mean something only after this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  edit->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), edit);

  LinkSource row;
  TKvModalPageLink link;
  link.SetPage("Karta");
  link.SetModalType(KvTypes::mtCurrentForm);
  // Added to prove that it has no effect: had the link carried it out, the log would hold a locate
  // entry as it does for a docked link.
  addCommand<TKvLocatePageLinkCommandParam>(link, plctLocate)->SetSourceKeyFields("ID");
  // The states are recorded while the card is open, because closing it enables the source page
  // again. They are checked after the run.
  bool returned = false, parentDisabled = false, tabsUsable = false;
  KvTestSteps steps;
  steps.then([&] {
         link.OpenPage(&row, source);
         returned = true;
       })
      .then([&] { return openForm("Karta") && openForm("Karta")->isVisible(); },
            [&] {
              TKvCustomForm* card = openForm("Karta");
              // Gives a locate something to act on, so its absence from the log is not just a
              // missing provider.
              card->GetProviderByDatasetName("Towary", QString(), true);
              parentDisabled = !source->isEnabled();
              tabsUsable = tabs()->isEnabled() && main->isEnabled();
              EXPECT_TRUE(card->isWindow());
              card->setModalResult(mrOk);
            });
  ASSERT_TRUE(steps.runFibers([&] { return returned; }));
  settle();
  EXPECT_TRUE(parentDisabled);  // modal to its source page only
  EXPECT_TRUE(tabsUsable);
  EXPECT_TRUE(source->isEnabled());
  EXPECT_FALSE(log.join(',').contains("locate")) << log.join(',').toStdString();
  EXPECT_EQ(QApplication::focusWidget(), edit);
  EXPECT_EQ(openForm("Karta"), nullptr);  // released after its caller read the result

  // Shown on the main window (mtMainForm): docked, and still no locate.
  link.SetModalType(KvTypes::mtMainForm);
  log.clear();
  link.OpenPage(&row, source);
  // No steps are needed here: OpenPage() has returned with the form in place and nothing waits for
  // a result.
  TKvCustomForm* docked = openForm("Karta");
  ASSERT_NE(docked, nullptr);
  docked->GetProviderByDatasetName("Towary", QString(), true);
  settle();
  // The source page holds tab 0, so the new page has to be at 1. An index of -1 would mean that it
  // opened as a window.
  EXPECT_EQ(tabs()->indexOf(docked), 1);
  // Compared as a whole list, so the provider's own opening is accepted and a locate after it
  // would fail the test.
  EXPECT_EQ(log, QStringList({"Towary:open"}));
}

// UndockActiveTab() blocks until the floating form closes, so it has a step of its own and the
// second step looks at the form and closes it meanwhile.
TEST_F(PageFlowTest, UndockShowsTheFormModalToTheMainWindow) {
  cachePage("Lista");
  TKvCustomForm* form = open("Lista");
  ASSERT_EQ(tabs()->count(), 1);
  // The form is destroyed by the end of the test. The wait condition and the last check read this
  // guarded pointer, since a plain one would dangle.
  QPointer<TKvCustomForm> alive(form);
  bool undockReturned = false, floating = false, mainDisabled = false;
  KvTestSteps steps;
  steps.then([&] {
         // The entries' enabled states are set for the current tab here, so the menu has to be
         // prepared before its actions are read.
         main->PrepareTabPopupMenu();
         // The entry is taken by position, and the text check next to it catches a menu whose
         // order has changed.
         QAction* undock = main->TabPopupMenu()->actions().at(2);
         EXPECT_EQ(undock->text(), "Oddokuj");
         EXPECT_TRUE(undock->isEnabled());
         main->UndockActiveTab(QPoint(40, 40));
         undockReturned = true;
       })
      .then([&] { return alive && alive->isWindow() && alive->isVisible(); },
            [&] {
              // Both must hold: the form no longer counts itself as docked, and its tab, the only
              // one, has left the tab control.
              floating = !alive->Docked() && tabs()->count() == 0;
              // The main window is disabled while the form it owns stays usable, which is what
              // makes the form modal to the main window and not part of it.
              mainDisabled = !main->isEnabled() && alive->isEnabled();
              EXPECT_TRUE(KvModalScheduler::Instance().HasOpenChildren(main.get()));
              alive->setModalResult(mrOk);
            });
  ASSERT_TRUE(steps.runFibers([&] { return undockReturned; }));
  settle();
  EXPECT_TRUE(floating);
  EXPECT_TRUE(mainDisabled);
  EXPECT_TRUE(main->isEnabled());
  // Closing the floating form releases it; it does not return to a tab.
  EXPECT_TRUE(alive.isNull());
}

// The child is modal to its parent page only, so the main window stays enabled and can receive the
// close. The refusal therefore has to come from the check for open children. Once the child is
// gone, the same close succeeds after one question.
TEST_F(PageFlowTest, CloseIsRefusedWhileAPageHasAFormModalChild) {
  cachePage("Rodzic");
  cachePage("Dziecko", false);
  TKvCustomForm* parent = open("Rodzic");
  ASSERT_NE(parent, nullptr);
  bool childReturned = false;
  KvTestSteps steps;
  steps.then([&] {
         // The call names no parent. Rodzic, the page in the only tab, becomes it, which
         // HasOpenChildren() confirms in the next step.
         PanelFactory()->OpenPage("Dziecko", KvTypes::mtCurrentForm, nullptr);
         childReturned = true;
       })
      .then([&] { return openForm("Dziecko") && openForm("Dziecko")->isVisible(); },
            [&] {
              EXPECT_TRUE(parent->HasOpenChildren());
              scope.ui().clear();
              // QWidget::close() returns false when the close event is refused. The messages were
              // cleared just before, so the list below holds what this one attempt showed.
              EXPECT_FALSE(main->close());
              EXPECT_EQ(texts(), QStringList({"Nie można zamknąć okna\r\nZamknij wszystkie otwarte, podrzędne "
                                              "okienka"}));  // no application question
              EXPECT_EQ(tabs()->count(), 1);
              main->PrepareTabPopupMenu();
              EXPECT_FALSE(main->TabPopupMenu()->actions().at(2)->isEnabled());  // "Oddokuj"
              EXPECT_FALSE(main->TabPopupMenu()->actions().at(4)->isEnabled());  // "Zamknij kartę"
              // Called directly, past the disabled menu entry, to show that the method itself
              // refuses and not just the menu.
              main->CloseActiveTab();
              EXPECT_EQ(tabs()->count(), 1);
              // Lets OpenPage() in the first step return. Without it childReturned would stay
              // false and the run could not succeed.
              openForm("Dziecko")->setModalResult(mrOk);
            });
  ASSERT_TRUE(steps.runFibers([&] { return childReturned; }));
  settle();
  scope.ui().clear();
  // The answer is queued before close() because the question is asked inside that call.
  scope.ui().answer(mbYes);
  EXPECT_TRUE(main->close());
  EXPECT_EQ(texts(), QStringList({"Czy zamknąć aplikację?"}));
  EXPECT_EQ(tabs()->count(), 0);
}

// Three attempts to close the main window: refused outright while the undocked page waits, stopped
// by a No to the window's unsaved changes, and carried through by two Yes answers. The order of
// messages shows that the open wait is checked before the question about changes, and that before
// the application question.
TEST_F(PageFlowTest, ClosingTheApplicationWaitsForAnUndockedPageAndAsksWindowsToo) {
  cachePage("Lista");
  cachePage("Okno", false);
  const QString refused = QStringLiteral("Nie można zamknąć okna\r\nZamknij wszystkie otwarte, podrzędne okienka");
  // Quotes the caption that cachePage() builds, so the name Okno appears here as "Okno - strona".
  const QString changes = QStringLiteral(
      "W oknie \"Okno - strona\" wprowadzono zmiany. Kontynuować zamykanie okna?\r\nZamknięcie okna spowoduje "
      "utracenie wprowadzonych zmian.");
  TKvCustomForm* list = open("Lista");
  // A page form shown as a window of its own (as a script shows one), with
  // an unsaved change.
  QPointer<TKvCustomForm> window(PanelFactory()->CreatePageForm("Okno", nullptr, nullptr, nullptr));
  window->GetProviderByDatasetName("Towary", QString(), true);
  // made.last() is the provider created by the line above. Nothing may create another before this,
  // or the change would be marked on the wrong one.
  made.last()->modified = true;
  window->show();
  QPointer<TKvCustomForm> undocked(list);
  bool undockReturned = false, terminating = false;
  // The messages of each attempt are copied out before the next clear() and compared after the
  // run.
  QStringList whileUndocked, onNo, onYes;
  bool mainStayed = false, closedOnYes = false, discarded = false;
  KvTestSteps steps;
  steps.then([&] {
         main->UndockActiveTab(QPoint(30, 30));
         undockReturned = true;
       })
      .then([&] { return undocked && undocked->isWindow() && undocked->isVisible(); },
            [&] {
              // Modal to the main window, its caller waiting: nothing is asked.
              scope.ui().clear();
              EXPECT_FALSE(main->close());
              whileUndocked = texts();
              // A refused close has to leave the main window, the undocked page and the separate
              // window alive. The two pointers are guarded, so a destroyed form reads as null
              // here.
              mainStayed = main->isVisible() && undocked && undocked->isVisible() && window;
              scope.ui().clear();
              undocked->setModalResult(mrOk);
            })
      .then([&] { return undockReturned; },
            [&] {
              // The window is asked like a tab; its No keeps everything.
              scope.ui().answer(mbNo);
              // One answer is enough: the No ends the attempt before the application question is
              // reached, so onNo holds a single text.
              EXPECT_FALSE(main->close());
              onNo = texts();
              scope.ui().clear();
              // Two answers for two questions, in the order asked: the window's unsaved changes,
              // then closing the application.
              scope.ui().answer(mbYes);
              scope.ui().answer(mbYes);
              closedOnYes = main->close();
              onYes = texts();
              // Read inside the step, before settle(), after which the window that used this
              // provider is gone.
              discarded = !made.last()->modified;  // after the last Yes
              terminating = KvModalScheduler::Instance().Terminating();
            });
  // The condition is never true, so success is not expected of this run and its result is not
  // asserted. started() being 3 shows that each step was reached.
  steps.runFibers([&] { return false; }, 10000);
  EXPECT_EQ(steps.started(), 3);
  EXPECT_EQ(whileUndocked, QStringList({refused}));
  EXPECT_TRUE(mainStayed);
  EXPECT_EQ(onNo, QStringList({changes}));
  EXPECT_EQ(onYes, QStringList({changes, "Czy zamknąć aplikację?"}));
  EXPECT_TRUE(closedOnYes);
  EXPECT_TRUE(terminating);  // the program's loop ends with its main window
  EXPECT_FALSE(main->isVisible());
  settle();
  EXPECT_TRUE(discarded);
  EXPECT_TRUE(window.isNull());
}

// Code of a page waits (for an application-modal page it opened, for a
// dialog): the page is neither closed nor destroyed from its tab, the tab
// menu or the main window; once the wait is over it closes as usual.
TEST_F(PageFlowTest, APageWhoseCodeWaitsStaysOpen) {
  cachePage("Lista");
  cachePage("Druga");
  cachePage("Okno", false);
  const QString refused = QStringLiteral("Nie można zamknąć okna\r\nZamknij wszystkie otwarte, podrzędne okienka");
  // One way for a page's code to block. The same checks run for each case, so a page wait and a
  // dialog wait must protect the page alike.
  struct Case {
    const char* what;
    std::function<void(bool& released)> wait;  // runs in Lista's code, returns when released
  };
  const Case cases[] = {
      {"application-modal page",
       [&](bool& released) {
         // Blocks until Okno closes, so released turns true only after the page's code has moved
         // on.
         PanelFactory()->OpenPage("Okno", KvTypes::mtApplication, nullptr);
         released = true;
       }},
      {"dialog",
       [&](bool& released) {
         dialogOpen = true;  // what every dialog of the program waits through
         kvModalWait([&] { return !dialogOpen; });
         released = true;
       }},
  };
  // The pages stay cached while their forms are opened afresh for each case; the loop closes the
  // tabs at its end, so the second case starts with none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QPointer<TKvCustomForm> list = open("Lista");
    auto* edit = new QLineEdit();
    list->GetPageRootGroup()->addItem(new KvLayoutControlItem(edit));
    list->GetPageLayoutControl()->relayout();
    open("Druga");
    tabs()->setCurrentWidget(list);
    main->activateWindow();
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    // Cleared before the steps start: a leftover true would satisfy the second step's condition
    // before the page's code is waiting.
    dialogOpen = false;
    bool released = false, waiting = false;
    QStringList shown;
    KvTestSteps steps;
    steps.then([&] { c.wait(released); })
        .then([&] { return (openForm("Okno") && openForm("Okno")->isVisible()) || dialogOpen; },
              [&] {
                // In the dialog case no child form exists, yet the page must still report open
                // children, because code of its own is waiting.
                waiting = list && list->HasOpenChildren();
                scope.ui().clear();
                // The signal is emitted by hand, as a click on the close button would do, with the
                // index looked up from the form.
                emit tabs()->tabCloseRequested(tabs()->indexOf(list));  // the tab's close button
                main->CloseActiveTab();                                  // "Zamknij kartę"
                // Druga was opened second and holds tab 1. With it current, "close the others" is
                // aimed at the waiting Lista.
                tabs()->setCurrentIndex(1);
                main->CloseOtherTabs();  // "Zamknij inne karty" from the other tab
                EXPECT_FALSE(main->close());
                shown = texts();
                EXPECT_TRUE(list);
                EXPECT_EQ(tabs()->count(), 2);
                // Releases whichever wait is running: in the page case this closes Okno, in the
                // dialog case no such form exists and the flag below ends the wait.
                if (TKvCustomForm* window = openForm("Okno")) window->setModalResult(mrOk);
                dialogOpen = false;
              });
    ASSERT_TRUE(steps.runFibers([&] { return released; }));
    settle();
    EXPECT_TRUE(waiting);
    // Four attempts but three messages: the tab's close button, closing the other tabs and closing
    // the main window each show the refusal.
    EXPECT_EQ(shown, QStringList({refused, refused, refused}));  // "Zamknij kartę" is off, silent
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->HasOpenChildren());
    // The wait is over: the page closes from its tab.
    scope.ui().clear();
    // The checks follow with no settle() between, so the form has to be gone by the time the
    // signal returns.
    emit tabs()->tabCloseRequested(tabs()->indexOf(list));
    EXPECT_TRUE(list.isNull());
    EXPECT_TRUE(texts().isEmpty()) << texts().join(" | ").toStdString();
    while (tabs()->count() > 0) emit tabs()->tabCloseRequested(0);
    settle();
  }
}

// Each tab gives the focus back to the editor that had it on the page, also
// when the focus was outside the pages (the navigation bar) at the switch.
TEST_F(PageFlowTest, EachTabGetsItsFocusedEditorBack) {
  cachePage("Pierwsza");
  cachePage("Druga");
  // Filled page by page, so the index is page * 2 + i: 0 and 1 are on Pierwsza, 2 and 3 on Druga.
  QList<QLineEdit*> edits;
  QList<TKvCustomForm*> forms;
  for (const char* name : {"Pierwsza", "Druga"}) {
    TKvCustomForm* form = open(name);
    forms << form;
    for (int i = 0; i < 2; ++i) {
      auto* edit = new QLineEdit();
      // The name is there for the failure message, which prints the object name of the widget that
      // got the focus instead.
      edit->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
      form->GetPageRootGroup()->addItem(new KvLayoutControlItem(edit));
      edits << edit;
    }
    form->GetPageLayoutControl()->relayout();
  }
  QWidget* outside = main->NavBar()->view();
  // The bar's view serves as the place outside the pages, and it has to be on screen to take the
  // focus.
  main->NavBar()->setExpanded(true);
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  tabs()->setCurrentWidget(forms[0]);
  // The second editor of each page is picked, so a switch that simply focused the first editor
  // would fail.
  edits[1]->setFocus();
  tabs()->setCurrentWidget(forms[1]);
  edits[3]->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), edits[3]);

  struct Step {
    int tab;
    QLineEdit* expected;
  } const steps[] = {{0, edits[1]}, {1, edits[3]}, {0, edits[1]}};
  for (const Step& step : steps) {
    // Moves the focus off the page before the switch, so the page's editor cannot be read from the
    // current focus and has to be remembered from earlier.
    outside->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), outside);
    tabs()->setCurrentWidget(forms[step.tab]);
    EXPECT_EQ(QApplication::focusWidget(), step.expected)
        << "tab " << step.tab << ": "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
  }
  // Switching from editor to editor keeps the choice too.
  tabs()->setCurrentWidget(forms[1]);
  EXPECT_EQ(QApplication::focusWidget(), edits[3]);
  // Changes the choice on Druga from edits[3] to edits[2]. Going to Pierwsza and back must give
  // edits[2], which shows that the memory follows the latest focus and not the first one stored.
  edits[2]->setFocus();
  tabs()->setCurrentWidget(forms[0]);
  EXPECT_EQ(QApplication::focusWidget(), edits[1]);
  tabs()->setCurrentWidget(forms[1]);
  EXPECT_EQ(QApplication::focusWidget(), edits[2]);
}

// The link is queued and handled later, so its sender may be gone by then. The same link is posted
// twice, once from a page that closes at once and once from a page that stays, and opens its page
// only the second time.
TEST_F(PageFlowTest, ALinkPostedByAFormThatThenClosesOpensNothing) {
  cachePage("Zrodlo");
  cachePage("Cel");
  TKvDockedPageLink link;
  link.SetPage("Cel");

  TKvCustomForm* source = open("Zrodlo");
  // True means that the link was accepted for later handling; it does not promise that a page
  // opens, as the checks after settle() show.
  ASSERT_TRUE(kvPostOpenPageLink(&link, nullptr, source));
  main->CloseActiveTab();  // the button posts and closes its page
  settle();
  EXPECT_EQ(tabs()->count(), 0);
  // Looks at the factory's list too, since a page opened as a window would not show up in the tab
  // count.
  EXPECT_TRUE(PanelFactory()->Forms().isEmpty());
  EXPECT_TRUE(texts().isEmpty()) << texts().join(" | ").toStdString();

  // From a page that stays open the link opens its page.
  source = open("Zrodlo");
  ASSERT_TRUE(kvPostOpenPageLink(&link, nullptr, source));
  settle();
  ASSERT_NE(openForm("Cel"), nullptr);
  EXPECT_EQ(tabs()->count(), 2);
  EXPECT_EQ(tabs()->currentWidget(), openForm("Cel"));
}

// Builds up one key order step by step: an action behind a button, then the main window's tab key
// when the page has no such shortcut, then the same key claimed by the page. The last part
// disables the button and expects its action to be out of reach.
TEST_F(PageFlowTest, KeysGoToTheActivePagesShortcutsBeforeTheTabKeys) {
  cachePage("Pierwsza");
  cachePage("Druga");
  TKvCustomForm* first = open("Pierwsza");
  TKvCustomForm* second = open("Druga");
  auto* edit = new QLineEdit();
  second->GetPageRootGroup()->addItem(new KvLayoutControlItem(edit));
  // A button whose action has Ctrl+K, and an action of the form on Ctrl+PageUp.
  QStringList ran;
  // Parented to the form and not put in the page's action list, so its shortcut is found through
  // the button that carries it. That is why disabling the button below is enough to switch the key
  // off.
  auto* save = new QAction(QStringLiteral("Zapisz"), second);
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
  QObject::connect(save, &QAction::triggered, [&] { ran << "save"; });
  auto* button = new KvButton();
  button->setAction(save);
  button->setFocusPolicy(Qt::StrongFocus);
  second->GetPageRootGroup()->addItem(new KvLayoutControlItem(button));
  second->GetPageLayoutControl()->relayout();
  main->activateWindow();
  QApplication::setActiveWindow(main.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  edit->setFocus();

  QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(ran, QStringList({"save"}));
  EXPECT_TRUE(edit->text().isEmpty());  // the key went to the shortcut, not the editor
  // No such shortcut on the page: Ctrl+PageUp goes to the previous tab.
  QTest::keyClick(edit, Qt::Key_PageUp, Qt::ControlModifier);
  // The page has no action on this key yet, so it reaches the main window and moves from tab 1 to
  // tab 0.
  EXPECT_EQ(tabs()->currentWidget(), first);
  tabs()->setCurrentWidget(second);
  edit->setFocus();
  // This one goes into the page's action list and needs no control. It takes the key that changed
  // the tab a moment ago, so the current tab has to stay the same afterwards.
  auto* back = new QAction(QStringLiteral("Wstecz"), second->GetPageActionList());
  back->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
  QObject::connect(back, &QAction::triggered, [&] { ran << "back"; });
  QTest::keyClick(edit, Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(ran, QStringList({"save", "back"}));
  EXPECT_EQ(tabs()->currentWidget(), second);
  // A hidden or disabled control's action is not run through the control.
  button->setEnabled(false);
  // The action itself is still enabled; just its button is not. IsShortCut() takes key and
  // modifiers combined in one integer, and false means that the page did not use the key.
  EXPECT_FALSE(second->IsShortCut(QKeySequence(Qt::CTRL | Qt::Key_K)[0].toCombined()));
  EXPECT_EQ(ran.size(), 2);
}

// A page blocked by a child that is modal to it must not react to keys. The same key is offered
// before and during the child, with the action unchanged.
TEST_F(PageFlowTest, APageWithAFormModalChildRunsNoShortcut) {
  cachePage("Rodzic");
  cachePage("Dziecko", false);
  TKvCustomForm* parent = open("Rodzic");
  int runs = 0;
  auto* act = new QAction(QStringLiteral("Akcja"), parent->GetPageActionList());
  act->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
  QObject::connect(act, &QAction::triggered, [&] { ++runs; });
  const int key = QKeySequence(Qt::CTRL | Qt::Key_J)[0].toCombined();
  // This call does more than ask: it runs the action. It accounts for the single run expected at
  // the end, so the refused call while the child is open must add none.
  EXPECT_TRUE(parent->IsShortCut(key));
  bool returned = false, refused = false;
  KvTestSteps steps;
  steps.then([&] {
         PanelFactory()->OpenPage("Dziecko", KvTypes::mtCurrentForm, nullptr);
         returned = true;
       })
      .then([&] { return openForm("Dziecko") && openForm("Dziecko")->isVisible(); },
            [&] {
              // Stored and checked after the run, because the refusal holds only while the child
              // is open.
              refused = !parent->IsShortCut(key);
              openForm("Dziecko")->setModalResult(mrOk);
            });
  ASSERT_TRUE(steps.runFibers([&] { return returned; }));
  EXPECT_TRUE(refused);
  EXPECT_EQ(runs, 1);
}

// The bars and the pop-up menu are no ordinary children in the form's layout, so their fonts are
// checked separately: first the starting font, then one set on the form and passed on by
// SetupControlsFontsFromForm().
TEST_F(PageFlowTest, ThePageBarsAndPopupMenuTakeTheFormsFont) {
  cachePage("Czcionki");
  TKvCustomForm* form = open("Czcionki");
  KvBarManager* bars = form->BarManager();
  ASSERT_NE(bars, nullptr);
  EXPECT_EQ(form->GetPageBarManager(), bars);
  EXPECT_EQ(bars->objectName(), "dxbmBarManager");
  EXPECT_EQ(bars->font().family(), "Segoe UI");
  EXPECT_EQ(bars->font().pixelSize(), 12);
  // The pop-up menu holds the page properties entry.
  QMenu* menu = form->PopupMenu()->menu();
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions().first()->text(), "Właściwości strony...");
  EXPECT_EQ(form->PopupMenu()->objectName(), "pmPopupMenu");

  // Family and size both differ from the starting font, so a value that was not carried over shows
  // up.
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPointSize(14);
  form->setFont(f);
  form->SetupControlsFontsFromForm();
  EXPECT_EQ(bars->font().family(), "DejaVu Sans");
  EXPECT_EQ(bars->font().pointSize(), 14);
  EXPECT_FALSE(bars->scaled());
  EXPECT_EQ(form->PopupMenu()->menu()->font().pointSize(), 14);
  auto* list = qobject_cast<KvLayoutLookList*>(form->GetPageLookAndFeelList());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->editView()->groupCaptionFont.family, "DejaVu Sans");
  EXPECT_EQ(list->boldCaption()->itemCaptionFont.family, "DejaVu Sans");
  // The look keeps its size in pixels. At 96 pixels and 72 points to the inch, 14 points give 14 *
  // 96 / 72 = 18.67, rounded to 19.
  EXPECT_EQ(list->boldCaption()->itemCaptionFont.pixelSize, qRound(14 * 96.0 / 72.0));
}

}  // namespace

#include "PageFlowTest.moc"
