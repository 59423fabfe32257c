#pragma once
// One column of a grid: the field it shows and how (caption, width, place,
// pin), its part in sorting, grouping and the footer, and its editor.

#include "platform/db/filter/KvGridFilterCriteria.h"
#include "platform/widgets/grid/KvGridStyles.h"

#include <QtCore/QString>

#include <memory>

class KvField;
class KvGridEditProperties;

enum class KvGridSortOrder { None, Ascending, Descending };
enum class KvGridSummaryKind { None, Sum, Min, Max, Count, Average };
// The pin kinds of a column; the numbers are stored.
enum class KvGridFixedKind { None = 0, Left = 1, Right = 2, LeftDynamic = 3 };

class KvGridColumn {
 public:
  KvGridColumn(const QString& name, const QString& fieldName);
  ~KvGridColumn();

  QString name;       // unique in the grid (the layout store keys on it)
  QString fieldName;  // the dataset field shown (empty: unbound)
  QString caption;    // header text (empty: the field's display label)
  int width = 100;
  bool visible = true;
  KvGridFixedKind fixedKind = KvGridFixedKind::None;
  KvGridSortOrder sortOrder = KvGridSortOrder::None;
  int sortIndex = -1;   // position among the sorted columns
  int groupIndex = -1;  // position among the grouping columns
  bool sortByDisplayText = false;
  // What the user may do with the column (memo, blob and lookup fields may not).
  bool canFilter = true, canSort = true, canGroup = true, canFocus = true;
  bool readOnly = false;
  KvGridSummaryKind footerKind = KvGridSummaryKind::None;
  QString footerFormat;  // FormatFloat mask ("" : the field's text)
  KvGridSummaryKind groupSummaryKind = KvGridSummaryKind::None;
  QString groupSummaryFormat;
  KvGridSummaryKind groupFooterKind = KvGridSummaryKind::None;
  QString groupFooterFormat;
  bool mergeCells = false;
  // The column's own looks over the view's (empty: the view's).
  KvGridStyle contentStyle;
  KvGridStyle headerStyle;
  QString headerHint;
  // How a value chosen in the filter drop-down filters the column (token
  // columns filter with Contains).
  KvGridFilterOp dropDownFilterOp = KvGridFilterOp::Equal;
  // The editor's properties (null: the default by field type).
  std::shared_ptr<KvGridEditProperties> properties;

  KvField* field = nullptr;  // resolved by the data controller
  QString headerText() const;
};
