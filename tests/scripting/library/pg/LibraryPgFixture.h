#pragma once
// A logged-in session on the test server for the library's tests, for each
// database flavour: the library installed, a client, a user with a known id.

#include "../LibraryTestSupport.h"
#include "framework/core/session/KvSessionTestSupport.h"

#include "framework/core/session/TKvConnection.h"
#include "framework/core/session/TUser.h"
#include "platform/db/conn/KvConnectionManager.h"

#include <gtest/gtest.h>

#include <memory>

class LibraryPg : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    library = std::make_unique<LibraryScope>();
    fx = std::make_unique<KvSessionFixture>(QString::fromLatin1(GetParam()));
    defName = KvSessionFixture::uniqueName(QStringLiteral("DEF_"));
    KvConnectionManager::instance().definitions().add(kvSessionDef(defName, fx->database()));
    TKvConnection::installAsConnectionClass();
    const int client = fx->addClient();
    login = KvSessionFixture::uniqueName(QStringLiteral("U"));
    userId = fx->addUser(login, QStringLiteral("x"));
    beforeLogin();
    TKvDaneLogowania d;
    d.NazwaUzytkownika = login;
    d.Haslo = QStringLiteral("x");
    d.ConnectionDefName = defName;
    d.Klient = client;
    ASSERT_TRUE(CurrentUser()->Zaloguj(d));
  }
  void TearDown() override {
    if (!fx) return;
    kvResetCurrentUser();
    fx.reset();
    library.reset();
  }
  // What a test grants the user before the login.
  virtual void beforeLogin() {}

  std::unique_ptr<LibraryScope> library;
  std::unique_ptr<KvSessionFixture> fx;
  QString defName;
  QString login;
  int userId = 0;
};

#define KV_LIBRARY_FLAVOURS(Suite)                                                          \
  INSTANTIATE_TEST_SUITE_P(Flavours, Suite, ::testing::Values("vdq", "kavrin_test"),        \
                           [](const auto& info) { return std::string(info.param); })
