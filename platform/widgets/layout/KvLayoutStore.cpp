// Stored layout of a layout control: the user's arrangement as flat key/value pairs.
//
// Keys, below "<storeKey>/": "Version" (1), "Items" (store names, parents before children),
// and per item "<name>/Parent", "<name>/Index", "<name>/Visible", "<name>/Width",
// "<name>/Height"; groups add "<name>/Expanded" and, tabbed, "<name>/ActiveTab".

#include "platform/widgets/layout/KvLayoutControl.h"

#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutStorage.h"

#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>

namespace {
constexpr int kLayoutVersion = 1;
}

// An explicit key wins, then the object name, then a fixed word. The result prefixes every stored
// key, so a layout stored under one name is not found after the name changes: restoreLayout then
// misses "Items" and returns false.
QString KvLayoutControl::storeKey() const {
  if (!m_storeKey.isEmpty()) return m_storeKey;
  return objectName().isEmpty() ? QStringLiteral("LayoutControl") : objectName();
}

QVariantMap KvLayoutControl::storeLayout() const {
  QVariantMap v;
  if (!m_root) return v;
  const QString prefix = storeKey() + QLatin1Char('/');
  QStringList names;
  for (KvLayoutItem *it : m_root->descendants()) {
    const QString n = it->storeName();
    names.append(n);
    const QString base = prefix + n + QLatin1Char('/');
    v.insert(base + QStringLiteral("Parent"), it->parentGroup()->storeName());
    v.insert(base + QStringLiteral("Index"), it->index());
    v.insert(base + QStringLiteral("Visible"), it->isVisible());
    v.insert(base + QStringLiteral("Width"), it->width());
    v.insert(base + QStringLiteral("Height"), it->height());
    if (it->isGroup()) {
      auto *g = static_cast<KvLayoutGroup *>(it);
      v.insert(base + QStringLiteral("Expanded"), g->isExpanded());
      if (g->direction() == KvLayoutDirection::Tabbed) v.insert(base + QStringLiteral("ActiveTab"), g->activeTabIndex());
    }
  }
  // Both entries are needed to read the layout back: restoreLayout refuses a map without them and
  // visits only the items named in the list.
  v.insert(prefix + QStringLiteral("Version"), kLayoutVersion);
  v.insert(prefix + QStringLiteral("Items"), names);
  return v;
}

bool KvLayoutControl::restoreLayout(const QVariantMap &values) {
  if (!m_root) return false;
  const QString prefix = storeKey() + QLatin1Char('/');
  const auto itemsIt = values.constFind(prefix + QStringLiteral("Items"));
  // A missing version converts to 0 and is refused like a different one. These checks come before
  // any change, so a refused restore leaves the layout as it was.
  if (itemsIt == values.constEnd() || values.value(prefix + QStringLiteral("Version")).toInt() != kLayoutVersion)
    return false;
  const QStringList names = itemsIt->toStringList();

  beginUpdate();
  // Unnamed items keep the names of the places they were designed at while they move.
  QList<KvLayoutItem *> all = m_root->descendants();
  for (KvLayoutItem *it : all)
    if (it->objectName().isEmpty() && it->autoName().isEmpty()) it->setAutoName(it->storeName());
  // Built only after the automatic names are fixed, since a move could otherwise change the name
  // an item is looked up by. When two items share a name, the later insert replaces the earlier
  // one.
  QHash<QString, KvLayoutItem *> byName;
  byName.insert(m_root->storeName(), m_root.get());
  for (KvLayoutItem *it : all) byName.insert(it->storeName(), it);

  auto key = [&](const QString &n, const char *what) { return prefix + n + QLatin1Char('/') + QLatin1String(what); };

  // Placement: each known item goes under its stored parent, parents first.
  QHash<KvLayoutItem *, int> storedIndex;
  for (const QString &n : names) {
    KvLayoutItem *it = byName.value(n);
    if (!it || it == m_root.get()) continue;
    // An unknown parent, or one that is not a group, gives null here and the item stays where it
    // is.
    auto *parent = qobject_cast<KvLayoutGroup *>(byName.value(values.value(key(n, "Parent")).toString()));
    if (!parent) continue;
    bool inside = false;
    // Walks from the new parent up to the root. Meeting the item itself on the way means the move
    // would put a group inside its own subtree.
    for (const KvLayoutItem *g = parent; g && !inside; g = g->parentGroup()) inside = g == it;
    if (inside) continue;
    // A locked group keeps its items as designed: nothing leaves it, joins it or moves in it.
    if (parent->isLocked() || (it->parentGroup() && it->parentGroup()->isLocked())) continue;
    // The position given here is provisional; the ordering pass below sorts the children by their
    // stored index.
    if (it->parentGroup() != parent) parent->insertItem(-1, it);
    // Only items that passed all the checks get an entry, so a skipped item counts as one of the
    // "others" when its group is ordered.
    storedIndex.insert(it, values.value(key(n, "Index")).toInt());
  }
  // Order: stored children by their stored index; the others keep their own positions.
  QList<KvLayoutItem *> groups = m_root->descendants();
  groups.prepend(m_root.get());
  for (KvLayoutItem *gi : groups) {
    if (!gi->isGroup()) continue;
    auto *g = static_cast<KvLayoutGroup *>(gi);
    QList<KvLayoutItem *> known;
    QList<QPair<int, KvLayoutItem *>> others;
    for (int i = 0; i < g->m_items.size(); ++i) {
      KvLayoutItem *c = g->m_items[i];
      if (storedIndex.contains(c)) known.append(c);
      else others.append({i, c});
    }
    if (known.isEmpty()) continue;
    std::stable_sort(known.begin(), known.end(),
                     [&](KvLayoutItem *a, KvLayoutItem *b) { return storedIndex.value(a) < storedIndex.value(b); });
    // Children A, X, B with stored indexes A 1 and B 0 and none for X: the sorted list is B, A,
    // and X goes back to its position 1, giving B, X, A. The others are inserted in ascending
    // position, so earlier inserts are already counted.
    for (const auto &o : others) known.insert(qMin(o.first, int(known.size())), o.second);
    if (known != g->m_items) {
      g->m_items = known;
      g->markDirty();
    }
  }
  // State.
  for (const QString &n : names) {
    KvLayoutItem *it = byName.value(n);
    if (!it || it == m_root.get()) continue;
    // Each value is tested for presence first, because a missing one would convert to 0 or false
    // and collapse or hide the item. This pass has no lock test, so it also reaches items inside
    // locked groups.
    if (values.contains(key(n, "Width"))) it->setWidth(values.value(key(n, "Width")).toInt());
    if (values.contains(key(n, "Height"))) it->setHeight(values.value(key(n, "Height")).toInt());
    if (values.contains(key(n, "Visible"))) it->setVisible(values.value(key(n, "Visible")).toBool());
    if (it->isGroup()) {
      auto *g = static_cast<KvLayoutGroup *>(it);
      if (values.contains(key(n, "Expanded"))) g->setExpanded(values.value(key(n, "Expanded")).toBool(), false);
      if (values.contains(key(n, "ActiveTab"))) g->setActiveTabIndex(values.value(key(n, "ActiveTab")).toInt(), false);
    }
  }
  endUpdate();
  return true;
}

QByteArray KvLayoutControl::saveLayoutBytes() const {
  return QJsonDocument(QJsonObject::fromVariantMap(storeLayout())).toJson(QJsonDocument::Compact);
}

// Bytes that do not parse, or whose top level is not an object, return false before the layout is
// touched. Numbers and the name list come back from JSON as other variant types, which the toInt
// and toStringList conversions in restoreLayout absorb.
bool KvLayoutControl::restoreLayoutBytes(const QByteArray &bytes) {
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return false;
  return restoreLayout(doc.object().toVariantMap());
}

void KvLayoutControl::storeTo(KvLayoutStorage &storage) const { storage.writeLayout(storeLayout()); }

bool KvLayoutControl::restoreFrom(const KvLayoutStorage &storage) { return restoreLayout(storage.readLayout()); }
