// Grid views composed on a page form over a real provider: what the user
// sees (rows, captions, geometry), the filter and the sort order reaching the
// provider, selected keys, view fields, shared providers, detail levels and
// the user's stored layout.

#include "GridPgSupport.h"

#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvDBProviderFilters.h"
#include "framework/ui/grid/KvGridSettings.h"
#include "framework/ui/grid/TKvGrid.h"
#include "framework/ui/grid/TKvGridDBTableView.h"
#include "framework/ui/grid/TKvUIGridView.h"
#include "platform/os/KvSettings.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

namespace {

class GridViewPg : public GridPg {
 protected:
  void TearDown() override {
    views.clear();
    GridPg::TearDown();
  }
  // A grid view of "Towary" composed into the page's root group.
  TKvUIGridView* compose(const QString& name, const std::function<void(TKvUIGridView*)>& setUp = {}) {
    auto* v = new TKvUIGridView();
    v->SetName(name);
    v->SetDataset(QStringLiteral("Towary"));
    if (setUp) setUp(v);
    views.emplace_back(v);
    v->Compose(form->layout->root());
    return v;
  }
  void showForm() {
    form->show();
    QApplication::processEvents();
  }
  static int columnOf(TKvGridDBTableView* rt, const QString& field) {
    return rt->controller()->indexOf(rt->controller()->columnByField(field));
  }
  static QStringList shownNames(TKvGridDBTableView* rt, int count) {
    QStringList out;
    const int nazwa = columnOf(rt, QStringLiteral("nazwa"));
    for (int r = 0; r < count && r < rt->controller()->rowCount(); ++r) out << rt->controller()->displayText(r, nazwa);
    return out;
  }
  std::vector<std::unique_ptr<TKvUIGridView>> views;
};

TEST_F(GridViewPg, APageShowsTheRowsOfItsProviderWithTheFieldCaptions) {
  TKvUIGridView* view = compose(QStringLiteral("Towary"));
  showForm();
  TKvGridDBTableView* rt = view->RuntimeView();
  ASSERT_NE(rt, nullptr) << ui.scripted().texts().join('\n').toStdString();
  TKvGrid* grid = view->Grid();
  ASSERT_NE(grid, nullptr);
  // The grid sits in a layout item of its own, caption hidden, filling the page.
  ASSERT_NE(view->LayoutItem(), nullptr);
  EXPECT_EQ(view->LayoutItem()->caption(), QStringLiteral("Widok, tabela"));
  EXPECT_TRUE(grid->isVisible());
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
  EXPECT_EQ(shownNames(rt, 2), (QStringList{"towar 01", "towar 02"}));
  const struct {
    const char* field;
    const char* caption;
  } captions[] = {{"id", "Nr"}, {"nazwa", "Nazwa towaru"}, {"cena", "Cena"}, {"grupa", "Grupa"}};
  for (const auto& [field, caption] : captions) {
    KvGridColumn* col = c->columnByField(QString::fromLatin1(field));
    ASSERT_NE(col, nullptr) << field;
    EXPECT_EQ(col->headerText(), QString::fromUtf8(caption));
    EXPECT_EQ(col->name, QStringLiteral("Towary") + QString::fromLatin1(field));
  }
  // Only the rows in sight are painted, and the header shows.
  rt->grab();
  EXPECT_GT(rt->lastPaintedRows(), 0);
  EXPECT_LE(rt->lastPaintedRows(), 20);
  EXPECT_TRUE(rt->headerRect(columnOf(rt, QStringLiteral("nazwa"))).isValid());
  EXPECT_EQ(rt->navigatorText(), QStringLiteral("1 z 20"));
}

TEST_F(GridViewPg, TheSortOrderAndTheGridFilterGoToTheProvider) {
  TKvUIGridView* view = compose(QStringLiteral("Towary"));
  TKvGridDBTableView* rt = view->RuntimeView();
  TKvCustomProvider* p = view->CurrentProvider();
  ASSERT_NE(p, nullptr);
  KvGridDataController* c = rt->controller();
  c->setSorting(c->columnByField(QStringLiteral("grupa")), KvGridSortOrder::Ascending);
  c->setSorting(c->columnByField(QStringLiteral("nazwa")), KvGridSortOrder::Descending,
                KvGridDataController::SortMode::Add);
  EXPECT_EQ(p->SortedFields(), QStringLiteral("grupa:A; nazwa:D"));
  EXPECT_EQ(shownNames(rt, 2), (QStringList{"towar 19", "towar 17"}));
  c->clearSorting();
  EXPECT_EQ(p->SortedFields(), QString());

  KvGridFilterCriteria criteria;
  criteria.setColumnFilter(QStringLiteral("cena"), {KvGridFilterCondition{QStringLiteral("cena"), KvGridFilterOp::Greater, 15}});
  c->setFilter(criteria);
  TKvDBProviderFilter* f = p->Filters()->FindByName(QStringLiteral("GRIDFILTER"));
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->Filter().isEmpty());
  EXPECT_EQ(c->dataRowCount(), 10);
  EXPECT_EQ(shownNames(rt, 1), QStringList{"towar 11"});
  c->clearFilter();
  EXPECT_TRUE(f->Filter().isEmpty());
  EXPECT_EQ(c->dataRowCount(), 20);
}

TEST_F(GridViewPg, SelectedKeysFollowTheSelectedRowsInOrder) {
  TKvUIGridView* view = compose(QStringLiteral("Towary"), [](TKvUIGridView* v) {
    v->OptionsSelection()->SetMultiSelect(true);
  });
  TKvGridDBTableView* rt = view->RuntimeView();
  rt->selectRow(4, true);
  rt->selectRow(2, true);
  EXPECT_EQ(view->GetSelectedKeyList(), (QVariantList{3, 5}));
  QVariant keys;
  view->GetSelectedKeyValues(keys);
  EXPECT_EQ(keys.toList(), (QVariantList{3, 5}));
  rt->setFocusedCell(6, 0);
  EXPECT_EQ(view->FocusedRecord(), QVariant(7));
}

TEST_F(GridViewPg, ViewFieldsOrderHideAndSumTheColumns) {
  TKvUIGridView* view = compose(QStringLiteral("Towary"), [](TKvUIGridView* v) {
    const struct {
      const char* field;
      bool visible;
    } fields[] = {{"cena", true}, {"nazwa", true}, {"id", false}, {"grupa", true}};
    for (const auto& [field, visible] : fields) {
      auto* f = static_cast<TKvGridViewField*>(v->Fields()->Add());
      f->TKvCollectionItem::SetName(QString::fromLatin1(field));
      f->SetFieldName(QString::fromLatin1(field));
      f->SetVisible(visible);
      if (qstrcmp(field, "cena") == 0) f->Summary()->SetFooterKind(KvView::skSum);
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
  EXPECT_TRUE(c->footerText(columnOf(rt, QStringLiteral("cena"))).startsWith(QStringLiteral("315")))
      << c->footerText(columnOf(rt, QStringLiteral("cena"))).toStdString();
  // A read-only view's columns are read-only.
  EXPECT_TRUE(c->columnByField(QStringLiteral("nazwa"))->readOnly);
}

TEST_F(GridViewPg, AViewLeavingASharedProviderTakesItsFilterAlong) {
  TKvUIGridView* a = compose(QStringLiteral("TowaryA"));
  TKvUIGridView* b = compose(QStringLiteral("TowaryB"));
  TKvCustomProvider* p = a->CurrentProvider();
  ASSERT_EQ(p, b->CurrentProvider()) << "one provider per data source of the page";
  ASSERT_EQ(p->ObserversCount(), 2);
  KvGridFilterCriteria criteria;
  criteria.setColumnFilter(QStringLiteral("id"), {KvGridFilterCondition{QStringLiteral("id"), KvGridFilterOp::Less, 6}});
  a->RuntimeView()->controller()->setFilter(criteria);
  EXPECT_EQ(b->RuntimeView()->controller()->dataRowCount(), 5);
  a->SetProvider(nullptr);
  EXPECT_TRUE(p->Filters()->FindByName(QStringLiteral("GRIDFILTER"))->Filter().isEmpty());
  EXPECT_TRUE(a->RuntimeView()->controller()->filter().isEmpty());
  EXPECT_EQ(b->RuntimeView()->controller()->dataRowCount(), 20);
}

TEST_F(GridViewPg, AGridViewInsideAnotherBecomesADetailTab) {
  auto* master = new TKvUIGridView();
  master->SetName(QStringLiteral("Towary"));
  master->SetDataset(QStringLiteral("Towary"));
  auto* detail = new TKvUIGridView();
  detail->SetName(QStringLiteral("Pozycje"));
  detail->SetDataset(QStringLiteral("Towary"));
  detail->SetCaption(QStringLiteral("Pozycje towaru"));
  master->AddElement(detail);
  views.emplace_back(master);
  master->Compose(form->layout->root());
  TKvGrid* grid = master->Grid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(detail->Grid(), grid);
  ASSERT_EQ(grid->levels().size(), 1u);
  ASSERT_EQ(grid->levels().front()->children().size(), 1u);
  EXPECT_EQ(grid->levels().front()->children().front()->caption(), QStringLiteral("Pozycje towaru"));
  EXPECT_EQ(grid->levels().front()->children().front()->view(), detail->RuntimeView());
  EXPECT_EQ(detail->LayoutItem(), nullptr);
  EXPECT_EQ(detail->RuntimeView()->objectName(), QStringLiteral("PozycjeGridView"));
}

TEST_F(GridViewPg, TheVerticalScrollBarShowsOnlyWhenTheUserAsksForIt) {
  const struct {
    std::optional<QVariant> parameter;
    Qt::ScrollBarPolicy vertical;
  } cases[] = {{std::nullopt, Qt::ScrollBarAlwaysOff},
               {QVariant(false), Qt::ScrollBarAlwaysOff},
               {QVariant(true), Qt::ScrollBarAsNeeded}};
  int n = 0;
  for (const auto& [parameter, vertical] : cases) {
    auto previous = TKvGridDBTableView::SetVerticalBarParameterSource([p = parameter] { return p; });
    TKvUIGridView* view = compose(QStringLiteral("Towary%1").arg(n++));
    TKvGridDBTableView::SetVerticalBarParameterSource(previous);
    EXPECT_EQ(view->RuntimeView()->verticalScrollBarPolicy(), vertical);
    EXPECT_EQ(view->RuntimeView()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  }
}

TEST_F(GridViewPg, TheUsersLayoutIsStoredWhenThePageClosesAndRestoredNextTime) {
  QString guid;
  {
    TKvUIGridView* view = compose(QStringLiteral("Towary"));
    guid = view->GUID();
    EXPECT_FALSE(view->IsRestored());
    TKvGridDBTableView* rt = view->RuntimeView();
    rt->setColumnWidth(columnOf(rt, QStringLiteral("nazwa")), 222);
    rt->controller()->setSorting(rt->controller()->columnByField(QStringLiteral("nazwa")), KvGridSortOrder::Descending);
    form.reset();  // the page closes: the grid goes with it
    views.clear();
  }
  EXPECT_TRUE(KvSettings::user().keyExists(KvGridSettings::keyPath(guid) + QStringLiteral("\\v1")));
  form = std::make_unique<KvGridTestPageForm>();
  TKvUIGridView* again = compose(QStringLiteral("Towary"), [&](TKvUIGridView* v) { v->SetGUID(guid); });
  EXPECT_TRUE(again->IsRestored());
  TKvGridDBTableView* rt = again->RuntimeView();
  EXPECT_EQ(rt->controller()->columnByField(QStringLiteral("nazwa"))->width, 222);
  EXPECT_EQ(again->CurrentProvider()->SortedFields(), QStringLiteral("nazwa:D"));
  EXPECT_EQ(shownNames(rt, 1), QStringList{"towar 20"});
}

}  // namespace
