#pragma once

#include "platform/widgets/layout/KvLayoutStorage.h"

#include <QtCore/QString>

class KvSettings;

// A stored layout under one key of the per-user settings tree (for a page:
// "Forms\<page>\<GUID>\Layout"). Every key of the layout becomes a value below that
// key; the slashes of a layout key make the subkeys. Writing replaces the key.
class KvLayoutSettingsStorage : public KvLayoutStorage {
public:
  KvLayoutSettingsStorage(KvSettings &settings, const QString &keyPath);
  QVariantMap readLayout() const override;
  void writeLayout(const QVariantMap &values) override;
  // Whether anything is stored under the key.
  bool exists() const;
  void clear();

private:
  KvSettings &m_settings;
  QString m_path;
};
