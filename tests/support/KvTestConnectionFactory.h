#pragma once
// Makes every connection the application asks for by name a connection to a
// database of the test cluster (see KvTestPg.h).

#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "support/KvTestConnectionDef.h"

#include <memory>

inline void kvInstallTestConnectionFactory(const QString& database = QStringLiteral("kavrin_test")) {
  KvConnectionManager::instance().setConnectionFactory([database](const QString& name) {
    auto c = std::make_unique<KvConnection>();
    c->setConnectionName(name);
    const KvConnectionDef def = kvTestConnectionDef(name, database);
    for (const auto& p : def.params()) c->params().setValue(p.first, p.second);
    c->open();
    return c;
  });
}
