// Grid views composed on a page form over a real provider: what the user
// sees (rows, captions, geometry), the filter and the sort order reaching the
// provider, selected keys, view fields, shared providers, detail levels and
// the user's stored layout.

#include "GridPgSupport.h"

#include "framework/core/model/KvDataSetOptions.h"

#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvDBProviderFilters.h"
#include "framework/core/KvExceptions.h"
#include "framework/ui/grid/KvGridChartDescription.h"
#include "framework/ui/grid/KvGridPopupMenu.h"
#include "platform/widgets/bars/KvBarItem.h"
#include "platform/widgets/bars/KvPopupMenu.h"
#include "framework/ui/grid/KvGridSettings.h"
#include "framework/ui/grid/TKvGrid.h"
#include "framework/ui/grid/TKvGridDBTableView.h"
#include "framework/ui/grid/TKvUIGridView.h"
#include "framework/ui/pagelinks/IKvPageOpener.h"
#include "framework/ui/pagelinks/KvPageLinkClasses.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "framework/ui/views/TKvGridViewField.h"
#include "platform/base/KvKeys.h"
#include "platform/os/KvSettings.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridEditProperties.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtTest/QTest>

namespace {

// Composes the view, shows the form, then checks from the outside in: layout item, grid geometry,
// runtime view, controller rows and columns, and last what a paint leaves behind.
TEST_F(GridViewPg, APageShowsTheRowsOfItsProviderWithTheFieldCaptions) {
  TKvUIGridView* view = compose(QStringLiteral("Towary"));
  showForm();
  TKvGridDBTableView* rt = view->RuntimeView();
  // On failure the texts collected by the scripted UI are printed, since a message shown during
  // composition is the likeliest hint why no runtime view came up. ASSERT stops here because the
  // pointer is dereferenced below.
  ASSERT_NE(rt, nullptr) << ui.scripted().texts().join('\n').toStdString();
  TKvGrid* grid = view->Grid();
  ASSERT_NE(grid, nullptr);
  // The grid sits in a layout item of its own, caption hidden, filling the page.
  ASSERT_NE(view->LayoutItem(), nullptr);
  EXPECT_EQ(view->LayoutItem()->caption(), QStringLiteral("Widok, tabela"));
  EXPECT_TRUE(grid->isVisible());
  // Half the form is a loose lower bound: it proves the grid fills the page without tying the test
  // to margins, style or exact pixels.
  EXPECT_GT(grid->width(), form->width() / 2);
  EXPECT_GT(grid->height(), form->height() / 2);
  EXPECT_TRUE(rt->isVisible());
  EXPECT_EQ(rt->objectName(), QStringLiteral("TowaryGridView"));
  // The runtime view knows its definition and its provider.
  EXPECT_EQ(qobject_cast<IKvView*>(rt)->GetView(), view);
  ASSERT_NE(view->CurrentProvider(), nullptr);
  EXPECT_EQ(qobject_cast<IKvProviderGetter*>(rt)->GetProvider(), view->CurrentProvider());
  // Rows, texts, captions and column names.
  KvGridDataController* c = rt->controller();
  EXPECT_EQ(c->dataRowCount(), 20);
  // The order follows id, so row 0 is id 1, "towar 01". Row indexes start at 0 and ids at 1, an
  // offset that other tests here rely on too.
  EXPECT_EQ(shownNames(rt, 2), (QStringList{"towar 01", "towar 02"}));
  const struct {
    const char* field;
    const char* caption;
  } captions[] = {{"id", "Nr"}, {"nazwa", "Nazwa towaru"}, {"cena", "Cena"}, {"grupa", "Grupa"}};
  for (const auto& [field, caption] : captions) {
    KvGridColumn* col = c->columnByField(QString::fromLatin1(field));
    ASSERT_NE(col, nullptr) << field;
    EXPECT_EQ(col->headerText(), QString::fromUtf8(caption));
    // A column's name is the view name and the field name joined without a separator, for example
    // "Towary" + "nazwa" = "Towarynazwa". The editing script further down compares against this
    // very string.
    EXPECT_EQ(col->name, QStringLiteral("Towary") + QString::fromLatin1(field));
  }
  // Only the rows in sight are painted, and the header shows.
  rt->grab();
  // grab() renders the widget synchronously, so the painted-row count is filled in without waiting
  // for an expose event. The upper bound is the row count, 20.
  EXPECT_GT(rt->lastPaintedRows(), 0);
  EXPECT_LE(rt->lastPaintedRows(), 20);
  EXPECT_TRUE(rt->headerRect(columnOf(rt, QStringLiteral("nazwa"))).isValid());
  EXPECT_EQ(rt->navigatorText(), QStringLiteral("1 z 20"));
}

// Works in both directions: a change made on the controller must show in the provider's sort text
// or named filter, and the provider's new result must come back as the grid's rows.
TEST_F(GridViewPg, TheSortOrderAndTheGridFilterGoToTheProvider) {
  TKvUIGridView* view = compose(QStringLiteral("Towary"));
  TKvGridDBTableView* rt = view->RuntimeView();
  TKvCustomProvider* p = view->CurrentProvider();
  ASSERT_NE(p, nullptr);
  KvGridDataController* c = rt->controller();
  c->setSorting(c->columnByField(QStringLiteral("grupa")), KvGridSortOrder::Ascending);
  // SortMode::Add keeps "grupa" as the first key and appends "nazwa" as the second, hence the
  // two-part text expected from the provider.
  c->setSorting(c->columnByField(QStringLiteral("nazwa")), KvGridSortOrder::Descending,
                KvGridDataController::SortMode::Add);
  EXPECT_EQ(p->SortedFields(), QStringLiteral("grupa:A; nazwa:D"));
  // The group of odd ids sorts before "parzyste", the even one. Within it names run downwards, so
  // the list starts with 19 and 17 rather than with 20.
  EXPECT_EQ(shownNames(rt, 2), (QStringList{"towar 19", "towar 17"}));
  c->clearSorting();
  EXPECT_EQ(p->SortedFields(), QString());

  KvGridFilterCriteria criteria;
  // Prices are 1.5 times the id: id 10 costs exactly 15 and fails a strict Greater, id 11 costs
  // 16.5 and passes. That leaves ids 11 to 20, ten rows, starting with "towar 11".
  criteria.setColumnFilter(QStringLiteral("cena"), {KvGridFilterCondition{QStringLiteral("cena"), KvGridFilterOp::Greater, 15}});
  c->setFilter(criteria);
  // The grid's criteria land in a provider filter found by this fixed name. The pointer is used
  // again after clearFilter, so clearing has to empty the filter's text and not remove the filter
  // object.
  TKvDBProviderFilter* f = p->Filters()->FindByName(QStringLiteral("GRIDFILTER"));
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->Filter().isEmpty());
  EXPECT_EQ(c->dataRowCount(), 10);
  EXPECT_EQ(shownNames(rt, 1), QStringList{"towar 11"});
  c->clearFilter();
  EXPECT_TRUE(f->Filter().isEmpty());
  EXPECT_EQ(c->dataRowCount(), 20);
}

// Rows are selected in the order 4, 2 but the keys come back as 3, 5: the list follows the rows'
// order, not the order of the clicks, and holds ids, not row indexes.
TEST_F(GridViewPg, SelectedKeysFollowTheSelectedRowsInOrder) {
  TKvUIGridView* view = compose(QStringLiteral("Towary"), [](TKvUIGridView* v) {
    v->OptionsSelection()->SetMultiSelect(true);
  });
  TKvGridDBTableView* rt = view->RuntimeView();
  rt->selectRow(4, true);
  rt->selectRow(2, true);
  EXPECT_EQ(view->GetSelectedKeyList(), (QVariantList{3, 5}));
  // The out-parameter variant carries a list when several rows are selected, with the same
  // contents and order as GetSelectedKeyList.
  QVariant keys;
  view->GetSelectedKeyValues(keys);
  EXPECT_EQ(keys.toList(), (QVariantList{3, 5}));
  // The focused record is reported as its key too: row 6 holds id 7.
  rt->setFocusedCell(6, 0);
  EXPECT_EQ(view->FocusedRecord(), QVariant(7));
}

// Field definitions are added in the order the columns should take. One composed view then serves
// to check order, visibility, the footer total and the group footers.
TEST_F(GridViewPg, ViewFieldsOrderHideAndSumTheColumns) {
  TKvUIGridView* view = compose(QStringLiteral("Towary"), [](TKvUIGridView* v) {
    const struct {
      const char* field;
      // The array order is the expected column order, with "cena" ahead of "nazwa". "id" is hidden
      // but still defined, so the controller can find its column.
      bool visible;
    } fields[] = {{"cena", true}, {"nazwa", true}, {"id", false}, {"grupa", true}};
    for (const auto& [field, visible] : fields) {
      auto* f = static_cast<TKvGridViewField*>(v->Fields()->Add());
      // The qualified call picks the collection item's own SetName, bypassing any override or
      // hiding overload in the derived field class.
      f->TKvCollectionItem::SetName(QString::fromLatin1(field));
      f->SetFieldName(QString::fromLatin1(field));
      f->SetVisible(visible);
      // qstrcmp compares the characters; comparing the two const char pointers with == would
      // compare addresses.
      f->SetGrouping(qstrcmp(field, "grupa") == 0);
      // Summary settings below this point apply to "cena" alone.
      if (qstrcmp(field, "cena") != 0) continue;
      f->Summary()->SetFooterKind(KvView::skSum);
      f->Summary()->SetGroupFooterKind(KvView::skSum);
      f->Summary()->SetGroupFooterFormat(QStringLiteral("0.00"));
      f->Summary()->SetSortByGroupFooterSummary(true);  // the smaller sum first
    }
  });
  TKvGridDBTableView* rt = view->RuntimeView();
  KvGridDataController* c = rt->controller();
  EXPECT_EQ(rt->columnOrder().front(), columnOf(rt, QStringLiteral("cena")));
  EXPECT_EQ(rt->columnOrder().at(1), columnOf(rt, QStringLiteral("nazwa")));
  EXPECT_FALSE(c->columnByField(QStringLiteral("id"))->visible);
  // The footer shows because a column sums, though the option is off.
  EXPECT_FALSE(view->OptionsView()->Footer());
  EXPECT_TRUE(rt->footerVisible());
  // Ids 1 to 20 add up to 210, times 1.5 gives 315. Only the prefix is compared because a format
  // is set for the group footer but not for this one.
  EXPECT_TRUE(c->footerText(columnOf(rt, QStringLiteral("cena"))).startsWith(QStringLiteral("315")))
      << c->footerText(columnOf(rt, QStringLiteral("cena"))).toStdString();
  // Grouped, each open group ends in a footer row with the group's sum.
  EXPECT_TRUE(rt->options().groupFooters);
  // Level 0 makes "grupa" the outermost grouping. Expanding everything afterwards puts the data
  // rows and group footers into the row count.
  c->setGrouping(c->columnByField(QStringLiteral("grupa")), 0);
  c->expandAll();
  // Two groups, each with a header, ten data rows and a footer, make 24 rows. The first group
  // takes rows 0 to 11 and the second 12 to 23, which puts the footers at 11 and 23.
  ASSERT_EQ(c->rowCount(), 2 * (1 + 10 + 1));
  // Odd ids sum to 100 and even ones to 110, so at 1.5 apiece the groups total 150 and 165,
  // smaller first. The "0.00" format yields two decimals, written with a decimal comma.
  const struct {
    int row;
    const char* sum;
  } footers[] = {{11, "150,00"}, {23, "165,00"}};
  for (const auto& f : footers) {
    EXPECT_TRUE(c->isGroupFooterRow(f.row));
    EXPECT_EQ(c->groupFooterText(f.row, columnOf(rt, QStringLiteral("cena"))), QString::fromLatin1(f.sum));
  }
  // A read-only view's columns are read-only.
  EXPECT_TRUE(c->columnByField(QStringLiteral("nazwa"))->readOnly);
}

// The filter lives on the provider, so with two views on one provider it narrows both. The view
// that set it has to clear it when leaving, or the remaining view would stay filtered with no
// filter of its own to show for it.
TEST_F(GridViewPg, AViewLeavingASharedProviderTakesItsFilterAlong) {
  TKvUIGridView* a = compose(QStringLiteral("TowaryA"));
  TKvUIGridView* b = compose(QStringLiteral("TowaryB"));
  TKvCustomProvider* p = a->CurrentProvider();
  ASSERT_EQ(p, b->CurrentProvider()) << "one provider per data source of the page";
  // One observer per view. The provider stays in use by b after a has left, which is why p is
  // still read below.
  ASSERT_EQ(p->ObserversCount(), 2);
  KvGridFilterCriteria criteria;
  // Less is strict, so ids 1 to 5 remain. They are counted through b although the criteria were
  // set through a.
  criteria.setColumnFilter(QStringLiteral("id"), {KvGridFilterCondition{QStringLiteral("id"), KvGridFilterOp::Less, 6}});
  a->RuntimeView()->controller()->setFilter(criteria);
  EXPECT_EQ(b->RuntimeView()->controller()->dataRowCount(), 5);
  // Detaching has to clean up in two places: the provider's named filter and the leaving view's
  // own controller criteria. b must then see all 20 rows again.
  a->SetProvider(nullptr);
  EXPECT_TRUE(p->Filters()->FindByName(QStringLiteral("GRIDFILTER"))->Filter().isEmpty());
  EXPECT_TRUE(a->RuntimeView()->controller()->filter().isEmpty());
  EXPECT_EQ(b->RuntimeView()->controller()->dataRowCount(), 20);
}

// Built by hand instead of through compose() because the detail has to be inside the master before
// composition starts.
TEST_F(GridViewPg, AGridViewInsideAnotherBecomesADetailTab) {
  auto* master = new TKvUIGridView();
  master->SetName(QStringLiteral("Towary"));
  master->SetDataset(QStringLiteral("Towary"));
  auto* detail = new TKvUIGridView();
  detail->SetName(QStringLiteral("Pozycje"));
  detail->SetDataset(QStringLiteral("Towary"));
  detail->SetCaption(QStringLiteral("Pozycje towaru"));
  // Nesting is what makes the second view a detail. It is reached through its master from here on
  // and is not put into the views list separately.
  master->AddElement(detail);
  // The key fields are set on the shared data source definition before Compose, so they are in
  // place when the levels are built.
  def->MasterDetailsOptions()->SetMasterFields(QStringLiteral("grupa"));
  def->MasterDetailsOptions()->SetDetailFields(QStringLiteral("grupa"));
  views.emplace_back(master);
  master->Compose(form->layout->root());
  TKvGrid* grid = master->Grid();
  ASSERT_NE(grid, nullptr);
  // Both definitions share one grid control. The detail is a level within it, not a second widget
  // on the page.
  EXPECT_EQ(detail->Grid(), grid);
  // The root level belongs to the master and its single child to the detail. The sizes are
  // asserted because front() on an empty container is undefined behaviour.
  ASSERT_EQ(grid->levels().size(), 1u);
  ASSERT_EQ(grid->levels().front()->children().size(), 1u);
  EXPECT_EQ(grid->levels().front()->children().front()->caption(), QStringLiteral("Pozycje towaru"));
  EXPECT_EQ(grid->levels().front()->children().front()->view(), detail->RuntimeView());
  // A detail has no place of its own in the page layout; it appears inside the master's grid.
  EXPECT_EQ(detail->LayoutItem(), nullptr);
  EXPECT_EQ(detail->RuntimeView()->objectName(), QStringLiteral("PozycjeGridView"));
  // The detail level is keyed by the data source's master and detail fields.
  EXPECT_EQ(detail->RuntimeView()->controller()->masterKeyFieldNames(), QStringLiteral("grupa"));
  EXPECT_EQ(detail->RuntimeView()->controller()->detailKeyFieldNames(), QStringLiteral("grupa"));
  // The master has no parent level to be matched with, so its key names stay empty even though the
  // data source defines them.
  EXPECT_EQ(master->RuntimeView()->controller()->masterKeyFieldNames(), QString());
  // A master row whose detail level shows rows keeps its expand button.
  ASSERT_TRUE(master->RuntimeView()->OnDetailEmpty);
  // The callback answers whether the detail is empty, so false means there is something to expand.
  // The assertion before it makes sure a handler is set before it is called.
  EXPECT_FALSE(master->RuntimeView()->OnDetailEmpty());
}

// The parameter source is shared by all views of the class. Each swap is therefore undone straight
// after composing, before any expectation runs, which also shows that the source is consulted
// during composition.
TEST_F(GridViewPg, TheVerticalScrollBarShowsOnlyWhenTheUserAsksForIt) {
  // An absent parameter and an explicit false are separate cases with the same outcome. True gives
  // AsNeeded, so the bar still hides when the rows fit.
  const struct {
    std::optional<QVariant> parameter;
    Qt::ScrollBarPolicy vertical;
  } cases[] = {{std::nullopt, Qt::ScrollBarAlwaysOff},
               {QVariant(false), Qt::ScrollBarAlwaysOff},
               {QVariant(true), Qt::ScrollBarAsNeeded}};
  int n = 0;
  for (const auto& [parameter, vertical] : cases) {
    // The init-capture copies the value out of the structured binding, so the source holds its own
    // copy. The setter returns the source it replaced, to be put back below.
    auto previous = TKvGridDBTableView::SetVerticalBarParameterSource([p = parameter] { return p; });
    // The counter gives each round its own view name: Towary0, Towary1, Towary2. All of them are
    // composed on the same form.
    TKvUIGridView* view = compose(QStringLiteral("Towary%1").arg(n++));
    TKvGridDBTableView::SetVerticalBarParameterSource(previous);
    EXPECT_EQ(view->RuntimeView()->verticalScrollBarPolicy(), vertical);
    // The horizontal bar does not depend on the parameter and is the same in every case.
    EXPECT_EQ(view->RuntimeView()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  }
  // The program's source reads the user's parameter: without one (no user
  // here) the vertical bar stays off and nobody is told.
  auto previous = TKvGridDBTableView::SetVerticalBarParameterSource(TKvGridDBTableView::UserParameterSource());
  TKvUIGridView* view = compose(QStringLiteral("TowaryUzytkownika"));
  TKvGridDBTableView::SetVerticalBarParameterSource(previous);
  EXPECT_EQ(view->RuntimeView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_TRUE(ui.scripted().texts().isEmpty()) << ui.scripted().texts().join('\n').toStdString();
}

// Runs two page lifetimes in one test. The GUID is what carries over between them, because the
// stored layout is looked up by it.
TEST_F(GridViewPg, TheUsersLayoutIsStoredWhenThePageClosesAndRestoredNextTime) {
  QString guid;
  {
    // The inner block limits the scope of view and rt, which dangle once the form and the
    // definitions are destroyed at its end.
    TKvUIGridView* view = compose(QStringLiteral("Towary"));
    guid = view->GUID();
    // Nothing is stored under this GUID yet, so the view starts from its defaults.
    EXPECT_FALSE(view->IsRestored());
    TKvGridDBTableView* rt = view->RuntimeView();
    rt->setColumnWidth(columnOf(rt, QStringLiteral("nazwa")), 222);
    rt->controller()->setSorting(rt->controller()->columnByField(QStringLiteral("nazwa")), KvGridSortOrder::Descending);
    // The form goes before the definitions, so the grid is torn down while the view definition it
    // refers to still exists. Swapping the two lines would reverse that.
    form.reset();  // the page closes: the grid goes with it
    views.clear();
  }
  // The layout sits in the user's settings under a path derived from the GUID, in a "v1" subkey.
  // The separator is a backslash, written escaped.
  EXPECT_TRUE(KvSettings::user().keyExists(KvGridSettings::keyPath(guid) + QStringLiteral("\\v1")));
  form = std::make_unique<KvGridTestPageForm>();
  // This is a new definition object; giving it the earlier GUID is what connects it to the stored
  // layout.
  TKvUIGridView* again = compose(QStringLiteral("Towary"), [&](TKvUIGridView* v) { v->SetGUID(guid); });
  EXPECT_TRUE(again->IsRestored());
  TKvGridDBTableView* rt = again->RuntimeView();
  EXPECT_EQ(rt->controller()->columnByField(QStringLiteral("nazwa"))->width, 222);
  // The restored sort has to reach the provider, not just the column header: descending by name
  // puts "towar 20" in the first row.
  EXPECT_EQ(again->CurrentProvider()->SortedFields(), QStringLiteral("nazwa:D"));
  EXPECT_EQ(shownNames(rt, 1), QStringList{"towar 20"});
}

// Records the pages links open.
class RecordingOpener : public IKvPageOpener {
 public:
  // Keeps a plain pointer, so the list has to outlive the opener.
  explicit RecordingOpener(QStringList* pages) : pages_(pages) {}
  // Opening by link and opening by name append to the same list, and both return null because no
  // page widget is created.
  QWidget* OpenPage(TKvCustomPageLink* link) override {
    *pages_ << link->Page();
    return nullptr;
  }
  QWidget* OpenPageByName(const QString& name) override {
    *pages_ << name;
    return nullptr;
  }

 private:
  // Not owned; in the tests below it points at the fixture's "opened" list.
  QStringList* pages_;
};

// Adds a recording page opener to the grid fixture, so that a test can tell which page would have
// opened without one being built.
class GridViewEventsPg : public GridViewPg {
 protected:
  void SetUp() override {
    GridViewPg::SetUp();
    // Install hands back the opener it replaces. It is kept so that TearDown can reinstate it and
    // later tests do not write into this fixture's list.
    previousOpener = KvPageOpener::Install(std::make_unique<RecordingOpener>(&opened));
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the opener first, then the base fixture. The recorder
    // returned by Install is dropped here, while "opened" still exists.
    KvPageOpener::Install(std::move(previousOpener));
    GridViewPg::TearDown();
  }
  // A view whose double click opens the page "StronaCen".
  static void linked(TKvUIGridView* v) {
    // Takes the first registered link class, since the tests care about the page name and not
    // about the kind of link. The class name is set before the link object is asked for its page.
    v->OptionsBehavior()->SetDblClickLinkClassName(PageLinkClasses().Classes().first().className());
    v->OptionsBehavior()->DblClickPageLink()->SetPage(QStringLiteral("StronaCen"));
  }
  QStringList opened;
  std::unique_ptr<IKvPageOpener> previousOpener;
};

TEST_F(GridViewEventsPg, KeysGoThroughTheScriptUnderTheRuntimeName) {
  TKvUIGridView* view = compose(QStringLiteral("Towary"));
  showForm();
  TKvGridDBTableView* rt = view->RuntimeView();
  rt->setFocusedCell(0, 0);
  // Handlers are found by name, built from the runtime view's object name, an underscore and the
  // event. Listing a name in "defined" makes the script claim that procedure.
  form->script.defined << QStringLiteral("TowaryGridView_OnKeyDown");
  // The script swallows Down and turns End into Up.
  form->script.routines.insert(QStringLiteral("TowaryGridView_OnKeyDown"), [](QVariantList& args) {
    // args[1] is the key code, and the handler may change it in place; 0 means the key is used up.
    // The order of the two tests matters: End becomes VK_DOWN after the first test has passed, so
    // it is not swallowed as well.
    if (args[1].toInt() == VK_DOWN) args[1] = 0;
    if (args[1].toInt() == VK_END) args[1] = VK_DOWN;
  });
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(rt, &down);
  EXPECT_EQ(rt->focusedRow(), 0);
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
  QApplication::sendEvent(rt, &end);
  // From row 0 the replaced key moves the focus one row down to 1. An End that reached the grid
  // unchanged would have gone towards the last row.
  EXPECT_EQ(rt->focusedRow(), 1);
  // The call is recorded with the arguments as they went in: 40 is VK_DOWN, not the 0 the routine
  // wrote back. The last 0 goes with no modifier being held.
  EXPECT_EQ(form->script.calls.first(), QStringLiteral("TowaryGridView_OnKeyDown(TowaryGridView,40,0)"));
}

TEST_F(GridViewEventsPg, ADoubleClickRunsTheFieldScriptThenOpensTheLinkedPageOnce) {
  TKvUIGridView* view = compose(QStringLiteral("Towary"), linked);
  TKvGridDBTableView* rt = view->RuntimeView();
  // A field-level handler has the field name between view name and event.
  form->script.defined << QStringLiteral("TowaryGridView_nazwa_OnDblClick");
  const int nazwa = columnOf(rt, QStringLiteral("nazwa"));
  rt->setFocusedCell(2, nazwa);
  rt->DoCellDblClick(2, nazwa);
  // Runs whatever the double click has queued, so a page opened late, or opened twice, would show
  // up in the lists compared next.
  QApplication::processEvents();
  EXPECT_EQ(form->script.calls, QStringList{"TowaryGridView_nazwa_OnDblClick(TowaryGridView)"});
  EXPECT_EQ(opened, QStringList{"StronaCen"});
}

TEST_F(GridViewEventsPg, AViewScriptThatHandlesTheDoubleClickKeepsThePageClosed) {
  TKvUIGridView* view = compose(QStringLiteral("Towary"), linked);
  TKvGridDBTableView* rt = view->RuntimeView();
  form->script.defined << QStringLiteral("TowaryGridView_OnDblClick");
  // args[1] is the "handled" flag, passed by reference. Setting it to true keeps the linked page
  // from opening.
  form->script.routines.insert(QStringLiteral("TowaryGridView_OnDblClick"), [](QVariantList& args) { args[1] = true; });
  // A column bound to no field: the view-level script answers.
  rt->controller()->addColumn(QStringLiteral("wolna"), QString());
  // The new column was appended, so it has the last index.
  const int free = rt->controller()->columnCount() - 1;
  rt->DoCellDblClick(1, free);
  QApplication::processEvents();
  // The recorded false is the flag's value before the routine changed it.
  EXPECT_EQ(form->script.calls, QStringList{"TowaryGridView_OnDblClick(TowaryGridView,false)"});
  EXPECT_TRUE(opened.isEmpty());
  // Double-clicking outside the rows opens the page.
  rt->DoCellDblClick(-1, -1);
  QApplication::processEvents();
  // A single entry proves that the first, handled click opened nothing even later: this one comes
  // from the click at -1, -1.
  EXPECT_EQ(opened, QStringList{"StronaCen"});
}

// The page link is configured as before, yet on an editable view the double click puts the
// provider into edit state and the link is not followed.
TEST_F(GridViewEventsPg, AnEditableGridEditsTheRecordInsteadOfOpeningThePage) {
  TKvUIGridView* view = compose(QStringLiteral("Towary"), [](TKvUIGridView* v) {
    linked(v);
    // Both settings are made here: the view is taken out of read-only mode and editing is switched
    // on in its data options.
    v->SetReadOnly(false);
    v->OptionsData()->SetEditing(true);
  });
  TKvGridDBTableView* rt = view->RuntimeView();
  rt->DoCellDblClick(0, columnOf(rt, QStringLiteral("nazwa")));
  QApplication::processEvents();
  EXPECT_EQ(view->CurrentProvider()->State(), dsEdit);
  EXPECT_TRUE(opened.isEmpty());
  // Editing now: the name column may be edited, unless the script refuses.
  EXPECT_TRUE(rt->IsItemEditable(0, columnOf(rt, QStringLiteral("nazwa"))));
  form->script.defined << QStringLiteral("TowaryGridView_OnEditing");
  // The handler receives the column's name in args[1] and writes its verdict to args[2]. For
  // "Towarynazwa" the comparison gives false and refuses; any other column gives true.
  form->script.routines.insert(QStringLiteral("TowaryGridView_OnEditing"), [](QVariantList& args) {
    args[2] = args[1].toString() != QStringLiteral("Towarynazwa");
  });
  EXPECT_FALSE(rt->IsItemEditable(0, columnOf(rt, QStringLiteral("nazwa"))));
  EXPECT_TRUE(rt->IsItemEditable(0, columnOf(rt, QStringLiteral("grupa"))));
  // Leaves edit state, so the fixture is not torn down with an edit still pending.
  view->CurrentProvider()->Cancel();
}

TEST_F(GridViewEventsPg, ALinkedColumnOpensItsPageFromTheCell) {
  TKvUIGridView* view = compose(QStringLiteral("Towary"), [](TKvUIGridView* v) {
    auto* f = static_cast<TKvGridViewField*>(v->Fields()->Add());
    f->TKvCollectionItem::SetName(QStringLiteral("nazwa"));
    f->SetFieldName(QStringLiteral("nazwa"));
    f->SetLinkClassName(PageLinkClasses().Classes().first().className());
    f->PageLink()->SetPage(QStringLiteral("StronaTowaru"));
  });
  TKvGridDBTableView* rt = view->RuntimeView();
  const int nazwa = columnOf(rt, QStringLiteral("nazwa"));
  // The link on the field definition shows at run time as hyperlink edit properties. They are
  // checked for null before being dereferenced.
  ASSERT_NE(rt->controller()->column(nazwa)->properties, nullptr);
  EXPECT_TRUE(rt->controller()->column(nazwa)->properties->isHyperlink());
  // No routine is attached, so the call is merely recorded and changes nothing.
  form->script.defined << QStringLiteral("TowaryGridView_OnGetCommandList");
  rt->DoHyperlinkClick(3, nazwa);
  // Checked without processing events first: the page opens within the click call itself.
  EXPECT_EQ(opened, QStringList{"StronaTowaru"});
  ASSERT_EQ(form->script.calls.size(), 1);
  // Only the start is compared; the test does not pin down the arguments after the view name.
  EXPECT_TRUE(form->script.calls.first().startsWith(QStringLiteral("TowaryGridView_OnGetCommandList(TowaryGridView,")))
      << form->script.calls.first().toStdString();
}

TEST_F(GridViewEventsPg, FocusAndSelectionChangesReachTheScript) {
  TKvUIGridView* view = compose(QStringLiteral("Towary"), [](TKvUIGridView* v) {
    v->OptionsSelection()->SetMultiSelect(true);
  });
  TKvGridDBTableView* rt = view->RuntimeView();
  // The starting focus is set before any handler is defined, so this move leaves no record and the
  // next one starts from a known row.
  rt->setFocusedCell(0, 0);
  form->script.defined << QStringLiteral("TowaryGridView_OnFocusedRecordChanged")
                       << QStringLiteral("TowaryGridView_OnSelectionChanged");
  rt->setFocusedCell(2, 0);
  rt->selectRow(3, true);
  // Moving from row 0 to row 2 is reported as 1 and 3, the ids in those rows. Order matters in
  // this comparison: the focus call comes first, then one selection call.
  EXPECT_EQ(form->script.calls, (QStringList{"TowaryGridView_OnFocusedRecordChanged(TowaryGridView,1,3,false)",
                                             "TowaryGridView_OnSelectionChanged(TowaryGridView)"}));
  // A procedure that declares no parameter is called without the view.
  form->script.calls.clear();
  // The declared parameter count decides how the procedure is called. With 0 the view argument is
  // left out.
  form->script.paramCounts.insert(QStringLiteral("TowaryGridView_OnSelectionChanged"), 0);
  rt->selectRow(4, true);
  EXPECT_EQ(form->script.calls, QStringList{"TowaryGridView_OnSelectionChanged()"});
}

TEST_F(GridViewEventsPg, DroppedFilesGoToTheScriptWhenTheViewTakesThem) {
  TKvUIGridView* view = compose(QStringLiteral("Towary"), [](TKvUIGridView* v) { v->SetDragAndDropFiles(true); });
  TKvGridDBTableView* rt = view->RuntimeView();
  EXPECT_TRUE(rt->AcceptsFiles());
  EXPECT_TRUE(view->Grid()->acceptDrops());
  form->script.defined << QStringLiteral("TowaryGridView_OnDragAndDropFiles");
  // Hands the list straight to the grid, so no drag has to be simulated. The script gets the path
  // as text.
  view->Grid()->dropFiles({QStringLiteral("/tmp/a.txt")});
  EXPECT_EQ(form->script.calls, QStringList{"TowaryGridView_OnDragAndDropFiles(TowaryGridView,/tmp/a.txt)"});
}

// Synchronises twice with the same description. Only the active level changes, which separates the
// grouping from the selection of a drilled-down value.
TEST_F(GridViewEventsPg, TheTableFollowsAChartsDrillDown) {
  TKvUIGridView* view = compose(QStringLiteral("Towary"), [](TKvUIGridView* v) { v->SetGridMode(false); });
  TKvGridDBTableView* rt = view->RuntimeView();
  KvGridChartDescription chart;
  chart.dataGroups << KvGridChartDescription::DataGroup{QStringLiteral("grupa"), true, QStringLiteral("parzyste")};
  chart.series << KvGridChartDescription::Series{QStringLiteral("cena"), true};
  // Level 0 means no group value is in force yet, even though the description already names
  // "parzyste".
  chart.activeDataLevel = 0;
  view->SynchronizeTableWithChart(chart);
  KvGridDataController* c = rt->controller();
  ASSERT_EQ(c->groupingColumns().size(), 1);
  EXPECT_EQ(c->groupingColumns().front()->fieldName, QStringLiteral("grupa"));
  EXPECT_EQ(view->GetSelectedKeyList().size(), 20);  // no drill-down: every row
  // At level 1 the first group's value applies, so the selection shrinks from 20 keys to the ten
  // even ids.
  chart.activeDataLevel = 1;
  view->SynchronizeTableWithChart(chart);
  const QVariantList keys = view->GetSelectedKeyList();
  // Asserted before the loop, because an empty list would let the loop pass without checking
  // anything.
  ASSERT_EQ(keys.size(), 10);
  for (const QVariant& k : keys) EXPECT_EQ(k.toInt() % 2, 0) << k.toInt();
  // The focus lands on the group's header row, not on a data row, so the value is read through the
  // group that row belongs to.
  EXPECT_TRUE(c->isGroupRow(rt->focusedRow()));
  EXPECT_EQ(c->group(c->groupOfRow(rt->focusedRow())).value, QVariant(QStringLiteral("parzyste")));
}

// The entries of a menu: "-" for a separator, "~" before a disabled one,
// sub-menus as "caption[...]".
QStringList entries(QMenu* m) {
  QStringList out;
  for (QAction* a : m->actions()) {
    if (a->isSeparator()) {
      // A separator carries no caption worth listing, so it is written as a bare dash and the rest
      // of the loop body is skipped.
      out << QStringLiteral("-");
      continue;
    }
    QString t = (a->isEnabled() ? QString() : QStringLiteral("~")) + a->text();
    // Recurses into the sub-menu and joins its entries with "|". A menu "Widok" with a disabled
    // entry and a separator comes out as "Widok[~Domyślny|-|...]".
    if (a->menu()) t += QLatin1Char('[') + entries(a->menu()).join(QLatin1Char('|')) + QLatin1Char(']');
    out << t;
  }
  return out;
}

// The path names the captions from the top, separated by "/". The tests dereference the result
// directly, so the path has to exist.
QAction* findAction(QMenu* m, const QString& path) { return kvFindMenuAction(m, path); }

// Ctrl+Del deletes the focused record after one question (the data source's
// own); "Nie" or a refusing server keeps it, and nothing escapes the key.
TEST_F(GridViewPg, CtrlDeleteAsksOnceAndKeepsTheRecordUnlessConfirmed) {
  TKvUIGridView* view = compose(QStringLiteral("Towary"), [](TKvUIGridView* v) {
    v->SetReadOnly(false);
    v->OptionsData()->SetDeleting(true);
  });
  showForm();
  TKvGridDBTableView* rt = view->RuntimeView();
  ASSERT_NE(rt, nullptr);
  // The trigger raises an error for id 3 alone, so one row can be refused while the others delete
  // normally. arg() replaces every %1 with the table name.
  admin->execSQL(QStringLiteral("CREATE FUNCTION public.%1_nie() RETURNS trigger LANGUAGE plpgsql AS "
                                "$$BEGIN RAISE EXCEPTION 'towar 03 zostaje'; END$$; "
                                "CREATE TRIGGER %1_nie BEFORE DELETE ON public.%1 FOR EACH ROW "
                                "WHEN (OLD.id = 3) EXECUTE FUNCTION public.%1_nie()")
                     .arg(table));
  // Counts on the server through the admin connection, so the check does not depend on what the
  // grid believes.
  const auto count = [&] { return admin->execSQLScalar(QStringLiteral("SELECT count(*) FROM public.%1").arg(table)).toInt(); };
  // The cases build on each other. "No" keeps all 20 rows; "Yes" on row 0 removes id 1; after that
  // row 1 holds id 3, which the trigger refuses, so 19 stay and the server's error adds a second
  // message to the question.
  const struct {
    int row;
    TMsgDlgBtn reply;
    int left, messages;
  } cases[] = {{0, mbNo, 20, 1}, {0, mbYes, 19, 1}, {1, mbYes, 19, 2}};
  for (const auto& c : cases) {
    ui.scripted().clear();
    rt->setFocusedCell(c.row, columnOf(rt, QStringLiteral("nazwa")));
    // Read before the key press, because afterwards the row may hold a different record.
    const QString name = shownNames(rt, c.row + 1).value(c.row);
    // The reply is queued before the key press, since the question is asked while the key is being
    // handled.
    ui.scripted().answer(c.reply);
    ASSERT_NO_THROW(QTest::keyClick(rt, Qt::Key_Delete, Qt::ControlModifier)) << name.toStdString();
    EXPECT_EQ(count(), c.left) << name.toStdString();
    ASSERT_EQ(ui.scripted().texts().size(), c.messages) << ui.scripted().texts().join(" | ").toStdString();
    EXPECT_TRUE(ui.scripted().texts().first().startsWith(QStringLiteral("Czy nieodwracalnie usunąć obiekt")));
    EXPECT_EQ(view->CurrentProvider()->State(), dsBrowse);
    // The name should still be listed when nothing was deleted (20 left) or when the server
    // refused (row 1). It should be gone in the middle case alone.
    EXPECT_EQ(shownNames(rt, 20).contains(name), c.left == 20 || c.row == 1) << name.toStdString();
  }
  // The list is cleared at the start of each round, so this looks at the refused deletion of the
  // last case.
  EXPECT_TRUE(ui.scripted().texts().last().contains(QStringLiteral("towar 03 zostaje")));
}

TEST_F(GridViewPg, ThePopupMenuOffersCopyExportAndTheViewsSwitches) {
  TKvUIGridView* view = compose(QStringLiteral("Towary"), [](TKvUIGridView* v) { v->SetPopupMenu(true); });
  TKvGridDBTableView* rt = view->RuntimeView();
  ASSERT_NE(rt->BarPopupMenu(), nullptr);
  QMenu* m = rt->BarPopupMenu()->menu();
  const QStringList top = entries(m);
  // Asserted first because the entries are indexed below.
  ASSERT_EQ(top.size(), 7) << top.join('\n').toStdString();
  EXPECT_EQ(top[0], QStringLiteral("Kopiuj komórkę"));
  EXPECT_EQ(top[1], QStringLiteral("Kopiuj wiersze"));
  EXPECT_EQ(top[2], QStringLiteral("-"));
  // Compared by prefix because the sub-menu goes on; entries further inside are checked with
  // contains().
  EXPECT_TRUE(top[3].startsWith(QStringLiteral("Operacje na liście[~Eksportuj rekordy|Zaznaczone[~excel (xls)|excel (xlsx)|html|txt|xml]")))
      << top[3].toStdString();
  EXPECT_TRUE(top[3].contains(QStringLiteral("|~Rozwiń wszystko (M-D)|~Drukuj widok|Usuń formatowanie kolumn|Odśwież|")))
      << top[3].toStdString();
  EXPECT_EQ(top[5], QStringLiteral("Widok[~Domyślny|-|~Nowy...|~Organizuj...]"));
  EXPECT_EQ(top[6], QStringLiteral("Opcje..."));
  // The switches show the user's settings: sorting is remembered by default.
  EXPECT_TRUE(rt->PopupMenuParts().storeSorting->action()->isChecked());
  EXPECT_FALSE(rt->PopupMenuParts().storeFilter->action()->isChecked());
  // Triggering the switch has to change the view's settings, not just the check mark.
  findAction(m, QStringLiteral("Operacje na liście/Zapamiętaj filtr"))->trigger();
  EXPECT_TRUE(rt->Settings().storeGridFilter);
  // Copy the focused cell.
  rt->setFocusedCell(2, columnOf(rt, QStringLiteral("nazwa")));
  findAction(m, QStringLiteral("Kopiuj komórkę"))->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("towar 03"));
  // Every record to xlsx: the dialog proposes the kind's filter, the file is written.
  const QString file = QDir::temp().filePath(QStringLiteral("kv_grid_export_%1.xlsx").arg(QCoreApplication::applicationPid()));
  // The file name is queued before the action is triggered, because the save dialog is answered
  // from that queue while the action runs.
  ui.scripted().answer(KvScriptedUiService::Answer::file(file));
  findAction(m, QStringLiteral("Operacje na liście/Wszystkie/excel (xlsx)"))->trigger();
  ASSERT_FALSE(ui.scripted().calls().isEmpty());
  EXPECT_EQ(ui.scripted().calls().last().filter, QStringLiteral("XLSX|*.xlsx"));
  EXPECT_TRUE(QFileInfo(file).size() > 0);
  QFile::remove(file);
}

// Covers both refusals, which differ in their message: a view with no form at all, and a view on a
// form that is not a page.
TEST_F(GridViewPg, APopupMenuNeedsAPageForm) {
  TKvGridDBTableView loose;
  try {
    CreateGridPopupMenu(&loose);
    // Reached only if nothing was thrown. The try block is used instead of EXPECT_THROW because
    // the message is compared too.
    FAIL() << "made a menu without a form";
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Nie utworzono PopupMenu"));
  }
  // A scripted form that is no page.
  KvFixtureScriptedForm notAPage;
  // Created with the form as its parent, so there is no delete here; the form on the stack takes
  // it down.
  auto* inside = new TKvGridDBTableView(&notAPage);
  try {
    CreateGridPopupMenu(inside);
    FAIL() << "made a menu on a form that is no page";
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Nie utworzono PopupMenu. Nadrzędna forma nie implementuje IKvPage"));
  }
}

}  // namespace
