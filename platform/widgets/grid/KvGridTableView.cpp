/*
 * Builds the grid view with its controller, model, find panel, filter bar and navigator, and
 * carries out changes to columns, focus, selection, details and search. Filtering, searching and
 * the focused row belong to the controller; the view passes requests on and refreshes scroll bars,
 * viewport and panels from the controller's signals. Rows have two numberings: a shown row is a
 * place on screen, a store row identifies the record. Selection and the open detail are kept as
 * store rows and translated through the controller at each use. Columns are indexes into the
 * controller's columns, and m_order alone gives their shown order.
 */
#include "platform/widgets/grid/KvGridTableView.h"

#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSetExpr.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridEditProperties.h"
#include "platform/widgets/grid/KvGridEditors.h"
#include "platform/widgets/grid/KvGridFilterBuilder.h"
#include "platform/widgets/grid/KvGridFormatRulesDialog.h"
#include "platform/widgets/grid/KvGridModel.h"
#include "platform/widgets/grid/KvGridNavigator.h"

#include <QtCore/QTimer>

#include <algorithm>
#include <climits>
#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>

// The controller comes first because the model and the connections need it, and updatePanels()
// runs last, once the find panel, filter bar and navigator exist.
KvGridTableView::KvGridTableView(QWidget* parent) : QAbstractScrollArea(parent) {
  m_c = new KvGridDataController(this);
  m_model = new KvGridModel(m_c, this);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, move events come only while a mouse button is held, and nothing could follow
  // the hovering mouse.
  viewport()->setMouseTracking(true);
  // Qt no longer clears the background before painting, so paintEvent() has to cover the whole
  // exposed area or old pixels stay.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);

  connect(m_c, &KvGridDataController::rowsReset, this, &KvGridTableView::controllerReset);
  // Appended rows leave focus, selection and editor alone; only the scroll range, the picture and
  // the panels need refreshing.
  connect(m_c, &KvGridDataController::rowsAppended, this, [this] {
    updateScrollBars();
    viewport()->update();
    updatePanels();
  });
  connect(m_c, &KvGridDataController::rowChanged, this, [this](int) { viewport()->update(); });
  // A post of the record takes the value still in the cell's editor.
  connect(m_c, &KvGridDataController::updateDataRequested, this, [this] {
    if (m_editor) commitEditing();
  });
  connect(m_c, &KvGridDataController::layoutChanged, this, [this] {
    // New columns take their place at the end.
    std::vector<int> order;
    // Indexes that still exist keep the user's order: 2, 0, 1 becomes 2, 0, 1, 3 when a fourth
    // column comes, and 0, 1 when only two remain.
    for (int i : m_order)
      if (i < m_c->columnCount()) order.push_back(i);
    for (int i = 0; i < m_c->columnCount(); ++i)
      if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
    m_order = order;
    updateScrollBars();
    viewport()->update();
  });
  connect(m_c, &KvGridDataController::focusedRowChanged, this, [this](int row) {
    // Details belong to the focused master row, so they close when the focus lands on another
    // record. expandDetail() gets past this test by clearing m_detailStoreRow before it moves the
    // focus.
    if (m_detailStoreRow >= 0 && m_c->storeRow(row) != m_detailStoreRow) collapseDetail();
    scrollToRow(row);
    viewport()->update();
    updatePanels();
    emit focusedCellChanged(row, m_focusedColumn);
  });
  connect(m_c, &KvGridDataController::filterChanged, this, [this] { updatePanels(); });
  // The callback holds a bare pointer to the view, which is why the destructor resets it.
  m_c->OnBusy = [this](bool b) { setBusy(b); };

  // Find panel: applied 2000 ms after the last key.
  m_findPanel = new QWidget(this);
  auto* fl = new QHBoxLayout(m_findPanel);
  fl->setContentsMargins(2, 2, 2, 2);
  auto* close = new QToolButton(m_findPanel);
  close->setObjectName(QStringLiteral("findClose"));
  close->setText(QStringLiteral("×"));
  close->setAutoRaise(true);
  m_findEdit = new QLineEdit(m_findPanel);
  m_findEdit->setPlaceholderText(QStringLiteral("Wpisz tekst do wyszukania..."));
  fl->addWidget(close);
  fl->addWidget(m_findEdit, 1);
  m_findPanel->hide();
  m_findTimer = new QTimer(this);
  m_findTimer->setSingleShot(true);
  m_findTimer->setInterval(2000);
  // Starting a running timer restarts it, so keys at 0, 500 and 900 ms lead to one search at 2900
  // ms. textEdited comes only from the user's typing; clearing the box in code does not start the
  // timer.
  connect(m_findEdit, &QLineEdit::textEdited, m_findTimer, qOverload<>(&QTimer::start));
  connect(m_findTimer, &QTimer::timeout, this, &KvGridTableView::applyFindText);
  connect(close, &QToolButton::clicked, this, &KvGridTableView::hideFindPanel);
  m_findEdit->installEventFilter(this);

  // Filter bar: text, switch, clear, customise.
  m_filterBar = new QWidget(this);
  auto* bl = new QHBoxLayout(m_filterBar);
  bl->setContentsMargins(2, 1, 2, 1);
  auto* clear = new QToolButton(m_filterBar);
  clear->setObjectName(QStringLiteral("filterClear"));
  clear->setText(QStringLiteral("×"));
  clear->setAutoRaise(true);
  m_filterSwitch = new QCheckBox(m_filterBar);
  // Checked before toggled is connected, so that building the bar does not already call
  // setFilterActive().
  m_filterSwitch->setChecked(true);
  m_filterLabel = new QLabel(m_filterBar);
  auto* custom = new QToolButton(m_filterBar);
  custom->setObjectName(QStringLiteral("filterCustomize"));
  custom->setText(QStringLiteral("Dostosuj..."));
  custom->setAutoRaise(true);
  bl->addWidget(clear);
  bl->addWidget(m_filterSwitch);
  bl->addWidget(m_filterLabel, 1);
  bl->addWidget(custom);
  m_filterBar->hide();
  connect(clear, &QToolButton::clicked, this, [this] { m_c->clearFilter(); });
  connect(m_filterSwitch, &QCheckBox::toggled, this, [this](bool on) { m_c->setFilterActive(on); });
  connect(custom, &QToolButton::clicked, this, [this] { runFilterBuilder(); });

  m_navigator = new KvGridNavigator(this);
  connect(m_c, &KvGridDataController::editingChanged, this, [this] {
    m_navigator->updateState();
    // Once that record is posted or cancelled, a later insert is no new-item row's.
    KvDataSet* ds = m_c->dataSet();
    if (m_newItemActive && (!ds || ds->state() != dsInsert)) m_newItemActive = false;
  });
  updatePanels();
}

// The controller and the model are child objects, deleted by the QObject base after this class's
// own members are gone. Cutting the callback and the signals first keeps a late notification from
// reaching those members.
KvGridTableView::~KvGridTableView() {
  m_c->OnBusy = nullptr;
  disconnect(m_c, nullptr, this, nullptr);
  disconnect(m_c, nullptr, m_model, nullptr);
}

void KvGridTableView::setOptions(const Options& o) {
  m_opt = o;
  switch (o.scrollBars) {
    case KvGridScrollBars::None:
      setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      break;
    case KvGridScrollBars::Horizontal:
      setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      break;
    case KvGridScrollBars::Vertical:
      setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      break;
    case KvGridScrollBars::Both:
      setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      break;
  }
  // Any of the three rights makes the model editable, since a grid that only adds records must
  // still let their cells be filled in.
  m_model->setEditable(o.editing || o.inserting || o.appending);
  m_c->setGroupFooters(o.groupFooters);
  updatePanels();
  updateScrollBars();
  viewport()->update();
}

void KvGridTableView::setFormatRules(std::vector<KvGridFormatRule> rules) {
  // formatRules() gives access to this same list, but a change made through it does not repaint by
  // itself.
  m_rules = std::move(rules);
  viewport()->update();
}

// --- columns ----------------------------------------------------------------------

void KvGridTableView::setColumnOrder(std::vector<int> order) {
  // The result holds each column exactly once, whatever comes in: unknown and repeated indexes are
  // dropped and missing ones follow in index order. With three columns, 2, 2, 7 becomes 2, 0, 1.
  std::vector<int> out;
  for (int i : order)
    if (i >= 0 && i < m_c->columnCount() && std::find(out.begin(), out.end(), i) == out.end()) out.push_back(i);
  for (int i = 0; i < m_c->columnCount(); ++i)
    if (std::find(out.begin(), out.end(), i) == out.end()) out.push_back(i);
  m_order = out;
  updateScrollBars();
  viewport()->update();
  emit columnsChanged();
}

void KvGridTableView::moveColumn(int column, int toPosition) {
  auto it = std::find(m_order.begin(), m_order.end(), column);
  if (it == m_order.end()) return;
  // toPosition counts places after the column has been taken out: in 0, 1, 2, 3, moving column 0
  // to position 2 gives 1, 2, 0, 3. A position past the end puts it last.
  m_order.erase(it);
  toPosition = std::clamp(toPosition, 0, static_cast<int>(m_order.size()));
  m_order.insert(m_order.begin() + toPosition, column);
  viewport()->update();
  emit columnsChanged();
}

void KvGridTableView::setColumnWidth(int column, int width) {
  // Smaller and negative widths become 8, so a visible column cannot shrink to nothing here. The
  // column must be a valid index.
  m_c->column(column)->width = std::max(8, width);
  updateScrollBars();
  viewport()->update();
  emit columnsChanged();
}

void KvGridTableView::setColumnVisible(int column, bool visible) {
  // m_order is left as it is, so a hidden column comes back in its old place.
  m_c->column(column)->visible = visible;
  updateScrollBars();
  viewport()->update();
  emit columnsChanged();
}

void KvGridTableView::setColumnFixedKind(int column, KvGridFixedKind kind) {
  m_c->column(column)->fixedKind = kind;
  updateScrollBars();
  viewport()->update();
  emit columnsChanged();
}

int KvGridTableView::bestFitWidth(int column) const {
  const QFontMetrics fm(font());
  QFont bold = font();
  bold.setBold(true);
  // The header is measured in bold with 24 pixels added, cell texts in the plain font with 10. A
  // header of 60 and a widest text of 90 give max(84, 100) = 100.
  int w = QFontMetrics(bold).horizontalAdvance(m_c->column(column)->headerText()) + 24;
  int seen = 0;
  // Takes the first 50 data rows from the top, wherever the view is scrolled. Group rows are
  // passed over without using up the limit.
  for (int r = 0; r < m_c->rowCount() && seen < 50; ++r) {
    if (!m_c->isDataRow(r)) continue;
    ++seen;
    w = std::max(w, fm.horizontalAdvance(m_c->displayText(r, column)) + 10);
  }
  return w;
}

void KvGridTableView::bestFit(int column) {
  setBusy(true);
  if (column >= 0) {
    m_c->column(column)->width = bestFitWidth(column);
  } else {
    // Hidden columns are fitted too, so they have a matching width when they are shown again.
    for (int c = 0; c < m_c->columnCount(); ++c) m_c->column(c)->width = bestFitWidth(c);
  }
  setBusy(false);
  updateScrollBars();
  viewport()->update();
  emit columnsChanged();
}

// --- detail area -----------------------------------------------------------------------------

void KvGridTableView::setDetailWidget(QWidget* widget) {
  // Setting the same widget again must not hide it. A replaced widget is hidden but not deleted.
  if (m_detail == widget) return;
  if (m_detail) m_detail->hide();
  m_detail = widget;
  if (widget) {
    // detailRect() is in viewport coordinates, so the widget has to be a child of the viewport for
    // placeDetail() to use them directly.
    widget->setParent(viewport());
    widget->hide();
  }
  updateScrollBars();
  viewport()->update();
}

void KvGridTableView::placeDetail() {
  m_detailPlacePending = false;
  if (!m_detail) return;
  const QRect dr = detailRect();
  // An open row scrolled out of sight has no valid rectangle, so its widget is only hidden.
  // m_detailStoreRow stays set, and the details return when the row does.
  if (expandedRow() >= 0 && dr.isValid()) {
    if (m_detail->geometry() != dr) m_detail->setGeometry(dr);
    if (!m_detail->isVisible()) m_detail->show();
  } else if (m_detail->isVisible()) {
    m_detail->hide();
  }
}

// Gives a negative row both when nothing is open and when the open record has no shown row at
// present.
int KvGridTableView::expandedRow() const { return m_detailStoreRow < 0 ? -1 : m_c->rowOfStoreRow(m_detailStoreRow); }

bool KvGridTableView::rowHasExpandButton(int row) const {
  const int sr = m_c->storeRow(row);
  if (!m_detail || sr < 0) return false;
  // A row gets into m_noDetails only after it has been expanded, so a row not yet opened has its
  // button even if it turns out to have no details.
  return m_opt.expandButtonsForEmptyDetails || !m_noDetails.contains(sr);
}

QRect KvGridTableView::expandButtonRect(int row) const {
  if (!m_detail) return {};
  // The button belongs to the row, whichever columns are shown or hidden.
  if (!rowInSight(row)) return {};
  // As high as the cells only; the preview line under them is not part of the button, whereas the
  // detail area starts below the full row height.
  return QRect(expandColumnLeft(), rowTop(row), 16, cellHeight());
}

QRect KvGridTableView::detailRect() const {
  const int open = expandedRow();
  // A pinned row's details do not open between the bands.
  if (!m_detail || !rowInSight(open) || isRowPinned(open)) return {};
  const int top = rowTop(open) + rowHeight();
  if (top >= dataBottom()) return {};
  // Starts 16 pixels in, past the expand button, and reaches the right edge: with a viewport of
  // 600 and the expand column at 20, x is 36 and the width 564.
  return QRect(expandColumnLeft() + 16, top, viewport()->width() - expandColumnLeft() - 16, m_detailHeight);
}

void KvGridTableView::expandDetail(int row) {
  const int sr = m_c->storeRow(row);
  if (!m_detail || sr < 0) return;
  // The master's record becomes current first: the detail provider follows it.
  m_detailStoreRow = -1;
  // No row counts as open during this call, so the focusedRowChanged handler finds nothing to
  // collapse. The new row is recorded only afterwards.
  setFocusedCell(row, m_focusedColumn);
  m_detailStoreRow = sr;
  scrollToRow(row);
  viewport()->update();
  // Can be asked only now, with the focus on the master row. The answer is remembered per store
  // row and corrected at the next expanding, so a row that has gained details gets its button
  // back.
  if (OnDetailEmpty && OnDetailEmpty()) {
    m_noDetails.insert(sr);
    if (!m_opt.expandButtonsForEmptyDetails) collapseDetail();
  } else {
    m_noDetails.remove(sr);
  }
  // Also right after a collapse just above: expandedRow() is then -1 and the widget stays hidden.
  placeDetail();
}

void KvGridTableView::collapseDetail() {
  if (m_detailStoreRow < 0) return;
  m_detailStoreRow = -1;
  if (m_detail) m_detail->hide();
  viewport()->update();
}

void KvGridTableView::setDetailHeight(int height) {
  // Keeps the height between 40 and 2000 pixels; a drag down to 10 gives 40.
  m_detailHeight = std::clamp(height, 40, 2000);
  placeDetail();
  viewport()->update();
  emit columnsChanged();
}

// --- focus and selection ------------------------------------------------------------------

int KvGridTableView::focusedRow() const { return m_c->focusedRow(); }

void KvGridTableView::setFocusedCell(int row, int column) {
  // A column out of range leaves the focused column as it was, so passing -1 moves only the row.
  if (column >= 0 && column < m_c->columnCount()) m_focusedColumn = column;
  if (row != m_c->focusedRow()) m_c->setFocusedRow(row);
  scrollToRow(row);
  viewport()->update();
  updatePanels();
  // Sent from here as well because a move within the same row does not go through the controller's
  // focusedRowChanged.
  emit focusedCellChanged(row, m_focusedColumn);
}

bool KvGridTableView::isRowSelected(int row) const {
  const int sr = m_c->storeRow(row);
  // Rows without a record, such as group rows, have a negative store row and are never selected.
  return sr >= 0 && m_selected.contains(sr);
}

QList<int> KvGridTableView::selectedRows() const {
  QList<int> out;
  for (int r = 0; r < m_c->rowCount(); ++r)
    if (isRowSelected(r)) out << r;
  // With no selected row shown, the focused data row stands in, so copying and selectedRecordIds()
  // have something to work on. isRowSelected() still answers false for it.
  if (out.isEmpty() && focusedRow() >= 0 && focusedRow() < m_c->rowCount() && m_c->isDataRow(focusedRow())) out << focusedRow();
  return out;
}

std::vector<int> KvGridTableView::selectedStoreRows() const {
  std::vector<int> out;
  // Walks the data rows instead of the shown ones, so selected records inside collapsed groups are
  // included, which selectedRows() cannot do.
  for (int sr : m_c->dataRows())
    if (m_selected.contains(sr)) out.push_back(sr);
  if (out.empty() && m_c->storeRow(focusedRow()) >= 0) out.push_back(m_c->storeRow(focusedRow()));
  return out;
}

void KvGridTableView::selectRow(int row, bool on) {
  const int sr = m_c->storeRow(row);
  if (sr < 0) return;
  // Only selecting can be refused; taking a row out of the selection is not asked about.
  if (on && OnCanSelectRow && !OnCanSelectRow(row)) return;
  if (on) m_selected.insert(sr);
  else m_selected.remove(sr);
  viewport()->update();
  emit selectionChanged();
}

void KvGridTableView::selectAll() {
  // Every data row, also those inside collapsed groups and those the source
  // has not sent yet (Esc while they come leaves the selection as it was).
  if (!m_c->fetchAll()) return;
  for (int sr : m_c->dataRows()) {
    const int r = m_c->rowOfStoreRow(sr);
    // OnCanSelectRow takes a shown row, so a record inside a collapsed group cannot be asked about
    // and is selected directly.
    if (!OnCanSelectRow || r < 0 || OnCanSelectRow(r)) m_selected.insert(sr);
  }
  viewport()->update();
  emit selectionChanged();
}

void KvGridTableView::clearSelection() {
  // An empty selection sends no signal, so listeners are not called for nothing.
  if (m_selected.isEmpty()) return;
  m_selected.clear();
  viewport()->update();
  emit selectionChanged();
}

QList<QVariant> KvGridTableView::selectedRecordIds() const {
  QList<QVariant> out;
  for (int r : selectedRows()) out << m_c->recordId(r);
  return out;
}

// --- find panel ----------------------------------------------------------------------------

void KvGridTableView::showFindPanel() {
  if (m_findDisplay == KvGridFindPanelDisplay::Never) return;
  m_findPanel->show();
  updatePanels();
  m_findEdit->setFocus();
}

void KvGridTableView::hideFindPanel() {
  // Stopped first, so that no waiting search fires after the panel is closed.
  m_findTimer->stop();
  m_findEdit->clear();
  m_c->setFindText(QString());
  // A panel set to show permanently stays open; closing it only empties the search.
  if (m_findDisplay != KvGridFindPanelDisplay::Always) m_findPanel->hide();
  updatePanels();
  setFocus();
}

// Asks about the panel relative to the view, so the answer is right even while the window itself
// is not shown yet. The filter bar is tested the same way.
bool KvGridTableView::findPanelVisible() const { return m_findPanel->isVisibleTo(this); }

void KvGridTableView::setFindPanelDisplay(KvGridFindPanelDisplay d) {
  m_findDisplay = d;
  m_findPanel->setVisible(d == KvGridFindPanelDisplay::Always);
  updatePanels();
}

int KvGridTableView::findDelay() const { return m_findTimer->interval(); }
void KvGridTableView::setFindDelay(int ms) { m_findTimer->setInterval(ms); }

void KvGridTableView::applyFindText() {
  // When called before the delay is over, this keeps the timer from applying the same text a
  // second time.
  m_findTimer->stop();
  m_c->setFindText(m_findEdit->text().trimmed());
}

// --- filter ----------------------------------------------------------------------------------

bool KvGridTableView::filterBarVisible() const { return m_filterBar->isVisibleTo(this); }

void KvGridTableView::runFilterBuilder(int column) {
  // A column of 0 or more means a custom filter for that column, a negative one the general
  // builder. Each has its own hook, and a hook that is set replaces the dialog entirely.
  if (column >= 0 && OnCustomFilter) {
    OnCustomFilter(column);
    return;
  }
  if (column < 0 && OnFilterBuilder) {
    OnFilterBuilder();
    return;
  }
  auto* b = new KvGridFilterBuilder(m_c, this);
  // show() returns at once and no pointer is kept, so the dialog has to delete itself when closed.
  b->setAttribute(Qt::WA_DeleteOnClose);
  if (column >= 0) {
    KvGridFilterCondition c;
    c.fieldName = m_c->column(column)->fieldName;
    b->addCondition(c);
  }
  b->show();
}

void KvGridTableView::runFormatRulesManager() {
  auto* d = new KvGridFormatRulesDialog(this, this);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->show();
}
QString KvGridTableView::filterBarText() const { return m_filterLabel->text(); }

// --- navigator and copy ---------------------------------------------------------------------

QLabel* KvGridTableView::navigatorLabel() const { return m_navigator->info(); }

QString KvGridTableView::navigatorText() const {
  const int sr = m_c->storeRow(focusedRow());
  // The number is the place among the data rows, counted from 1. Group rows do not count, records
  // in collapsed groups do, and it stays 0 while the focus is on a row without a record.
  int index = 0;
  if (sr >= 0) {
    const auto& rows = m_c->dataRows();
    const auto it = std::find(rows.begin(), rows.end(), sr);
    if (it != rows.end()) index = static_cast<int>(it - rows.begin()) + 1;
  }
  // "+": the source holds more rows than fetched so far.
  return QStringLiteral("%1 z %2%3").arg(QString::number(index), QString::number(m_c->dataRowCount()),
                                         m_c->canFetchMore() ? QStringLiteral("+") : QString());
}

QString KvGridTableView::focusedCellText() const {
  const int r = focusedRow();
  if (r < 0 || m_focusedColumn < 0 || m_focusedColumn >= m_c->columnCount()) return {};
  // Group rows and group footers are handled before displayText(), as their text does not come
  // from a record's cell.
  if (m_c->isGroupRow(r)) return m_c->groupRowText(r);
  if (m_c->isGroupFooterRow(r)) return m_c->groupFooterText(r, m_focusedColumn);
  return m_c->displayText(r, m_focusedColumn);
}

QString KvGridTableView::selectedRowsText() const {
  QStringList lines;
  for (int r : selectedRows()) {
    QStringList cells;
    // Follows m_order, so the copied columns stand as on screen and hidden ones are left out.
    for (int c : m_order)
      if (m_c->column(c)->visible) cells << m_c->displayText(r, c);
    lines << cells.join(QLatin1Char('\t'));
  }
  return lines.join(QLatin1Char('\n'));
}

void KvGridTableView::setScrollBarStyle(KvGridScrollBarStyle style) {
  if (style == m_scrollBarStyle) return;
  m_scrollBarStyle = style;
  // Thin bars: a rounded handle, no arrow buttons.
  const auto thin = [](int px) {
    return QStringLiteral(
               "QScrollBar:vertical { width: %1px; margin: 0; background: transparent; }"
               "QScrollBar:horizontal { height: %1px; margin: 0; background: transparent; }"
               "QScrollBar::handle { background: palette(mid); border-radius: %2px; min-width: 20px; min-height: 20px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(QString::number(px), QString::number(px / 2));
  };
  QString sheet;
  // Touch gives 6 pixel bars with a corner radius of 3, Hybrid 10 pixels with 5. Default and
  // Classic set no sheet, which also removes one set earlier and brings back the platform's bars.
  if (style == KvGridScrollBarStyle::Touch) sheet = thin(6);
  else if (style == KvGridScrollBarStyle::Hybrid) sheet = thin(10);
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) bar->setStyleSheet(sheet);
  updateGeometry();
  // Bars of another thickness leave the viewport a different size, so the scroll ranges are worked
  // out again.
  updateScrollBars();
  viewport()->update();
}
