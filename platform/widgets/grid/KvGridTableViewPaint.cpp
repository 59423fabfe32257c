// Painting of the table view: only the rows in sight, the header, group
// rows, group footers, the footer and the group panel.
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

// --- painting ---------------------------------------------------------------------

KvGridStyle KvGridTableView::cellStyle(int row, int column) const {
  // The view's content, its even or odd rows, then the column's own content
  // style; conditional formatting on top.
  KvGridStyle s = m_styles.content.merged((row % 2 == 0) ? m_styles.contentEven : m_styles.contentOdd);
  // A column outside the range adds no style of its own, so the view's row style stands alone
  // instead of an index running past the columns.
  if (column >= 0 && column < m_c->columnCount()) s = s.merged(m_c->column(column)->contentStyle);
  // The handler runs before the rules below, so a matching rule has the last word on the
  // background, text colour and bold.
  if (OnGetContentStyle) OnGetContentStyle(row, column, s);
  // Rules apply in list order and each takes over just what it sets: if one rule sets a background
  // and a later one sets background and text colour, the later background wins.
  for (const KvGridFormatRule& r : m_rules) {
    const KvGridColumn* col = m_c->columnByName(r.columnName);
    if (!col) continue;
    const int ci = m_c->indexOf(col);
    // The condition is tested on the rule's own column, not on the one being painted. A whole-row
    // rule on column 2 thus also styles column 5, but by the value in column 2.
    if (!r.wholeRow && ci != column) continue;
    if (!ruleMatches(r, row, ci)) continue;
    if (r.style.color) s.color = r.style.color;
    if (r.style.textColor) s.textColor = r.style.textColor;
    if (r.style.bold) s.bold = r.style.bold;
  }
  return s;
}

// Tells whether the rule's condition holds for the row; the column is the one the rule names. It
// is reached from painting for each cell a rule may style, so comparison and expression errors end
// here as "no match" rather than leave a paint half done.
bool KvGridTableView::ruleMatches(const KvGridFormatRule& r, int row, int column) const {
  const QVariant v = m_c->value(row, column);
  switch (r.kind) {
    // Null and the empty string both count as blank; a zero or a string of spaces does not.
    case KvGridFormatRule::Kind::Blank: return kvIsNull(v) || (kvVarIsStr(v) && v.toString().isEmpty());
    case KvGridFormatRule::Kind::NonBlank: return !(kvIsNull(v) || (kvVarIsStr(v) && v.toString().isEmpty()));
    case KvGridFormatRule::Kind::Value:
    case KvGridFormatRule::Kind::Range: {
      // A null cell matches no value and no range, whatever the rule's own values are.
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
      // An empty result from cmp is not equal to 0, so a value that cannot be compared fails here
      // without a check of its own.
      if (r.kind == KvGridFormatRule::Kind::Value) return cmp(r.value) == 0;
      // Both ends belong to the range: with 10 and 20, the cells 10 and 20 match and 21 does not.
      // If either end cannot be compared, the rule does not match.
      const auto lo = cmp(r.value), hi = cmp(r.value2);
      return lo && hi && *lo >= 0 && *hi <= 0;
    }
    case KvGridFormatRule::Kind::Expression: {
      KvDataSet* ds = m_c->dataSet();
      if (!ds) return false;
      try {
        // A text that does not compile or fails while running throws into the handler below and
        // the rule simply does not match.
        const auto e = kvCompileDataSetExpr(*ds, r.expression, {});
        // The test has three outcomes; comparing with a filled true makes both false and "no
        // result" count as not matching.
        return e->test(m_c->storeRow(row)) == std::optional<bool>(true);
      } catch (...) {
        return false;
      }
    }
  }
  return false;
}

// Paints the whole viewport in layers, whatever region the event names: group panel, scrolling
// rows, held group row, pinned rows, pin button, then header, new item row and footer, with the
// busy veil last. Later layers cover earlier ones, so the order matters.
void KvGridTableView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const QPalette& pal = palette();
  p.fillRect(viewport()->rect(), pal.base());
  // Counts the rows painted in this pass, scrolling and pinned; the held group row is not added.
  m_paintedRows = 0;
  if (m_opt.groupByBox) paintGroupPanel(p, QRect(0, 0, viewport()->width(), groupPanelHeight()));
  const auto pl = places();
  // rows
  const int first = verticalScrollBar()->value();
  // One row more than the visible count, so that a row cut by the lower edge is painted too.
  const int n = visibleRowCount() + 1;
  const int rh = rowHeight();
  const int scrolling = scrollRowCount();
  p.save();
  // The clip keeps a partly visible row from spilling into the bands above and below the data
  // area. It must be lifted again before the pinned rows, which lie outside it.
  p.setClipRect(QRect(0, dataTop(), viewport()->width(), dataBottom() - dataTop()));
  const int open = expandedRow();
  for (int i = 0; i < n; ++i) {
    // The loop walks scroll positions, not row numbers; rowAtScrollIndex turns one into the other,
    // and the scrollable count bounds the walk.
    if (first + i >= scrolling) break;
    const int row = rowAtScrollIndex(first + i);
    const int top = rowTop(row);
    // Tops come from rowTop rather than from i times the row height, so the end of the data area
    // is tested as well as the count.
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
  // With no hot row, or one that offers no button, the rectangle is invalid and nothing is drawn.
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
    // The detail counts as shown only with an expanded row and a valid place for it; otherwise a
    // still visible widget has to go, which the condition below finds out.
    const bool shown = open >= 0 && dr.isValid();
    if (shown) p.fillRect(QRect(0, dr.top(), dr.left(), dr.height()), palette().window());
    // The widget follows after this paint (see placeDetail).
    if ((shown && (m_detail->geometry() != dr || !m_detail->isVisible())) || (!shown && m_detail->isVisible())) {
      // Moving or showing a child widget from inside a paint would set off further painting, so
      // the work waits for the event loop. The flag keeps repeated paints from queueing the call
      // more than once.
      if (!m_detailPlacePending) {
        m_detailPlacePending = true;
        // Having the view as the timer's context drops the call if the view is destroyed first.
        QTimer::singleShot(0, this, [this] { placeDetail(); });
      }
    }
  }
  if (m_opt.header) {
    // The band is filled over the full width first, so the space to the right of the last column
    // looks like header too, and a header without a colour of its own shows this fill.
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
    // The painter goes on to the footer, which sets no font, so the italic must not stay on.
    p.setFont(font());
  }
  if (footerVisible()) paintFooter(p, QRect(0, dataBottom(), viewport()->width(), footerHeight()));
  if (m_busy) {
    // White at 160 of 255 is about 63 percent opaque: the grid stays faintly visible under the
    // message.
    p.fillRect(viewport()->rect(), QColor(255, 255, 255, 160));
    p.setPen(pal.text().color());
    p.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("Proszę czekać..."));
  }
}

// Paints one header: optional background, frame, caption, sort triangle and filter mark. The
// caller has already filled the band behind it.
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
  // The right margin of 16 keeps the caption clear of the sort and filter marks: a header 100 wide
  // leaves 80 for text.
  QRect tr = r.adjusted(4, 0, -16, 0);
  // With automatic height the caption wraps over several lines; otherwise it stays on one line and
  // is shortened to the width measured in the header's own font.
  if (m_opt.headerAutoHeight) {
    p.drawText(tr.adjusted(0, 4, 0, -4), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, c->headerText());
  } else {
    const QString text = QFontMetrics(f).elidedText(c->headerText(), Qt::ElideRight, tr.width());
    p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft, text);
  }
  if (c->sortOrder != KvGridSortOrder::None) {
    const QPoint mid(r.right() - 10, r.center().y());
    QPolygon tri;
    // Screen y grows downwards, so the apex at -2 points up for ascending and the one at +2 points
    // down for descending.
    if (c->sortOrder == KvGridSortOrder::Ascending) tri << mid + QPoint(-3, 2) << mid + QPoint(3, 2) << mid + QPoint(0, -2);
    else tri << mid + QPoint(-3, -2) << mid + QPoint(3, -2) << mid + QPoint(0, 2);
    p.setBrush(palette().buttonText());
    p.drawPolygon(tri);
    // A brush left set would fill the frames that later drawRect calls mean to leave open.
    p.setBrush(Qt::NoBrush);
  }
  if (c->canFilter && m_c->filter().hasColumnFilter(c->fieldName)) {
    p.setPen(Qt::blue);
    p.drawText(QRect(r.right() - 16, r.top(), 8, r.height()), Qt::AlignCenter, QStringLiteral("▾"));
  }
  p.setFont(font());
}

// Sends group rows and group footers to their own painters, as they have neither indicator nor
// cells. A data row gets its indicator, its cells, the preview line and, when there is a detail,
// the expand box.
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
    // With multiple selection the indicator shows a check box for the selected state and the focus
    // arrow is left out.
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
  // The preview takes its height from the row's bottom: a row of 36 with a preview of 16 leaves 20
  // for the cells. The preview column itself is skipped among the cells.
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
    // The line under the preview follows the same options as the horizontal lines of the cells.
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
      // The horizontal stroke alone is a minus for the open row; this second stroke makes it a
      // plus for the closed ones.
      if (row != expandedRow()) p.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
    }
  }
}

// Settles the colours first, each step overriding the one before: cell style, hot row, selection,
// find highlight. Then it paints background, error icon, value, grid lines and focus frame, in
// that order, so that the lines and the frame stay on top.
void KvGridTableView::paintCell(QPainter& p, int row, int column, const QRect& r) {
  const KvGridStyle st = cellStyle(row, column);
  const bool focused = row == focusedRow();
  // With cell selection but no multiple selection, a selected row marks just the cell in the
  // focused column.
  const bool selected = isRowSelected(row) && (!m_opt.cellSelect || column == m_focusedColumn || m_opt.multiSelect);
  QColor bg = st.color.value_or(palette().base().color());
  QColor fg = st.textColor.value_or(palette().text().color());
  // Darkened before the selection is applied, so a highlighted cell shows the plain selection
  // colour.
  if (m_opt.hotTrack && row == m_hotRow) bg = bg.darker(105);
  // Without inverting, the focused record keeps its colours and shows a focus frame.
  const bool highlighted =
      (selected || (focused && m_opt.invertSelect && (!m_opt.cellSelect || column == m_focusedColumn))) &&
      !(m_opt.hideSelection && !hasFocus());
  if (highlighted) {
    // The view's focus picks the style, so a selection looks different once the keyboard is
    // elsewhere; hideSelection has already dropped it in that case.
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
  // The first row in sight shows its text even if the run began above it. With rows 4 to 7 equal
  // and row 5 on top, row 5 paints the value and 6 and 7 stay empty. Pinned rows sit in a band of
  // their own, away from their neighbours, and so do not merge.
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
    // The icon's 12 pixels and a gap of 2; text and painted values alike start after it.
    tr.setLeft(tr.left() + 14);
  }
  const KvGridColumn* col = m_c->column(column);
  // Without a painter of its own the column falls through to plain text.
  if (const KvGridEditProperties* kind = kvCellPainter(col)) {
    // The column's editor kind paints the value (a check, a bar, a picture).
    if (!continuesRun)
      kind->paintValue(p, tr, m_c->value(row, column), KvGridEditProperties::cellPalette(palette(), fg, bg), highlighted);
  } else {
    if (col->properties && col->properties->isHyperlink()) {
      // The underline goes into f before the text is measured and drawn; the link colour replaces
      // the one chosen above.
      f.setUnderline(true);
      p.setFont(f);
      p.setPen(QColor(0, 0, 200));
    }
    // A text too long for its cell ends in an ellipsis when asked, else it is cut.
    const QString shown = m_opt.cellEndEllipsis ? QFontMetrics(f).elidedText(text, Qt::ElideRight, tr.width()) : text;
    p.drawText(tr, align, shown);
    if (!m_incSearch.isEmpty() && focused && column == m_focusedColumn) {
      // Marks as many leading characters as have been typed: after three keys, the width of the
      // first three. The band lies over the text, so its default colour is mostly transparent.
      const int w = QFontMetrics(f).horizontalAdvance(text.left(m_incSearch.size()));
      p.fillRect(QRect(tr.left(), r.top() + 2, w, r.height() - 4), m_styles.incSearch.color.value_or(QColor(0, 0, 0, 60)));
    }
  }
  p.setFont(font());
  if (m_opt.gridLines != KvGridLines::None) {
    p.setPen(palette().midlight().color());
    if (m_opt.gridLines != KvGridLines::Horizontal) p.drawLine(r.topRight(), r.bottomRight());
    // Left out while the next row continues the run, so the merged cells look like one; the run's
    // last row closes it.
    if (m_opt.gridLines != KvGridLines::Vertical && !runGoesOn) p.drawLine(r.bottomLeft(), r.bottomRight());
  }
  // The frame appears where a highlight alone does not point out the focused cell: in cell
  // selection, or when the focused record is not inverted.
  if (focused && column == m_focusedColumn && (m_opt.cellSelect || !m_opt.invertSelect)) {
    p.setPen(QPen(palette().text().color(), 1, Qt::DotLine));
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
}

// Gives the error of a cell, or an empty string. Painting and the tooltip both ask here, so the
// icon and its explanation agree.
QString KvGridTableView::cellErrorText(int row, int column) const {
  // Tooltips may ask for group rows, which carry no cell errors; the range checks come first so
  // that no handler sees a row or column that does not exist.
  if (row < 0 || row >= m_c->rowCount() || !m_c->isDataRow(row) || column < 0 || column >= m_c->columnCount()) return {};
  // The handler goes first; its empty answer does not clear the cell but leaves the decision to
  // the model.
  if (OnValidateDrawValue)
    if (QString err = OnValidateDrawValue(row, column); !err.isEmpty()) return err;
  return m_model->cellError(row, column);
}

bool KvGridTableView::mergedWithPrevious(int row, int column) const {
  // Row 0 has nothing above it, and a group row or group footer in between ends a run.
  if (row <= 0 || !m_c->isDataRow(row) || !m_c->isDataRow(row - 1)) return false;
  // Keeps a null apart from a value that happens to display as empty text.
  if (m_c->isNull(row, column) != m_c->isNull(row - 1, column)) return false;
  // Compares what the user sees, not the stored values: 1.001 and 1.004 both shown as 1.00 merge.
  return m_c->displayText(row, column) == m_c->displayText(row - 1, column);
}

void KvGridTableView::paintGroupRow(QPainter& p, int row, const QRect& r) {
  const int g = m_c->groupOfRow(row);
  const auto& gr = m_c->group(g);
  // Each level moves the box and text 16 pixels in: a group at level 2 starts 32 past the
  // indicator.
  const int indent = indicatorWidth() + gr.level * 16;
  QColor bg = m_styles.group.color.value_or(palette().window().color());
  // Focus takes precedence over the group style's colour, and the text colour below switches with
  // it.
  if (row == focusedRow()) bg = palette().highlight().color();
  p.fillRect(r, bg);
  p.setPen(row == focusedRow() ? palette().highlightedText().color() : palette().windowText().color());
  const QRect box(indent + 3, r.top() + (r.height() - 9) / 2, 9, 9);
  p.drawRect(box);
  p.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
  if (!gr.expanded) p.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
  // The box ends 12 pixels after the indent, so the text follows with a gap of 6.
  p.drawText(r.adjusted(indent + 18, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, m_c->groupRowText(row));
  p.setPen(palette().midlight().color());
  p.drawLine(r.bottomLeft(), r.bottomRight());
}

void KvGridTableView::paintGroupFooterRow(QPainter& p, int row, const QRect& r) {
  // Indented to its group's level; each summary under its column, as the footer shows it.
  const int indent = indicatorWidth() + m_c->rowLevel(row) * 16;
  p.fillRect(r, palette().base());
  // Only the part from the indent on gets the footer colour; the base colour left of it makes the
  // level visible.
  p.fillRect(r.adjusted(indent, 0, 0, 0), m_styles.footer.color.value_or(palette().button().color()));
  p.setPen(palette().buttonText().color());
  for (const ColumnPlace& c : places()) {
    const QRect cr(c.x, r.top(), c.width, r.height());
    p.drawText(cr.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight, m_c->groupFooterText(row, c.column));
  }
  p.setPen(palette().midlight().color());
  p.drawLine(r.bottomLeft(), r.bottomRight());
}

// Uses the same column places, margins and right alignment as the group footers, so that totals
// and group summaries line up.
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
  // Without grouping the panel holds just the hint on how to group.
  if (cols.isEmpty()) {
    p.drawText(r.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Przeciągnij tutaj nagłówek kolumny, aby grupować według tej kolumny"));
    return;
  }
  int x = r.left() + 6;
  for (KvGridColumn* c : cols) {
    // The caption's width plus 6 on either side; the next box starts 8 pixels after this one.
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
  // No mouse move follows once the pointer has left, so the hot row is cleared here; otherwise its
  // shading and pin button would stay painted. The event still goes on to the base class.
  if (e->type() == QEvent::Leave && m_hotRow >= 0) {
    m_hotRow = -1;
    viewport()->update();
  }
  if (e->type() == QEvent::ToolTip) {
    // A header shows its column's hint.
    auto* he = static_cast<QHelpEvent*>(e);
    const int column = columnAt(he->pos());
    // columnAt alone does not tell a header from a cell below it, hence the test against the
    // header's rectangle. Returning true ends the handling, so the hint comes before any cell
    // error.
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
  // Reached too by a tooltip request that found neither a hint nor an error.
  return QAbstractScrollArea::viewportEvent(e);
}

void KvGridTableView::setBusy(bool busy) {
  if (busy == m_busy) return;
  // Set before the repaint, because paintEvent reads it to decide on the veil. A hidden view just
  // keeps the flag and shows it with its next paint.
  m_busy = busy;
  // Painted at once: the long work that follows holds the event loop.
  if (isVisible()) viewport()->repaint();
}

