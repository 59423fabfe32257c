/*
 * Keeps a tool window's list in step with a collection and points the property inspector at
 * whatever the list selects. A selection change posts one deferred event, whose handler,
 * SetSelection, stores the IDs of the selected items and hands the objects to the inspector.
 * Commands and drops change the collection first, then bring the list up to date and reselect,
 * after moves by stored ID because indexes shift. The nesting counter stateLock_ marks list
 * changes made by the code itself, so that they post no event. Open windows sit in one static
 * list, which Show searches before creating another.
 */
#include "platform/widgets/propertygrid/KvCollectionEditor.h"

#include "platform/base/KvErrorText.h"
#include "platform/base/KvUiService.h"
#include "platform/base/meta/TCollection.h"
#include "platform/os/KvSettings.h"
#include "platform/widgets/propertygrid/KvPropertyEditorRegistry.h"
#include "platform/widgets/propertygrid/KvPropertyGrid.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// WM_KV_COLLECTION_DEFER_UPDATE: 0 = the selection changed, else the items.
const QEvent::Type kDeferUpdate = QEvent::Type(QEvent::User + 104);

class DeferEvent : public QEvent {
 public:
  explicit DeferEvent(int kind) : QEvent(kDeferUpdate), kind(kind) {}
  int kind;
};

// The static is built on first use, so there is no initialisation order to respect. A window stays
// in the list until its destructor runs, so closed ones can still be met here.
QList<KvCollectionEditor*>& editors() {
  static QList<KvCollectionEditor*> list;
  return list;
}

// The list: rows dropped onto another, unselected row of the same list move there.
class DragList : public QListWidget {
 public:
  explicit DragList(KvCollectionEditor* editor) : QListWidget(editor), editor_(editor) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
  }

 protected:
  void dragMoveEvent(QDragMoveEvent* e) override {
    QListWidgetItem* target = itemAt(e->position().toPoint());
    // A selected target is refused because it is one of the rows being dragged.
    if (e->source() == this && target && !target->isSelected()) e->acceptProposedAction();
    else e->ignore();
  }
  void dropEvent(QDropEvent* e) override {
    QListWidgetItem* target = itemAt(e->position().toPoint());
    if (e->source() != this || !target || target->isSelected()) {
      e->ignore();
      return;
    }
    const int row = this->row(target);
    // After a drag that ends as a move, Qt's item view removes the dragged rows itself. Reporting
    // IgnoreAction prevents that, as DropOn reorders the collection and the list is refilled from
    // it.
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
    editor_->DropOn(row);
  }

 private:
  KvCollectionEditor* editor_;
};

// The text starts with the item's index, as in "0 - Name", so an insertion or removal also changes
// the texts of the rows behind it, which UpdateListbox detects by comparing.
QString itemText(TCollectionItem* item) {
  return QStringLiteral("%1 - %2").arg(item->Index()).arg(item->GetDisplayName());
}

}  // namespace

QString KvCollectionEditor::SettingsFileName() {
  return QFileInfo(KvSettings::defaultFileName()).absolutePath() + QStringLiteral("/Designer.ini");
}

QList<KvCollectionEditor*> KvCollectionEditor::OpenEditors() { return editors(); }

// Options and mode take no part in the match: a window found here keeps those it was created with.
KvCollectionEditor* KvCollectionEditor::Show(KvPropertyGrid* inspector, QObject* component, TCollection* collection,
                                             const QString& propertyName, Options options, Mode mode) {
  for (KvCollectionEditor* e : editors()) {
    // A closed window lingers until Qt deletes it, and must not be raised again in that time.
    if (e->closing_) continue;
    if (e->inspector_ == inspector && e->component_ == component && e->collection_ == collection &&
        e->propertyName_.compare(propertyName, Qt::CaseInsensitive) == 0) {
      e->show();
      e->raise();
      e->activateWindow();
      return e;
    }
  }
  auto* e = new KvCollectionEditor(inspector, component, collection, propertyName, options, mode);
  // Filling the list before show() also loads the stored geometry, so the window first appears in
  // its final place.
  e->UpdateListbox();
  e->show();
  return e;
}

KvCollectionEditor::KvCollectionEditor(KvPropertyGrid* inspector, QObject* component, TCollection* collection,
                                       const QString& propertyName, Options options, Mode mode)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      inspector_(inspector),
      component_(component),
      collection_(collection),
      propertyName_(propertyName),
      options_(options),
      mode_(mode) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("CollectionEditor"));
  setWindowTitle(propertyName.isEmpty() ? QStringLiteral("CollectionEditor") : propertyName);
  // Kept as a string because closeQuietly drops collection_ before closeEvent writes the settings,
  // which are filed under this name.
  collectionClassName_ = collection ? QLatin1String(collection->metaObject()->className()) : QString();
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(11);
  setFont(f);
  resize(mode == Mode::Commands ? QSize(191, 149) : QSize(370, 277));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  toolbar_ = new QToolBar(this);
  toolbar_->setObjectName(QStringLiteral("Toolbar1"));
  toolbar_->setIconSize(QSize(16, 16));
  layout->addWidget(toolbar_);
  list_ = new DragList(this);
  list_->setObjectName(QStringLiteral("ListView1"));
  list_->setSelectionMode(mode == Mode::Commands ? QAbstractItemView::SingleSelection
                                                 : QAbstractItemView::ExtendedSelection);
  layout->addWidget(list_, 1);

  auto make = [this](const char* name, const QString& caption, const QString& hint, const QKeySequence& key,
                     void (KvCollectionEditor::*run)()) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    if (!key.isEmpty()) a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The commands rethrow what the collection throws. It is caught and shown here because an
    // exception must not travel through Qt's signal delivery.
    connect(a, &QAction::triggered, this, [this, run] {
      try {
        (this->*run)();
      } catch (const std::exception& e) {
        KvUiService::instance().showError(kvErrorText(e));
      }
    });
    // Adding the action to the window itself keeps its shortcut working when the toolbar is hidden
    // and while the list has the focus.
    addAction(a);
    return a;
  };
  acAdd_ = make("acAdd", QStringLiteral("&Add"), QStringLiteral("Add New"), QKeySequence(Qt::Key_Insert), &KvCollectionEditor::Add);
  acDelete_ = make("acDelete", QStringLiteral("&Delete"), QStringLiteral("Delete Selected"), QKeySequence(Qt::Key_Delete),
                   &KvCollectionEditor::Delete);
  acMoveUp_ = make("acMoveUp", QStringLiteral("Move &Up"), QStringLiteral("Move Selected Up"),
                   QKeySequence(Qt::CTRL | Qt::Key_Up), &KvCollectionEditor::MoveUp);
  acMoveDown_ = make("acMoveDown", QStringLiteral("Move Dow&n"), QStringLiteral("Move Selected Down"),
                     QKeySequence(Qt::CTRL | Qt::Key_Down), &KvCollectionEditor::MoveDown);
  acSelectAll_ = make("acSelectAll", QStringLiteral("&Select All"), QString(), QKeySequence(Qt::CTRL | Qt::Key_A),
                      &KvCollectionEditor::SelectAll);
  acToolbar_ = new QAction(QStringLiteral("&Toolbar"), this);
  acToolbar_->setObjectName(QStringLiteral("acToolbar"));
  acToolbar_->setCheckable(true);
  acToolbar_->setChecked(true);
  connect(acToolbar_, &QAction::toggled, toolbar_, &QToolBar::setVisible);
  acTextLabels_ = new QAction(QStringLiteral("Text &Labels"), this);
  acTextLabels_->setObjectName(QStringLiteral("acTextLabels"));
  acTextLabels_->setCheckable(true);
  // toggled fires on a change only, so the 16-pixel icons remain until the labels have been
  // switched on and off again, which sets 24 pixels.
  connect(acTextLabels_, &QAction::toggled, this, [this](bool on) {
    toolbar_->setToolButtonStyle(on ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    if (!on) toolbar_->setIconSize(QSize(24, 24));
  });

  if (mode == Mode::Commands) {
    toolbar_->addAction(acAdd_);
    toolbar_->addAction(acDelete_);
    toolbar_->addSeparator();
    toolbar_->addAction(acMoveUp_);
    toolbar_->addAction(acMoveDown_);
    toolbar_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(toolbar_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
      QMenu menu(this);
      menu.addAction(acTextLabels_);
      menu.exec(toolbar_->mapToGlobal(at));
    });
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
      QMenu menu(this);
      menu.addActions({acAdd_, acDelete_, acMoveUp_, acMoveDown_});
      menu.addSeparator();
      // The toggle belongs in the list's menu, since a hidden toolbar offers no menu from which to
      // bring it back.
      menu.addAction(acToolbar_);
      menu.exec(list_->viewport()->mapToGlobal(at));
    });
  } else {
    toolbar_->hide();
  }

  // The buttons follow at once, but the inspector is updated through the event queue, so a burst
  // of selection changes costs one update.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    updateActions();
    if (stateLock_ == 0) postDeferred(0);
  });
  if (inspector) {
    connect(inspector, &QObject::destroyed, this, [this] { closeQuietly(); });
    // An edited property can change an item's display text, so the rows are compared again after
    // each change in the inspector.
    connect(inspector, &KvPropertyGrid::PropertyChanged, this, [this] {
      if (stateLock_ == 0) ItemsModified();
    });
  }
  if (collection) connect(collection, &QObject::destroyed, this, [this] { closeQuietly(); });
  editors().append(this);
  updateActions();
}

KvCollectionEditor::~KvCollectionEditor() { editors().removeAll(this); }

KvPropertyGrid* KvCollectionEditor::Inspector() const { return inspector_.data(); }

// Closes because the inspector or the collection is gone or a selection failed. Setting closing_
// first stops a second entry and makes closeEvent leave the inspector alone; clearing the pointers
// turns later refreshes into no-ops.
void KvCollectionEditor::closeQuietly() {
  if (closing_) return;
  closing_ = true;
  collection_ = nullptr;
  component_ = nullptr;
  close();
}

QStringList KvCollectionEditor::ItemTexts() const {
  QStringList r;
  if (!collection_) return r;
  for (TCollectionItem* item : collection_->ItemList()) r << itemText(item);
  return r;
}

// Refills the list only if a text differs, so an unchanged list keeps its selection and scroll
// position. A refill loses the selection, and callers that need it restore it through GetSelection
// or SelectRows.
void KvCollectionEditor::UpdateListbox() {
  ++stateLock_;
  const QStringList texts = ItemTexts();
  // An empty collection never counts as unchanged, so the first call gets to readSettings even
  // when there are no items.
  bool same = !texts.isEmpty() && list_->count() == texts.size();
  for (int i = 0; same && i < texts.size(); ++i) same = list_->item(i)->text() == texts[i];
  if (!same) {
    if (!settingsRead_) {
      settingsRead_ = true;
      readSettings();
    }
    list_->clear();
    list_->addItems(texts);
  }
  --stateLock_;
  updateActions();
}

QList<int> KvCollectionEditor::SelectedRows() const {
  QList<int> rows;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->isSelected()) rows << i;
  return rows;
}

// Selects under the lock, so the inspector doesn't follow by itself; a caller that wants it to
// must call SetSelection afterwards. Rows outside the list are skipped.
void KvCollectionEditor::SelectRows(const QList<int>& rows) {
  ++stateLock_;
  list_->clearSelection();
  for (int r : rows)
    if (r >= 0 && r < list_->count()) {
      list_->item(r)->setSelected(true);
      // The explicit Select flag makes the row current without dropping the rows selected before
      // it.
      list_->setCurrentRow(r, QItemSelectionModel::Select);
    }
  --stateLock_;
  updateActions();
}

// Pushes the list's selection to the inspector and records it in itemIds_. With no row selected
// the inspector gets the collection itself.
void KvCollectionEditor::SetSelection() {
  // Rows are used as collection indexes below, so the list must match the collection first. If
  // this refills the list, the selection is gone and the collection is shown.
  UpdateListbox();
  if (selectionError_ || !collection_) return;
  try {
    const QList<int> rows = SelectedRows();
    itemIds_.clear();
    if (mode_ == Mode::ListAndDrag) {
      // The report designer's window shows the selection in its own pane.
      QList<QObject*> items;
      for (int r : rows) items << collection_->Items(r);
      for (int r : rows) itemIds_ << collection_->Items(r)->ID();
      if (inspector_) inspector_->SetShownObjects(items.isEmpty() ? QList<QObject*>{collection_} : items);
      return;
    }
    if (rows.isEmpty()) {
      if (inspector_) inspector_->SetShownObject(collection_);
    } else {
      for (int r : rows) {
        TCollectionItem* item = collection_->Items(r);
        itemIds_ << item->ID();
        if (inspector_) inspector_->SetShownObject(item);
      }
    }
    if (inspector_) inspector_->RefreshRows();
  } catch (const std::exception& e) {
    // Set before the message appears and never reset, so a further deferred update cannot raise
    // the same error again.
    selectionError_ = true;
    KvUiService::instance().showError(kvErrorText(e));
    closeQuietly();
  }
}

// The reverse of SetSelection: finds the items whose IDs were stored and selects the rows they
// occupy now. The inspector is not told, as the selected objects are the same.
void KvCollectionEditor::GetSelection() {
  ++stateLock_;
  list_->clearSelection();
  --stateLock_;
  UpdateListbox();
  if (!collection_) return;
  QList<int> rows, kept;
  for (int id : itemIds_) {
    for (TCollectionItem* item : collection_->ItemList())
      if (item->ID() == id) {
        rows << item->Index();
        kept << id;
      }
  }
  // IDs without an item are forgotten: with 7 and 9 stored and item 7 deleted, only 9 remains.
  itemIds_ = kept;
  SelectRows(rows);
}

void KvCollectionEditor::ItemsModified() {
  if (closing_ || !collection_) return;
  UpdateListbox();
  GetSelection();
}

// At most one event is in the queue. Further requests are dropped, since the handler reads the
// selection as it is when it runs.
void KvCollectionEditor::postDeferred(int kind) {
  if (deferredPending_) return;
  deferredPending_ = true;
  QCoreApplication::postEvent(this, new DeferEvent(kind));
}

bool KvCollectionEditor::event(QEvent* e) {
  if (e->type() == kDeferUpdate) {
    const int kind = static_cast<DeferEvent*>(e)->kind;
    // Handling the event in the middle of a locked change would read a half-built list, so it goes
    // back to the queue with deferredPending_ still set.
    if (stateLock_ > 0) {
      QCoreApplication::postEvent(this, new DeferEvent(kind));
      return true;
    }
    // Cleared before the handler runs, so a change made during the update can post a new event.
    deferredPending_ = false;
    if (kind == 0) SetSelection();
    else ItemsModified();
    return true;
  }
  // Another window may have pointed the inspector elsewhere in the meantime, so activation shows
  // this window's selection again.
  if (e->type() == QEvent::WindowActivate && mode_ == Mode::Commands && !closing_) postDeferred(0);
  if (e->type() == QEvent::KeyPress && mode_ == Mode::Commands) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Enter reaches the window once the focused child has left it unhandled, and moves the user on
    // to the inspector's focused row.
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && inspector_) {
      inspector_->activateWindow();
      inspector_->setFocus();
      inspector_->EditFocusedRow();
      return true;
    }
  }
  return QWidget::event(e);
}

// Outside Commands mode everything but Select All is disabled. The command methods test
// isEnabled() themselves, so direct calls obey the same conditions as the buttons.
void KvCollectionEditor::updateActions() {
  const bool commands = mode_ == Mode::Commands;
  const bool selected = !SelectedRows().isEmpty();
  acAdd_->setEnabled(commands && options_.testFlag(coAdd) && collection_);
  acDelete_->setEnabled(commands && selected && options_.testFlag(coDelete));
  acMoveUp_->setEnabled(commands && selected && options_.testFlag(coMove));
  acMoveDown_->setEnabled(commands && selected && options_.testFlag(coMove));
  acSelectAll_->setEnabled(list_->count() > 0);
}

void KvCollectionEditor::Add() {
  if (!collection_ || !acAdd_->isEnabled()) return;
  ++stateLock_;
  list_->clearSelection();
  --stateLock_;
  const int before = collection_->Count();
  collection_->BeginUpdate();
  try {
    collection_->Add();
  } catch (...) {
    collection_->EndUpdate();
    throw;
  }
  collection_->EndUpdate();
  UpdateListbox();
  // The last row is taken for the new item only if the count grew by exactly one; Add() may have
  // created none or several.
  if (collection_->Count() == before + 1) SelectRows({list_->count() - 1});
  // SelectRows worked under the lock and posted nothing, so the inspector is updated directly.
  SetSelection();
  if (list_->count() > 0) list_->scrollToItem(list_->item(list_->count() - 1));
}

void KvCollectionEditor::Delete() {
  if (!collection_ || !acDelete_->isEnabled()) return;
  const QList<int> rows = SelectedRows();
  if (rows.isEmpty()) return;
  const int at = rows.first();
  // The inspector may be showing the items about to be deleted, so it is emptied before they go.
  if (inspector_) inspector_->Clear();
  collection_->BeginUpdate();
  try {
    if (rows.size() == collection_->Count()) {
      collection_->Clear();
    } else {
      // Deleting from the highest row down keeps the remaining row numbers valid: for rows 1 and
      // 3, removing 3 first leaves 1 where it was.
      for (int i = rows.size() - 1; i >= 0; --i) delete collection_->Items(rows[i]);
    }
  } catch (...) {
    collection_->EndUpdate();
    throw;
  }
  collection_->EndUpdate();
  UpdateListbox();
  // Selects the row that took the place of the first deleted one, or the new last row: deleting
  // row 4 of 5 selects row 3.
  if (list_->count() > 0) SelectRows({at < list_->count() ? at : list_->count() - 1});
  SetSelection();
}

void KvCollectionEditor::MoveUp() {
  if (!collection_ || !acMoveUp_->isEnabled()) return;
  const QList<int> rows = SelectedRows();
  if (rows.isEmpty() || rows.size() == collection_->Count()) return;
  // Collected as pointers before anything moves, because each SetIndex can shift the row numbers
  // of the others.
  QList<TCollectionItem*> items;
  for (int r : rows) items << collection_->Items(r);
  // The first item goes up one place, or stays at 0, and the rest line up behind it: rows 2 and 4
  // end at 1 and 2.
  int index = rows.first() == 0 ? 0 : rows.first() - 1;
  collection_->BeginUpdate();
  for (TCollectionItem* item : items) item->SetIndex(index++);
  collection_->EndUpdate();
  itemIds_.clear();
  for (TCollectionItem* item : items) itemIds_ << item->ID();
  if (inspector_) inspector_->RefreshRows();
  GetSelection();
}

void KvCollectionEditor::MoveDown() {
  if (!collection_ || !acMoveDown_->isEnabled()) return;
  const QList<int> rows = SelectedRows();
  const int n = collection_->Count();
  if (rows.isEmpty() || rows.size() == n) return;
  QList<TCollectionItem*> items;
  for (int r : rows) items << collection_->Items(r);
  // The mirror of MoveUp, filled from the bottom: of five items, row 2 goes to 3 and then row 0 to
  // 2, so the selected items end side by side in their old order.
  int index = rows.last() == n - 1 ? n - 1 : rows.last() + 1;
  collection_->BeginUpdate();
  for (int i = items.size() - 1; i >= 0; --i) items[i]->SetIndex(index--);
  collection_->EndUpdate();
  itemIds_.clear();
  for (TCollectionItem* item : items) itemIds_ << item->ID();
  if (inspector_) inspector_->RefreshRows();
  GetSelection();
}

// Runs without the lock, so the inspector follows through the deferred event as it does after a
// click.
void KvCollectionEditor::SelectAll() {
  if (list_->count() == 0) return;
  if (list_->selectionMode() == QAbstractItemView::SingleSelection) {
    // One row at a time: selecting every row ends on the last one.
    for (int i = 0; i < list_->count(); ++i) list_->setCurrentRow(i);
  } else {
    list_->selectAll();
  }
}

void KvCollectionEditor::DropOn(int target) {
  if (!collection_) return;
  const QList<int> rows = SelectedRows();
  // The target must not be among the dragged rows, since its own item would then move during the
  // loop.
  if (rows.isEmpty() || target < 0 || target >= collection_->Count() || rows.contains(target)) return;
  QList<TCollectionItem*> items;
  for (int r : rows) items << collection_->Items(r);
  collection_->BeginUpdate();
  for (TCollectionItem* item : items) {
    const int old = item->Index();
    item->SetIndex(target);
    // An item from below pushes the target down, so the next index is one higher: in A B C D E,
    // dropping D and E on B gives A D E B C. An item from above closes its gap, so the index
    // stays: dropping A and B on D gives C D A B E.
    if (target < old && target < collection_->Count() - 1) ++target;
  }
  collection_->EndUpdate();
  itemIds_.clear();
  for (TCollectionItem* item : items) itemIds_ << item->ID();
  GetSelection();
}

// Without a stored key the constructor's size and Qt's own placement stand. A single missing value
// falls back to 100 for the position or to the current size.
void KvCollectionEditor::readSettings() {
  if (mode_ != Mode::Commands || collectionClassName_.isEmpty()) return;
  KvSettings settings(SettingsFileName(), QStringLiteral("Designer"));
  auto key = settings.openKey(QStringLiteral("CollectionEditors\\") + collectionClassName_, false);
  if (!key) return;
  const int top = key->readInteger(QStringLiteral("Top")).value_or(100);
  const int left = key->readInteger(QStringLiteral("Left")).value_or(100);
  const int width = key->readInteger(QStringLiteral("Width")).value_or(this->width());
  const int height = key->readInteger(QStringLiteral("Height")).value_or(this->height());
  move(left, top);
  resize(width, height);
  acToolbar_->setChecked(key->readBool(QStringLiteral("Toolbar")).value_or(true));
  acTextLabels_->setChecked(key->readBool(QStringLiteral("TextLabels")).value_or(false));
}

void KvCollectionEditor::writeSettings() {
  if (mode_ != Mode::Commands || collectionClassName_.isEmpty()) return;
  KvSettings settings(SettingsFileName(), QStringLiteral("Designer"));
  const QString path = QStringLiteral("CollectionEditors\\") + collectionClassName_;
  // The old key is removed first, so that nothing but the values written below remains in it.
  settings.deleteKey(path);
  auto key = settings.openKey(path, true);
  if (!key) return;
  // x() and y() include the window frame and width() and height() do not, just as move() and
  // resize() expect, so the window doesn't drift from one session to the next.
  key->writeInteger(QStringLiteral("Left"), x());
  key->writeInteger(QStringLiteral("Top"), y());
  key->writeInteger(QStringLiteral("Width"), width());
  key->writeInteger(QStringLiteral("Height"), height());
  key->writeBool(QStringLiteral("TextLabels"), acTextLabels_->isChecked());
  key->writeBool(QStringLiteral("Toolbar"), acToolbar_->isChecked());
  settings.sync();
}

void KvCollectionEditor::keepOnScreen() {
  QScreen* screen = this->screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  QRect r = frameGeometry();
  if (r.right() > area.right()) r.moveRight(area.right());
  if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
  // Left and top are corrected last so that they win when the window is larger than the screen:
  // 2000 pixels on a 1920 wide area are first moved to -80, then back to 0.
  if (r.left() < area.left()) r.moveLeft(area.left());
  if (r.top() < area.top()) r.moveTop(area.top());
  if (r.topLeft() != frameGeometry().topLeft()) move(r.topLeft());
}

// Stored positions may lie on a screen that is no longer there, so the check is made on every
// show, once the frame geometry can be asked for.
void KvCollectionEditor::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  keepOnScreen();
}

void KvCollectionEditor::closeEvent(QCloseEvent* event) {
  // On an ordinary close the inspector returns to the object that owns the collection. After
  // closeQuietly that object may be on its way out, so this is skipped.
  if (mode_ == Mode::Commands && !closing_) {
    if (inspector_ && component_) inspector_->SetShownObject(component_);
  }
  try {
    writeSettings();
  } catch (const std::exception&) {
    // Settings that cannot be written are not worth a message.
  }
  closing_ = true;
  ++stateLock_;  // stays locked: nothing follows the list any more
  event->accept();
}

// --- the inspector's editor ---------------------------------------------------------

QString KvCollectionPropertyEditor::GetValue() const {
  const QList<QObject*> v = ObjectValues();
  return v.isEmpty() ? QString() : QStringLiteral("(%1)").arg(QLatin1String(v.first()->metaObject()->className()));
}

// Looks for the grid among the parents of the given widget. If there is none, the editor still
// opens, but with no inspector to drive.
void KvCollectionPropertyEditor::Edit(QWidget* parent) {
  KvPropertyGrid* grid = nullptr;
  for (QWidget* w = parent; w && !grid; w = w->parentWidget()) grid = qobject_cast<KvPropertyGrid*>(w);
  const QList<QObject*> v = ObjectValues();
  auto* collection = v.isEmpty() ? nullptr : qobject_cast<TCollection*>(v.first());
  if (!collection) return;
  KvCollectionEditor::Show(grid, GetComponent(0), collection, GetName());
}

void KvRegisterCollectionPropertyEditor() {
  // Makes repeated calls harmless: only the first one registers.
  static bool done = false;
  if (done) return;
  done = true;
  KvPropertyEditorRegistry::Register(QStringLiteral("TCollection"), QString(), QString(),
                                     KvEditorOf<KvCollectionPropertyEditor>());
}
