// The demo user of db/demo logs in to client 100 of a kavrin-flavour database,
// and applying the file again changes nothing.

#include "KvSessionTestSupport.h"

#include "framework/core/session/TUser.h"
#include "platform/db/conn/KvConnectionManager.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

// Applies the demo SQL twice over the fixture's admin connection, then counts the login without
// regard to case, so a second row would show. The same account then logs in through a connection
// definition added under a unique name, and the version is read last, through the logged-in user.
TEST(KvDemoUser, LogsInToClient100) {
  KV_REQUIRE_PG();
  KvSessionTestScope scope;
  KvSessionFixture fx(QStringLiteral("kavrin_test"));
  QFile f(QStringLiteral(KAVRIN_SOURCE_DIR "/db/demo/010_demo_user.sql"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString sql = QString::fromUtf8(f.readAll());
  fx.admin().execSQL(sql);
  fx.admin().execSQL(sql);
  EXPECT_EQ(fx.admin().execSQLScalar(QStringLiteral("SELECT count(*) FROM _kavrin.kavrin_uzytkownicy WHERE lower(login) = 'demo'")).toInt(), 1);

  const QString def = KvSessionFixture::uniqueName(QStringLiteral("DEF_"));
  KvConnectionManager::instance().definitions().add(kvSessionDef(def, QStringLiteral("kavrin_test")));
  TKvDaneLogowania d;
  d.NazwaUzytkownika = QStringLiteral("DEMO");
  d.Haslo = QStringLiteral("demo");
  d.ConnectionDefName = def;
  d.Klient = 100;
  ASSERT_TRUE(CurrentUser()->Zaloguj(d)) << scope.ui().texts().join(QLatin1Char('|')).toStdString();
  QString version;
  // With an empty module name a result of 0 means a version was found. A missing record gives 1
  // and the text "-1".
  EXPECT_EQ(CurrentUser()->GetVersion(QString(), version), 0);
  EXPECT_FALSE(version.isEmpty());
}
