#pragma once
// The table view of a grid: paints the header, the shown rows, the group
// rows and the footer of a data controller itself (no widget per row or
// cell; only the rows in sight are painted). Header and row painting are
// virtual so the banded and card views can replace them.
//
// What the user does: click a header to sort (Shift adds the column, Ctrl
// removes it), drag its border to resize, drag it to move, right-click for
// the header menu; expand and collapse groups; select rows or cells
// (several with Ctrl/Shift, or with the indicator's check boxes); type to
// search incrementally or to edit; Ctrl+F opens the find panel; a filter
// button on the header opens the column's value list; the filter bar shows
// while a filter is set.

#include "platform/widgets/grid/KvGridColumn.h"
#include "platform/widgets/grid/KvGridStyles.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QAbstractScrollArea>

#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QLineEdit;
class QMenu;
class QTimer;
class QLabel;
class QCheckBox;
class QToolButton;
class QPushButton;
class KvGridDataController;
class KvGridModel;
class KvDataSet;
class QStyledItemDelegate;
class KvGridNavigator;

enum class KvGridLines { Both, None, Vertical, Horizontal };
enum class KvGridShowEditButtons { Never, ForFocusedRecord, Always };
enum class KvGridScrollBars { None, Horizontal, Vertical, Both };
enum class KvGridFindPanelDisplay { Manual, Always, Never };
// The scroll bars' style ("Styl suwaków"): the platform's own, thin bars
// without arrows (touch), the platform's bars with arrows (classic), and
// bars between the two (hybrid).
enum class KvGridScrollBarStyle { Default, Touch, Classic, Hybrid };

class KvGridTableView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit KvGridTableView(QWidget* parent = nullptr);
  ~KvGridTableView() override;

  KvGridDataController* controller() const { return m_c; }
  KvGridModel* model() const { return m_model; }

  // --- options
  struct Options {
    bool header = true;
    bool footer = false;  // the footer shows anyway when a column has a footer summary
    bool groupByBox = false;
    bool indicator = false;
    bool navigator = true;
    bool cellSelect = false;
    bool multiSelect = false;
    bool invertSelect = true;
    bool hideSelection = false;
    bool hotTrack = false;
    bool cellEndEllipsis = false;
    bool headerAutoHeight = false;
    bool cellAutoHeight = false;
    int cellTextMaxLineCount = 0;
    bool columnAutoWidth = false;
    bool editing = false;
    bool inserting = false;
    bool deleting = false;
    bool appending = false;
    bool alwaysShowEditor = true;
    bool incSearch = true;
    bool sortOnIncSearch = true;
    bool columnsQuickCustomization = true;
    bool dataRowFixing = false;  // row pins offered (a grid view's definition offers them)
    bool columnFilteredItemsList = false;  // filter lists: values of the filtered rows only
    KvGridLines gridLines = KvGridLines::Both;
    KvGridShowEditButtons showEditButtons = KvGridShowEditButtons::Never;
    KvGridScrollBars scrollBars = KvGridScrollBars::Both;
    bool showPreview = false;
    QString previewColumn;
    bool expandButtonsForEmptyDetails = true;
    // A row under the header that adds a record: a click on one of its
    // cells appends a record and edits that cell there.
    bool newItemRow = false;
    // A footer row after each open group's rows with the group's footer summaries.
    bool groupFooters = false;
  };
  const Options& options() const { return m_opt; }
  void setOptions(const Options& o);
  KvGridStyles& styles() { return m_styles; }
  std::vector<KvGridFormatRule>& formatRules() { return m_rules; }
  void setFormatRules(std::vector<KvGridFormatRule> rules);

  // --- columns in shown order (indexes into the controller's columns)
  const std::vector<int>& columnOrder() const { return m_order; }
  void setColumnOrder(std::vector<int> order);
  void moveColumn(int column, int toPosition);
  void setColumnWidth(int column, int width);
  void setColumnVisible(int column, bool visible);
  void setColumnFixedKind(int column, KvGridFixedKind kind);
  // Width that shows the header and the text of at most 50 rows.
  int bestFitWidth(int column) const;
  void bestFit(int column = -1);

  // --- geometry (viewport coordinates)
  // A row's height: its cells and, with a preview column, the preview line
  // under them (the preview column itself shows no cell).
  int rowHeight() const;
  int cellHeight() const;
  int previewHeight() const;
  int previewColumnIndex() const;
  // Whether a merged column's cell continues the run of the row above.
  bool mergedWithPrevious(int row, int column) const;
  int headerHeight() const;
  int newItemRowHeight() const;
  QRect newItemRowRect() const;
  int footerHeight() const;
  int groupPanelHeight() const;
  int indicatorWidth() const;
  QRect headerRect(int column) const;
  QRect cellRect(int row, int column) const;
  QRect footerRect(int column) const;
  int rowAt(const QPoint& p) const;
  int columnAt(const QPoint& p) const;
  int firstVisibleRow() const;
  int visibleRowCount() const;
  void scrollToRow(int row);
  // The group row painted over the first line while the rows of its group
  // scroll under it (-1: none, the first line shows a group row itself).
  int heldGroupRow() const;
  // Whether a shown row is in sight (pinned rows always are).
  bool rowInSight(int row) const;
  // Rows painted by the last paint (a grid never paints what is out of sight).
  int lastPaintedRows() const { return m_paintedRows; }
  bool footerVisible() const;

  // --- focus and selection
  int focusedRow() const;
  int focusedColumn() const { return m_focusedColumn; }
  // The field of the focused column; empty when none or unbound.
  QString focusedFieldName() const;
  void setFocusedCell(int row, int column);
  bool isRowSelected(int row) const;
  QList<int> selectedRows() const;   // shown rows, in shown order
  std::vector<int> selectedStoreRows() const;
  void selectRow(int row, bool on);
  void selectAll();
  void clearSelection();
  QList<QVariant> selectedRecordIds() const;
  // Asked before a row becomes selected (false refuses it).
  std::function<bool(int row)> OnCanSelectRow;

  // --- find panel
  void showFindPanel();
  void hideFindPanel();
  bool findPanelVisible() const;
  QLineEdit* findEdit() const { return m_findEdit; }
  KvGridFindPanelDisplay findPanelDisplay() const { return m_findDisplay; }
  void setFindPanelDisplay(KvGridFindPanelDisplay d);
  KvGridScrollBarStyle scrollBarStyle() const { return m_scrollBarStyle; }
  void setScrollBarStyle(KvGridScrollBarStyle style);
  // Input is applied this long after the last key (2000 ms).
  int findDelay() const;
  void setFindDelay(int ms);
  QTimer* findTimer() const { return m_findTimer; }
  void applyFindText();

  // --- filter bar and drop-downs
  bool filterBarVisible() const;
  QWidget* filterBar() const { return m_filterBar; }
  QString filterBarText() const;
  // The column's filter drop-down as a menu (values, "(Puste)", "(Niepuste)", "Własny...").
  QMenu* createFilterMenu(int column);
  // The builder ("Własny..." with a column, the filter builder without):
  // the hooks when set, else our own builder dialog.
  std::function<void(int column)> OnCustomFilter;
  std::function<void()> OnFilterBuilder;
  void runFilterBuilder(int column = -1);
  // The conditional-formatting rules manager.
  void runFormatRulesManager();

  // --- new-item row
  // Appends a record and edits `column` of it (the first visible column for
  // -1); false when the grid may not add records.
  bool startNewItem(int column = -1);
  // The record being added was started from the new-item row.
  bool inNewItemRow() const;

  // --- editing
  bool isEditing() const { return m_editor != nullptr; }
  QWidget* editor() const { return m_editor; }
  bool startEditing(int row, int column, const QString& firstText = {});
  // Writes the editor's value; false when refused (the editor closes, the
  // value stays as it was, the cell shows the error icon).
  bool commitEditing();
  void cancelEditing();
  // Asked before a cell is edited (false: no editor).
  std::function<bool(int row, int column)> OnEditing;
  // A key pressed in the in-place editor (sent to `target`, the editor or a
  // control inside it), before the editor handles it; true when taken (the
  // editor does not get it). Keys the owner sends on meanwhile pass by.
  std::function<bool(QObject* target, QKeyEvent* e)> OnEditorKey;
  // The error a painted cell shows with its error icon (empty: none; a
  // value the grid refused shows its own error otherwise).
  std::function<QString(int row, int column)> OnValidateDrawValue;
  // The error icon's text of a cell (empty: no icon).
  QString cellErrorText(int row, int column) const;
  // The style of a painted cell, after the view's and the column's and
  // before conditional formatting.
  std::function<void(int row, int column, KvGridStyle& style)> OnGetContentStyle;
  // Asked before a record is deleted ("Czy usunąć rekord?").
  std::function<bool(const QString& question)> OnConfirm;

  // --- group panel and menus
  QMenu* createHeaderMenu(int column);
  QMenu* createGroupRowMenu(int row);
  // The footer's summary menu; for a group footer it sets the column's group-footer summary.
  QMenu* createFooterMenu(int column, bool groupFooter = false);
  // Extra items the owner adds to the header menu (pins, ...).
  std::function<void(QMenu* menu, int column)> OnHeaderMenu;
  // The owner's menu for cells and empty space (null: none).
  std::function<QMenu*(int row, int column)> OnContextMenu;
  void showColumnChooser();

  // --- row pins: a row pinned on top stays in a band under the header, one
  // pinned at the bottom in a band above the footer, while the other rows
  // scroll between them. With pins offered (dataRowFixing) the row under
  // the mouse shows a pin button at its right end that opens the pin menu.
  QList<int> pinnedRows(bool top) const;  // shown rows, in the order pinned
  bool isRowPinned(int row) const;
  QRect pinButtonRect(int row) const;     // empty unless the row shows it
  QMenu* createRowPinMenu(int row);       // "Przypnij na górze", "Przypnij na dole", "Odepnij"

  // --- detail area: the levels under this view show under one open master
  // row (expanding focuses the row, so a detail provider following the
  // master's current record shows its details; moving off closes it).
  void setDetailWidget(QWidget* widget);
  QWidget* detailWidget() const { return m_detail; }
  bool hasDetails() const { return m_detail != nullptr; }
  int expandedRow() const;
  void expandDetail(int row);
  void collapseDetail();
  int detailHeight() const { return m_detailHeight; }
  void setDetailHeight(int height);
  bool rowHasExpandButton(int row) const;
  QRect expandButtonRect(int row) const;
  QRect detailRect() const;
  // Asked once a row's details are open: whether they proved empty.
  std::function<bool()> OnDetailEmpty;

  // --- busy overlay
  void setBusy(bool busy);
  bool busy() const { return m_busy; }

  // --- navigator "3 z 120"
  QString navigatorText() const;
  KvGridNavigator* navigator() const { return m_navigator; }
  QLabel* navigatorLabel() const;

  // --- copy
  QString focusedCellText() const;
  QString selectedRowsText() const;  // tab-separated, one line per row
  void copyCell();
  void copyRows();

  // Runs what the user asked for: Esc in the wait window (EKvAbort) ends it
  // silently, another error is shown; nothing goes on into the event loop.
  void runGuarded(const std::function<void()>& action);
  std::function<void()> guarded(std::function<void()> action);

  std::function<void(int row, int column)> OnDblClick;
  std::function<void(int row, int column)> OnCellClick;
  std::function<void(int row, int column)> OnHyperlinkClick;

 signals:
  void focusedCellChanged(int row, int column);
  void selectionChanged();
  void columnsChanged();
  // The focus went to the new-item row (a record is being added there).
  void newItemRowFocused();

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

  // Painting steps (replaceable).
  virtual void paintHeader(QPainter& p, int column, const QRect& r);
  virtual void paintRow(QPainter& p, int row, const QRect& r);
  virtual void paintCell(QPainter& p, int row, int column, const QRect& r);
  virtual void paintGroupRow(QPainter& p, int row, const QRect& r);
  virtual void paintGroupFooterRow(QPainter& p, int row, const QRect& r);
  virtual void paintFooter(QPainter& p, const QRect& r);
  virtual void paintGroupPanel(QPainter& p, const QRect& r);
  KvGridStyle cellStyle(int row, int column) const;

 private:
  void controllerReset();
  void updateScrollBars();
  void updatePanels();
  // Puts the detail widget under its open row (or hides it). Never called
  // while the viewport paints: a child shown or moved then paints into the
  // same backing store under the viewport's active painter.
  void placeDetail();
  int dataTop() const;
  // Top of a shown row in viewport coordinates (rows below the open detail
  // area lie lower by its height); INT_MIN when above the first shown row.
  int rowTop(int row) const;
  int expandColumnLeft() const;
  int dataBottom() const;
  // Bands of the pinned rows and the rows that scroll between them: a scroll
  // position counts the unpinned rows only.
  int pinBandTop() const;     // top of the upper band
  int pinnedRowsBefore(int row) const;
  int scrollRowCount() const;
  int rowAtScrollIndex(int index) const;
  int scrollIndexOf(int row) const;  // -1 for a pinned row
  int scrollX() const;
  // Left edge of a column in content coordinates before pinning.
  struct ColumnPlace {
    int column;
    int x;      // viewport x
    int width;
    bool fixed;
  };
  std::vector<ColumnPlace> places() const;
  int headerColumnAtResizeEdge(const QPoint& p) const;
  bool headerFilterButtonHit(int column, const QPoint& p) const;
  void headerClicked(int column, Qt::KeyboardModifiers mods);
  void moveFocus(int row, int column, Qt::KeyboardModifiers mods = Qt::NoModifier);
  void incrementalSearch(const QString& text);
  bool cellEditable(int row, int column) const;
  // Shows `w` as the in-place editor of a cell (row -1: the new-item row).
  void showEditor(QWidget* w, const QRect& geometry, int row, int column);
  void deleteFocusedRecord();
  bool ruleMatches(const KvGridFormatRule& r, int row, int column) const;

  KvGridDataController* m_c;
  KvGridModel* m_model;
  Options m_opt;
  KvGridStyles m_styles;
  std::vector<KvGridFormatRule> m_rules;
  std::vector<int> m_order;
  int m_focusedColumn = 0;
  QSet<int> m_selected;  // store rows
  int m_anchorRow = -1;
  int m_paintedRows = 0;
  bool m_busy = false;
  int m_hotRow = -1;
  QString m_incSearch;
  // header dragging
  int m_resizeColumn = -1, m_resizeStartX = 0, m_resizeStartWidth = 0;
  int m_dragColumn = -1, m_dragStartX = 0;
  bool m_dragMoved = false;
  // panels
  QWidget* m_findPanel = nullptr;
  QLineEdit* m_findEdit = nullptr;
  QTimer* m_findTimer = nullptr;
  KvGridFindPanelDisplay m_findDisplay = KvGridFindPanelDisplay::Manual;
  KvGridScrollBarStyle m_scrollBarStyle = KvGridScrollBarStyle::Default;
  QWidget* m_filterBar = nullptr;
  QLabel* m_filterLabel = nullptr;
  QCheckBox* m_filterSwitch = nullptr;
  KvGridNavigator* m_navigator = nullptr;
  // detail area
  QPointer<QWidget> m_detail;
  int m_detailStoreRow = -1;
  int m_detailHeight = 150;
  bool m_detailPlacePending = false;
  QSet<int> m_noDetails;  // store rows whose details proved empty
  bool m_detailDrag = false;
  int m_detailDragY = 0, m_detailDragHeight = 0;
  // editing
  QPointer<QWidget> m_editor;
  int m_editRow = -1, m_editColumn = -1;
  bool m_inEditorKey = false;
  bool m_newItemActive = false;  // the new-item row added the record being inserted
};
