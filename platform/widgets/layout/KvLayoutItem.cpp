/*
 * Common base of the things in a layout tree: it stores caption, alignment, size, look and
 * visibility and carries them over to the widgets. A setter stores the value and then either
 * updates realized widgets at once or, where geometry is concerned, marks a group dirty so that a
 * later relayout picks it up. The tree is the QObject parentage together with the parent group's
 * ordered m_items, and both must agree. Inherited values such as alignment and look are worked out
 * on demand by walking up the parents, so moving an item needs no cache to be refreshed.
 */
#include "platform/widgets/layout/KvLayoutItem.h"

#include "platform/widgets/layout/KvCaptionLabel.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutLook.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QWidget>

KvLayoutItem::KvLayoutItem(Kind kind) : m_kind(kind) {}

// The parent's list holds plain pointers, so the item has to take itself out before it goes.
KvLayoutItem::~KvLayoutItem() {
  if (KvLayoutGroup *p = parentGroup()) {
    p->m_items.removeOne(this);
    p->markDirty();
  }
  delete m_captionLabel.data();
}

// The item's own name wins, then the automatic one, then a path of indexes below the nearest
// ancestor that is named or topmost. The third child of an unnamed group that is second in an
// unnamed root gives "Root_1_2". Such a path changes when items are moved.
QString KvLayoutItem::storeName() const {
  if (!objectName().isEmpty()) return objectName();
  if (!m_autoName.isEmpty()) return m_autoName;
  if (!parentGroup()) return isGroup() && static_cast<const KvLayoutGroup *>(this)->m_control ? QStringLiteral("Root") : QStringLiteral("Item");
  // Not realized yet: the place it has now.
  QString path;
  const KvLayoutItem *it = this;
  while (KvLayoutGroup *p = it->parentGroup()) {
    path.prepend(QLatin1Char('_') + QString::number(it->index()));
    if (!p->objectName().isEmpty() || !p->m_autoName.isEmpty() || !p->parentGroup()) {
      const QString pn = p->objectName().isEmpty() ? (p->m_autoName.isEmpty() ? QStringLiteral("Root") : p->m_autoName)
                                                   : p->objectName();
      return pn + path;
    }
    it = p;
  }
  return QStringLiteral("Item") + path;
}

KvLayoutGroup *KvLayoutItem::parentGroup() const { return qobject_cast<KvLayoutGroup *>(parent()); }

// Only the root group knows the control, so this climbs to the top; in a tree that belongs to no
// control the result is null.
KvLayoutControl *KvLayoutItem::control() const {
  const KvLayoutItem *it = this;
  while (KvLayoutGroup *p = it->parentGroup()) it = p;
  if (it->isGroup()) return static_cast<const KvLayoutGroup *>(it)->m_control;
  return nullptr;
}

int KvLayoutItem::index() const {
  KvLayoutGroup *p = parentGroup();
  return p ? int(p->m_items.indexOf(const_cast<KvLayoutItem *>(this))) : -1;
}

// The index is the final position, from 0 to count - 1: moving A to 2 in A, B, C gives B, C, A.
// Asking for the current position succeeds without a relayout.
bool KvLayoutItem::setIndex(int index) {
  KvLayoutGroup *p = parentGroup();
  if (!p || index < 0 || index >= p->count()) return false;
  const int cur = this->index();
  if (cur == index) return true;
  p->m_items.move(cur, index);
  p->markDirty();
  return true;
}

void KvLayoutItem::setAlignHorz(KvAlignHorz a) {
  if (a == m_alignHorz) return;
  m_alignHorz = a;
  structureChanged();
}

void KvLayoutItem::setAlignVert(KvAlignVert a) {
  if (a == m_alignVert) return;
  m_alignVert = a;
  structureChanged();
}

// A parent-managed item is Left in a horizontal group; in other groups it takes what the group
// itself resolves to, and at the top Client. So an item in a vertical group fills the width,
// unless that group sits in a horizontal one, which makes both Left.
KvAlignHorz KvLayoutItem::effectiveAlignHorz() const {
  if (m_alignHorz != KvAlignHorz::ParentManaged) return m_alignHorz;
  KvLayoutGroup *p = parentGroup();
  if (!p) return KvAlignHorz::Client;
  if (p->direction() == KvLayoutDirection::Horizontal) return KvAlignHorz::Left;
  return p->effectiveAlignHorz();
}

// Unlike the horizontal case, the fallback is Top and not Client: an item fills the height only if
// it, or an ancestor it inherits from, says so.
KvAlignVert KvLayoutItem::effectiveAlignVert() const {
  if (m_alignVert != KvAlignVert::ParentManaged) return m_alignVert;
  KvLayoutGroup *p = parentGroup();
  if (!p || p->direction() == KvLayoutDirection::Vertical) return KvAlignVert::Top;
  return p->effectiveAlignVert();
}

void KvLayoutItem::setEnabled(bool enabled) {
  if (enabled == m_enabled) return;
  m_enabled = enabled;
  if (m_realized) applyEnabled();
  if (KvLayoutGroup *p = parentGroup()) p->childEnabledChanged(this);
}

// The hook runs even when the value would not change, and the item's own hook replaces the
// control's. A hook that sets handled stops everything after it, the stored flag and the signal
// included.
void KvLayoutItem::setVisible(bool visible) {
  bool handled = false;
  if (m_visibilityHook) {
    m_visibilityHook(*this, visible, handled);
  } else if (KvLayoutControl *c = control(); c && c->visibilityHook()) {
    c->visibilityHook()(*this, visible, handled);
  }
  if (handled || visible == m_visible) return;
  m_visible = visible;
  if (m_realized) applyVisible();
  if (KvLayoutGroup *p = parentGroup()) p->childVisibilityChanged(this);
  emit visibleChanged(visible);
}

// Needs the whole chain up to a root that has a control: each ancestor visible and expanded, and
// the item or ancestor current where its parent is tabbed. A detached tree therefore counts as
// invisible.
bool KvLayoutItem::isActuallyVisible() const {
  if (!m_visible) return false;
  KvLayoutGroup *p = parentGroup();
  if (!p) return isGroup() && static_cast<const KvLayoutGroup *>(this)->m_control != nullptr;
  if (!p->isExpanded() || !p->isActuallyVisible()) return false;
  if (p->direction() == KvLayoutDirection::Tabbed && p->activeTabItem() != this) return false;
  return true;
}

void KvLayoutItem::setWidth(int w) {
  if (w == m_width) return;
  // 0 means no set width, and negative values end up as 0. The widget gets its new limits from
  // applySizeTo(), not here.
  m_width = qMax(0, w);
  structureChanged();
}

void KvLayoutItem::setHeight(int h) {
  if (h == m_height) return;
  m_height = qMax(0, h);
  structureChanged();
}

void KvLayoutItem::setMaxWidth(int w) {
  if (w == m_maxWidth) return;
  m_maxWidth = qMax(0, w);
  structureChanged();
}

void KvLayoutItem::setLook(KvLayoutLook *look) {
  if (look == m_look) return;
  m_look = look;
  if (KvLayoutControl *c = control(); c && look)
    QObject::connect(look, &KvLayoutLook::changed, c, &KvLayoutControl::lookChanged, Qt::UniqueConnection);
  if (m_realized) {
    applyLook();
    // Descendants without a look of their own may inherit this one, so realized ones are refreshed
    // as well.
    if (isGroup())
      for (KvLayoutItem *it : static_cast<KvLayoutGroup *>(this)->descendants())
        if (it->m_realized) it->applyLook();
  }
  structureChanged();
}

// The nearest look on the way up is used whole: its unset fields are not filled in from looks
// further up.
KvLayoutLook *KvLayoutItem::effectiveLook() const {
  for (const KvLayoutItem *it = this; it; it = it->parentGroup())
    if (it->m_look) return it->m_look;
  KvLayoutControl *c = control();
  return c ? c->defaultLook() : nullptr;
}

void KvLayoutItem::setCaption(const QString &text) {
  if (text == m_caption.text) return;
  m_caption.text = text;
  if (m_realized) applyCaption();
  if (KvLayoutGroup *p = parentGroup()) p->childCaptionChanged(this);
  emit captionChanged(text);
}

void KvLayoutItem::setCaptionVisible(bool visible) {
  if (visible == m_caption.visible) return;
  m_caption.visible = visible;
  if (m_realized) applyCaption();
  if (KvLayoutGroup *p = parentGroup()) p->childCaptionChanged(this);
}

// QIcon has no equality operator, so there is no early return for an unchanged icon.
void KvLayoutItem::setCaptionIcon(const QIcon &icon) {
  m_caption.icon = icon;
  if (m_realized) applyCaption();
  if (KvLayoutGroup *p = parentGroup()) p->childCaptionChanged(this);
}

void KvLayoutItem::setCaptionImageIndex(int index) {
  if (index == m_caption.imageIndex) return;
  m_caption.imageIndex = index;
  if (m_realized) applyCaption();
  if (KvLayoutGroup *p = parentGroup()) p->childCaptionChanged(this);
}

void KvLayoutItem::setCaptionVisibleElements(bool image, bool text) {
  m_caption.showImage = image;
  m_caption.showText = text;
  if (m_realized) applyCaption();
  if (KvLayoutGroup *p = parentGroup()) p->childCaptionChanged(this);
}

void KvLayoutItem::setCaptionShowAccelChar(bool show) {
  if (show == m_caption.showAccelChar) return;
  m_caption.showAccelChar = show;
  if (m_realized) applyCaption();
}

void KvLayoutItem::setCaptionLayout(KvCaptionLayout layout) {
  if (layout == m_caption.layout) return;
  m_caption.layout = layout;
  // The label changes sides, which applyCaption() cannot do, so a relayout is needed.
  structureChanged();
}

void KvLayoutItem::setCaptionAlignHorz(KvTextAlign align) {
  m_caption.alignHorz = align;
  if (m_realized) applyCaption();
}

void KvLayoutItem::setCaptionAlignVert(KvTextAlignVert align) {
  m_caption.alignVert = align;
  if (m_realized) applyCaption();
}

// A visible caption still needs content: non-empty text that is switched on, or an icon. With
// neither, no label is shown.
bool KvLayoutItem::captionShown() const {
  if (!m_caption.visible) return false;
  return (m_caption.showText && !m_caption.text.isEmpty()) || !captionDisplayIcon().isNull();
}

QString KvLayoutItem::captionDisplayText() const {
  if (!m_caption.showText) return {};
  if (m_caption.showAccelChar) return m_caption.text;
  QString t = m_caption.text;
  // Where Qt parses mnemonics, a doubled ampersand stands for a literal one: "A & B" becomes "A &&
  // B".
  return t.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// An icon set directly wins over the image index, which can only be looked up while the item
// belongs to a control.
QIcon KvLayoutItem::captionDisplayIcon() const {
  if (!m_caption.showImage) return {};
  if (!m_caption.icon.isNull()) return m_caption.icon;
  if (m_caption.imageIndex >= 0)
    if (KvLayoutControl *c = control()) return c->image(m_caption.imageIndex);
  return {};
}

Qt::Alignment KvLayoutItem::captionTextAlignment() const {
  Qt::Alignment a;
  switch (m_caption.alignHorz) {
  case KvTextAlign::Left: a = Qt::AlignLeft; break;
  case KvTextAlign::Right: a = Qt::AlignRight; break;
  case KvTextAlign::Center: a = Qt::AlignHCenter; break;
  }
  switch (m_caption.alignVert) {
  case KvTextAlignVert::Top: a |= Qt::AlignTop; break;
  case KvTextAlignVert::Center: a |= Qt::AlignVCenter; break;
  case KvTextAlignVert::Bottom: a |= Qt::AlignBottom; break;
  }
  return a;
}

// host matters only when the label is created; a caller that needs an existing label elsewhere has
// to reparent it, as updateFrame() does.
QLabel *KvLayoutItem::ensureCaptionLabel(QWidget *host) {
  if (!m_captionLabel) {
    auto *l = new KvCaptionLabel(host);
    m_captionLabel = l;
  }
  return m_captionLabel;
}

// Alignment across the box's direction: in a vertical box that is the horizontal one. Client falls
// to the default, and an empty alignment makes the box layout fill the cell.
Qt::Alignment KvLayoutItem::crossAlignment(Qt::Orientation main) const {
  if (main == Qt::Vertical) {
    switch (effectiveAlignHorz()) {
    case KvAlignHorz::Left: return Qt::AlignLeft;
    case KvAlignHorz::Center: return Qt::AlignHCenter;
    case KvAlignHorz::Right: return Qt::AlignRight;
    default: return {};
    }
  }
  switch (effectiveAlignVert()) {
  case KvAlignVert::Top: return Qt::AlignTop;
  case KvAlignVert::Center: return Qt::AlignVCenter;
  case KvAlignVert::Bottom: return Qt::AlignBottom;
  default: return {};
  }
}

// Along the box's direction only Client items stretch; as they all get factor 1, they have equal
// claims on spare room.
int KvLayoutItem::mainStretch(Qt::Orientation main) const {
  if (main == Qt::Vertical) return effectiveAlignVert() == KvAlignVert::Client ? 1 : 0;
  return effectiveAlignHorz() == KvAlignHorz::Client ? 1 : 0;
}

// The two applied flags record that limits were set here. Without them, an item with no set size
// would wipe limits the widget brought along.
void KvLayoutItem::applySizeTo(QWidget *w) const {
  if (!w) return;
  // Every relayout applies the whole geometry, so a size set later reaches the widget
  // and a size back at 0 gives the widget its own size again.
  if (m_width > 0) {
    // For a Client item the width is a lower bound and it may grow; otherwise it is fixed. With
    // width 200 and maximum 150, Client gets 200 as both limits, since the maximum may not drop
    // below the minimum, while the others are fixed at 150.
    if (effectiveAlignHorz() == KvAlignHorz::Client) {
      w->setMinimumWidth(m_width);
      w->setMaximumWidth(m_maxWidth > 0 ? qMax(m_maxWidth, m_width) : QWIDGETSIZE_MAX);
    } else {
      w->setFixedWidth(m_maxWidth > 0 ? qMin(m_width, m_maxWidth) : m_width);
    }
    m_widthApplied = true;
  } else if (m_maxWidth > 0) {
    // Drops the minimum left by an earlier set width, which could otherwise exceed the cap.
    if (m_widthApplied) w->setMinimumWidth(0);
    w->setMaximumWidth(m_maxWidth);
    m_widthApplied = true;
  } else if (m_widthApplied) {
    w->setMinimumWidth(0);
    w->setMaximumWidth(QWIDGETSIZE_MAX);
    m_widthApplied = false;
  }
  if (m_height > 0) {
    if (effectiveAlignVert() == KvAlignVert::Client) {
      w->setMinimumHeight(m_height);
      w->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
      w->setFixedHeight(m_height);
    }
    m_heightApplied = true;
  } else if (m_heightApplied) {
    w->setMinimumHeight(0);
    w->setMaximumHeight(QWIDGETSIZE_MAX);
    m_heightApplied = false;
  }
}

// The parent lays the item out, so it is the one to rebuild; a topmost group marks itself, and a
// lone item has nothing to mark.
void KvLayoutItem::structureChanged() {
  if (KvLayoutGroup *p = parentGroup()) p->markDirty();
  else if (isGroup()) static_cast<KvLayoutGroup *>(this)->markDirty();
}

void KvLayoutItem::reparentWidgets(QWidget *host) {
  for (QWidget *w : ownWidgets()) {
    if (w && w->parentWidget() != host) {
      w->setParent(host);
      // setParent() hides a widget, so its visibility has to be set again.
      w->setVisible(m_visible);
    }
  }
}

QList<QWidget *> KvLayoutItem::ownWidgets() const {
  QList<QWidget *> ws;
  if (m_captionLabel) ws.append(m_captionLabel);
  if (QWidget *w = widget()) ws.append(w);
  return ws;
}

void KvLayoutItem::applyLook() {
  if (!m_captionLabel) return;
  KvLayoutLook *look = effectiveLook();
  const KvLookFont lf = look ? look->itemCaptionFont : KvLookFont();
  if (!lf.family.isEmpty() || lf.pixelSize > 0 || lf.bold) {
    QWidget *pw = m_captionLabel->parentWidget();
    // Based on the parent widget's font, because the label's own may already carry an earlier
    // look.
    m_captionLabel->setFont(lf.resolve(pw ? pw->font() : QFont()));
  } else if (m_captionLabel->testAttribute(Qt::WA_SetFont)) {
    m_captionLabel->setFont(QFont());  // back to the inherited font
  }
  if (!look || !look->itemCaptionColor.isValid()) {
    if (m_captionLabel->testAttribute(Qt::WA_SetPalette)) m_captionLabel->setPalette(QPalette());
  } else {
    QPalette pal = m_captionLabel->palette();
    pal.setColor(QPalette::Active, QPalette::WindowText, look->itemCaptionColor);
    pal.setColor(QPalette::Inactive, QPalette::WindowText, look->itemCaptionColor);
    // The disabled colour is left alone unless the look asks for it, so a disabled caption keeps
    // its greyed appearance.
    if (look->itemCaptionColorWhenDisabled)
      pal.setColor(QPalette::Disabled, QPalette::WindowText, look->itemCaptionColor);
    m_captionLabel->setPalette(pal);
  }
}

void KvLayoutItem::applyCaption() {
  if (!m_captionLabel) return;
  auto *l = static_cast<KvCaptionLabel *>(m_captionLabel.data());
  l->setText(captionDisplayText());
  l->setIcon(captionDisplayIcon());
  l->setAlignment(captionTextAlignment());
  l->setVisible(m_visible && captionShown());
}

void KvLayoutItem::applyEnabled() {
  for (QWidget *w : ownWidgets()) w->setEnabled(m_enabled);
}

void KvLayoutItem::applyVisible() {
  for (QWidget *w : ownWidgets()) {
    // The label has a second condition: showing an item must not bring up a caption that is
    // switched off or empty.
    if (w == m_captionLabel) w->setVisible(m_visible && captionShown());
    else w->setVisible(m_visible);
  }
}

// Enabled and visible are pushed only when false, so a hosted widget that is disabled on its own
// is not switched on by the item's default.
void KvLayoutItem::applyAll() {
  applyLook();
  applyCaption();
  if (!m_enabled) applyEnabled();
  if (!m_visible) applyVisible();
}
