/*
 * Keeps the bars and popup menus of a form and decides when bars are rebuilt. Outside an update a
 * request rebuilds the bar at once; during one it is queued and endUpdate works the queue off.
 * Bars and menus are held by guarded pointers, so deleted ones are skipped.
 */
#include "platform/widgets/bars/KvBarManager.h"

#include "platform/widgets/bars/KvBar.h"
#include "platform/widgets/bars/KvPopupMenu.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

KvBarManager::KvBarManager(QWidget *mainForm) : QObject(mainForm), m_form(mainForm) {
  setObjectName(QStringLiteral("BarManager"));
}

KvBarManager::~KvBarManager() = default;

void KvBarManager::endUpdate() {
  if (m_updating == 0) return;
  // Updates nest: after two beginUpdate calls the first endUpdate leaves the count at 1, and the
  // second one rebuilds.
  if (--m_updating > 0) return;
  // Works on a copy, since a rebuild may request others and change m_dirty during the loop.
  const auto dirty = m_dirty;
  m_dirty.clear();
  for (const auto &bar : dirty)
    if (bar) bar->rebuild();
}

void KvBarManager::requestRebuild(KvBar *bar) {
  if (!bar) return;
  if (isUpdating()) {
    if (!m_dirty.contains(bar)) m_dirty.append(bar);
    return;
  }
  bar->rebuild();
}

QList<KvBar *> KvBarManager::bars() const {
  QList<KvBar *> out;
  for (const auto &b : m_bars)
    if (b) out.append(b);
  return out;
}

KvBar *KvBarManager::barByName(const QString &name) const {
  for (const auto &b : m_bars)
    if (b && b->objectName() == name) return b;
  return nullptr;
}

KvBar *KvBarManager::addToolBar(const QString &name) { return new KvBar(this, name); }

QList<KvPopupMenu *> KvBarManager::popupMenus() const {
  QList<KvPopupMenu *> out;
  for (const auto &m : m_menus)
    if (m) out.append(m);
  return out;
}

void KvBarManager::setImages(const QList<QIcon> &small, const QList<QIcon> &large) {
  m_small = small;
  m_large = large;
}

QIcon KvBarManager::image(int index, bool large) const {
  // An index beyond the large list falls back to the small one: with 3 large and 10 small images,
  // index 5 gives the small image.
  if (large && index >= 0 && index < m_large.size()) return m_large.at(index);
  return index >= 0 && index < m_small.size() ? m_small.at(index) : QIcon();
}

void KvBarManager::setFont(const QFont &font) {
  m_font = font;
  m_fontSet = true;
  for (const auto &b : m_bars)
    if (b && b->widget()) b->widget()->setFont(font);
  for (const auto &m : m_menus)
    if (m) m->menu()->setFont(font);
}
