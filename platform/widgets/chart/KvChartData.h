#pragma once
// The data side of a chart (no widgets): the rows of a data source summed
// per argument for each series.
//
// Levels: one per data group, then the categories. The active level's
// field gives the arguments: its distinct values among the rows whose
// values on the levels above equal the values drilled into. Each series sums
// its field per argument (exact decimals and integers stay exact, Nulls are
// skipped). Arguments come in the first order that applies: a series' sort
// order (by that series' sums), the level's sort order (by value), else the
// order of the rows.
//
// Every row is fetched first, as the grid does for its groups. A change of
// the rows recomputes once per turn of the event loop.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <vector>

class KvDataSet;
class KvDataSource;

enum class KvChartSortOrder { None, Ascending, Descending };

// A data group or the categories: a field shown as arguments.
struct KvChartLevel {
  QString fieldName;
  QString displayText;
  KvChartSortOrder sortOrder = KvChartSortOrder::None;
};

struct KvChartSeries {
  QString fieldName;
  QString displayText;
  KvChartSortOrder sortOrder = KvChartSortOrder::None;
  QString valueCaptionFormat;  // FormatFloat picture, or a Format pattern with '%'
};

class KvChartData : public QObject {
  Q_OBJECT
 public:
  explicit KvChartData(QObject* parent = nullptr);
  ~KvChartData() override;

  // --- source
  KvDataSource* dataSource() const;
  void setDataSource(KvDataSource* source);
  KvDataSet* dataSet() const;
  // Fetches the rest of the rows; false when the user stopped it (the rows
  // fetched so far are used). Default: fetched without a wait window.
  std::function<bool(KvDataSet&)> fetchRest;
  // Rows the chart uses (a detail level's rows of its master record); all without it.
  std::function<bool(KvDataSet&, int storeRow)> rowFilter;

  // --- definition
  void setCategories(const KvChartLevel& categories);
  void setDataGroups(const std::vector<KvChartLevel>& groups);
  void setSeries(const std::vector<KvChartSeries>& series);
  int levelCount() const { return static_cast<int>(m_levels.size()); }
  const KvChartLevel& level(int i) const { return m_levels.at(static_cast<size_t>(i)); }
  int seriesCount() const { return static_cast<int>(m_series.size()); }
  const KvChartSeries& series(int i) const { return m_series.at(static_cast<size_t>(i)); }
  // Text hooks: (level, value, text) and (series, value, text) return the text shown.
  std::function<QString(int level, const QVariant& value, const QString& text)> OnGetLevelValueText;
  std::function<QString(int series, const QVariant& value, const QString& text)> OnGetSeriesValueText;

  // --- drilling
  int activeLevel() const { return m_activeLevel; }
  // The values drilled into, one per level above the active one.
  const QVariantList& drilledValues() const { return m_drilled; }
  // Opens the next level for an argument; false at the last level.
  bool drillDown(int argument);
  // Back to a level above (its value and those below it are dropped).
  void drillUp(int level);

  // --- results (computed on demand when out of date)
  int argumentCount() const;
  QVariant argumentValue(int argument) const;
  QString argumentText(int argument) const;
  // Null when no row of the argument has a value.
  QVariant value(int series, int argument) const;
  QString valueText(int series, int argument) const;
  // The store rows of an argument, and of the whole active level.
  std::vector<int> argumentRows(int argument) const;
  const std::vector<int>& levelRows() const;
  // The text of a level value as the arguments show it.
  QString levelValueText(int level, const QVariant& value) const;

  // Recomputes now / at the next turn of the event loop.
  void recompute();
  void invalidate();
  // How many times the results were computed (tests, benchmarks).
  int computeCount() const { return m_computeCount; }

 signals:
  void changed();
  void activeLevelChanged();

 private:
  class Link;
  struct Argument {
    QVariant value;
    QString text;
    std::vector<int> rows;
    std::vector<QVariant> sums;
  };
  void ensure() const;
  void compute();
  void sourceChanged(bool rowsOnly);

  std::unique_ptr<Link> m_link;
  std::vector<KvChartLevel> m_levels;  // data groups, then the categories
  KvChartLevel m_categories;
  std::vector<KvChartLevel> m_groups;
  std::vector<KvChartSeries> m_series;
  int m_activeLevel = 0;
  QVariantList m_drilled;
  std::vector<Argument> m_arguments;
  std::vector<int> m_levelRows;
  bool m_valid = false;
  bool m_posted = false;
  quint64 m_seenVersion = 0;
  int m_computeCount = 0;
};
