/*
 * Turns the leaf nodes of a layout into widgets and puts them into their parent's box layout. An
 * item creates its widgets in realize(), where applyAll() pushes the state already set on it;
 * place() then moves them to the given host and adds them to the box, so it needs realize() to
 * have run. Widgets are held through QPointer, so one destroyed elsewhere reads as null. The
 * splitter works differently from the rest: its drag steps look up a sibling and change the size
 * stored on that sibling.
 */
#include "platform/widgets/layout/KvLayoutItems.h"

#include "platform/widgets/layout/KvCaptionLabel.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutLook.h"
#include "platform/widgets/layout/KvLayoutSeparatorLine.h"

#include <QtWidgets/QBoxLayout>

namespace {

// Left and Right share a direction, as do the remaining layouts; which side the caption lands on
// is decided by the order in which place() adds the widgets.
QBoxLayout::Direction rowDirection(KvCaptionLayout l) {
  switch (l) {
  case KvCaptionLayout::Left:
  case KvCaptionLayout::Right: return QBoxLayout::LeftToRight;
  default: return QBoxLayout::TopToBottom;
  }
}

}  // namespace

// ---- control item ----

KvLayoutControlItem::KvLayoutControlItem(QWidget *control)
    : KvLayoutItem(Kind::Control), m_control(control) {}

// The hosted widget dies with the item. If its Qt parent deleted it earlier, the QPointer is null
// and the delete does nothing.
KvLayoutControlItem::~KvLayoutControlItem() { delete m_control.data(); }

// The host is read before the old widget is detached, because setParent(nullptr) would lose it.
// The old widget comes back hidden and without a parent, so the caller must take it over. Null
// means that nothing was hosted before or that the same widget was passed again.
QWidget *KvLayoutControlItem::setHostedWidget(QWidget *control) {
  QWidget *old = m_control;
  if (old == control) return nullptr;
  QWidget *host = old ? old->parentWidget() : (m_captionLabel ? m_captionLabel->parentWidget() : nullptr);
  m_control = control;
  if (old) {
    old->hide();
    old->setParent(nullptr);
  }
  // Before the first relayout this is skipped and realize() does the parenting. With neither an
  // old widget nor a caption label to name a host, the control's limbo() widget serves as one.
  // setParent() hides a widget, hence the explicit setVisible() at the end.
  if (m_realized && control) {
    if (KvLayoutControl *c = this->control(); !host && c) host = c->limbo();
    control->setParent(host);
    applySizeTo(control);
    if (!isEnabled()) control->setEnabled(false);
    control->setVisible(isVisible());
  }
  structureChanged();
  return old;
}

void KvLayoutControlItem::realize(QWidget *host) {
  // Reparenting hides a widget, so it is done only when the parent really differs.
  if (m_control && m_control->parentWidget() != host) m_control->setParent(host);
  if (captionShown()) ensureCaptionLabel(host);
  m_realized = true;
  applyAll();
}

void KvLayoutControlItem::applyCaption() {
  if (!m_captionLabel && captionShown() && m_control) {
    // A caption that appears later joins the row it belongs to.
    ensureCaptionLabel(m_control->parentWidget());
    // A label made this late missed the look applied in realize(), so it is applied here.
    applyLook();
    if (m_row) {
      const bool before = captionOptions().layout == KvCaptionLayout::Left || captionOptions().layout == KvCaptionLayout::Top;
      // Index 0 puts the label ahead of the control and -1 appends it, matching the order in
      // place(). Without a row yet, place() adds the label itself.
      m_row->insertWidget(before ? 0 : -1, m_captionLabel);
    }
  }
  KvLayoutItem::applyCaption();
  // The buddy is what lets the caption's accelerator move the focus to the hosted widget.
  if (m_captionLabel && m_control) m_captionLabel->setBuddy(m_control);
}

// Builds a new row holding caption and control on each call. Spacing and margins come from the
// effective look; without one the margins are zero.
void KvLayoutControlItem::place(const KvItemPlacement &p) {
  reparentWidgets(p.host);
  KvLayoutLook *look = effectiveLook();
  const KvCaptionLayout cl = captionOptions().layout;
  auto *row = new QBoxLayout(rowDirection(cl));
  const bool horzRow = cl == KvCaptionLayout::Left || cl == KvCaptionLayout::Right;
  if (look) {
    row->setSpacing(horzRow ? look->captionControlHorz : look->captionControlVert);
    row->setContentsMargins(look->itemPaddingLeft, look->itemPaddingTop, look->itemPaddingRight, look->itemPaddingBottom);
  } else {
    row->setContentsMargins(0, 0, 0, 0);
  }
  // Across the direction the item's alignment; along it, unless the item fills its room,
  // the control keeps the size it asks for.
  Qt::Alignment f = crossAlignment(p.main);
  // In a vertical parent with stretch 0 this adds AlignVCenter. With a nonzero stretch no flag is
  // added along that direction, which leaves the control free to fill it.
  if (!mainStretch(p.main)) f |= p.main == Qt::Vertical ? Qt::AlignVCenter : Qt::AlignLeft;
  const bool captionFirst = cl == KvCaptionLayout::Left || cl == KvCaptionLayout::Top;
  if (m_captionLabel) {
    m_captionLabel->setMinimumWidth(0);
    // Beside the control the label is fixed in width, above or below it in height, so spare room
    // along the row goes to the control.
    m_captionLabel->setSizePolicy(horzRow ? QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred)
                                          : QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed));
  }
  if (m_captionLabel && captionFirst) row->addWidget(m_captionLabel);
  if (m_control) row->addWidget(m_control, 0, f);
  if (m_captionLabel && !captionFirst) row->addWidget(m_captionLabel);
  // The parent's box takes ownership of the row; m_row only watches it and turns null when the row
  // is deleted.
  p.box->addLayout(row, mainStretch(p.main));
  m_row = row;
}

// ---- label item ----

KvLayoutLabelItem::KvLayoutLabelItem(const QString &caption) : KvLayoutItem(Kind::Label) {
  captionRef().text = caption;
}

QWidget *KvLayoutLabelItem::widget() const { return m_captionLabel; }

QList<QWidget *> KvLayoutLabelItem::ownWidgets() const {
  return m_captionLabel ? QList<QWidget *>{m_captionLabel.data()} : QList<QWidget *>{};
}

void KvLayoutLabelItem::realize(QWidget *host) {
  ensureCaptionLabel(host);
  m_realized = true;
  applyAll();
}

void KvLayoutLabelItem::applyCaption() {
  KvLayoutItem::applyCaption();
  // The label is the whole item here, so its visibility follows the item's own flag and not the
  // caption options.
  if (m_captionLabel) m_captionLabel->setVisible(isVisible());
}

void KvLayoutLabelItem::applyVisible() {
  if (m_captionLabel) m_captionLabel->setVisible(isVisible());
}

void KvLayoutLabelItem::place(const KvItemPlacement &p) {
  reparentWidgets(p.host);
  m_captionLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  p.box->addWidget(m_captionLabel, mainStretch(p.main), crossAlignment(p.main));
}

// ---- separator item ----

KvLayoutSeparatorItem::KvLayoutSeparatorItem(const QString &caption) : KvLayoutItem(Kind::Separator) {
  captionRef().text = caption;
}

QWidget *KvLayoutSeparatorItem::widget() const { return m_line; }

QList<QWidget *> KvLayoutSeparatorItem::ownWidgets() const {
  return m_line ? QList<QWidget *>{m_line.data()} : QList<QWidget *>{};
}

void KvLayoutSeparatorItem::realize(QWidget *host) {
  m_line = new KvLayoutSeparatorLine(host);
  m_realized = true;
  applyAll();
}

void KvLayoutSeparatorItem::applyCaption() {
  // A hidden caption is passed as empty text, which makes the line run its full length.
  if (m_line) m_line->setText(captionOptions().visible ? captionOptions().text : QString());
}

void KvLayoutSeparatorItem::applyVisible() {
  if (m_line) m_line->setVisible(isVisible());
}

void KvLayoutSeparatorItem::place(const KvItemPlacement &p) {
  reparentWidgets(p.host);
  // The line runs across the direction in which the siblings follow each other.
  m_line->setOrientation(p.main == Qt::Vertical ? Qt::Horizontal : Qt::Vertical);
  p.box->addWidget(m_line);
}

// ---- splitter item ----

KvLayoutSplitterItem::KvLayoutSplitterItem() : KvLayoutItem(Kind::Splitter) {
  captionRef().text = QStringLiteral("Splitter");
  captionRef().visible = false;
}

QWidget *KvLayoutSplitterItem::widget() const { return m_handle; }

QList<QWidget *> KvLayoutSplitterItem::ownWidgets() const {
  return m_handle ? QList<QWidget *>{m_handle.data()} : QList<QWidget *>{};
}

void KvLayoutSplitterItem::realize(QWidget *host) {
  m_handle = new KvLayoutSplitterHandle(this, host);
  m_realized = true;
  applyAll();
}

void KvLayoutSplitterItem::applyVisible() {
  if (m_handle) m_handle->setVisible(isVisible());
}

void KvLayoutSplitterItem::place(const KvItemPlacement &p) {
  reparentWidgets(p.host);
  // Unlike the separator line, the handle expects the direction of the siblings and takes p.main
  // unchanged.
  m_handle->setOrientation(p.main);
  p.box->addWidget(m_handle);
}

// Looks for the nearest visible sibling on each side, skipping hidden ones. Tabbed parents have no
// siblings next to each other, so they give null.
KvLayoutItem *KvLayoutSplitterItem::resizedItem() const {
  KvLayoutGroup *p = parentGroup();
  if (!p || p->direction() == KvLayoutDirection::Tabbed) return nullptr;
  const bool vert = p->direction() == KvLayoutDirection::Vertical;
  auto fills = [vert](KvLayoutItem *it) {
    return vert ? it->effectiveAlignVert() == KvAlignVert::Client : it->effectiveAlignHorz() == KvAlignHorz::Client;
  };
  const int i = index();
  KvLayoutItem *before = nullptr, *after = nullptr;
  for (int k = i - 1; k >= 0 && !before; --k)
    if (p->item(k)->isVisible()) before = p->item(k);
  for (int k = i + 1; k < p->count() && !after; ++k)
    if (p->item(k)->isVisible()) after = p->item(k);
  // The item before wins unless it fills its room and the one after does not. Client then Top
  // resizes the second; Client then Client resizes the first.
  if (before && (!fills(before) || !after || fills(after))) return before;
  return after;
}

void KvLayoutSplitterItem::beginDrag() {
  KvLayoutItem *it = resizedItem();
  if (!it) return;
  const bool vert = parentGroup()->direction() == KvLayoutDirection::Vertical;
  QWidget *w = it->widget();
  // A stored size of 0 means none is set, so the drag starts from the widget's current size:
  // height 0 on a widget 120 pixels high starts at 120.
  m_startSize = vert ? (it->height() > 0 ? it->height() : (w ? w->height() : 0))
                     : (it->width() > 0 ? it->width() : (w ? w->width() : 0));
}

// The delta counts from the start of the drag, not from the last step, so beginDrag() must have
// set m_startSize. From 100, a delta of 30 gives 130 for an item before the splitter and 70 for
// one after it; a delta of 95 on the latter is held at 8.
void KvLayoutSplitterItem::dragTo(int delta) {
  KvLayoutItem *it = resizedItem();
  if (!it) return;
  const int i = index();
  // Dragging towards the resized item makes it smaller.
  const int sign = it->index() < i ? 1 : -1;
  const int size = qMax(8, m_startSize + sign * delta);
  const bool vert = parentGroup()->direction() == KvLayoutDirection::Vertical;
  // The size goes straight into the sibling's field and onto its widget, with no
  // structureChanged() call from here during the drag.
  if (vert) it->m_height = size;
  else it->m_width = size;
  it->applySizeTo(it->widget());
}

// The control is marked modified once at the end, not on each step.
void KvLayoutSplitterItem::endDrag() {
  if (KvLayoutControl *c = control()) c->setModified(true);
}

void KvLayoutSplitterItem::dragBy(int delta) {
  beginDrag();
  dragTo(delta);
  endDrag();
}
