// Page forms: typed characters through the page script, the mouse wheel
// handed to the grid under the cursor, editing focus, provider actions, and
// opening modal to the active page.
#include "framework/core/session/KvPermissions.h"
#include "KvShellTestSupport.h"
#include "KvTestSteps.h"

#include "framework/core/KvExceptions.h"
#include "framework/ui/actions/IKvProviderAction.h"
#include "framework/ui/elements/TKvUILayoutGroup.h"
#include "framework/ui/views/KvViewPublish.h"
#include "framework/ui/views/TKvUICustomView.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvMemDataSet.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridTableView.h"
#include "platform/os/KvPostedEvent.h"
#include "platform/os/KvWindowMessages.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutItems.h"
#include "scripting/KvScripting.h"
#include "scripting/TKvScriptingProviders.h"
#include "shell/forms/KvFormProviders.h"
#include "shell/forms/KvModalScheduler.h"
#include "shell/forms/TKvCustomForm.h"
#include "shell/pages/KvRegisterPageClasses.h"
#include "shell/pages/TKvPanelFactory.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/pages/TKvUIPage.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

namespace {

// QWidget has to stay the first base, as Qt's meta-object compiler requires, and Q_INTERFACES lets
// qobject_cast reach IKvMainForm from a plain QObject pointer.
class MoreMainForm : public QWidget, public IKvMainForm {
  Q_OBJECT
  Q_INTERFACES(IKvMainForm)
 public:
  MoreMainForm() {
    tabs = new QTabWidget(this);
    tabs->resize(800, 600);
    resize(800, 600);
  }
  // Gives null when there is no tab or when the current tab is not a page form, since qobject_cast
  // passes null through and rejects other classes.
  QObject* ActivePageForm() override { return qobject_cast<TKvCustomForm*>(tabs->currentWidget()); }
  QObject* PageHostControl() override { return tabs; }
  QTabWidget* tabs;
};

// A view stand-in: a dataset, the focus-on-edit flag and an editor of its own.
class TKvTestFocusView : public TKvUIElement {
  Q_OBJECT
  Q_PROPERTY(QString Dataset MEMBER dataset)
  Q_PROPERTY(bool FocusOnEdit MEMBER focusOnEdit)
 public:
  // Q_INVOKABLE makes the constructor known to the meta-object, so a view can be created from its
  // class alone.
  Q_INVOKABLE explicit TKvTestFocusView(QObject* owner = nullptr) : TKvUIElement(owner) {}
  // Builds its editor only inside a layout group; for another owner it returns null and creates
  // nothing. The editor becomes the wrapped object, which is where the focus test looks for it.
  QObject* Compose(QObject* owner) override {
    auto* g = qobject_cast<KvLayoutGroup*>(owner);
    if (!g) return nullptr;
    auto* edit = new QLineEdit;
    SetLayoutItem(g->addControl(edit, QStringLiteral("Widok")));
    SetWrappedObject(edit);
    return TKvUIElement::Compose(owner);
  }
  bool CanSetFocus() const override { return true; }
  // Carries dataset and the focus flag over to another view, then lets the base class copy its
  // part. A source of a different class, or null, skips the first step.
  void Assign(const QObject* source) override {
    if (auto* v = qobject_cast<const TKvTestFocusView*>(source)) {
      dataset = v->dataset;
      focusOnEdit = v->focusOnEdit;
    }
    TKvUIElement::Assign(source);
  }
  QString dataset;
  bool focusOnEdit = true;
};

// A data view without a control: composing only needs its data source.
class TKvTestComposeView : public TKvUICustomView {
  Q_OBJECT
  KV_VIEW_DATASET
 public:
  Q_INVOKABLE explicit TKvTestComposeView(QObject* owner = nullptr) : TKvUICustomView(owner) {}
  void Link() override {}
  void Unlink() override {}
  void UpdateItems(bool) override {}
  // Adds nothing to the layout and hands the owner back, so composing gets a non-null result
  // without a control.
  QObject* Compose(QObject* owner) override { return owner; }
};

class TestProviderAction : public QAction, public IKvProviderAction {
  Q_OBJECT
  Q_INTERFACES(IKvProviderAction)
 public:
  TestProviderAction(const QString& dataset, QObject* parent) : QAction(parent), dataset_(dataset) {}
  QString ProviderDatasetName() const override { return dataset_; }
  // Remembers the pointer without owning it, so that the test can compare it with the provider
  // that was expected.
  void SetActionProvider(QObject* provider) override { provider_ = provider; }
  QObject* provider_ = nullptr;

 private:
  QString dataset_;
};

// A provider reduced to two flags: Open sets active, a test sets editing, and the remaining calls
// do nothing or answer false. A test can so tell from active whether the provider was opened.
struct SimpleProvider : IKvFormProvider {
  QObject object;
  QString name;
  bool active = false, editing = false;
  // The address of a member, valid as long as the provider itself lives.
  QObject* Object() override { return &object; }
  QString DatasetName() const override { return name; }
  bool IsActive() const override { return active; }
  void Open() override { active = true; }
  void Refresh() override {}
  bool HasMaster() const override { return false; }
  bool IsModified() const override { return false; }
  void Cancel() override {}
  bool IsEditing() const override { return editing; }
  void PostEditors() override {}
  bool UsesCachedUpdates() const override { return false; }
  bool UpdatesPending() const override { return false; }
  void CancelUpdates() override {}
  bool HoldsRecord(const QString&, const QVariant&) override { return false; }
  bool Locate(const QString&, const QVariant&) override { return false; }
  void BeginUpdate() override {}
  void EndUpdate() override {}
  void Disconnect() override {}
  void Rebuild() override {}
};

// Opens pages in a real main window but with replaced permissions and providers. The replaced
// hooks are process-wide, so the previous ones are kept in the fixture and put back in TearDown.
class PageFormMoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KvScripting::install();
    KvRegisterPageClasses();
    KvClassRegistry::Register<TKvTestFocusView>();
    KvClassRegistry::Register<TKvTestComposeView>();
    // Starts with no cached pages, so that the same page name can be used by several tests.
    UIApp()->Clear();
    oldCheck = KvPermissions::SetCheck([](const QString&) { return true; });
    // The factory captures this fixture, so it must be replaced before the fixture is destroyed.
    oldFactory = KvFormProviders::SetFactory([this](const KvFormProviderRequest& r) {
      auto p = std::make_unique<SimpleProvider>();
      p->name = r.datasetName;
      // The raw pointer is noted before ownership moves to the caller. Entries in made are in
      // order of creation and may be used only while their owner is alive.
      made << p.get();
      return std::unique_ptr<IKvFormProvider>(std::move(p));
    });
    PanelFactory()->SetMainForm(&main);
    main.show();
    // The result of the wait below is dropped here; tests that depend on keyboard focus activate
    // the window again and assert it.
    main.activateWindow();
    (void)QTest::qWaitForWindowActive(&main);
  }
  void TearDown() override {
    // Forms go first, while the main window, the permission check and the provider factory they
    // were opened with are still in place.
    for (auto& f : PanelFactory()->Forms()) delete f;
    // Objects released with deleteLater would otherwise wait for an event loop that no longer
    // runs; this deletes them before the hooks are put back.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The main window is a member of the fixture and dies after TearDown, so the shared factory
    // must drop its pointer now.
    PanelFactory()->SetMainForm(nullptr);
    KvPermissions::SetCheck(std::move(oldCheck));
    KvFormProviders::SetFactory(std::move(oldFactory));
    UIApp()->Clear();
  }
  // Puts a page into the application's cache, where OpenPage and CreatePageForm find it by name.
  // The application becomes its parent, so callers must not delete the returned page.
  TKvUIPage* cachePage(const QString& name, const QString& script = TKvUICustomPage::DefaultScript()) {
    auto* page = new TKvUIPage();
    page->SetName(name);
    page->SetScript(script);
    page->setParent(UIApp());
    UIApp()->AddElement(page);
    return page;
  }

  KvShellTestScope scope;
  MoreMainForm main;
  QList<SimpleProvider*> made;
  KvPermissions::Check oldCheck;
  KvFormProviders::Factory oldFactory;
};

TEST_F(PageFormMoreTest, EditingChangedFocusesAViewWhoseProviderEdits) {
  TKvUIPage* page = cachePage(QStringLiteral("Fokus"));
  auto* view = new TKvTestFocusView(page);
  view->SetName(QStringLiteral("Widok"));
  view->dataset = QStringLiteral("Klienci");
  page->AddElement(view);
  auto* form = qobject_cast<TKvCustomForm*>(PanelFactory()->OpenPage(QStringLiteral("Fokus")));
  // Asks for the provider through the form, which reaches the replaced factory and leaves one
  // entry in made for the test to steer.
  form->GetProviderByDatasetName(QStringLiteral("Klienci"), QString(), true);
  ASSERT_EQ(made.size(), 1);
  // The form works with its own page, so the view is looked up there by name and not taken from
  // the cached page.
  auto* formView = qobject_cast<TKvTestFocusView*>(form->Page()->FindElement(QStringLiteral("Widok")));
  ASSERT_NE(formView, nullptr);
  auto* editor = qobject_cast<QLineEdit*>(formView->WrappedObject());
  ASSERT_NE(editor, nullptr);
  // A second editor that holds the focus at the start; without it a focus that stays could not be
  // told from one that moves.
  auto* other = new QLineEdit();
  form->GetPageRootGroup()->addItem(new KvLayoutControlItem(other));
  form->GetPageLayoutControl()->relayout();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  other->setFocus();

  // Posts the message for the view and runs the event loop once, so the form has handled it when
  // the function returns.
  auto post = [&] {
    auto e = std::make_unique<KvPostedEvent>(WM_KV_EDITING_CHANGED);
    e->setWObject(formView);
    kvPostMessage(form, std::move(e));
    QCoreApplication::processEvents();
  };
  post();  // not editing: the focus stays
  EXPECT_EQ(QApplication::focusWidget(), other);
  // Both conditions are needed. The first post had the flag but no editing, the second has editing
  // but no flag, and the third has both and moves the focus.
  made[0]->editing = true;
  formView->focusOnEdit = false;
  post();
  EXPECT_EQ(QApplication::focusWidget(), other);
  formView->focusOnEdit = true;
  post();
  EXPECT_EQ(QApplication::focusWidget(), editor);
}

TEST_F(PageFormMoreTest, ComposeAsksForTheProviderOfEveryViewWithoutOpeningIt) {
  TKvUIPage* page = cachePage(QStringLiteral("Widoki"));
  auto* top = new TKvTestComposeView(page);
  top->SetName(QStringLiteral("W1"));
  top->SetDataset(QStringLiteral("Towary"));
  page->AddElement(top);
  // A group inside the page, so that views below the top level are covered as well.
  auto* group = new TKvUILayoutGroup(page);
  group->SetName(QStringLiteral("Grupa"));
  page->AddElement(group);
  auto* nested = new TKvTestComposeView(group);
  nested->SetName(QStringLiteral("W2"));
  nested->SetDataset(QStringLiteral("Faktury"));
  group->AddElement(nested);
  auto* again = new TKvTestComposeView(group);  // the same data source: one provider
  again->SetName(QStringLiteral("W3"));
  // Differs from the first view's dataset in letter case alone, and must share its provider: three
  // views, two providers.
  again->SetDataset(QStringLiteral("TOWARY"));
  group->AddElement(again);

  auto* form = PanelFactory()->CreatePageForm(QStringLiteral("Widoki"), nullptr, nullptr, nullptr);
  ASSERT_NE(form, nullptr);
  QStringList names;
  for (SimpleProvider* p : made) {
    names << p->name;
    EXPECT_FALSE(p->active) << p->name.toStdString();
  }
  // The order is that of the views in the page, with the nested one second and no third entry for
  // the repeated dataset.
  EXPECT_EQ(names, QStringList({"Towary", "Faktury"}));
}

TEST_F(PageFormMoreTest, TypedCharactersPassThePageScript) {
  const QString script = QStringLiteral(
      "procedure Znaki_OnKeyPress(Sender: Variant; var Key: String);\r\nbegin\r\n"
      "  if Key = 'a' then Key := 'b';\r\n  if Key = 'x' then Key := '';\r\nend;\r\n\r\nbegin\r\nend.");
  // Runs with the wheel option off and on, since typed characters must reach the script in both
  // settings.
  for (bool redirect : {false, true}) {
    TKvUIPage* page = cachePage(QStringLiteral("Znaki"), script);
    page->SetRedirectMouseWheelMessagesToGrid(redirect);
    auto* form = qobject_cast<TKvCustomForm*>(PanelFactory()->OpenPage(QStringLiteral("Znaki")));
    ASSERT_NE(form, nullptr);
    auto* edit = new QLineEdit();
    form->GetPageRootGroup()->addItem(new KvLayoutControlItem(edit));
    form->GetPageLayoutControl()->relayout();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // Sets the focus again on each try, because a single request can be lost while the window is
    // still becoming active.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      edit->setFocus();
      return QApplication::focusWidget() == edit;
    }));
    // Without a handler found in the script the typed text would stay unchanged, so this separates
    // a missing handler from one that is not called.
    ASSERT_TRUE(form->ScriptingProvider()->FindLocal(QStringLiteral("Znaki_OnKeyPress")));
    // Traced through the script: a becomes b, c passes unchanged, x is emptied and so dropped, and
    // the last a becomes b, which gives bcb.
    QTest::keyClicks(edit, QStringLiteral("acxa"));
    EXPECT_EQ(edit->text(), QStringLiteral("bcb")) << "redirect " << redirect;
    // The form goes before the cached page is cleared; the next pass then caches a new page under
    // the same name.
    delete form;
    UIApp()->Clear();
  }
}

// Counts the wheel turns a widget receives.
class WheelSpy : public QObject {
 public:
  int turns = 0;
  // Returning false lets the event go on to the widget, so counting does not change what the turn
  // does.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Wheel) ++turns;
    return false;
  }
};

// A turn over a grid without the focus reaches its rows when the page asks
// for it, also over a part of the grid that is not its rows (its scroll bar);
// the rows hand a turn on to the scroll bar, which must not send it back.
TEST_F(PageFormMoreTest, TheWheelOverAGridWithoutFocusScrollsItsRows) {
  // Data set and source are declared outside the loop so that they outlive the grids attached to
  // them. With 200 rows the grid cannot show them all, which gives it a scroll bar.
  KvMemDataSet rows;
  rows.addFieldDef(QStringLiteral("NAZWA"), ftWideString, 20);
  rows.open();
  for (int i = 1; i <= 200; ++i) rows.appendRecord({QStringLiteral("Wiersz %1").arg(i)});
  rows.commitUpdates();
  // Back to the first record, so that there are rows left below to scroll to.
  rows.first();
  KvDataSource source;
  source.setDataSet(&rows);
  // Over the scroll bar the rows see the turn only if the page asks for it and the grid lacks the
  // focus: 1, 0, 0. Over the rows themselves they see it once either way, and a 2 there would mean
  // that the scroll bar had sent it back.
  const struct {
    bool redirect, gridFocused, overScrollBar;
    int turnsAtRows;
  } cases[] = {{true, false, true, 1},  {false, false, true, 0}, {true, true, true, 0},
               {true, false, false, 1}, {false, false, false, 1}};
  for (const auto& c : cases) {
    TKvUIPage* page = cachePage(QStringLiteral("Kolko"));
    page->SetRedirectMouseWheelMessagesToGrid(c.redirect);
    auto* form = qobject_cast<TKvCustomForm*>(PanelFactory()->OpenPage(QStringLiteral("Kolko")));
    ASSERT_NE(form, nullptr);
    auto* grid = new KvGridTableView();
    grid->controller()->setDataSource(&source);
    grid->controller()->addColumn(QStringLiteral("Nazwa"), QStringLiteral("NAZWA"));
    // Comes after the data source and the column are set, since it ties the two together; the
    // rebuild then fills the rows.
    grid->controller()->bindColumns();
    grid->controller()->rebuild();
    auto* edit = new QLineEdit();
    form->GetPageRootGroup()->addItem(new KvLayoutControlItem(edit));
    form->GetPageRootGroup()->addItem(new KvLayoutControlItem(grid));
    form->GetPageLayoutControl()->relayout();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QWidget* focus = c.gridFocused ? static_cast<QWidget*>(grid) : edit;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      focus->setFocus();
      return QApplication::focusWidget() == focus;
    }));
    // The cases over the scroll bar need a visible one as their target.
    ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
    WheelSpy spy;
    grid->viewport()->installEventFilter(&spy);
    const int top = grid->firstVisibleRow();
    QWidget* target = c.overScrollBar ? static_cast<QWidget*>(grid->verticalScrollBar()) : grid->viewport();
    const QPoint at = target->rect().center();
    // An angle of -120 is one notch of an ordinary wheel, turned to scroll down. Qt's default of
    // three lines per notch explains the top + 3 expected below.
    QWheelEvent turn(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &turn);
    QApplication::processEvents();
    const std::string what = "redirect " + std::to_string(c.redirect) + " focused " + std::to_string(c.gridFocused) +
                             " over the scroll bar " + std::to_string(c.overScrollBar);
    EXPECT_EQ(spy.turns, c.turnsAtRows) << what;
    // Either way the rows move on once: through the grid or its scroll bar.
    EXPECT_EQ(grid->firstVisibleRow(), top + 3) << what;
    // The turn may reach the rows but must not take the focus along.
    EXPECT_EQ(QApplication::focusWidget(), focus) << what;
    delete form;
    UIApp()->Clear();
  }
}

TEST_F(PageFormMoreTest, ProviderActionsGetTheirOpenedProvider) {
  cachePage(QStringLiteral("Akcje"));
  auto* form = PanelFactory()->CreatePageForm(QStringLiteral("Akcje"), nullptr, nullptr, nullptr);
  // The action is placed in the page's action list, where BindProviderActions looks for it.
  auto* action = new TestProviderAction(QStringLiteral("Faktury"), form->GetPageActionList());
  form->BindProviderActions();
  // The page has no views, so the single provider can come only from binding the action.
  ASSERT_EQ(made.size(), 1);
  EXPECT_EQ(action->provider_, &made[0]->object);
  // Binding opens the provider, whereas composing a page leaves the providers of its views closed.
  EXPECT_TRUE(made[0]->active);
}

TEST_F(PageFormMoreTest, AnUndockedPageOpensModalToTheActivePage) {
  cachePage(QStringLiteral("Lista"));
  TKvUIPage* editor = cachePage(QStringLiteral("Edytor"));
  // This setting makes the page open as a modal window instead of a tab.
  editor->SetDocked(false);
  // Opened first and outside the fibers, so it is the active page to which the editor then becomes
  // modal.
  auto* list = qobject_cast<TKvCustomForm*>(PanelFactory()->OpenPage(QStringLiteral("Lista")));
  ASSERT_NE(list, nullptr);
  QStringList log;
  KvTestSteps steps;
  // OpenPage does not return until the modal form has closed, so the log entry marks the resumed
  // caller; the next step runs while this one waits.
  steps.then([&] {
         PanelFactory()->OpenPage(QStringLiteral("Edytor"), KvTypes::mtPageType, nullptr);
         log << QStringLiteral("closed");
       })
      .then([&] {
              TKvCustomForm* modal = PanelFactory()->FindOpenForm(QStringLiteral("Edytor"), false);
              return modal && modal->isVisible();
            },
            [&] {
              TKvCustomForm* modal = PanelFactory()->FindOpenForm(QStringLiteral("Edytor"), false);
              EXPECT_TRUE(modal->isWindow());
              EXPECT_FALSE(list->isEnabled());  // only the parent page is disabled
              EXPECT_TRUE(main.tabs->isEnabled());
              EXPECT_TRUE(KvModalScheduler::Instance().HasOpenChildren(list));
              modal->setModalResult(mrOk);
            });
  // Ends as soon as the caller has logged, which happens only after the modal result was set in
  // the second step.
  ASSERT_TRUE(steps.runFibers([&] { return !log.isEmpty(); }));
  EXPECT_EQ(log, QStringList({"closed"}));
  EXPECT_TRUE(list->isEnabled());
  // The closed form is released through a deferred delete, so that has to be delivered before the
  // lookup can find nothing.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(PanelFactory()->FindOpenForm(QStringLiteral("Edytor"), false), nullptr);  // released after its caller
}

}  // namespace

#include "KvPageFormMoreTest.moc"
