#pragma once
// A connection definition of the test cluster (see KvTestPg.h) for the
// data-access layer. Header only: kv_test_support does not link that layer.

#include "platform/db/conn/KvConnectionDef.h"
#include "support/KvTestPg.h"

inline KvConnectionDef kvTestConnectionDef(const QString& name, const QString& database) {
  KvConnectionDef d(name);
  d.setValue(QStringLiteral("DriverID"), QStringLiteral("PG"));
  d.setValue(QStringLiteral("Server"), QString::fromStdString(kvTestPg().host));
  d.setValue(QStringLiteral("Port"), QString::fromStdString(kvTestPg().port));
  d.setValue(QStringLiteral("Database"), database);
  d.setValue(QStringLiteral("User_Name"), QString::fromStdString(kvTestPg().user));
  d.setValue(QStringLiteral("Password"), QString::fromStdString(kvTestPg().password));
  return d;
}
