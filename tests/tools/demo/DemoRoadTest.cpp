// The demo application walked as a new user walks it: the program's own
// start-up with "-login DEMO -password demo" on the demo database
// (kavrin_demo_test, made by the test script from db/kavrin and db/demo, its
// definition written by the seed), the main window with the demo menu, the
// pages it opens, and the close question at the end.

#include "KvDemoClicks.h"
#include "KvDemoStartFixture.h"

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
#include "framework/ui/views/TKvEditViewField.h"
#include "framework/ui/views/edit/TKvEditViewItem.h"
#include "framework/ui/views/edit/TKvUIEditView.h"
#include "framework/ui/views/filter/TKvDBFilterControl.h"
#include "framework/ui/views/filter/TKvFilterLayoutGroup.h"
#include "framework/ui/views/filter/TKvUIFilterView.h"
#include "platform/db/filter/KvGridFilterCriteria.h"
#include "platform/widgets/editors/TcxCustomEdit.h"
#include "platform/widgets/buttons/KvButton.h"
#include "platform/widgets/navbar/KvNavBar.h"
#include "scripting/KvScripting.h"
#include "scripting/library/KvScriptDataAccess.h"
#include "shell/forms/KvModalScheduler.h"
#include "shell/forms/TKvCustomForm.h"
#include "shell/mainwindow/TkvMainForm.h"
#include "shell/pages/KvRegisterPageClasses.h"
#include "shell/pages/TKvPanelFactory.h"
#include "shell/startup/KvShellWiring.h"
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
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

void settle(int rounds = 5) { kvDemoSettle(rounds); }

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

// The column of a field, shown or not.
int columnOf(TKvGridDBTableView* grid, const QString& field) {
  return grid->controller()->indexOf(grid->controller()->columnByField(field));
}

// What the grid shows in a field's column, row by row (every row fetched).
QStringList shownColumn(TKvGridDBTableView* grid, const QString& field) {
  KvGridDataController* c = grid->controller();
  c->fetchAll();
  const int column = columnOf(grid, field);
  QStringList out;
  for (int r = 0; r < c->rowCount(); ++r) out << c->displayText(r, column);
  return out;
}

// The dataset's rows under a grid, in the dataset's order (filtered and
// sorted as its provider set it), as text.
QStringList datasetColumn(TKvGridDBTableView* grid, const QString& field) {
  KvDataSet* ds = grid->controller()->dataSet();
  QStringList out;
  if (!ds) return out;
  ds->fetchAll();
  KvField* f = ds->findField(field);
  for (int row : ds->view()) out << ds->rowText(row, f, true);
  return out;
}

QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

std::string joined(const QStringList& list) { return list.join(QLatin1Char('|')).toStdString(); }

// The shown row whose field holds `value`, or -1.
int rowWith(TKvGridDBTableView* grid, const QString& field, const QVariant& value) {
  KvGridDataController* c = grid->controller();
  c->fetchAll();
  const int column = columnOf(grid, field);
  for (int r = 0; r < c->rowCount(); ++r)
    if (c->value(r, column) == value) return r;
  return -1;
}

// Lets the event loop run until `done` holds (at most 5 s).
bool waitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 250 && !done(); ++i) QTest::qWait(20);
  return done();
}

// The text editor of a grid's open editor, or of an editor widget.
QLineEdit* lineOf(QWidget* editor) {
  if (!editor) return nullptr;
  if (auto* line = qobject_cast<QLineEdit*>(editor)) return line;
  return editor->findChild<QLineEdit*>();
}

// Types into a cell as the user does: F2 opens the editor, the text replaces
// its value, Enter writes it.
bool typeIntoCell(TKvGridDBTableView* grid, int row, const QString& field, const QString& text) {
  grid->setFocusedCell(row, columnOf(grid, field));
  grid->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(grid, Qt::Key_F2);
  QLineEdit* line = lineOf(grid->editor());
  if (!line) return false;
  line->selectAll();
  QTest::keyClicks(line, text);
  QTest::keyClick(grid->editor(), Qt::Key_Return);
  return !grid->isEditing();
}


class DemoRoadTest : public KvDemoStartFixture {
 protected:
  // Starts the program, shows its main window and walks `walk` on it.
  void startAndWalk(const std::function<void(TkvMainForm*)>& walk) {
    TkvMainForm* form = start();
    ASSERT_NE(form, nullptr) << shown();
    showAndWalk(form, [&] { walk(form); });
  }
  // The texts the dialogs showed, for the failure messages.
  std::string shown() { return scope.ui().texts().join(QLatin1Char('|')).toStdString(); }
  int count(const QString& sql) { return fx->admin().execSQLScalar(sql).toInt(); }
  void walkTheMenu(TkvMainForm* form);
  TKvCustomForm* openFromMenu(TkvMainForm* form, const QString& caption) {
    if (!kvDemoClickMenu(form, caption)) return nullptr;
    settle();
    return qobject_cast<TKvCustomForm*>(form->PageControl()->currentWidget());
  }
  // The first column of a query's rows, in order.
  QStringList column(const QString& sql) {
    const QString joined =
        fx->admin().execSQLScalar(QStringLiteral("SELECT array_to_string(ARRAY(%1), chr(1), '')").arg(sql)).toString();
    return joined.isEmpty() ? QStringList() : joined.split(QChar(1));
  }

  // The grid shows the dataset's rows in the dataset's order (as its
  // provider sorted them), and they are the rows `sql` reads (one column).
  void expectRowsOf(TKvGridDBTableView* grid, const QString& field, const QString& sql) {
    const QStringList shown = shownColumn(grid, field);
    EXPECT_EQ(joined(shown), joined(datasetColumn(grid, field)));
    EXPECT_EQ(joined(sorted(shown)), joined(sorted(column(sql))));
  }
  // Opens the contractor's card by `open` and runs `onCard` on it while it
  // waits modal to the list, then closes it with "Zamknij".
  void walkCard(TKvCustomForm* list, const std::function<void()>& open,
                const std::function<void(TKvCustomForm*)>& onCard) {
    bool done = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      TKvCustomForm* card = PanelFactory()->FindOpenForm(QStringLiteral("KONTRAHENT"), false);
      if (!card || !card->isVisible()) return;
      poll.stop();
      onCard(card);
      kvDemoClickButton(card, QStringLiteral("Zamknij"));
      done = true;
    });
    poll.start();
    open();
    for (int i = 0; i < 1000 && !done; ++i) QTest::qWait(20);
    poll.stop();
    settle();
    EXPECT_TRUE(done) << "the card did not open";
    EXPECT_TRUE(list->isEnabled());
  }
  // The text editor of a field on the card's edit view.
  static QLineEdit* cardLine(TKvCustomForm* card, const QString& field) {
    auto* view = qobject_cast<TKvUIEditView*>(card->Page()->FindElement(QStringLiteral("Kontrahent")));
    if (!view) return nullptr;
    for (TKvEditViewItem* item : view->Items())
      if (item->ViewField() && item->ViewField()->FieldName() == field && item->Edit())
        return lineOf(item->Edit()->Control());
    return nullptr;
  }
  static QString cardText(TKvCustomForm* card, const QString& field) {
    QLineEdit* line = cardLine(card, field);
    return line ? line->text() : QStringLiteral("<brak edytora %1>").arg(field);
  }

};

TEST_F(DemoRoadTest, LogsInShowsTheMenuOpensThePagesAndClosesOnYes) {
  TkvMainForm* form = start();
  ASSERT_NE(form, nullptr) << shown();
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
    ASSERT_TRUE(kvDemoClickMenu(form, entry)) << caption;
    settle();
    auto* opened = qobject_cast<TKvCustomForm*>(form->PageControl()->currentWidget());
    ASSERT_NE(opened, nullptr) << caption << ": " << shown();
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
  EXPECT_EQ(shown(), "");

  // Closing the main window asks; Yes ends the run.
  scope.ui().answer(mbYes);
  form->close();
  settle();
  EXPECT_EQ(scope.ui().pendingAnswers(), 0);
}

// The card opened on a contractor of the list, by "Kartoteka" or by a double
// click on its row: modal to the list, its provider holds exactly that
// contractor, and an edit there saved by "Zapisz" reaches the server.
TEST_F(DemoRoadTest, TheContractorsCardShowsAndSavesTheChosenContractor) {
  startAndWalk([&](TkvMainForm* form) {
    TKvCustomForm* list = openFromMenu(form, QStringLiteral("Kontrahenci"));
    ASSERT_NE(list, nullptr);
    TKvGridDBTableView* grid = runtimeGrid(list, QStringLiteral("Kontrahenci"));
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->controller()->rowCount(), 3);
    const int name = columnOf(grid, QStringLiteral("nazwa"));

    struct CardCase {
      const char* how;
      int row;
      bool doubleClick;
      const char* phone;  // typed into the card, or nothing
    };
    const CardCase cases[] = {{"Kartoteka", 2, false, nullptr}, {"double click", 3, true, "+48 600 100 200"}};
    for (const CardCase& k : cases) {
      SCOPED_TRACE(k.how);
      grid->setFocusedCell(k.row, name);
      settle();
      const QVariant key = grid->controller()->value(k.row, columnOf(grid, QStringLiteral("kontrahent_id")));
      const QString shownName = grid->controller()->displayText(k.row, name);
      const QString phoneBefore = fx->admin()
                                      .execSQLScalar(QStringLiteral("SELECT coalesce(telefon, '') FROM "
                                                                    "demo.kontrahenci WHERE kontrahent_id = :k"),
                                                     {key})
                                      .toString();
      bool seen = false;
      walkCard(
          list,
          [&] {
            if (k.doubleClick) {
              const QPoint at = grid->cellRect(k.row, name).center();
              QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            } else {
              ASSERT_TRUE(kvDemoClickButton(list, QStringLiteral("Kartoteka")));
            }
          },
          [&](TKvCustomForm* card) {
            seen = true;
            EXPECT_TRUE(card->isVisible());
            EXPECT_FALSE(list->isEnabled());  // modal to the list
            // The card's data source reads that contractor only.
            auto* provider = qobject_cast<TKvCustomProvider*>(
                card->GetProviderByDatasetName(QStringLiteral("KONTRAHENT"), QString(), false));
            ASSERT_NE(provider, nullptr);
            KvDataSet* rows = provider->DataSet();
            rows->last();
            EXPECT_EQ(rows->recordCount(), 1);
            EXPECT_EQ(rows->fieldByName(QStringLiteral("kontrahent_id"))->value(), key);
            EXPECT_EQ(cardText(card, QStringLiteral("nazwa")), shownName);
            if (!k.phone) return;
            QLineEdit* phone = cardLine(card, QStringLiteral("telefon"));
            ASSERT_NE(phone, nullptr);
            phone->setFocus(Qt::OtherFocusReason);
            phone->selectAll();
            QTest::keyClicks(phone, QString::fromLatin1(k.phone));
            settle();
            ASSERT_TRUE(kvDemoClickButton(card, QStringLiteral("Zapisz")));
            settle();
            EXPECT_EQ(provider->State(), dsBrowse);
          });
      EXPECT_TRUE(seen) << shown();
      EXPECT_TRUE(list->isEnabled());
      if (k.phone) {
        EXPECT_EQ(fx->admin()
                      .execSQLScalar(QStringLiteral("SELECT telefon FROM demo.kontrahenci WHERE kontrahent_id = :k"),
                                     {key})
                      .toString(),
                  QString::fromLatin1(k.phone));
        fx->admin().execSQL(QStringLiteral("UPDATE demo.kontrahenci SET telefon = nullif(:t, '') WHERE kontrahent_id = :k"),
                            {phoneBefore, key});
      }
    }
    EXPECT_EQ(shown(), "");
  });
}

// The list shows the rows of its statement in the statement's order, and the
// page's advanced filter narrows them to the rows of the same condition.
TEST_F(DemoRoadTest, TheContractorsListFollowsItsStatementAndItsFilter) {
  startAndWalk([&](TkvMainForm* form) {
    TKvCustomForm* list = openFromMenu(form, QStringLiteral("Kontrahenci"));
    ASSERT_NE(list, nullptr);
    TKvGridDBTableView* grid = runtimeGrid(list, QStringLiteral("Kontrahenci"));
    ASSERT_NE(grid, nullptr);
    // The grid shows the dataset's rows in the dataset's order: the rows of
    // the statement, sorted as the data source's index fields say.
    const QString names = QStringLiteral("SELECT nazwa FROM demo.kontrahenci %1");
    expectRowsOf(grid, QStringLiteral("nazwa"), names.arg(QString()));

    // The filter panel is on the page (its page script shows it).
    auto* filter = qobject_cast<TKvUIFilterView*>(list->Page()->FindElement(QStringLiteral("Filtr")));
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(filter->FilterControl(), nullptr);
    ASSERT_NE(filter->FilterGroup(), nullptr);
    EXPECT_FALSE(filter->FilterGroup()->isExpanded());  // collapsed until the user opens it
    filter->FilterGroup()->setExpanded(true);
    settle();
    EXPECT_TRUE(filter->FilterControl()->isVisibleTo(list));
    QStringList fields;
    for (const KvFilterItem& item : filter->FilterControl()->Items()) fields << item.fieldName;
    EXPECT_EQ(fields, QStringList({"nazwa", "miasto", "nip"}));

    KvGridFilterCondition town;
    town.fieldName = QStringLiteral("miasto");
    town.op = KvGridFilterOp::Equal;
    filter->FilterControl()->AddCondition(town);
    QTableWidget* table = filter->FilterControl()->Table();
    auto* value = qobject_cast<QLineEdit*>(table->cellWidget(table->rowCount() - 1, 2));
    ASSERT_NE(value, nullptr);
    QTest::keyClicks(value, QStringLiteral("Lublin"));
    auto* ok = list->findChild<KvButton*>(QStringLiteral("Filtr_btnOK"));
    ASSERT_NE(ok, nullptr);
    ok->click();
    settle();
    EXPECT_EQ(shown(), "");
    const QStringList filtered = column(names.arg(QStringLiteral("WHERE miasto = 'Lublin'")));
    EXPECT_GT(filtered.size(), 0);
    EXPECT_LT(filtered.size(), count(QStringLiteral("SELECT count(*) FROM demo.kontrahenci")));
    expectRowsOf(grid, QStringLiteral("nazwa"), names.arg(QStringLiteral("WHERE miasto = 'Lublin'")));
  });
}

// A product cell edited in the products' grid and saved by "Zapisz" changes
// that row on the server; the grid shows the statement's rows in its order.
TEST_F(DemoRoadTest, AProductEditedInTheGridIsSavedToItsRow) {
  startAndWalk([&](TkvMainForm* form) {
    TKvCustomForm* page = openFromMenu(form, QStringLiteral("Produkty"));
    ASSERT_NE(page, nullptr);
    TKvGridDBTableView* grid = runtimeGrid(page, QStringLiteral("Produkty"));
    ASSERT_NE(grid, nullptr);
    expectRowsOf(grid, QStringLiteral("kod"), QStringLiteral("SELECT kod FROM demo.produkty"));
    const int row = 4;
    const QVariant key = grid->controller()->value(row, columnOf(grid, QStringLiteral("produkt_id")));
    const QString before = grid->controller()->displayText(row, columnOf(grid, QStringLiteral("nazwa")));
    const QString after = before + QStringLiteral(" zmieniony");
    ASSERT_TRUE(typeIntoCell(grid, row, QStringLiteral("nazwa"), after));
    settle();
    ASSERT_TRUE(kvDemoClickButton(page, QStringLiteral("Zapisz")));
    settle();
    EXPECT_EQ(shown(), "");
    const QString sql = QStringLiteral("SELECT nazwa FROM demo.produkty WHERE produkt_id = :k");
    EXPECT_EQ(fx->admin().execSQLScalar(sql, {key}).toString().toStdString(), after.toStdString());
    EXPECT_EQ(grid->controller()
                  ->displayText(rowWith(grid, QStringLiteral("produkt_id"), key), columnOf(grid, QStringLiteral("nazwa")))
                  .toStdString(),
              after.toStdString());
    fx->admin().execSQL(QStringLiteral("UPDATE demo.produkty SET nazwa = :n WHERE produkt_id = :k"), {before, key});
  });
}

// In the orders, the chosen order shows its lines with their products'
// names; "Dodaj pozycję" shows a new line there to type into, the other
// lines keep their values meanwhile, Esc asks before the page with the typed
// line closes, and "Zapisz" writes the line with its order's key.
TEST_F(DemoRoadTest, AnOrderShowsItsLinesAndSavesANewOne) {
  startAndWalk([&](TkvMainForm* form) {
    TKvCustomForm* page = openFromMenu(form, QStringLiteral("Zamówienia"));
    ASSERT_NE(page, nullptr);
    TKvGridDBTableView* orders = runtimeGrid(page, QStringLiteral("Zamowienia"));
    ASSERT_NE(orders, nullptr);
    expectRowsOf(orders, QStringLiteral("numer"),
                 QStringLiteral(
                     "SELECT numer FROM demo.zamowienia WHERE extract(year FROM data) = extract(year FROM current_date)"));
    // An order of this year with at least two lines.
    const QVariant order = fx->admin().execSQLScalar(QStringLiteral(
        "SELECT z.zamowienie_id FROM demo.zamowienia z WHERE extract(year FROM z.data) = extract(year FROM current_date) "
        "AND (SELECT count(*) FROM demo.pozycje_zamowien l WHERE l.zamowienie_id = z.zamowienie_id) >= 2 "
        "ORDER BY z.data DESC, z.numer DESC LIMIT 1"));
    ASSERT_FALSE(order.isNull());
    const int row = rowWith(orders, QStringLiteral("zamowienie_id"), order);
    ASSERT_GE(row, 0);
    orders->setFocusedCell(row, columnOf(orders, QStringLiteral("numer")));
    QTest::mouseClick(orders->viewport(), Qt::LeftButton, Qt::NoModifier, orders->expandButtonRect(row).center());
    settle();
    TKvGridDBTableView* lines = runtimeGrid(page, QStringLiteral("Pozycje"));
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(lines->isVisible());
    // The lines follow the chosen order after the detail delay.
    EXPECT_TRUE(waitUntil([&] { return lines->controller()->rowCount() > 0; }));
    const QString linesOf = QStringLiteral(
        "SELECT %2 FROM demo.pozycje_zamowien l JOIN demo.produkty p USING (produkt_id) WHERE l.zamowienie_id = %1 "
        "ORDER BY l.pozycja_id").arg(order.toInt());
    const QStringList names = column(linesOf.arg(QStringLiteral("p.nazwa")));
    EXPECT_EQ(joined(sorted(shownColumn(lines, QStringLiteral("produkt")))), joined(sorted(names)));

    // "Dodaj pozycję" adds a line to the chosen order: it shows, focused,
    // with the order's lines; typed values go to it, not to the line the
    // focus came from.
    const QString product = QStringLiteral(
        "SELECT produkt_id FROM demo.produkty WHERE produkt_id NOT IN (SELECT produkt_id FROM demo.pozycje_zamowien "
        "WHERE zamowienie_id = %1) ORDER BY kod LIMIT 1").arg(order.toInt());
    const QVariant productId = fx->admin().execSQLScalar(product);
    ASSERT_FALSE(productId.isNull());
    const int linesBefore = count(QStringLiteral("SELECT count(*) FROM demo.pozycje_zamowien"));
    ASSERT_TRUE(kvDemoClickButton(page, QStringLiteral("Dodaj pozycję")));
    settle();
    EXPECT_EQ(lines->controller()->rowCount(), names.size() + 1);
    const int added = lines->focusedRow();
    ASSERT_GE(added, 0);
    EXPECT_TRUE(lines->controller()->isNull(added, columnOf(lines, QStringLiteral("produkt_id"))));
    ASSERT_TRUE(typeIntoCell(lines, added, QStringLiteral("produkt_id"), productId.toString()));
    ASSERT_TRUE(typeIntoCell(lines, added, QStringLiteral("ilosc"), QStringLiteral("7")));
    ASSERT_TRUE(typeIntoCell(lines, added, QStringLiteral("cena"), QStringLiteral("12,50")));
    settle();
    QStringList ids = shownColumn(lines, QStringLiteral("produkt_id"));
    ASSERT_EQ(ids.size(), names.size() + 1);
    EXPECT_EQ(ids.takeAt(added), productId.toString());
    EXPECT_EQ(joined(sorted(ids)), joined(sorted(column(linesOf.arg(QStringLiteral("l.produkt_id::text"))))));

    // Esc asks before the page with the typed line closes; No keeps both.
    const int tabs = form->PageControl()->count();
    scope.ui().answer(mbNo);
    lines->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(lines, Qt::Key_Escape);
    settle();
    EXPECT_EQ(scope.ui().pendingAnswers(), 0);
    EXPECT_NE(shown().find("wprowadzono zmiany"), std::string::npos) << shown();
    scope.ui().clear();
    ASSERT_EQ(form->PageControl()->count(), tabs);
    EXPECT_EQ(form->PageControl()->currentWidget(), page);
    EXPECT_EQ(lines->controller()->rowCount(), names.size() + 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM demo.pozycje_zamowien")), linesBefore);

    // "Zapisz" writes the line with its order's key, in the order's transaction.
    ASSERT_TRUE(kvDemoClickButton(page, QStringLiteral("Zapisz")));
    settle();
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM demo.pozycje_zamowien")), linesBefore + 1);
    const QString saved = QStringLiteral(
        "SELECT count(*) FROM demo.pozycje_zamowien WHERE zamowienie_id = :z AND produkt_id = :p AND ilosc = 7 "
        "AND cena = 12.50");
    EXPECT_EQ(fx->admin().execSQLScalar(saved, {order, productId}).toInt(), 1);
    const QString productName =
        fx->admin().execSQLScalar(QStringLiteral("SELECT nazwa FROM demo.produkty WHERE produkt_id = :p"), {productId}).toString();
    EXPECT_TRUE(shownColumn(lines, QStringLiteral("produkt")).contains(productName));
    fx->admin().execSQL(QStringLiteral("DELETE FROM demo.pozycje_zamowien WHERE zamowienie_id = :z AND produkt_id = :p"),
                        {order, productId});
  });
}

// The sales history holds far more rows than one fetch: a header click sorts
// every row, as ORDER BY does on the server, and a column filter finds every
// match, as WHERE does; the grid shows them without being scrolled first.
TEST_F(DemoRoadTest, TheSalesHistorySortsAndFiltersEveryRow) {
  startAndWalk([&](TkvMainForm* form) {
    const QStringList menu = shownMenu(form);
    EXPECT_TRUE(menu.contains(QStringLiteral("    Historia sprzedaży"))) << joined(menu);
    TKvCustomForm* page = openFromMenu(form, QStringLiteral("Historia sprzedaży"));
    ASSERT_NE(page, nullptr) << shown();
    TKvGridDBTableView* grid = runtimeGrid(page, QStringLiteral("Historia"));
    ASSERT_NE(grid, nullptr);
    const int all = count(QStringLiteral("SELECT count(*) FROM demo.historia_sprzedazy"));
    ASSERT_GE(all, 1000);
    KvGridDataController* c = grid->controller();
    EXPECT_LT(c->dataRowCount(), all);  // one fetch so far: the rest comes on demand
    const int value = columnOf(grid, QStringLiteral("wartosc"));

    // A click on the header sorts up, a second one down.
    const QPoint header = grid->headerRect(value).center() - QPoint(20, 0);
    const char* const orders[] = {"min", "max"};
    for (const char* extreme : orders) {
      SCOPED_TRACE(extreme);
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, header);
      settle();
      const double expected =
          fx->admin()
              .execSQLScalar(QStringLiteral("SELECT %1(wartosc)::float8 FROM demo.historia_sprzedazy").arg(extreme))
              .toDouble();
      ASSERT_GT(c->rowCount(), 0);
      EXPECT_DOUBLE_EQ(c->value(0, value).toDouble(), expected);
    }

    // A column filter: every contractor's row of one town, no more, no fewer.
    KvGridFilterCriteria town;
    KvGridFilterCondition lublin;
    lublin.fieldName = QStringLiteral("miasto");
    lublin.op = KvGridFilterOp::Equal;
    lublin.value = QStringLiteral("Lublin");
    town.setColumnFilter(QStringLiteral("miasto"), {lublin});
    c->setFilter(town);
    settle();
    const int matches = count(QStringLiteral(
        "SELECT count(*) FROM demo.historia_sprzedazy h JOIN demo.kontrahenci k USING (kontrahent_id) "
        "WHERE k.miasto = 'Lublin'"));
    ASSERT_GT(matches, 50);
    EXPECT_EQ(c->dataRowCount(), matches);
    EXPECT_EQ(shown(), "");
  });
}

// A contractor renamed to another one's name: "Zapisz" shows the server's
// refusal with what the violated key is for, and nothing changes.
TEST_F(DemoRoadTest, ADuplicateContractorNameExplainsItself) {
  startAndWalk([&](TkvMainForm* form) {
    TKvCustomForm* list = openFromMenu(form, QStringLiteral("Kontrahenci"));
    ASSERT_NE(list, nullptr);
    TKvGridDBTableView* grid = runtimeGrid(list, QStringLiteral("Kontrahenci"));
    ASSERT_NE(grid, nullptr);
    const int name = columnOf(grid, QStringLiteral("nazwa"));
    const QString taken = grid->controller()->displayText(3, name);
    const QVariant key = grid->controller()->value(2, columnOf(grid, QStringLiteral("kontrahent_id")));
    const QString nameSql = QStringLiteral("SELECT nazwa FROM demo.kontrahenci WHERE kontrahent_id = :k");
    const QString before = fx->admin().execSQLScalar(nameSql, {key}).toString();
    grid->setFocusedCell(2, name);
    settle();
    walkCard(
        list, [&] { ASSERT_TRUE(kvDemoClickButton(list, QStringLiteral("Kartoteka"))); },
        [&](TKvCustomForm* card) {
          QLineEdit* line = cardLine(card, QStringLiteral("nazwa"));
          ASSERT_NE(line, nullptr);
          line->setFocus(Qt::OtherFocusReason);
          line->selectAll();
          QTest::keyClicks(line, taken);
          settle();
          ASSERT_TRUE(kvDemoClickButton(card, QStringLiteral("Zapisz")));
          settle();
          const std::string text = shown();
          EXPECT_NE(text.find("Obiekt narusza więzy unikalności."), std::string::npos) << text;
          EXPECT_NE(text.find("Nazwa kontrahenta musi być niepowtarzalna"), std::string::npos) << text;
          EXPECT_EQ(text.find("(brak)"), std::string::npos) << text;
          scope.ui().clear();
          ASSERT_TRUE(kvDemoClickButton(card, QStringLiteral("Anuluj")));
          settle();
        });
    EXPECT_EQ(fx->admin().execSQLScalar(nameSql, {key}).toString(), before);
  });
}

}  // namespace

