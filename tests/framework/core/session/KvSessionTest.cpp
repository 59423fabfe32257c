// The session against the real server, in both flavours: login and each
// refusal, the one session row, permissions, parameters, passwords, version,
// a lost connection restored, and the connection hooks.

#include "KvSessionTestSupport.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/routines/KvCrypt.h"
#include "framework/core/session/KvSessionScriptHost.h"
#include "framework/core/session/TKvConnection.h"
#include "framework/core/session/TUser.h"
#include "platform/base/KvError.h"
#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/conn/KvResult.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/os/KvSettings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <thread>

#include <gtest/gtest.h>

namespace {

// Logs users in through CurrentUser() against a real PostgreSQL server and compares what the
// session reports with the rows seen over the fixture's separate admin connection. SetUp registers
// a connection definition under a unique name, and data() fills in the login record that Zaloguj
// takes. Most tests add their own client and user first, log in, then change or break something
// from the admin side. Messages pile up in the recording UI for the length of a test, so the
// counts include earlier steps unless they are cleared. Answers to questions must be queued before
// the statement that asks them.
class SessionTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    scope = std::make_unique<KvSessionTestScope>();
    fx = std::make_unique<KvSessionFixture>(QString::fromLatin1(GetParam()));
    defName = KvSessionFixture::uniqueName(QStringLiteral("DEF_"));
    KvConnectionManager::instance().definitions().add(kvSessionDef(defName, fx->database()));
    // From here on the connection manager is to hand out TKvConnection objects. The first test
    // checks this with a cast on a second connection.
    TKvConnection::installAsConnectionClass();
  }
  // The current user goes first, since its session works on the database that the fixture stands
  // for. The scope, which holds the recording UI, goes last.
  void TearDown() override {
    kvResetCurrentUser();
    fx.reset();
    scope.reset();
  }

  // Fills in the definition made in SetUp. Tests that need another one overwrite ConnectionDefName
  // in the returned copy.
  TKvDaneLogowania data(const QString& login, const QString& password, int client) const {
    TKvDaneLogowania d;
    d.NazwaUzytkownika = login;
    d.Haslo = password;
    d.ConnectionDefName = defName;
    d.Klient = client;
    return d;
  }
  KvRecordingUi& ui() { return scope->ui(); }

  std::unique_ptr<KvSessionTestScope> scope;
  std::unique_ptr<KvSessionFixture> fx;
  QString defName;
};

// Follows one successful login from the user's fields to the database. The session row must carry
// the same session id, server process and client as the objects in memory.
TEST_P(SessionTest, LoginReadsTheUserAndWritesOneSessionRow) {
  const int client = fx->addClient();
  const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
  const QString password = QStringLiteral("Zażółć gęślą jaźń");
  const int id = fx->addUser(login, password);

  TUser* u = CurrentUser();
  // The login compares without case (the row is upper case, the attempt lower case).
  ASSERT_TRUE(u->Zaloguj(data(login.toLower(), password, client))) << ui().texts().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(ui().messages.isEmpty());
  EXPECT_TRUE(u->CzyZalogowany());
  EXPECT_EQ(u->UzytkownikID(), id);
  EXPECT_EQ(u->Login(), login);  // the row's spelling
  EXPECT_EQ(u->Imie(), QStringLiteral("Jan"));
  EXPECT_EQ(u->Nazwisko(), QStringLiteral("Testowy"));
  EXPECT_EQ(u->Inicjaly(), QStringLiteral("JT"));
  EXPECT_EQ(u->Email(), QStringLiteral("jan@example.com"));
  EXPECT_EQ(u->KlientID(), client);
  EXPECT_EQ(u->Database(), fx->database());
  EXPECT_EQ(u->ConnectionDefName(), defName);
  ASSERT_NE(u->Connection(), nullptr);
  EXPECT_TRUE(u->Connection()->IsMainConnection());

  const auto rows = fx->sessions(id);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].id, u->SesjaID());
  EXPECT_EQ(rows[0].pid, u->Connection()->PID());
  EXPECT_NE(rows[0].pid, 0);
  EXPECT_TRUE(rows[0].hasAddress);
  EXPECT_EQ(rows[0].client, client);

  // A data connection of the same session checks the user but writes no row.
  KvAcquiredConnection data2(QStringLiteral("DANE_") + defName);
  ASSERT_NE(qobject_cast<TKvConnection*>(data2.get()), nullptr);
  data2->open();
  EXPECT_EQ(data2->execSQLScalar(QStringLiteral("SELECT 1")).toInt(), 1);
  // Still the one row written by the main login, although a second connection is now open.
  EXPECT_EQ(fx->sessions(id).size(), 1);
  EXPECT_EQ(u->UzytkownikID(), id);
}

// One refused login. In each case one flag departs from a login that would pass, so the message
// can have only one cause. The text is compared by its start, in UTF-8.
struct Refusal {
  const char* name;
  bool wrongPassword, activeUser, interactive, activeClient, clientLogin;
  const char* messageStart;
};

TEST_P(SessionTest, EachRefusalShowsItsTextAndLeavesNoRow) {
  const Refusal cases[] = {
      {"wrong password", true, true, true, true, true, "Nie można uruchomić systemu.\r\nBłędna nazwa użytkownika lub hasło"},
      {"inactive user", false, false, true, true, true, "Nie znaleziono aktywnego użytkownika ["},
      {"interactive login refused", false, true, false, true, true, "Nie znaleziono aktywnego użytkownika ["},
      {"inactive client", false, true, true, false, true,
       "Nie można uruchomić systemu z powodu braku zdefiniowanego aktywnego klienta"},
      {"client login refused", false, true, true, true, false,
       "Nie można uruchomić systemu z powodu braku zdefiniowanego aktywnego klienta"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    ui().messages.clear();
    // Each round gets its own client and user, so rows from an earlier case cannot decide this
    // one.
    const int client = fx->addClient(c.activeClient, c.clientLogin);
    const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
    const int id = fx->addUser(login, QStringLiteral("tajne"), c.activeUser, c.interactive);
    // The wrong password differs from the stored one in case only, which also proves that
    // passwords, unlike logins, are compared with case.
    EXPECT_FALSE(CurrentUser()->Zaloguj(data(login, c.wrongPassword ? QStringLiteral("TAJNE") : QStringLiteral("tajne"), client)));
    EXPECT_FALSE(CurrentUser()->CzyZalogowany());
    ASSERT_EQ(ui().messages.size(), 1) << ui().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ui().messages[0].text.startsWith(QString::fromUtf8(c.messageStart))) << ui().messages[0].text.toStdString();
    EXPECT_EQ(ui().messages[0].type, mtError);
    // No message may give away the password. In the first case this is the stored one, in the
    // other four also the one that was typed.
    EXPECT_FALSE(ui().messages[0].text.contains(QStringLiteral("tajne")));
    EXPECT_TRUE(fx->sessions(id).isEmpty());
    if (QString::fromUtf8(c.messageStart).startsWith(QStringLiteral("Nie znaleziono"))) {
      // Here the whole text is compared, with the login in front of the colon and nothing after
      // it.
      EXPECT_EQ(ui().messages[0].text,
                QStringLiteral("Nie znaleziono aktywnego użytkownika [%1:] z dozwolonym prawem logowania interaktywnego").arg(login));
    }
    // Gives the connection back after the refusal, so the next round begins without one from this
    // round.
    CurrentUser()->ReleaseConnection();
  }
}

TEST_P(SessionTest, AnEmptyOsAccountMatchesNobody) {
  if (fx->flavour() != KvSqlFlavour::Kavrin) return;  // the vdq site keeps no OS accounts
  const int client = fx->addClient();
  // Moves leftover empty accounts to NULL, so the user prepared below is the only row that an
  // empty account could match.
  fx->admin().execSQL(QStringLiteral("UPDATE _kavrin.kavrin_uzytkownicy SET uzytkownik_systemowy = NULL "
                                     "WHERE uzytkownik_systemowy = ''"));
  const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
  const int id = fx->addUser(login, QStringLiteral("x"));
  fx->admin().execSQL(QStringLiteral("UPDATE _kavrin.kavrin_uzytkownicy SET uzytkownik_systemowy = '' WHERE "
                                     "uzytkownik_id = :I"),
                      {id});
  TKvDaneLogowania d = data(QString(), QString(), client);
  EXPECT_FALSE(CurrentUser()->Zaloguj(d));
  EXPECT_TRUE(fx->sessions(id).isEmpty());
  // Undoes the empty account, as the row would otherwise stay in the database for other tests.
  fx->admin().execSQL(QStringLiteral("UPDATE _kavrin.kavrin_uzytkownicy SET uzytkownik_systemowy = NULL WHERE "
                                     "uzytkownik_id = :I"),
                      {id});
}

// The function passed to Zaloguj runs after the credentials were given but before the session is
// written. Returning false from it ends the login with no row and nobody logged in.
TEST_P(SessionTest, TheGateRunsBeforeTheSessionRow) {
  const int client = fx->addClient();
  const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
  const int id = fx->addUser(login, QStringLiteral("x"));
  int gateCalls = 0;
  EXPECT_FALSE(CurrentUser()->Zaloguj(data(login, QStringLiteral("x"), client), false, [&] {
    ++gateCalls;
    EXPECT_TRUE(fx->sessions(id).isEmpty());
    return false;
  }));
  // Without this count the check inside the function could be skipped unnoticed, because a login
  // refused earlier would also return false.
  EXPECT_EQ(gateCalls, 1);
  EXPECT_TRUE(fx->sessions(id).isEmpty());
  EXPECT_FALSE(CurrentUser()->CzyZalogowany());
}

TEST_P(SessionTest, PermissionsParametersRolesAndPasswords) {
  const int client = fx->addClient();
  const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
  const int id = fx->addUser(login, QStringLiteral("stare"));
  const QString perm = KvSessionFixture::uniqueName(QStringLiteral("Strona.")) + QStringLiteral(".show");
  const QString rolePerm = KvSessionFixture::uniqueName(QStringLiteral("Raport.")) + QStringLiteral(".preview");
  fx->grantPermission(id, perm);
  fx->grantRolePermission(id, rolePerm);
  // The second argument is the default and the last one is the user's own value. This parameter
  // has N as default and T for the user, so it must read as true; the next has the default N alone
  // and reads as false.
  const QString pTrue = fx->addParameter(QStringLiteral("boolean"), QStringLiteral("N"), id, QStringLiteral("T"));
  const QString pFalse = fx->addParameter(QStringLiteral("boolean"), QStringLiteral("N"));
  // A string parameter with a null default must come back as an empty string, not as an invalid
  // value.
  const QString pNullString = fx->addParameter(QStringLiteral("string"), QVariant());
  const QString pString = fx->addParameter(QStringLiteral("string"), QStringLiteral("domyślna"), id, QStringLiteral("moja"));
  const QString pOther = fx->addParameter(QStringLiteral("integer"), QStringLiteral("42"));

  TUser* u = CurrentUser();
  ASSERT_TRUE(u->Zaloguj(data(login, QStringLiteral("stare"), client)));

  EXPECT_TRUE(u->GetPermission(perm));
  EXPECT_TRUE(u->GetPermission(perm.toUpper()));
  EXPECT_TRUE(u->GetPermission(rolePerm));  // through the role
  // One extra letter must already fail, so a permission is matched by its full name and not by its
  // beginning.
  EXPECT_FALSE(u->GetPermission(perm + QStringLiteral("x")));
  EXPECT_TRUE(u->GetRolePermission(rolePerm));
  EXPECT_FALSE(u->GetRolePermission(perm));  // granted directly, not by a role
  EXPECT_FALSE(u->GetRoleMembership(QStringLiteral("ADMIN")));
  EXPECT_FALSE(u->GetGroupMembership(QStringLiteral("ADMIN")));

  EXPECT_EQ(u->GetParameterValue(pTrue.toLower()), QVariant(true));
  EXPECT_EQ(u->GetParameterValue(pFalse), QVariant(false));
  EXPECT_EQ(u->GetParameterValue(pNullString), QVariant(QString()));
  EXPECT_EQ(u->GetParameterValue(pString), QVariant(QStringLiteral("moja")));
  // Compared as text, so the test does not fix which type an integer parameter comes back in.
  EXPECT_EQ(u->GetParameterValue(pOther).toString(), QStringLiteral("42"));
  // The quiet lookup answers the same, and nothing for a missing parameter.
  EXPECT_EQ(u->FindParameterValue(pTrue), std::optional<QVariant>(true));
  EXPECT_EQ(u->FindParameterValue(pString), std::optional<QVariant>(QStringLiteral("moja")));
  EXPECT_EQ(u->FindParameterValue(QStringLiteral("NieMaTakiego")), std::nullopt);
  // Must stand between the two lookups: the quiet one has just missed a parameter without a
  // message, and the next call reports the same name and returns an empty string.
  EXPECT_TRUE(ui().messages.isEmpty());
  EXPECT_EQ(u->GetParameterValue(QStringLiteral("NieMaTakiego")), QVariant(QString()));
  ASSERT_EQ(ui().messages.size(), 1);
  EXPECT_EQ(ui().messages[0].text,
            QStringLiteral("Brak zdefiniowanego parametru NieMaTakiego\r\nSkontaktuj się z administratorem"));

  // A permission granted after the login shows after RefreshPermissions.
  const QString later = KvSessionFixture::uniqueName(QStringLiteral("Pozniej."));
  fx->grantPermission(id, later);
  EXPECT_FALSE(u->GetPermission(later));
  u->RefreshPermissions();
  EXPECT_TRUE(u->GetPermission(later));

  // Passwords: in the current flavour, digests stored in lower case.
  EXPECT_TRUE(u->CheckPass(QStringLiteral("stare")));
  EXPECT_FALSE(u->CheckPass(QStringLiteral("STARE")));
  EXPECT_TRUE(u->ChangePass(QStringLiteral("Nowe hasło")));
  // Read over the admin connection, so it proves that the new digest is stored and not just
  // remembered in the session.
  EXPECT_EQ(fx->storedDigest(id), MD5Hex(QStringLiteral("Nowe hasło")));
  EXPECT_TRUE(u->CheckPass(QStringLiteral("Nowe hasło")));
  EXPECT_FALSE(u->CheckPass(QStringLiteral("stare")));
}

TEST_P(SessionTest, VersionIsReadOrReported) {
  const int client = fx->addClient();
  const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
  fx->addUser(login, QStringLiteral("x"));
  const QString module = KvSessionFixture::uniqueName(QStringLiteral("MOD"));
  TUser* u = CurrentUser();
  ASSERT_TRUE(u->Zaloguj(data(login, QStringLiteral("x"), client)));
  QString version;
  // The module name is unique, so no record can exist yet. The result is 1, the version reads "-1"
  // and a message is shown; after setVersion the same call gives 0 and overwrites the variable.
  EXPECT_EQ(u->GetVersion(module, version), 1);
  EXPECT_EQ(version, QStringLiteral("-1"));
  ASSERT_EQ(ui().messages.size(), 1);
  EXPECT_EQ(ui().messages[0].text,
            QStringLiteral("Nie odczytano wersji systemu z bazy\r\nBrak rekordu z numerem wersji w bazie danych"));
  fx->setVersion(client, module, QStringLiteral("2.4.1"));
  EXPECT_EQ(u->GetVersion(module, version), 0);
  EXPECT_EQ(version, QStringLiteral("2.4.1"));
}

// Ends the server process from outside three times: once with Retry, once with Abort and once in a
// silent session. The message and session counts run on through all three parts.
TEST_P(SessionTest, LostConnectionIsRestoredWithANewSessionRow) {
  const int client = fx->addClient();
  const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
  const int id = fx->addUser(login, QStringLiteral("x"));
  TUser* u = CurrentUser();
  ASSERT_TRUE(u->Zaloguj(data(login, QStringLiteral("x"), client)));
  const int firstSession = u->SesjaID();
  const int firstPid = u->Connection()->PID();

  // A statement behind the wait window (on the application's thread): the new
  // session row is written without one, in the middle of the reconnect.
  int argc = 1;
  char name[] = "kavrin";
  char* argv[] = {name, nullptr};
  std::unique_ptr<QCoreApplication> app;
  // Only one application object may exist in a process, so one is made only when there is none. It
  // keeps referring to argc and argv, which are declared before it and so outlive it.
  if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
  u->Connection()->setExecMode(amCancelDialog);
  fx->admin().execSQLScalar(QStringLiteral("SELECT pg_terminate_backend(:P)"), {firstPid});
  // Queued in advance, because the question comes up inside open() below, before that call
  // returns.
  ui().answers.push_back(mrRetry);
  ui().waits = 0;
  EXPECT_EQ(KvCommand(u->Connection(), QStringLiteral("SELECT 7")).open().value(0, 0).toInt(), 7);
  // The retry's wait, and the lost statement's when it was sent before the loss
  // showed (a session the server had ended is seen before sending); never the session row's.
  EXPECT_GE(ui().waits, 1);
  EXPECT_LE(ui().waits, 2) << "the lost statement and its retry only";
  u->Connection()->setExecMode(amBlocking);
  ASSERT_EQ(ui().messages.size(), 1);
  EXPECT_EQ(ui().messages[0].text, QStringLiteral("Brak połączenia z bazą danych\r\nPonowić próbę połączenia?"));
  EXPECT_EQ(ui().messages[0].type, mtWarning);

  const auto rows = fx->sessions(id);
  // The row of the lost session stays and the new one is added after it, so the restored session
  // has a new id and a new server process.
  ASSERT_EQ(rows.size(), 2);
  EXPECT_NE(u->SesjaID(), firstSession);
  EXPECT_EQ(rows[1].id, u->SesjaID());
  EXPECT_EQ(rows[1].pid, u->Connection()->PID());
  EXPECT_NE(rows[1].pid, firstPid);

  // Abort closes the connection and raises; a silent connection never asks.
  fx->admin().execSQLScalar(QStringLiteral("SELECT pg_terminate_backend(:P)"), {u->Connection()->PID()});
  ui().answers.push_back(mrAbort);
  EXPECT_THROW(u->Connection()->execSQLScalar(QStringLiteral("SELECT 1")), KvDbError);
  // The retry question and the one just aborted. No connection was made after the abort, so the
  // session rows stay at two.
  EXPECT_EQ(ui().messages.size(), 2);
  EXPECT_EQ(fx->sessions(id).size(), 2);

  // A silent session reconnects once without asking.
  kvResetCurrentUser();
  CurrentUser()->SetSilent(true);
  ASSERT_TRUE(u->Zaloguj(data(login, QStringLiteral("x"), client)));
  fx->admin().execSQLScalar(QStringLiteral("SELECT pg_terminate_backend(:P)"), {u->Connection()->PID()});
  EXPECT_EQ(u->Connection()->execSQLScalar(QStringLiteral("SELECT 8")).toInt(), 8);
  // Still the two questions from the earlier parts, so the silent session asked nothing while it
  // reconnected.
  EXPECT_EQ(ui().messages.size(), 2);
  EXPECT_EQ(fx->sessions(id).size(), 4);  // the login's row and the restored connection's
}

// The postgres database has the tables of neither flavour. The login must then end with the
// ordinary message that no user was found, not with an SQL error, and must keep no connection.
TEST_P(SessionTest, ADatabaseOfNeitherFlavourFindsNoUser) {
  const QString other = KvSessionFixture::uniqueName(QStringLiteral("DEF_"));
  KvConnectionManager::instance().definitions().add(kvSessionDef(other, QStringLiteral("postgres")));
  TKvDaneLogowania d = data(QStringLiteral("JAN"), QStringLiteral("x"), 100);
  d.ConnectionDefName = other;
  EXPECT_FALSE(CurrentUser()->Zaloguj(d));
  ASSERT_EQ(ui().messages.size(), 1);
  EXPECT_EQ(ui().messages[0].text,
            QStringLiteral("Nie znaleziono aktywnego użytkownika [JAN:] z dozwolonym prawem logowania interaktywnego"));
  EXPECT_EQ(CurrentUser()->Connection(), nullptr);
}

TEST_P(SessionTest, ConnectionFailureIsAMessageOrInSilentModeAnException) {
  KvConnectionDef bad = kvSessionDef(KvSessionFixture::uniqueName(QStringLiteral("DEF_")), fx->database());
  // The definition is right except for the password, so the server itself turns the connection
  // down.
  bad.setValue(QStringLiteral("Password"), QStringLiteral("zle-haslo"));
  KvConnectionManager::instance().definitions().add(bad);
  TKvDaneLogowania d = data(QStringLiteral("JAN"), QStringLiteral("x"), 100);
  d.ConnectionDefName = bad.name();
  EXPECT_FALSE(CurrentUser()->Zaloguj(d));
  ASSERT_EQ(ui().messages.size(), 1);
  // Only the start is fixed text. What follows is left open, apart from the check that it does not
  // hold the password.
  const QString start = QStringLiteral("Nie połączono z bazą danych\r\nSprawdź definicję połączenia [ %1 ]\r\n").arg(bad.name());
  EXPECT_TRUE(ui().messages[0].text.startsWith(start)) << ui().messages[0].text.toStdString();
  EXPECT_FALSE(ui().messages[0].text.contains(QStringLiteral("zle-haslo")));

  CurrentUser()->SetSilent(true);
  try {
    // The same login in silent mode must throw. The exception's text begins with the definition
    // line, without the heading that the message had, and the message count stays at 1.
    CurrentUser()->Zaloguj(d);
    ADD_FAILURE() << "no exception";
  } catch (const EKvError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Sprawdź definicję połączenia [ %1 ]\r\n").arg(bad.name())));
  }
  EXPECT_EQ(ui().messages.size(), 1);
}

// Notes down what the session passes to the script engine. A call is kept as name and colon,
// followed by "connection" when the argument really is a KvConnection, as in
// "AfterConnect:connection".
class RecordingHost : public KvSessionScriptHost {
 public:
  QStringList registered, calls;
  void registerGlobalObject(const QString& name, QObject*) override { registered << name; }
  void callGlobalFunction(const QString& name, QObject* arg) override {
    calls << name + QLatin1Char(':') + (qobject_cast<KvConnection*>(arg) ? QStringLiteral("connection") : QString());
  }
};

TEST_P(SessionTest, ScriptGlobalsAndAfterConnect) {
  RecordingHost host;
  KvSessionScriptHost::install(&host);
  const int client = fx->addClient();
  const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
  fx->addUser(login, QStringLiteral("x"));
  ASSERT_TRUE(CurrentUser()->Zaloguj(data(login, QStringLiteral("x"), client)));
  // The lists are compared in order, so USER has to be registered before MAINCONNECTION.
  EXPECT_EQ(host.registered, (QStringList{QStringLiteral("USER"), QStringLiteral("MAINCONNECTION")}));
  EXPECT_EQ(host.calls, QStringList{QStringLiteral("AfterConnect:connection")});

  // A silent connection does not call the global script.
  KvAcquiredConnection quiet(QStringLiteral("CICHE_") + defName);
  // Has to be set before open(), because the global script is called while connecting.
  quiet->setSilent(true);
  quiet->open();
  EXPECT_EQ(host.calls.size(), 1);
  // Takes the host out while it still exists. It is a local object, and later tests would
  // otherwise call into a destroyed one.
  KvSessionScriptHost::install(nullptr);
}

TEST_P(SessionTest, EncryptedPasswordAndTestDatabase) {
  const int client = fx->addClient();
  const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
  fx->addUser(login, QStringLiteral("x"));
  const QString key = QStringLiteral("Ab3De6Gh9K");
  KvSettings::user().openKey(QStringLiteral("Options"), true)->writeString(QStringLiteral("InstallationKey"), key);

  KvConnectionDef def = kvSessionDef(KvSessionFixture::uniqueName(QStringLiteral("DEF_")), fx->database());
  // The encrypted value is made from the plain password before the next line removes that, so
  // afterwards the definition holds the encrypted form alone.
  def.setValue(QStringLiteral("EncryptedPassword"), EncryptHexString(def.password(), key));
  def.remove(QStringLiteral("Password"));
  def.setValue(QStringLiteral("TestDatabase"), QString());
  KvConnectionManager::instance().definitions().add(def);
  TKvDaneLogowania d = data(login, QStringLiteral("x"), client);
  d.ConnectionDefName = def.name();
  ASSERT_TRUE(CurrentUser()->Zaloguj(d)) << ui().texts().join(QLatin1Char('|')).toStdString();
  // The login succeeded and still left one message: the note about the test database is a warning,
  // not a refusal.
  ASSERT_EQ(ui().messages.size(), 1);
  EXPECT_EQ(ui().messages[0].text, QStringLiteral("Baza testowa"));
  EXPECT_EQ(ui().messages[0].type, mtWarning);

  // Under another key the password does not decipher.
  kvResetCurrentUser();
  ui().messages.clear();
  KvSettings::user().openKey(QStringLiteral("Options"), true)->writeString(QStringLiteral("InstallationKey"),
                                                                           QStringLiteral("Zz9Yy8Xx7W"));
  EXPECT_FALSE(CurrentUser()->Zaloguj(d));
  EXPECT_TRUE(ui().texts().last().startsWith(QStringLiteral("Nie połączono z bazą danych")));
}

// The server process of each connection must lead back to the logged-in user, for the main
// connection, a data connection and a data connection restored after a loss.
TEST_P(SessionTest, EveryConnectionOfTheSessionRecordsItsPid) {
  const int client = fx->addClient();
  const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
  const int id = fx->addUser(login, QStringLiteral("x"));
  TUser* u = CurrentUser();
  ASSERT_TRUE(u->Zaloguj(data(login, QStringLiteral("x"), client)));
  const bool vdq = fx->flavour() == KvSqlFlavour::Vdq;
  // The lookup of a row lock's holder: from a pid to the session and its user.
  const QString holder =
      vdq ? QStringLiteral("SELECT S.nprc FROM ses_pid P JOIN ses S ON S.nrss = P.nrss WHERE P.pid = :P1 "
                           "ORDER BY P.dtpl DESC LIMIT 1")
          : QStringLiteral("SELECT S.uzytkownik_id FROM _kavrin.kavrin_sesje_polaczenia P JOIN _kavrin.kavrin_sesje S "
                           "ON S.sesja_id = P.sesja_id WHERE P.pid = :P1 ORDER BY P.data_polaczenia DESC LIMIT 1");
  EXPECT_EQ(fx->admin().execSQLScalar(holder, {u->Connection()->PID()}).toInt(), id);
  // From this line on the name hides the data() helper of the test class, so the login has to come
  // before it.
  KvAcquiredConnection data(QStringLiteral("TABLE_") + defName, defName);
  data->open();
  // With equal processes the next check would only repeat the one for the main connection.
  ASSERT_NE(data->pid(), u->Connection()->PID());
  EXPECT_EQ(fx->admin().execSQLScalar(holder, {data->pid()}).toInt(), id);
  // A data connection restored after a loss records its new process.
  ui().answers.push_back(mrRetry);
  int argc = 1;
  char name[] = "kavrin";
  char* argv[] = {name, nullptr};
  std::unique_ptr<QCoreApplication> app;
  if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
  const int before = data->pid();
  fx->admin().execSQLScalar(QStringLiteral("SELECT pg_terminate_backend(:P)"), {before});
  // Ending a process only sends it a signal, so this waits until the server no longer lists it,
  // for up to 100 rounds of 20 ms, about two seconds. Otherwise the next statement might still
  // reach the old process.
  for (int i = 0; i < 100 && fx->admin().execSQLScalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = :P"),
                                                        {before}).toInt(); ++i)
    QThread::msleep(20);
  EXPECT_EQ(data->execSQLScalar(QStringLiteral("SELECT 3")).toInt(), 3);
  // A new process number proves that the answer 3 came over a restored connection, and the lookup
  // must already know that number.
  EXPECT_NE(data->pid(), before);
  EXPECT_EQ(fx->admin().execSQLScalar(holder, {data->pid()}).toInt(), id);
}

TEST_P(SessionTest, ASilentAbortOfAfterConnectShowsNothing) {
  // Answers each global call with kvAbort, so the login is broken off from inside AfterConnect.
  class AbortingHost : public KvSessionScriptHost {
   public:
    void registerGlobalObject(const QString&, QObject*) override {}
    void callGlobalFunction(const QString&, QObject*) override { kvAbort(); }
  } host;
  KvSessionScriptHost::install(&host);
  const int client = fx->addClient();
  const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
  fx->addUser(login, QStringLiteral("x"));
  // The abort has to be caught inside Zaloguj and turned into false, with no message and no
  // connection left behind.
  EXPECT_FALSE(CurrentUser()->Zaloguj(data(login, QStringLiteral("x"), client)));
  KvSessionScriptHost::install(nullptr);
  EXPECT_TRUE(ui().messages.isEmpty()) << ui().texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(CurrentUser()->Connection(), nullptr);
}

TEST_P(SessionTest, APasswordChangeThatUpdatesNoRowIsAFailure) {
  const int client = fx->addClient();
  const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
  fx->addUser(login, QStringLiteral("x"));
  TUser* u = CurrentUser();
  ASSERT_TRUE(u->Zaloguj(data(login, QStringLiteral("x"), client)));
  const int id = u->UzytkownikID();
  // The UPDATE then matches no row. That is no SQL error, so the failure can be seen only from the
  // number of changed rows.
  u->SetUzytkownikID(-12345);  // a user the database does not have
  EXPECT_FALSE(u->ChangePass(QStringLiteral("nowe")));
  ASSERT_FALSE(ui().messages.isEmpty());
  EXPECT_EQ(ui().messages.last().text, QStringLiteral("Nie zmieniono hasła: nie znaleziono użytkownika"));
  // With the right id back, the same change succeeds, so the earlier failure came from the missing
  // user alone.
  u->SetUzytkownikID(id);
  EXPECT_TRUE(u->ChangePass(QStringLiteral("nowe")));
  EXPECT_TRUE(u->CheckPass(QStringLiteral("nowe")));
}

// Loses a connection and then uses it from another thread. A question can be shown only on the
// application's thread, so the statement must fail with a lost connection instead of asking.
TEST_P(SessionTest, NoReconnectQuestionOffTheApplicationsThread) {
  const int client = fx->addClient();
  const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
  fx->addUser(login, QStringLiteral("x"));
  TUser* u = CurrentUser();
  ASSERT_TRUE(u->Zaloguj(data(login, QStringLiteral("x"), client)));
  int argc = 1;
  char name[] = "kavrin";
  char* argv[] = {name, nullptr};
  std::unique_ptr<QCoreApplication> app;
  // The thread that creates the application object counts as the application's thread. It is this
  // one, which makes the worker below a foreign thread.
  if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
  KvAcquiredConnection data(QStringLiteral("WATEK_") + defName, defName);
  data->open();
  const int pid = data->pid();
  fx->admin().execSQLScalar(QStringLiteral("SELECT pg_terminate_backend(:P)"), {pid});
  // Waits until the server has dropped the process, so the worker surely meets a lost connection
  // and not one that is still ending.
  for (int i = 0; i < 100 && fx->admin().execSQLScalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = :P"),
                                                        {pid}).toInt(); ++i)
    QThread::msleep(20);
  ui().messages.clear();
  bool failed = false;
  // The exception has to be caught inside the thread, as one that left it would end the whole
  // program. The flag is read only after join(), so it needs no lock.
  std::thread worker([&] {
    try {
      data->execSQLScalar(QStringLiteral("SELECT 1"));
    } catch (const KvDbError& e) {
      failed = e.isConnectionLost();
    }
  });
  worker.join();
  EXPECT_TRUE(failed);
  EXPECT_TRUE(ui().messages.isEmpty());
  // The connection stays closed, so it was not restored quietly either.
  EXPECT_FALSE(data->connected());
}

// Each value is also the name of the database that SetUp passes to the fixture, so every test of
// the class runs once per flavour.
INSTANTIATE_TEST_SUITE_P(Flavours, SessionTest, ::testing::Values("vdq", "kavrin_test"),
                         [](const auto& info) { return std::string(info.param[0] == 'v' ? "vdq" : "kavrin"); });

}  // namespace

// While designing, a dataset's update table is looked up on the user's main
// connection; a missing table is reported and the value is kept.
TEST_P(SessionTest, DesignedUpdateTableIsCheckedOnTheMainConnection) {
  // This test stands after the instantiation and still runs in both flavours, because gtest pairs
  // tests with values when the program starts.
  const int client = fx->addClient();
  const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
  fx->addUser(login, QStringLiteral("x"));
  ASSERT_TRUE(CurrentUser()->Zaloguj(data(login, QStringLiteral("x"), client)));

  TKvDataSet ds;
  SchemaInstance()->StartDesigning();
  // A system table that every PostgreSQL database has, so the lookup must find it and stay quiet.
  ds.SetUpdateTableName(QStringLiteral("pg_catalog.pg_class"));
  EXPECT_TRUE(ui().messages.isEmpty()) << ui().texts().join(QLatin1Char('|')).toStdString();
  ds.SetUpdateTableName(QStringLiteral("brak.tabeli"));
  // Leaves design mode before the assertion below, which could end the test early and leave the
  // shared schema object designing for the tests that follow.
  SchemaInstance()->Designed();
  ASSERT_EQ(ui().messages.size(), 1);
  EXPECT_EQ(ui().messages[0].text, QStringLiteral("Tabela nie istnieje [brak.tabeli]. Podaj wartość jako schemat.tabela"));
  EXPECT_EQ(ds.UpdateTableName(), QStringLiteral("brak.tabeli"));
}
