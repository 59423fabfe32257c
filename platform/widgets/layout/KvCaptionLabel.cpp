/*
 * Draws an icon and a caption side by side as one block, placed by the label's alignment. Without
 * an icon, both size and painting are left to QLabel. The size hint and the painting use the same
 * icon extent and 4-pixel gap, so these must change together.
 */
#include "platform/widgets/layout/KvCaptionLabel.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyle>

KvCaptionLabel::KvCaptionLabel(QWidget *parent) : QLabel(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void KvCaptionLabel::setIcon(const QIcon &icon) {
  m_icon = icon;
  updateGeometry();
  update();
}

int KvCaptionLabel::iconExtent() const {
  return m_icon.isNull() ? 0 : style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
}

QSize KvCaptionLabel::sizeHint() const {
  QSize s = QLabel::sizeHint();
  // A 16-pixel icon beside text with a 50-pixel hint gives 50 + 16 + 4 = 70; without text the
  // width is just 16.
  if (const int ext = iconExtent()) {
    const int gap = text().isEmpty() ? 0 : 4;
    s.setWidth((text().isEmpty() ? 0 : s.width()) + ext + gap);
    s.setHeight(qMax(s.height(), ext));
  }
  return s;
}

QSize KvCaptionLabel::minimumSizeHint() const {
  return m_icon.isNull() ? QLabel::minimumSizeHint() : sizeHint();
}

void KvCaptionLabel::paintEvent(QPaintEvent *e) {
  const int ext = iconExtent();
  if (!ext) {
    QLabel::paintEvent(e);
    return;
  }
  QPainter p(this);
  const QRect cr = contentsRect();
  const Qt::Alignment al = alignment();
  // The mnemonic mark is not drawn as a character, so it is left out of the measured width.
  const int textW = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(QString(text()).remove(QLatin1Char('&'))) + 4;
  int x = cr.left();
  // QRect::right() is the last pixel inside, hence the + 1: with contents 0 to 99, an icon of 16
  // and textW 34, x is 50 and the block ends at 99.
  if (al & Qt::AlignRight) x = cr.right() - ext - textW + 1;
  else if (al & Qt::AlignHCenter) x = cr.left() + (cr.width() - ext - textW) / 2;
  int y = cr.top() + (cr.height() - ext) / 2;
  if (al & Qt::AlignTop) y = cr.top();
  else if (al & Qt::AlignBottom) y = cr.bottom() - ext + 1;
  m_icon.paint(&p, QRect(x, y, ext, ext), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
  if (!text().isEmpty()) {
    const QRect tr(x + ext + 4, cr.top(), cr.right() - (x + ext + 4) + 1, cr.height());
    style()->drawItemText(&p, tr, Qt::AlignLeft | (al & Qt::AlignVertical_Mask) | Qt::TextShowMnemonic,
                          palette(), isEnabled(), text(), foregroundRole());
  }
}
