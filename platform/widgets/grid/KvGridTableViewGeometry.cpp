// Geometry and hit tests of the table view: heights, column places, the
// rows in sight and under a point, pinned bands, scrolling.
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

// --- geometry -------------------------------------------------------------------

int KvGridTableView::cellHeight() const {
  // Without cellAutoHeight a cell holds one line; a line limit of zero or less also counts as one.
  // With a font height of 16 and a limit of 3 the cell is 16 * 3 + 6 = 54 pixels high.
  const int lines = m_opt.cellAutoHeight ? std::max(1, m_opt.cellTextMaxLineCount) : 1;
  return fontMetrics().height() * lines + 6;
}
int KvGridTableView::previewHeight() const {
  return m_opt.showPreview && previewColumnIndex() >= 0 ? fontMetrics().height() + 4 : 0;
}
int KvGridTableView::previewColumnIndex() const {
  // Gives -1 both for an empty name and for a name that no column has, so callers need a single
  // test.
  if (m_opt.previewColumn.isEmpty()) return -1;
  KvGridColumn* c = m_c->columnByName(m_opt.previewColumn);
  return c ? m_c->indexOf(c) : -1;
}
// All rows share this one height, group rows included. rowTop multiplies by it and rowAt divides
// by it, so a row of its own height would break both.
int KvGridTableView::rowHeight() const { return cellHeight() + previewHeight(); }
int KvGridTableView::headerHeight() const {
  if (!m_opt.header) return 0;
  int lines = fontMetrics().height();
  // places() must not ask for headerHeight(), or the two would call each other without end.
  if (m_opt.headerAutoHeight) {
    // Captions wrap at word boundaries within their columns; the header takes the tallest.
    for (const ColumnPlace& p : places()) {
      // The caption wraps in the column's width less 20 pixels, and in at least 1 pixel when the
      // column is narrower. The 10000 is just a height the wrapped text should not reach.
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
  // The widths add up: a multi-select indicator with details gives 22 + 16 = 38, a plain indicator
  // without details 12.
  return (m_opt.indicator ? (m_opt.multiSelect ? 22 : 12) : 0) + (m_detail ? 16 : 0);
}
// The expand buttons take the last 16 pixels of the indicator area, so the value has a meaning
// when m_detail is set: 38 - 16 = 22 with a multi-select indicator.
int KvGridTableView::expandColumnLeft() const { return indicatorWidth() - 16; }
int KvGridTableView::newItemRowHeight() const { return m_opt.newItemRow ? cellHeight() : 0; }
QRect KvGridTableView::newItemRowRect() const {
  if (!m_opt.newItemRow) return {};
  return QRect(0, groupPanelHeight() + headerHeight(), viewport()->width(), newItemRowHeight());
}
// From the top down come the group panel, the header, the new-item row, the rows pinned on top and
// then the scrolling rows. Each height is 0 when its part is off, so the sum needs no cases.
int KvGridTableView::pinBandTop() const { return groupPanelHeight() + headerHeight() + newItemRowHeight(); }
int KvGridTableView::dataTop() const {
  return pinBandTop() + (m_c->rowPins().empty() ? 0 : static_cast<int>(pinnedRows(true).size()) * rowHeight());
}
// The scrolling rows end where the band of rows pinned at the bottom begins; that band lies
// between this line and the footer's height.
int KvGridTableView::dataBottom() const {
  const int bottom = viewport()->height() - footerHeight();
  return m_c->rowPins().empty() ? bottom : bottom - static_cast<int>(pinnedRows(false).size()) * rowHeight();
}
int KvGridTableView::scrollX() const { return horizontalScrollBar()->value(); }
// The scroll bar counts unpinned rows, so its value has to be turned into a row number first.
int KvGridTableView::firstVisibleRow() const { return rowAtScrollIndex(verticalScrollBar()->value()); }

// --- row pins ---------------------------------------------------------------------

QList<int> KvGridTableView::pinnedRows(bool top) const {
  // Pins are kept by store row. A pinned store row that has no row in the view now gives a
  // negative number and is left out, so the bands hold what can be shown. The order is that of
  // rowPins().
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
  // Counts pins of both kinds, since either takes the row out of the scrolling sequence.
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
  // The loop below stops at the first pinned row beyond the current one, so the rows of both bands
  // must be sorted together.
  QList<int> pinned = pinnedRows(true) + pinnedRows(false);
  std::sort(pinned.begin(), pinned.end());
  // Each pinned row at or before the current one pushes it on by one. With rows 1 and 3 pinned,
  // index 2 goes to 3 past row 1, then to 4 past row 3; the unpinned rows are 0, 2, 4, so index 2
  // is row 4.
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
  // The inverse of rowAtScrollIndex: with rows 1 and 3 pinned, row 4 has two pins before it and
  // gets index 2.
  return row - pinnedRowsBefore(row);
}

bool KvGridTableView::rowInSight(int row) const {
  if (row < 0 || row >= m_c->rowCount()) return false;
  if (isRowPinned(row)) return true;
  const int first = verticalScrollBar()->value();
  const int index = scrollIndexOf(row);
  // The one row more than visibleRowCount() is the last row, which may be cut off by the lower
  // edge.
  return index >= first && index < first + visibleRowCount() + 1;
}

int KvGridTableView::heldGroupRow() const {
  if (m_c->groupingColumns().isEmpty() || scrollRowCount() == 0) return -1;
  // Finds the group row to hold at the top of the data area while rows of its group are scrolled
  // past it. When the first row is itself a group row, nothing needs holding.
  const int first = rowAtScrollIndex(verticalScrollBar()->value());
  if (first <= 0 || first >= m_c->rowCount() || m_c->isGroupRow(first)) return -1;
  // The group row the first shown row belongs to: a footer's own group, else
  // the nearest group row above.
  const int footerOf = m_c->groupOfFooterRow(first);
  // For a footer the group must match, so group rows of other groups between the footer and its
  // own group row are passed over.
  for (int row = first - 1; row >= 0; --row)
    if (m_c->isGroupRow(row) && (footerOf < 0 || m_c->groupOfRow(row) == footerOf)) return row;
  return -1;
}

QRect KvGridTableView::pinButtonRect(int row) const {
  // The button exists for the hot row alone, so m_hotRow must follow the mouse for it to be drawn
  // or hit.
  if (!m_opt.dataRowFixing || row < 0 || row != m_hotRow || !m_c->isDataRow(row) || !rowInSight(row)) return {};
  const int top = rowTop(row);
  return QRect(viewport()->width() - 20, top + (cellHeight() - 16) / 2, 16, 16);
}
// Counts whole rows and gives at least 1, so page steps and page moves still advance in a very low
// view: 300 pixels at 24 a row give 12.
int KvGridTableView::visibleRowCount() const { return std::max(1, (dataBottom() - dataTop()) / std::max(1, rowHeight())); }

// Lists the shown columns as left-pinned, scrolling and right-pinned ones, each group in the order
// of m_order. Headers, cells and hit tests take their x and width from here, so they agree with
// one another.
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
  // The right-pinned widths are summed before any scrolling column is placed, because the room for
  // those depends on them.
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
  // With no room left or no scrolling width the fit is dropped and the columns keep their own
  // widths; this also keeps the division below from a zero divisor.
  const bool fit = m_opt.columnAutoWidth && scrollingWidth > 0 && room > 0;
  // Fitted columns ignore the horizontal scroll position.
  int x = left - (fit ? 0 : scrollX());
  int used = 0;
  for (size_t k = 0; k < scrolling.size(); ++k) {
    const KvGridColumn* c = m_c->column(scrolling[k]);
    int w = c->width;
    if (fit) {
      // Three columns of 100 in a room of 400 get 133, 133 and 400 - 266 = 134, so rounding leaves
      // no gap at the right. The product is taken in 64 bits so that it cannot overflow an int.
      w = k + 1 == scrolling.size() ? room - used
                                    : static_cast<int>(static_cast<qint64>(c->width) * room / scrollingWidth);
      used += w;
    }
    out.push_back({scrolling[k], x, w, false});
    x += w;
  }
  // Right-pinned columns are set from the viewport's right edge and do not move with the scroll
  // position.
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
    // A pinned row's place comes from its position in its band, not from the scroll bar.
    const QList<int> top = pinnedRows(true);
    if (const qsizetype k = top.indexOf(row); k >= 0) return pinBandTop() + static_cast<int>(k) * rowHeight();
    return dataBottom() + static_cast<int>(pinnedRows(false).indexOf(row)) * rowHeight();
  }
  const int first = verticalScrollBar()->value();
  const int index = scrollIndexOf(row);
  // A row scrolled off above has no usable place. Callers that compute with the result should ask
  // rowInSight first, as cellRect does.
  if (index < first) return INT_MIN;
  int y = dataTop() + (index - first) * rowHeight();
  const int open = expandedRow();
  // An open detail area pushes down the rows below its own row, unless that row is pinned or
  // already scrolled off. With dataTop 50, height 24 and first row 10, row 13 is at 122; with row
  // 11 open and a detail height of 100 it is at 222.
  if (open >= 0 && !isRowPinned(open) && scrollIndexOf(open) >= first && open < row) y += m_detailHeight;
  return y;
}

QRect KvGridTableView::cellRect(int row, int column) const {
  if (!rowInSight(row)) return {};
  const int y = rowTop(row);
  // A group row is one cell across all columns, whatever column is asked for. Data cells below use
  // cellHeight(), which leaves out the preview line.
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
  // The detail area belongs to no row, so a click in it selects nothing here.
  if (detailRect().contains(pt)) return -1;
  int y = pt.y();
  const int open = expandedRow();
  // Below the detail area its height is taken off again before dividing. With dataTop 50, height
  // 24, row 1 open and a detail height of 100, y 200 passes the limit 198, becomes 100 and gives
  // row 2.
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
  // Scrolls no further than needed: a row above becomes the first, a row below the last whole one.
  // With 10 rows shown from 0, index 12 sets the value 3, which shows 3 to 12.
  if (index < v->value()) v->setValue(index);
  else if (index >= v->value() + n) v->setValue(index - n + 1);
}

void KvGridTableView::updateScrollBars() {
  const int n = visibleRowCount();
  // The vertical bar counts rows and the horizontal one pixels. 100 scrolling rows with 10 in
  // sight give a range of 0 to 90.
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
  // isVisibleTo also answers for a view that is not on screen yet, where isVisible would say no.
  const int findH = m_findPanel->isVisibleTo(this) ? m_findPanel->sizeHint().height() : 0;
  const bool filtered = !m_c->filter().isEmpty();
  m_filterBar->setVisible(filtered);
  if (filtered) {
    m_filterLabel->setText(m_c->filter().displayText());
    // Setting the switch from the state must not signal as if the user had clicked it.
    const QSignalBlocker b(m_filterSwitch);
    m_filterSwitch->setChecked(m_c->filterActive());
  }
  const int barH = filtered ? m_filterBar->sizeHint().height() : 0;
  m_navigator->setVisible(m_opt.navigator);
  m_navigator->updateState();
  const int navH = m_opt.navigator ? m_navigator->sizeHint().height() : 0;
  // The panels lie in the viewport's margins: the find panel above, the filter bar and then the
  // navigator below. A hidden panel has height 0 and takes no space.
  setViewportMargins(0, findH, 0, barH + navH);
  const QRect cr = contentsRect();
  m_findPanel->setGeometry(cr.left(), cr.top(), cr.width(), findH);
  const int hsb = horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0;
  // QRect::bottom() is the last row of pixels inside, hence the + 1. With bottom 299, a bar of 20
  // and a navigator of 24 the bar starts at 256 and the navigator at 276.
  m_filterBar->setGeometry(cr.left(), cr.bottom() + 1 - barH - navH, cr.width(), barH);
  m_navigator->setGeometry(cr.left(), cr.bottom() + 1 - navH, cr.width(), navH);
  (void)hsb;
}

void KvGridTableView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  // The panels come first: their margins change the viewport's height, from which updateScrollBars
  // counts the rows.
  updatePanels();
  updateScrollBars();
  placeDetail();
}

void KvGridTableView::scrollContentsBy(int, int) {
  // Near the end of what is loaded, grid mode fetches the next rows.
  if (verticalScrollBar()->value() + 2 * visibleRowCount() >= scrollRowCount() && m_c->canFetchMore()) m_c->fetchMore();
  // The editor was placed over its cell's old position, so scrolling closes it, and the value
  // typed so far is dropped.
  if (m_editor) cancelEditing();
  placeDetail();
  viewport()->update();
}

void KvGridTableView::controllerReset() {
  // Takes out of the selection what is no longer among the data rows, so it never holds more than
  // they do.
  m_selected.intersect(QSet<int>(m_c->dataRows().begin(), m_c->dataRows().end()));
  updateScrollBars();
  updatePanels();
  viewport()->update();
}

