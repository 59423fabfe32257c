/*
 * Turns bar items into tool buttons, menu entries and editor boxes. A setter stores its value and
 * emits changed, which the link lists pass on so that places showing the item can be made anew. A
 * button works through a QAction that its widgets follow, a sub item fills menus from its own
 * links, and an edit item has one editor widget that moves into the host made last. Before such a
 * host is cleared or deleted, releaseEditor must take the editor out, or it is deleted along with
 * the host.
 */
#include "platform/widgets/bars/KvBarItem.h"

#include "platform/widgets/bars/KvBarItemLinks.h"
#include "platform/widgets/bars/KvBarManager.h"
#include "platform/widgets/bars/KvPopupMenu.h"

#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidgetAction>

namespace {

// A menu entry that shows an image, a caption and, below it, a description.
class KvMenuEntry : public QWidget {
public:
  KvMenuEntry(QAction *action, QIcon icon, int iconSize, QString description)
      : m_action(action), m_icon(std::move(icon)), m_iconSize(iconSize), m_description(std::move(description)) {
    setMouseTracking(true);
    // Hover makes Qt repaint the entry as the mouse enters and leaves, which the underMouse() test
    // in paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    setObjectName(QStringLiteral("KvMenuEntry"));
  }
  QSize sizeHint() const override {
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics b(bold), f(font());
    int h = b.height() + (m_description.isEmpty() ? 0 : f.height() + 2);
    int w = qMax(b.horizontalAdvance(m_action ? m_action->text() : QString()), f.horizontalAdvance(m_description));
    // The text starts at icon size + 12, which leaves 12 pixels on its right. With a 16 pixel
    // icon, a 15 pixel bold line and no description the height is max(15, 16) + 8 = 24; a 15 pixel
    // description makes it 15 + 15 + 2 + 8 = 40. paintEvent uses the same offsets, so change both
    // together.
    return QSize(w + m_iconSize + 24, qMax(h, m_iconSize) + 8);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    if (underMouse() && isEnabled()) p.fillRect(rect(), palette().color(QPalette::Highlight).lighter(170));
    if (!m_icon.isNull())
      p.drawPixmap(4, (height() - m_iconSize) / 2, m_icon.pixmap(m_iconSize, isEnabled() ? QIcon::Normal : QIcon::Disabled));
    QFont bold = font();
    bold.setBold(true);
    const int x = m_iconSize + 12;
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.setFont(bold);
    p.drawText(QRect(x, 4, width() - x, QFontMetrics(bold).height()), Qt::AlignLeft | Qt::AlignVCenter,
               m_action ? m_action->text() : QString());
    if (!m_description.isEmpty()) {
      p.setFont(font());
      p.drawText(QRect(x, 4 + QFontMetrics(bold).height() + 2, width() - x, fontMetrics().height()),
                 Qt::AlignLeft | Qt::AlignVCenter, m_description);
    }
  }
  void mouseReleaseEvent(QMouseEvent *) override {
    if (!m_action || !m_action->isEnabled()) return;
    // A custom widget in a menu does not close it by itself. The walk goes up through all parents,
    // so the outer menus of a nested sub menu close too, before the action runs.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
      if (auto *menu = qobject_cast<QMenu *>(w)) {
        menu->close();
      }
    m_action->trigger();
  }

private:
  // Guarded, because the action belongs to the item or to other code and may be gone before the
  // entry.
  QPointer<QAction> m_action;
  QIcon m_icon;
  int m_iconSize;
  QString m_description;
};

}  // namespace

// ---- item -------------------------------------------------------------------

KvBarItem::KvBarItem(KvBarManager *manager, QObject *owner) : QObject(owner), m_manager(manager) {}
KvBarItem::~KvBarItem() = default;

// An unchanged caption emits nothing, which spares the bars a rebuild; visibility and enabled
// state are guarded in the same way.
void KvBarItem::setCaption(const QString &text) {
  if (m_caption == text) return;
  m_caption = text;
  notify();
}
void KvBarItem::setHint(const QString &text) {
  m_hint = text;
  notify();
}
void KvBarItem::setDescription(const QString &text) {
  m_description = text;
  notify();
}
void KvBarItem::setAlign(KvBarItemAlign a) {
  m_align = a;
  notify();
}
void KvBarItem::setVisible(bool v) {
  if (m_visible == v) return;
  m_visible = v;
  notify();
}
void KvBarItem::setEnabled(bool e) {
  if (m_enabled == e) return;
  m_enabled = e;
  notify();
}
void KvBarItem::setImageIndex(int index) {
  m_imageIndex = index;
  notify();
}
void KvBarItem::setGlyph(const QPixmap &pixmap) {
  m_glyph = pixmap;
  notify();
}
void KvBarItem::setGlyphSourceSize(const QSize &s) {
  m_glyphSize = s;
  notify();
}
void KvBarItem::setPaintStyle(KvBarPaintStyle s) {
  m_paintStyle = s;
  notify();
}
void KvBarItem::setShortcut(const QKeySequence &k) {
  m_shortcut = k;
  notify();
}

// The glyph wins at both sizes. Without a glyph, an index of -1 or a missing manager gives a null
// icon, which callers take as "show text only".
QIcon KvBarItem::icon(bool large) const {
  if (!m_glyph.isNull()) return QIcon(m_glyph);
  if (m_imageIndex >= 0 && m_manager) return m_manager->image(m_imageIndex, large);
  return {};
}

// ---- button -----------------------------------------------------------------

KvBarButton::KvBarButton(KvBarManager *manager, QObject *owner) : KvBarItem(manager, owner), m_own(new QAction(this)) {
  // Connected before a link list can connect, so the own action is already up to date when the
  // lists hear of the change and bars rebuild from it.
  connect(this, &KvBarItem::changed, this, &KvBarButton::syncAction);
}

KvBarButton::~KvBarButton() = default;

// Not null while the button lives: once a bound action is deleted the guarded pointer clears and
// the own action takes over again.
QAction *KvBarButton::action() const { return m_bound ? m_bound.data() : m_own; }

void KvBarButton::setAction(QAction *action) {
  if (m_bound) disconnect(m_boundChanged);
  m_bound = action;
  // The widgets and menu entries follow the action themselves; a bar is not
  // made again for a change of the action's state.
  syncAction();
  notify();
}

void KvBarButton::setCaption(const QString &text) { KvBarItem::setCaption(text); }
void KvBarButton::setShortcut(const QKeySequence &k) { KvBarItem::setShortcut(k); }

void KvBarButton::syncAction() {
  // The own action mirrors the item; a bound action rules itself, the item
  // only gives it the picture.
  QAction *a = action();
  if (a == m_own) {
    m_own->setText(caption());
    m_own->setToolTip(hint().isEmpty() ? caption() : hint());
    m_own->setShortcut(shortcut());
    m_own->setEnabled(isEnabled());
    m_own->setVisible(isVisible());
  }
  const QIcon i = icon();
  // The cache key tells whether it is the same icon without comparing pixels, so a list image
  // already set does not make the action emit changed again. A null icon leaves the action's
  // picture alone. The blocker silences the item only; widgets still hear the action.
  if (!i.isNull() && a->icon().cacheKey() != i.cacheKey()) {
    const QSignalBlocker block(this);
    a->setIcon(i);
  }
}

void KvBarButton::click() {
  QAction *a = action();
  if (a && a->isEnabled() && isVisible()) a->trigger();
}

QWidget *KvBarButton::createBarWidget(QWidget *parent, KvBarPaintStyle linkStyle) {
  auto *b = new QToolButton(parent);
  b->setDefaultAction(action());
  b->setAutoRaise(true);
  // The link's style overrides the item's unless it is Standard: a Standard link to a CaptionGlyph
  // item shows text beside the icon. CaptionInMenu falls to the default case, as it asks for
  // nothing special in a bar.
  const KvBarPaintStyle style = linkStyle != KvBarPaintStyle::Standard ? linkStyle : paintStyle();
  switch (style) {
    case KvBarPaintStyle::Caption: b->setToolButtonStyle(Qt::ToolButtonTextOnly); break;
    case KvBarPaintStyle::CaptionGlyph: b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon); break;
    default: b->setToolButtonStyle(action()->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly); break;
  }
  b->setIconSize(glyphSourceSize());
  QAction *a = action();
  // The default action brings text, icon and enabled state, but visibility is set here. Both sides
  // are tested because a bound action does not take over the item's visibility. With b as context
  // the connection ends with the button.
  auto sync = [this, b, a] { b->setVisible(isVisible() && a->isVisible()); };
  sync();
  connect(a, &QAction::changed, b, sync);
  return b;
}

void KvBarButton::addToMenu(QMenu *menu, bool large, bool descriptions) {
  // A plain menu shows the action itself, which the menu does not own, so clearing the menu leaves
  // it alive.
  if (!large && !descriptions) {
    menu->addAction(action());
    return;
  }
  // The menu owns this wrapper and the wrapper owns the entry widget, so clearing the menu frees
  // both and ends the connections below.
  auto *wa = new QWidgetAction(menu);
  QAction *a = action();
  const int size = large ? 32 : 16;
  auto *entry = new KvMenuEntry(a, icon(large), size, descriptions ? description() : QString());
  entry->setEnabled(a->isEnabled());
  wa->setDefaultWidget(entry);
  auto sync = [wa, entry, a] {
    wa->setText(a->text());
    wa->setEnabled(a->isEnabled());
    wa->setVisible(a->isVisible());
    entry->setEnabled(a->isEnabled());
  };
  sync();
  connect(a, &QAction::changed, wa, sync);
  // Covers activation through the menu itself, such as by keyboard; a mouse click reaches the
  // action straight from KvMenuEntry.
  connect(wa, &QAction::triggered, a, &QAction::trigger);
  menu->addAction(wa);
}

// ---- sub item ---------------------------------------------------------------

KvBarSubItem::KvBarSubItem(KvBarManager *manager, QObject *owner)
    : KvBarItem(manager, owner), m_links(new KvBarItemLinks(this)) {
  // Passes changes in the sub menu upwards, so a bar or popup menu that links this item learns of
  // changes at deeper levels.
  connect(m_links, &KvBarItemLinks::changed, this, [this] { emit changed(); });
}

QMenu *KvBarSubItem::menu(bool large, bool descriptions) {
  if (!m_menu) m_menu = new QMenu(manager() ? manager()->mainForm() : nullptr);
  // Must come before clear(), which deletes the widget actions and with them the boxes that hold
  // the editors.
  KvBarMenus::releaseEditors(m_links);
  m_menu->clear();
  m_menu->setTitle(caption());
  m_menu->setIcon(icon(large));
  KvBarMenus::fill(m_menu, m_links, large, descriptions);
  return m_menu;
}

QWidget *KvBarSubItem::createBarWidget(QWidget *parent, KvBarPaintStyle) {
  auto *b = new QToolButton(parent);
  b->setText(caption());
  b->setIcon(icon());
  b->setAutoRaise(true);
  b->setToolButtonStyle(icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
  b->setPopupMode(QToolButton::InstantPopup);
  // The menu is filled now, not when it opens, and stays with the sub item; setMenu does not take
  // ownership.
  b->setMenu(menu());
  b->setEnabled(isEnabled());
  b->setVisible(isVisible());
  return b;
}

void KvBarSubItem::addToMenu(QMenu *parentMenu, bool large, bool descriptions) {
  // Makes a separate menu owned by the parent menu rather than using m_menu, so each host fills
  // its own copy.
  auto *sub = parentMenu->addMenu(icon(large), caption());
  KvBarMenus::fill(sub, m_links, large, descriptions);
  sub->setEnabled(isEnabled());
  sub->menuAction()->setVisible(isVisible());
}

// ---- edit item --------------------------------------------------------------

KvBarEditItem::KvBarEditItem(KvBarManager *manager, QObject *owner) : KvBarItem(manager, owner) {}

// Frees the editor wherever it is shown; the guarded pointer is null if a host has already deleted
// it.
KvBarEditItem::~KvBarEditItem() { delete m_editor.data(); }

void KvBarEditItem::setEditor(QWidget *editor) {
  // The item owns its editor, so a replaced one is deleted; setting the same widget again must not
  // delete it.
  if (m_editor && m_editor != editor) delete m_editor.data();
  m_editor = editor;
  notify();
}

void KvBarEditItem::releaseEditor() {
  if (!m_editor) return;
  m_editor->hide();
  // Without a parent the editor outlives its old box. It is then a window of its own, hence hidden
  // until createBarWidget places it again.
  m_editor->setParent(nullptr);
}

void KvBarEditItem::setShowCaption(bool on) {
  m_showCaption = on;
  notify();
}

void KvBarEditItem::setWidth(int w) {
  if (w <= 0) return;
  m_width = w;
  notify();
}

QWidget *KvBarEditItem::createBarWidget(QWidget *parent, KvBarPaintStyle) {
  auto *box = new QWidget(parent);
  auto *row = new QHBoxLayout(box);
  row->setContentsMargins(2, 0, 2, 0);
  if (m_showCaption && !caption().isEmpty()) row->addWidget(new QLabel(caption(), box));
  if (m_editor) {
    // Takes the editor from the host that had it; an earlier box keeps just its caption.
    m_editor->setParent(box);
    m_editor->setFixedWidth(m_width);
    m_editor->setToolTip(description());
    m_editor->setEnabled(isEnabled());
    row->addWidget(m_editor);
    // Changing the parent hides a widget, so it has to be shown again.
    m_editor->show();
  }
  box->setVisible(isVisible());
  return box;
}

void KvBarEditItem::addToMenu(QMenu *menu, bool, bool) {
  auto *wa = new QWidgetAction(menu);
  auto *box = createBarWidget(nullptr, KvBarPaintStyle::Standard);
  // The widget action takes ownership of the box, so it goes when the menu is cleared.
  wa->setDefaultWidget(box);
  menu->addAction(wa);
}
