/*
 * Shows groups and the items linked into them as a tree that slides out from a narrow strip over
 * the parent widget. The group and item objects are the model: the changing methods edit them and
 * then call rebuild(), which throws the tree nodes away and creates them anew, unless a
 * beginUpdate() bracket postpones it. The nodes point back to their objects through two data
 * roles, and clicks, drags and drops find the object that way. A user's folding is written back
 * into the group, so it survives the next rebuild. The parent's resize events keep the overlay as
 * tall as the parent.
 */
#include "platform/widgets/navbar/KvNavBar.h"

#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

namespace {
constexpr int kStripWidth = 40;
// A node carries an object under one of these two roles, never both, and that is how the handlers
// tell a group from a link.
constexpr int kGroupRole = Qt::UserRole + 1;
constexpr int kItemRole = Qt::UserRole + 2;
const char* const kMime = "application/x-kavrin-navbar-item";

// The tree of the overlay: items drag out by name, drops land on groups.
class NavTree : public QTreeWidget {
 public:
  explicit NavTree(KvNavBar* bar) : QTreeWidget(bar), bar_(bar) {}

 protected:
  QMimeData* mimeData(const QList<QTreeWidgetItem*>& nodes) const override {
    if (nodes.isEmpty()) return nullptr;
    // The drag carries one item, the first node's. A group node has no object under this role, so
    // it yields no data and cannot be dragged.
    auto* item = nodes.first()->data(0, kItemRole).value<QObject*>();
    if (!item || item->objectName().isEmpty()) return nullptr;
    auto* mime = new QMimeData;
    mime->setData(kMime, item->objectName().toUtf8());
    return mime;
  }
  QStringList mimeTypes() const override { return {QString::fromLatin1(kMime)}; }
  void dragMoveEvent(QDragMoveEvent* e) override {
    // The drag is judged afresh at each position, because acceptance depends on the group under
    // the pointer and not just on the format.
    e->setAccepted(e->mimeData()->hasFormat(kMime) && targetIsDropGroup(e->position().toPoint()));
  }
  void dropEvent(QDropEvent* e) override {
    if (!targetIsDropGroup(e->position().toPoint())) return e->ignore();
    // The item travels by name and is looked up again here, so an item deleted during the drag
    // gives null and the drop is ignored.
    KvNavBarItem* item = bar_->findItem(QString::fromUtf8(e->mimeData()->data(kMime)));
    // dropItem() may rebuild the tree and delete every node, so no node pointer may be used after
    // it. The base handler is not called; the new link comes from the model alone.
    if (item && bar_->dropItem(item)) e->acceptProposedAction();
    else e->ignore();
  }

 private:
  // Climbs from the node under the pointer to the nearest group, so a drop on a link counts as a
  // drop on the group holding it. Empty space has no node and is refused, as is any target when no
  // drop group is set.
  bool targetIsDropGroup(const QPoint& pos) const {
    QTreeWidgetItem* node = itemAt(pos);
    while (node && !node->data(0, kGroupRole).value<QObject*>()) node = node->parent();
    return node && node->data(0, kGroupRole).value<QObject*>() == bar_->dropGroup();
  }
  KvNavBar* bar_;
};

}  // namespace

// Gives the direct links only, without those of nested groups. Items deleted in the meantime have
// left a null pointer in their entry and are skipped.
QList<KvNavBarItem*> KvNavBarGroup::links() const {
  QList<KvNavBarItem*> out;
  for (const Entry& e : entries)
    if (e.item) out << e.item.data();
  return out;
}

bool KvNavBarGroup::removeLink(KvNavBarItem* item) {
  for (qsizetype i = 0; i < entries.size(); ++i)
    if (entries[i].item == item) {
      entries.removeAt(i);
      return true;
    }
  return false;
}

KvNavBar::KvNavBar(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  // The bar sits in no layout, so it watches its parent's resizes to adjust its own height.
  if (parent) parent->installEventFilter(this);
  menuButton_ = new QToolButton(this);
  menuButton_->setObjectName(QStringLiteral("navBarMenuButton"));
  menuButton_->setText(QStringLiteral("☰"));
  menuButton_->setToolTip(QStringLiteral("Menu"));
  menuButton_->setAutoRaise(true);
  menuButton_->setGeometry(4, 4, kStripWidth - 8, kStripWidth - 8);
  connect(menuButton_, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });

  tree_ = new NavTree(this);
  tree_->setObjectName(QStringLiteral("navBarTree"));
  tree_->setHeaderHidden(true);
  tree_->setDragEnabled(true);
  tree_->setAcceptDrops(true);
  tree_->setDropIndicatorShown(true);
  tree_->setDragDropMode(QAbstractItemView::DragDrop);
  tree_->setDefaultDropAction(Qt::LinkAction);
  tree_->setRootIsDecorated(true);
  tree_->hide();
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { onItemClicked(node); });
  // Folding is stored in the group because the nodes are short-lived; rebuild() reads the flag
  // back.
  connect(tree_, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* node) {
    if (auto* g = qobject_cast<KvNavBarGroup*>(node->data(0, kGroupRole).value<QObject*>())) g->expanded = true;
  });
  connect(tree_, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* node) {
    if (auto* g = qobject_cast<KvNavBarGroup*>(node->data(0, kGroupRole).value<QObject*>())) g->expanded = false;
  });
}

KvNavBar::~KvNavBar() {
  if (parentWidget()) parentWidget()->removeEventFilter(this);
}

void KvNavBar::beginUpdate() { ++updates_; }

void KvNavBar::endUpdate() {
  // Brackets nest: after two begins the first end leaves the count at 1 and the second reaches 0
  // and rebuilds. An end without a begin is ignored and never makes the count negative.
  if (updates_ > 0 && --updates_ == 0) rebuild();
}

void KvNavBar::clear() {
  // The nodes go first because they hold plain pointers to the objects deleted next. The item
  // counter is not reset, so names are not used again after a clear.
  tree_->clear();
  qDeleteAll(allGroups_);
  allGroups_.clear();
  groups_.clear();
  qDeleteAll(items_);
  items_.clear();
  if (!updates_) rebuild();
}

// Without an update bracket the tree is rebuilt before the caller gets the group. An icon or
// alignment set afterwards shows at the next rebuild, so set those between beginUpdate() and
// endUpdate().
KvNavBarGroup* KvNavBar::addGroup(const QString& caption, KvNavBarGroup* parent) {
  auto* group = new KvNavBarGroup(this);
  group->caption = caption;
  group->parentGroup = parent;
  allGroups_ << group;
  if (parent) parent->entries.append({group, nullptr});
  else groups_ << group;
  if (!updates_) rebuild();
  return group;
}

// No rebuild is needed, since an item appears only once it is linked.
KvNavBarItem* KvNavBar::addItem(const QString& caption) {
  auto* item = new KvNavBarItem(this);
  item->caption = caption;
  item->setObjectName(QStringLiteral("navBarItem%1").arg(nextItemNumber_++));
  items_ << item;
  return item;
}

void KvNavBar::addLink(KvNavBarGroup* group, KvNavBarItem* item) {
  if (!group || !item) return;
  // Duplicates are not checked: linking an item twice into one group shows it twice.
  group->addLink(item);
  if (!updates_) rebuild();
}

bool KvNavBar::removeLink(KvNavBarGroup* group, KvNavBarItem* item) {
  const bool removed = group && group->removeLink(item);
  if (removed && !updates_) rebuild();
  return removed;
}

KvNavBarItem* KvNavBar::findItem(const QString& name) const {
  for (KvNavBarItem* item : items_)
    if (item->objectName() == name) return item;
  return nullptr;
}

QList<KvNavBarItem*> KvNavBar::items() const { return items_; }

bool KvNavBar::dropItem(KvNavBarItem* item) {
  if (!dropGroup_ || !item || item->objectName().isEmpty()) return false;
  addLink(dropGroup_, item);
  return true;
}

void KvNavBar::setExpanded(bool expanded) {
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  // The overlay gets its new width before the tree is shown, and placeOverlay() reads the flag set
  // just above.
  placeOverlay();
  tree_->setVisible(expanded);
  if (expanded) tree_->setFocus();
}

// Measures group captions at any depth, but not those of items. With an indentation of 20, icons
// 16 wide and a caption of 200 at depth 2, the need is 40 + 16 + 200 + 24 = 280, which beats a
// minimum of 250.
int KvNavBar::overlayWidth() const {
  int width = minOverlayWidth_;
  const QFontMetrics fm(tree_->font());
  const int indent = tree_->indentation();
  for (KvNavBarGroup* group : allGroups_) {
    int depth = 1;
    for (KvNavBarGroup* p = group->parentGroup; p; p = p->parentGroup) ++depth;
    width = std::max(width, depth * indent + tree_->iconSize().width() + fm.horizontalAdvance(group->caption) + 24);
  }
  return width;
}

int KvNavBar::stripWidth() { return kStripWidth; }

void KvNavBar::placeOverlay() {
  const int h = parentWidget() ? parentWidget()->height() : height();
  setGeometry(0, 0, expanded_ ? overlayWidth() : kStripWidth, h);
  if (expanded_) raise();
}

void KvNavBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The tree starts below the menu button's row; the height is held at zero when the bar is
  // shorter than that row.
  tree_->setGeometry(0, kStripWidth, width(), std::max(0, height() - kStripWidth));
}

bool KvNavBar::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed; the base result lets the parent handle its resize as usual.
  if (watched == parentWidget() && event->type() == QEvent::Resize) placeOverlay();
  return QWidget::eventFilter(watched, event);
}

void KvNavBar::clickLink(KvNavBarGroup* group, KvNavBarItem* item, Qt::KeyboardModifiers modifiers) {
  emit linkClicked(group, item, modifiers);
}

void KvNavBar::onItemClicked(QTreeWidgetItem* node) {
  auto* item = qobject_cast<KvNavBarItem*>(node->data(0, kItemRole).value<QObject*>());
  if (!item) return;
  QTreeWidgetItem* parentNode = node->parent();
  // One item can be linked into several groups, so the group comes from the clicked node's parent
  // and not from the item.
  auto* group =
      parentNode ? qobject_cast<KvNavBarGroup*>(parentNode->data(0, kGroupRole).value<QObject*>()) : nullptr;
  clickLink(group, item, QApplication::keyboardModifiers());
}

// Adds nodes in the order of the entries and calls itself for nested groups. An entry whose object
// was deleted has both pointers null and adds nothing.
void KvNavBar::fillGroup(QTreeWidgetItem* node, KvNavBarGroup* group) {
  for (const KvNavBarGroup::Entry& e : group->entries) {
    if (e.group) {
      auto* child = new QTreeWidgetItem(node, {e.group->caption});
      child->setIcon(0, e.group->icon);
      child->setData(0, kGroupRole, QVariant::fromValue<QObject*>(e.group.data()));
      child->setFlags(Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
      fillGroup(child, e.group);
      child->setExpanded(e.group->expanded);
    } else if (e.item) {
      auto* child = new QTreeWidgetItem(node, {e.item->caption});
      child->setIcon(0, e.item->icon);
      child->setData(0, kItemRole, QVariant::fromValue<QObject*>(e.item.data()));
      Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
      if (e.item->enabled) flags |= Qt::ItemIsEnabled;
      child->setFlags(flags);
    }
  }
}

void KvNavBar::rebuild() {
  // This deletes all nodes, so selection and node pointers kept elsewhere are lost.
  tree_->clear();
  // Groups aligned to the top first, then those aligned to the bottom.
  for (bool bottom : {false, true}) {
    for (KvNavBarGroup* group : groups_) {
      // Two passes over one list keep the groups' own order within each alignment. With top A,
      // bottom B and top C the tree lists A, C, B.
      if (group->alignBottom != bottom) continue;
      auto* node = new QTreeWidgetItem(tree_, {group->caption});
      node->setIcon(0, group->icon);
      node->setData(0, kGroupRole, QVariant::fromValue<QObject*>(group));
      node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
      QFont f = node->font(0);
      f.setBold(true);
      node->setFont(0, f);
      fillGroup(node, group);
      node->setExpanded(group->expanded);
    }
  }
  // Captions may have changed the width the overlay needs.
  placeOverlay();
}
