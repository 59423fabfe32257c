#pragma once
// A chart of a KvChartData drawn by Qt Charts: columns (QBarSeries), stacked
// columns (QStackedBarSeries), bars and stacked bars (their horizontal
// kinds), lines (QLineSeries), areas (QAreaSeries) and pies (a QPieSeries
// per series). A click on an argument of a data group opens its next level;
// the drill bar above the chart shows the values drilled into, and a click
// on one goes back to its level.
//
// Value captions (lines and columns) show the data's value texts (the
// series' caption format and hooks), centred on the columns. Line and
// column value axes fit the values rather than start at zero.

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <vector>

class KvChartData;
class QChart;
class QChartView;
class QAbstractSeries;
class QGraphicsSimpleTextItem;
class QHBoxLayout;
class QLabel;

enum class KvChartDiagram { Bar, StackedBar, Line, Column, StackedColumn, Area, Pie };
enum class KvChartLegendPosition { Default, None, Left, Top, Right, Bottom };
enum class KvChartTitlePosition { Default, None, Left, Top, Right, Bottom };
enum class KvChartTitleAlignment { Default, Start, Center, End };

class KvChartWidget : public QWidget {
  Q_OBJECT
 public:
  explicit KvChartWidget(QWidget* parent = nullptr);
  ~KvChartWidget() override;

  KvChartData* data() const { return m_data; }
  void setData(KvChartData* data);

  KvChartDiagram diagram() const { return m_diagram; }
  void setDiagram(KvChartDiagram d);
  void setLegendPosition(KvChartLegendPosition p);
  KvChartLegendPosition legendPosition() const { return m_legendPosition; }
  void setTitle(const QString& text, KvChartTitlePosition position = KvChartTitlePosition::Default,
                KvChartTitleAlignment alignment = KvChartTitleAlignment::Default);
  // Font and colour of the value captions.
  void setCaptionStyle(const QFont& font, const QColor& color);
  bool captionsVisible() const;

  QChart* chart() const;
  QChartView* chartView() const { return m_view; }
  QWidget* drillBar() const { return m_drillBar; }
  // The captions shown (tests, print).
  QStringList captionTexts() const;
  // Where an argument's value of a series is drawn, in the view's viewport
  // coordinates (the centre of a column or a point on a line); a pie slice's middle.
  QPoint argumentPoint(int argument, int series) const;

  // Builds the series again from the data (the data's changed() does it).
  void rebuild();

 signals:
  // An argument was clicked (before any drilling).
  void argumentClicked(int argument);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void argumentClick(int argument);
  void buildDrillBar();
  void placeCaptions();
  bool horizontal() const;
  bool stacked() const;
  bool barKind() const;

  KvChartData* m_data = nullptr;
  QChartView* m_view;
  QWidget* m_drillBar;
  QHBoxLayout* m_drillLayout;
  KvChartDiagram m_diagram = KvChartDiagram::Column;
  KvChartLegendPosition m_legendPosition = KvChartLegendPosition::Default;
  QString m_title;
  KvChartTitlePosition m_titlePosition = KvChartTitlePosition::Default;
  QFont m_captionFont;
  QColor m_captionColor = Qt::black;
  std::vector<QAbstractSeries*> m_series;
  std::vector<QGraphicsSimpleTextItem*> m_captions;
  std::vector<std::pair<int, int>> m_captionAt;  // (argument, series) of each caption
};
