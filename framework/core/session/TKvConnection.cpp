/*
 * Ties a database connection to the current TUser through the connect hooks. beforeConnect
 * completes the definition, afterPhysicalConnect looks the user up and can refuse the connection,
 * and afterConnect records the server process and runs the global script. After a lost link,
 * connectionLost chooses between retry and abort, and connectionRestored brings the session's
 * records up to date. The hooks read login, session id and logged-in state from CurrentUser(), so
 * TUser must fill these before it opens a connection.
 */
#include "framework/core/session/TKvConnection.h"

#include "framework/core/routines/KvCrypt.h"
#include "framework/core/KvExceptions.h"
#include "framework/core/session/KvSessionScriptHost.h"
#include "framework/core/session/KvSessionSql.h"
#include "framework/core/session/TUser.h"

#include "platform/base/KvUiService.h"
#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnectionDef.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/db/conn/KvDbTrace.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

TKvConnection::TKvConnection(QObject* parent) : KvConnection(parent) {
  setConnectionDefName(CurrentUser()->ConnectionDefName());
}

void TKvConnection::installAsConnectionClass() {
  // The factory sets just the connection name; the definition name comes from the constructor,
  // which reads it from the current user.
  KvConnectionManager::instance().setConnectionFactory([](const QString& name) -> std::unique_ptr<KvConnection> {
    auto c = std::make_unique<TKvConnection>();
    c->setConnectionName(name);
    return c;
  });
}

void TKvConnection::beforeConnect(KvConnectionDef& definition) {
  if (definition.hasParam(QStringLiteral("EncryptedPassword"))) {
    const QString key = kvInstallationKey();
    if (key.isEmpty())
      throw KvDbError(KvDbError::Kind::Connection,
                      QStringLiteral("Brak klucza instalacji (Options\\InstallationKey) do odczytania hasła połączenia"));
    // A deciphering failure is rethrown as a connection error, so it reaches callers in the same
    // form as the missing key above.
    try {
      definition.setPassword(DecryptHexString(definition.value(QStringLiteral("EncryptedPassword")), key));
    } catch (const EKvError& e) {
      throw KvDbError(KvDbError::Kind::Connection, e.message());
    }
  }
  if (definition.hasParam(QStringLiteral("TestDatabase"))) KvUiService::instance().showWarning(QStringLiteral("Baza testowa"));
}

void TKvConnection::afterPhysicalConnect() {
  TUser* user = CurrentUser();
  const KvSqlFlavour flavour = kvSqlFlavourOf(database());
  int id = 0;
  // With no known flavour no lookup runs, id stays 0 and the connection is refused below.
  if (flavour != KvSqlFlavour::None) {
    try {
      KvCommand cmd(this, KvSessionSql::userIdAtConnect(flavour));
      cmd.setExecMode(amBlocking);
      cmd.paramByName(QStringLiteral("P1")).setAsString(user->Login());
      if (flavour == KvSqlFlavour::Kavrin)
        cmd.paramByName(QStringLiteral("P2")).setAsString(user->UzytkownikSystemowy());
      const KvResult r = cmd.open();
      // Exactly one row counts as a match. No row, two rows or a database error all leave id at 0.
      if (r.rowCount() == 1) id = r.value(0, 0).toInt();
    } catch (const KvDbError&) {
      id = 0;
    }
  }
  // The main connection stores its result even when it is 0. Another connection does so only
  // before login, so opening a data source later can't replace the logged-in user's id.
  if (m_main || !user->CzyZalogowany()) user->SetUzytkownikID(id);
  // This applies to data source connections too: the user must also be found in the database they
  // connect to.
  if (id == 0)
    throw EKvLoginFailed(
        QStringLiteral("Nie znaleziono aktywnego użytkownika [%1:%2] z dozwolonym prawem logowania interaktywnego")
            .arg(user->Login(), user->UzytkownikSystemowy()));
  setTracing(user->Tracing());
}

void TKvConnection::recordPid() {
  // The main connection's pid goes with its session row (WriteSessionRow).
  TUser* user = CurrentUser();
  // Without a positive session id there is no session row to attach the process to.
  if (m_main || !user->CzyZalogowany() || user->SesjaID() <= 0) return;
  const KvSqlFlavour flavour = kvSqlFlavourOf(database());
  if (flavour == KvSqlFlavour::None) return;
  try {
    KvCommand cmd(this, KvSessionSql::connectionPid(flavour));
    cmd.setExecMode(amBlocking);
    cmd.paramByName(QStringLiteral("P1")).setAsInteger(user->SesjaID());
    cmd.execute();
  } catch (const KvDbError& e) {
    // A database without the table still works; the holder of a lock then reads as unknown.
    if (tracing()) KvDbTrace::write(connectionName(), QStringLiteral("pid not recorded: ") + e.text());
  }
}

void TKvConnection::afterConnect() {
  // Comes before the silent test, so a silent connection is recorded as well and skips just the
  // script.
  recordPid();
  if (silent()) return;
  if (KvSessionScriptHost* host = KvSessionScriptHost::instance())
    host->callGlobalFunction(QStringLiteral("AfterConnect"), this);
}

KvRecoverAction TKvConnection::connectionLost(const KvDbError&) {
  // A silent connection shows no dialog and answers Default, not Abort.
  if (silent()) return KvRecoverAction::Default;
  // Nobody to ask: without an application, or off its thread, no dialog is
  // shown and the answer is to give up.
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return KvRecoverAction::Abort;
  // An exception from the dialog must not escape into the reconnect handling, so it counts as
  // Abort.
  try {
    const TModalResult answer = KvUiService::instance().messageDialog(
        QStringLiteral("Brak połączenia z bazą danych\r\nPonowić próbę połączenia?"), mtWarning,
        kvButtons({mbAbort, mbRetry}), mbRetry);
    // The number of reconnects after "Ponów" is bounded by the connection.
    return answer == mrRetry ? KvRecoverAction::Retry : KvRecoverAction::Abort;
  } catch (...) {
    return KvRecoverAction::Abort;
  }
}

void TKvConnection::connectionRestored() {
  TUser* user = CurrentUser();
  // A reconnect gets a new server process, so a data source connection records its pid again under
  // the unchanged session id.
  if (!m_main) {
    recordPid();
    return;
  }
  // During login the user isn't marked as logged in yet and Zaloguj writes the row itself, so
  // writing here would add a second one. A connection that is no longer the user's main one writes
  // nothing either.
  if (!user->CzyZalogowany() || user->Connection() != this) return;
  user->WriteSessionRow();
}
