/*
 * Hosts a chart widget over its own chart data and connects it to a chart definition, a master
 * grid and a grid to synchronise. InitializeElement copies the definition's categories, groups,
 * series and appearance into the data and the widget. SetMaster installs a row filter that keeps
 * the rows matching the master's focused row. When the user drills to another level,
 * activeLevelChanged describes the chart's state and passes it to the grid named by SyncWithView.
 */
#include "framework/ui/views/chart/TKvGridDBChartView.h"

#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/elements/IKvUIPageRoot.h"
#include "framework/ui/grid/KvGridChartDescription.h"
#include "framework/ui/grid/TKvUIGridView.h"
#include "framework/ui/views/chart/TKvUIChartView.h"
#include "platform/base/KvUiService.h"
#include "platform/base/KvVariantKey.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/chart/KvChartData.h"
#include "platform/widgets/chart/KvChartWidget.h"
#include "platform/widgets/grid/KvGridDataController.h"

#include <QtWidgets/QVBoxLayout>

namespace {
KvChartSortOrder sortOrder(KvView::TdxSortOrder o) {
  return o == KvView::soAscending ? KvChartSortOrder::Ascending
                                  : o == KvView::soDescending ? KvChartSortOrder::Descending : KvChartSortOrder::None;
}
}  // namespace

// The data and the chart are children of this widget, so Qt frees them with it and the destructor
// has nothing to do.
TKvGridDBChartView::TKvGridDBChartView(QWidget* parent)
    : QWidget(parent), m_data(new KvChartData(this)), m_chart(new KvChartWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_chart);
  m_chart->setData(m_data);
  connect(m_data, &KvChartData::activeLevelChanged, this, &TKvGridDBChartView::activeLevelChanged);
}

TKvGridDBChartView::~TKvGridDBChartView() = default;

TKvUICustomView* TKvGridDBChartView::GetView() { return m_view.data(); }

// A view of another kind fails the cast and is stored as null, so GetView then returns null as
// well.
void TKvGridDBChartView::SetView(TKvUICustomView* view) { m_view = qobject_cast<TKvUIChartView*>(view); }

void TKvGridDBChartView::SetProvider(TKvCustomProvider* provider) {
  if (m_provider == provider) return;
  m_provider = provider;
}

void TKvGridDBChartView::SetMaster(KvGridDataController* master, const QString& masterFields, const QString& detailFields) {
  if (m_master) disconnect(m_master, nullptr, this, nullptr);
  m_master = master;
  m_masterFields = masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  m_detailFields = detailFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  // Without a master or master field names no filter applies, and rows are not restricted.
  if (!m_master || m_masterFields.isEmpty()) {
    m_data->rowFilter = nullptr;
    return;
  }
  // Runs for each detail row and reads the master's focused row at that moment, so moving the
  // focus needs only an invalidate, not a new filter. With no data set or no focused row in the
  // master, no detail row passes.
  m_data->rowFilter = [this](KvDataSet& ds, int storeRow) {
    KvGridDataController* c = m_master.data();
    KvDataSet* mds = c ? c->dataSet() : nullptr;
    const int masterRow = c && c->focusedRow() >= 0 ? c->storeRow(c->focusedRow()) : -1;
    if (!mds || masterRow < 0) return false;
    KvVariantKeyEq eq;
    // Names pair up by position and all pairs must match: "Id;Year" against "CustId;Year" keeps a
    // row whose CustId equals the master's Id and whose Year is the same. Names beyond the shorter
    // list are not compared, while a name missing from either data set rejects the row.
    for (int i = 0; i < m_masterFields.size() && i < m_detailFields.size(); ++i) {
      const KvField* mf = mds->findField(m_masterFields[i].trimmed());
      const KvField* df = ds.findField(m_detailFields[i].trimmed());
      if (!mf || !df) return false;
      const QVariant a = mds->rowValue(masterRow, mf), b = ds.rowValue(storeRow, df);
      // A row is rejected only when both tests find a difference; values that are not equal as
      // keys still match if they sort as equal.
      if (!eq(a, b) && kvVarSortCompare(a, b) != 0) return false;
    }
    return true;
  };
  connect(m_master, &KvGridDataController::focusedRowChanged, m_data, &KvChartData::invalidate);
  connect(m_master, &KvGridDataController::rowsReset, m_data, &KvChartData::invalidate);
  m_data->invalidate();
}

void TKvGridDBChartView::InitializeElement(TKvUIChartView* view) {
  SetView(view);
  // A null view only clears the stored one; the chart keeps its previous settings.
  if (!view) return;
  setObjectName(view->Name() + QStringLiteral("ChartView"));
  const TKvCategories* cat = view->Categories();
  m_data->setCategories({cat->FieldName(), cat->DisplayText(), sortOrder(cat->SortOrder())});
  std::vector<KvChartLevel> groups;
  for (int i = 0; i < view->DataGroups()->Count(); ++i) {
    const TKvGridDBChartDataGroup* g = view->DataGroups()->GetItem(i);
    groups.push_back({g->FieldName(), g->DisplayText(), sortOrder(g->SortOrder())});
  }
  m_data->setDataGroups(groups);
  std::vector<KvChartSeries> series;
  for (int i = 0; i < view->Series()->Count(); ++i) {
    const TKvChartSerie* s = view->Series()->GetItem(i);
    series.push_back({s->FieldName(), s->DisplayText(), sortOrder(s->SortOrder()), s->ValueCaptionFormat()});
  }
  m_data->setSeries(series);
  // DiagramType is used as the index, so the order of this table must follow that enum: value 3
  // selects Column. A new diagram type needs an entry here.
  static const KvChartDiagram diagrams[] = {KvChartDiagram::Bar,    KvChartDiagram::StackedBar,    KvChartDiagram::Line,
                                            KvChartDiagram::Column, KvChartDiagram::StackedColumn, KvChartDiagram::Area,
                                            KvChartDiagram::Pie};
  m_chart->setDiagram(diagrams[view->DiagramType()]);
  // The legend and title enums are converted by number, so both sides must keep the same
  // numbering.
  m_chart->setLegendPosition(static_cast<KvChartLegendPosition>(view->LegendPosition()));
  m_chart->setTitle(view->Title()->Text(), static_cast<KvChartTitlePosition>(view->Title()->Position()),
                    static_cast<KvChartTitleAlignment>(view->Title()->Alignment()));
}

void TKvGridDBChartView::InitializeEditors() { m_data->invalidate(); }

KvGridChartDescription TKvGridDBChartView::Description() const {
  KvGridChartDescription d;
  const QVariantList drilled = m_data->drilledValues();
  // The last level is left out: with three levels and one drilled value the result has two groups,
  // and only the first carries an activeValue.
  for (int l = 0; l + 1 < m_data->levelCount(); ++l) {
    KvGridChartDescription::DataGroup g;
    g.fieldName = m_data->level(l).fieldName;
    if (l < drilled.size()) g.activeValue = drilled[l];
    d.dataGroups << g;
  }
  for (int s = 0; s < m_data->seriesCount(); ++s) d.series << KvGridChartDescription::Series{m_data->series(s).fieldName, true};
  d.activeDataLevel = m_data->activeLevel();
  return d;
}

void TKvGridDBChartView::activeLevelChanged() {
  TKvUIChartView* v = m_view.data();
  // An empty SyncWithView means that no grid follows this chart.
  if (!v || v->SyncWithView().isEmpty()) return;
  TKvUIElement* root = v->Root();
  if (!root || !qobject_cast<IKvUIPageRoot*>(root)) {
    KvUiService::instance().showInfo(QStringLiteral("Nie znaleziono widoku ") + v->SyncWithView());
    return;
  }
  // A missing element, or one of another kind, is left alone.
  TKvUIElement* target = nullptr;
  // Handled apart from the synchronisation below, because a failed lookup ends quietly while a
  // failed synchronisation is shown to the user.
  try {
    target = root->FindElement(v->SyncWithView());
  } catch (const std::exception&) {
    return;
  }
  auto* grid = qobject_cast<TKvUIGridView*>(target);
  if (!grid) return;
  // Called from a click: nothing may escape into the event loop.
  try {
    grid->SynchronizeTableWithChart(Description());
  } catch (const std::exception& e) {
    KvUiService::instance().showError(QString::fromUtf8(e.what()));
  }
}
