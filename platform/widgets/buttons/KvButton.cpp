/*
 * Draws a self-sized button face with a caption, a picture and an optional arrow part, and routes
 * presses to a menu, a bound action or the ordinary click. Setters that can alter the content's
 * size call updateGeometry so that layouts ask optimalSize again; colour setters only repaint.
 * optimalSize and paintEvent rely on the same paddings and on the picture from shownPixmap, so a
 * change to one must be carried to the other. With an action bound, a click passes through
 * nextCheckState and then onClicked, which triggers the action; the action's changes come back
 * through syncFromAction.
 */
#include "platform/widgets/buttons/KvButton.h"

#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtGui/QShortcut>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

namespace {

// Shared by every button. It is read whenever a size is computed, so a button already laid out
// takes a change up when its layout next asks for a hint.
bool g_touch = false;
constexpr int kPadX = 8;
constexpr int kPadY = 6;
constexpr int kGap = 4;

QFont boldOf(const QFont &f) {
  QFont b = f;
  b.setBold(true);
  return b;
}

}  // namespace

KvButton::KvButton(QWidget *parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  // With a fixed policy layouts take the size hint as the size, so optimalSize decides how large
  // the button really is.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(this, &QAbstractButton::clicked, this, &KvButton::onClicked);
}

KvButton::~KvButton() = default;

void KvButton::setTouchMode(bool on) { g_touch = on; }
bool KvButton::touchMode() { return g_touch; }

// Outside touch mode the size passes through. In touch mode the minimum grows with the logical DPI
// over 96: at 144 DPI it is 27 * 1.5 = 40.5, rounded to 41, so 35 becomes 41 while 60 stays.
// Without a primary screen the scale is 1.
int KvButton::touchAdjusted(int size) {
  if (!g_touch) return size;
  qreal scale = 1.0;
  if (QScreen *s = QGuiApplication::primaryScreen()) scale = s->logicalDotsPerInch() / 96.0;
  return qMax(size, qRound(kTouchMinimum * scale));
}

void KvButton::setKind(Kind k) {
  if (m_kind == k) return;
  m_kind = k;
  updateGeometry();
  update();
}

void KvButton::setDescription(const QString &text) {
  if (m_description == text) return;
  m_description = text;
  updateGeometry();
  update();
}

void KvButton::setPaintStyle(PaintStyle s) {
  if (m_paintStyle == s) return;
  m_paintStyle = s;
  updateGeometry();
  update();
}

void KvButton::setGlyph(const QPixmap &pixmap) {
  m_glyph = pixmap;
  updateGeometry();
  update();
}

void KvButton::setGlyphSourceSize(const QSize &s) {
  m_glyphSize = s;
  updateGeometry();
  update();
}

// A negative index also drops the icon, so no stale picture is kept from the previous index.
void KvButton::setImage(int index, const QIcon &icon) {
  m_imageIndex = index;
  m_image = index >= 0 ? icon : QIcon();
  updateGeometry();
  update();
}

void KvButton::setNormalColor(const QColor &c) { m_normal = c; update(); }
void KvButton::setHotColor(const QColor &c) { m_hot = c; update(); }
void KvButton::setDisabledColor(const QColor &c) { m_disabled = c; update(); }

// Disabled wins over hover and checked. A checked button keeps the hot colour even when the mouse
// is elsewhere.
QColor KvButton::faceColor() const {
  if (!isEnabled()) return m_disabled;
  if (m_hover || isChecked()) return m_hot;
  return m_normal;
}

void KvButton::setFlat(bool on) {
  m_flat = on;
  update();
}

// A non-zero group makes the button checkable. Going back to 0 does not undo that, because the
// present checkable state is kept.
void KvButton::setGroupIndex(int index) {
  m_groupIndex = index;
  setCheckable(index != 0 || isCheckable());
}

// Down means checked here, not pressed as in QAbstractButton. The button is made checkable first
// because setChecked has no effect on one that is not.
void KvButton::setDown(bool down) {
  if (down) setCheckable(true);
  setChecked(down);
}

QMenu *KvButton::dropDownMenu() const { return m_menu.data(); }

void KvButton::setDropDownMenu(QMenu *menu) {
  m_menu = menu;
  update();
}

bool KvButton::hasArrowPart() const {
  return m_kind == Kind::DropDownButton || m_kind == Kind::OfficeDropDown;
}

// A DropDown button without a menu takes presses like an ordinary push button.
bool KvButton::wholeFaceDropsDown() const { return m_kind == Kind::DropDown && m_menu; }

QRect KvButton::dropDownRect() const {
  if (!hasArrowPart()) return {};
  return QRect(width() - kDropDownWidth, 0, kDropDownWidth, height());
}

void KvButton::showDropDown() {
  if (!m_menu) return;
  m_menu->popup(mapToGlobal(QPoint(0, height())));
  emit dropDownShown();
}

// QAbstractButton asks this on release as well as on press, so a press that starts on the face and
// ends over the arrow part gives no click.
bool KvButton::hitButton(const QPoint &pos) const {
  if (hasArrowPart() && dropDownRect().contains(pos)) return false;
  return QAbstractButton::hitButton(pos);
}

void KvButton::mousePressEvent(QMouseEvent *e) {
  const QPoint pos = e->position().toPoint();
  // The base handler is skipped for a menu press, so the button does not enter the pressed state
  // and clicked is not emitted.
  if ((hasArrowPart() && dropDownRect().contains(pos)) || wholeFaceDropsDown()) {
    showDropDown();
    return;
  }
  QAbstractButton::mousePressEvent(e);
}

void KvButton::setDefault(bool on) {
  m_default = on;
  if (on) ensureDefaultShortcut();
  if (m_enter) m_enter->setEnabled(on);
  if (m_enterPad) m_enterPad->setEnabled(on);
}

void KvButton::ensureDefaultShortcut() {
  // Runs from setDefault and again at each show, because a button made default before it has a
  // parent finds no scope the first time. While m_enter lives this returns at once, and setDefault
  // only switches the existing pair on or off.
  if (!m_default || m_enter) return;
  // Return belongs to the dialog the button is on (a page form docked in a
  // tab of the main window is a dialog, not a window): it is live only while
  // that dialog is shown.
  QWidget *scope = nullptr;
  for (QWidget *w = parentWidget(); w && !scope; w = w->parentWidget())
    if (qobject_cast<QDialog *>(w) || w->isWindow()) scope = w;
  if (!scope) return;
  // Qt reports Return and the keypad's Enter as different keys, so each needs its own shortcut.
  m_enter = new QShortcut(QKeySequence(Qt::Key_Return), scope);
  m_enterPad = new QShortcut(QKeySequence(Qt::Key_Enter), scope);
  for (QShortcut *s : {m_enter.data(), m_enterPad.data()}) {
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, [this] {
      if (isEnabled() && isVisible()) click();
    });
    // The shortcuts are children of the scope, not of the button, so without this they would
    // outlive the button and go on claiming the keys.
    connect(this, &QObject::destroyed, s, &QObject::deleteLater);
  }
}

void KvButton::showEvent(QShowEvent *e) {
  QAbstractButton::showEvent(e);
  ensureDefaultShortcut();
}

void KvButton::setAction(QAction *action) {
  if (m_action == action) return;
  if (m_action) disconnect(m_actionChanged);
  m_action = action;
  // -1 matches neither 0 nor 1, so the first sync applies the new action's visibility whatever it
  // is. When unbinding, the caption and states stay as the old action left them.
  m_actionVisible = -1;
  if (!action) return;
  m_actionChanged = connect(action, &QAction::changed, this, &KvButton::syncFromAction);
  syncFromAction();
}

void KvButton::syncFromAction() {
  if (!m_action) return;
  // While this is set onClicked ignores clicks, so copying the action's state cannot trigger the
  // action again.
  m_syncing = true;
  if (m_paintStyle != PaintStyle::GlyphOnly) setText(m_action->text());
  setToolTip(m_action->toolTip() == m_action->text() && m_action->toolTip().isEmpty() ? QString()
                                                                                      : m_action->toolTip());
  setEnabled(m_action->isEnabled());
  if (int(m_action->isVisible()) != m_actionVisible) {
    m_actionVisible = int(m_action->isVisible());
    setVisible(m_action->isVisible() || (!parentWidget()));
  }
  if (m_action->isCheckable()) {
    setCheckable(true);
    setChecked(m_action->isChecked());
  }
  m_syncing = false;
  update();
}

void KvButton::onClicked() {
  if (m_syncing) return;
  if (m_action) {
    // A handler of the action may destroy it; m_action is a QPointer and is tested again before
    // its state is read.
    m_action->trigger();
    // The action decides the checked state.
    if (m_action && m_action->isCheckable()) setChecked(m_action->isChecked());
  }
}

// Called during a click before clicked is emitted. With a checkable action the state is left alone
// here, so one click toggles once, in the action.
void KvButton::nextCheckState() {
  if (m_action && m_action->isCheckable()) return;  // the action's trigger toggles
  if (isChecked() && m_groupIndex != 0 && !m_allowAllUp) return;  // one of the group stays down
  QAbstractButton::nextCheckState();
}

void KvButton::checkStateSet() {
  QAbstractButton::checkStateSet();
  if (isChecked()) uncheckGroupSiblings();
}

void KvButton::uncheckGroupSiblings() {
  if (m_groupIndex == 0) return;
  QWidget *scope = window();
  if (!scope) return;
  for (KvButton *other : scope->findChildren<KvButton *>()) {
    if (other == this || other->m_groupIndex != m_groupIndex || !other->isChecked()) continue;
    // This comes back through the sibling's own checkStateSet, which finds it unchecked and stops,
    // so the calls do not chase each other.
    other->setChecked(false);
  }
}

void KvButton::enterEvent(QEnterEvent *e) {
  m_hover = true;
  update();
  QAbstractButton::enterEvent(e);
}

void KvButton::leaveEvent(QEvent *e) {
  m_hover = false;
  update();
  QAbstractButton::leaveEvent(e);
}

// The glyph wins over the image. It is scaled inside m_glyphSize with its proportions kept: a
// 48x24 glyph in a 24x24 box is 24x12, while the layout still reserves the full 24 pixels of
// width.
QPixmap KvButton::shownPixmap() const {
  if (m_paintStyle == PaintStyle::CaptionOnly) return {};
  if (!m_glyph.isNull()) return m_glyph.scaled(m_glyphSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  if (m_imageIndex >= 0 && !m_image.isNull())
    return m_image.pixmap(m_glyphSize, isEnabled() ? QIcon::Normal : QIcon::Disabled);
  return {};
}

// Depends on the current width, since the description wraps in what is left of it: 200 pixels with
// a 24-pixel picture leave 200 - 36 - 8 = 156. The floor of 40 keeps a very narrow button from
// wrapping into an absurd height.
int KvButton::commandLinkContentHeight() const {
  const QFontMetrics bold(boldOf(font()));
  const QFontMetrics fm(font());
  const QPixmap pm = shownPixmap();
  const int textLeft = kPadX + (pm.isNull() ? 0 : m_glyphSize.width() + kGap);
  const int textWidth = qMax(40, width() - textLeft - kPadX);
  int h = bold.height();
  if (!m_description.isEmpty())
    h += kGap + fm.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, m_description).height();
  return qMax(h, pm.isNull() ? 0 : m_glyphSize.height());
}

// A 60-pixel caption with a 24x24 picture and a 16-pixel font needs 16 + 24 + 60 + 4 = 104 by 24 +
// 12 = 36. Without the picture it is 76 by 28, and the height is raised to 35. An arrow part adds
// 16 to the width.
QSize KvButton::optimalSize() const {
  const QFontMetrics fm(font());
  const QPixmap pm = shownPixmap();
  const bool showText = m_paintStyle != PaintStyle::GlyphOnly && !text().isEmpty();
  int w = 2 * kPadX;
  int h = 0;
  if (m_kind == Kind::CommandLink) {
    const QFontMetrics bold(boldOf(font()));
    int tw = qMax(bold.horizontalAdvance(text()), fm.horizontalAdvance(m_description));
    w += tw + (pm.isNull() ? 0 : m_glyphSize.width() + kGap);
    // The 10 pixels are the 5 above and 5 below that paintEvent leaves around a command link's
    // content.
    h = commandLinkContentHeight() + 10;
  } else {
    if (!pm.isNull()) w += m_glyphSize.width();
    if (showText) w += fm.horizontalAdvance(text()) + (pm.isNull() ? 0 : kGap);
    h = qMax(fm.height(), pm.isNull() ? 0 : m_glyphSize.height()) + 2 * kPadY;
    if (hasArrowPart()) w += kDropDownWidth;
  }
  if (h < 36) h = kMinHeight;
  return QSize(touchAdjusted(w), touchAdjusted(h));
}

QSize KvButton::sizeHint() const { return optimalSize(); }
QSize KvButton::minimumSizeHint() const { return optimalSize(); }

void KvButton::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // One pixel less on the right and bottom keeps the outline inside the widget.
  const QRect r = rect().adjusted(0, 0, -1, -1);
  if (!m_transparent || m_hover) {
    p.setPen(m_flat ? Qt::NoPen : QPen(faceColor().darker(130)));
    p.setBrush(faceColor());
    p.drawRoundedRect(r, 3, 3);
  }
  if (hasFocus()) {
    p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 2, 2);
  }
  QRect content = rect().adjusted(kPadX, 0, -kPadX, 0);
  if (hasArrowPart()) {
    const QRect arrow = dropDownRect();
    content.setRight(arrow.left() - 1);
    p.setPen(faceColor().darker(130));
    p.drawLine(arrow.topLeft() + QPoint(0, 4), arrow.bottomLeft() - QPoint(0, 4));
    QStyleOption opt;
    opt.initFrom(this);
    opt.rect = arrow.adjusted(3, 0, -3, 0);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &opt, &p, this);
  }
  const QPixmap pm = shownPixmap();
  p.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : palette().color(QPalette::Disabled, QPalette::ButtonText));
  if (m_kind == Kind::CommandLink) {
    int x = content.left();
    if (!pm.isNull()) {
      p.drawPixmap(x, 5, pm);
      x += m_glyphSize.width() + kGap;
    }
    QRect textRect(x, 5, content.right() - x, height() - 10);
    p.setFont(boldOf(font()));
    const int th = QFontMetrics(p.font()).height();
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text());
    p.setFont(font());
    // The offset of caption height plus kGap mirrors the sum in commandLinkContentHeight.
    p.drawText(textRect.adjusted(0, th + kGap, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_description);
    return;
  }
  const bool showText = m_paintStyle != PaintStyle::GlyphOnly && !text().isEmpty();
  const int tw = showText ? fontMetrics().horizontalAdvance(text()) : 0;
  const int total = (pm.isNull() ? 0 : m_glyphSize.width()) + (showText && !pm.isNull() ? kGap : 0) + tw;
  // Picture and caption are centred as one block. When they do not fit, qMax pins the block to the
  // left padding so the start stays readable.
  int x = content.left() + qMax(0, (content.width() - total) / 2);
  if (!pm.isNull()) {
    p.drawPixmap(x, (height() - pm.height()) / 2, pm);
    x += m_glyphSize.width() + kGap;
  }
  if (showText) p.drawText(QRect(x, 0, content.right() - x + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
