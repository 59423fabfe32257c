/*
 * Maps a flat layout map onto a tree of settings keys and back. Writing splits each map key at its
 * last slash into a subkey path and a value name; reading walks the tree recursively and joins the
 * names with slashes again. The settings object is held by reference, so it must outlive this
 * storage.
 */
#include "platform/widgets/layout/KvLayoutSettingsStorage.h"

#include "platform/os/KvSettings.h"

#include <QtCore/QVariant>

namespace {

void collect(const KvSettingsKey &key, const QString &prefix, QVariantMap &out) {
  for (const QString &v : key.valueNames())
    if (!v.isEmpty()) out.insert(prefix + v, key.value(v));
  for (const QString &sub : key.keyNames())
    if (auto k = key.openKey(sub, false)) collect(*k, prefix + sub + QLatin1Char('/'), out);
}

}  // namespace

KvLayoutSettingsStorage::KvLayoutSettingsStorage(KvSettings &settings, const QString &keyPath)
    : m_settings(settings), m_path(keyPath) {}

QVariantMap KvLayoutSettingsStorage::readLayout() const {
  QVariantMap v;
  if (auto key = m_settings.openKey(m_path, false)) collect(*key, QString(), v);
  return v;
}

void KvLayoutSettingsStorage::writeLayout(const QVariantMap &values) {
  // Deleting first drops the values of items that are no longer in the map; otherwise the next
  // read would bring them back.
  m_settings.deleteKey(m_path);
  auto key = m_settings.openKey(m_path, true);
  if (!key) return;
  for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
    const QString &k = it.key();
    // "Main/grid/Width" gives the subkey "Main/grid" and the value name "Width".
    const qsizetype slash = k.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
      key->writeValue(k, it.value());
      continue;
    }
    if (auto sub = key->openKey(k.left(slash), true)) sub->writeValue(k.mid(slash + 1), it.value());
  }
}

bool KvLayoutSettingsStorage::exists() const {
  auto key = m_settings.openKey(m_path, false);
  return key && (key->hasSubKeys() || !key->valueNames().isEmpty());
}

void KvLayoutSettingsStorage::clear() { m_settings.deleteKey(m_path); }
