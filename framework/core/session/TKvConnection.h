#pragma once
// The class of every connection the system acquires by name from the
// connection manager: the session's main connection "KVMAINCONNECTION" and the
// connections of the data sources. Its hooks give each connection the
// definition chosen at login, a deciphered password ("EncryptedPassword" under
// the installation key), the "Baza testowa" warning ("TestDatabase"), a check
// that the logged-in user is active with interactive login allowed, the
// reconnect question and the global script's "AfterConnect". After an
// automatic reconnect the main connection writes a new session row. Every
// other connection of a logged-in session records its server process with the
// session (after each connect and reconnect), so a row lock's holder can be
// found from pg_locks. The reconnect question is asked only on the
// application's thread with a user interface; elsewhere the answer is Abort.

#include "platform/db/conn/KvConnection.h"

#include <memory>

class TKvConnection : public KvConnection {
  Q_OBJECT
  Q_PROPERTY(QString ConnectionDefName READ connectionDefName)
  Q_PROPERTY(QString ConnectionName READ connectionName)

 public:
  explicit TKvConnection(QObject* parent = nullptr);

  bool IsMainConnection() const { return m_main; }
  void SetMainConnection() { m_main = true; }
  int PID() const { return pid(); }
  // Listen/notify events of a data source: nothing is listened to.
  void RegisterEvent(const QString&) {}
  void ClearEvents() {}

  // Makes TKvConnection the class the connection manager creates.
  static void installAsConnectionClass();

 protected:
  void beforeConnect(KvConnectionDef& definition) override;
  void afterPhysicalConnect() override;
  void afterConnect() override;
  KvRecoverAction connectionLost(const KvDbError& error) override;
  void connectionRestored() override;

 private:
  void recordPid();
  bool m_main = false;
};
