#pragma once
// The pivot table's aggregation engine (no widgets): fields placed in the
// row, column, filter and data areas by their area index, group intervals,
// summaries, totals and variations over every row of a data set.
//
// setData reads every row of the data set once (the rest is fetched first)
// and keeps a compact copy: per source field a table of its distinct values
// and one index per record. compute() works on that copy only, so moving a
// field, filtering or sorting never reads the data set again.
//
// Results: the shown row items and column items (groups, totals, the grand
// total) and the value of any cell. A cell is an item of each axis: its
// summary covers the records whose group values equal the items' paths.
// Sums and averages of exact values add KvDecimal; Nulls are left out of
// every summary (Count counts the non-Null values).

#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class KvDataSet;
class KvPivotEngine;

enum class KvPivotArea { Column, Row, Filter, Data };
enum class KvPivotGroupInterval {
  Default, Date, DateDay, DayOfWeek, DayOfYear, WeekOfMonth, WeekOfYear, Month, Quarter, Year,
  YearAge, MonthAge, WeekAge, DayAge, Alphabetical, Numeric, Custom
};
enum class KvPivotSummaryType {
  Count, Sum, Min, Max, Average, StdDev, StdDevPopulation, Variance, VariancePopulation, Custom, CountUnique
};
enum class KvPivotVariation { None, Absolute, Percent, PercentOfColumn, PercentOfRow };
enum class KvPivotTotalsVisibility { Automatic, Custom, None };
// Where totals go: after the group's rows, before them, or (rows only) in
// the group's own row with its rows indented below it.
enum class KvPivotTotalsLocation { Far, Near, Tree };
enum class KvPivotSortOrder { None, Ascending, Descending };

// What a custom summary is given: the cell's records and the usual
// summaries of the field over them; the callback writes `custom`.
struct KvPivotCustomSummary {
  const KvPivotEngine* engine = nullptr;
  int field = -1;
  std::vector<int> records;
  QVariant count, sum, min, max, average;
  QVariant custom;
};

class KvPivotField {
 public:
  QString name;
  QString fieldName;  // source field of the data set
  QString caption;
  QString displayFormat;
  KvPivotArea area = KvPivotArea::Filter;
  int areaIndex = 0;
  bool visible = true;
  KvPivotGroupInterval groupInterval = KvPivotGroupInterval::Default;
  int groupIntervalRange = 10;
  KvPivotSortOrder sortOrder = KvPivotSortOrder::None;
  KvPivotSummaryType summaryType = KvPivotSummaryType::Sum;
  KvPivotVariation variation = KvPivotVariation::None;
  KvPivotTotalsVisibility totalsVisibility = KvPivotTotalsVisibility::Automatic;
  // Header filter: the group values left out (empty: none).
  QVariantList filterExcluded;

  // Custom interval: the group value of a record (its source value given).
  std::function<QVariant(int record, const QVariant& value)> onGetGroupValue;
  // The text of a group value (the engine's own text given).
  std::function<QString(const QVariant& groupValue, const QString& text)> onGetGroupValueDisplayText;
  // Custom summary.
  std::function<void(KvPivotCustomSummary& summary)> onCalculateCustomSummary;

  QString shownCaption() const { return caption.isEmpty() ? name : caption; }
};

class KvPivotEngine {
 public:
  // One shown row or column: a group (a leaf, a collapsed group or a tree
  // group), a group's total or the grand total.
  enum class ItemKind { Group, Total, GrandTotal };
  struct Item {
    int node = 0;
    ItemKind kind = ItemKind::Group;
    int dataField = -1;  // column items with several data fields: which one (index in dataFields())
  };
  enum class Axis { Rows, Columns };

  KvPivotEngine();
  ~KvPivotEngine();
  KvPivotEngine(const KvPivotEngine&) = delete;
  KvPivotEngine& operator=(const KvPivotEngine&) = delete;

  // --- fields
  KvPivotField* addField(const QString& name, const QString& fieldName);
  void removeField(int index);
  void clearFields();
  int fieldCount() const { return static_cast<int>(m_fields.size()); }
  KvPivotField* field(int index) const { return m_fields.at(static_cast<size_t>(index)).get(); }
  int indexOfField(const QString& name) const;  // case-insensitive; -1 when missing
  KvPivotField* fieldByName(const QString& name) const;
  // Moves a field into an area at a position (the others in that area shift).
  void moveField(int index, KvPivotArea area, int areaIndex);
  // Visible fields of an area in area-index order.
  std::vector<int> areaFields(KvPivotArea area) const;

  // --- options
  bool rowTotals = true;
  bool columnTotals = true;
  KvPivotTotalsLocation rowTotalsLocation = KvPivotTotalsLocation::Far;
  KvPivotTotalsLocation columnTotalsLocation = KvPivotTotalsLocation::Far;
  // "Today" of the age intervals.
  std::function<QDate()> today;
  // Fetches the rest of the data set's rows; false when the user stopped it
  // (setData then raises EKvAbort). Default: fetches without a wait window.
  std::function<bool(KvDataSet&)> fetchRest;

  // --- data
  // Reads every row of `ds` for the fields' source fields.
  void setData(KvDataSet& ds);
  void clearData();
  int recordCount() const { return m_recordCount; }
  // The store row of a record in the data set it was read from.
  int storeRow(int record) const { return m_storeRows.at(static_cast<size_t>(record)); }
  // A source value of a record (Null for a field not read).
  QVariant recordValue(int record, const QString& fieldName) const;
  // The group value of a record for a field (its interval applied).
  QVariant groupValue(int field, int record) const;
  // Bytes the engine holds for its rows and results.
  qint64 bytesUsed() const;

  // --- computing
  // Recomputes every result from the rows kept.
  void compute();
  // The group values a field's header filter offers (value, text), in the
  // field's order, over every record (the field's own filter not applied).
  QList<QPair<QVariant, QString>> filterValues(int field) const;

  // --- results
  const std::vector<int>& rowFields() const { return m_axis[0].fields; }
  const std::vector<int>& columnFields() const { return m_axis[1].fields; }
  const std::vector<int>& dataFields() const { return m_dataFields; }
  const std::vector<Item>& items(Axis axis) const { return m_axis[axisIndex(axis)].items; }
  const std::vector<Item>& rowItems() const { return m_axis[0].items; }
  const std::vector<Item>& columnItems() const { return m_axis[1].items; }
  // Nodes: 0 is the root (grand total); a node at level L (1-based) is a
  // group of the axis's field L-1 under its parent.
  int nodeLevel(Axis axis, int node) const;
  int nodeParent(Axis axis, int node) const;
  const std::vector<int>& nodeChildren(Axis axis, int node) const;
  QVariant nodeValue(Axis axis, int node) const;
  QString nodeText(Axis axis, int node) const;
  // The node of a path of group values (-1 when there is none).
  int findNode(Axis axis, const QVariantList& path) const;
  bool isExpanded(Axis axis, int node) const;
  // A collapsed group shows as one item with its summary.
  void setExpanded(Axis axis, int node, bool expanded);
  void setAllExpanded(Axis axis, bool expanded);
  // The text an item's header shows: the group's value, "<value> Suma" for a
  // group total, "Suma końcowa" for the grand total.
  QString itemText(Axis axis, const Item& item) const;

  // The summary of a data field for a row node and a column node (before
  // any variation; Null when no record has a value).
  QVariant summary(int rowNode, int columnNode, int dataField) const;
  // The value a cell shows: the summary with the field's variation.
  QVariant cellValue(int rowItem, int columnItem, int dataField = -1) const;
  QString cellText(int rowItem, int columnItem, int dataField = -1) const;
  // The data field a cell of a column item shows (-1 without data fields).
  int cellDataField(int columnItem, int dataField = -1) const;
  // The records of a cell (every record under both nodes), in record order.
  std::vector<int> cellRecords(int rowItem, int columnItem) const;
  std::vector<int> nodeRecords(int rowNode, int columnNode) const;

  static QString totalSuffixText();
  static QString grandTotalText();

 private:
  struct Column;
  struct Groups;
  struct Node {
    int parent = -1;
    int level = 0;
    int group = -1;  // group id of the axis field at level-1
    bool expanded = true;
    std::vector<int> children;
  };
  struct AxisData {
    std::vector<int> fields;
    std::vector<Node> nodes;
    std::vector<int> leafOfRecord;  // deepest node of each record (-1: filtered out)
    std::vector<Item> items;
    std::vector<std::pair<QVariantList, bool>> collapsed;  // paths kept collapsed across computes
  };
  struct FieldAcc;

  static int axisIndex(Axis a) { return a == Axis::Rows ? 0 : 1; }
  Column* column(const QString& fieldName) const;
  void readColumn(KvDataSet& ds, const QString& fieldName);
  void ensureColumns();
  // The groups of a field over every record.
  std::unique_ptr<Groups> buildGroups(int field) const;
  QVariant intervalValue(const KvPivotField& f, const QVariant& v) const;
  QString groupText(const KvPivotField& f, const QVariant& groupValue) const;
  void buildAxis(AxisData& axis, const std::vector<char>& keep);
  void buildItems(int a);
  void emitNode(int a, int node, std::vector<Item>& out) const;
  QVariantList nodePath(int a, int node) const;
  // The summaries of a node pair (one per data field), nullptr without records.
  const FieldAcc* cell(int rowNode, int columnNode) const;
  QVariant variationValue(int rowNode, int columnNode, int dataField) const;
  void computeCells(const std::vector<char>& keep);

  std::vector<std::unique_ptr<KvPivotField>> m_fields;
  std::vector<std::unique_ptr<Column>> m_columns;
  std::vector<int> m_storeRows;
  int m_recordCount = 0;
  QPointer<KvDataSet> m_dataSet;
  AxisData m_axis[2];
  std::vector<int> m_dataFields;
  std::vector<std::unique_ptr<Groups>> m_groups;  // per field (rows and columns only)
  std::vector<FieldAcc> m_cells;  // per cell, one per data field
  std::unordered_map<quint64, int> m_cellIndex;  // (rowNode, columnNode) -> first of the cell's entries
};
