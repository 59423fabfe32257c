// The scripting layer against a real login: USER, MAINCONNECTION and
// KLIENTID in the global engine, and the global "AfterConnect".

#include "../ScriptingTestSupport.h"
#include "framework/core/session/KvSessionTestSupport.h"

#include "framework/core/persistence/KvSchemaRows.h"
#include "framework/core/session/TKvConnection.h"
#include "framework/core/session/TUser.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptErrors.h"
#include "scripting/KvGlobalScriptEngine.h"
#include "scripting/TKvGlobalScript.h"
#include "scripting/TKvScriptingProviders.h"

#include <gtest/gtest.h>

namespace {

// Runs the test once per parameter string, each time with a session fixture built from that
// string. The global script and the current user are process-wide, so SetUp keeps the script it
// finds and TearDown puts it back and resets the user; otherwise a hook from one run would fire in
// the next.
class ScriptingSession : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    scripting = std::make_unique<KvScriptingTestScope>();
    fx = std::make_unique<KvSessionFixture>(QString::fromLatin1(GetParam()));
    defName = KvSessionFixture::uniqueName(QStringLiteral("DEF_"));
    KvConnectionManager::instance().definitions().add(kvSessionDef(defName, fx->database()));
    TKvConnection::installAsConnectionClass();
    saved = TKvGlobalScript::instance()->GlobalScript();
  }
  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp ended early. Then fx is null and saved was never
    // filled, so restoring it would overwrite the global script with an empty one.
    if (!fx) return;
    TKvGlobalScript::instance()->SetGlobalScript(saved);
    kvResetCurrentUser();
    fx.reset();
    scripting.reset();
  }
  // The password has to match the one given to addUser, and the definition name is the one SetUp
  // registered, which is how the login finds the fixture's database.
  TKvDaneLogowania data(const QString& login, int client) const {
    TKvDaneLogowania d;
    d.NazwaUzytkownika = login;
    d.Haslo = QStringLiteral("x");
    d.ConnectionDefName = defName;
    d.Klient = client;
    return d;
  }

  std::unique_ptr<KvScriptingTestScope> scripting;
  std::unique_ptr<KvSessionFixture> fx;
  QString defName;
  QString saved;
};

TEST_P(ScriptingSession, LoginRegistersUserAndMainConnectionAndAfterConnectRuns) {
  // The engine exists before the login, as in the program.
  KvScriptEngine& global = KvGlobalScriptEngine::engine();
  // SeenClient is filled inside the hook, so comparing it with the client later proves that
  // KLIENTID was already set when AfterConnect ran. Reading it only after the login would not show
  // that order.
  TKvGlobalScript::instance()->SetGlobalScript(QStringLiteral(
      "var Connects: Integer;\r\n    SeenClient: Integer;\r\n    SeenLogin: string;\r\n"
      "procedure AfterConnect(C: TKvConnection);\r\n"
      "begin\r\n"
      "  Connects := Connects + 1;\r\n"
      "  SeenClient := KLIENTID;\r\n"
      "  if USER <> nil then SeenLogin := USER.Login;\r\n"
      "end;\r\n"
      "function Main: Boolean;\r\nbegin\r\n  Result := MAINCONNECTION <> nil;\r\nend;\r\n"
      "begin\r\nend."));
  ASSERT_TRUE(KvGlobalScriptEngine::lastError().isEmpty()) << KvGlobalScriptEngine::lastError().toStdString();
  // An owner compiled before the login sees the values registered later.
  TKvDatasetScriptingProvider owner;
  owner.SetScript(QStringLiteral("function Client: Integer;\r\nbegin\r\n  Result := KLIENTID;\r\nend;\r\n"
                                 "function Who: string;\r\nbegin\r\n  Result := USER.Login;\r\nend;\r\nbegin\r\nend."));

  // The client and the user must be in the database before Zaloguj, which is given both.
  const int client = fx->addClient();
  const QString login = KvSessionFixture::uniqueName(QStringLiteral("U"));
  fx->addUser(login, QStringLiteral("x"));
  ASSERT_TRUE(CurrentUser()->Zaloguj(data(login, client)));

  EXPECT_EQ(global.variable(QStringLiteral("KLIENTID")).toInt(), client);
  EXPECT_EQ(owner.CallFunction(QStringLiteral("Client")).toInt(), client);
  EXPECT_EQ(owner.CallFunction(QStringLiteral("Who")).toString().toUpper(), login.toUpper());
  EXPECT_TRUE(global.callFunction(QStringLiteral("Main")).toBool());
  // The counter starts at zero when the script is installed, so 1 means the whole login fired the
  // hook exactly once.
  EXPECT_EQ(global.variable(QStringLiteral("Connects")).toInt(), 1);
  EXPECT_EQ(global.variable(QStringLiteral("SeenClient")).toInt(), client);

  // Stored with the whole-schema row and loaded back, it runs on the next connect.
  TKvGlobalScript* gs = TKvGlobalScript::instance();
  gs->SetGlobalScript(QStringLiteral(
      "var Stored: Integer;\r\n"
      "procedure AfterConnect(C: TKvConnection);\r\nbegin\r\n  Stored := Stored + KLIENTID;\r\nend;\r\n"
      "begin\r\nend."));
  ASSERT_TRUE(SaveSchemaToDatabase()) << scripting->ui().texts.join(QLatin1Char('|')).toStdString();
  // Replacing the script removes the hook from the engine, so finding AfterConnect after the load
  // can only come from the stored row.
  gs->SetGlobalScript(QStringLiteral("begin\r\nend."));
  EXPECT_FALSE(global.findLocal(QStringLiteral("AfterConnect")));
  LoadSchemaFromDatabase();
  ASSERT_TRUE(global.findLocal(QStringLiteral("AfterConnect")));
  {
    // A connection under a new name, opened without a login, must fire the hook too. Stored goes
    // from 0 to 0 + client; a second run would leave twice the client number.
    KvAcquiredConnection again(QStringLiteral("ZNOWU_") + defName, defName);
    again->open();
  }
  EXPECT_EQ(global.variable(QStringLiteral("Stored")).toInt(), client);

  // Its error reaches the code that connected.
  TKvGlobalScript::instance()->SetGlobalScript(QStringLiteral(
      "procedure AfterConnect(C: TKvConnection);\r\nbegin\r\n  raise Exception.Create('po połączeniu');\r\nend;\r\n"
      "begin\r\nend."));
  KvAcquiredConnection other(QStringLiteral("INNE_") + defName, defName);
  try {
    // FAIL leaves the test if open returns normally. An exception of another type is not caught
    // here and fails the test as well.
    other->open();
    FAIL() << "the error of AfterConnect did not reach the caller";
  } catch (const KvScriptError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("po połączeniu"));
  }
  // The script error must arrive as an exception only, without also being shown as a message.
  EXPECT_TRUE(scripting->ui().texts.isEmpty()) << scripting->ui().texts.join(QLatin1Char('|')).toStdString();
}

// The parameter doubles as the test name suffix, so a new value may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Flavours, ScriptingSession, ::testing::Values("vdq", "kavrin_test"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
