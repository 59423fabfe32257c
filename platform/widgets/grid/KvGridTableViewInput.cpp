// Mouse, keys, menus and editing of the table view.
#include "platform/base/KvErrorText.h"
#include "platform/base/KvUiService.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridEditProperties.h"
#include "platform/widgets/grid/KvGridEditors.h"
#include "platform/widgets/grid/KvGridModel.h"
#include "platform/widgets/grid/KvGridTableView.h"

#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>

int KvGridTableView::headerColumnAtResizeEdge(const QPoint& pt) const {
  // Looks at the header band alone, so the edges cannot be gripped among the rows.
  if (!m_opt.header || pt.y() < groupPanelHeight() || pt.y() >= groupPanelHeight() + headerHeight()) return -1;
  // The right edge can be gripped 3 pixels to either side: a column at 100 with width 80 answers
  // from 177 to 183. Where two edges are that close, the first in places() wins.
  for (const ColumnPlace& p : places())
    if (std::abs(pt.x() - (p.x + p.width)) <= 3) return p.column;
  return -1;
}

bool KvGridTableView::headerFilterButtonHit(int column, const QPoint& pt) const {
  const QRect r = headerRect(column);
  // Tests x alone; the caller must already know that the point is in the header. The strip ends 6
  // pixels short of the right edge and so stays clear of the 3 pixels used for resizing.
  return m_c->column(column)->canFilter && r.isValid() && pt.x() >= r.right() - 16 && pt.x() <= r.right() - 6;
}

void KvGridTableView::runGuarded(const std::function<void()>& action) {
  try {
    // Standard exceptions end here instead of passing through Qt's event handling. An abort ends
    // the action without a message; other errors are shown to the user.
    action();
  } catch (const EKvAbort&) {
    // stopped by the user
  } catch (const std::exception& e) {
    KvUiService::instance().showError(kvErrorText(e));
  }
}

std::function<void()> KvGridTableView::guarded(std::function<void()> action) {
  // The action is moved into the returned function, which can therefore outlive the caller's
  // scope. It also holds this, so it must not be run after the view is gone.
  return [this, action = std::move(action)] { runGuarded(action); };
}

void KvGridTableView::headerClicked(int column, Qt::KeyboardModifiers mods) {
  KvGridColumn* c = m_c->column(column);
  if (!c->canSort) return;
  // runGuarded catches aborts and standard exceptions, so the busy state is also taken back when
  // sorting fails.
  setBusy(true);
  runGuarded([&] {
    // Ctrl takes the column out of the sorting and wins over Shift. Shift adds the column to those
    // already sorted; a plain click sorts by this column in place of the others.
    if (mods & Qt::ControlModifier) {
      m_c->setSorting(c, KvGridSortOrder::None, KvGridDataController::SortMode::Remove);
    } else {
      // An unsorted column starts ascending, and further clicks switch between descending and
      // ascending; a click without Ctrl never ends the sorting.
      const KvGridSortOrder next =
          c->sortOrder == KvGridSortOrder::Ascending ? KvGridSortOrder::Descending : KvGridSortOrder::Ascending;
      m_c->setSorting(c, next,
                      (mods & Qt::ShiftModifier) ? KvGridDataController::SortMode::Add : KvGridDataController::SortMode::Replace);
    }
  });
  setBusy(false);
}

void KvGridTableView::mousePressEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  // The branches below return at the first match, so their order sets what wins where areas
  // overlap: resize edge, header, new-item row, detail edge, then the parts of a row.
  if (e->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(e);
    return;
  }
  // The open editor is committed before the hit tests, since writing a value can change which row
  // lies under the point. A refused value does not stop the click.
  if (m_editor) commitEditing();
  // header: resize, filter button, or start of a click / move
  if (const int rc = headerColumnAtResizeEdge(pt); rc >= 0) {
    // Start position and start width are kept so that each mouse move computes the width afresh
    // and no rounding or lost step adds up.
    m_resizeColumn = rc;
    m_resizeStartX = pt.x();
    m_resizeStartWidth = m_c->column(rc)->width;
    return;
  }
  if (m_opt.header && pt.y() >= groupPanelHeight() && pt.y() < groupPanelHeight() + headerHeight()) {
    const int col = columnAt(pt);
    if (col < 0) {
      // The indicator's box in the header selects every row, or none.
      if (m_opt.indicator && m_opt.multiSelect && pt.x() < indicatorWidth()) {
        // While rows can still be fetched the selection does not count as complete, so the click
        // selects all again instead of clearing.
        if (!m_c->canFetchMore() && m_selected.size() >= m_c->dataRowCount() && m_c->dataRowCount() > 0) clearSelection();
        else selectAll();
      }
      return;
    }
    if (headerFilterButtonHit(col, pt)) {
      QMenu* m = createFilterMenu(col);
      // exec returns when the menu has closed, so the menu can be released right after it;
      // deleteLater leaves it alive until pending events are done.
      m->exec(viewport()->mapToGlobal(headerRect(col).bottomRight()));
      m->deleteLater();
      return;
    }
    // A press on a caption may become a click or a move. mouseMoveEvent sets m_dragMoved, and
    // mouseReleaseEvent decides between sorting, grouping and moving.
    m_dragColumn = col;
    m_dragStartX = pt.x();
    m_dragMoved = false;
    return;
  }
  if (m_opt.newItemRow && newItemRowRect().contains(pt)) {
    startNewItem(columnAt(pt));
    return;
  }
  if (m_detail) {
    const QRect dr = detailRect();
    // The grip reaches 3 pixels into the row below the detail area, so it is tested before rowAt
    // would give the press to that row.
    if (dr.isValid() && pt.y() >= dr.bottom() - 3 && pt.y() <= dr.bottom() + 3) {
      // The detail area's lower edge: dragging sets its height.
      m_detailDrag = true;
      m_detailDragY = pt.y();
      m_detailDragHeight = m_detailHeight;
      return;
    }
  }
  const int row = rowAt(pt);
  if (row < 0) return;
  // The rectangle is empty unless this row is the hot one, and an empty rectangle contains no
  // point.
  if (pinButtonRect(row).contains(pt)) {
    QMenu* m = createRowPinMenu(row);
    m->exec(viewport()->mapToGlobal(pinButtonRect(row).bottomLeft()));
    m->deleteLater();
    return;
  }
  if (m_detail && expandButtonRect(row).contains(pt) && rowHasExpandButton(row)) {
    if (row == expandedRow()) collapseDetail();
    else expandDetail(row);
    return;
  }
  if (m_c->isGroupFooterRow(row)) return;  // holds no record: nothing to focus or select
  if (m_c->isGroupRow(row)) {
    const int g = m_c->groupOfRow(row);
    // Each group level shifts the expand box by 16 pixels. With an indicator of 12 and level 2 the
    // box spans 44 to 59; a click elsewhere on the row just focuses it.
    const int indent = indicatorWidth() + m_c->group(g).level * 16;
    setFocusedCell(row, m_focusedColumn);
    if (pt.x() >= indent && pt.x() < indent + 16) m_c->setGroupExpanded(g, !m_c->group(g).expanded);
    return;
  }
  if (m_opt.indicator && m_opt.multiSelect && pt.x() < indicatorWidth()) {
    // A click in the indicator switches this row's selection and returns before the focus and the
    // anchor are set.
    selectRow(row, !isRowSelected(row));
    return;
  }
  const int col = columnAt(pt);
  const Qt::KeyboardModifiers mods = e->modifiers();
  if (m_opt.multiSelect && (mods & Qt::ControlModifier)) {
    // The anchor stays where it was, so a later Shift click still stretches from the last plainly
    // clicked row.
    selectRow(row, !isRowSelected(row));
  } else if (m_opt.multiSelect && (mods & Qt::ShiftModifier) && m_anchorRow >= 0) {
    // The range replaces the earlier selection and may run up or down: anchor 7 and row 4 select 4
    // to 7. The anchor stays, so the next Shift click starts from it again.
    m_selected.clear();
    for (int r = std::min(m_anchorRow, row); r <= std::max(m_anchorRow, row); ++r) selectRow(r, true);
  } else {
    if (!m_selected.isEmpty()) clearSelection();
    m_anchorRow = row;
  }
  // Must be read before setFocusedCell, after which the clicked cell would count as focused in any
  // case. So a first click focuses a cell and the next one opens its editor.
  const bool wasFocused = row == focusedRow() && col == m_focusedColumn;
  // A click to the side of the columns focuses the row and keeps the focused column.
  setFocusedCell(row, col >= 0 ? col : m_focusedColumn);
  if (col >= 0) {
    const KvGridColumn* c = m_c->column(col);
    // A hyperlink click is handed over in place of OnCellClick and opens no editor. Without a
    // handler the cell acts like any other.
    if (c->properties && c->properties->isHyperlink() && OnHyperlinkClick) {
      OnHyperlinkClick(row, col);
      return;
    }
    if (OnCellClick) OnCellClick(row, col);
    if (wasFocused && m_opt.alwaysShowEditor && cellEditable(row, col)) startEditing(row, col);
  }
}

void KvGridTableView::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  // A drag in progress takes all moves, so cursor and hot row stay as they are until it ends.
  if (m_detailDrag) {
    setDetailHeight(m_detailDragHeight + pt.y() - m_detailDragY);
    return;
  }
  if (m_resizeColumn >= 0) {
    setColumnWidth(m_resizeColumn, m_resizeStartWidth + pt.x() - m_resizeStartX);
    return;
  }
  // Up to 6 pixels still count as a click: pressed at 100, x 106 sorts and 107 makes it a move.
  // Once set, the flag stays, even when the mouse comes back to its start.
  if (m_dragColumn >= 0 && std::abs(pt.x() - m_dragStartX) > 6) m_dragMoved = true;
  viewport()->setCursor(headerColumnAtResizeEdge(pt) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
  // Row pinning needs the hot row too, because pinButtonRect answers for that row alone. The view
  // is painted again just when the row changes, not at each move.
  if (m_opt.hotTrack || m_opt.dataRowFixing) {
    const int r = rowAt(pt);
    if (r != m_hotRow) {
      m_hotRow = r;
      viewport()->update();
    }
  }
}

void KvGridTableView::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  if (m_detailDrag) {
    m_detailDrag = false;
    return;
  }
  if (m_resizeColumn >= 0) {
    m_resizeColumn = -1;
    return;
  }
  if (m_dragColumn >= 0) {
    const int col = m_dragColumn;
    // Cleared before anything is done with the column, so the drag is over even if the action
    // below throws or opens a message.
    m_dragColumn = -1;
    if (!m_dragMoved) {
      headerClicked(col, e->modifiers());
      return;
    }
    if (m_opt.groupByBox && pt.y() < groupPanelHeight()) {
      // A column dropped on the group panel is added after the present grouping columns, as the
      // innermost level: with two of them it gets index 2.
      m_c->setGrouping(m_c->column(col), static_cast<int>(m_c->groupingColumns().size()));
      return;
    }
    const int target = columnAt(pt);
    if (target >= 0 && target != col) {
      // The target is found by its column number, and moveColumn is given its place in m_order,
      // which differs once columns have been moved.
      const auto it = std::find(m_order.begin(), m_order.end(), target);
      moveColumn(col, static_cast<int>(it - m_order.begin()));
    }
  }
}

void KvGridTableView::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  // The edge is tested first, since rowAt has no row to give in the header.
  if (const int rc = headerColumnAtResizeEdge(pt); rc >= 0) {
    bestFit(rc);
    return;
  }
  const int row = rowAt(pt);
  if (row < 0 || m_c->isGroupFooterRow(row)) return;
  if (m_c->isGroupRow(row)) {
    const int g = m_c->groupOfRow(row);
    m_c->setGroupExpanded(g, !m_c->group(g).expanded);
    return;
  }
  // The column can be -1 here, when the double click fell beside the columns; the handler has to
  // allow for that.
  if (OnDblClick) OnDblClick(row, columnAt(pt));
}

bool KvGridTableView::cellEditable(int row, int column) const {
  // The new-item row, which goes by row -1, is refused here; startNewItem asks OnEditing itself.
  if (row < 0 || column < 0) return false;
  if (!(m_model->flags(m_model->index(row, column)) & Qt::ItemIsEditable)) return false;
  // The owner's veto is asked at each call. F2 asks here and startEditing asks again, so a handler
  // must bear two questions for one edit.
  if (OnEditing && !OnEditing(row, column)) return false;
  return true;
}

void KvGridTableView::moveFocus(int row, int column, Qt::KeyboardModifiers mods) {
  if (m_c->rowCount() == 0) return;
  // Callers pass row - 1 or row + a page without checking the limits; the move then stops at the
  // first or last row.
  row = std::clamp(row, 0, m_c->rowCount() - 1);
  // Group footers take no focus: go on past them, or back when none follows.
  const int step = row < focusedRow() ? -1 : 1;
  // With a footer at row 5, Down from row 4 goes on to 6. If 5 is the last row, the first pass
  // runs out of rows and the second goes back to 4, so the focus stays put.
  for (const int dir : {step, -step}) {
    int r = row;
    while (r >= 0 && r < m_c->rowCount() && m_c->isGroupFooterRow(r)) r += dir;
    if (r >= 0 && r < m_c->rowCount()) {
      row = r;
      break;
    }
  }
  if (m_c->isGroupFooterRow(row)) return;
  if (m_opt.multiSelect && (mods & Qt::ShiftModifier)) {
    // The first Shift move fixes the anchor at the row the focus is leaving; later ones stretch or
    // shrink the range from there.
    if (m_anchorRow < 0) m_anchorRow = focusedRow();
    m_selected.clear();
    for (int r = std::min(m_anchorRow, row); r <= std::max(m_anchorRow, row); ++r) selectRow(r, true);
  } else if (!(mods & Qt::ControlModifier)) {
    // A plain move takes the anchor along but leaves a multiple selection as it is. With Ctrl
    // neither anchor nor selection changes.
    m_anchorRow = row;
    if (!m_selected.isEmpty() && !m_opt.multiSelect) clearSelection();
  }
  setFocusedCell(row, column);
  // Near the end of the loaded rows, grid mode fetches more.
  if (row >= m_c->rowCount() - 1 && m_c->canFetchMore()) m_c->fetchMore();
}

void KvGridTableView::incrementalSearch(const QString& text) {
  // Needs a valid focused column, as no check is made here. Columns that cannot be sorted are not
  // searched either.
  KvGridColumn* c = m_c->column(m_focusedColumn);
  if (!c->canSort) return;
  if (m_opt.sortOnIncSearch && c->sortOrder == KvGridSortOrder::None) {
    // The text is copied and put back after the sorting, so the search goes on from it whatever
    // sorting does to m_incSearch.
    const QString saved = text;
    m_c->clearSorting();
    m_c->setSorting(c, KvGridSortOrder::Ascending);
    m_incSearch = saved;
  }
  // Looks from the top through the rows now in the view and fetches none. In this loop m_incSearch
  // changes on a match alone: after "ab", an "x" that no row fits leaves "ab", and the next letter
  // is tried after that.
  for (int r = 0; r < m_c->rowCount(); ++r) {
    if (!m_c->isDataRow(r)) continue;
    if (m_c->displayText(r, m_focusedColumn).startsWith(text, Qt::CaseInsensitive)) {
      m_incSearch = text;
      setFocusedCell(r, m_focusedColumn);
      return;
    }
  }
}

void KvGridTableView::deleteFocusedRecord() {
  KvDataSet* ds = m_c->dataSet();
  const int row = focusedRow();
  // A group row, or no focused row, has no store row and so nothing to delete.
  if (!ds || !m_opt.deleting || m_c->storeRow(row) < 0) return;
  // Without an OnConfirm handler the record is deleted without a question.
  if (OnConfirm && !OnConfirm(QStringLiteral("Czy usunąć rekord?"))) return;
  // deleteRecord takes no row: it works on the data set's current record, so the focused row is
  // set there first.
  m_c->setFocusedRow(row);
  ds->deleteRecord();
}

bool KvGridTableView::event(QEvent* e) {
  // Tab moves between cells, not to the next widget.
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Shift+Tab arrives as Key_Backtab. With Ctrl or Alt the key is left to the base class.
    // Returning true keeps QWidget from moving the focus to another widget.
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      keyPressEvent(k);
      return true;
    }
  }
  return QAbstractScrollArea::event(e);
}

void KvGridTableView::keyPressEvent(QKeyEvent* e) {
  const int row = focusedRow();
  const int col = m_focusedColumn;
  const Qt::KeyboardModifiers mods = e->modifiers();
  // The visible columns in display order; the left, right, Home and End moves count in this list,
  // not in column numbers.
  std::vector<int> shown;
  for (int c : m_order)
    if (m_c->column(c)->visible) shown.push_back(c);
  const auto pos = std::find(shown.begin(), shown.end(), col);
  // When the focused column is hidden, moves start from the first shown column.
  const int ci = pos == shown.end() ? 0 : static_cast<int>(pos - shown.begin());
  // Steps past the end of a row go on in the next or previous one: with three columns, a step
  // right from index 2 gives index 0 and row + 1. moveFocus limits the row, so on the last row the
  // step comes round to its first column.
  auto nextCell = [&](int delta) {
    int r = row, i = ci + delta;
    if (i >= static_cast<int>(shown.size())) {
      i = 0;
      ++r;
    } else if (i < 0) {
      i = static_cast<int>(shown.size()) - 1;
      --r;
    }
    if (!shown.empty()) moveFocus(r, shown[static_cast<size_t>(i)]);
  };
  if (e->matches(QKeySequence::Copy)) {
    copyCell();
    return;
  }
  if (e->matches(QKeySequence::SelectAll) && m_opt.multiSelect) {
    selectAll();
    return;
  }
  if (e->key() == Qt::Key_F && (mods & Qt::ControlModifier)) {
    showFindPanel();
    return;
  }
  if (e->key() == Qt::Key_Delete && (mods & Qt::ControlModifier)) {
    deleteFocusedRecord();
    return;
  }
  const bool groupRow = row >= 0 && m_c->isGroupRow(row);
  switch (e->key()) {
    // Up and Down end a running incremental search, so the next typed letter starts a new one.
    case Qt::Key_Up: m_incSearch.clear(); moveFocus(row - 1, col, mods); return;
    case Qt::Key_Down: m_incSearch.clear(); moveFocus(row + 1, col, mods); return;
    case Qt::Key_PageUp: moveFocus(row - visibleRowCount(), col, mods); return;
    case Qt::Key_PageDown: moveFocus(row + visibleRowCount(), col, mods); return;
    case Qt::Key_Home:
      if (mods & Qt::ControlModifier) moveFocus(0, col, mods);
      else if (!shown.empty()) moveFocus(row, shown.front());
      return;
    case Qt::Key_End:
      if (mods & Qt::ControlModifier) {
        // All rows must be loaded before rowCount() is read, or the focus would stop at the last
        // row fetched so far.
        m_c->fetchAll();
        moveFocus(m_c->rowCount() - 1, col, mods);
      } else if (!shown.empty()) {
        moveFocus(row, shown.back());
      }
      return;
    case Qt::Key_Left:
      // On a group row the arrows close and open the group instead of moving between cells.
      if (groupRow) m_c->setGroupExpanded(m_c->groupOfRow(row), false);
      else nextCell(-1);
      return;
    case Qt::Key_Right:
      if (groupRow) m_c->setGroupExpanded(m_c->groupOfRow(row), true);
      else nextCell(1);
      return;
    case Qt::Key_Plus:
      if (groupRow) m_c->setGroupExpanded(m_c->groupOfRow(row), true);
      return;
    case Qt::Key_Minus:
      if (groupRow) m_c->setGroupExpanded(m_c->groupOfRow(row), false);
      return;
    case Qt::Key_Tab: nextCell(1); return;
    case Qt::Key_Backtab: nextCell(-1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (groupRow) {
        m_c->setGroupExpanded(m_c->groupOfRow(row), !m_c->group(m_c->groupOfRow(row)).expanded);
        return;
      }
      nextCell(1);
      return;
    case Qt::Key_F2:
      if (cellEditable(row, col)) startEditing(row, col);
      return;
    case Qt::Key_Escape: {
      // This is Escape without an open editor; in an editor, eventFilter takes the key first. It
      // ends the search and cancels a record that is being edited or inserted.
      m_incSearch.clear();
      KvDataSet* ds = m_c->dataSet();
      if (ds && (ds->state() == dsEdit || ds->state() == dsInsert)) ds->cancel();
      viewport()->update();
      return;
    }
    case Qt::Key_Insert:
      if (m_opt.inserting && m_c->dataSet()) {
        // A record from the Insert key does not belong to the new-item row; with the flag still
        // set, inNewItemRow would report it as such.
        m_newItemActive = false;
        m_c->dataSet()->insert();
      }
      return;
    case Qt::Key_Space:
      // Without multiple selection Space falls through and counts as typed text, which can open an
      // editor.
      if (m_opt.multiSelect && row >= 0) {
        selectRow(row, !isRowSelected(row));
        return;
      }
      break;
    case Qt::Key_Backspace:
      if (!m_incSearch.isEmpty()) {
        // Shortens the search text without looking again, so the focus stays on the row found
        // last.
        m_incSearch.chop(1);
        viewport()->update();
      }
      return;
    default: break;
  }
  const QString t = e->text();
  // A printable key opens an editor with that text where the cell can be edited, and goes to the
  // incremental search otherwise. Ctrl and Alt combinations are left out as commands.
  if (!t.isEmpty() && t.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier)) && row >= 0 && !groupRow) {
    if (cellEditable(row, col)) {
      startEditing(row, col, t);
      return;
    }
    if (m_opt.incSearch) {
      incrementalSearch(m_incSearch + t);
      viewport()->update();
      return;
    }
  }
  QAbstractScrollArea::keyPressEvent(e);
}

// --- new-item row ----------------------------------------------------------------------------------

bool KvGridTableView::startNewItem(int column) {
  KvDataSet* ds = m_c->dataSet();
  // Returns false when no record was begun. True means that one is being added, even if no editor
  // could be opened for it.
  if (!ds || !ds->active() || !(m_opt.appending || m_opt.inserting)) return false;
  // A value refused in the open editor stops the new record here, unlike a click, which goes on.
  if (m_editor && !commitEditing()) return false;
  // Without a usable column the first visible one that can take focus is chosen; if there is none,
  // column stays -1 and the record is added without an editor.
  if (column < 0 || column >= m_c->columnCount() || !m_c->column(column)->visible) {
    column = -1;
    for (int c : m_order)
      if (m_c->column(c)->visible && m_c->column(c)->canFocus) {
        column = c;
        break;
      }
  }
  // Set before append(), so code that runs during it already finds the new-item row active. If
  // append() fails, the flag is taken back and the error goes on to the caller.
  m_newItemActive = true;
  try {
    ds->append();
  } catch (...) {
    m_newItemActive = false;
    throw;
  }
  viewport()->update();
  emit newItemRowFocused();
  // The record being added is edited in the new-item row itself.
  if (column < 0 || !m_c->column(column)->field || (OnEditing && !OnEditing(-1, column))) return true;
  // cellRect cannot be used, as it gives nothing for row -1. The column's place is joined with the
  // new-item row's height instead.
  QRect r;
  for (const ColumnPlace& p : places())
    if (p.column == column) r = QRect(p.x, newItemRowRect().top(), p.width, newItemRowHeight());
  KvGridColumn* c = m_c->column(column);
  QWidget* w = c->properties ? c->properties->createInplaceEditor(viewport(), c->field) : kvCreateDefaultEditor(viewport(), c->field);
  if (!w) return true;
  m_focusedColumn = column;
  kvSetEditorValue(w, c->properties ? c->properties->editorValue(c->field, c->field->value()) : c->field->value(),
                   c->field->asString());
  // Row -1 marks the editor as the new-item row's, and commitEditing then writes into the field
  // directly instead of through the model.
  showEditor(w, r, -1, column);
  return true;
}

bool KvGridTableView::inNewItemRow() const {
  KvDataSet* ds = m_c->dataSet();
  // Both conditions are needed: the flag can outlast the record, and dsInsert also holds for a
  // record begun with the Insert key.
  return m_newItemActive && ds && ds->state() == dsInsert;
}

// --- editing ---------------------------------------------------------------------------------------

bool KvGridTableView::startEditing(int row, int column, const QString& firstText) {
  // One editor at a time: an open one is committed first, and a refused value there does not keep
  // this cell from opening.
  if (m_editor) commitEditing();
  if (!cellEditable(row, column)) return false;
  setFocusedCell(row, column);
  KvGridColumn* c = m_c->column(column);
  QWidget* w = c->properties ? c->properties->createInplaceEditor(viewport(), c->field) : kvCreateDefaultEditor(viewport(), c->field);
  if (!w) return false;
  const QVariant cellValue = m_c->value(row, column);
  kvSetEditorValue(w, c->properties ? c->properties->editorValue(c->field, cellValue) : cellValue, m_c->editText(row, column));
  // The text that opened the editor replaces the cell's value, so typing over a cell works without
  // deleting first.
  if (!firstText.isEmpty()) {
    if (auto* le = qobject_cast<QLineEdit*>(w)) {
      le->setText(firstText);
    } else if (auto* inner = qobject_cast<QLineEdit*>(w->focusProxy())) {
      // An editor kind learns of the typed text as of the user's.
      inner->selectAll();
      // A key event with no key code carries the text into the selected content, so the editor
      // reacts as to typing. The event filter is installed later, in showEditor, so OnEditorKey
      // does not see this key.
      QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, firstText);
      QApplication::sendEvent(inner, &typed);
    }
  }
  showEditor(w, cellRect(row, column), row, column);
  return true;
}

void KvGridTableView::showEditor(QWidget* w, const QRect& geometry, int row, int column) {
  w->setGeometry(geometry);
  // Keys and focus reach the editor's inner controls (editor kinds wrap one).
  w->installEventFilter(this);
  // Children that exist now get the filter; one the editor creates later would not be watched.
  for (QWidget* child : w->findChildren<QWidget*>()) child->installEventFilter(this);
  w->show();
  w->setFocus();
  // Set after setFocus: until then eventFilter sees no open editor, so focus changes while it
  // opens cannot commit it.
  m_editor = w;
  m_editRow = row;
  m_editColumn = column;
}

bool KvGridTableView::commitEditing() {
  // Nothing open counts as success, so callers can commit without asking first.
  if (!m_editor) return true;
  // m_editor is cleared before the value is checked or written. Whatever that sets off, such as a
  // message taking the focus, then finds no open editor and cannot commit a second time. The
  // QPointer notices if the widget is deleted meanwhile.
  QPointer<QWidget> w = m_editor;
  m_editor = nullptr;
  const QVariant v = kvEditorValue(w);
  const int row = m_editRow, column = m_editColumn;
  bool ok = true;
  KvGridColumn* c = m_c->column(column);
  // The check runs for text values; a handler refuses by filling err. Values of other types go on
  // unchecked to the write.
  if (c->properties && c->properties->OnValidate && v.metaType().id() == QMetaType::QString) {
    QString err;
    c->properties->OnValidate(v.toString(), err);
    if (!err.isEmpty()) ok = false;
  }
  if (ok && row < 0) {
    // The new-item row's editor writes into the record being added.
    try {
      // The column's kind may write the value itself and says so by returning true. Otherwise text
      // goes through setAsString, and other types are set as they are.
      if (c->properties && c->properties->writeValue(c->field, v)) {
        // the column's kind wrote the value
      } else if (v.metaType().id() == QMetaType::QString) {
        c->field->setAsString(v.toString());
      } else {
        c->field->setValue(v);
      }
    } catch (const std::exception&) {
      // An error from the field counts as a refused value and goes no further than the result
      // false.
      ok = false;
    }
  } else if (ok) {
    // An existing row is written through the model, whose setData tells by its result whether the
    // value was taken.
    ok = m_model->setData(m_model->index(row, column), v, Qt::EditRole);
  }
  // A refused value: the editor goes, the record keeps its value, the cell shows why.
  if (w) w->deleteLater();
  // The focus comes back to the grid, so that its keys work again once the editor is gone.
  setFocus();
  viewport()->update();
  return ok;
}

void KvGridTableView::cancelEditing() {
  if (!m_editor) return;
  QPointer<QWidget> w = m_editor;
  // Cleared before the focus moves, so the FocusOut that setFocus causes does not commit the value
  // being dropped.
  m_editor = nullptr;
  if (w) w->deleteLater();
  setFocus();
  viewport()->update();
}

bool KvGridTableView::eventFilter(QObject* o, QEvent* e) {
  if (o == m_findEdit && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Escape) {
      hideFindPanel();
      return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      applyFindText();
      return true;
    }
  }
  // Editors can consist of several widgets, so events of any descendant count as the editor's.
  const bool inEditor = m_editor && o->isWidgetType() && (o == m_editor || m_editor->isAncestorOf(static_cast<QWidget*>(o)));
  if (inEditor && e->type() == QEvent::KeyPress && OnEditorKey && !m_inEditorKey) {
    // The owner sees the key first; what it sends on meanwhile passes by.
    m_inEditorKey = true;
    bool taken = false;
    try {
      taken = OnEditorKey(o, static_cast<QKeyEvent*>(e));
    } catch (...) {
      m_inEditorKey = false;
      throw;
    }
    m_inEditorKey = false;
    if (taken) return true;
  }
  // inEditor was worked out before OnEditorKey ran. The handler may have closed the editor since;
  // cancelEditing and commitEditing then simply do nothing.
  if (inEditor && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Escape) {
      cancelEditing();
      return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Tab) {
      // Kept before the commit, as whatever the write sets off may open another editor and change
      // the members.
      const int row = m_editRow, col = m_editColumn;
      commitEditing();
      if (row < 0) return true;  // the new-item row's record stays being added
      setFocusedCell(row, col);
      // Enter and Tab both move on as Tab does in the grid, to the next cell or the next row's
      // first one. This happens after a refused value too.
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
      keyPressEvent(&tab);
      return true;
    }
  }
  // Focus leaving for the editor's own drop-down keeps the editor open.
  if (inEditor && e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
    // At FocusOut the new focus widget is not settled yet, so the check waits for the next turn of
    // the event loop. By then the editor may be gone or replaced, which the QPointer comparison
    // tells.
    QTimer::singleShot(0, this, [this, w = QPointer<QWidget>(m_editor)] {
      if (!w || m_editor != w) return;
      const QWidget* f = QApplication::focusWidget();
      // Focus that moved between the editor's own controls keeps it open. Focus elsewhere commits,
      // also when no widget of the application has it.
      if (f && (f == w || w->isAncestorOf(f))) return;
      commitEditing();
    });
  }
  return QAbstractScrollArea::eventFilter(o, e);
}

// --- copy -----------------------------------------------------------------------------------------

void KvGridTableView::copyCell() {
  if (focusedRow() < 0) return;
  QGuiApplication::clipboard()->setText(focusedCellText());
}

void KvGridTableView::copyRows() { QGuiApplication::clipboard()->setText(selectedRowsText()); }

// --- menus ------------------------------------------------------------------------------------------

QMenu* KvGridTableView::createHeaderMenu(int column) {
  auto* m = new QMenu(this);
  KvGridColumn* c = m_c->column(column);
  QAction* a = m->addAction(QStringLiteral("Sortuj rosnąco"), this, guarded([this, c] { m_c->setSorting(c, KvGridSortOrder::Ascending); }));
  a->setEnabled(c->canSort);
  a = m->addAction(QStringLiteral("Sortuj malejąco"), this, guarded([this, c] { m_c->setSorting(c, KvGridSortOrder::Descending); }));
  a->setEnabled(c->canSort);
  a = m->addAction(QStringLiteral("Wyczyść sortowanie"), this, guarded([this, c] {
    m_c->setSorting(c, KvGridSortOrder::None, KvGridDataController::SortMode::Remove);
  }));
  // Open only for a sorted column, as there is nothing to remove otherwise.
  a->setEnabled(c->sortOrder != KvGridSortOrder::None);
  m->addSeparator();
  a = m->addAction(QStringLiteral("Grupuj według tej kolumny"), this, guarded([this, c] {
    m_c->setGrouping(c, static_cast<int>(m_c->groupingColumns().size()));
  }));
  // A column that already groups has a groupIndex of 0 or more and cannot be added again.
  a->setEnabled(c->canGroup && c->groupIndex < 0);
  a = m->addAction(QStringLiteral("Panel grupowania"), this, [this] {
    m_opt.groupByBox = !m_opt.groupByBox;
    // The group panel takes its height from the data area, so the count of rows in sight and the
    // scroll range change with it.
    updateScrollBars();
    viewport()->update();
  });
  a->setCheckable(true);
  a->setChecked(m_opt.groupByBox);
  a = m->addAction(QStringLiteral("Stopka"), this, [this, c] {
    // Shows the footer with a count, or hides it by clearing every footer summary.
    if (m_c->hasFooter()) {
      for (int i = 0; i < m_c->columnCount(); ++i) m_c->column(i)->footerKind = KvGridSummaryKind::None;
    } else {
      c->footerKind = KvGridSummaryKind::Count;
    }
    // The summary kinds are just settings on the columns; rebuild() brings the view in line with
    // them.
    m_c->rebuild();
  });
  a->setCheckable(true);
  a->setChecked(footerVisible());
  m->addSeparator();
  m->addAction(QStringLiteral("Ukryj kolumnę"), this, [this, column] { setColumnVisible(column, false); });
  a = m->addAction(QStringLiteral("Wybór kolumn"), this, [this] { showColumnChooser(); });
  a->setEnabled(m_opt.columnsQuickCustomization);
  m->addSeparator();
  m->addAction(QStringLiteral("Dopasuj szerokość"), this, [this, column] { bestFit(column); });
  // Called last, so the owner finds the finished menu and can add to it or change its entries.
  if (OnHeaderMenu) OnHeaderMenu(m, column);
  return m;
}

QMenu* KvGridTableView::createGroupRowMenu(int) {
  auto* m = new QMenu(this);
  // Both entries act on all groups, so the row that was clicked plays no part.
  m->addAction(QStringLiteral("Rozwiń wszystko"), this, [this] { m_c->expandAll(); });
  m->addAction(QStringLiteral("Zwiń wszystko"), this, [this] { m_c->collapseAll(); });
  return m;
}

QMenu* KvGridTableView::createRowPinMenu(int row) {
  auto* m = new QMenu(this);
  // The actions keep the store row, because row numbers can shift while the menu is open.
  const int storeRow = m_c->storeRow(row);
  const KvGridDataController::Pin now = m_c->rowPin(storeRow);
  const std::pair<const char*, KvGridDataController::Pin> items[] = {
      {"Przypnij na górze", KvGridDataController::Pin::Top},
      {"Przypnij na dole", KvGridDataController::Pin::Bottom},
      {"Odepnij", KvGridDataController::Pin::None}};
  for (const auto& [text, pin] : items) {
    QAction* a = m->addAction(QString::fromUtf8(text), this, [this, storeRow, p = pin] {
      m_c->setRowPin(storeRow, p);
      // Pinning moves rows under a resting mouse, so the old hot row no longer fits; the next
      // mouse move finds the new one.
      m_hotRow = -1;
      viewport()->update();
    });
    // The row's own state is no choice.
    a->setEnabled(pin != now);
  }
  return m;
}

QString KvGridTableView::focusedFieldName() const {
  // An index outside the columns gives an empty name rather than a failing lookup.
  return m_focusedColumn >= 0 && m_focusedColumn < m_c->columnCount() ? m_c->column(m_focusedColumn)->fieldName
                                                                       : QString();
}

QMenu* KvGridTableView::createFooterMenu(int column, bool groupFooter) {
  auto* m = new QMenu(this);
  KvGridColumn* c = m_c->column(column);
  const std::pair<const char*, KvGridSummaryKind> kinds[] = {
      {"Suma", KvGridSummaryKind::Sum},         {"Min", KvGridSummaryKind::Min},
      {"Max", KvGridSummaryKind::Max},          {"Liczba", KvGridSummaryKind::Count},
      {"Średnia", KvGridSummaryKind::Average},  {"Brak", KvGridSummaryKind::None}};
  // Sum and average are offered for number fields alone; a column without a field counts as not
  // numeric. Min, max and count stay open to all.
  const bool numeric = c->field && (c->field->dataType() == ftInteger || c->field->dataType() == ftSmallint ||
                                    c->field->dataType() == ftLargeint || c->field->dataType() == ftFloat ||
                                    c->field->dataType() == ftBCD || c->field->dataType() == ftFMTBcd ||
                                    c->field->dataType() == ftCurrency || c->field->dataType() == ftWord ||
                                    c->field->dataType() == ftExtended || c->field->dataType() == ftSingle);
  for (const auto& [text, kind] : kinds) {
    // The reference names a member of the column, not the local variable, so the action can still
    // write through it after this method returns. The column must live as long as the menu.
    KvGridSummaryKind& target = groupFooter ? c->groupFooterKind : c->footerKind;
    QAction* a = m->addAction(QString::fromUtf8(text), this, [this, &target, k = kind] {
      target = k;
      m_c->rebuild();
    });
    a->setCheckable(true);
    a->setChecked(target == kind);
    if ((kind == KvGridSummaryKind::Sum || kind == KvGridSummaryKind::Average) && !numeric) a->setEnabled(false);
  }
  return m;
}

QMenu* KvGridTableView::createFilterMenu(int column) {
  auto* m = new QMenu(this);
  KvGridColumn* c = m_c->column(column);
  // The column's filter becomes `conditions` (none: no filter on the column).
  auto filterBy = [this, c](std::vector<KvGridFilterCondition> conditions) {
    return guarded([this, c, conditions = std::move(conditions)] {
      // The filter is read when the entry is chosen, not when the menu is built, and just this
      // column's part is replaced. Conditions on other columns stay.
      KvGridFilterCriteria f = m_c->filter();
      if (conditions.empty()) f.removeColumnFilter(c->fieldName);
      else f.setColumnFilter(c->fieldName, conditions);
      m_c->setFilter(f);
    });
  };
  auto condition = [](KvGridFilterOp op, const QVariant& value = {}, const QString& text = {}) {
    KvGridFilterCondition cond;
    cond.op = op;
    cond.value = value;
    cond.displayText = text;
    return cond;
  };
  // An empty list of conditions removes the column's filter, which shows all its values again.
  m->addAction(QStringLiteral("(Wszystkie)"), this, filterBy({}));
  m->addAction(QStringLiteral("Własny..."), this, guarded([this, column] { runFilterBuilder(column); }));
  m->addAction(QStringLiteral("(Puste)"), this, filterBy({condition(KvGridFilterOp::Blank)}));
  m->addAction(QStringLiteral("(Niepuste)"), this, filterBy({condition(KvGridFilterOp::NonBlank)}));
  m->addSeparator();
  // Collecting the values can mean fetching all rows, hence the busy state. As errors stop in
  // runGuarded, the menu still appears, with its fixed entries.
  setBusy(true);
  QList<QPair<QString, QVariant>> values;
  // Stopped while every row is fetched: the list offers no values.
  runGuarded([&] { values = m_c->filterValues(column, m_opt.columnFilteredItemsList); });
  setBusy(false);
  // The entry keeps both the value to compare and the text to show for the condition, and the
  // column itself chooses the operator.
  for (const auto& [text, value] : values) m->addAction(text, this, filterBy({condition(c->dropDownFilterOp, value, text)}));
  return m;
}

void KvGridTableView::showColumnChooser() {
  // "Wybór kolumn": a list of the columns with check boxes.
  auto* d = new QDialog(this);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(QStringLiteral("Wybór kolumn"));
  auto* l = new QVBoxLayout(d);
  auto* list = new QListWidget(d);
  for (int i : m_order) {
    auto* it = new QListWidgetItem(m_c->column(i)->headerText(), list);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(m_c->column(i)->visible ? Qt::Checked : Qt::Unchecked);
    // The list follows m_order, so the position in it is not the column number; that is kept with
    // the item.
    it->setData(Qt::UserRole, i);
  }
  // Connected after the list is filled, or setting the first check marks would already call
  // setColumnVisible.
  connect(list, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) {
    setColumnVisible(it->data(Qt::UserRole).toInt(), it->checkState() == Qt::Checked);
  });
  l->addWidget(list);
  // The dialog is not modal and has no OK button: each check mark takes effect at once, and
  // closing the dialog deletes it.
  d->show();
}

void KvGridTableView::contextMenuEvent(QContextMenuEvent* e) {
  const QPoint pt = e->pos();
  QMenu* m = nullptr;
  if (m_opt.header && pt.y() >= groupPanelHeight() && pt.y() < groupPanelHeight() + headerHeight()) {
    const int col = columnAt(pt);
    if (col >= 0) m = createHeaderMenu(col);
  } else if (footerVisible() && pt.y() >= dataBottom()) {
    const int col = columnAt(pt);
    if (col >= 0) m = createFooterMenu(col);
  } else {
    const int row = rowAt(pt);
    if (row >= 0 && m_c->isGroupFooterRow(row)) {
      const int col = columnAt(pt);
      if (col >= 0) m = createFooterMenu(col, true);
    } else if (row >= 0 && m_c->isGroupRow(row)) {
      m = createGroupRowMenu(row);
    } else {
      // The focus moves to the clicked row before the owner's menu is asked for, so its commands
      // apply to that row. Beside the columns the focused column is kept.
      if (row >= 0) setFocusedCell(row, columnAt(pt) >= 0 ? columnAt(pt) : m_focusedColumn);
      // The handler is also called with row -1 for a click on empty space. It may return null for
      // no menu, and the view does not delete the menu it gets.
      if (OnContextMenu) {
        if (QMenu* own = OnContextMenu(row, columnAt(pt))) own->popup(viewport()->mapToGlobal(pt));
      }
      return;
    }
  }
  if (m) {
    // popup returns at once, unlike exec in mousePressEvent, so the menu has to delete itself when
    // it closes.
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->popup(viewport()->mapToGlobal(pt));
  }
}
