#include "framework/core/persistence/KvPersistenceContext.h"

#include "framework/core/KvExceptions.h"
#include "platform/db/conn/KvConnection.h"

#include <optional>

namespace {
std::optional<KvPersistenceContext>& slot() {
  static std::optional<KvPersistenceContext> context;
  return context;
}
}  // namespace

KvSqlFlavour KvFlavourOfDatabase(const QString& databaseName) {
  const QString lower = databaseName.toLower();
  if (lower == QLatin1String("vdq")) return KvSqlFlavour::Vdq;
  if (lower.startsWith(QLatin1String("kavrin"))) return KvSqlFlavour::Kavrin;
  return KvSqlFlavour::None;
}

const KvPersistenceContext& KvPersistenceContext::Current() {
  auto& c = slot();
  if (!c || c->connection.isNull()) RaiseKvErrorMsg(QStringLiteral("Brak połączenia z bazą danych"));
  return *c;
}

KvPersistenceContext* KvPersistenceContext::CurrentOrNull() {
  auto& c = slot();
  return c && !c->connection.isNull() ? &*c : nullptr;
}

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
  c.flavour = connection ? KvFlavourOfDatabase(connection->database()) : KvSqlFlavour::None;
  Install(c);
}

void KvPersistenceContext::Reset() { slot().reset(); }

KvConnection& KvPersistenceContext::Connection() const {
  if (connection.isNull()) RaiseKvErrorMsg(QStringLiteral("Brak połączenia z bazą danych"));
  return *connection;
}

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
