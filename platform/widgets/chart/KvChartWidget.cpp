/*
 * Shows chart data through Qt Charts. The data's changed signal and a new diagram kind both lead
 * to rebuild, which discards all series, axes and captions and makes them again from the data's
 * results. Captions are separate graphics items placed by pixel, using argumentPoint to find each
 * value's spot, so they are placed again after a resize or a font change. A click on a value goes
 * to argumentClick, which announces it and drills the data down; the resulting changed signal
 * redraws the chart and its drill bar.
 */
#include "platform/widgets/chart/KvChartWidget.h"

#include "platform/widgets/chart/KvChartData.h"

#include "platform/base/KvVariant.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsSimpleTextItem>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kBarWidth = 0.5;  // of a category (Qt Charts' default)

// Null and invalid values count as 0, for places that need a number per argument; callers that
// must tell Null from 0 test it first.
double number(const QVariant& v) { return kvIsNull(v) || !v.isValid() ? 0.0 : kvVarToFloat(v); }
}  // namespace

KvChartWidget::KvChartWidget(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_drillBar = new QWidget(this);
  m_drillBar->setObjectName(QStringLiteral("DrillBar"));
  m_drillLayout = new QHBoxLayout(m_drillBar);
  m_drillLayout->setContentsMargins(4, 2, 4, 2);
  m_drillBar->hide();
  layout->addWidget(m_drillBar);
  // The view takes ownership of the chart it is given.
  m_view = new QChartView(new QChart(), this);
  m_view->setRenderHint(QPainter::Antialiasing);
  m_view->chart()->setAnimationOptions(QChart::NoAnimation);
  layout->addWidget(m_view, 1);
  m_captionFont = font();
}

KvChartWidget::~KvChartWidget() = default;

QChart* KvChartWidget::chart() const { return m_view->chart(); }

void KvChartWidget::setData(KvChartData* data) {
  if (m_data == data) return;
  // Cuts every connection from the old data to this widget, so its later changes no longer redraw
  // the chart. Passing null leaves an empty chart, as rebuild clears before it looks at the data.
  if (m_data) disconnect(m_data, nullptr, this, nullptr);
  m_data = data;
  if (m_data) connect(m_data, &KvChartData::changed, this, &KvChartWidget::rebuild);
  rebuild();
}

void KvChartWidget::setDiagram(KvChartDiagram d) {
  if (m_diagram == d) return;
  m_diagram = d;
  rebuild();
}

void KvChartWidget::setLegendPosition(KvChartLegendPosition p) {
  m_legendPosition = p;
  QLegend* legend = chart()->legend();
  legend->setVisible(p != KvChartLegendPosition::None);
  switch (p) {
    case KvChartLegendPosition::Left: legend->setAlignment(Qt::AlignLeft); break;
    case KvChartLegendPosition::Top: legend->setAlignment(Qt::AlignTop); break;
    case KvChartLegendPosition::Bottom: legend->setAlignment(Qt::AlignBottom); break;
    // None lands here too; its alignment does not show because the legend was hidden above.
    default: legend->setAlignment(Qt::AlignRight); break;
  }
}

void KvChartWidget::setTitle(const QString& text, KvChartTitlePosition position, KvChartTitleAlignment) {
  // Qt Charts draws the title centred above the plot only.
  m_title = text;
  m_titlePosition = position;
  chart()->setTitle(position == KvChartTitlePosition::None ? QString() : text);
}

void KvChartWidget::setCaptionStyle(const QFont& font, const QColor& color) {
  m_captionFont = font;
  m_captionColor = color;
  // Updates the captions in place; the stored font and colour serve the next rebuild. A new font
  // changes the text boxes, so they have to be centred again.
  for (QGraphicsSimpleTextItem* t : m_captions) {
    t->setFont(font);
    t->setBrush(color);
  }
  placeCaptions();
}

// Bars, areas and pies get no captions.
bool KvChartWidget::captionsVisible() const {
  return m_diagram == KvChartDiagram::Line || m_diagram == KvChartDiagram::Column ||
         m_diagram == KvChartDiagram::StackedColumn;
}

bool KvChartWidget::horizontal() const {
  return m_diagram == KvChartDiagram::Bar || m_diagram == KvChartDiagram::StackedBar;
}

bool KvChartWidget::stacked() const {
  return m_diagram == KvChartDiagram::StackedBar || m_diagram == KvChartDiagram::StackedColumn;
}

bool KvChartWidget::barKind() const {
  return m_diagram == KvChartDiagram::Bar || m_diagram == KvChartDiagram::StackedBar ||
         m_diagram == KvChartDiagram::Column || m_diagram == KvChartDiagram::StackedColumn;
}

// Order matters: captions go first, then the series, then the axes. Qt Charts deletes the series
// itself, so m_series holds dead pointers until it is cleared, whereas removeAxis hands each axis
// back to the caller, who must delete it.
void KvChartWidget::rebuild() {
  QChart* c = chart();
  for (QGraphicsSimpleTextItem* t : m_captions) delete t;
  m_captions.clear();
  m_captionAt.clear();
  c->removeAllSeries();
  m_series.clear();
  for (QAbstractAxis* a : c->axes()) {
    c->removeAxis(a);
    delete a;
  }
  buildDrillBar();
  if (!m_data) return;
  const int args = m_data->argumentCount();
  const int nSeries = m_data->seriesCount();
  QStringList categories;
  for (int i = 0; i < args; ++i) categories << m_data->argumentText(i);
  auto seriesName = [&](int s) {
    const KvChartSeries& d = m_data->series(s);
    return d.displayText.isEmpty() ? d.fieldName : d.displayText;
  };

  if (m_diagram == KvChartDiagram::Pie) {
    for (int s = 0; s < nSeries; ++s) {
      auto* pie = new QPieSeries();
      pie->setName(seriesName(s));
      // Pies side by side, one per series.
      const double share = 1.0 / nSeries;
      pie->setHorizontalPosition(share * (s + 0.5));
      pie->setPieSize(std::min(0.9, share * 1.4));
      for (int i = 0; i < args; ++i) {
        // Negative and Null values become empty slices instead of being left out, so a slice's
        // position stays the argument's index, which argumentPoint depends on.
        QPieSlice* slice = pie->append(categories[i], std::max(0.0, number(m_data->value(s, i))));
        connect(slice, &QPieSlice::clicked, this, [this, i] { argumentClick(i); });
      }
      c->addSeries(pie);
      m_series.push_back(pie);
    }
    setLegendPosition(m_legendPosition);
    return;
  }

  auto* categoryAxis = new QBarCategoryAxis();
  categoryAxis->append(categories);
  auto* valueAxis = new QValueAxis();
  const Qt::Alignment catAlign = horizontal() ? Qt::AlignLeft : Qt::AlignBottom;
  const Qt::Alignment valAlign = horizontal() ? Qt::AlignBottom : Qt::AlignLeft;
  c->addAxis(categoryAxis, catAlign);
  c->addAxis(valueAxis, valAlign);

  // The value range: the values themselves (stacks summed), zero included
  // except for lines and columns, which fit their values.
  double lo = 0, hi = 0;
  bool any = false;
  // The first value sets both ends, so the initial zeros do not pull a fitted range down: 5 and 9
  // give 5 to 9, not 0 to 9.
  auto take = [&](double v) {
    lo = any ? std::min(lo, v) : v;
    hi = any ? std::max(hi, v) : v;
    any = true;
  };
  for (int i = 0; i < args; ++i) {
    // Positive and negative parts of a stack grow in opposite directions from zero, so they are
    // summed apart: 3, -1 and 4 reach from -1 to 7.
    double pos = 0, neg = 0;
    for (int s = 0; s < nSeries; ++s) {
      const QVariant v = m_data->value(s, i);
      if (kvIsNull(v)) continue;
      const double x = number(v);
      if (stacked() || m_diagram == KvChartDiagram::Area) {
        (x >= 0 ? pos : neg) += x;
      } else {
        take(x);
      }
    }
    if (stacked() || m_diagram == KvChartDiagram::Area) {
      take(pos);
      take(neg);
    }
  }
  const bool fitted = m_diagram == KvChartDiagram::Line || m_diagram == KvChartDiagram::Column;
  if (!fitted) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
  }
  if (!any) hi = lo + 1;
  // An axis needs some extent. A lone line value of 50 gets a pad of 5 and runs from 45 to 55;
  // stacks that are all zero run from 0 to 1, since a range that includes zero is only padded
  // upwards.
  if (hi == lo) {
    const double pad = std::max(1.0, std::fabs(hi) * 0.1);
    lo -= fitted ? pad : 0;
    hi += pad;
  }
  valueAxis->setRange(lo, hi);
  // Widens the range to round tick values, so the ends read back from the axis later may differ
  // from lo and hi.
  valueAxis->applyNiceNumbers();

  if (barKind()) {
    QAbstractBarSeries* bars = nullptr;
    switch (m_diagram) {
      case KvChartDiagram::Bar: bars = new QHorizontalBarSeries(); break;
      case KvChartDiagram::StackedBar: bars = new QHorizontalStackedBarSeries(); break;
      case KvChartDiagram::StackedColumn: bars = new QStackedBarSeries(); break;
      default: bars = new QBarSeries(); break;
    }
    bars->setBarWidth(kBarWidth);
    // One bar series carries a set for each data series, so m_series has a single entry for bar
    // kinds and one per data series otherwise. Nulls are appended as 0 to keep each bar under its
    // own category.
    for (int s = 0; s < nSeries; ++s) {
      auto* set = new QBarSet(seriesName(s));
      for (int i = 0; i < args; ++i) set->append(number(m_data->value(s, i)));
      bars->append(set);
    }
    connect(bars, &QAbstractBarSeries::clicked, this, [this](int index, QBarSet*) { argumentClick(index); });
    c->addSeries(bars);
    bars->attachAxis(categoryAxis);
    bars->attachAxis(valueAxis);
    m_series.push_back(bars);
  } else {
    for (int s = 0; s < nSeries; ++s) {
      auto* line = new QLineSeries();
      for (int i = 0; i < args; ++i)
        if (!kvIsNull(m_data->value(s, i))) line->append(i, number(m_data->value(s, i)));
      QAbstractSeries* shown = line;
      if (m_diagram == KvChartDiagram::Area) {
        auto* area = new QAreaSeries(line);
        // Only the area is added to the chart; making the line its child lets it be deleted along
        // with the area.
        line->setParent(area);
        shown = area;
        connect(area, &QAreaSeries::clicked, this, [this](const QPointF& p) { argumentClick(qRound(p.x())); });
      } else {
        line->setPointsVisible(true);
        // The clicked position is in axis values, so rounding x gives the nearest argument: 2.3
        // means argument 2.
        connect(line, &QLineSeries::clicked, this, [this](const QPointF& p) { argumentClick(qRound(p.x())); });
      }
      shown->setName(seriesName(s));
      c->addSeries(shown);
      // Lines and areas sit on the category axis by the argument's index.
      shown->attachAxis(categoryAxis);
      shown->attachAxis(valueAxis);
      m_series.push_back(shown);
    }
  }
  setLegendPosition(m_legendPosition);

  if (captionsVisible()) {
    for (int s = 0; s < nSeries; ++s)
      for (int i = 0; i < args; ++i) {
        if (kvIsNull(m_data->value(s, i))) continue;
        auto* t = new QGraphicsSimpleTextItem(m_data->valueText(s, i), c);
        t->setFont(m_captionFont);
        t->setBrush(m_captionColor);
        t->setZValue(10);
        m_captions.push_back(t);
        // Kept in step with m_captions, so that placeCaptions knows which argument and series each
        // item belongs to.
        m_captionAt.push_back({i, s});
      }
  }
  placeCaptions();
}

// Gives the spot of a value in the view's coordinates: inside a slice, in the middle of a bar, or
// on a line's point. Without data or series, or for a pie without a positive total, the result is
// a null point.
QPoint KvChartWidget::argumentPoint(int argument, int series) const {
  QChart* c = chart();
  if (m_series.empty() || !m_data) return {};
  if (m_diagram == KvChartDiagram::Pie) {
    auto* pie = static_cast<QPieSeries*>(m_series.at(static_cast<size_t>(series)));
    const QRectF plot = c->plotArea();
    const double total = pie->sum();
    if (total <= 0 || argument >= pie->count()) return {};
    double before = 0;
    for (int i = 0; i < argument; ++i) before += pie->slices().at(i)->value();
    // Slices run clockwise from the top, hence sine for x and minus cosine for y. With values 1, 1
    // and 2 the last slice's middle is (2 + 1) / 4 of a turn, pointing left. The radius below
    // stops at 60 percent of the pie's, well inside the slice.
    const double mid = (before + pie->slices().at(argument)->value() / 2) / total * 2 * M_PI;
    const double r = std::min(plot.width(), plot.height()) * pie->pieSize() / 2 * 0.6;
    const QPointF centre(plot.left() + plot.width() * pie->horizontalPosition(), plot.top() + plot.height() * pie->verticalPosition());
    const QPointF p(centre.x() + r * std::sin(mid), centre.y() - r * std::cos(mid));
    return m_view->mapFromScene(c->mapToScene(p));
  }
  QAbstractSeries* shown = barKind() ? m_series.front() : m_series.at(static_cast<size_t>(series));
  double along = argument;  // position on the category axis
  double value = number(m_data->value(series, argument));
  if (barKind()) {
    if (stacked()) {
      double base = 0;
      for (int s = 0; s < series; ++s) {
        const double x = number(m_data->value(s, argument));
        // Only earlier parts of the same sign lie beneath this one. With 3 and 4 stacked, the
        // second part spans 3 to 7 and its middle is 3 + 4 / 2 = 5.
        if ((x >= 0) == (value >= 0)) base += x;
      }
      value = base + value / 2;
    } else {
      const int n = m_data->seriesCount();
      // Bars of one category share kBarWidth, centred on the index. Two series at argument 0 sit
      // at -0.125 and 0.125.
      along = argument - kBarWidth / 2 + (series + 0.5) * kBarWidth / n;
      // The middle of the part in sight (a fitted axis may start above zero).
      double base = 0;
      for (QAbstractAxis* a : c->axes())
        if (auto* v = qobject_cast<QValueAxis*>(a)) base = std::clamp(0.0, v->min(), v->max());
      value = (base + value) / 2;
    }
  }
  const QPointF v = horizontal() ? QPointF(value, along) : QPointF(along, value);
  return m_view->mapFromScene(c->mapToScene(c->mapToPosition(v, shown)));
}

void KvChartWidget::placeCaptions() {
  if (m_captions.empty()) return;
  QChart* c = chart();
  for (size_t k = 0; k < m_captions.size(); ++k) {
    const auto [arg, s] = m_captionAt[k];
    QGraphicsSimpleTextItem* t = m_captions[k];
    // Columns: centred on the column; lines: above the point.
    const QPointF scene = m_view->mapToScene(argumentPoint(arg, s));
    QPointF at = c->mapFromScene(scene);
    const QRectF box = t->boundingRect();
    // An item's position is its top left corner, so half the text width is taken off to centre it.
    at -= QPointF(box.width() / 2, m_diagram == KvChartDiagram::Line ? box.height() + 4 : box.height() / 2);
    t->setPos(at);
  }
}

QStringList KvChartWidget::captionTexts() const {
  QStringList out;
  for (QGraphicsSimpleTextItem* t : m_captions) out << t->text();
  return out;
}

void KvChartWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Captions hold pixel positions, not values, and would stay behind when the plot changes size.
  placeCaptions();
}

// The signal goes out before drilling, while the index still refers to the level that was clicked.
// At the last level drillDown declines and only the signal remains. The range check also catches
// rounded positions outside the arguments.
void KvChartWidget::argumentClick(int argument) {
  if (!m_data || argument < 0 || argument >= m_data->argumentCount()) return;
  emit argumentClicked(argument);
  m_data->drillDown(argument);
}

void KvChartWidget::buildDrillBar() {
  while (QLayoutItem* item = m_drillLayout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (!m_data || m_data->activeLevel() == 0) {
    m_drillBar->hide();
    return;
  }
  auto levelName = [&](int l) {
    const KvChartLevel& d = m_data->level(l);
    return d.displayText.isEmpty() ? d.fieldName : d.displayText;
  };
  // "Wszystko" goes back to the top; each drilled value to the level below it.
  auto* top = new QToolButton(m_drillBar);
  top->setText(QStringLiteral("Wszystko"));
  top->setAutoRaise(true);
  connect(top, &QToolButton::clicked, this, [this] { m_data->drillUp(0); });
  m_drillLayout->addWidget(top);
  const QVariantList drilled = m_data->drilledValues();
  // Button l returns to the level reached by drilling into its value, which is l + 1. With values
  // [A, B] the button for A leads to level 1, while B is the level already shown, so its button is
  // disabled.
  for (int l = 0; l < drilled.size(); ++l) {
    m_drillLayout->addWidget(new QLabel(QStringLiteral("›"), m_drillBar));
    auto* b = new QToolButton(m_drillBar);
    b->setText(levelName(l) + QStringLiteral(": ") + m_data->levelValueText(l, drilled[l]));
    b->setAutoRaise(true);
    b->setEnabled(l + 1 < drilled.size());
    connect(b, &QToolButton::clicked, this, [this, l] { m_data->drillUp(l + 1); });
    m_drillLayout->addWidget(b);
  }
  m_drillLayout->addStretch(1);
  m_drillBar->show();
}
