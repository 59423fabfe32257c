// Page elements, actions and page scripts on a real page form: the page is
// built, stored as a page row stores it (the compressed definition) and read
// back, then opened by the panel factory into the real main window, as a
// user opens it.
#include "KvMainWindowFixture.h"
#include "KvShellTestSupport.h"

#include "framework/core/persistence/KvBlob.h"
#include "framework/core/session/KvPermissions.h"
#include "framework/ui/actions/TKvAction.h"
#include "framework/ui/actions/TKvActionList.h"
#include "framework/ui/elements/TKvUIBarButton.h"
#include "framework/ui/elements/TKvUIBars.h"
#include "framework/ui/elements/TKvUIButton.h"
#include "framework/ui/elements/TKvUIButtonRow.h"
#include "framework/ui/elements/TKvUIEditItems.h"
#include "framework/ui/elements/TKvUILayoutGroup.h"
#include "framework/ui/elements/TKvUITimer.h"
#include "platform/base/KvShortCut.h"
#include "platform/widgets/bars/KvBar.h"
#include "platform/widgets/bars/KvBarItem.h"
#include "platform/widgets/bars/KvBarItemLinks.h"
#include "platform/widgets/bars/KvBarManager.h"
#include "platform/widgets/buttons/KvButton.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItem.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "framework/ui/elements/TKvUIElement.h"
#include "scripting/KvScripting.h"
#include "scripting/TKvScriptingProviders.h"
#include "shell/forms/TKvCustomForm.h"
#include "shell/mainwindow/TkvMainForm.h"
#include "shell/pages/KvRegisterPageClasses.h"
#include "shell/pages/TKvPanelFactory.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/pages/TKvUIPage.h"
#include "shell/startup/KvShellWiring.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Puts the declarations before the script's main block and the statements of main inside it. Each
// part has to bring its own line ends; with both empty the result is just "begin" and "end." on
// two lines.
QString script(const QString& routines, const QString& main = QString()) {
  return routines + QStringLiteral("begin\r\n") + main + QStringLiteral("end.");
}

// SetShortCut() takes a number and not a Qt key sequence, so the key is converted here.
int shortCut(QKeyCombination key) { return kvKeySequenceToShortCut(QKeySequence(key)); }

// The line the user types into: the control itself or the line inside it.
QLineEdit* lineOf(QWidget* control) {
  // findChild() searches descendants and not the widget itself, so a control that is a line edit
  // has to be tested first. A null control gives null, which the callers can assert on.
  if (auto* line = qobject_cast<QLineEdit*>(control)) return line;
  return control ? control->findChild<QLineEdit*>() : nullptr;
}

// The tool button a bar shows for an action.
QToolButton* toolButtonOf(QWidget* form, QAction* action) {
  // Goes by the default action, so it finds the button whatever its caption. The result is null
  // when no tool button of the form shows the action, as for one that appears only in a pop-up
  // menu.
  for (QToolButton* b : form->findChildren<QToolButton*>())
    if (b->defaultAction() == action) return b;
  return nullptr;
}

// A test builds a page with newPage() and add(), passes it through store() and then opens it by
// name. What the form shows has thus survived writing and reading, and a property that is lost on
// the way makes the test fail.
class PageJoinsTest : public KvMainWindowFixture {
 protected:
  // A new page definition to fill in.
  static std::unique_ptr<TKvUIPage> newPage(const QString& name, const QString& pageScript) {
    // Owned by the test and used only as the model for store(). The page that opens later is a
    // separate object, so changes made here after store() have no effect on it.
    auto page = std::make_unique<TKvUIPage>();
    page->SetName(name);
    page->SetCaption(name);
    page->SetScript(pageScript);
    return page;
  }
  template <class T>
  static T* add(TKvUIContainer* parent, const QString& name) {
    // The parent takes the element in before it is named. The returned pointer belongs to the
    // model page; after open() the live element has to be looked up by name with FindElement().
    // The name also ties an element to its script routines: Pole goes with Pole_OnChange.
    auto* element = new T();
    parent->AddElement(element);
    element->SetName(name);
    return element;
  }
  // The page as the page cache holds it after reading its row: the stored
  // (compressed) definition read into a new page.
  static TKvUIPage* store(const TKvUIPage& built) {
    // From here on the built page is read for nothing but its name; the rest of the new page comes
    // out of this blob.
    const QByteArray blob = KvObjectPayload(&built, true);
    auto* page = new TKvUIPage();
    {
      // The scope has to be alive while the definition is loaded and ends with the block, so the
      // name and state set afterwards count as ordinary changes.
      KvElementReadScope reading(page);
      LoadObjectFromBlobField(QVariant(blob), page);
    }
    page->SetName(built.Name());
    // Comes after the load and SetName(), so that neither leaves the cached page looking edited.
    page->SetModified(false);
    // UIApp() becomes the owner, so callers may use the returned page but must not delete it.
    page->setParent(UIApp());
    UIApp()->AddElement(page);
    return page;
  }
};

// ---- page events without arguments ------------------------------------------

TEST_F(PageJoinsTest, PageEventsWithoutParametersRunAndAnAbortRefusesThePage) {
  // Both routines are declared without parameters, not even a Sender, and still have to be found
  // and run, BeforeInitialization ahead of OnShow.
  auto built = newPage(QStringLiteral("Zdarzenia"),
                       script(QStringLiteral("procedure BeforeInitialization;\r\nbegin\r\n  ShowMessage('before');\r\n"
                                             "end;\r\n\r\nprocedure OnShow;\r\nbegin\r\n  ShowMessage('show');\r\n"
                                             "end;\r\n\r\n")));
  store(*built);
  TKvCustomForm* form = open(QStringLiteral("Zdarzenia"));
  ASSERT_NE(form, nullptr);
  settle();
  EXPECT_EQ(texts(), QStringList({"before", "show"}));

  // Abort in BeforeInitialization: no page, no tab, nothing shown.
  scope.ui().clear();
  auto refusing = newPage(QStringLiteral("Odmowa"),
                          script(QStringLiteral("procedure BeforeInitialization;\r\nbegin\r\n  Abort;\r\nend;\r\n\r\n"
                                                "procedure OnShow;\r\nbegin\r\n  ShowMessage('show');\r\nend;\r\n\r\n")));
  store(*refusing);
  // The tab of the first page is still open, so the count is compared with its value before the
  // refused page and not with zero.
  const int tabs = main->PageControl()->count();
  // The abort leaves open() as an exception, so the caller learns that no form was made. No
  // message box goes with it.
  EXPECT_THROW(open(QStringLiteral("Odmowa")), EKvAbort);
  settle();
  EXPECT_EQ(PanelFactory()->FindOpenForm(QStringLiteral("Odmowa"), false), nullptr);
  EXPECT_EQ(main->PageControl()->count(), tabs);
  EXPECT_TRUE(texts().isEmpty()) << texts().join(" | ").toStdString();
}

// ---- event boundaries --------------------------------------------------------

TEST_F(PageJoinsTest, AbortsAndErrorsOfEventHandlersNeverReachTheEventLoop) {
  // Four handlers fail on purpose. The timer counts its ticks: the first aborts, the second raises
  // an error, the third shows a text and later ones do nothing, so one timer covers the silent,
  // the reported and the normal outcome.
  auto built = newPage(
      QStringLiteral("Granice"),
      script(QStringLiteral(
          "var Ticks: Integer;\r\n\r\n"
          "procedure Zegar_OnTimer(Sender: TObject);\r\nbegin\r\n  Ticks := Ticks + 1;\r\n"
          "  if Ticks = 1 then Abort;\r\n  if Ticks = 2 then RaiseError('Zegar %d', [Ticks]);\r\n"
          "  if Ticks = 3 then ShowMessage('trzeci');\r\nend;\r\n\r\n"
          "procedure Pole_OnChange;\r\nbegin\r\n  Abort;\r\nend;\r\n\r\n"
          "procedure Szczegoly_OnCollapsing(Sender: TObject; var Allow: Boolean);\r\nbegin\r\n  Abort;\r\nend;\r\n\r\n"
          "procedure Zakladki_OnTabChanging(Sender: TObject; Index: Integer; Name: String; var Allow: Boolean);\r\n"
          "begin\r\n  RaiseError('Nie wolno zmienić zakładki', []);\r\nend;\r\n\r\n")));
  auto* row = add<TKvUIButtonRow>(built.get(), QStringLiteral("Przyciski"));
  auto* field = add<TKvUIBRItem>(row, QStringLiteral("Pole"));
  field->SetEditPropertiesClass(QStringLiteral("TcxTextEdit"));
  auto* details = add<TKvUILayoutGroup>(built.get(), QStringLiteral("Szczegoly"));
  // Gives the group its expand button, so that collapsing it is an action open to the user.
  details->ButtonOptions()->SetShowExpandButton(true);
  auto* tabs = add<TKvUILayoutGroup>(built.get(), QStringLiteral("Zakladki"));
  // Turns the two groups added next into tabs, indices 0 and 1.
  tabs->SetLayoutDirection(KvUi::ldTabbed);
  add<TKvUILayoutGroup>(tabs, QStringLiteral("Pierwsza"))->SetCaption(QStringLiteral("Pierwsza"));
  add<TKvUILayoutGroup>(tabs, QStringLiteral("Druga"))->SetCaption(QStringLiteral("Druga"));
  add<TKvUITimer>(built.get(), QStringLiteral("Zegar"))->SetInterval(10);
  store(*built);
  TKvCustomForm* form = open(QStringLiteral("Granice"));
  ASSERT_NE(form, nullptr);
  settle();

  // A timer routine: an abort is silent, an error is shown, the timer goes on.
  EXPECT_TRUE(QTest::qWaitFor([&] { return texts().size() >= 2; }, 5000));
  // Tick 1 leaves no trace, tick 2 is formatted with its number into "Zegar 2" and tick 3 gives
  // "trzeci". The exact list also shows that the timer survived both the abort and the error.
  EXPECT_EQ(texts(), QStringList({"Zegar 2", "trzeci"}));
  // The timer is switched off before the messages are cleared, so the checks below cannot pick up
  // a text of its own.
  form->Page()->FindElement(QStringLiteral("Zegar"))->SetEnabled(false);
  if (auto* timer = qobject_cast<QTimer*>(form->Page()->FindElement(QStringLiteral("Zegar"))->WrappedObject()))
    timer->stop();
  scope.ui().clear();

  // An edit item's change routine that aborts: the typed text stays, nothing shown.
  QLineEdit* line = lineOf(qobject_cast<TKvUIBRItem*>(form->Page()->FindElement(QStringLiteral("Pole")))->Editor());
  ASSERT_NE(line, nullptr);
  // The change routine aborts while the user types, yet both letters have to arrive: the abort
  // ends the routine and not the edit.
  QTest::keyClicks(line, QStringLiteral("ab"));
  EXPECT_EQ(line->text(), QStringLiteral("ab"));

  // A group's collapse vetoed by an abort: it stays expanded, silently.
  auto* group = qobject_cast<KvLayoutGroup*>(form->GetPageLayoutControl()->findItem(QStringLiteral("Szczegoly")));
  ASSERT_NE(group, nullptr);
  // False reports the veto. The abort counts as a refusal even though the routine did not set
  // Allow.
  EXPECT_FALSE(group->setExpanded(false));
  EXPECT_TRUE(group->isExpanded());
  EXPECT_TRUE(texts().isEmpty()) << texts().join(" | ").toStdString();

  // A tab change whose routine fails: the error box, and the tab stays.
  auto* tabbed = qobject_cast<KvLayoutGroup*>(form->GetPageLayoutControl()->findItem(QStringLiteral("Zakladki")));
  ASSERT_NE(tabbed, nullptr);
  // The starting tab is remembered and not assumed, then compared after the failed change.
  const int before = tabbed->activeTabIndex();
  EXPECT_FALSE(tabbed->setActiveTabIndex(1, true));
  EXPECT_EQ(tabbed->activeTabIndex(), before);
  // The collapse above added nothing, so this one text belongs to the tab change. Unlike an abort,
  // an error both refuses the change and is shown.
  EXPECT_EQ(texts(), QStringList({"Nie wolno zmienić zakładki"}));
}

// ---- shortcuts -------------------------------------------------------------------

TEST_F(PageJoinsTest, TwoActionsOnOneKeyRunTheFirstEnabledInListOrder) {
  // Pierwszy takes its enabled state from a script variable through its update routine. The main
  // block sets the variable to True when the script starts, and Zablokuj sets it to False, so the
  // test can switch the first action off from outside.
  auto built = newPage(
      QStringLiteral("Klawisze"),
      script(QStringLiteral(
                 "var PierwszyWolno: Boolean;\r\n\r\n"
                 "procedure Pierwszy_OnExecute(Sender: TObject);\r\nbegin\r\n  ShowMessage('pierwszy');\r\nend;\r\n\r\n"
                 "procedure Pierwszy_OnUpdate(Sender: TKvAction);\r\nbegin\r\n  Sender.Enabled := PierwszyWolno;\r\n"
                 "end;\r\n\r\n"
                 "procedure Drugi_OnExecute(Sender: TObject);\r\nbegin\r\n  ShowMessage('drugi');\r\nend;\r\n\r\n"
                 "procedure Zablokuj;\r\nbegin\r\n  PierwszyWolno := False;\r\nend;\r\n\r\n"),
             QStringLiteral("  PierwszyWolno := True;\r\n")));
  auto* row = add<TKvUIButtonRow>(built.get(), QStringLiteral("Przyciski"));
  auto* field = add<TKvUIBRItem>(row, QStringLiteral("Pole"));
  field->SetEditPropertiesClass(QStringLiteral("TcxTextEdit"));
  // The order matters: Pierwszy is added first and so comes first among the actions that share the
  // key.
  for (const QString& name : {QStringLiteral("Pierwszy"), QStringLiteral("Drugi")}) {
    auto* button = add<TKvUIButton>(row, name);
    button->SetCaption(name);
    button->SetShortCut(shortCut(Qt::CTRL | Qt::Key_Insert));
  }
  store(*built);
  TKvCustomForm* form = open(QStringLiteral("Klawisze"));
  ASSERT_NE(form, nullptr);
  settle();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  QLineEdit* line = lineOf(qobject_cast<TKvUIBRItem*>(form->Page()->FindElement(QStringLiteral("Pole")))->Editor());
  ASSERT_NE(line, nullptr);
  line->setFocus();
  // The key is sent to a text editor on purpose. A QLineEdit has its own use for Ctrl+Insert, so
  // the page's action has to be tried before the editor.
  ASSERT_EQ(QApplication::focusWidget(), line);

  QTest::keyClick(line, Qt::Key_Insert, Qt::ControlModifier);
  settle();
  EXPECT_EQ(texts(), QStringList({"pierwszy"}));
  // The first one disabled: the same key runs the second.
  form->ScriptingProvider()->CallFunction(QStringLiteral("Zablokuj"));
  // Nothing but the script variable has changed so far, and no settle() comes between. Pierwszy
  // has to be brought up to date before the key is matched, or it would run again.
  QTest::keyClick(line, Qt::Key_Insert, Qt::ControlModifier);
  settle();
  EXPECT_EQ(texts(), QStringList({"pierwszy", "drugi"}));
  EXPECT_TRUE(line->text().isEmpty());
}

// The page with the default button is open but hidden behind another tab when Return is first
// pressed. Its button must not react until its own page is the current one.
TEST_F(PageJoinsTest, ADefaultButtonTakesReturnOnlyOnItsOwnPage) {
  auto first = newPage(QStringLiteral("Pierwsza"),
                       script(QStringLiteral("procedure OK_OnExecute(Sender: TObject);\r\nbegin\r\n"
                                             "  ShowMessage('ok');\r\nend;\r\n\r\n")));
  auto* row = add<TKvUIButtonRow>(first.get(), QStringLiteral("Przyciski"));
  add<TKvUIBRItem>(row, QStringLiteral("Pole"))->SetEditPropertiesClass(QStringLiteral("TcxTextEdit"));
  add<TKvUIButton>(row, QStringLiteral("OK"))->SetCaption(QStringLiteral("OK"));
  // The default flag is set on this cached page, after it was read back and before the form is
  // opened from it. Setting it on the built page would not do, since the flag is not stored.
  TKvUIPage* cached = store(*first);
  // A default button is asked for by the page's code, never stored.
  qobject_cast<TKvUIButton*>(cached->FindElement(QStringLiteral("OK")))->SetDefault(true);
  auto second = newPage(QStringLiteral("Druga"), script(QString()));
  add<TKvUIBRItem>(add<TKvUIButtonRow>(second.get(), QStringLiteral("Przyciski")), QStringLiteral("Pole"))
      ->SetEditPropertiesClass(QStringLiteral("TcxTextEdit"));
  store(*second);

  TKvCustomForm* withDefault = open(QStringLiteral("Pierwsza"));
  TKvCustomForm* other = open(QStringLiteral("Druga"));
  ASSERT_TRUE(withDefault && other);
  settle();
  // The page opened last is the current one, so the default button sits on the hidden tab for the
  // first key press.
  ASSERT_EQ(main->PageControl()->currentWidget(), other);
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  QLineEdit* line = lineOf(qobject_cast<TKvUIBRItem*>(other->Page()->FindElement(QStringLiteral("Pole")))->Editor());
  line->setFocus();
  // Counts the Return presses that reach the editor: an empty message list alone would not show
  // that the key arrived anywhere.
  int returns = 0;
  QObject::connect(line, &QLineEdit::returnPressed, [&] { ++returns; });
  QTest::keyClick(line, Qt::Key_Return);
  settle();
  EXPECT_TRUE(texts().isEmpty()) << texts().join(" | ").toStdString();
  EXPECT_EQ(returns, 1);  // the editor of the shown page got its Return

  main->PageControl()->setCurrentWidget(withDefault);
  QLineEdit* own = lineOf(qobject_cast<TKvUIBRItem*>(withDefault->Page()->FindElement(QStringLiteral("Pole")))->Editor());
  own->setFocus();
  QTest::keyClick(own, Qt::Key_Return);
  settle();
  EXPECT_EQ(texts(), QStringList({"ok"}));
}

// ---- toolbars and popup menus ----------------------------------------------------

TEST_F(PageJoinsTest, ToolbarAndPopupMenuActionsFollowTheirUpdateRoutinesAfterATimer) {
  // Both actions take their enabled state from Wolno, which starts as False and is set to True by
  // the timer. No key or mouse input happens in between, so the change has to reach the toolbar
  // and the menu by itself.
  auto built = newPage(
      QStringLiteral("Paski"),
      script(QStringLiteral(
                 "var Wolno: Boolean;\r\n\r\n"
                 "procedure Przelicz_OnExecute(Sender: TObject);\r\nbegin\r\n  ShowMessage('przelicz');\r\nend;\r\n\r\n"
                 "procedure Przelicz_OnUpdate(Sender: TKvAction);\r\nbegin\r\n  Sender.Enabled := Wolno;\r\nend;\r\n\r\n"
                 "procedure Kopiuj_OnExecute(Sender: TObject);\r\nbegin\r\n  ShowMessage('kopiuj');\r\nend;\r\n\r\n"
                 "procedure Kopiuj_OnUpdate(Sender: TKvAction);\r\nbegin\r\n  Sender.Enabled := Wolno;\r\nend;\r\n\r\n"
                 "procedure Zegar_OnTimer(Sender: TObject);\r\nbegin\r\n  Wolno := True;\r\nend;\r\n\r\n"),
             QStringLiteral("  Wolno := False;\r\n")));
  auto* menu = add<TKvUIPopupMenu>(built.get(), QStringLiteral("Menu"));
  add<TKvUIBarButton>(menu, QStringLiteral("Kopiuj"))->SetCaption(QStringLiteral("Kopiuj"));
  auto* toolbar = add<TKvUIToolbar>(built.get(), QStringLiteral("Pasek"));
  add<TKvUIBarButton>(toolbar, QStringLiteral("Przelicz"))->SetCaption(QStringLiteral("Przelicz"));
  auto* timer = add<TKvUITimer>(built.get(), QStringLiteral("Zegar"));
  // Long enough for the disabled state to be seen first. With an interval as short as the 10 used
  // for the other timer, Wolno could be True before the first check.
  timer->SetInterval(1000);
  store(*built);
  TKvCustomForm* form = open(QStringLiteral("Paski"));
  ASSERT_NE(form, nullptr);
  settle();

  auto* onBar = qobject_cast<TKvUIBarButton*>(form->Page()->FindElement(QStringLiteral("Przelicz")));
  auto* inMenu = qobject_cast<TKvUIBarButton*>(form->Page()->FindElement(QStringLiteral("Kopiuj")));
  ASSERT_TRUE(onBar->Action() && inMenu->Action());
  // The toolbar entry is checked on its visible button. The menu is not open, so its entry is
  // checked through its action.
  QToolButton* tool = toolButtonOf(form, onBar->Action());
  ASSERT_NE(tool, nullptr);
  // Every action of the page is in its action list, wherever it is shown.
  const QList<TKvAction*> listed = TKvActionList::ActionsOf(form->GetPageActionList());
  EXPECT_TRUE(listed.contains(onBar->Action()));
  EXPECT_TRUE(listed.contains(inMenu->Action()));
  // The actions become disabled when their update routines have run, which may be after the form
  // is shown, hence the wait.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !tool->isEnabled() && !inMenu->Action()->isEnabled(); }, 2000));

  // The timer's routine allows them: they come alive with no input at all.
  EXPECT_TRUE(QTest::qWaitFor([&] { return tool->isEnabled() && inMenu->Action()->isEnabled(); }, 5000));
  // click() does nothing on a disabled button, so the message also confirms that the button really
  // works again.
  tool->click();
  settle();
  EXPECT_EQ(texts(), QStringList({"przelicz"}));
}

// ---- validation --------------------------------------------------------------------

TEST_F(PageJoinsTest, AFailingValidationRoutineRefusesTheValue) {
  // A routine body that starts with its own variables, so it can follow different headers. The
  // division goes through a variable set to 0, which makes it fail when the routine runs.
  const QString failing = QStringLiteral("var a: Integer;\r\nbegin\r\n  a := 0;\r\n  a := 1 div a;\r\nend;\r\n\r\n");
  auto built = newPage(
      QStringLiteral("Walidacja"),
      script(QStringLiteral("procedure Widok_Pole_OnValidate(Sender: TObject; var Value: Variant; var ErrorText: String; "
                            "var Error: Boolean);\r\n") +
             failing +
             QStringLiteral("procedure Widok_Pole_OnButtonClick(Sender: TObject; Index: Integer);\r\n") + failing));
  // The page has no elements: the routines are called by name, and the name alone separates the
  // two cases, as their bodies are the same.
  store(*built);
  TKvCustomForm* form = open(QStringLiteral("Walidacja"));
  ASSERT_NE(form, nullptr);
  settle();
  // Called as an edit view item calls it, in the ordinary mode: the error is
  // shown and the value does not go through.
  QVariant params = QVariantList{QVariant(), QStringLiteral("x"), QString(), false};
  // The list fills Sender, Value, ErrorText and Error in that order. The exception after the
  // message box is what stops the caller from accepting the value.
  EXPECT_THROW(form->ScriptingProvider()->CallFunction1(QStringLiteral("Widok_Pole_OnValidate"), params), EKvAbort);
  // An assert, because the next check reads the first text.
  ASSERT_EQ(texts().size(), 1);
  EXPECT_TRUE(texts()[0].startsWith(QStringLiteral("W funkcji [Widok_Pole_OnValidate] wystąpił błąd")))
      << texts()[0].toStdString();
  // Any other event carries on after the box.
  QVariant click = QVariantList{QVariant(), 0};
  // Same failing body, other event: the box appears again but no exception follows, which brings
  // the count to 2.
  EXPECT_NO_THROW(form->ScriptingProvider()->CallFunction1(QStringLiteral("Widok_Pole_OnButtonClick"), click));
  EXPECT_EQ(texts().size(), 2);
}

// ---- bar items -------------------------------------------------------------------

TEST_F(PageJoinsTest, ABarItemIsBuiltFromItsEditPropertiesClass) {
  auto built = newPage(QStringLiteral("Pozycje"),
                       script(QStringLiteral("procedure Ilosc_OnChange(Sender: TObject);\r\nbegin\r\n"
                                             "  ShowMessage('zmiana');\r\nend;\r\n\r\n")));
  auto* toolbar = add<TKvUIToolbar>(built.get(), QStringLiteral("Pasek"));
  auto* item = add<TKvUIBarItem>(toolbar, QStringLiteral("Ilosc"));
  // The class is given by the name of its properties, and the editor made from it has the name
  // without that ending: TcxSpinEditProperties leads to a TcxSpinEdit.
  item->SetEditPropertiesClass(QStringLiteral("TcxSpinEditProperties"));
  auto* text = add<TKvUIBarItem>(toolbar, QStringLiteral("Opis"));
  text->SetEditPropertiesClass(QStringLiteral("TcxTextEditProperties"));
  store(*built);
  TKvCustomForm* form = open(QStringLiteral("Pozycje"));
  ASSERT_NE(form, nullptr);
  settle();
  auto* spin = qobject_cast<TKvUIBarItem*>(form->Page()->FindElement(QStringLiteral("Ilosc")));
  auto* line = qobject_cast<TKvUIBarItem*>(form->Page()->FindElement(QStringLiteral("Opis")));
  ASSERT_TRUE(spin && line);
  // Checked one level at a time, bar item and then editor, because the lines below go through
  // both.
  ASSERT_TRUE(spin->BarItem() && line->BarItem());
  ASSERT_TRUE(spin->BarItem()->editor() && line->BarItem()->editor());
  // Asks for the class name at run time, so a general editor put in place of the named one is
  // noticed.
  EXPECT_STREQ(spin->BarItem()->editor()->metaObject()->className(), "TcxSpinEdit");
  EXPECT_STREQ(line->BarItem()->editor()->metaObject()->className(), "TcxTextEdit");
  // A value set from code has to reach the change routine too, and just once, as the single
  // message shows.
  spin->SetValue(5);
  settle();
  EXPECT_EQ(texts(), QStringList({"zmiana"}));
}

// ---- smaller mends -----------------------------------------------------------------

TEST_F(PageJoinsTest, PageImagesHiddenButtonsAndUnnamedToolbars) {
  // An enabled button (its routine exists) shows its picture in full colour.
  auto built = newPage(QStringLiteral("Obrazki"),
                       script(QStringLiteral("procedure Czerwony_OnExecute(Sender: TObject);\r\nbegin\r\nend;\r\n\r\n")));
  QPixmap red(16, 16);
  red.fill(Qt::red);
  // Added before store(), so the picture is written with the page and read back like the rest of
  // it. It is the first image and so has index 0.
  built->ImageList().Add(red);
  auto* row = add<TKvUIButtonRow>(built.get(), QStringLiteral("Przyciski"));
  auto* pictured = add<TKvUIButton>(row, QStringLiteral("Czerwony"));
  pictured->SetCaption(QStringLiteral("C"));
  pictured->SetImageIndex(0);
  add<TKvUIButton>(row, QStringLiteral("Ukryty"))->SetCaption(QStringLiteral("Ukryty"));
  // The toolbars are given empty names, so they cannot be told apart by name. Each gets a button
  // of its own to show where it ends up.
  for (int i = 0; i < 2; ++i) {
    auto* toolbar = add<TKvUIToolbar>(built.get(), QString());
    add<TKvUIBarButton>(toolbar, QStringLiteral("Pasek%1").arg(i))->SetCaption(QStringLiteral("Pasek %1").arg(i));
  }
  store(*built);
  TKvCustomForm* form = open(QStringLiteral("Obrazki"));
  ASSERT_NE(form, nullptr);
  settle();

  // The button shows the page's own image 0.
  KvButton* button = qobject_cast<TKvUIButton*>(form->Page()->FindElement(QStringLiteral("Czerwony")))->Button();
  ASSERT_NE(button, nullptr);
  const QImage shown = button->grab().toImage();
  bool redShown = false;
  // Looks for one pixel of exactly pure red and stops at the first. A picture drawn greyed out, as
  // for a disabled button, would have none.
  for (int y = 0; y < shown.height() && !redShown; ++y)
    for (int x = 0; x < shown.width() && !redShown; ++x) redShown = shown.pixelColor(x, y) == QColor(Qt::red);
  EXPECT_TRUE(redShown);

  // A button the user hid in the layout stays hidden when its action changes.
  auto* hidden = qobject_cast<TKvUIButton*>(form->Page()->FindElement(QStringLiteral("Ukryty")));
  ASSERT_TRUE(hidden->Button() && hidden->LayoutItem() && hidden->Action());
  // Hidden through the layout item, as the user does it, and not through the action. The settle()
  // after it lets the layout pass this on to the button.
  hidden->LayoutItem()->setVisible(false);
  settle();
  ASSERT_FALSE(hidden->Button()->isVisible());
  // Caption and enabled state are both changed, since either one makes the button update itself
  // and could bring it back on screen.
  hidden->Action()->SetCaption(QStringLiteral("Inny"));
  hidden->Action()->SetEnabled(false);
  settle();
  EXPECT_FALSE(hidden->Button()->isVisible());

  // Two toolbars without a name: two bars, one button each.
  ASSERT_EQ(form->BarManager()->bars().size(), 2);
  // One link in each bar rules out that both buttons landed on one bar while the other stayed
  // empty.
  for (KvBar* bar : form->BarManager()->bars()) EXPECT_EQ(bar->itemLinks()->count(), 1);
}

}  // namespace

