/*
 * Turns the settings of a layout group into a widget: a hand-painted background and border, an
 * optional caption row and the body next to it. updateFrame() reads the group afresh and brings
 * the child widgets, margins and cursor in line, so it has to run after a setting changes;
 * painting and the grip test ask the group directly. The caption row is created on first need and
 * afterwards hidden or refilled. Dragging an edge stores a new width or height in the group and
 * leaves the resizing to its relayout.
 */
#include "platform/widgets/layout/KvLayoutGroupFrame.h"

#include "platform/widgets/layout/KvCaptionLabel.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutLook.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QToolButton>

namespace {
constexpr int kBorder = 1;
constexpr int kBorderGap = 2;
// Depth of the resize zone: with a right edge at x = 99, positions from 95 on count as the grip.
constexpr int kGrip = 4;
}  // namespace

KvLayoutGroupFrame::KvLayoutGroupFrame(KvLayoutGroup *group, QWidget *parent)
    : QWidget(parent), m_group(group) {
  m_outer = new QBoxLayout(QBoxLayout::TopToBottom, this);
  m_outer->setContentsMargins(0, 0, 0, 0);
  m_outer->setSpacing(0);
}

// The former body only leaves the layout; it is neither hidden nor deleted here. Stretch 1 gives
// the new body the room that the caption row leaves over.
void KvLayoutGroupFrame::setBody(QWidget *body) {
  if (m_body) m_outer->removeWidget(m_body);
  m_body = body;
  if (body) m_outer->addWidget(body, 1);
}

// Buttons count only when at least one of them is visible, so a group with two invisible buttons,
// no caption and no expand button gets no row.
bool KvLayoutGroupFrame::showsHeader() const {
  const KvLayoutGroup *g = m_group;
  if (!g || g->isHidden() || g->isTabParentChild()) return false;
  bool buttons = false;
  if (g->buttonsVisible())
    for (const KvLayoutGroupButton &b : g->buttons()) buttons = buttons || b.visible;
  return g->captionShown() || g->showExpandButton() || buttons;
}

void KvLayoutGroupFrame::ensureHeader() {
  if (m_header) return;
  m_header = new QWidget(this);
  m_headerLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_header);
  m_headerLayout->setContentsMargins(2, 1, 2, 1);
  m_headerLayout->setSpacing(4);
  m_outer->insertWidget(0, m_header);
}

void KvLayoutGroupFrame::updateFrame() {
  KvLayoutGroup *g = m_group;
  if (!g) return;
  KvLayoutLook *look = g->effectiveLook();
  const bool tabChild = g->isTabParentChild();
  const bool border = g->showBorder() && !tabChild;
  const bool header = showsHeader();
  if (header) {
    ensureHeader();
    while (m_headerLayout->count() > 0) delete m_headerLayout->takeAt(0);
    // Emptying the row deleted layout items, not widgets: these stay children of m_header and are
    // added again below in the order needed now.
    const KvCaptionLayout cl = g->captionOptions().layout;
    const bool side = cl == KvCaptionLayout::Left || cl == KvCaptionLayout::Right;
    m_headerLayout->setDirection(side ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (g->showExpandButton()) {
      if (!m_expand) {
        m_expand = new QToolButton(m_header);
        m_expand->setAutoRaise(true);
        m_expand->setFixedSize(16, 16);
        m_expand->setObjectName(QStringLiteral("expandButton"));
        // The arrow is not flipped here. It follows isExpanded() when updateFrame() runs, so a
        // click refused by the veto leaves it as it was.
        connect(m_expand, &QToolButton::clicked, this, [this] {
          if (m_group) m_group->setExpanded(!m_group->isExpanded(), true);
        });
      }
      m_expand->setArrowType(g->isExpanded() ? Qt::DownArrow : Qt::RightArrow);
      m_expand->setToolTip(g->isExpanded() ? QStringLiteral("Zwiń") : QStringLiteral("Rozwiń"));
      m_headerLayout->addWidget(m_expand);
      m_expand->show();
    } else if (m_expand) {
      m_expand->hide();
    }
    // With the caption off, a label left from earlier is still fetched, so that it can be hidden
    // at the end.
    QLabel *cap = g->captionShown() ? g->ensureCaptionLabel(m_header) : g->captionLabel();
    if (cap) {
      if (cap->parentWidget() != m_header) cap->setParent(m_header);
      auto *kc = static_cast<KvCaptionLabel *>(cap);
      kc->setText(g->captionDisplayText());
      kc->setIcon(g->captionDisplayIcon());
      cap->setAlignment(g->captionTextAlignment());
      const QFont base = font();
      if (look) {
        // Resolved against the frame's font and not the label's own, so repeated updates start
        // from the same base.
        cap->setFont(look->groupCaptionFont.resolve(base));
        if (look->groupCaptionColor.isValid()) {
          QPalette pal = cap->palette();
          pal.setColor(QPalette::WindowText, look->groupCaptionColor);
          cap->setPalette(pal);
        }
      }
      cap->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Buttons on the left come before the caption.
    const bool left = g->buttonsAlignment() == KvGroupButtonsAlignment::Left;
    // A button may be the one whose click led here: it goes once the click is over.
    for (QToolButton *b : m_buttons) {
      b->hide();
      b->deleteLater();
    }
    m_buttons.clear();
    QList<QToolButton *> buttons;
    if (g->buttonsVisible()) {
      for (int i = 0; i < g->buttons().size(); ++i) {
        const KvLayoutGroupButton &b = g->buttons()[i];
        // Invisible buttons are created too: position i in m_buttons must match the group's list,
        // because groupButton() and buttonClicked() both use that index.
        auto *tb = new QToolButton(m_header);
        tb->setAutoRaise(true);
        tb->setText(b.caption);
        tb->setIcon(b.icon);
        tb->setToolTip(b.hint);
        tb->setEnabled(b.enabled);
        tb->setVisible(b.visible);
        tb->setMinimumSize(g->defaultButtonSize());
        tb->setToolButtonStyle(b.icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        connect(tb, &QToolButton::clicked, this, [this, i] {
          if (m_group) emit m_group->buttonClicked(i);
        });
        m_buttons.append(tb);
        buttons.append(tb);
      }
    }
    if (left)
      for (QToolButton *b : buttons) m_headerLayout->addWidget(b);
    // The caption, or an empty stretch in its place, takes the spare room and so pushes
    // right-aligned buttons to the far end.
    if (cap) m_headerLayout->addWidget(cap, 1);
    else m_headerLayout->addStretch(1);
    if (!left)
      for (QToolButton *b : buttons) m_headerLayout->addWidget(b);
    // The caption row sits where the caption layout puts it.
    m_outer->removeWidget(m_header);
    // Index -1 appends, so the row lands after the body. A caption on the right thus gives a
    // left-to-right box holding body, then row.
    const bool after = cl == KvCaptionLayout::Bottom || cl == KvCaptionLayout::Right;
    m_outer->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_outer->insertWidget(after ? -1 : 0, m_header, 0, side ? Qt::AlignTop : Qt::Alignment());
    m_header->show();
    if (cap) cap->setVisible(g->captionShown());
  } else if (m_header) {
    m_header->hide();
  }
  // The margin keeps children off the painted line: an offset of 5 with a border gives 5 + 1 + 2 =
  // 8 pixels.
  const int b = border ? kBorder + kBorderGap : 0;
  const QMargins off = g->offsets();
  m_outer->setContentsMargins(off.left() + b, off.top() + b, off.right() + b, off.bottom() + b);
  // Collapsing hides the body alone; the caption row stays, and with it the button that expands
  // the group again.
  if (m_body) m_body->setVisible(g->isExpanded());
  const bool sizable = g->sizableHorz() || g->sizableVert();
  // Without tracking, Qt sends moves only while a button is down, and the resize cursor could not
  // appear on hover.
  setMouseTracking(sizable);
  if (!sizable) unsetCursor();
  update();
}

// Offsets lie outside the border, so neither background nor line is painted there.
QRect KvLayoutGroupFrame::frameRect() const {
  const QMargins off = m_group ? m_group->offsets() : QMargins();
  return rect().marginsRemoved(off);
}

void KvLayoutGroupFrame::paintEvent(QPaintEvent *) {
  KvLayoutGroup *g = m_group;
  if (!g) return;
  QPainter p(this);
  QColor bg = g->color();
  if (!bg.isValid())
    if (KvLayoutLook *look = g->effectiveLook()) bg = look->groupColor;
  const QRect r = frameRect();
  if (bg.isValid()) p.fillRect(r, bg);
  if (g->showBorder() && !g->isTabParentChild()) {
    p.setPen(palette().color(QPalette::Mid));
    // A one-pixel pen draws one pixel beyond the given width and height, hence the shrinking by 1.
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
}

Qt::Edges KvLayoutGroupFrame::gripAt(const QPoint &pos) const {
  Qt::Edges e;
  if (!m_group) return e;
  const QRect r = frameRect();
  if (m_group->sizableHorz() && pos.x() >= r.right() - kGrip) e |= Qt::RightEdge;
  if (m_group->sizableVert() && pos.y() >= r.bottom() - kGrip) e |= Qt::BottomEdge;
  return e;
}

void KvLayoutGroupFrame::mousePressEvent(QMouseEvent *e) {
  m_dragEdges = e->button() == Qt::LeftButton ? gripAt(e->position().toPoint()) : Qt::Edges();
  if (m_dragEdges) {
    // Global coordinates, because the frame's own ones may shift while the drag changes the
    // layout.
    m_dragStart = e->globalPosition().toPoint();
    m_dragStartSize = size();
    return;
  }
  QWidget::mousePressEvent(e);
}

void KvLayoutGroupFrame::mouseMoveEvent(QMouseEvent *e) {
  if (!m_dragEdges) {
    const Qt::Edges g = gripAt(e->position().toPoint());
    if (g == (Qt::RightEdge | Qt::BottomEdge)) setCursor(Qt::SizeFDiagCursor);
    else if (g & Qt::RightEdge) setCursor(Qt::SizeHorCursor);
    else if (g & Qt::BottomEdge) setCursor(Qt::SizeVerCursor);
    else unsetCursor();
    return;
  }
  const QPoint d = e->globalPosition().toPoint() - m_dragStart;
  // Measured from the size at the press, not from the last move. The floor of 16 also keeps the
  // value off 0, which would mean "no set size": 200 dragged by -190 gives 16.
  if (m_dragEdges & Qt::RightEdge) m_group->setWidth(qMax(16, m_dragStartSize.width() + d.x()));
  if (m_dragEdges & Qt::BottomEdge) m_group->setHeight(qMax(16, m_dragStartSize.height() + d.y()));
}

void KvLayoutGroupFrame::mouseReleaseEvent(QMouseEvent *e) {
  if (m_dragEdges) {
    m_dragEdges = {};
    // Reported once when the drag ends, not on each move.
    if (KvLayoutControl *c = m_group ? m_group->control() : nullptr) c->setModified(true);
    return;
  }
  QWidget::mouseReleaseEvent(e);
}
