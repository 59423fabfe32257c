/*
 * Edits a live layout through its control and keeps whole-layout snapshots as the undo and redo
 * history. Tree drops, buttons and the context menu action all end in the same few edit methods,
 * which take a snapshot, change the items and then call refresh to rebuild both lists from the
 * control. Nodes and rows carry plain item pointers, and a refresh throws every node away, so code
 * that edits in a loop must hold items and not nodes. The control is held by a guarded pointer,
 * and the edit methods do nothing once it is gone.
 */
#include "platform/widgets/layout/KvLayoutCustomizeWindow.h"

#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutGroup.h"

#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QDropEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace {
// Data role under which tree nodes and list rows carry their item as a QObject pointer; writers
// and readers must use that same pointer type or the value reads back as null.
constexpr int kItemRole = Qt::UserRole + 1;
}

// The tree hands drops to the window instead of moving its own nodes.
class KvLayoutCustomizeTree : public QTreeWidget {
public:
  explicit KvLayoutCustomizeTree(KvLayoutCustomizeWindow *w) : QTreeWidget(w), m_window(w) {}

protected:
  // Translates the drop into a call of dropItem. Only the current node is moved, even when several
  // are selected. Source, target and position are all read first, because a successful move
  // refreshes the tree and deletes both nodes.
  void dropEvent(QDropEvent *e) override {
    QTreeWidgetItem *src = currentItem();
    KvLayoutItem *item = m_window->itemOf(src);
    QTreeWidgetItem *target = itemAt(e->position().toPoint());
    const int pos = int(dropIndicatorPosition());
    // The view removes the dragged rows itself when a drag ends as a move. Reporting IgnoreAction
    // prevents that, since refresh has by then rebuilt the nodes.
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
    using P = KvLayoutCustomizeWindow::DropPosition;
    const P p = pos == AboveItem ? P::Above : pos == BelowItem ? P::Below : pos == OnItem ? P::OnItem : P::OnEmptyArea;
    if (item) m_window->dropItem(item, m_window->itemOf(target), p);
  }

private:
  KvLayoutCustomizeWindow *m_window;
};

KvLayoutCustomizeWindow::KvLayoutCustomizeWindow(KvLayoutControl *control)
    : QWidget(control ? control->window() : nullptr, Qt::Tool), m_control(control) {
  setWindowTitle(QStringLiteral("Dostosowywanie układu"));
  // Closing only hides the window, so its history survives until the object itself is deleted.
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto *lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(QStringLiteral("Elementy układu"), this));
  m_tree = new KvLayoutCustomizeTree(this);
  m_tree->setHeaderHidden(true);
  m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_tree->setDragDropMode(QAbstractItemView::InternalMove);
  // With this policy the actions added to the tree form its context menu.
  m_tree->setContextMenuPolicy(Qt::ActionsContextMenu);
  lay->addWidget(m_tree, 3);
  lay->addWidget(new QLabel(QStringLiteral("Elementy ukryte"), this));
  m_hidden = new QListWidget(this);
  lay->addWidget(m_hidden, 1);
  auto *buttons = new QHBoxLayout;
  m_hide = new QPushButton(QStringLiteral("Ukryj"), this);
  m_show = new QPushButton(QStringLiteral("Pokaż"), this);
  m_undoButton = new QPushButton(QStringLiteral("Cofnij"), this);
  m_redoButton = new QPushButton(QStringLiteral("Ponów"), this);
  buttons->addWidget(m_hide);
  buttons->addWidget(m_show);
  buttons->addStretch();
  buttons->addWidget(m_undoButton);
  buttons->addWidget(m_redoButton);
  lay->addLayout(buttons);

  m_actVisible = new QAction(QStringLiteral("Widoczne"), this);
  m_actVisible->setCheckable(true);
  m_tree->addAction(m_actVisible);
  // Bound to triggered and not toggled: updateActions calls setChecked to mirror the selection,
  // which emits toggled only, so showing the state does not change the layout.
  connect(m_actVisible, &QAction::triggered, this, [this](bool checked) {
    const QList<KvLayoutItem *> sel = selectedItems();
    if (sel.isEmpty()) return;
    // One snapshot is taken for the whole selection, before the first item changes, so a single
    // undo reverts it all.
    remember();
    for (KvLayoutItem *it : sel)
      if (it->isGroup()) it->setVisible(checked);
    if (m_control) m_control->setModified(true);
    refresh();
  });
  connect(m_hide, &QPushButton::clicked, this, [this] {
    // The loop runs over items gathered beforehand, so the refresh inside hideItem cannot disturb
    // it. Each item hidden is its own undo step: hiding three takes three undos.
    for (KvLayoutItem *it : selectedItems()) hideItem(it);
  });
  connect(m_show, &QPushButton::clicked, this, [this] {
    QListWidgetItem *li = m_hidden->currentItem();
    if (!li) return;
    auto *it = static_cast<KvLayoutItem *>(li->data(kItemRole).value<QObject *>());
    showItem(it);
  });
  connect(m_undoButton, &QPushButton::clicked, this, &KvLayoutCustomizeWindow::undo);
  connect(m_redoButton, &QPushButton::clicked, this, &KvLayoutCustomizeWindow::redo);
  connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &KvLayoutCustomizeWindow::updateActions);
  connect(m_hidden, &QListWidget::currentRowChanged, this, &KvLayoutCustomizeWindow::updateActions);
  resize(300, 460);
  refresh();
}

QString KvLayoutCustomizeWindow::displayName(KvLayoutItem *item) const {
  // Tries caption, then name, then a placeholder for the kind. Every ampersand is dropped, so
  // "&Plik" is listed as "Plik" and a caption of ampersands alone falls through to the name.
  QString t = item->caption();
  t.remove(QLatin1Char('&'));
  if (t.isEmpty()) t = item->name();
  if (t.isEmpty()) {
    switch (item->kind()) {
    case KvLayoutItem::Kind::Group: t = QStringLiteral("<Grupa>"); break;
    case KvLayoutItem::Kind::Separator: t = QStringLiteral("<Separator>"); break;
    case KvLayoutItem::Kind::Splitter: t = QStringLiteral("<Splitter>"); break;
    default: t = QStringLiteral("<Element>"); break;
    }
  }
  return t;
}

// Adds the item and, for an unlocked group, its visible children recursively. The flags mirror the
// locks: a node can be dragged only out of an unlocked parent and takes drops only if it is an
// unlocked group.
void KvLayoutCustomizeWindow::addNode(QTreeWidgetItem *parentNode, KvLayoutItem *item) {
  auto *node = new QTreeWidgetItem(parentNode);
  node->setText(0, displayName(item));
  node->setData(0, kItemRole, QVariant::fromValue<QObject *>(item));
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  KvLayoutGroup *p = item->parentGroup();
  if (p && !p->isLocked()) f |= Qt::ItemIsDragEnabled;
  if (item->isGroup() && !static_cast<KvLayoutGroup *>(item)->isLocked()) f |= Qt::ItemIsDropEnabled;
  node->setFlags(f);
  m_nodes.insert(item, node);
  if (!item->isGroup()) return;
  auto *g = static_cast<KvLayoutGroup *>(item);
  if (g->isLocked()) return;  // children of a locked group stay out of the tree
  for (KvLayoutItem *c : g->items())
    if (c->isVisible()) addNode(node, c);
}

void KvLayoutCustomizeWindow::refresh() {
  if (!m_control) return;
  // Clearing and filling emit selection signals while the lists are half built. The flag makes
  // updateActions ignore them, and one call at the end brings the buttons up to date.
  m_refreshing = true;
  m_tree->clear();
  m_hidden->clear();
  m_nodes.clear();
  KvLayoutGroup *root = m_control->root();
  auto *rootNode = new QTreeWidgetItem(m_tree);
  rootNode->setText(0, QStringLiteral("Główna"));
  rootNode->setData(0, kItemRole, QVariant::fromValue<QObject *>(root));
  // The root can take drops but gets no drag flag, as it has no parent to be moved within.
  rootNode->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled);
  m_nodes.insert(root, rootNode);
  for (KvLayoutItem *c : root->items())
    if (c->isVisible()) addNode(rootNode, c);
  m_tree->expandAll();
  // Hidden items are gathered from all depths, but one with a locked group anywhere above it is
  // left out, just as the tree leaves out the content of locked groups.
  for (KvLayoutItem *it : root->descendants()) {
    if (it->isVisible()) continue;
    bool lockedAbove = false;
    for (KvLayoutGroup *p = it->parentGroup(); p; p = p->parentGroup()) lockedAbove = lockedAbove || p->isLocked();
    if (lockedAbove) continue;
    auto *li = new QListWidgetItem(displayName(it), m_hidden);
    li->setData(kItemRole, QVariant::fromValue<QObject *>(it));
  }
  m_refreshing = false;
  updateActions();
}

KvLayoutItem *KvLayoutCustomizeWindow::itemOf(QTreeWidgetItem *node) const {
  if (!node) return nullptr;
  return qobject_cast<KvLayoutItem *>(node->data(0, kItemRole).value<QObject *>());
}

QList<KvLayoutItem *> KvLayoutCustomizeWindow::selectedItems() const {
  QList<KvLayoutItem *> out;
  for (QTreeWidgetItem *n : m_tree->selectedItems())
    if (KvLayoutItem *it = itemOf(n)) out.append(it);
  return out;
}

void KvLayoutCustomizeWindow::updateActions() {
  if (m_refreshing) return;
  const QList<KvLayoutItem *> sel = selectedItems();
  bool hide = !sel.isEmpty();
  // One item that cannot be hidden disables the button for the whole selection.
  for (KvLayoutItem *it : sel) hide = hide && canHide(it);
  m_hide->setEnabled(hide);
  m_show->setEnabled(m_hidden->currentItem() != nullptr);
  m_undoButton->setEnabled(canUndo());
  m_redoButton->setEnabled(canRedo());
  // Showing and hiding a group: one group at a time, and only one that allows it.
  const bool oneGroup = sel.size() == 1 && sel.first()->isGroup() &&
                        static_cast<KvLayoutGroup *>(sel.first())->itemVisibility() && sel.first()->parentGroup();
  m_actVisible->setEnabled(oneGroup);
  if (!sel.isEmpty()) m_actVisible->setChecked(sel.first()->isVisible());
}

// The root and children of a locked group can't be hidden. A group also needs its own
// itemVisibility permission, while other items need nothing more.
bool KvLayoutCustomizeWindow::canHide(KvLayoutItem *item) const {
  if (!item || !m_control || item == m_control->root()) return false;
  KvLayoutGroup *p = item->parentGroup();
  if (!p || p->isLocked()) return false;
  if (item->isGroup()) return static_cast<KvLayoutGroup *>(item)->itemVisibility();
  return true;
}

// Must run before the change, since it stores the state to return to. A new edit also drops the
// redo states, which no longer follow from the current layout.
void KvLayoutCustomizeWindow::remember() {
  if (!m_control) return;
  m_undo.append(m_control->storeLayout());
  m_redo.clear();
}

bool KvLayoutCustomizeWindow::moveItem(KvLayoutItem *item, KvLayoutGroup *parent, int index) {
  if (!m_control) return false;
  // Taken before the move but put on the history only after it succeeds, so a refused move leaves
  // undo and redo as they were.
  const QVariantMap before = m_control->storeLayout();
  if (!m_control->moveItem(item, parent, index)) return false;
  m_undo.append(before);
  m_redo.clear();
  refresh();
  return true;
}

bool KvLayoutCustomizeWindow::hideItem(KvLayoutItem *item) {
  // An item that is already hidden is refused, which keeps steps without effect out of the
  // history.
  if (!canHide(item) || !item->isVisible()) return false;
  remember();
  item->setVisible(false);
  m_control->setModified(true);
  refresh();
  return true;
}

bool KvLayoutCustomizeWindow::showItem(KvLayoutItem *item) {
  if (!item || !m_control || item->isVisible()) return false;
  remember();
  item->setVisible(true);
  m_control->setModified(true);
  refresh();
  return true;
}

void KvLayoutCustomizeWindow::undo() {
  if (m_undo.isEmpty() || !m_control) return;
  // The present state goes to the other stack before it is replaced. With states A, B and C made
  // in turn, undo holds A and B while C is shown; one undo restores B, leaving A on undo and C on
  // redo.
  m_redo.append(m_control->storeLayout());
  m_control->restoreLayout(m_undo.takeLast());
  m_control->setModified(true);
  refresh();
}

void KvLayoutCustomizeWindow::redo() {
  if (m_redo.isEmpty() || !m_control) return;
  // Mirrors undo, and pushes directly instead of calling remember, which would clear the redo
  // states still to come.
  m_undo.append(m_control->storeLayout());
  m_control->restoreLayout(m_redo.takeLast());
  m_control->setModified(true);
  refresh();
}

bool KvLayoutCustomizeWindow::dropItem(KvLayoutItem *item, KvLayoutItem *t, DropPosition position) {
  if (!m_control || !item) return false;
  KvLayoutGroup *parent = nullptr;
  int index = -1;
  switch (position) {
  case DropPosition::OnItem:
    // Dropped on a group, the item goes last inside it. Dropped on any other item, it takes that
    // item's present index in the same parent.
    if (t && t->isGroup()) {
      parent = static_cast<KvLayoutGroup *>(t);
    } else if (t) {
      parent = t->parentGroup();
      index = t->index();
    }
    break;
  case DropPosition::Above:
  case DropPosition::Below:
    if (t && t->parentGroup()) {
      parent = t->parentGroup();
      index = t->index() + (position == DropPosition::Below ? 1 : 0);
      // The index is the position after the move: leaving an earlier place shifts it.
      if (item->parentGroup() == parent && item->index() < index) --index;
    } else {
      parent = m_control->root();
    }
    break;
  case DropPosition::OnEmptyArea: parent = m_control->root(); break;
  }
  return parent && moveItem(item, parent, index);
}

void KvLayoutCustomizeWindow::closeEvent(QCloseEvent *e) {
  e->accept();
  // Leaving customization mode is queued so that it runs after this close event has finished. The
  // control is the context of the call, so the call is dropped if the control dies first. If the
  // mode is already off, nothing is queued.
  if (m_control && m_control->isCustomizing()) QMetaObject::invokeMethod(m_control, [c = m_control] {
      if (c) c->setCustomizing(false);
    }, Qt::QueuedConnection);
}
