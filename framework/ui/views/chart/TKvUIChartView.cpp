/*
 * Turns a chart definition into a live TKvGridDBChartView and ties that view to a data provider.
 * Compose gets a host grid, then CreateLevelView wraps the runtime view, links it, gives a detail
 * level its master and lets the view read the definition. Link finds the runtime view through the
 * wrapped object, so wrapping has to come first. Edits to items and collections travel up to the
 * element as light changes. On destruction the element detaches itself from the runtime view.
 */
#include "framework/ui/views/chart/TKvUIChartView.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/KvDataSetOptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/grid/TKvGrid.h"
#include "framework/ui/grid/TKvGridDBTableView.h"
#include "framework/ui/grid/TKvUIGridView.h"
#include "framework/ui/views/chart/TKvGridDBChartView.h"
#include "platform/widgets/chart/KvChartData.h"
#include "platform/widgets/grid/KvGridControl.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"

// ---- title and items --------------------------------------------------------

void TKvUIGridChartTitle::Assign(const QObject* source) {
  auto* src = qobject_cast<const TKvUIGridChartTitle*>(source);
  // A source of another type goes to the base class; a matching title is copied here without
  // calling the base.
  if (!src) {
    TKvUICustomOptions::Assign(source);
    return;
  }
  SetAlignment(src->Alignment());
  SetPosition(src->Position());
  SetText(src->Text());
}

void TKvChartItem::viewChanged() {
  // An item has no pointer to the view and reaches it through its collection; outside a chart
  // collection the change goes unreported.
  if (auto* c = qobject_cast<TKvChartCollection*>(Collection()))
    if (TKvUIChartView* view = c->ChartView()) view->Changed(ectLight);
}

void TKvChartItem::Assign(const QObject* source) {
  auto* src = qobject_cast<const TKvChartItem*>(source);
  if (!src) {
    TKvCollectionItem::Assign(source);
    return;
  }
  SetDisplayText(src->DisplayText());
  SetFieldName(src->FieldName());
  SetSortOrder(src->SortOrder());
}

void TKvChartSerie::Assign(const QObject* source) {
  TKvChartItem::Assign(source);
  // A data group as source still passes on its text, field and order through the base call, while
  // the caption format here stays as it was.
  if (auto* src = qobject_cast<const TKvChartSerie*>(source)) SetValueCaptionFormat(src->ValueCaptionFormat());
}

TKvChartCollection::TKvChartCollection(TKvUIChartView* view, const QMetaObject* itemClass, ItemFactory factory)
    : TKvCollection(view, itemClass, std::move(factory)), view_(view) {}

void TKvChartCollection::Update(TCollectionItem* item) {
  TKvCollection::Update(item);
  if (TKvUIChartView* v = view_.data()) v->Changed(ectLight);
}

// ---- the element ------------------------------------------------------------

TKvUIChartView::TKvUIChartView(QObject* owner)
    : TKvUICustomView(owner),
      categories_(new TKvCategories(this)),
      dataGroups_(new TKvChartDataGroups(this)),
      series_(new TKvChartSeries(this)),
      title_(new TKvUIGridChartTitle(this)) {}

TKvUIChartView::~TKvUIChartView() {
  // Fetched before MarkDestroying, while the element is still in its normal state. The GetView
  // test below leaves alone a runtime view that already serves another definition.
  TKvGridDBChartView* rt = RuntimeView();
  MarkDestroying();
  // The runtime view may outlive the element: it forgets its definition.
  if (rt && rt->GetView() == this) rt->SetView(nullptr);
}

void TKvUIChartView::SetCaption(const QString& value) {
  TKvUICustomView::SetCaption(value);
  // Each caption overwrites the title, so a title text of its own must be set after the caption:
  // title "A", then caption "B", leaves "B".
  title_->SetText(value);
}

void TKvUIChartView::Assign(const QObject* source) {
  // Self-assignment has to be kept out of this block, since Clear would empty the very lists about
  // to be copied.
  if (auto* src = qobject_cast<const TKvUIChartView*>(source); src && src != this) {
    categories_->SetDisplayText(src->Categories()->DisplayText());
    categories_->SetFieldName(src->Categories()->FieldName());
    categories_->SetSortOrder(src->Categories()->SortOrder());
    SetDiagramType(src->DiagramType());
    SetGridMode(src->GridMode());
    SetLegendOrientation(src->LegendOrientation());
    SetLegendPosition(src->LegendPosition());
    SetPopupMenu(src->PopupMenu());
    SetSyncWithView(src->SyncWithView());
    // A copy holds the source's groups and series, not its own ones as well.
    dataGroups_->Clear();
    for (int i = 0; i < src->DataGroups()->Count(); ++i) dataGroups_->Add()->Assign(src->DataGroups()->GetItem(i));
    series_->Clear();
    for (int i = 0; i < src->Series()->Count(); ++i) series_->Add()->Assign(src->Series()->GetItem(i));
    title_->Assign(src->Title());
  }
  TKvUICustomView::Assign(source);
}

// ---- composing --------------------------------------------------------------

TKvGrid* TKvUIChartView::Grid() const { return qobject_cast<TKvGrid*>(grid_.data()); }

TKvGridDBChartView* TKvUIChartView::RuntimeView() const { return qobject_cast<TKvGridDBChartView*>(WrappedObject()); }

QObject* TKvUIChartView::Compose(QObject* owner) {
  // Checked before anything is built, so a view without a data set fails without leaving a
  // half-made grid behind.
  if (Dataset().isEmpty())
    throw EKvException(QStringLiteral("Niezdefiniowana właściwość Dataset dla widoku [%1]").arg(Name()));
  BeforeCompose(owner);
  const KvGridHost host = TKvUIGridView::HostGrid(this, owner, QStringLiteral("Widok, wykres"));
  TKvGrid* grid = host.grid;
  KvGridLevel* level = host.parentLevel;
  // A new layout item comes with a grid made for this view. For a detail level there is none, and
  // the shared grid keeps its own enabled and visible state.
  if (host.newItem) {
    SetLayoutItem(host.newItem);
    ApplyToLayoutItem();
    grid->setEnabled(Enabled());
    host.newItem->setVisible(Visible());
  }
  grid_ = grid;
  CreateLevelView(grid, level);
  ComposeChildren(owner);
  AfterCompose(owner);
  EditingChanged(nullptr);
  return grid;
}

void TKvUIChartView::CreateLevelView(TKvGrid* grid, KvGridLevel* parentLevel) {
  auto* rt = new TKvGridDBChartView();
  grid->addView(rt, parentLevel, Caption());
  // Must precede Link, which finds the runtime view through the wrapped object and would otherwise
  // return without binding.
  SetWrappedObject(rt);
  Link();
  // A detail level shows the rows of its master's focused record.
  if (parentLevel)
    if (TKvCustomProvider* p = CurrentProvider(); p && p->SchemaDataSet())
      if (auto* master = qobject_cast<TKvGridDBTableView*>(parentLevel->view())) {
        TKvMasterDetailsOptions* md = p->SchemaDataSet()->MasterDetailsOptions();
        rt->SetMaster(master->controller(), md->MasterFields(), md->DetailFields());
      }
  // Runs after the data source, provider and master are set, so the runtime view reads the
  // definition with its data already in place.
  rt->InitializeElement(this);
  rt->InitializeEditors();
}

void TKvUIChartView::Link() {
  TKvGridDBChartView* rt = RuntimeView();
  // Before composing there is no runtime view, and linking does nothing; CreateLevelView calls
  // Link again once there is one.
  if (!rt) return;
  TKvCustomProvider* p = LinkProvider();
  if (!p) return;
  rt->data()->setDataSource(p->DataSource());
  rt->SetProvider(p);
}

void TKvUIChartView::Unlink() {
  TKvGridDBChartView* rt = RuntimeView();
  // During destruction the destructor releases the runtime view itself through SetView(nullptr).
  if (!rt || IsDestroying()) return;
  rt->data()->setDataSource(nullptr);
  rt->SetProvider(nullptr);
}
