/*
 * Checks, in both database flavours, which start pages are opened for the current user and how his
 * choice is stored. SetUp stores two pages for the tested client and one for another client, then
 * gives the user a start row for each. The tests pass OpenAll a callback in place of real page
 * opening, so a page can be made to fail by name, and read the outcome back through KvStartPages
 * or straight from the table.
 */
#include "KvShellTestSupport.h"
#include "PersistenceFixture.h"

#include "framework/core/session/TUser.h"
#include "platform/base/KvError.h"
#include "shell/mainwindow/KvStartPages.h"

namespace {

class StartPagesTest : public FlavourTest {
 protected:
  void SetUp() override {
    FlavourTest::SetUp();
    const QString s = schema();
    conn->execSQL(QStringLiteral("DELETE FROM %1.kavrin_strony WHERE kavrin_klient_id IN (%2, %3)")
                      .arg(s).arg(kClient).arg(kOtherClient));
    user = conn->execSQLScalar(vdq() ? QStringLiteral("SELECT nprc FROM public.prc WHERE logn = 'PERSIST_TEST'")
                                     : QStringLiteral("SELECT uzytkownik_id FROM _kavrin.kavrin_uzytkownicy WHERE "
                                                      "login = 'PERSIST_TEST'"))
               .toInt();
    // The KvStartPages calls take no user, so the user whose rows are stored below has to be the
    // current one first.
    CurrentUser()->SetUzytkownikID(user);
    own = addPage("SP_OWN", "Własna", kClient);
    broken = addPage("SP_BROKEN", "Zepsuta", kClient);
    other = addPage("SP_OTHER", "Cudza", kOtherClient);
    for (int page : {own, broken, other}) addStart(page);
  }
  int addPage(const char* name, const char* title, int client) {
    return conn
        ->execSQLScalar(QStringLiteral("INSERT INTO %1.kavrin_strony(nazwa, klasa, strona, strona_opis, "
                                       "kavrin_klient_id) VALUES (:n, 'TKvUIPage', '\\x00', :t, :c) RETURNING strona_id")
                            .arg(schema()),
                        {QString::fromUtf8(name), QString::fromUtf8(title), client})
        .toInt();
  }
  void addStart(int page) {
    // The row carries kClient even for the page of kOtherClient, so that page can be told apart
    // only by the client stored with the page itself.
    conn->execSQL(QStringLiteral("INSERT INTO %1.kavrin_strony_uzytkownicy(strona_id, uzytkownik_id, auto, "
                                 "kavrin_klient_id) VALUES (:p, :u, true, :c)")
                      .arg(schema()),
                  {page, user, kClient});
  }
  int startRows() {
    return conn
        ->execSQLScalar(QStringLiteral("SELECT count(*) FROM %1.kavrin_strony_uzytkownicy WHERE uzytkownik_id = :u")
                            .arg(schema()),
                        {user})
        .toInt();
  }
  KvShellTestScope scope;
  int user = 0, own = 0, broken = 0, other = 0;
};

TEST_P(StartPagesTest, OpensTheClientsPagesAndDropsAFailingOneOnNo) {
  QStringList opened;
  // The answer is queued beforehand because the question is asked inside OpenAll.
  scope.ui().answer(mbNo);
  KvStartPages::OpenAll([&](const QString& name) {
    opened << name;
    if (name == "SP_BROKEN") throw EKvError("Nie znaleziono strony");
  });
  // Sorted so that the check does not depend on the opening order.
  opened.sort();
  EXPECT_EQ(opened, QStringList({"SP_BROKEN", "SP_OWN"}));  // another client's page is not opened
  ASSERT_EQ(scope.ui().texts().size(), 1);
  EXPECT_EQ(scope.ui().texts().first(),
            "Nie udało się otworzyć strony Zepsuta. Czy próbować załadować ją przy kolejnym uruchomieniu systemu?");
  EXPECT_FALSE(KvStartPages::IsUserStartPage(broken));
  EXPECT_TRUE(KvStartPages::IsUserStartPage(own));
  // Three rows were stored and No removed the one of SP_BROKEN; SP_OWN and the other client's row
  // remain, which gives 2.
  EXPECT_EQ(startRows(), 2);

  // Yes keeps the row for the next start.
  addStart(broken);
  scope.ui().answer(mbYes);
  KvStartPages::OpenAll([&](const QString& name) {
    if (name == "SP_BROKEN") throw EKvError("Nie znaleziono strony");
  });
  EXPECT_TRUE(KvStartPages::IsUserStartPage(broken));
}

TEST_P(StartPagesTest, TheUserChoosesHisStartPages) {
  // A start row of the user must not make the page count as a start page of his role.
  EXPECT_FALSE(KvStartPages::IsRoleStartPage(own));
  KvStartPages::SetUserStartPage(own, false);
  EXPECT_FALSE(KvStartPages::IsUserStartPage(own));
  KvStartPages::SetUserStartPage(own, true);
  EXPECT_TRUE(KvStartPages::IsUserStartPage(own));
}

KV_BOTH_FLAVOURS(StartPagesTest);

}  // namespace
