#pragma once
// The data side of a grid: the rows of a dataset (reached through a data
// source and a data link) in the order and with the filter, grouping and
// summaries the grid shows, read by row without moving the cursor.
//
// Rows are a flat list of the shown rows: a data row is its store row in the
// dataset (>= 0), a group row is -1 - its group number. Nothing is kept per
// cell: texts come from the dataset when painted.
//
// Grid mode (default): the dataset's rows in the dataset's order, fetched as
// the view nears the end; the filter and the sort order are handed to the
// hooks (the provider filters and sorts the rows it holds). Every row is
// fetched first (behind the wait window, Esc stops it) whenever the grid
// sorts, filters, groups, sums or lists filter values: rows fetched so far
// serve painting only.
// Full mode: every row is fetched once; filter, sort (Polish collation),
// grouping and summaries happen here; the dataset's own filter and sort
// order are left alone.
//
// The focused row and the dataset's cursor follow each other, except between
// beginLocate and endLocate. A record being inserted is shown (and focused)
// where the dataset will put it, until it is posted or cancelled.

#include "platform/db/filter/KvGridFilterCriteria.h"
#include "platform/widgets/grid/KvGridColumn.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <vector>

class KvDataSet;
class KvDataSource;
class KvField;
class KvGridDataLink;

enum class KvGridFindMode { Filter, Highlight };

class KvGridDataController : public QObject {
  Q_OBJECT
 public:
  explicit KvGridDataController(QObject* parent = nullptr);
  ~KvGridDataController() override;

  // --- data
  KvDataSource* dataSource() const;
  void setDataSource(KvDataSource* source);
  KvDataSet* dataSet() const;
  bool gridMode() const { return m_gridMode; }
  void setGridMode(bool on);
  // Fields whose values identify a record ("a;b").
  QString keyFieldNames() const { return m_keyFieldNames; }
  void setKeyFieldNames(const QString& names) { m_keyFieldNames = names; }
  // A detail level's link to its master ("a;b" each): its rows are those
  // whose detail key fields equal the master record's key fields.
  QString masterKeyFieldNames() const { return m_masterKeyFieldNames; }
  void setMasterKeyFieldNames(const QString& names) { m_masterKeyFieldNames = names; }
  QString detailKeyFieldNames() const { return m_detailKeyFieldNames; }
  void setDetailKeyFieldNames(const QString& names) { m_detailKeyFieldNames = names; }

  // --- columns
  KvGridColumn* addColumn(const QString& name, const QString& fieldName);
  // One column per visible field of the dataset, named after the field.
  void createDefaultColumns(const QString& namePrefix = {});
  void removeColumn(int index);
  void clearColumns();
  int columnCount() const { return static_cast<int>(m_columns.size()); }
  KvGridColumn* column(int index) const { return m_columns.at(static_cast<size_t>(index)).get(); }
  KvGridColumn* columnByName(const QString& name) const;
  KvGridColumn* columnByField(const QString& fieldName) const;
  int indexOf(const KvGridColumn* c) const;
  // Binds the columns to the dataset's fields again (after the fields changed).
  void bindColumns();

  // --- rows
  int rowCount() const { return static_cast<int>(m_rows.size()); }
  bool isGroupRow(int row) const {
    const int r = m_rows.at(static_cast<size_t>(row));
    return r < 0 && -1 - r < groupCount();
  }
  // A group's footer row (shown after the rows of an open group while group
  // footers are on): no record, only the group's footer summaries.
  bool isGroupFooterRow(int row) const { return -1 - m_rows.at(static_cast<size_t>(row)) >= groupCount(); }
  bool isDataRow(int row) const { return m_rows.at(static_cast<size_t>(row)) >= 0; }
  // The store row of a data row (-1 for a group row or a group footer).
  int storeRow(int row) const;
  // The shown row of a store row (-1 when not shown).
  int rowOfStoreRow(int storeRow) const;
  int dataRowCount() const { return static_cast<int>(m_dataRows.size()); }
  const std::vector<int>& dataRows() const { return m_dataRows; }
  QVariant value(int row, int column) const;
  QString displayText(int row, int column) const;
  QString editText(int row, int column) const;
  bool isNull(int row, int column) const;
  // The key value(s) of a data row: one value, or a list for several key fields.
  QVariant recordId(int row) const;
  QVariant recordIdOfStoreRow(int storeRow) const;
  // More rows can come from the source (grid mode).
  bool canFetchMore() const;
  void fetchMore();
  // Fetches every row the source still holds, behind the wait window; false
  // when the user stopped it with Esc (the rows fetched so far stay).
  bool fetchAll();
  // The same for an action that needs every row: EKvAbort when stopped.
  void requireAllRows();

  // --- groups
  struct Group {
    int column = -1;       // grouping column
    int level = 0;
    int parent = -1;
    int first = 0, count = 0;  // data rows [first, first+count) of dataRows()
    bool expanded = false;
    QVariant value;
    QString text;          // display text of the value
    std::vector<int> children;  // sub-groups in shown order
  };
  int groupCount() const { return static_cast<int>(m_groups.size()); }
  const Group& group(int g) const { return m_groups.at(static_cast<size_t>(g)); }
  int groupOfRow(int row) const { return isGroupRow(row) ? -1 - m_rows[static_cast<size_t>(row)] : -1; }
  int groupOfFooterRow(int row) const {
    return isGroupFooterRow(row) ? -1 - m_rows[static_cast<size_t>(row)] - groupCount() : -1;
  }
  // A footer row after each open group's rows.
  bool groupFooters() const { return m_groupFooters; }
  void setGroupFooters(bool on);
  int rowLevel(int row) const;
  // "Kolumna: wartość (n)": the heading of a group, on screen and in exports.
  QString groupHeading(int g) const;
  // The heading and the group's summaries.
  QString groupRowText(int row) const;
  void setGroupExpanded(int g, bool expanded);
  void expandAll();
  void collapseAll();
  // Grouping columns in group order.
  QList<KvGridColumn*> groupingColumns() const;
  void setGrouping(KvGridColumn* c, int groupIndex);  // -1 ungroups
  void clearGrouping();
  // Orders groups by a column's summary over each group's rows: its group
  // summary, or the kind given (e.g. its group-footer summary).
  void setGroupSortBySummary(KvGridColumn* summaryColumn, KvGridSortOrder order,
                             KvGridSummaryKind kind = KvGridSummaryKind::None);

  // --- summaries
  QVariant summary(int column, KvGridSummaryKind kind, int first, int count) const;
  QVariant footerValue(int column) const;
  QString footerText(int column) const;
  QString summaryText(int column, KvGridSummaryKind kind, const QString& format, const QVariant& v) const;
  QVariant groupSummary(int g, int column) const;
  // The text a group footer row shows in a column ("" without a summary).
  QString groupFooterText(int row, int column) const;
  bool hasGroupFooterSummary() const;
  // The footer shows exactly when a column has a footer summary.
  bool hasFooter() const;

  // --- sorting
  enum class SortMode { Replace, Add, Remove };
  void setSorting(KvGridColumn* c, KvGridSortOrder order, SortMode mode = SortMode::Replace);
  void clearSorting();
  QList<KvGridColumn*> sortedColumns() const;
  // "NAZWA:A; DATA:D" (empty when unsorted).
  QString sortText() const;

  // --- filtering
  const KvGridFilterCriteria& filter() const { return m_filter; }
  void setFilter(const KvGridFilterCriteria& criteria);
  void clearFilter() { setFilter({}); }
  // Switches the filter on and off without forgetting it (filter bar).
  bool filterActive() const { return m_filterActive; }
  void setFilterActive(bool on);
  // The values a column's filter drop-down offers: display text -> value,
  // of the filtered rows or of all rows, in collation order.
  QList<QPair<QString, QVariant>> filterValues(int column, bool filteredRowsOnly);
  // Replaces the drop-down list (token columns and the like).
  std::function<void(int column, QList<QPair<QString, QVariant>>& values)> OnGetFilterValues;

  // --- find panel: every word must appear in some column ("phrase" as one
  // word, -word must not appear).
  QString findText() const { return m_findText; }
  void setFindText(const QString& text);
  KvGridFindMode findMode() const { return m_findMode; }
  void setFindMode(KvGridFindMode m);
  bool rowMatchesFind(int row) const;
  static QStringList findTerms(const QString& text, QStringList* excluded);

  // --- focus and cursor
  int focusedRow() const { return m_focused; }
  void setFocusedRow(int row);
  void beginLocate() { ++m_locate; }
  void endLocate();
  // Row pins (kept at the top or bottom while scrolling).
  enum class Pin { None, Top, Bottom };
  void setRowPin(int storeRow, Pin pin);
  Pin rowPin(int storeRow) const;
  // Pinned store rows in the order they were pinned.
  const std::vector<std::pair<int, Pin>>& rowPins() const { return m_pins; }

  // --- hooks of grid mode (the provider's filter and sort order)
  std::function<void(const QString& filterText)> OnGridFilterChanging;
  std::function<void(const QString& sortText)> OnSortChanged;
  // Long work starts / ends (the view paints "Proszę czekać...").
  std::function<void(bool)> OnBusy;

  // Bytes the grid holds per shown structure (row lists, groups).
  qint64 bytesUsed() const;
  // Rebuilds the rows (filter, sort, groups).
  void rebuild();

 signals:
  void rowsReset();
  void rowChanged(int row);
  void rowsAppended(int first, int last);
  void focusedRowChanged(int row);
  void layoutChanged();        // columns, sorting, grouping
  void filterChanged();
  void editingChanged();
  // The dataset asks its controls to write what they hold (before a post).
  void updateDataRequested();

 private:
  friend class KvGridDataLink;
  void linkActiveChanged();
  void linkDataSetChanged();
  void linkRecordChanged(KvField* f);
  void linkScrolled();
  // `expand`: open the groups that hide the cursor's record.
  void syncFocusFromCursor(bool expand = true);
  void moveCursorTo(int row);
  void appendFetched(int viewFrom);
  void buildDataRows();
  void sortDataRows();
  void buildGroups();
  void buildFlatRows();
  // Fetches the rest of the source's rows (no signal); false when stopped.
  bool fetchRest();
  bool needsAllRows() const;
  // The shown rows are the dataset's rows in its order: nothing here
  // filters, sorts or groups them (in grid mode the provider does).
  bool showsDataSetRows() const;
  // The text a column shows for a store row.
  QString storeRowText(int storeRow, const KvGridColumn* c) const;
  // Every term is shown by some visible column and no excluded one is.
  bool storeRowMatchesFind(int storeRow, const QStringList& terms, const QStringList& excluded) const;
  std::vector<int> ranks(int column) const;
  void storeIndex() const;

  std::unique_ptr<KvGridDataLink> m_link;
  bool m_gridMode = true;
  QString m_keyFieldNames, m_masterKeyFieldNames, m_detailKeyFieldNames;
  std::vector<std::unique_ptr<KvGridColumn>> m_columns;
  std::vector<int> m_dataRows;  // store rows after filter and sort
  std::vector<int> m_rows;      // shown rows (data rows >= 0, group rows < 0)
  std::vector<Group> m_groups;
  bool m_groupFooters = false;
  mutable std::vector<int> m_rowOf;  // store row -> shown row (rebuilt lazily)
  mutable bool m_rowOfValid = false;
  KvGridFilterCriteria m_filter;
  bool m_filterActive = true;
  QString m_findText;
  KvGridFindMode m_findMode = KvGridFindMode::Filter;
  int m_focused = -1;
  int m_locate = 0;
  int m_syncing = 0;
  quint64 m_rowsVersion = 0;
  int m_seenViewSize = 0;
  bool m_fetchingRest = false;
  int m_insertRow = -1;  // the store row of the record being inserted, shown among the rows
  KvGridColumn* m_groupSortColumn = nullptr;
  KvGridSortOrder m_groupSortOrder = KvGridSortOrder::None;
  KvGridSummaryKind m_groupSortKind = KvGridSummaryKind::None;
  std::vector<std::pair<int, Pin>> m_pins;
  std::vector<int> m_topGroups;
  QSet<QString> m_expandedPaths;  // groups kept open across rebuilds
  mutable std::vector<QVariant> m_footerCache;
  mutable std::vector<char> m_footerValid;
  QString groupPath(int g) const;
};
