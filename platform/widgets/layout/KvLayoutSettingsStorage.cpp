#include "platform/widgets/layout/KvLayoutSettingsStorage.h"

#include <QtCore/QSettings>

KvLayoutSettingsStorage::KvLayoutSettingsStorage(QSettings &settings, const QString &group)
    : m_settings(settings), m_group(group) {}

QVariantMap KvLayoutSettingsStorage::readLayout() const {
  QVariantMap v;
  m_settings.beginGroup(m_group);
  const QStringList keys = m_settings.allKeys();
  for (const QString &k : keys) v.insert(k, m_settings.value(k));
  m_settings.endGroup();
  return v;
}

void KvLayoutSettingsStorage::writeLayout(const QVariantMap &values) {
  m_settings.beginGroup(m_group);
  m_settings.remove(QString());
  for (auto it = values.constBegin(); it != values.constEnd(); ++it) m_settings.setValue(it.key(), it.value());
  m_settings.endGroup();
}

bool KvLayoutSettingsStorage::exists() const {
  m_settings.beginGroup(m_group);
  const bool any = !m_settings.allKeys().isEmpty();
  m_settings.endGroup();
  return any;
}

void KvLayoutSettingsStorage::clear() {
  m_settings.beginGroup(m_group);
  m_settings.remove(QString());
  m_settings.endGroup();
}
