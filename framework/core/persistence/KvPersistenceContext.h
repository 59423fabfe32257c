#pragma once
// Who writes and reads definition rows: the main connection, the client and
// session ids and the SQL flavour of the connected database. The session fills
// it at login; tests fill it by hand. Used from the GUI thread only.

#include <QtCore/QPointer>
#include <QtCore/QString>

class KvConnection;

enum class KvSqlFlavour {
  None,   // a database of neither name: no statement is chosen
  Vdq,    // database "vdq"
  Kavrin  // database whose name begins with "kavrin"
};

// The flavour of a database name (compared lower-cased).
KvSqlFlavour KvFlavourOfDatabase(const QString& databaseName);

struct KvPersistenceContext {
  QPointer<KvConnection> connection;
  int clientId = -1;
  int sessionId = 0;
  KvSqlFlavour flavour = KvSqlFlavour::None;

  // The current context; raises EKvException ("Brak połączenia z bazą danych")
  // when no connection is set.
  static const KvPersistenceContext& Current();
  static KvPersistenceContext* CurrentOrNull();
  // Replaces the current context (the session at login, tests); returns the
  // previous one.
  static KvPersistenceContext Install(const KvPersistenceContext& context);
  // Sets connection, ids and the flavour taken from the connection's database.
  static void InstallFor(KvConnection* connection, int clientId, int sessionId);
  static void Reset();

  KvConnection& Connection() const;
  // The statement of the flavour; EKvException naming the database when the
  // flavour has none.
  const QString& Choose(const QString& vdq, const QString& kavrin) const;
};
