/*
 * Gives each test a freshly opened connection to the database named by its parameter. SetUp makes
 * sure the client rows exist, removes their old definitions, creates a session and only then
 * installs the context that saving and loading use; TearDown uninstalls it. A derived fixture that
 * overrides either method has to call the one here.
 */
#pragma once
// A connection to one of the two test databases ("vdq", "kavrin_test") with
// two test clients and a session row, installed as the persistence context.

#include "support/KvTestConnectionDef.h"
#include "framework/core/persistence/KvPersistenceContext.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionDef.h"
#include "support/KvTestPg.h"

#include <gtest/gtest.h>

#include <memory>

constexpr int kClient = 9101;
constexpr int kOtherClient = 9102;

inline KvConnectionDef persistTestDef(const QString& database) {
  KvConnectionDef d = kvTestConnectionDef(QStringLiteral("KVPERSIST"), database);
  return d;
}

class FlavourTest : public ::testing::TestWithParam<const char*> {
 protected:
  // Compares the text; == on the two char pointers would compare addresses.
  bool vdq() const { return QLatin1String(GetParam()) == QLatin1String("vdq"); }
  QString schema() const { return vdq() ? QStringLiteral("kavrin") : QStringLiteral("_kavrin"); }
  QString schemaTable() const { return vdq() ? QStringLiteral("public.schemat") : QStringLiteral("_kavrin.kavrin_schemat"); }

  void SetUp() override {
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs without a
    // connection.
    ASSERT_TRUE(kvTestPg().ready()) << "KAVRIN_TEST_PGHOST/PGPORT/PGUSER/PGPASSWORD are not set";
    conn = std::make_unique<KvConnection>();
    conn->params() = persistTestDef(QString::fromLatin1(GetParam()));
    conn->open();
    const QString s = schema();
    for (int client : {kClient, kOtherClient})
      conn->execSQL(QStringLiteral("INSERT INTO %1.kavrin_klienci(kavrin_klient_id, nazwa) VALUES (:c, 'Test') "
                                   "ON CONFLICT DO NOTHING").arg(s),
                    {client});
    // Cleaning happens before the test and not after it, so rows left by an interrupted run cannot
    // disturb the next one.
    for (const char* t : {"kavrin_obiekty_biznesowe", "kavrin_lookupy", "kavrin_definicje_kolumn", "kavrin_zmienne"})
      conn->execSQL(QStringLiteral("DELETE FROM %1.%2 WHERE kavrin_klient_id IN (%3, %4)")
                        .arg(s, QLatin1String(t)).arg(kClient).arg(kOtherClient));
    conn->execSQL(QStringLiteral("DELETE FROM %1 WHERE kavrin_klient_id IN (%2, %3)")
                      .arg(schemaTable()).arg(kClient).arg(kOtherClient));
    if (vdq()) {
      conn->execSQL("INSERT INTO public.prc(logn) VALUES ('PERSIST_TEST') ON CONFLICT DO NOTHING");
      // The user's key is selected by login because the insert above returns no row when the user
      // already exists.
      session = conn->execSQLScalar("INSERT INTO public.ses(nprc, kavrin_klient_id) SELECT nprc, :c FROM public.prc "
                                    "WHERE logn = 'PERSIST_TEST' RETURNING nrss",
                                    {kClient}).toInt();
    } else {
      conn->execSQL("INSERT INTO _kavrin.kavrin_uzytkownicy(login) VALUES ('PERSIST_TEST') ON CONFLICT DO NOTHING");
      session = conn->execSQLScalar("INSERT INTO _kavrin.kavrin_sesje(uzytkownik_id, kavrin_klient_id) SELECT "
                                    "uzytkownik_id, :c FROM _kavrin.kavrin_uzytkownicy WHERE login = 'PERSIST_TEST' "
                                    "RETURNING sesja_id",
                                    {kClient}).toInt();
    }
    KvPersistenceContext::InstallFor(conn.get(), kClient, session);
  }
  // The context was given a plain pointer to conn, so it is reset before the fixture's members are
  // destroyed.
  void TearDown() override { KvPersistenceContext::Reset(); }

  // Swaps the client in mid-test; the session row still belongs to kClient.
  void useClient(int client) { KvPersistenceContext::InstallFor(conn.get(), client, session); }

  std::unique_ptr<KvConnection> conn;
  int session = 0;
};

// Index 0 in the generated test names is "vdq", index 1 is "kavrin_test".
#define KV_BOTH_FLAVOURS(Suite) \
  INSTANTIATE_TEST_SUITE_P(Flavours, Suite, ::testing::Values("vdq", "kavrin_test"))
