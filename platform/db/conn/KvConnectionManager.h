#pragma once
// The process's named connections ("KVMAINCONNECTION", "KVMAINCONNECTION_<def>",
// "<caller>_<def>", "TABLE_<def>", "TEST", ...). The first acquire of a name
// creates the connection through the connection factory (the system installs
// one that makes its own connection class); later acquires share it. Each
// acquire is matched by a release; the last release closes and frees the
// connection. closeAll runs at exit. Names compare without regard to case.

#include "platform/db/conn/KvConnectionDefs.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

class KvConnection;

class KvConnectionManager {
 public:
  using Factory = std::function<std::unique_ptr<KvConnection>(const QString& connectionName)>;

  static KvConnectionManager& instance();
  KvConnectionManager();
  ~KvConnectionManager();

  KvConnectionDefs& definitions() { return m_defs; }
  // Loads "ADConnectionDefs.ini" (or any file) into the definitions.
  void loadDefinitions(const QString& fileName) { m_defs.loadFromFile(fileName); }

  void setConnectionFactory(Factory factory) { m_factory = std::move(factory); }

  // The connection of that name, created on first use; a definition name given
  // here is set on a new connection (an existing one keeps its own).
  KvConnection* acquire(const QString& connectionName, const QString& connectionDefName = {});
  // Gives one acquire back; the last one closes and frees the connection.
  void release(KvConnection* connection);
  KvConnection* find(const QString& connectionName) const;
  int useCount(const QString& connectionName) const;
  QStringList connectionNames() const;
  // Closes and frees every connection (at exit).
  void closeAll();

 private:
  struct Entry {
    QString name;
    std::unique_ptr<KvConnection> connection;
    int uses = 0;
  };
  Entry* entry(const QString& name) const;
  KvConnectionDefs m_defs;
  Factory m_factory;
  std::vector<std::unique_ptr<Entry>> m_entries;
};

// Holds one acquire for a scope.
class KvAcquiredConnection {
 public:
  KvAcquiredConnection(const QString& connectionName, const QString& connectionDefName = {})
      : m_connection(KvConnectionManager::instance().acquire(connectionName, connectionDefName)) {}
  ~KvAcquiredConnection() {
    if (m_connection) KvConnectionManager::instance().release(m_connection);
  }
  KvAcquiredConnection(const KvAcquiredConnection&) = delete;
  KvAcquiredConnection& operator=(const KvAcquiredConnection&) = delete;
  KvConnection* operator->() const { return m_connection; }
  KvConnection* get() const { return m_connection; }

 private:
  KvConnection* m_connection;
};
