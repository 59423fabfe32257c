/*
 * Decides which connection, client, session and SQL flavour the persistence code works with. An
 * installed context in the slot takes precedence; without one the values are read afresh from the
 * logged-in user. Current raises where CurrentOrNull answers nullptr, so code that must have a
 * database uses the first and code that can do without tests the second.
 */
#include "framework/core/persistence/KvPersistenceContext.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/session/TKvConnection.h"
#include "framework/core/session/TUser.h"
#include "platform/db/conn/KvConnection.h"

#include <optional>

namespace {
std::optional<KvPersistenceContext>& slot() {
  static std::optional<KvPersistenceContext> context;
  return context;
}

// The logged-in session's context, refreshed at every use (the session id
// changes with every connect); nullptr before a login.
KvPersistenceContext* sessionContext() {
  TUser* user = CurrentUser();
  if (!user || !user->Connection()) return nullptr;
  // One object is reused, so a reference obtained from Current shows the new values after the next
  // call.
  static KvPersistenceContext context;
  context.connection = user->Connection();
  context.clientId = user->KlientID();
  context.sessionId = user->SesjaID();
  context.flavour = user->Flavour();
  return &context;
}
}  // namespace

const KvPersistenceContext& KvPersistenceContext::Current() {
  KvPersistenceContext* c = CurrentOrNull();
  if (!c) RaiseKvErrorMsg(QStringLiteral("Brak połączenia z bazą danych"));
  return *c;
}

KvPersistenceContext* KvPersistenceContext::CurrentOrNull() {
  auto& c = slot();
  // An installed context whose connection is gone answers nullptr and does not fall back to the
  // session.
  if (c) return c->connection.isNull() ? nullptr : &*c;
  return sessionContext();
}

// With nothing installed before, the returned context is an empty default. Installing that one
// again keeps the session's context hidden; Reset uncovers it.
KvPersistenceContext KvPersistenceContext::Install(const KvPersistenceContext& context) {
  auto& c = slot();
  KvPersistenceContext previous = c.value_or(KvPersistenceContext{});
  c = context;
  return previous;
}

void KvPersistenceContext::InstallFor(KvConnection* connection, int clientId, int sessionId) {
  KvPersistenceContext c;
  c.connection = connection;
  c.clientId = clientId;
  c.sessionId = sessionId;
  c.flavour = connection ? kvSqlFlavourOf(connection->database()) : KvSqlFlavour::None;
  Install(c);
}

void KvPersistenceContext::Reset() { slot().reset(); }

KvConnection& KvPersistenceContext::Connection() const {
  if (connection.isNull()) RaiseKvErrorMsg(QStringLiteral("Brak połączenia z bazą danych"));
  return *connection;
}

// Returns a reference to one of its arguments: a caller passing temporaries must copy the text or
// use it within the same expression.
const QString& KvPersistenceContext::Choose(const QString& vdq, const QString& kavrin) const {
  switch (flavour) {
    case KvSqlFlavour::Vdq:
      return vdq;
    case KvSqlFlavour::Kavrin:
      return kavrin;
    case KvSqlFlavour::None:
      break;
  }
  RaiseKvError(QStringLiteral("Nieobsługiwana baza danych [%s]: brak polecenia SQL dla tej bazy"),
               {connection.isNull() ? QString() : connection->database()});
}
