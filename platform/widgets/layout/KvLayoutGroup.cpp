/*
 * Holds the children of a layout group and turns them into widgets in two stages. Structural
 * changes only edit the item list, mark the group dirty and ask the control for a relayout;
 * realizeTree then creates missing widgets and rebuilds dirty groups, children before parents. A
 * tabbed group gives each child a page of a page control, while other directions put all children
 * into one box layout. While a group is dirty its tabs may not match its items, so methods that
 * address a tab by index check the flag first. Captions at the left of controls are aligned in
 * columns that can span nested hidden groups.
 */
#include "platform/widgets/layout/KvLayoutGroup.h"

#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutGroupFrame.h"
#include "platform/widgets/layout/KvLayoutItems.h"
#include "platform/widgets/layout/KvLayoutLook.h"
#include "platform/widgets/layout/KvPageControl.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <stdexcept>

namespace {

// Names compare without regard to case for the ASCII letters only.
bool sameName(const QString &a, const QString &b) {
  // Folding case keeps the length, so names of different length cannot match, and after this check
  // both strings can be read with one index.
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    char16_t x = a[i].unicode(), y = b[i].unicode();
    if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
    if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

KvLayoutGroup::KvLayoutGroup() : KvLayoutItem(Kind::Group) {
  captionRef().layout = KvCaptionLayout::Top;
  captionRef().alignVert = KvTextAlignVert::Top;
}

KvLayoutGroup::~KvLayoutGroup() {
  // Set first so that markDirty returns at once and no relayout is requested for a group that is
  // going away. The children are deleted from a copy, which keeps the loop valid if m_items
  // changes meanwhile.
  m_destroying = true;
  const QList<KvLayoutItem *> items = m_items;
  for (KvLayoutItem *it : items) delete it;
  m_items.clear();
  delete m_frame.data();
}

// ---- children ----

KvLayoutGroup *KvLayoutGroup::addGroup(const QString &name, KvLayoutDirection direction) {
  // Here and in the other add methods the item is filled in before it is inserted. Insertion can
  // relayout at once, and the first widgets should already show the final name, caption and
  // direction.
  auto *g = new KvLayoutGroup;
  g->setName(name);
  g->m_direction = direction;
  insertItem(-1, g);
  return g;
}

KvLayoutControlItem *KvLayoutGroup::addControl(QWidget *widget, const QString &caption, const QString &name) {
  auto *it = new KvLayoutControlItem(widget);
  it->setName(name);
  it->captionRef().text = caption;
  insertItem(-1, it);
  return it;
}

KvLayoutLabelItem *KvLayoutGroup::addLabel(const QString &caption, const QString &name) {
  auto *it = new KvLayoutLabelItem(caption);
  it->setName(name);
  insertItem(-1, it);
  return it;
}

KvLayoutSeparatorItem *KvLayoutGroup::addSeparator(const QString &caption) {
  auto *it = new KvLayoutSeparatorItem(caption);
  insertItem(-1, it);
  return it;
}

KvLayoutSplitterItem *KvLayoutGroup::addSplitter() {
  auto *it = new KvLayoutSplitterItem;
  insertItem(-1, it);
  return it;
}

// Takes the item from its present parent, if it has one, and adds it here. Both checks that throw
// come before any change, so a refused insert leaves the two groups untouched. A null item is
// ignored.
void KvLayoutGroup::insertItem(int index, KvLayoutItem *item) {
  if (!item) return;
  for (const KvLayoutItem *g = this; g; g = g->parentGroup())
    if (g == item) throw std::logic_error("a layout group cannot hold itself or one of its parents");
  // Only the root of a control has m_control set, and the control owns it, so it cannot become a
  // child.
  if (item->isGroup() && static_cast<KvLayoutGroup *>(item)->m_control)
    throw std::logic_error("the root group of a layout control cannot be moved");
  KvLayoutGroup *old = item->parentGroup();
  if (old) {
    old->m_items.removeOne(item);
    if (old != this && item->m_realized) {
      // Out of the old parent's widgets before that parent rebuilds.
      KvLayoutControl *c = control();
      // Without a control there is no limbo, and the widgets are left without a parent for the
      // time being.
      item->reparentWidgets(c ? c->limbo() : nullptr);
    }
    if (old != this) {
      // Calling markDirty here could relayout at once while the item is in neither group. Setting
      // just the flag lets the request at the end cover both groups. A group under another control
      // needs its own request.
      if (old->control() == control()) old->m_dirty = true;  // rebuilt by the relayout asked for below
      else old->markDirty();
    }
  }
  item->setParent(this);
  // The index counts the children after the item has left its old place: in a, b, c, d, inserting
  // a at 2 gives b, c, a, d. A negative or too large index appends.
  if (index < 0 || index > count()) index = count();
  m_items.insert(index, item);
  // The unique connection keeps one link per look and control however many items share that look
  // or how often they move.
  if (KvLayoutLook *l = item->look())
    if (KvLayoutControl *c = control())
      QObject::connect(l, &KvLayoutLook::changed, c, &KvLayoutControl::lookChanged, Qt::UniqueConnection);
  // Comes last because it may relayout immediately, which needs the item already in the list with
  // its new parent.
  markDirty();
}

// Detaches a direct child and hands it to the caller, who then owns it, since it has no parent
// left. Returns null, changing nothing, for null or an item of another group, even a nested one.
KvLayoutItem *KvLayoutGroup::takeItem(KvLayoutItem *item) {
  if (!item || item->parentGroup() != this) return nullptr;
  m_items.removeOne(item);
  if (item->m_realized) item->reparentWidgets(nullptr);
  item->setParent(nullptr);
  markDirty();
  return item;
}

// Searches depth first in child order and returns the first match, so a group wins over its own
// content and an earlier branch over a later one. The group searched is not itself compared.
KvLayoutItem *KvLayoutGroup::findItem(const QString &name) const {
  for (KvLayoutItem *it : m_items) {
    if (sameName(it->name(), name)) return it;
    if (it->isGroup())
      if (KvLayoutItem *hit = static_cast<KvLayoutGroup *>(it)->findItem(name)) return hit;
  }
  return nullptr;
}

// Lists each child directly before its own content, in child order, without this group itself.
QList<KvLayoutItem *> KvLayoutGroup::descendants() const {
  QList<KvLayoutItem *> out;
  for (KvLayoutItem *it : m_items) {
    out.append(it);
    if (it->isGroup()) out.append(static_cast<KvLayoutGroup *>(it)->descendants());
  }
  return out;
}

// ---- settings ----

void KvLayoutGroup::setDirection(KvLayoutDirection d) {
  if (d == m_direction) return;
  const bool wasTabbed = m_direction == KvLayoutDirection::Tabbed;
  m_direction = d;
  // Only a change to or from tabs needs another body widget. Between horizontal and vertical the
  // body stays and the rebuild replaces just its layout.
  if (m_realized && wasTabbed != (d == KvLayoutDirection::Tabbed)) {
    KvLayoutControl *c = control();
    // Pages and content widget own whatever lies in them, so the children's widgets must be moved
    // out before these are deleted or they would be destroyed too.
    for (KvLayoutItem *it : m_items)
      if (it->m_realized) it->reparentWidgets(c ? c->limbo() : nullptr);
    for (const QPointer<QWidget> &p : m_pages) delete p.data();
    m_pages.clear();
    m_pageItems.clear();
    delete m_pageControl.data();
    delete m_content.data();
    createBody();
    applyFrameSettings();
  }
  // Children of a tab show no frame of their own; alignment follows the direction.
  for (KvLayoutItem *it : m_items)
    if (it->isGroup()) static_cast<KvLayoutGroup *>(it)->m_dirty = true;
  structureChanged();
  markDirty();
}

void KvLayoutGroup::setShowBorder(bool show) {
  if (show == m_showBorder) return;
  m_showBorder = show;
  // Before realization there is no frame and setters like this one only store the value;
  // applyFrameSettings passes it on once the frame exists.
  if (m_frame) m_frame->updateFrame();
}

void KvLayoutGroup::setHidden(bool hidden) {
  if (hidden == m_hidden) return;
  m_hidden = hidden;
  if (!m_realized) return;
  m_frame->updateFrame();
  if (m_content && m_content->layout()) m_content->layout()->setContentsMargins(contentMargins());
  // A hidden group in a vertical parent lends its captions to the parent's column. Hiding or
  // unhiding moves them between columns, so the parent's and this group's own are both measured
  // again.
  if (KvLayoutGroup *p = parentGroup()) p->realignColumns();
  realignColumns();
}

bool KvLayoutGroup::setExpanded(bool expanded, bool askVeto) {
  if (expanded == m_expanded) return true;
  // False means vetoed and nothing changed; asking for the present state returns true without a
  // veto or a signal. Callers that pass askVeto as false skip the hook.
  if (askVeto && m_expandVeto && !m_expandVeto(*this, expanded)) return false;
  m_expanded = expanded;
  if (m_frame) m_frame->updateFrame();
  emit expandedChanged(expanded);
  return true;
}

void KvLayoutGroup::setShowExpandButton(bool show) {
  if (show == m_showExpandButton) return;
  m_showExpandButton = show;
  if (m_frame) m_frame->updateFrame();
}

void KvLayoutGroup::setButtons(const QList<KvLayoutGroupButton> &buttons) {
  m_buttons = buttons;
  if (m_frame) m_frame->updateFrame();
}

void KvLayoutGroup::setButtonsAlignment(KvGroupButtonsAlignment a) {
  m_buttonsAlignment = a;
  if (m_frame) m_frame->updateFrame();
}

void KvLayoutGroup::setButtonsVisible(bool v) {
  m_buttonsVisible = v;
  if (m_frame) m_frame->updateFrame();
}

void KvLayoutGroup::setDefaultButtonSize(const QSize &s) {
  m_defaultButtonSize = s;
  if (m_frame) m_frame->updateFrame();
}

void KvLayoutGroup::setUseIndent(bool use) {
  if (use == m_useIndent) return;
  m_useIndent = use;
  if (m_content && m_content->layout()) m_content->layout()->setContentsMargins(contentMargins());
}

void KvLayoutGroup::setOffsets(const QMargins &m) {
  m_offsets = m;
  if (m_frame) m_frame->updateFrame();
}

void KvLayoutGroup::setSizable(bool horz, bool vert) {
  m_sizableHorz = horz;
  m_sizableVert = vert;
  if (m_frame) m_frame->updateFrame();
}

void KvLayoutGroup::setColor(const QColor &c) {
  m_color = c;
  if (m_frame) m_frame->update();
  // A tab page's colour may also colour its tab.
  KvLayoutGroup *p = parentGroup();
  // While the parent is dirty the child index may not be a tab index yet; syncTabs sets the colour
  // later in that case.
  if (p && p->m_pageControl && !p->m_dirty) p->m_pageControl->tabBar()->setTabColor(index(), c);
}

void KvLayoutGroup::setTabbedOptions(const KvLayoutTabbedOptions &o) {
  m_tabbed = o;
  applyFrameSettings();
}

int KvLayoutGroup::effectiveActiveTab() const {
  // The stored tab counts only while it exists and is visible; otherwise the first visible child
  // stands in, and -1 means there is none. With tab 1 stored but hidden and tab 0 visible, the
  // result is 0.
  if (m_activeTab >= 0 && m_activeTab < count() && m_items[m_activeTab]->isVisible()) return m_activeTab;
  for (int i = 0; i < count(); ++i)
    if (m_items[i]->isVisible()) return i;
  return -1;
}

KvLayoutItem *KvLayoutGroup::activeTabItem() const {
  if (m_direction != KvLayoutDirection::Tabbed) return nullptr;
  return item(effectiveActiveTab());
}

bool KvLayoutGroup::setActiveTabIndex(int index, bool askVeto) {
  if (index < 0 || index >= count() || !m_items[index]->isVisible()) return false;
  if (index == effectiveActiveTab()) {
    m_activeTab = index;
    return true;
  }
  if (askVeto && m_tabVeto && !m_tabVeto(*this, index, m_items[index]->name())) return false;
  m_activeTab = index;
  // A dirty group keeps just the number, and syncTabs selects the page on rebuild. The flag mutes
  // onUserTabChange during the switch, so tabChanged is emitted once, below.
  if (m_pageControl && !m_dirty) {
    m_syncing = true;
    m_pageControl->setCurrentIndex(index);
    m_syncing = false;
  }
  emit tabChanged(index);
  return true;
}

void KvLayoutGroup::onUserTabChange(int pageIndex) {
  // Changes made by this class run with m_syncing set and are reported, if at all, by the code
  // that made them, so only switches from the page control itself get through.
  if (m_syncing || pageIndex < 0 || pageIndex == m_activeTab) return;
  m_activeTab = pageIndex;
  emit tabChanged(pageIndex);
}

bool KvLayoutGroup::isTabParentChild() const {
  KvLayoutGroup *p = parentGroup();
  return p && p->direction() == KvLayoutDirection::Tabbed;
}

bool KvLayoutGroup::isAbsorbed() const {
  KvLayoutGroup *p = parentGroup();
  // Such a group draws no box of its own, so its captions should line up with those of the parent.
  // A tabbed group is excluded because its children lie on separate pages.
  return p && p->direction() == KvLayoutDirection::Vertical && m_hidden && m_direction != KvLayoutDirection::Tabbed;
}

// Climbs through absorbed groups to the one whose column this group's captions join. It ends at
// the root at the latest, as a group without a parent is not absorbed.
KvLayoutGroup *KvLayoutGroup::columnRoot() {
  KvLayoutGroup *g = this;
  while (g->isAbsorbed()) g = g->parentGroup();
  return g;
}

void KvLayoutGroup::realignColumns() {
  if (!m_realized) return;
  if (KvLayoutControl *c = control(); c && c->isUpdating()) return;  // the relayout does it
  KvLayoutGroup *r = columnRoot();
  // A column needs items below each other; a horizontal group at the top of the chain has none to
  // align.
  if (r->direction() == KvLayoutDirection::Vertical) r->alignCaptionColumn();
}

void KvLayoutGroup::childVisibilityChanged(KvLayoutItem *child) {
  if (m_direction == KvLayoutDirection::Tabbed && m_pageControl && !m_dirty) {
    // Hiding the current tab can make the page control choose another one. Its signal is muted, so
    // the index is compared before and after, and a real change is stored and emitted here. With
    // no page left the stored tab stays as it was.
    const int before = m_pageControl->currentIndex();
    m_syncing = true;
    m_pageControl->setPageVisible(child->index(), child->isVisible());
    m_syncing = false;
    const int now = m_pageControl->currentIndex();
    if (now != before && now >= 0) {
      m_activeTab = now;
      emit tabChanged(now);
    }
  }
  realignColumns();
}

void KvLayoutGroup::childCaptionChanged(KvLayoutItem *child) {
  if (m_direction == KvLayoutDirection::Tabbed && m_pageControl && !m_dirty) {
    m_pageControl->setPageText(child->index(), child->caption());
    m_pageControl->setPageIcon(child->index(), child->captionDisplayIcon());
  }
  // A new text can change the widest caption, which sets the width of the whole column.
  realignColumns();
}

void KvLayoutGroup::childEnabledChanged(KvLayoutItem *child) {
  if (m_direction == KvLayoutDirection::Tabbed && m_pageControl && !m_dirty)
    m_pageControl->setPageEnabled(child->index(), child->isEnabled());
}

void KvLayoutGroup::markDirty() {
  if (m_destroying) return;
  // Set before the request, which outside a batch relayouts at once and looks at this flag. A
  // group without a control stays dirty until a relayout reaches it.
  m_dirty = true;
  if (KvLayoutControl *c = control()) c->requestRelayout();
}

// ---- realization ----

QWidget *KvLayoutGroup::widget() const { return m_frame; }

QWidget *KvLayoutGroup::contentWidget() const { return m_content; }

QList<QWidget *> KvLayoutGroup::ownWidgets() const {
  return m_frame ? QList<QWidget *>{m_frame.data()} : QList<QWidget *>{};
}

void KvLayoutGroup::createBody() {
  // A realized group has either a page control or a content widget, and other methods tell the two
  // cases apart by which pointer is set.
  if (m_direction == KvLayoutDirection::Tabbed) {
    m_pageControl = new KvPageControl(m_frame);
    // Lets the hook refuse a switch made in the page control; without a hook every switch is
    // allowed. The hook is read at the time of the call, so it may be set or replaced later.
    m_pageControl->setChangeVeto([this](int index) {
      if (!m_tabVeto) return true;
      KvLayoutItem *it = item(index);
      return m_tabVeto(*this, index, it ? it->name() : QString());
    });
    connect(m_pageControl, &KvPageControl::currentChanged, this, &KvLayoutGroup::onUserTabChange);
    connect(m_pageControl, &KvPageControl::closeRequested, this, &KvLayoutGroup::tabCloseRequested);
    m_frame->setBody(m_pageControl);
  } else {
    m_content = new QWidget(m_frame);
    m_frame->setBody(m_content);
  }
}

// Builds only this group's own widgets; realizeTree does the children. The body must exist before
// the settings are applied to it, and enabled and visible states are applied only where they
// differ from those of a new widget.
void KvLayoutGroup::realize(QWidget *host) {
  m_frame = new KvLayoutGroupFrame(this, host);
  createBody();
  m_realized = true;
  applyFrameSettings();
  if (!isEnabled()) applyEnabled();
  if (!isVisible()) applyVisible();
}

void KvLayoutGroup::applyFrameSettings() {
  if (m_pageControl) {
    m_pageControl->setTabPosition(m_tabbed.tabPosition);
    m_pageControl->setTabsHidden(m_tabbed.hideTabs);
    m_pageControl->setShowFrame(m_tabbed.showFrame);
    KvTabBar *bar = m_pageControl->tabBar();
    bar->setMultiLine(m_tabbed.multiLine);
    bar->setRaggedRight(m_tabbed.raggedRight);
    bar->setTabSize(m_tabbed.tabWidth, m_tabbed.tabHeight);
    bar->setCaptionAlignment(m_tabbed.tabCaptionAlignment);
    bar->setHotTrack(m_tabbed.hotTrack);
    bar->setCloseButtonMode(m_tabbed.closeButtonMode);
    bar->setRotate(m_tabbed.rotate);
    bar->setRotatedTabsMaxWidth(m_tabbed.rotatedTabsMaxWidth);
    bar->setScrollOpposite(m_tabbed.scrollOpposite);
    bar->setNavigatorPosition(m_tabbed.navigatorPosition);
    bar->setImageBorder(m_tabbed.imageBorder);
    bar->setOptions(m_tabbed.options);
  }
  if (m_frame) m_frame->updateFrame();
}

void KvLayoutGroup::applyLook() {
  if (m_frame) m_frame->updateFrame();
}

void KvLayoutGroup::applyCaption() {
  if (m_frame) m_frame->updateFrame();
}

void KvLayoutGroup::applyVisible() {
  if (m_frame) m_frame->setVisible(isVisible());
}

QWidget *KvLayoutGroup::hostFor(KvLayoutItem *child) {
  if (m_direction != KvLayoutDirection::Tabbed) return m_content;
  // Items and pages are parallel lists. A missing page is created on demand and appended, so until
  // syncTabs sorts them they follow creation order and must be searched, not indexed by child
  // position. The new page starts hidden so that it does not show before it is a tab.
  const int i = int(m_pageItems.indexOf(child));
  if (i >= 0 && m_pages[i]) return m_pages[i];
  auto *page = new QWidget(m_pageControl);
  page->hide();
  m_pageItems.append(child);
  m_pages.append(page);
  return page;
}

QMargins KvLayoutGroup::contentMargins() const {
  KvLayoutLook *look = effectiveLook();
  // The root uses the look's outer area. A hidden group, one without indent and a child of a tab
  // get no margins, the last because its page already carries the padding. Without a look, other
  // groups use 4 on each side.
  if (m_control) return look ? QMargins(look->rootAreaHorz, look->rootAreaVert, look->rootAreaHorz, look->rootAreaVert) : QMargins();
  if (m_hidden || !m_useIndent || isTabParentChild()) return {};
  if (!look) return {4, 4, 4, 4};
  return {look->groupPaddingLeft, look->groupPaddingTop, look->groupPaddingRight, look->groupPaddingBottom};
}

void KvLayoutGroup::realizeTree() {
  for (KvLayoutItem *child : m_items) {
    if (!child->m_realized) {
      // An unnamed item is given its current store name once, before its first widgets exist;
      // later passes keep it.
      if (child->objectName().isEmpty() && child->m_autoName.isEmpty()) child->m_autoName = child->storeName();
      child->realize(hostFor(child));
      // A new widget is not in any layout yet, so this group must be rebuilt even if nothing else
      // changed.
      m_dirty = true;
    }
    if (child->isGroup()) static_cast<KvLayoutGroup *>(child)->realizeTree();
  }
  // Runs after the children have been realized and rebuilt, so this group's layout is made from
  // finished widgets.
  if (m_dirty) rebuildLayout();
}

void KvLayoutGroup::fillBox(QBoxLayout *box, Qt::Orientation main, QWidget *host, const QList<KvLayoutItem *> &items) {
  // Along the direction: start items first, a stretch before centred and end items.
  auto cat = [main](const KvLayoutItem *it) {
    if (main == Qt::Vertical) {
      switch (it->effectiveAlignVert()) {
      case KvAlignVert::Center: return 1;
      case KvAlignVert::Bottom: return 2;
      case KvAlignVert::Client: return 3;
      default: return 0;
      }
    }
    switch (it->effectiveAlignHorz()) {
    case KvAlignHorz::Center: return 1;
    case KvAlignHorz::Right: return 2;
    case KvAlignHorz::Client: return 3;
    default: return 0;
    }
  };
  int firstCenter = -1, lastCenter = -1, firstEnd = -1;
  for (int i = 0; i < items.size(); ++i) {
    const int c = cat(items[i]);
    if (c == 1) {
      if (firstCenter < 0) firstCenter = i;
      lastCenter = i;
    } else if (c == 2 && firstEnd < 0) {
      firstEnd = i;
    }
  }
  const KvItemPlacement p{box, main, host};
  for (int i = 0; i < items.size(); ++i) {
    if (i == firstCenter) box->addStretch();
    if (i == firstEnd && !(lastCenter >= 0 && lastCenter < i)) box->addStretch();
    items[i]->place(p);
    items[i]->applySizeTo(items[i]->widget());
    if (i == lastCenter) box->addStretch();
  }
  // With no centred or end item, a final stretch takes the spare room and keeps the items at the
  // start. Its factor is 0, so items placed with a positive factor get the room first.
  if (firstCenter < 0 && firstEnd < 0) box->addStretch();
}

void KvLayoutGroup::rebuildLayout() {
  // An unrealized group returns with its dirty flag still set, so the rebuild is not lost.
  if (!m_realized) return;
  m_dirty = false;
  if (m_direction == KvLayoutDirection::Tabbed) {
    syncTabs();
    return;
  }
  KvLayoutLook *look = effectiveLook();
  // A widget keeps its existing layout when given a second one, so the old must go first. Deleting
  // a layout does not delete the widgets it arranged.
  delete m_content->layout();
  const Qt::Orientation main = m_direction == KvLayoutDirection::Horizontal ? Qt::Horizontal : Qt::Vertical;
  auto *box = new QBoxLayout(main == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  box->setSpacing(look ? look->itemOffset : 2);
  box->setContentsMargins(contentMargins());
  fillBox(box, main, m_content, m_items);
  m_content->setLayout(box);
  // A layout set on a shown widget waits for no event: place the children now.
  if (m_content->isVisible()) box->activate();
}

void KvLayoutGroup::syncTabs() {
  // Clearing and adding pages changes the current tab several times; without the flag
  // onUserTabChange would overwrite m_activeTab before it is applied at the end.
  m_syncing = true;
  m_pageControl->clear();
  QList<QPointer<QWidget>> pages;
  for (KvLayoutItem *child : m_items) {
    // Collects pages in the order of the items, reusing existing ones. The old lists must stay
    // intact until pages of departed children have been found and deleted below.
    QWidget *page = hostFor(child);
    pages.append(page);
  }
  // Pages of children that left the group go with them gone.
  for (int i = 0; i < m_pageItems.size(); ++i)
    if (!m_items.contains(m_pageItems[i])) delete m_pages[i].data();
  // From here on child, page and tab share one index, which the methods that update a single tab
  // rely on.
  m_pages = pages;
  m_pageItems = m_items;
  KvLayoutLook *look = effectiveLook();
  for (int i = 0; i < m_items.size(); ++i) {
    KvLayoutItem *child = m_items[i];
    QWidget *page = m_pages[i];
    delete page->layout();
    auto *box = new QBoxLayout(QBoxLayout::TopToBottom);
    box->setSpacing(look ? look->itemOffset : 2);
    // Top and bottom padding are at least 2, so a look with 0 there still gives 2.
    if (look) box->setContentsMargins(look->groupPaddingLeft, qMax(2, look->groupPaddingTop), look->groupPaddingRight, qMax(2, look->groupPaddingBottom));
    fillBox(box, Qt::Vertical, page, {child});
    page->setLayout(box);
    if (page->isVisible()) box->activate();
    m_pageControl->addPage(page, child->caption(), child->captionDisplayIcon());
    // Hidden children get a tab as well, only not a visible one; leaving them out would shift the
    // indexes of those after them.
    m_pageControl->setPageVisible(i, child->isVisible());
    if (!child->isEnabled()) m_pageControl->setPageEnabled(i, false);
    if (auto *g = qobject_cast<KvLayoutGroup *>(child)) m_pageControl->tabBar()->setTabColor(i, g->color());
  }
  // The stored tab may have been removed or hidden. With 2 stored and two tabs left, the first
  // visible one is selected and stored, or -1 if there is none, without emitting tabChanged.
  const int active = effectiveActiveTab();
  if (active >= 0) m_pageControl->setCurrentIndex(active);
  m_activeTab = active;
  m_syncing = false;
}

void KvLayoutGroup::place(const KvItemPlacement &p) {
  reparentWidgets(p.host);
  Qt::Alignment f = crossAlignment(p.main);
  // A group that does not stretch is held at the start of its cell, so it keeps its preferred size
  // there instead of filling the cell.
  if (!mainStretch(p.main)) f |= p.main == Qt::Vertical ? Qt::AlignTop : Qt::AlignLeft;
  p.box->addWidget(m_frame, mainStretch(p.main), f);
}

// ---- caption column ----

void KvLayoutGroup::collectCaptionColumn(QList<QLabel *> &labels) const {
  // Only controls with a shown caption at the left take part; captions in other positions do not
  // push the editors sideways.
  auto leftCaption = [](const KvLayoutItem *it) {
    return it->kind() == Kind::Control && it->m_captionLabel && it->captionShown() &&
           it->captionOptions().layout == KvCaptionLayout::Left;
  };
  for (KvLayoutItem *child : m_items) {
    if (!child->isVisible()) continue;
    if (leftCaption(child)) {
      labels.append(child->m_captionLabel);
    } else if (child->isGroup()) {
      auto *g = static_cast<KvLayoutGroup *>(child);
      // A group that is not absorbed aligns its captions in a column of its own.
      if (!g->isAbsorbed()) continue;
      if (g->direction() == KvLayoutDirection::Vertical) {
        g->collectCaptionColumn(labels);
      } else {
        // A hidden row: its first item's caption joins the column.
        for (KvLayoutItem *c : g->m_items) {
          if (!c->isVisible()) continue;
          if (leftCaption(c)) labels.append(c->m_captionLabel);
          // Stops at the first visible child even if it has no left caption, because items further
          // along the row do not begin at the column's edge.
          break;
        }
      }
    }
  }
}

void KvLayoutGroup::alignCaptionColumn() {
  QList<QLabel *> labels;
  collectCaptionColumn(labels);
  // A label's size hint counts its minimum width: clear it so the column can shrink.
  for (QLabel *l : labels) l->setMinimumWidth(0);
  // Hints of 40, 75 and 60 give all three labels a minimum of 75. If the widest is hidden it is no
  // longer collected, and the next pass brings the other two down to 60.
  int w = 0;
  for (QLabel *l : labels) w = qMax(w, l->sizeHint().width());
  for (QLabel *l : labels) l->setMinimumWidth(w);
}
