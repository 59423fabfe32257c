// The login at start-up against the real server: command-line login, the
// password from libpq's password file, three attempts, AutoLogin with the OS
// account, terminal mode, the dialog path and the spelling dictionary.

#include "KvSessionTestSupport.h"

#include "framework/core/session/KvPgPassFile.h"
#include "framework/core/session/TKvConnection.h"
#include "framework/core/session/TUser.h"
#include "framework/core/session/TkvDataModule.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/os/KvOs.h"
#include "platform/os/KvSettings.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

class FakeLoginUi : public KvLoginUi {
 public:
  bool shift = false;
  int dialogs = 0, dictionaries = 0;
  std::function<bool(TKvDaneLogowania&)> dialog = [](TKvDaneLogowania&) { return false; };
  bool shiftHeld() override { return shift; }
  bool showLoginDialog(TKvDaneLogowania& d) override {
    ++dialogs;
    return dialog(d);
  }
  void loadSpellDictionary() override { ++dictionaries; }
};

class LoginProcedureTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    scope = std::make_unique<KvSessionTestScope>();
    fx = std::make_unique<KvSessionFixture>(QString::fromLatin1(GetParam()));
    fx->ensureClient(100);
    defsFile = scope->folder() + QStringLiteral("/ADConnectionDefs.ini");
    // The file is closed when SetUp returns, so its text is on disk before run() gives the path to
    // the module.
    QFile f(defsFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kvSessionDefIni(kvSessionDef(QStringLiteral("BAZA PRODUKCYJNA"), fx->database())).toUtf8());
  }
  // Goes in the reverse order of SetUp: the current user first, then the database fixture, then
  // the scope. Resetting an empty pointer does nothing, so the last two steps also work when SetUp
  // stopped early.
  void TearDown() override {
    kvResetCurrentUser();
    fx.reset();
    scope.reset();
  }
  // Puts a program name in front of the switches, as a real command line has one. The attempt
  // count is copied out because the module is gone when run() returns.
  bool run(const QStringList& args) {
    TkvDataModule dm(kvParseLoginSwitches(QStringList{QStringLiteral("kavrin")} + args), loginUi);
    const bool ok = dm.run(defsFile);
    attempts = dm.attemptsMade();
    return ok;
  }
  // Opens the key without creating it, so asking leaves no trace. An empty result means that
  // nothing was stored, which the tests keep apart from a stored false.
  std::optional<bool> storedAutoLogin() {
    const auto key = KvSettings::user().openKey(QStringLiteral("Options"), false);
    return key ? key->readBool(QStringLiteral("AutoLogin")) : std::nullopt;
  }

  std::unique_ptr<KvSessionTestScope> scope;
  std::unique_ptr<KvSessionFixture> fx;
  FakeLoginUi loginUi;
  QString defsFile;
  int attempts = 0;
};

TEST_P(LoginProcedureTest, CommandLineLoginIsSilentAndWritesAutoLogin) {
  const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
  const int id = fx->addUser(login, QStringLiteral("Hasło 1"));
  EXPECT_FALSE(storedAutoLogin().has_value());
  // One switch is given with a slash and the other with a hyphen, and the login in lower case.
  // Login() must still return the spelling of the database row.
  ASSERT_TRUE(run({QStringLiteral("/login"), login.toLower(), QStringLiteral("-password"), QStringLiteral("Hasło 1")}))
      << scope->ui().texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(loginUi.dialogs, 0);
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(loginUi.dictionaries, 1);
  EXPECT_EQ(CurrentUser()->Login(), login);
  EXPECT_EQ(CurrentUser()->KlientID(), 100);
  EXPECT_EQ(CurrentUser()->ConnectionDefName(), QStringLiteral("BAZA PRODUKCYJNA"));
  EXPECT_EQ(fx->sessions(id).size(), 1);
  EXPECT_EQ(storedAutoLogin(), std::optional<bool>(false));
}

// The same wrong password is tried three times without a dialog, with one message for each
// attempt, and the dictionary is still loaded once at the end.
TEST_P(LoginProcedureTest, ThreeSilentAttemptsThenTheDictionaryUnlessSwitchedOff) {
  const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
  const int id = fx->addUser(login, QStringLiteral("dobre"));
  EXPECT_FALSE(run({QStringLiteral("-login"), login, QStringLiteral("-password"), QStringLiteral("zle")}));
  EXPECT_EQ(attempts, 3);
  EXPECT_EQ(scope->ui().messages.size(), 3);
  EXPECT_EQ(loginUi.dictionaries, 1);
  EXPECT_TRUE(fx->sessions(id).isEmpty());
  EXPECT_FALSE(storedAutoLogin().has_value());

  scope->ui().messages.clear();
  EXPECT_FALSE(run({QStringLiteral("-login"), login, QStringLiteral("-NOSPELLCHECK")}));
  EXPECT_EQ(attempts, 3);
  // The counter still holds the 1 from the first run, so an unchanged value proves that the second
  // run loaded nothing.
  EXPECT_EQ(loginUi.dictionaries, 1);
}

TEST_P(LoginProcedureTest, PasswordFromLibpqPasswordFile) {
  const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
  fx->addUser(login, QStringLiteral("z:pliku"));
  const QString pass = scope->folder() + QStringLiteral("/pgpass");
  {
    // The inner block closes the file, so its content is written out before the lookup reads it.
    QFile f(pass);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The second line matches any host and port but names another database, so it must be passed
    // over. The third one fits: its escaped colon reads back as z:pliku, and its user is in lower
    // case while the lookup passes the login as it was made.
    f.write(QStringLiteral("# komentarz\n*:*:inna:%1:nie\n%2:%3:%4:%5:z\\:pliku\n")
                .arg(login, QString::fromStdString(kvTestPg().host), QString::fromStdString(kvTestPg().port),
                     fx->database(), login.toLower())
                .toUtf8());
  }
  QFile::setPermissions(pass, QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_EQ(kvPgPassLookup(QString::fromStdString(kvTestPg().host), QString::fromStdString(kvTestPg().port),
                           fx->database(), login, pass),
            std::optional<QString>(QStringLiteral("z:pliku")));
  // run() is given no password and no path, so this variable is its way to the file. It belongs to
  // the whole process and is removed at the end, or later tests would read it too.
  qputenv("PGPASSFILE", QFile::encodeName(pass));
  EXPECT_TRUE(run({QStringLiteral("-login"), login})) << scope->ui().texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(attempts, 1);

  // A file others can read is ignored, as libpq ignores it.
  QFile::setPermissions(pass, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
  EXPECT_FALSE(kvPgPassLookup(QString::fromStdString(kvTestPg().host), QString::fromStdString(kvTestPg().port),
                              fx->database(), login, pass)
                   .has_value());
  qunsetenv("PGPASSFILE");
}

// A cancelled dialog is not an attempt: the count stays 0, nothing is reported and the dictionary
// is not loaded.
TEST_P(LoginProcedureTest, DialogCancelEndsWithoutDictionary) {
  EXPECT_FALSE(run({}));
  EXPECT_EQ(loginUi.dialogs, 1);
  EXPECT_EQ(attempts, 0);
  EXPECT_EQ(loginUi.dictionaries, 0);
  EXPECT_TRUE(scope->ui().messages.isEmpty());
}

TEST_P(LoginProcedureTest, DialogAttemptsUntilSuccess) {
  const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
  fx->addUser(login, QStringLiteral("ok"));
  loginUi.dialog = [&](TKvDaneLogowania& d) {
    d.NazwaUzytkownika = login;
    // The fake raises its counter before it calls this function, so the first dialog sees 1 and
    // gives the wrong password, and the second sees 2 and gives the right one. That makes two
    // attempts and one message.
    d.Haslo = loginUi.dialogs == 1 ? QStringLiteral("zle") : QStringLiteral("ok");
    d.ConnectionDefName = QStringLiteral("BAZA PRODUKCYJNA");
    d.Klient = 100;
    return true;
  };
  EXPECT_TRUE(run({}));
  EXPECT_EQ(loginUi.dialogs, 2);
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(scope->ui().messages.size(), 1);
}

TEST_P(LoginProcedureTest, AutoLoginUsesTheOsAccountAndShiftForcesTheDialog) {
  const QString account = kvOsUserName().toLower();
  ASSERT_FALSE(account.isEmpty());
  KvSettings::user().openKey(QStringLiteral("Options"), true)->writeBool(QStringLiteral("AutoLogin"), true);

  // With shift held the stored AutoLogin is passed over and the dialog opens. Its default answer
  // is cancel, so this run fails with one dialog counted.
  loginUi.shift = true;
  EXPECT_FALSE(run({}));
  EXPECT_EQ(loginUi.dialogs, 1);

  loginUi.shift = false;
  if (fx->flavour() == KvSqlFlavour::Kavrin) {
    // Takes the account away from every other row first, so that only the user added below can
    // match it.
    fx->admin().execSQL(QStringLiteral("UPDATE _kavrin.kavrin_uzytkownicy SET uzytkownik_systemowy = NULL "
                                       "WHERE lower(uzytkownik_systemowy) = :A"),
                        {account});
    const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
    // The password is never passed to run(), so the login can succeed only through the OS account.
    // The dialog count stays at the 1 left by the shift run.
    const int id = fx->addUser(login, QStringLiteral("nieznane"), true, true, account);
    EXPECT_TRUE(run({})) << scope->ui().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(loginUi.dialogs, 1);
    EXPECT_EQ(CurrentUser()->UzytkownikID(), id);
    EXPECT_EQ(CurrentUser()->Login(), login);
    EXPECT_EQ(fx->sessions(id).size(), 1);
    EXPECT_EQ(storedAutoLogin(), std::optional<bool>(true));
    // The user's row outlives this step, so its account is cleared to keep it from matching in a
    // later run.
    fx->admin().execSQL(QStringLiteral("UPDATE _kavrin.kavrin_uzytkownicy SET uzytkownik_systemowy = NULL WHERE "
                                       "uzytkownik_id = :I"),
                        {id});
  } else {
    // The vdq site keeps no OS accounts: the silent attempts fail.
    EXPECT_FALSE(run({}));
    EXPECT_EQ(loginUi.dialogs, 1);
    EXPECT_EQ(attempts, 3);
  }
}

TEST_P(LoginProcedureTest, TerminalModeNeedsARegisteredComputer) {
  const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
  const int id = fx->addUser(login, QStringLiteral("x"));
  // Starts from a computer that is surely not registered, even when an earlier run left its entry
  // behind. The same switches fail three times here and succeed once the terminal is added.
  fx->removeTerminal(kvComputerName());
  const QStringList args{QStringLiteral("-terminal"), QStringLiteral("-login"), login, QStringLiteral("-password"),
                         QStringLiteral("x")};
  EXPECT_FALSE(run(args));
  EXPECT_EQ(attempts, 3);
  EXPECT_EQ(scope->ui().texts(),
            QStringList(3, QStringLiteral("Próba logowania terminalowego z urządzenia ") + kvComputerName()));
  EXPECT_TRUE(fx->sessions(id).isEmpty());
  EXPECT_FALSE(CurrentUser()->CzyZalogowany());

  fx->addTerminal(kvComputerName());
  EXPECT_TRUE(run(args));
  EXPECT_EQ(fx->sessions(id).size(), 1);
  fx->removeTerminal(kvComputerName());
}

TEST_P(LoginProcedureTest, MissingDefinitionsFileIsOneMessage) {
  // run() reads this field, so the module gets a path with no file behind it. It stops before the
  // first attempt, with one message instead of three.
  defsFile = scope->folder() + QStringLiteral("/brak.ini");
  EXPECT_FALSE(run({QStringLiteral("-login"), QStringLiteral("JAN")}));
  EXPECT_EQ(attempts, 0);
  ASSERT_EQ(scope->ui().messages.size(), 1);
  EXPECT_TRUE(scope->ui().messages[0].text.startsWith(QStringLiteral("Nie można załadować pliku definicji połączeń\r\n")));
}

// The test name is picked by the first letter, and whatever does not start with v is called
// kavrin. A third database would need a name of its own here, as gtest refuses duplicates.
INSTANTIATE_TEST_SUITE_P(Flavours, LoginProcedureTest, ::testing::Values("vdq", "kavrin_test"),
                         [](const auto& info) { return std::string(info.param[0] == 'v' ? "vdq" : "kavrin"); });

}  // namespace
