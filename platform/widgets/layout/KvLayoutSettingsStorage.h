#pragma once

#include "platform/widgets/layout/KvLayoutStorage.h"

#include <QtCore/QString>

class QSettings;

// A stored layout under one group of a QSettings file: every key of the layout becomes a
// value below that group (the keys' slashes make the subkeys). Writing replaces the group.
class KvLayoutSettingsStorage : public KvLayoutStorage {
public:
  KvLayoutSettingsStorage(QSettings &settings, const QString &group);
  QVariantMap readLayout() const override;
  void writeLayout(const QVariantMap &values) override;
  // Whether anything is stored under the group.
  bool exists() const;
  void clear();

private:
  QSettings &m_settings;
  QString m_group;
};
