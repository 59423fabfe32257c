/*
 * Paints a face, a bold caption and a rule on the box itself, and lets a layout place the child
 * panel below them through its top margin. Caption visibility therefore affects both the margins
 * and the painting.
 */
#include "platform/widgets/layout/KvGroupBox.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QBoxLayout>

KvGroupBox::KvGroupBox(QWidget *parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  m_panel = new QWidget(this);
  m_panel->setObjectName(QStringLiteral("PANEL"));
  m_panel->setAutoFillBackground(true);
  QPalette pal = m_panel->palette();
  pal.setColor(QPalette::Window, faceColor());
  m_panel->setPalette(pal);
  auto *lay = new QVBoxLayout(this);
  lay->setSpacing(0);
  lay->addWidget(m_panel);
  // Needs the layout created above, since it sets the margins on layout().
  updateMargins();
}

void KvGroupBox::setCaption(const QString &caption) {
  m_caption = caption;
  update();
}

void KvGroupBox::setShowCaption(bool show) {
  m_showCaption = show;
  updateMargins();
  update();
}

void KvGroupBox::updateMargins() {
  // 23 pixels at 96 dots per inch for the caption, scaled to the screen.
  const qreal dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
  // At 144 dots per inch this is 34.5, rounded to 35. The 1-pixel side margins leave the box's
  // face visible beside the panel.
  const int top = m_showCaption ? qRound(23 * dpi / 96.0) : 0;
  layout()->setContentsMargins(1, top, 1, 0);
}

int KvGroupBox::ruleY() const {
  // Must measure the same bold font and 3-pixel top offset as paintEvent; a font height of 15 puts
  // the rule at 3 + 15 + 5 = 23.
  QFont f = font();
  f.setBold(true);
  return 3 + QFontMetrics(f).height() + 5;
}

void KvGroupBox::changeEvent(QEvent *e) {
  if (e->type() == QEvent::FontChange) update();
  QWidget::changeEvent(e);
}

void KvGroupBox::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), faceColor());
  if (!m_showCaption) return;
  QFont f = font();
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::black);
  // The width is held at zero or more for very narrow boxes, and a caption that is too long ends
  // in an ellipsis.
  const QRect tr(7, 3, qMax(0, width() - 7 - 5), height() - 3);
  p.drawText(tr, Qt::AlignLeft | Qt::AlignTop, QFontMetrics(f).elidedText(m_caption, Qt::ElideRight, tr.width()));
  p.setPen(QPen(ruleColor(), 2, Qt::SolidLine, Qt::FlatCap));
  const int y = ruleY();
  p.drawLine(5, y, width() - 6, y);
}
