#pragma once

#include <QtCore/QVariantMap>

// Where a layout control keeps a user's arrangement. The system layer implements it over
// its per-user settings tree (under the path it chooses); tests use the map below.
class KvLayoutStorage {
public:
  virtual ~KvLayoutStorage() = default;
  virtual QVariantMap readLayout() const = 0;
  virtual void writeLayout(const QVariantMap &values) = 0;
};

// A storage in memory.
class KvLayoutMapStorage : public KvLayoutStorage {
public:
  QVariantMap readLayout() const override { return m_values; }
  void writeLayout(const QVariantMap &values) override { m_values = values; }
  QVariantMap &values() { return m_values; }

private:
  QVariantMap m_values;
};
