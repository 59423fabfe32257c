// The demo application walked as a new user walks it: the program's own
// start-up with "-login DEMO -password demo" on the demo database
// (kavrin_demo_test, made by the test script from db/kavrin and db/demo, its
// definition written by the seed), the main window with the demo menu, the
// pages it opens, and the close question at the end.

#include "KvSessionTestSupport.h"
#include "KvShellTestSupport.h"

#include "framework/core/query/KvQueryRoutines.h"
#include "framework/core/session/TUser.h"
#include "framework/core/session/TkvDataModule.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "framework/ui/grid/TKvGridDBTableView.h"
#include "framework/ui/grid/TKvUIGridView.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/grid/KvGridColumn.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "framework/ui/menu/KvGUIMenuApp.h"
#include "platform/widgets/buttons/KvButton.h"
#include "platform/widgets/navbar/KvNavBar.h"
#include "scripting/KvScripting.h"
#include "scripting/library/KvScriptDataAccess.h"
#include "shell/forms/KvModalScheduler.h"
#include "shell/forms/TKvCustomForm.h"
#include "shell/mainwindow/TkvMainForm.h"
#include "shell/pages/KvRegisterPageClasses.h"
#include "shell/pages/TKvPanelFactory.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/pages/TKvUICustomPage.h"
#include "shell/startup/KvStartup.h"
#include "tools/seed/KvDemoSeed.h"

#include <QtCore/QFile>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kDatabase = QStringLiteral("kavrin_demo_test");

// The login without windows: no Shift, no dialog, no dictionary to load.
class SilentLoginUi : public KvLoginUi {
 public:
  bool shiftHeld() override { return false; }
  bool showLoginDialog(TKvDaneLogowania&) override { return false; }
  void loadSpellDictionary() override {}
};

void settle(int rounds = 5) {
  for (int i = 0; i < rounds; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// What the program registers before it starts.
void registerAsTheProgramDoes() {
  KvScripting::install();
  KvScriptDataAccess::install();
  KvRegisterUIClasses();
  KvRegisterPageClasses();
  KvInstallGUIMenuApp();
  KvInstallPanelFactory();
  RegisterADFunctions();
}

// The navigation bar's tree, one line per node, indented by depth.
QStringList shownMenu(TkvMainForm* form) {
  QStringList out;
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* n, int depth) {
    out << QString(depth * 2, QLatin1Char(' ')) + n->text(0);
    for (int i = 0; i < n->childCount(); ++i) walk(n->child(i), depth + 1);
  };
  QTreeWidget* tree = form->NavBar()->view();
  for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
  return out;
}

// Clicks the menu entry with that caption.
bool clickMenu(TkvMainForm* form, const QString& caption) {
  KvNavBar* bar = form->NavBar();
  bar->setExpanded(true);
  std::function<bool(KvNavBarGroup*)> find = [&](KvNavBarGroup* group) {
    for (const KvNavBarGroup::Entry& e : group->entries) {
      if (e.item && e.item->caption == caption) {
        bar->clickLink(group, e.item, Qt::NoModifier);
        return true;
      }
      if (e.group && find(e.group)) return true;
    }
    return false;
  };
  for (KvNavBarGroup* g : bar->groups())
    if (find(g)) return true;
  return false;
}

// The visible buttons of a form, by their shown text.
QStringList buttonTexts(QWidget* form) {
  QStringList out;
  for (KvButton* b : form->findChildren<KvButton*>())
    if (b->isVisible()) out << b->text();
  return out;
}

// The runtime table of a page form's grid view element.
TKvGridDBTableView* runtimeGrid(TKvCustomForm* form, const QString& element) {
  auto* view = qobject_cast<TKvUIGridView*>(form->Page()->FindElement(element));
  return view ? view->RuntimeView() : nullptr;
}


class DemoRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    registerAsTheProgramDoes();
    UIApp()->Clear();
    fx = std::make_unique<KvSessionFixture>(kDatabase);
    defsFile = scope.folder() + QStringLiteral("/ADConnectionDefs.ini");
    QFile f(defsFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kvSessionDefIni(kvSessionDef(QStringLiteral("BAZA PRODUKCYJNA"), kDatabase)).toUtf8());
  }
  void TearDown() override {
    startup.reset();
    settle();
    UIApp()->Clear();
    if (CurrentUser()) CurrentUser()->ReleaseConnection();
    kvResetCurrentUser();
    fx.reset();
  }

  // The program's start-up as DEMO; the seed writes the definition right
  // after the login (it finds it written on every later run).
  TkvMainForm* start() {
    const QStringList args{QStringLiteral("kavrin"), QStringLiteral("-login"), QStringLiteral("DEMO"),
                           QStringLiteral("-password"), QStringLiteral("demo")};
    KvStartup::Steps steps;
    steps.login = [this, args] {
      TkvDataModule dataModule(kvParseLoginSwitches(args), loginUi);
      if (!dataModule.run(defsFile)) return false;
      KvDemoSeed::Run();
      return true;
    };
    steps.openStartPages = false;
    startup = std::make_unique<KvStartup>(args, steps);
    return startup->Run();
  }

  // Shows the main window, as the program does, and walks the road inside
  // the event loop that the window's first showing starts (the loop of the
  // windows modal to one page); the loop ends when the walk is done.
  void showAndWalk(TkvMainForm* form, const std::function<void()>& walk) {
    bool done = false;
    QTimer guard;
    std::function<void()> step = [&] {
      if (!KvModalScheduler::Instance().Running()) {
        QTimer::singleShot(10, &guard, step);
        return;
      }
      walk();
      done = true;
      KvModalScheduler::Instance().Terminate();
    };
    QTimer::singleShot(0, &guard, step);
    QTimer::singleShot(120000, &guard, [] { KvModalScheduler::Instance().Terminate(); });
    form->resize(1200, 800);
    form->show();
    QDeadlineTimer deadline(150000);
    while (!done && !deadline.hasExpired()) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_TRUE(done) << "the walk did not end";
  }

  int count(const QString& sql) { return fx->admin().execSQLScalar(sql).toInt(); }
  void walkTheMenu(TkvMainForm* form);
  TKvCustomForm* openFromMenu(TkvMainForm* form, const QString& caption) {
    if (!clickMenu(form, caption)) return nullptr;
    settle();
    return qobject_cast<TKvCustomForm*>(form->PageControl()->currentWidget());
  }
  // The first column of a query's rows, in order.
  QStringList column(const QString& sql) {
    const QString joined =
        fx->admin().execSQLScalar(QStringLiteral("SELECT array_to_string(ARRAY(%1), chr(1), '')").arg(sql)).toString();
    return joined.isEmpty() ? QStringList() : joined.split(QChar(1));
  }

  KvShellTestScope scope;
  SilentLoginUi loginUi;
  std::unique_ptr<KvSessionFixture> fx;
  std::unique_ptr<KvStartup> startup;
  QString defsFile;
};

TEST_F(DemoRoadTest, LogsInShowsTheMenuOpensThePagesAndClosesOnYes) {
  TkvMainForm* form = start();
  ASSERT_NE(form, nullptr) << scope.ui().texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(CurrentUser()->Login(), QStringLiteral("DEMO"));
  EXPECT_EQ(CurrentUser()->KlientID(), 100);
  showAndWalk(form, [&] { walkTheMenu(form); });
  EXPECT_FALSE(form->isVisible());
}

void DemoRoadTest::walkTheMenu(TkvMainForm* form) {
  EXPECT_TRUE(form->isVisible());

  // The demo menu: the module, its folder and one entry per list page.
  const QStringList menu = shownMenu(form);
  EXPECT_TRUE(menu.contains(QStringLiteral("Sprzedaż"))) << menu.join(QLatin1Char('|')).toStdString();
  const int folder = menu.indexOf(QStringLiteral("  Kartoteki"));
  ASSERT_GE(folder, 0) << menu.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(menu.mid(folder + 1, 3),
            QStringList({"    Kontrahenci", "    Produkty", "    Zamówienia"}));

  // Each entry opens its page on a tab of the main window.
  struct PageCase {
    const char* caption;
    const char* page;
    const char* rows;  // what the page's grid must show
  };
  const PageCase pages[] = {
      {"Kontrahenci", "KONTRAHENCI", "SELECT count(*) FROM demo.kontrahenci"},
      {"Produkty", "PRODUKTY", "SELECT count(*) FROM demo.produkty"},
      {"Zamówienia", "ZAMOWIENIA",
       "SELECT count(*) FROM demo.zamowienia WHERE extract(year FROM data) = extract(year FROM current_date)"}};
  for (auto [caption, page, rows] : pages) {
    const QString entry = QString::fromUtf8(caption);
    ASSERT_TRUE(clickMenu(form, entry)) << caption;
    settle();
    auto* opened = qobject_cast<TKvCustomForm*>(form->PageControl()->currentWidget());
    ASSERT_NE(opened, nullptr) << caption << ": " << scope.ui().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(opened->objectName(), QString::fromLatin1(page));
    EXPECT_EQ(form->PageControl()->tabText(form->PageControl()->currentIndex()), entry);
    EXPECT_TRUE(buttonTexts(opened).contains(QStringLiteral("Zapisz"))) << caption;
    EXPECT_TRUE(buttonTexts(opened).contains(QStringLiteral("Anuluj"))) << caption;
    const QString grid = QString::fromUtf8(caption) == QStringLiteral("Zamówienia") ? QStringLiteral("Zamowienia") : entry;
    TKvGridDBTableView* table = runtimeGrid(opened, grid);
    ASSERT_NE(table, nullptr) << caption;
    EXPECT_TRUE(table->isVisible()) << caption;
    // The grid shows the rows its data source read, not an empty table.
    EXPECT_EQ(table->controller()->dataRowCount(), count(QString::fromLatin1(rows))) << caption;
    EXPECT_GT(table->controller()->dataRowCount(), 0) << caption;
  }
  EXPECT_EQ(form->PageControl()->count(), 3);
  EXPECT_TRUE(scope.ui().texts().isEmpty()) << scope.ui().texts().join(QLatin1Char('|')).toStdString();

  // Closing the main window asks; Yes ends the run.
  scope.ui().answer(mbYes);
  form->close();
  settle();
  EXPECT_EQ(scope.ui().pendingAnswers(), 0);
}

}  // namespace

