/*
 * Runs the popup of a lookup editor: it lists a provider's rows, lets keys, the mouse or a search
 * text move the focused row, and hands that row's key to OnAccept. Bind comes before Popup, which
 * counts the bound rows and looks for the key among them. A close goes through CloseUp, or through
 * hideEvent alone when the window is hidden from elsewhere; closing_ tells the two apart, so the
 * clean-up runs once. hideEvent calls OnClosed, so on acceptance that comes before OnAccept.
 */
#include "framework/ui/editors/TKvExtLookupGrid.h"

#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/elements/TKvTextEditUISearchItem.h"
#include "framework/ui/grid/TKvGridDBTableView.h"
#include "platform/widgets/editors/KvLookupIndex.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/base/KvUiService.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSetError.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

bool isNavigationKey(int key) {
  return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

bool isAcceptKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The Ctrl bit is tested, not the whole modifier set: Enter on the keypad carries a keypad
// modifier too and would fail an equality test.
bool isCtrlEnter(const QKeyEvent* key) {
  return isAcceptKey(key->key()) && (key->modifiers() & Qt::ControlModifier);
}

}  // namespace

// Watches the application's keys while the drop-down is open, so that
// Ctrl+Enter in a cell's editor accepts before the view takes it for the
// end of the cell edit.
class KvDropDownKeys : public QObject {
 public:
  // The grid is the parent, so the filter is deleted with it and grid_ stays valid for the
  // filter's life.
  explicit KvDropDownKeys(TKvExtLookupGrid* grid) : QObject(grid), grid_(grid) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // As a filter on the application this sees the events of other objects too, so the cheap tests
    // come first; isWidgetType is what makes the cast below valid.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !grid_->editsInGrid()) return false;
    auto* target = static_cast<QWidget*>(watched);
    // The search box lies outside the view, so its Ctrl+Enter is left to the grid's own
    // eventFilter.
    if (!grid_->isVisible() || !grid_->View()->isAncestorOf(target)) return false;
    if (!isCtrlEnter(static_cast<QKeyEvent*>(event))) return false;
    grid_->postAndAccept();
    return true;
  }

 private:
  TKvExtLookupGrid* grid_;
};

TKvExtLookupGrid::TKvExtLookupGrid(QWidget* editor)
    : QFrame(editor, Qt::Popup), editor_(editor), view_(new TKvGridDBTableView(this)) {
  setFrameShape(QFrame::Box);
  setLineWidth(1);
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(1, 1, 1, 1);
  box->setSpacing(0);
  box->addWidget(view_);
  // The height follows the rows shown, below the view's own minimum too.
  view_->setMinimumHeight(1);
  KvGridTableView::Options o = view_->options();
  o.incSearch = true;
  o.cellSelect = true;
  o.hideSelection = false;
  o.invertSelect = true;
  o.multiSelect = false;
  o.columnAutoWidth = true;
  o.gridLines = KvGridLines::Horizontal;
  o.groupByBox = false;
  o.indicator = true;
  o.header = true;
  o.navigator = false;
  o.showEditButtons = KvGridShowEditButtons::Never;
  o.scrollBars = KvGridScrollBars::Vertical;  // the columns fit the width
  o.editing = o.inserting = o.deleting = o.appending = false;
  o.alwaysShowEditor = false;  // a click on the focused cell opens no editor
  view_->setOptions(o);
  // Keys are caught on the view and mouse events on its viewport, so both need the filter.
  view_->installEventFilter(this);
  view_->viewport()->installEventFilter(this);
  // Without tracking, Qt sends mouse moves only while a button is down, and the rows could not
  // follow the bare pointer.
  view_->viewport()->setMouseTracking(true);
}

void TKvExtLookupGrid::SetEditable(bool editable) { editable_ = editable; }

void TKvExtLookupGrid::SetViewEditing(bool editing) {
  if (editing == viewEditing_) return;
  if (!editing && view_->isEditing()) view_->cancelEditing();
  viewEditing_ = editing;
  KvGridTableView::Options o = view_->options();
  o.editing = editing;
  view_->setOptions(o);
}

// "a" and F2 start an edit; Down has no text, Enter's text is not printable, and Ctrl+C is ruled
// out by its modifier.
bool TKvExtLookupGrid::startsCellEdit(const QKeyEvent* key) const {
  if (key->key() == Qt::Key_F2) return true;
  const QString text = key->text();
  return !text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

void TKvExtLookupGrid::beginRowEdit() {
  // The view edits a cell only while its row is being edited.
  KvDataSet* ds = view_->controller()->dataSet();
  const int row = view_->focusedRow();
  // Only a browsing dataset is put into edit, so further keys in a row already being edited or
  // inserted change nothing here.
  if (!ds || ds->state() != dsBrowse || !ds->canModify() || row < 0) return;
  try {
    view_->controller()->setFocusedRow(row);
    ds->edit();
  } catch (const EKvError& e) {
    // After an error or a silent abort the row stays out of edit, and eventFilter still passes the
    // key on to the view.
    KvUiService::instance().showError(e.message());
  } catch (const EKvAbort&) {
  }
}

// The cell's edit is dropped before the row's. With viewEditing_ off the dataset's state is left
// alone.
void TKvExtLookupGrid::cancelRowEdit() {
  if (view_->isEditing()) view_->cancelEditing();
  KvDataSet* ds = view_->controller()->dataSet();
  if (viewEditing_ && ds && (ds->state() == dsEdit || ds->state() == dsInsert)) ds->cancel();
}

void TKvExtLookupGrid::postAndAccept() {
  // The cell's value has to reach the record before post() stores it.
  if (view_->isEditing() && !view_->commitEditing()) return;  // the cell shows why
  KvDataSet* ds = view_->controller()->dataSet();
  try {
    if (ds && (ds->state() == dsEdit || ds->state() == dsInsert)) ds->post();
  } catch (const EKvError& e) {
    KvUiService::instance().showError(e.message());
    return;
  } catch (const EKvAbort&) {
    return;
  }
  // The key is read only after the post, from the row as stored.
  CloseUp(true);
}

TKvExtLookupGrid::~TKvExtLookupGrid() = default;

void TKvExtLookupGrid::Bind(TKvCustomProvider* provider, const QString& datasetName, const QString& keyFieldNames) {
  // Dots become underscores: "a.b" gives "a_bExtLookupGridView". The name is set first because
  // createDefaultColumns takes it below.
  view_->setObjectName(QString(datasetName).replace(u'.', u'_') + QStringLiteral("ExtLookupGridView"));
  KvGridDataController* c = view_->controller();
  view_->SetProvider(provider);
  c->clearColumns();
  c->setDataSource(provider ? provider->DataSource() : nullptr);
  c->setKeyFieldNames(keyFieldNames);
  // A null provider leaves the grid without a source and without columns.
  if (provider) {
    c->createDefaultColumns(view_->objectName());
    // Captions, visibility and formats from the data source's field definitions.
    view_->InitializeEditors(provider, nullptr);
  }
  if (box_) box_->SetProvider(provider);
}

void TKvExtLookupGrid::EnsureSearchPanel(const QString& searchFields, TKvCustomProvider* provider) {
  // Panel and box are made together, so panel_ answers for both; a later opening only refreshes
  // the fields and, if it differs, the provider.
  if (panel_) {
    box_->SetSearchFields(searchFields);
    if (box_->Provider() != provider) box_->SetProvider(provider);
    return;
  }
  panel_ = new QFrame(this);
  panel_->setObjectName(QStringLiteral("Kv_DropDownGroupBox"));
  panel_->setFixedHeight(kSearchPanelHeight);
  panel_->setAutoFillBackground(true);
  QPalette pal = panel_->palette();
  pal.setColor(QPalette::Window, QColor(204, 226, 240));
  panel_->setPalette(pal);
  auto* row = new QHBoxLayout(panel_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  box_ = new TKvTextEditUISearchItem(panel_, searchFields);
  box_->setObjectName(QStringLiteral("Kv_DropDownTextEdit"));
  box_->setFixedWidth(120);
  row->addWidget(box_);
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, panel_);
  setTabOrder(box_, view_);
  box_->installEventFilter(this);
  box_->SetProvider(provider);
}

// With a height of 300 and a viewport of 260, 40 px lie outside. A 20 px header and five rows of
// 18 px then give 40 + 20 + 90 = 150, if there is no group panel or footer.
int TKvExtLookupGrid::HeightForRows(int rows) const {
  // What is not the rows' area: frames, margins, the search panel, the
  // view's own bars (measured on the laid-out drop-down).
  const int outside = height() - view_->viewport()->height();
  return outside + view_->groupPanelHeight() + view_->headerHeight() + rows * view_->rowHeight() +
         view_->footerHeight();
}

void TKvExtLookupGrid::Popup(const QVariant& key, int rows, bool autoHeight) {
  closing_ = false;
  if (!keys_) keys_ = new KvDropDownKeys(this);
  // Installing the same filter again moves it to the front instead of adding it twice, so repeated
  // openings are harmless.
  qApp->installEventFilter(keys_);
  const int available = view_->controller()->rowCount();
  // With rows 8 and 3 available, autoHeight shows 3; without it 8. An empty list still gets one
  // row, or two when editable.
  int shown = autoHeight ? qMin(rows, available) : rows;
  // A drop-down that takes the focus shows at least two rows.
  shown = qMax(shown, editable_ ? 2 : 1);
  QWidget* e = editor_.data();
  const int width = qMax(e ? e->width() : 0, 250);
  // A hidden window first gets a provisional height, so that the layout has real sizes for
  // HeightForRows to measure.
  if (!isVisible()) resize(width, 300);
  layout()->activate();
  resize(width, HeightForRows(shown));
  if (e) {
    QPoint at = e->mapToGlobal(QPoint(0, e->height()));
    if (QScreen* screen = e->screen()) {
      const QRect area = screen->availableGeometry();
      // Too low for the screen, it opens above the editor: with y 900, height 200 and bottom 1079,
      // 1100 is past the edge, so an editor top of 876 gives y 676.
      if (at.y() + height() > area.bottom()) at.setY(e->mapToGlobal(QPoint(0, 0)).y() - height());
      // The inner qMax keeps the upper bound from falling below the lower one when the drop-down
      // is wider than the screen.
      at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - width)));
    }
    move(at);
  }
  show();
  layout()->activate();
  resize(width, HeightForRows(shown));  // the bars are known now
  // Done after the last resize, so scrolling to the row works with the final height.
  focusKey(key);
  raise();
  if (box_ && box_->isEnabled()) {
    box_->setFocus(Qt::PopupFocusReason);
    box_->selectAll();
  } else {
    view_->setFocus(Qt::PopupFocusReason);
  }
}

// Without a focused data row (none, out of range, or a group row) the key is invalid, and CloseUp
// then closes without calling OnAccept.
QVariant TKvExtLookupGrid::FocusedKey() const {
  const int row = view_->focusedRow();
  if (row < 0 || row >= view_->controller()->rowCount() || view_->controller()->isGroupRow(row)) return {};
  return view_->controller()->recordId(row);
}

// Both keys are compared as KeyText. The first match wins; with no match the focus stays where it
// was.
void TKvExtLookupGrid::focusKey(const QVariant& key) {
  KvGridDataController* c = view_->controller();
  if (!key.isValid() || c->rowCount() == 0) return;
  const QString wanted = KvLookupIndex::KeyText(key);
  for (int row = 0; row < c->rowCount(); ++row)
    if (!c->isGroupRow(row) && KvLookupIndex::KeyText(c->recordId(row)) == wanted) {
      view_->setFocusedCell(row, qMax(0, view_->focusedColumn()));
      view_->scrollToRow(row);
      return;
    }
}

void TKvExtLookupGrid::CloseUp(bool accept) {
  // The first close wins until Popup resets the flag: hide() below runs hideEvent, and a delayed
  // mouse choice may arrive after the window has closed.
  if (closing_) return;
  closing_ = true;
  // Taken before clearSearch, which filters the rows anew and could move the focused row.
  const QVariant key = accept ? FocusedKey() : QVariant();
  if (!accept) cancelRowEdit();
  hide();
  clearSearch();
  if (accept && key.isValid() && OnAccept) OnAccept(key);
}

void TKvExtLookupGrid::clearSearch() {
  // The search narrows the lookup's own rows only while the list is open:
  // the editor's texts come from the same rows.
  if (!box_) return;
  // A search still waiting on the timer would otherwise narrow the rows after the close.
  box_->DelayTimer()->stop();
  // An empty box is not enough: its text may be deleted while the last filter still holds.
  if (box_->text().isEmpty() && box_->LastFilterValue().isEmpty()) return;
  // Signals are blocked so that clearing starts no search of its own; Filter is then called once,
  // directly.
  const QSignalBlocker block(box_);
  box_->clear();
  if (box_->Provider()) box_->Filter();
}

void TKvExtLookupGrid::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  // The application filter is needed only while the window shows; Popup installs it again.
  if (keys_) qApp->removeEventFilter(keys_);
  if (!closing_) {
    // Closed from outside (a click elsewhere): no choice.
    closing_ = true;
    cancelRowEdit();
    clearSearch();
  }
  if (OnClosed) OnClosed();
}

// Takes keys that arrive at the frame itself. Here plain Enter accepts in an editing grid too,
// without Ctrl.
void TKvExtLookupGrid::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return CloseUp(false);
  if (isAcceptKey(event->key())) return editsInGrid() ? postAndAccept() : CloseUp(true);
  QFrame::keyPressEvent(event);
}

bool TKvExtLookupGrid::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The key is not consumed, so the view gets it next and finds the row already in edit.
    if (watched == view_ && editsInGrid() && startsCellEdit(key)) beginRowEdit();
    if (key->key() == Qt::Key_Escape) {
      CloseUp(false);
      return true;
    }
    // In an editing grid, Enter in the search box accepts without Ctrl, since no cell is being
    // edited there.
    if (isAcceptKey(key->key())) {
      // An editing grid takes Enter for its cells; Ctrl+Enter accepts.
      if (editsInGrid() && watched != box_ && !isCtrlEnter(key)) return false;
      if (editsInGrid()) postAndAccept();
      else CloseUp(true);
      return true;
    }
    if (watched == box_ && isNavigationKey(key->key())) {
      // The grid's focused row moves; the focus stays in the search box.
      QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
      // The copy passes this filter again with the view as target, where a navigation key falls
      // through, so it does not loop.
      QApplication::sendEvent(view_, &copy);
      return true;
    }
  }
  if (watched == view_->viewport()) {
    const auto type = event->type();
    if (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const int row = view_->rowAt(mouse->position().toPoint());
      // In an editable drop-down a single click only focuses, so the double click chooses;
      // otherwise the button's release does.
      const bool chooses = editable_ ? type == QEvent::MouseButtonDblClick : type == QEvent::MouseButtonRelease;
      // The close waits for the event loop, so the view finishes this mouse event first; the
      // timer's context drops the call if the grid is deleted meanwhile.
      if (row >= 0 && chooses && mouse->button() == Qt::LeftButton) {
        // The view focuses the row on press; the release or double click chooses it.
        QTimer::singleShot(0, this, [this] { CloseUp(true); });
      } else if (row >= 0 && !editable_ && type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton &&
                 row != view_->focusedRow()) {
        view_->setFocusedCell(row, qMax(0, view_->focusedColumn()));  // the rows follow the mouse
      }
    }
  }
  return QFrame::eventFilter(watched, event);
}
