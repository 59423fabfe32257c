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

KvGridTableView::KvGridTableView(QWidget* parent) : QAbstractScrollArea(parent) {
  m_c = new KvGridDataController(this);
  m_model = new KvGridModel(m_c, this);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);

  connect(m_c, &KvGridDataController::rowsReset, this, &KvGridTableView::controllerReset);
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
    for (int i : m_order)
      if (i < m_c->columnCount()) order.push_back(i);
    for (int i = 0; i < m_c->columnCount(); ++i)
      if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
    m_order = order;
    updateScrollBars();
    viewport()->update();
  });
  connect(m_c, &KvGridDataController::focusedRowChanged, this, [this](int row) {
    if (m_detailStoreRow >= 0 && m_c->storeRow(row) != m_detailStoreRow) collapseDetail();
    scrollToRow(row);
    viewport()->update();
    updatePanels();
    emit focusedCellChanged(row, m_focusedColumn);
  });
  connect(m_c, &KvGridDataController::filterChanged, this, [this] { updatePanels(); });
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
  m_model->setEditable(o.editing || o.inserting || o.appending);
  m_c->setGroupFooters(o.groupFooters);
  updatePanels();
  updateScrollBars();
  viewport()->update();
}

void KvGridTableView::setFormatRules(std::vector<KvGridFormatRule> rules) {
  m_rules = std::move(rules);
  viewport()->update();
}

// --- columns ----------------------------------------------------------------------

void KvGridTableView::setColumnOrder(std::vector<int> order) {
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
  m_order.erase(it);
  toPosition = std::clamp(toPosition, 0, static_cast<int>(m_order.size()));
  m_order.insert(m_order.begin() + toPosition, column);
  viewport()->update();
  emit columnsChanged();
}

void KvGridTableView::setColumnWidth(int column, int width) {
  m_c->column(column)->width = std::max(8, width);
  updateScrollBars();
  viewport()->update();
  emit columnsChanged();
}

void KvGridTableView::setColumnVisible(int column, bool visible) {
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
  int w = QFontMetrics(bold).horizontalAdvance(m_c->column(column)->headerText()) + 24;
  int seen = 0;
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
    for (int c = 0; c < m_c->columnCount(); ++c) m_c->column(c)->width = bestFitWidth(c);
  }
  setBusy(false);
  updateScrollBars();
  viewport()->update();
  emit columnsChanged();
}

// --- geometry -------------------------------------------------------------------

int KvGridTableView::cellHeight() const {
  const int lines = m_opt.cellAutoHeight ? std::max(1, m_opt.cellTextMaxLineCount) : 1;
  return fontMetrics().height() * lines + 6;
}
int KvGridTableView::previewHeight() const {
  return m_opt.showPreview && previewColumnIndex() >= 0 ? fontMetrics().height() + 4 : 0;
}
int KvGridTableView::previewColumnIndex() const {
  if (m_opt.previewColumn.isEmpty()) return -1;
  KvGridColumn* c = m_c->columnByName(m_opt.previewColumn);
  return c ? m_c->indexOf(c) : -1;
}
int KvGridTableView::rowHeight() const { return cellHeight() + previewHeight(); }
int KvGridTableView::headerHeight() const {
  if (!m_opt.header) return 0;
  int lines = fontMetrics().height();
  if (m_opt.headerAutoHeight) {
    // Captions wrap at word boundaries within their columns; the header takes the tallest.
    for (const ColumnPlace& p : places()) {
      const QRect need = fontMetrics().boundingRect(QRect(0, 0, std::max(1, p.width - 20), 10000), Qt::TextWordWrap,
                                                    m_c->column(p.column)->headerText());
      lines = std::max(lines, need.height());
    }
  }
  return lines + 8;
}
int KvGridTableView::groupPanelHeight() const { return m_opt.groupByBox ? fontMetrics().height() + 14 : 0; }
bool KvGridTableView::footerVisible() const { return m_c->hasFooter(); }
int KvGridTableView::footerHeight() const { return footerVisible() ? fontMetrics().height() + 8 : 0; }
int KvGridTableView::indicatorWidth() const {
  return (m_opt.indicator ? (m_opt.multiSelect ? 22 : 12) : 0) + (m_detail ? 16 : 0);
}
int KvGridTableView::expandColumnLeft() const { return indicatorWidth() - 16; }
int KvGridTableView::newItemRowHeight() const { return m_opt.newItemRow ? cellHeight() : 0; }
QRect KvGridTableView::newItemRowRect() const {
  if (!m_opt.newItemRow) return {};
  return QRect(0, groupPanelHeight() + headerHeight(), viewport()->width(), newItemRowHeight());
}
int KvGridTableView::pinBandTop() const { return groupPanelHeight() + headerHeight() + newItemRowHeight(); }
int KvGridTableView::dataTop() const {
  return pinBandTop() + (m_c->rowPins().empty() ? 0 : static_cast<int>(pinnedRows(true).size()) * rowHeight());
}
int KvGridTableView::dataBottom() const {
  const int bottom = viewport()->height() - footerHeight();
  return m_c->rowPins().empty() ? bottom : bottom - static_cast<int>(pinnedRows(false).size()) * rowHeight();
}
int KvGridTableView::scrollX() const { return horizontalScrollBar()->value(); }
int KvGridTableView::firstVisibleRow() const { return rowAtScrollIndex(verticalScrollBar()->value()); }

// --- row pins ---------------------------------------------------------------------

QList<int> KvGridTableView::pinnedRows(bool top) const {
  QList<int> out;
  const auto want = top ? KvGridDataController::Pin::Top : KvGridDataController::Pin::Bottom;
  for (const auto& [storeRow, pin] : m_c->rowPins())
    if (pin == want)
      if (const int row = m_c->rowOfStoreRow(storeRow); row >= 0) out << row;
  return out;
}

bool KvGridTableView::isRowPinned(int row) const {
  return !m_c->rowPins().empty() && row >= 0 && m_c->rowPin(m_c->storeRow(row)) != KvGridDataController::Pin::None &&
         m_c->isDataRow(row);
}

int KvGridTableView::pinnedRowsBefore(int row) const {
  int n = 0;
  for (const auto& p : m_c->rowPins())
    if (const int r = m_c->rowOfStoreRow(p.first); r >= 0 && r < row) ++n;
  return n;
}

int KvGridTableView::scrollRowCount() const {
  return m_c->rowPins().empty() ? m_c->rowCount()
                                : m_c->rowCount() - static_cast<int>(pinnedRows(true).size() + pinnedRows(false).size());
}

int KvGridTableView::rowAtScrollIndex(int index) const {
  if (m_c->rowPins().empty()) return index;
  QList<int> pinned = pinnedRows(true) + pinnedRows(false);
  std::sort(pinned.begin(), pinned.end());
  int row = index;
  for (int p : pinned) {
    if (p > row) break;
    ++row;
  }
  return row;
}

int KvGridTableView::scrollIndexOf(int row) const {
  if (m_c->rowPins().empty()) return row;
  if (isRowPinned(row)) return -1;
  return row - pinnedRowsBefore(row);
}

bool KvGridTableView::rowInSight(int row) const {
  if (row < 0 || row >= m_c->rowCount()) return false;
  if (isRowPinned(row)) return true;
  const int first = verticalScrollBar()->value();
  const int index = scrollIndexOf(row);
  return index >= first && index < first + visibleRowCount() + 1;
}

int KvGridTableView::heldGroupRow() const {
  if (m_c->groupingColumns().isEmpty() || scrollRowCount() == 0) return -1;
  const int first = rowAtScrollIndex(verticalScrollBar()->value());
  if (first <= 0 || first >= m_c->rowCount() || m_c->isGroupRow(first)) return -1;
  // The group row the first shown row belongs to: a footer's own group, else
  // the nearest group row above.
  const int footerOf = m_c->groupOfFooterRow(first);
  for (int row = first - 1; row >= 0; --row)
    if (m_c->isGroupRow(row) && (footerOf < 0 || m_c->groupOfRow(row) == footerOf)) return row;
  return -1;
}

QRect KvGridTableView::pinButtonRect(int row) const {
  if (!m_opt.dataRowFixing || row < 0 || row != m_hotRow || !m_c->isDataRow(row) || !rowInSight(row)) return {};
  const int top = rowTop(row);
  return QRect(viewport()->width() - 20, top + (cellHeight() - 16) / 2, 16, 16);
}
int KvGridTableView::visibleRowCount() const { return std::max(1, (dataBottom() - dataTop()) / std::max(1, rowHeight())); }

std::vector<KvGridTableView::ColumnPlace> KvGridTableView::places() const {
  std::vector<ColumnPlace> out;
  int left = indicatorWidth();
  // The preview column shows in the preview line, not as a column.
  const int preview = m_opt.showPreview ? previewColumnIndex() : -1;
  for (int i : m_order) {
    const KvGridColumn* c = m_c->column(i);
    if (i == preview || !c->visible || (c->fixedKind != KvGridFixedKind::Left && c->fixedKind != KvGridFixedKind::LeftDynamic)) continue;
    out.push_back({i, left, c->width, true});
    left += c->width;
  }
  int rightWidth = 0;
  for (int i : m_order) {
    const KvGridColumn* c = m_c->column(i);
    if (i != preview && c->visible && c->fixedKind == KvGridFixedKind::Right) rightWidth += c->width;
  }
  // With auto width the scrolling columns share what the pinned ones leave,
  // in the proportions of their widths; the last takes the rest of the pixels.
  int scrollingWidth = 0;
  std::vector<int> scrolling;
  for (int i : m_order) {
    const KvGridColumn* c = m_c->column(i);
    if (i == preview || !c->visible || c->fixedKind != KvGridFixedKind::None) continue;
    scrolling.push_back(i);
    scrollingWidth += c->width;
  }
  const int room = viewport()->width() - left - rightWidth;
  const bool fit = m_opt.columnAutoWidth && scrollingWidth > 0 && room > 0;
  int x = left - (fit ? 0 : scrollX());
  int used = 0;
  for (size_t k = 0; k < scrolling.size(); ++k) {
    const KvGridColumn* c = m_c->column(scrolling[k]);
    int w = c->width;
    if (fit) {
      w = k + 1 == scrolling.size() ? room - used
                                    : static_cast<int>(static_cast<qint64>(c->width) * room / scrollingWidth);
      used += w;
    }
    out.push_back({scrolling[k], x, w, false});
    x += w;
  }
  int rx = viewport()->width() - rightWidth;
  for (int i : m_order) {
    const KvGridColumn* c = m_c->column(i);
    if (i == preview || !c->visible || c->fixedKind != KvGridFixedKind::Right) continue;
    out.push_back({i, rx, c->width, true});
    rx += c->width;
  }
  return out;
}

QRect KvGridTableView::headerRect(int column) const {
  for (const ColumnPlace& p : places())
    if (p.column == column) return QRect(p.x, groupPanelHeight(), p.width, headerHeight());
  return {};
}

int KvGridTableView::rowTop(int row) const {
  if (isRowPinned(row)) {
    const QList<int> top = pinnedRows(true);
    if (const qsizetype k = top.indexOf(row); k >= 0) return pinBandTop() + static_cast<int>(k) * rowHeight();
    return dataBottom() + static_cast<int>(pinnedRows(false).indexOf(row)) * rowHeight();
  }
  const int first = verticalScrollBar()->value();
  const int index = scrollIndexOf(row);
  if (index < first) return INT_MIN;
  int y = dataTop() + (index - first) * rowHeight();
  const int open = expandedRow();
  if (open >= 0 && !isRowPinned(open) && scrollIndexOf(open) >= first && open < row) y += m_detailHeight;
  return y;
}

QRect KvGridTableView::cellRect(int row, int column) const {
  if (!rowInSight(row)) return {};
  const int y = rowTop(row);
  if (m_c->isGroupRow(row)) return QRect(indicatorWidth(), y, viewport()->width() - indicatorWidth(), rowHeight());
  for (const ColumnPlace& p : places())
    if (p.column == column) return QRect(p.x, y, p.width, cellHeight());
  return {};
}

QRect KvGridTableView::footerRect(int column) const {
  if (!footerVisible()) return {};
  for (const ColumnPlace& p : places())
    if (p.column == column) return QRect(p.x, dataBottom(), p.width, footerHeight());
  return {};
}

int KvGridTableView::rowAt(const QPoint& pt) const {
  if (!m_c->rowPins().empty()) {
    // The bands of pinned rows lie over the scrolling rows.
    if (pt.y() >= pinBandTop() && pt.y() < dataTop()) return pinnedRows(true).value((pt.y() - pinBandTop()) / rowHeight(), -1);
    const QList<int> bottom = pinnedRows(false);
    if (pt.y() >= dataBottom() && pt.y() < dataBottom() + static_cast<int>(bottom.size()) * rowHeight())
      return bottom.value((pt.y() - dataBottom()) / rowHeight(), -1);
  }
  if (pt.y() < dataTop() || pt.y() >= dataBottom()) return -1;
  if (pt.y() < dataTop() + rowHeight())
    if (const int held = heldGroupRow(); held >= 0) return held;
  if (detailRect().contains(pt)) return -1;
  int y = pt.y();
  const int open = expandedRow();
  if (open >= 0 && rowInSight(open) && !isRowPinned(open) && y >= rowTop(open) + rowHeight() + m_detailHeight)
    y -= m_detailHeight;
  const int index = verticalScrollBar()->value() + (y - dataTop()) / rowHeight();
  return index < scrollRowCount() ? rowAtScrollIndex(index) : -1;
}

int KvGridTableView::columnAt(const QPoint& pt) const {
  const auto pl = places();
  for (auto it = pl.rbegin(); it != pl.rend(); ++it)  // pinned columns lie on top
    if (pt.x() >= it->x && pt.x() < it->x + it->width && (it->fixed || pt.x() >= indicatorWidth())) return it->column;
  return -1;
}

void KvGridTableView::scrollToRow(int row) {
  const int index = row < 0 ? -1 : scrollIndexOf(row);
  if (index < 0) return;  // none, or pinned (always in sight)
  QScrollBar* v = verticalScrollBar();
  const int n = visibleRowCount();
  if (index < v->value()) v->setValue(index);
  else if (index >= v->value() + n) v->setValue(index - n + 1);
}

void KvGridTableView::updateScrollBars() {
  const int n = visibleRowCount();
  verticalScrollBar()->setRange(0, std::max(0, scrollRowCount() - n));
  verticalScrollBar()->setPageStep(n);
  int fixed = indicatorWidth(), scrolling = 0;
  for (int i : m_order) {
    const KvGridColumn* c = m_c->column(i);
    if (!c->visible) continue;
    (c->fixedKind == KvGridFixedKind::None ? scrolling : fixed) += c->width;
  }
  // Columns fitted to the width never scroll.
  const int beyond = m_opt.columnAutoWidth ? 0 : scrolling - std::max(0, viewport()->width() - fixed);
  horizontalScrollBar()->setRange(0, std::max(0, beyond));
  horizontalScrollBar()->setPageStep(std::max(1, viewport()->width() - fixed));
}

void KvGridTableView::updatePanels() {
  const int findH = m_findPanel->isVisibleTo(this) ? m_findPanel->sizeHint().height() : 0;
  const bool filtered = !m_c->filter().isEmpty();
  m_filterBar->setVisible(filtered);
  if (filtered) {
    m_filterLabel->setText(m_c->filter().displayText());
    const QSignalBlocker b(m_filterSwitch);
    m_filterSwitch->setChecked(m_c->filterActive());
  }
  const int barH = filtered ? m_filterBar->sizeHint().height() : 0;
  m_navigator->setVisible(m_opt.navigator);
  m_navigator->updateState();
  const int navH = m_opt.navigator ? m_navigator->sizeHint().height() : 0;
  setViewportMargins(0, findH, 0, barH + navH);
  const QRect cr = contentsRect();
  m_findPanel->setGeometry(cr.left(), cr.top(), cr.width(), findH);
  const int hsb = horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0;
  m_filterBar->setGeometry(cr.left(), cr.bottom() + 1 - barH - navH, cr.width(), barH);
  m_navigator->setGeometry(cr.left(), cr.bottom() + 1 - navH, cr.width(), navH);
  (void)hsb;
}

void KvGridTableView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  updatePanels();
  updateScrollBars();
  placeDetail();
}

void KvGridTableView::scrollContentsBy(int, int) {
  // Near the end of what is loaded, grid mode fetches the next rows.
  if (verticalScrollBar()->value() + 2 * visibleRowCount() >= scrollRowCount() && m_c->canFetchMore()) m_c->fetchMore();
  if (m_editor) cancelEditing();
  placeDetail();
  viewport()->update();
}

void KvGridTableView::controllerReset() {
  m_selected.intersect(QSet<int>(m_c->dataRows().begin(), m_c->dataRows().end()));
  updateScrollBars();
  updatePanels();
  viewport()->update();
}

// --- painting ---------------------------------------------------------------------

KvGridStyle KvGridTableView::cellStyle(int row, int column) const {
  // The view's content, its even or odd rows, then the column's own content
  // style; conditional formatting on top.
  KvGridStyle s = m_styles.content.merged((row % 2 == 0) ? m_styles.contentEven : m_styles.contentOdd);
  if (column >= 0 && column < m_c->columnCount()) s = s.merged(m_c->column(column)->contentStyle);
  if (OnGetContentStyle) OnGetContentStyle(row, column, s);
  for (const KvGridFormatRule& r : m_rules) {
    const KvGridColumn* col = m_c->columnByName(r.columnName);
    if (!col) continue;
    const int ci = m_c->indexOf(col);
    if (!r.wholeRow && ci != column) continue;
    if (!ruleMatches(r, row, ci)) continue;
    if (r.style.color) s.color = r.style.color;
    if (r.style.textColor) s.textColor = r.style.textColor;
    if (r.style.bold) s.bold = r.style.bold;
  }
  return s;
}

bool KvGridTableView::ruleMatches(const KvGridFormatRule& r, int row, int column) const {
  const QVariant v = m_c->value(row, column);
  switch (r.kind) {
    case KvGridFormatRule::Kind::Blank: return kvIsNull(v) || (kvVarIsStr(v) && v.toString().isEmpty());
    case KvGridFormatRule::Kind::NonBlank: return !(kvIsNull(v) || (kvVarIsStr(v) && v.toString().isEmpty()));
    case KvGridFormatRule::Kind::Value:
    case KvGridFormatRule::Kind::Range: {
      if (kvIsNull(v)) return false;
      // A rule's value typed as text compares as the cell's kind (variant rules);
      // one that does not convert matches nothing.
      auto cmp = [&](const QVariant& b) -> std::optional<int> {
        try {
          return static_cast<int>(kvVarCompare(v, b));
        } catch (...) {
          return std::nullopt;
        }
      };
      if (r.kind == KvGridFormatRule::Kind::Value) return cmp(r.value) == 0;
      const auto lo = cmp(r.value), hi = cmp(r.value2);
      return lo && hi && *lo >= 0 && *hi <= 0;
    }
    case KvGridFormatRule::Kind::Expression: {
      KvDataSet* ds = m_c->dataSet();
      if (!ds) return false;
      try {
        const auto e = kvCompileDataSetExpr(*ds, r.expression, {});
        return e->test(m_c->storeRow(row)) == std::optional<bool>(true);
      } catch (...) {
        return false;
      }
    }
  }
  return false;
}

void KvGridTableView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const QPalette& pal = palette();
  p.fillRect(viewport()->rect(), pal.base());
  m_paintedRows = 0;
  if (m_opt.groupByBox) paintGroupPanel(p, QRect(0, 0, viewport()->width(), groupPanelHeight()));
  const auto pl = places();
  // rows
  const int first = verticalScrollBar()->value();
  const int n = visibleRowCount() + 1;
  const int rh = rowHeight();
  const int scrolling = scrollRowCount();
  p.save();
  p.setClipRect(QRect(0, dataTop(), viewport()->width(), dataBottom() - dataTop()));
  const int open = expandedRow();
  for (int i = 0; i < n; ++i) {
    if (first + i >= scrolling) break;
    const int row = rowAtScrollIndex(first + i);
    const int top = rowTop(row);
    if (top >= dataBottom()) break;
    const QRect r(0, top, viewport()->width(), rh);
    paintRow(p, row, r);
    ++m_paintedRows;
  }
  // The group row of the first rows stays in sight over them.
  if (const int held = heldGroupRow(); held >= 0) paintGroupRow(p, held, QRect(0, dataTop(), viewport()->width(), rh));
  p.restore();
  // The pinned rows in their bands, with a line towards the scrolling rows.
  if (!m_c->rowPins().empty()) {
    for (const bool top : {true, false}) {
      const QList<int> rows = pinnedRows(top);
      for (int row : rows) {
        paintRow(p, row, QRect(0, rowTop(row), viewport()->width(), rh));
        ++m_paintedRows;
      }
      if (!rows.isEmpty()) {
        p.setPen(QPen(palette().dark().color(), 2));
        const int y = top ? dataTop() - 1 : dataBottom();
        p.drawLine(0, y, viewport()->width(), y);
      }
    }
  }
  const QRect pin = pinButtonRect(m_hotRow);
  if (pin.isValid()) {
    // A pin: its head and its point.
    p.fillRect(pin, palette().button());
    p.setPen(palette().buttonText().color());
    p.drawRect(pin.adjusted(0, 0, -1, -1));
    p.setBrush(palette().buttonText());
    p.drawEllipse(QRect(pin.center().x() - 3, pin.top() + 3, 6, 6));
    p.setBrush(Qt::NoBrush);
    p.drawLine(pin.center().x(), pin.top() + 9, pin.center().x(), pin.bottom() - 2);
  }
  if (m_detail) {
    const QRect dr = detailRect();
    const bool shown = open >= 0 && dr.isValid();
    if (shown) p.fillRect(QRect(0, dr.top(), dr.left(), dr.height()), palette().window());
    // The widget follows after this paint (see placeDetail).
    if ((shown && (m_detail->geometry() != dr || !m_detail->isVisible())) || (!shown && m_detail->isVisible())) {
      if (!m_detailPlacePending) {
        m_detailPlacePending = true;
        QTimer::singleShot(0, this, [this] { placeDetail(); });
      }
    }
  }
  if (m_opt.header) {
    p.fillRect(QRect(0, groupPanelHeight(), viewport()->width(), headerHeight()), pal.button());
    for (const ColumnPlace& c : pl) paintHeader(p, c.column, QRect(c.x, groupPanelHeight(), c.width, headerHeight()));
  }
  if (m_opt.newItemRow) {
    const QRect nr = newItemRowRect();
    p.fillRect(nr, pal.base());
    p.setPen(pal.mid().color());
    p.drawLine(nr.bottomLeft(), nr.bottomRight());
    QFont f = font();
    f.setItalic(true);
    p.setFont(f);
    p.setPen(pal.placeholderText().color());
    p.drawText(nr.adjusted(indicatorWidth() + 4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Kliknij tutaj, aby dodać nowy wiersz"));
    p.setFont(font());
  }
  if (footerVisible()) paintFooter(p, QRect(0, dataBottom(), viewport()->width(), footerHeight()));
  if (m_busy) {
    p.fillRect(viewport()->rect(), QColor(255, 255, 255, 160));
    p.setPen(pal.text().color());
    p.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("Proszę czekać..."));
  }
}

void KvGridTableView::paintHeader(QPainter& p, int column, const QRect& r) {
  const KvGridColumn* c = m_c->column(column);
  // The column's header style over the view's.
  const KvGridStyle hs = m_styles.header.merged(c->headerStyle);
  if (hs.color) p.fillRect(r, *hs.color);
  p.setPen(palette().mid().color());
  p.drawRect(r.adjusted(0, 0, -1, -1));
  const QFont f = hs.fontOver(font());
  p.setFont(f);
  p.setPen(hs.textColor.value_or(palette().buttonText().color()));
  QRect tr = r.adjusted(4, 0, -16, 0);
  if (m_opt.headerAutoHeight) {
    p.drawText(tr.adjusted(0, 4, 0, -4), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, c->headerText());
  } else {
    const QString text = QFontMetrics(f).elidedText(c->headerText(), Qt::ElideRight, tr.width());
    p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft, text);
  }
  if (c->sortOrder != KvGridSortOrder::None) {
    const QPoint mid(r.right() - 10, r.center().y());
    QPolygon tri;
    if (c->sortOrder == KvGridSortOrder::Ascending) tri << mid + QPoint(-3, 2) << mid + QPoint(3, 2) << mid + QPoint(0, -2);
    else tri << mid + QPoint(-3, -2) << mid + QPoint(3, -2) << mid + QPoint(0, 2);
    p.setBrush(palette().buttonText());
    p.drawPolygon(tri);
    p.setBrush(Qt::NoBrush);
  }
  if (c->canFilter && m_c->filter().hasColumnFilter(c->fieldName)) {
    p.setPen(Qt::blue);
    p.drawText(QRect(r.right() - 16, r.top(), 8, r.height()), Qt::AlignCenter, QStringLiteral("▾"));
  }
  p.setFont(font());
}

void KvGridTableView::paintRow(QPainter& p, int row, const QRect& r) {
  if (m_c->isGroupRow(row)) {
    paintGroupRow(p, row, r);
    return;
  }
  if (m_c->isGroupFooterRow(row)) {
    paintGroupFooterRow(p, row, r);
    return;
  }
  if (m_opt.indicator) {
    const QRect ir(0, r.top(), indicatorWidth(), r.height());
    p.fillRect(ir, m_styles.indicator.color.value_or(palette().button().color()));
    if (m_opt.multiSelect) {
      QStyleOptionButton o;
      o.rect = QRect(ir.left() + 3, ir.top() + (ir.height() - 14) / 2, 14, 14);
      o.state = QStyle::State_Enabled | (isRowSelected(row) ? QStyle::State_On : QStyle::State_Off);
      style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &o, &p, this);
    } else if (row == focusedRow()) {
      p.setPen(palette().buttonText().color());
      p.drawText(ir, Qt::AlignCenter, QStringLiteral("▸"));
    }
  }
  const int preview = previewColumnIndex();
  const int cellsHeight = r.height() - previewHeight();
  for (const ColumnPlace& c : places())
    if (c.column != preview) paintCell(p, row, c.column, QRect(c.x, r.top(), c.width, cellsHeight));
  if (previewHeight() > 0) {
    // The preview line spans the row under its cells.
    const QRect pr(indicatorWidth(), r.top() + cellsHeight, viewport()->width() - indicatorWidth(), previewHeight());
    p.fillRect(pr, m_styles.preview.color.value_or(palette().base().color()));
    p.setPen(m_styles.preview.textColor.value_or(palette().placeholderText().color()));
    const QString text = m_c->displayText(row, preview);
    p.drawText(pr.adjusted(12, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text, Qt::ElideRight, pr.width() - 15));
    if (m_opt.gridLines != KvGridLines::None && m_opt.gridLines != KvGridLines::Vertical) {
      p.setPen(palette().midlight().color());
      p.drawLine(pr.bottomLeft(), pr.bottomRight());
    }
  }
  if (m_detail) {
    const QRect er(expandColumnLeft(), r.top(), 16, r.height());
    p.fillRect(er, palette().base());
    if (rowHasExpandButton(row)) {
      const QRect box(er.left() + 3, er.top() + (er.height() - 9) / 2, 9, 9);
      p.setPen(palette().text().color());
      p.drawRect(box);
      p.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
      if (row != expandedRow()) p.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
    }
  }
}

void KvGridTableView::paintCell(QPainter& p, int row, int column, const QRect& r) {
  const KvGridStyle st = cellStyle(row, column);
  const bool focused = row == focusedRow();
  const bool selected = isRowSelected(row) && (!m_opt.cellSelect || column == m_focusedColumn || m_opt.multiSelect);
  QColor bg = st.color.value_or(palette().base().color());
  QColor fg = st.textColor.value_or(palette().text().color());
  if (m_opt.hotTrack && row == m_hotRow) bg = bg.darker(105);
  // Without inverting, the focused record keeps its colours and shows a focus frame.
  const bool highlighted =
      (selected || (focused && m_opt.invertSelect && (!m_opt.cellSelect || column == m_focusedColumn))) &&
      !(m_opt.hideSelection && !hasFocus());
  if (highlighted) {
    const KvGridStyle& sel = hasFocus() ? m_styles.selection : m_styles.inactive;
    bg = sel.color.value_or(hasFocus() ? palette().highlight().color() : palette().mid().color());
    // A style that sets only the background keeps the normal text colour.
    fg = sel.textColor.value_or(sel.color ? palette().text().color() : palette().highlightedText().color());
  }
  if (m_c->findMode() == KvGridFindMode::Highlight && m_c->rowMatchesFind(row))
    bg = m_styles.findHighlight.color.value_or(QColor(255, 240, 150));
  p.fillRect(r, bg);
  const KvGridColumn* mergeCol = m_c->column(column);
  // A merged column shows a run of equal values once, on the run's first row
  // in sight, without lines between the run's cells.
  const bool pinned = isRowPinned(row);
  const bool continuesRun = mergeCol->mergeCells && !pinned && row > firstVisibleRow() && mergedWithPrevious(row, column);
  const bool runGoesOn =
      mergeCol->mergeCells && !pinned && row + 1 < m_c->rowCount() && mergedWithPrevious(row + 1, column);
  const QString text = continuesRun ? QString() : m_c->displayText(row, column);
  QFont f = st.fontOver(font());
  p.setFont(f);
  p.setPen(fg);
  const QModelIndex idx = m_model->index(row, column);
  const int align = m_model->data(idx, Qt::TextAlignmentRole).toInt();
  QRect tr = r.adjusted(3, 0, -3, 0);
  const QString err = cellErrorText(row, column);
  if (!err.isEmpty()) {
    const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    icon.paint(&p, QRect(tr.left(), r.top() + (r.height() - 12) / 2, 12, 12));
    tr.setLeft(tr.left() + 14);
  }
  const KvGridColumn* col = m_c->column(column);
  if (const KvGridEditProperties* kind = kvCellPainter(col)) {
    // The column's editor kind paints the value (a check, a bar, a picture).
    if (!continuesRun)
      kind->paintValue(p, tr, m_c->value(row, column), KvGridEditProperties::cellPalette(palette(), fg, bg), highlighted);
  } else {
    if (col->properties && col->properties->isHyperlink()) {
      f.setUnderline(true);
      p.setFont(f);
      p.setPen(QColor(0, 0, 200));
    }
    // A text too long for its cell ends in an ellipsis when asked, else it is cut.
    const QString shown = m_opt.cellEndEllipsis ? QFontMetrics(f).elidedText(text, Qt::ElideRight, tr.width()) : text;
    p.drawText(tr, align, shown);
    if (!m_incSearch.isEmpty() && focused && column == m_focusedColumn) {
      const int w = QFontMetrics(f).horizontalAdvance(text.left(m_incSearch.size()));
      p.fillRect(QRect(tr.left(), r.top() + 2, w, r.height() - 4), m_styles.incSearch.color.value_or(QColor(0, 0, 0, 60)));
    }
  }
  p.setFont(font());
  if (m_opt.gridLines != KvGridLines::None) {
    p.setPen(palette().midlight().color());
    if (m_opt.gridLines != KvGridLines::Horizontal) p.drawLine(r.topRight(), r.bottomRight());
    if (m_opt.gridLines != KvGridLines::Vertical && !runGoesOn) p.drawLine(r.bottomLeft(), r.bottomRight());
  }
  if (focused && column == m_focusedColumn && (m_opt.cellSelect || !m_opt.invertSelect)) {
    p.setPen(QPen(palette().text().color(), 1, Qt::DotLine));
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
}

QString KvGridTableView::cellErrorText(int row, int column) const {
  if (row < 0 || row >= m_c->rowCount() || !m_c->isDataRow(row) || column < 0 || column >= m_c->columnCount()) return {};
  if (OnValidateDrawValue)
    if (QString err = OnValidateDrawValue(row, column); !err.isEmpty()) return err;
  return m_model->cellError(row, column);
}

bool KvGridTableView::mergedWithPrevious(int row, int column) const {
  if (row <= 0 || !m_c->isDataRow(row) || !m_c->isDataRow(row - 1)) return false;
  if (m_c->isNull(row, column) != m_c->isNull(row - 1, column)) return false;
  return m_c->displayText(row, column) == m_c->displayText(row - 1, column);
}

void KvGridTableView::paintGroupRow(QPainter& p, int row, const QRect& r) {
  const int g = m_c->groupOfRow(row);
  const auto& gr = m_c->group(g);
  const int indent = indicatorWidth() + gr.level * 16;
  QColor bg = m_styles.group.color.value_or(palette().window().color());
  if (row == focusedRow()) bg = palette().highlight().color();
  p.fillRect(r, bg);
  p.setPen(row == focusedRow() ? palette().highlightedText().color() : palette().windowText().color());
  const QRect box(indent + 3, r.top() + (r.height() - 9) / 2, 9, 9);
  p.drawRect(box);
  p.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
  if (!gr.expanded) p.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
  p.drawText(r.adjusted(indent + 18, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, m_c->groupRowText(row));
  p.setPen(palette().midlight().color());
  p.drawLine(r.bottomLeft(), r.bottomRight());
}

void KvGridTableView::paintGroupFooterRow(QPainter& p, int row, const QRect& r) {
  // Indented to its group's level; each summary under its column, as the footer shows it.
  const int indent = indicatorWidth() + m_c->rowLevel(row) * 16;
  p.fillRect(r, palette().base());
  p.fillRect(r.adjusted(indent, 0, 0, 0), m_styles.footer.color.value_or(palette().button().color()));
  p.setPen(palette().buttonText().color());
  for (const ColumnPlace& c : places()) {
    const QRect cr(c.x, r.top(), c.width, r.height());
    p.drawText(cr.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight, m_c->groupFooterText(row, c.column));
  }
  p.setPen(palette().midlight().color());
  p.drawLine(r.bottomLeft(), r.bottomRight());
}

void KvGridTableView::paintFooter(QPainter& p, const QRect& r) {
  p.fillRect(r, m_styles.footer.color.value_or(palette().button().color()));
  p.setPen(palette().buttonText().color());
  for (const ColumnPlace& c : places()) {
    const QRect cr(c.x, r.top(), c.width, r.height());
    p.drawText(cr.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight, m_c->footerText(c.column));
  }
}

void KvGridTableView::paintGroupPanel(QPainter& p, const QRect& r) {
  p.fillRect(r, palette().dark());
  const auto cols = m_c->groupingColumns();
  p.setPen(palette().brightText().color());
  if (cols.isEmpty()) {
    p.drawText(r.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Przeciągnij tutaj nagłówek kolumny, aby grupować według tej kolumny"));
    return;
  }
  int x = r.left() + 6;
  for (KvGridColumn* c : cols) {
    const int w = fontMetrics().horizontalAdvance(c->headerText()) + 12;
    const QRect b(x, r.top() + 3, w, r.height() - 6);
    p.fillRect(b, palette().button());
    p.setPen(palette().buttonText().color());
    p.drawRect(b.adjusted(0, 0, -1, -1));
    p.drawText(b, Qt::AlignCenter, c->headerText());
    x += w + 8;
  }
}

bool KvGridTableView::viewportEvent(QEvent* e) {
  if (e->type() == QEvent::Leave && m_hotRow >= 0) {
    m_hotRow = -1;
    viewport()->update();
  }
  if (e->type() == QEvent::ToolTip) {
    // A header shows its column's hint.
    auto* he = static_cast<QHelpEvent*>(e);
    const int column = columnAt(he->pos());
    if (column >= 0 && headerRect(column).contains(he->pos()) && !m_c->column(column)->headerHint.isEmpty()) {
      QToolTip::showText(he->globalPos(), m_c->column(column)->headerHint, viewport());
      return true;
    }
    // A cell with an error icon tells why.
    const int row = rowAt(he->pos());
    if (row >= 0 && column >= 0)
      if (const QString err = cellErrorText(row, column); !err.isEmpty()) {
        QToolTip::showText(he->globalPos(), err, viewport());
        return true;
      }
  }
  return QAbstractScrollArea::viewportEvent(e);
}

void KvGridTableView::setBusy(bool busy) {
  if (busy == m_busy) return;
  m_busy = busy;
  // Painted at once: the long work that follows holds the event loop.
  if (isVisible()) viewport()->repaint();
}

// --- detail area -----------------------------------------------------------------------------

void KvGridTableView::setDetailWidget(QWidget* widget) {
  if (m_detail == widget) return;
  if (m_detail) m_detail->hide();
  m_detail = widget;
  if (widget) {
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
  if (expandedRow() >= 0 && dr.isValid()) {
    if (m_detail->geometry() != dr) m_detail->setGeometry(dr);
    if (!m_detail->isVisible()) m_detail->show();
  } else if (m_detail->isVisible()) {
    m_detail->hide();
  }
}

int KvGridTableView::expandedRow() const { return m_detailStoreRow < 0 ? -1 : m_c->rowOfStoreRow(m_detailStoreRow); }

bool KvGridTableView::rowHasExpandButton(int row) const {
  const int sr = m_c->storeRow(row);
  if (!m_detail || sr < 0) return false;
  return m_opt.expandButtonsForEmptyDetails || !m_noDetails.contains(sr);
}

QRect KvGridTableView::expandButtonRect(int row) const {
  if (!m_detail) return {};
  // The button belongs to the row, whichever columns are shown or hidden.
  if (!rowInSight(row)) return {};
  return QRect(expandColumnLeft(), rowTop(row), 16, cellHeight());
}

QRect KvGridTableView::detailRect() const {
  const int open = expandedRow();
  // A pinned row's details do not open between the bands.
  if (!m_detail || !rowInSight(open) || isRowPinned(open)) return {};
  const int top = rowTop(open) + rowHeight();
  if (top >= dataBottom()) return {};
  return QRect(expandColumnLeft() + 16, top, viewport()->width() - expandColumnLeft() - 16, m_detailHeight);
}

void KvGridTableView::expandDetail(int row) {
  const int sr = m_c->storeRow(row);
  if (!m_detail || sr < 0) return;
  // The master's record becomes current first: the detail provider follows it.
  m_detailStoreRow = -1;
  setFocusedCell(row, m_focusedColumn);
  m_detailStoreRow = sr;
  scrollToRow(row);
  viewport()->update();
  if (OnDetailEmpty && OnDetailEmpty()) {
    m_noDetails.insert(sr);
    if (!m_opt.expandButtonsForEmptyDetails) collapseDetail();
  } else {
    m_noDetails.remove(sr);
  }
  placeDetail();
}

void KvGridTableView::collapseDetail() {
  if (m_detailStoreRow < 0) return;
  m_detailStoreRow = -1;
  if (m_detail) m_detail->hide();
  viewport()->update();
}

void KvGridTableView::setDetailHeight(int height) {
  m_detailHeight = std::clamp(height, 40, 2000);
  placeDetail();
  viewport()->update();
  emit columnsChanged();
}

// --- focus and selection ------------------------------------------------------------------

int KvGridTableView::focusedRow() const { return m_c->focusedRow(); }

void KvGridTableView::setFocusedCell(int row, int column) {
  if (column >= 0 && column < m_c->columnCount()) m_focusedColumn = column;
  if (row != m_c->focusedRow()) m_c->setFocusedRow(row);
  scrollToRow(row);
  viewport()->update();
  updatePanels();
  emit focusedCellChanged(row, m_focusedColumn);
}

bool KvGridTableView::isRowSelected(int row) const {
  const int sr = m_c->storeRow(row);
  return sr >= 0 && m_selected.contains(sr);
}

QList<int> KvGridTableView::selectedRows() const {
  QList<int> out;
  for (int r = 0; r < m_c->rowCount(); ++r)
    if (isRowSelected(r)) out << r;
  if (out.isEmpty() && focusedRow() >= 0 && focusedRow() < m_c->rowCount() && m_c->isDataRow(focusedRow())) out << focusedRow();
  return out;
}

std::vector<int> KvGridTableView::selectedStoreRows() const {
  std::vector<int> out;
  for (int sr : m_c->dataRows())
    if (m_selected.contains(sr)) out.push_back(sr);
  if (out.empty() && m_c->storeRow(focusedRow()) >= 0) out.push_back(m_c->storeRow(focusedRow()));
  return out;
}

void KvGridTableView::selectRow(int row, bool on) {
  const int sr = m_c->storeRow(row);
  if (sr < 0) return;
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
    if (!OnCanSelectRow || r < 0 || OnCanSelectRow(r)) m_selected.insert(sr);
  }
  viewport()->update();
  emit selectionChanged();
}

void KvGridTableView::clearSelection() {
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
  m_findTimer->stop();
  m_findEdit->clear();
  m_c->setFindText(QString());
  if (m_findDisplay != KvGridFindPanelDisplay::Always) m_findPanel->hide();
  updatePanels();
  setFocus();
}

bool KvGridTableView::findPanelVisible() const { return m_findPanel->isVisibleTo(this); }

void KvGridTableView::setFindPanelDisplay(KvGridFindPanelDisplay d) {
  m_findDisplay = d;
  m_findPanel->setVisible(d == KvGridFindPanelDisplay::Always);
  updatePanels();
}

int KvGridTableView::findDelay() const { return m_findTimer->interval(); }
void KvGridTableView::setFindDelay(int ms) { m_findTimer->setInterval(ms); }

void KvGridTableView::applyFindText() {
  m_findTimer->stop();
  m_c->setFindText(m_findEdit->text().trimmed());
}

// --- filter ----------------------------------------------------------------------------------

bool KvGridTableView::filterBarVisible() const { return m_filterBar->isVisibleTo(this); }

void KvGridTableView::runFilterBuilder(int column) {
  if (column >= 0 && OnCustomFilter) {
    OnCustomFilter(column);
    return;
  }
  if (column < 0 && OnFilterBuilder) {
    OnFilterBuilder();
    return;
  }
  auto* b = new KvGridFilterBuilder(m_c, this);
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
  if (m_c->isGroupRow(r)) return m_c->groupRowText(r);
  if (m_c->isGroupFooterRow(r)) return m_c->groupFooterText(r, m_focusedColumn);
  return m_c->displayText(r, m_focusedColumn);
}

QString KvGridTableView::selectedRowsText() const {
  QStringList lines;
  for (int r : selectedRows()) {
    QStringList cells;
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
  if (style == KvGridScrollBarStyle::Touch) sheet = thin(6);
  else if (style == KvGridScrollBarStyle::Hybrid) sheet = thin(10);
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) bar->setStyleSheet(sheet);
  updateGeometry();
  updateScrollBars();
  viewport()->update();
}
