// The filter view on a page over the test server: what OK puts on the
// screen, that typed values stay values, which providers get the filter, and
// that the definition and other pages stay unfiltered.

#include "FilterTestSupport.h"
#include "support/KvTestConnectionFactory.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/KvDataSetParts.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStatement.h"
#include "framework/core/query/TKvCustomQuery.h"
#include "framework/ui/views/filter/TKvDBFilterControl.h"
#include "framework/ui/views/filter/TKvUIFilterView.h"
#include "platform/base/KvScriptedUiService.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/filter/KvFilterSql.h"
#include "platform/widgets/buttons/KvButton.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridTableView.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"
#include "support/KvTestConnectionDef.h"
#include "support/KvTestPg.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableWidget>

#include <gtest/gtest.h>

namespace {

// The same text is stored in row 21 through a bound parameter and later typed as a filter value.
// Finding exactly row 21 then shows that the quote, parenthesis and dashes reached the server as
// characters.
const QString kInjection = QStringLiteral("x'); DROP TABLE t; --");

// A page: a filter view over "Towary" and a grid showing the same provider.
struct KvFilterPage {
  // The view needs its name, data source and fields before Compose(), and CurrentProvider() is
  // read only afterwards. Show() is called because a filter view starts hidden.
  explicit KvFilterPage(const QString& name = QStringLiteral("StronaTowary")) : form(name) {
    view.SetName(QStringLiteral("fvTowary"));
    view.SetDataset(QStringLiteral("Towary"));
    auto* fields = static_cast<TKvFilterViewFields*>(view.Fields());
    // "brak" is no column of the fixture's table, so three configured fields give two filter
    // items.
    for (const char* f : {"cena", "brak", "nazwa"}) fields->Add()->SetFieldName(QString::fromLatin1(f));
    view.Compose(form.layout->root());
    grid = new KvGridTableView(form.layout);
    form.layout->root()->addControl(grid, QString(), QStringLiteral("grid"));
    provider = view.CurrentProvider();
    if (provider) {
      grid->controller()->setDataSource(provider->DataSource());
      grid->controller()->createDefaultColumns();
    }
    view.Show();
    form.show();
    QApplication::processEvents();
  }
  // The ids the grid shows, in order.
  QStringList shownIds() const {
    QApplication::processEvents();
    KvGridDataController* c = grid->controller();
    // Fetches before counting, so the list covers the whole result and not just the rows the grid
    // has loaded so far.
    c->fetchAll();
    const int idColumn = c->indexOf(c->columnByField(QStringLiteral("id")));
    QStringList out;
    for (int r = 0; r < c->rowCount(); ++r) out << c->displayText(r, idColumn);
    return out;
  }
  // Adds the condition without a value, so the control appends a row, then types into that last
  // row: column 2 holds the first value and column 3 the upper bound of Between. Going through the
  // line edits also exercises how typed text is parsed, for example "2,5". The operator must be
  // one that puts a line edit into those cells.
  void addCondition(const QString& field, KvGridFilterOp op, const QString& text, const QString& text2 = {}) {
    KvGridFilterCondition c;
    c.fieldName = field;
    c.op = op;
    view.FilterControl()->AddCondition(c);
    // Typed as the user types: into the row's value cells.
    QTableWidget* t = view.FilterControl()->Table();
    const int r = t->rowCount() - 1;
    QTest::keyClicks(qobject_cast<QLineEdit*>(t->cellWidget(r, 2)), text);
    if (!text2.isEmpty()) QTest::keyClicks(qobject_cast<QLineEdit*>(t->cellWidget(r, 3)), text2);
  }
  // The button is found by the view's name plus "_btnOK". A failed ASSERT leaves only this helper,
  // so the calling test would carry on without OK having been pressed.
  void pressOk() {
    KvButton* ok = form.findChild<KvButton*>(QStringLiteral("fvTowary_btnOK"));
    ASSERT_NE(ok, nullptr);
    ok->click();
  }

  // Declared before the view, so on destruction the view goes first and the form it was composed
  // into goes after it.
  KvFilterTestPageForm form;
  TKvUIFilterView view;
  KvGridTableView* grid = nullptr;
  TKvCustomProvider* provider = nullptr;
};

class FilterViewPg : public KvPgViewTest {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    // Rows 1 to 20 are "towar N" priced N * 1.5, so row 10 costs 15.0 and row 13 costs 19.5. The
    // expected ids in the tests follow from this.
    pg.start(QStringLiteral("FILTER_ADMIN"), QStringLiteral("filtr"),
             QStringLiteral("id integer PRIMARY KEY, nazwa text, cena numeric(12,2)"),
             {QStringLiteral("INSERT INTO %1 SELECT g, 'towar ' || g, g * 1.5 FROM generate_series(1, 20) g")});
    // Row 21 has no price and carries the awkward name; row 22 is the only one priced 2.5.
    // Together with the generated rows the table holds 22.
    admin->execSQL(QStringLiteral("INSERT INTO public.%1 VALUES (21, :nazwa, NULL), (22, 'x', 2.5)").arg(table), {kInjection});
    towary = define(QStringLiteral("Towary"), true);
    inne = define(QStringLiteral("Inne"), false);
  }
  // Defines a data source over the fixture's table, ordered by id so that grid rows compare
  // directly with serverIds(). With the macro, the WHERE sits inside an IF block and drops out
  // while the macro has no value; without it there is no place for a filter at all.
  TKvDataSet* define(const QString& name, bool withMacro) {
    const QString where = withMacro ? QStringLiteral(" {IF &BO_FILTER_MACRO} WHERE &BO_FILTER_MACRO {FI}") : QString();
    TKvDataSet* d = pg.define(name, QStringLiteral("SELECT * FROM %1 k") + where + QStringLiteral(" ORDER BY id"),
                              {{"id", KvDef::ftInteger},
                               {"nazwa", KvDef::ftWideString, "Nazwa towaru"},
                               {"cena", KvDef::ftFMTBcd}});
    if (withMacro) {
      TKvMacro* m = d->Macros()->Add();
      m->SetName(QStringLiteral("BO_FILTER_MACRO"));
      // Raw, because the macro stands for a whole condition and not for a single quoted value.
      m->SetDataType(KvDef::mdRaw);
    }
    return d;
  }
  void TearDown() override {
    // The pages hold providers on the fixture's table, so they go before pg.finish().
    pages.clear();
    pg.finish();
  }
  // The fixture owns the page. The returned pointer survives later page() calls, since the vector
  // moves only the owning pointers, but it dangles once its entry is erased.
  KvFilterPage* page(const QString& name = QStringLiteral("StronaTowary")) {
    pages.push_back(std::make_unique<KvFilterPage>(name));
    return pages.back().get();
  }
  // The ids a direct SELECT finds with the condition.
  QStringList serverIds(const QString& condition) {
    // The table gets the same alias k as in the data source, so one condition text fits both
    // statements.
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
    const QVariant v = admin->execSQLScalar(
        QStringLiteral("SELECT string_agg(id::text, ',' ORDER BY id) FROM public.%1 k%2").arg(table, where));
    // string_agg over no rows gives NULL. Splitting that empty text would yield a list with one
    // empty id, hence the separate branch.
    return v.toString().isEmpty() ? QStringList() : v.toString().split(QLatin1Char(','));
  }
  QStringList allIds() { return serverIds(QString()); }
  QString conditionOf(KvFilterPage* p) {
    // Builds the SQL from the control's present criteria without pressing OK, so a test can run it
    // directly and compare it with what the provider received.
    return KvFilterSql::condition(p->view.FilterControl()->Criteria().criteria(), p->view.FilterControl()->Allowlist());
  }

  TKvDataSet* towary = nullptr;
  TKvDataSet* inne = nullptr;
  std::vector<std::unique_ptr<KvFilterPage>> pages;
};

// The items keep the order of the view's fields, and the caption comes from the definition's
// label. With no condition entered the grid shows every row.
TEST_F(FilterViewPg, ItemsFollowTheViewFieldsFoundInTheDefinition) {
  KvFilterPage* p = page();
  ASSERT_NE(p->provider, nullptr) << ui.scripted().texts().join('\n').toStdString();
  const QList<KvFilterItem>& items = p->view.FilterControl()->Items();
  ASSERT_EQ(items.size(), 2);  // "brak" is not a field of the data source
  EXPECT_EQ(items[0].fieldName, QStringLiteral("cena"));
  EXPECT_EQ(items[1].fieldName, QStringLiteral("nazwa"));
  EXPECT_EQ(items[1].caption, QStringLiteral("Nazwa towaru"));
  EXPECT_EQ(p->shownIds(), allIds());
}

TEST_F(FilterViewPg, OkShowsTheRowsOfTheSameConditionOnTheServer) {
  KvFilterPage* p = page();
  // Contains ignores case: "TOWAR 1" matches rows 1 and 10 to 19.
  p->addCondition(QStringLiteral("nazwa"), KvGridFilterOp::Contains, QStringLiteral("TOWAR 1"));
  // Prices from 2.5 to 20 drop row 1 (1.5) and rows from 14 on (21.0), which leaves 10 to 13. Were
  // the comma lost and 25 read, the range would be empty.
  p->addCondition(QStringLiteral("cena"), KvGridFilterOp::Between, QStringLiteral("2,5"), QStringLiteral("20"));
  const QString condition = conditionOf(p);
  p->pressOk();
  EXPECT_TRUE(ui.scripted().texts().isEmpty()) << ui.scripted().texts().join('\n').toStdString();
  EXPECT_EQ(p->form.rebuilds, 1);
  const QStringList shown = p->shownIds();
  EXPECT_EQ(shown, serverIds(condition));
  EXPECT_EQ(shown, (QStringList{"10", "11", "12", "13"}));
  // Rows the user sees: the grid is on screen with them.
  EXPECT_TRUE(p->grid->isVisible());
  EXPECT_EQ(p->grid->controller()->rowCount(), 4);
  // The definition stays unfiltered; the provider holds the condition.
  EXPECT_FALSE(towary->Macros()->Items(0)->Value().isValid());
  // The provider must hold exactly the text built before OK, so the rows are right because of this
  // condition and not by chance.
  EXPECT_EQ(p->provider->FilterMacroText(), condition);

  // An empty OK shows every row again, with one rebuild.
  p->view.ClearFilter();
  // ClearFilter() applies the empty filter by itself: no OK is pressed here, yet the count goes
  // from 1 to 2.
  EXPECT_EQ(p->form.rebuilds, 2);
  EXPECT_EQ(p->provider->FilterMacroText(), QString());
  EXPECT_EQ(p->shownIds(), allIds());
}

TEST_F(FilterViewPg, AQuoteInTheValueIsMatchedLiterally) {
  KvFilterPage* p = page();
  p->addCondition(QStringLiteral("nazwa"), KvGridFilterOp::Equal, kInjection);
  p->pressOk();
  EXPECT_EQ(p->shownIds(), QStringList{QStringLiteral("21")});
  // All 22 rows are still there after the filter ran.
  EXPECT_EQ(admin->execSQLScalar(QStringLiteral("SELECT count(*) FROM public.%1").arg(table)).toInt(), 22);
  // Contains with wildcards of its own: "%" and "_" are characters, not patterns.
  p->view.FilterControl()->Clear();
  // As a LIKE wildcard "_" would match every name that is not empty. No name contains an
  // underscore, so a literal match finds nothing.
  p->addCondition(QStringLiteral("nazwa"), KvGridFilterOp::Contains, QStringLiteral("_"));
  p->pressOk();
  EXPECT_TRUE(p->shownIds().isEmpty());
  p->view.FilterControl()->Clear();
  // Lower-case "drop" still finds the upper-case word in row 21, with the quote before it matched
  // as a character.
  p->addCondition(QStringLiteral("nazwa"), KvGridFilterOp::Contains, QStringLiteral("'); drop"));
  p->pressOk();
  EXPECT_EQ(p->shownIds(), QStringList{QStringLiteral("21")});
}

// A server that reads backslashes in plain literals as escapes
// (standard_conforming_strings off) runs the same conditions.
TEST_F(FilterViewPg, ContainsRunsWhereStandardConformingStringsAreOff) {
  KvFilterPage* p = page();
  ASSERT_NE(p->provider->Connection(), nullptr);
  // The setting belongs to one session, so it has to be changed on the provider's own connection;
  // changing it through admin would not be sure to reach the statement under test.
  p->provider->Connection()->execSQL(QStringLiteral("SET standard_conforming_strings = off"));
  ASSERT_EQ(p->provider->Connection()->execSQLScalar(QStringLiteral("SHOW standard_conforming_strings")).toString(),
            QStringLiteral("off"));
  // An ordinary text, a single backslash and a LIKE wildcard. The last two need escaping, which is
  // where the meaning of a backslash in a literal matters.
  for (const char* text : {"TOWAR 1", "\\", "_"}) {
    SCOPED_TRACE(text);
    // Messages of the previous pass are dropped, so each text is judged alone.
    ui.scripted().clear();
    p->view.FilterControl()->Clear();
    p->addCondition(QStringLiteral("nazwa"), KvGridFilterOp::Contains, QString::fromLatin1(text));
    p->pressOk();
    EXPECT_TRUE(ui.scripted().texts().isEmpty()) << ui.scripted().texts().join('\n').toStdString();
    // No name holds a backslash or an underscore, so those two expect no rows. The check for
    // messages above tells an empty result from a statement that failed.
    const QString expected = qstrcmp(text, "TOWAR 1") == 0 ? QStringLiteral("1,10,11,12,13,14,15,16,17,18,19") : QString();
    EXPECT_EQ(p->shownIds().join(QLatin1Char(',')), expected);
  }
}

TEST_F(FilterViewPg, ADecimalCommaUnderAPolishLocaleFiltersTwoAndAHalf) {
  // A default-constructed QLocale takes the current default, which is kept here to be put back.
  const QLocale before;
  // Set before the page is built, so the control is created and typed into under the Polish
  // locale.
  QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
  KvFilterPage* p = page();
  p->addCondition(QStringLiteral("cena"), KvGridFilterOp::Equal, QStringLiteral("2,5"));
  const QString text = p->view.FilterControl()->FilterText();
  p->pressOk();
  const QStringList shown = p->shownIds();
  // The default locale is shared by the whole process, so it is restored for the tests that
  // follow.
  QLocale::setDefault(before);
  EXPECT_TRUE(text.contains(QStringLiteral("2.5"))) << text.toStdString();
  // Multiples of 1.5 never equal 2.5, so only row 22 can match.
  EXPECT_EQ(shown, QStringList{QStringLiteral("22")});
}

// The price field takes only numbers. The refusal comes before anything is applied: no rebuild
// happens, the rows stay, and the condition remains in the control for the user to correct.
TEST_F(FilterViewPg, ARefusedValueAppliesNothingAndKeepsTheCriteria) {
  KvFilterPage* p = page();
  p->addCondition(QStringLiteral("cena"), KvGridFilterOp::Equal, QStringLiteral("1; DELETE FROM x"));
  p->pressOk();
  EXPECT_EQ(ui.scripted().texts(), QStringList{QStringLiteral("Nieprawidłowa wartość [1; DELETE FROM x] dla pola cena")});
  EXPECT_EQ(p->form.rebuilds, 0);
  EXPECT_EQ(p->view.FilterControl()->ConditionCount(), 1);
  EXPECT_EQ(p->shownIds(), allIds());
}

TEST_F(FilterViewPg, OtherPagesAndTheReopenedPageShowEveryRow) {
  KvFilterPage* first = page();
  KvFilterPage* other = page(QStringLiteral("StronaDruga"));
  // Without caching each page gets a provider of its own, which is what keeps the filters apart.
  ASSERT_NE(first->provider, other->provider);
  first->addCondition(QStringLiteral("nazwa"), KvGridFilterOp::Equal, QStringLiteral("towar 3"));
  first->pressOk();
  EXPECT_EQ(first->shownIds(), QStringList{QStringLiteral("3")});
  // Rebuilt on purpose: without it the second page might show every row merely because it had not
  // read the data again.
  other->form.RebuildProviders();
  EXPECT_EQ(other->shownIds(), allIds());
  // The first page closed and opened again: no filter in sight, no filter applied.
  pages.erase(pages.begin());
  // Same form name as the closed page, so anything remembered under that name would show up here.
  KvFilterPage* again = page();
  EXPECT_EQ(again->shownIds(), allIds());
}

// A data source shared by every page: one page's filter goes with that page,
// so the other page and the page opened again show every row.
TEST_F(FilterViewPg, ASharedDataSourceLosesAPagesFilterWhenThePageCloses) {
  // Must come before the first page, because composing the page asks for the provider.
  towary->SetCacheable(true);
  KvFilterPage* first = page();
  KvFilterPage* other = page(QStringLiteral("StronaDruga"));
  ASSERT_EQ(first->provider, other->provider);
  first->addCondition(QStringLiteral("nazwa"), KvGridFilterOp::Equal, QStringLiteral("towar 3"));
  first->pressOk();
  EXPECT_EQ(first->shownIds(), QStringList{QStringLiteral("3")});
  // Destroys the first page and leaves its pointer dangling. The other page is not rebuilt by the
  // test, so the removal of the filter has to reach it through the shared provider.
  pages.erase(pages.begin());
  EXPECT_EQ(other->shownIds(), allIds());
  KvFilterPage* again = page();
  EXPECT_EQ(again->view.FilterControl()->ConditionCount(), 0);
  EXPECT_EQ(again->shownIds(), allIds());
  EXPECT_TRUE(ui.scripted().texts().isEmpty()) << ui.scripted().texts().join('\n').toStdString();
}

TEST_F(FilterViewPg, ADataSourceWithoutTheMacroSaysSoAndStillRebuilds) {
  KvFilterPage* p = page();
  // A second view on the page over the data source without the macro.
  TKvUIFilterView inneView;
  inneView.SetName(QStringLiteral("fvInne"));
  // The lookup of providers ignores case, and the message repeats the view's spelling, not the
  // definition's.
  inneView.SetDataset(QStringLiteral("INNE"));  // spelled otherwise than the data source
  static_cast<TKvFilterViewFields*>(inneView.Fields())->Add()->SetFieldName(QStringLiteral("nazwa"));
  inneView.Compose(p->form.layout->root());
  KvGridFilterCondition c;
  c.fieldName = QStringLiteral("nazwa");
  c.op = KvGridFilterOp::Equal;
  c.value = QStringLiteral("towar 1");
  inneView.FilterControl()->AddCondition(c);
  inneView.ApplyFilterToProviders();
  EXPECT_EQ(ui.scripted().texts(),
            QStringList{QStringLiteral("Źródło danych [INNE] nie obsługuje filtrowania zaawansowanego")});
  // The missing macro stops only the filter: the page is still rebuilt once and all 22 rows stay.
  EXPECT_EQ(p->form.rebuilds, 1);
  EXPECT_EQ(inneView.CurrentProvider()->FilterMacroText(), QString());
  EXPECT_EQ(inneView.CurrentProvider()->DataSet()->recordCount(), 22);
  // The Towary provider on the same page is untouched by it.
  EXPECT_EQ(p->provider->FilterMacroText(), QString());
  EXPECT_EQ(p->shownIds(), allIds());
}

TEST_F(FilterViewPg, ASavedQueryTurnsIntoTheSameConditionAndItsTextIsNeverRun) {
  KvFilterPage* p = page();
  p->addCondition(QStringLiteral("nazwa"), KvGridFilterOp::BeginsWith, QStringLiteral("towar 2"));
  const QByteArray bytes = p->view.FilterControl()->SaveToBytes();
  // Saved with an empty statement name, which load() leaves out of its list.
  KvSavedQueries::save(QStringLiteral("OwlTowary"), QStringLiteral("Q"), bytes, QStringLiteral("1=1"), QString());
  std::vector<KvSavedQuery> saved = KvSavedQueries::load(QStringLiteral("OwlTowary"));
  ASSERT_TRUE(saved.empty());  // no statement name: not listed
  // Overwrites the same query, now with a statement name. The stored text would let every row
  // through if it were ever run as SQL.
  KvSavedQueries::save(QStringLiteral("OwlTowary"), QStringLiteral("Q"), bytes, QStringLiteral("1=1) OR (1=1"),
                       QStringLiteral("Wszystkie"));
  saved = KvSavedQueries::load(QStringLiteral("OwlTowary"));
  ASSERT_EQ(saved.size(), 1u);
  const QString condition = KvSavedQueries::condition(saved[0], p->view.FilterControl()->Allowlist());
  // The bytes alone decide: "towar 2" as a beginning matches 2 and 20, not all 22 rows.
  EXPECT_EQ(serverIds(condition), (QStringList{"2", "20"}));
  // Loading the bytes and OK: the edited text has no effect.
  p->view.FilterControl()->Clear();
  // The true applies the loaded criteria at once; no OK is pressed before the rows are read.
  p->view.LoadFromBuffer(saved[0].filter, true);
  EXPECT_EQ(p->shownIds(), (QStringList{"2", "20"}));
  // Damaged bytes are refused by the query's name.
  saved[0].filter = "{broken";
  try {
    KvSavedQueries::condition(saved[0], p->view.FilterControl()->Allowlist());
    // Reached only when the damaged bytes raise nothing, which would otherwise let the test pass
    // unnoticed.
    ADD_FAILURE() << "accepted";
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Nieprawidłowe kryteria zapytania [Q]"));
  }
}

}  // namespace
