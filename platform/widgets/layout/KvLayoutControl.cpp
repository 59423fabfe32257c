/*
 * Hosts a tree of layout items in a scroll area and turns changes to the tree into relayouts.
 * Requests are held while an update is open and run once when the outermost one ends. A relayout
 * realizes the tree, places the root frame and then aligns the caption columns. Looks, images and
 * item moves work on the same tree, which is owned through m_root.
 */
#include "platform/widgets/layout/KvLayoutControl.h"

#include "platform/widgets/layout/KvLayoutCustomizeWindow.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutGroupFrame.h"
#include "platform/widgets/layout/KvLayoutLook.h"
#include "platform/widgets/layout/KvPageControl.h"

#include <QtWidgets/QBoxLayout>

KvLayoutControl::KvLayoutControl(QWidget *parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  m_area = new QWidget;
  m_area->setObjectName(QStringLiteral("layoutArea"));
  auto *lay = new QVBoxLayout(m_area);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  setWidget(m_area);
  m_limbo = new QWidget(this);
  m_limbo->hide();
  m_root = std::make_unique<KvLayoutGroup>();
  m_root->setAlignHorz(KvAlignHorz::Client);
  m_root->setAlignVert(KvAlignVert::Top);
  m_root->setHidden(true);
  m_root->setShowBorder(false);
  m_root->setUseIndent(false);
  m_root->m_control = this;
}

KvLayoutControl::~KvLayoutControl() {
  // The customize window was created with a pointer to this control, so it goes while the control
  // and its tree are still whole.
  delete m_customizeWindow.data();
  // The items go first, while the widgets they hold are still there.
  m_root->m_destroying = true;
  // reset() clears the pointer before deleting the root, so calls that come back into relayout()
  // or lookChanged() meanwhile stop at their !m_root checks.
  m_root.reset();
}

void KvLayoutControl::beginUpdate() { ++m_updateCount; }

void KvLayoutControl::endUpdate() {
  // An endUpdate() without a matching beginUpdate() is ignored, so the count cannot go below zero.
  if (m_updateCount == 0) return;
  if (--m_updateCount == 0 && m_relayoutPending) relayout();
}

void KvLayoutControl::requestRelayout() {
  // Requests raised by the relayout itself are dropped, not queued, which keeps it from recursing
  // or repeating.
  if (m_inRelayout) return;
  if (m_updateCount > 0) {
    m_relayoutPending = true;
    return;
  }
  relayout();
}

void KvLayoutControl::relayout() {
  if (m_updateCount > 0) {
    m_relayoutPending = true;
    return;
  }
  if (m_inRelayout || !m_root) return;
  m_inRelayout = true;
  m_relayoutPending = false;
  ++m_relayoutCount;
  // The root gets its widgets on the first relayout, not in the constructor. Its frame must exist
  // before applyRootPlacement() adds it to the area.
  if (!m_root->m_realized) m_root->realize(m_area);
  m_root->realizeTree();
  applyRootPlacement();
  // Caption columns of every vertical group that is not part of an outer column.
  QList<KvLayoutItem *> all = m_root->descendants();
  all.prepend(m_root.get());
  for (KvLayoutItem *it : all) {
    if (!it->isGroup()) continue;
    auto *g = static_cast<KvLayoutGroup *>(it);
    if (g->direction() == KvLayoutDirection::Vertical && !g->isAbsorbed()) g->alignCaptionColumn();
  }
  // Cleared before the signal, so that a slot changing the layout can start a new relayout.
  m_inRelayout = false;
  emit layoutChanged();
}

void KvLayoutControl::applyRootPlacement() {
  auto *lay = static_cast<QBoxLayout *>(m_area->layout());
  while (lay->count() > 0) delete lay->takeAt(0);
  Qt::Alignment f;
  switch (m_root->effectiveAlignHorz()) {
  case KvAlignHorz::Left: f |= Qt::AlignLeft; break;
  case KvAlignHorz::Center: f |= Qt::AlignHCenter; break;
  case KvAlignHorz::Right: f |= Qt::AlignRight; break;
  // Client adds no flag, so the frame fills that direction. The constructor's Client and Top give
  // full width, held at the top.
  default: break;
  }
  switch (m_root->effectiveAlignVert()) {
  case KvAlignVert::Top: f |= Qt::AlignTop; break;
  case KvAlignVert::Center: f |= Qt::AlignVCenter; break;
  case KvAlignVert::Bottom: f |= Qt::AlignBottom; break;
  default: break;
  }
  lay->addWidget(m_root->m_frame, 1, f);
  m_root->applySizeTo(m_root->m_frame);
}

void KvLayoutControl::setDefaultLook(KvLayoutLook *look) {
  if (look == m_defaultLook) return;
  // Without this, later changes to the old look would still restyle the control.
  if (m_defaultLook) disconnect(m_defaultLook, nullptr, this, nullptr);
  m_defaultLook = look;
  if (look) connect(look, &KvLayoutLook::changed, this, &KvLayoutControl::lookChanged);
  lookChanged();
}

void KvLayoutControl::lookChanged() {
  if (!m_root) return;
  QList<KvLayoutItem *> all = m_root->descendants();
  all.prepend(m_root.get());
  for (KvLayoutItem *it : all) {
    // Items not yet realized are skipped, and groups are marked dirty before the relayout is
    // requested.
    if (!it->m_realized) continue;
    it->applyLook();
    if (it->isGroup()) static_cast<KvLayoutGroup *>(it)->m_dirty = true;
  }
  if (m_root->m_realized) requestRelayout();
}

void KvLayoutControl::setImages(const QList<QIcon> &images) {
  m_images = images;
  if (!m_root) return;
  for (KvLayoutItem *it : m_root->descendants())
    if (it->m_realized && it->captionOptions().imageIndex >= 0) it->applyCaption();
}

KvLayoutItem *KvLayoutControl::findItem(const QString &name) const {
  if (!m_root) return nullptr;
  if (!name.isEmpty() && m_root->name().compare(name, Qt::CaseInsensitive) == 0) return m_root.get();
  return m_root->findItem(name);
}

bool KvLayoutControl::containsSplitter() const {
  if (!m_root) return false;
  for (KvLayoutItem *it : m_root->descendants())
    if (it->kind() == KvLayoutItem::Kind::Splitter) return true;
  return false;
}

void KvLayoutControl::setModified(bool m) {
  if (m == m_modified) return;
  m_modified = m;
  emit modifiedChanged(m);
}

bool KvLayoutControl::moveItem(KvLayoutItem *item, KvLayoutGroup *parent, int index) {
  if (!item || !parent || item == m_root.get() || item->control() != this || parent->control() != this) return false;
  // The walk starts at the target itself, so a group can be moved neither into itself nor into one
  // of its own descendants.
  for (const KvLayoutItem *g = parent; g; g = g->parentGroup())
    if (g == item) return false;
  KvLayoutGroup *old = item->parentGroup();
  if (!old || old->isLocked() || parent->isLocked()) return false;
  if (old == parent) {
    // In a group of three, an index of -1 or 5 becomes 2, the last place. A move to the current
    // place succeeds without setting the modified state.
    if (index < 0 || index >= parent->count()) index = parent->count() - 1;
    if (index == item->index()) return true;
    item->setIndex(index);
  } else {
    // Holds back relayouts requested during the insertion, so they run at most once, in
    // endUpdate(), or later if an outer update is still open.
    beginUpdate();
    parent->insertItem(index, item);
    endUpdate();
  }
  setModified(true);
  return true;
}

void KvLayoutControl::setCustomizing(bool on) {
  if (on == m_customizing) return;
  m_customizing = on;
  if (on) {
    m_customizeWindow = new KvLayoutCustomizeWindow(this);
    m_customizeWindow->show();
  } else if (m_customizeWindow) {
    // deleteLater() keeps the window alive until control returns to the event loop, so this may be
    // called from the window's own handlers. The pointer is cleared at once, and switching on
    // again creates a new window.
    m_customizeWindow->deleteLater();
    m_customizeWindow = nullptr;
  }
  emit customizingChanged(on);
}
