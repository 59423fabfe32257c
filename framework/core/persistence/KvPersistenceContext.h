#pragma once
// Who writes and reads definition rows: the main connection, the client and
// session ids and the SQL flavour of the connected database. Unless a context
// was installed (tests, tools), it is the logged-in session's: CurrentUser()'s
// main connection, KlientID and SesjaID. Used from the GUI thread only.

#include "framework/core/session/KvSqlFlavour.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class KvConnection;

struct KvPersistenceContext {
  QPointer<KvConnection> connection;
  int clientId = -1;
  int sessionId = 0;
  KvSqlFlavour flavour = KvSqlFlavour::None;

  // The current context: the installed one, else the session's; raises
  // EKvException ("Brak połączenia z bazą danych") when there is no connection.
  static const KvPersistenceContext& Current();
  static KvPersistenceContext* CurrentOrNull();
  // Replaces the current context (tests, tools); returns the previous one.
  static KvPersistenceContext Install(const KvPersistenceContext& context);
  // Sets connection, ids and the flavour taken from the connection's database.
  static void InstallFor(KvConnection* connection, int clientId, int sessionId);
  static void Reset();

  KvConnection& Connection() const;
  // The statement of the flavour; EKvException naming the database when the
  // flavour has none.
  const QString& Choose(const QString& vdq, const QString& kavrin) const;
};
