/*
 * Opens the pages meant to appear at program start and keeps the user's own list of them. OpenAll
 * takes the pages given through roles first, then the user's own, and hands each page's name to
 * the caller's function; one failing page does not stop the rest. The other methods ask about or
 * change a single page by its id. Every statement exists in two texts, one of which the current
 * persistence context chooses, and works for the current user.
 */
#include "shell/mainwindow/KvStartPages.h"
#include "platform/base/KvErrorText.h"

#include "framework/core/persistence/KvPersistenceContext.h"
#include "framework/core/session/TUser.h"
#include "platform/base/KvError.h"
#include "platform/base/KvUiService.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvCommand.h"

namespace {

// Asks for the current context at each call instead of keeping a reference to it.
const KvPersistenceContext& ctx() { return KvPersistenceContext::Current(); }

// Role start pages of the user (P1) in the client (P2).
QString roleStartPagesSql() {
  // Both texts must return strona_id and nazwa and use the same parameters, since the callers do
  // not know which was chosen. DISTINCT gives a page once even when several of the user's roles
  // carry it. A link whose page is missing drops out, because the joined aktywny is then null.
  return ctx().Choose(
      QStringLiteral("SELECT DISTINCT \"TS\".strona_id, \"TS\".nazwa FROM kavrin.kavrin_role_strony_woc \"W\" LEFT JOIN "
                     "kavrin.kavrin_strony \"TS\" ON \"W\".strona_id = \"TS\".strona_id LEFT JOIN role \"R\" ON "
                     "\"W\".rola_id = \"R\".rola_id WHERE \"W\".auto AND \"TS\".aktywny AND "
                     "get_role_membership(\"R\".rola_id, :P1) AND \"TS\".kavrin_klient_id = :P2"),
      QStringLiteral("SELECT DISTINCT \"TS\".strona_id, \"TS\".nazwa FROM _kavrin.kavrin_role_uzytkownikow_strony "
                     "\"W\" LEFT JOIN _kavrin.kavrin_strony \"TS\" ON \"W\".strona_id = \"TS\".strona_id LEFT JOIN "
                     "_kavrin.kavrin_role_uzytkownikow \"R\" ON \"W\".rola_id = \"R\".rola_id WHERE \"W\".auto AND "
                     "\"TS\".aktywny AND _kavrin.czy_uzytkownik_rola(\"R\".rola_id, :P1) AND "
                     "\"TS\".kavrin_klient_id = :P2"));
}

QString userStartPagesSql() {
  // Selects all page columns, as OpenAll needs strona_id and strona_opis besides the name when a
  // page fails to open.
  return ctx().Choose(
      QStringLiteral("SELECT DISTINCT \"TS\".* FROM kavrin.kavrin_strony_uzytkownicy \"SU\" LEFT JOIN "
                     "kavrin.kavrin_strony \"TS\" ON \"SU\".strona_id = \"TS\".strona_id WHERE \"SU\".auto AND "
                     "\"TS\".aktywny AND \"SU\".uzytkownik_id = :P1 AND \"TS\".kavrin_klient_id = :P2"),
      QStringLiteral("SELECT DISTINCT \"TS\".* FROM _kavrin.kavrin_strony_uzytkownicy \"SU\" LEFT JOIN "
                     "_kavrin.kavrin_strony \"TS\" ON \"SU\".strona_id = \"TS\".strona_id WHERE \"SU\".auto AND "
                     "\"TS\".aktywny AND \"SU\".uzytkownik_id = :P1 AND \"TS\".kavrin_klient_id = :P2"));
}

// P1 is the page and P2 the user here, while in the two queries above P1 is the user and P2 the
// client.
QString deleteUserStartPageSql() {
  return ctx().Choose(
      QStringLiteral("DELETE FROM kavrin.kavrin_strony_uzytkownicy WHERE strona_id = :P1 AND uzytkownik_id = :P2"),
      QStringLiteral("DELETE FROM _kavrin.kavrin_strony_uzytkownicy WHERE strona_id = :P1 AND uzytkownik_id = :P2"));
}

// Serves both page queries by binding P1 to the user and P2 to the client, so a statement passed
// in must use these two names in that sense.
KvResult openUserQuery(const QString& sql) {
  KvCommand cmd(&ctx().Connection(), sql);
  cmd.paramByName(QStringLiteral("P1")).setAsInteger(CurrentUser()->UzytkownikID());
  cmd.paramByName(QStringLiteral("P2")).setAsInteger(ctx().clientId);
  return cmd.open();
}

// Removes only the user's link to the page, not the page itself. OpenAll and SetUserStartPage
// share it.
void deleteUserStartPage(int pageId) {
  KvCommand cmd(&ctx().Connection(), deleteUserStartPageSql());
  cmd.paramByName(QStringLiteral("P1")).setAsInteger(pageId);
  cmd.paramByName(QStringLiteral("P2")).setAsInteger(CurrentUser()->UzytkownikID());
  cmd.execute();
}

}  // namespace

// Only exceptions thrown while a page opens are caught; a failure of either query leaves the
// method.
void KvStartPages::OpenAll(const std::function<void(const QString&)>& open) {
  const KvResult roles = openUserQuery(roleStartPagesSql());
  for (int row = 0; row < roles.rowCount(); ++row) {
    // The try is inside the loop so that the pages after a failing one still open. A role page
    // gets only a message, because its link belongs to the role and not to the user.
    try {
      open(roles.value(row, QStringLiteral("nazwa")).toString());
    } catch (const std::exception& e) {
      KvUiService::instance().showInfo(kvErrorText(e));
    }
  }
  // The user's own pages are read only after the role pages have been gone through.
  const KvResult own = openUserQuery(userStartPagesSql());
  for (int row = 0; row < own.rowCount(); ++row) {
    try {
      open(own.value(row, QStringLiteral("nazwa")).toString());
    } catch (const std::exception&) {
      const QString question =
          QStringLiteral("Nie udało się otworzyć strony %1. Czy próbować załadować ją przy kolejnym uruchomieniu systemu?")
              .arg(own.value(row, QStringLiteral("strona_opis")).toString());
      // Only No removes the link, and the page is then not tried at the next start; after any
      // other answer the link stays and the page is tried again.
      if (KvUiService::instance().messageDialog(question, mtWarning, kvButtons({mbYes, mbNo}), mbYes, {}) == mrNo)
        deleteUserStartPage(own.value(row, QStringLiteral("strona_id")).toInt());
    }
  }
}

bool KvStartPages::IsRoleStartPage(int pageId) {
  KvCommand cmd(
      &ctx().Connection(),
      ctx().Choose(
          QStringLiteral("SELECT NOT EXISTS(SELECT * FROM kavrin.kavrin_role_strony_woc \"W\" LEFT JOIN "
                         "kavrin.kavrin_strony \"TS\" ON \"W\".strona_id = \"TS\".strona_id LEFT JOIN role \"R\" ON "
                         "\"W\".rola_id = \"R\".rola_id  WHERE \"W\".auto AND \"TS\".aktywny AND "
                         "get_role_membership(\"R\".rola_id, :P1) AND \"TS\".strona_id = :P2)"),
          QStringLiteral("SELECT NOT EXISTS(SELECT * FROM _kavrin.kavrin_role_uzytkownikow_strony \"W\" LEFT JOIN "
                         "_kavrin.kavrin_strony \"TS\" ON \"W\".strona_id = \"TS\".strona_id LEFT JOIN "
                         "_kavrin.kavrin_role_uzytkownikow \"R\" ON \"W\".rola_id = \"R\".rola_id  WHERE \"W\".auto "
                         "AND \"TS\".aktywny AND _kavrin.czy_uzytkownik_rola(\"R\".rola_id, :P1) AND "
                         "\"TS\".strona_id = :P2)")));
  cmd.paramByName(QStringLiteral("P1")).setAsInteger(CurrentUser()->UzytkownikID());
  cmd.paramByName(QStringLiteral("P2")).setAsInteger(pageId);
  // The statement asks NOT EXISTS, so the answer is turned round: a page carried by one of the
  // user's roles gives false in the database and true here.
  return !cmd.executeScalar().toBool();
}

bool KvStartPages::IsUserStartPage(int pageId) {
  KvCommand cmd(&ctx().Connection(),
                ctx().Choose(QStringLiteral("SELECT EXISTS(SELECT * FROM kavrin.kavrin_strony_uzytkownicy WHERE "
                                            "strona_id = :P1 AND uzytkownik_id = :P2)"),
                             QStringLiteral("SELECT EXISTS(SELECT * FROM _kavrin.kavrin_strony_uzytkownicy WHERE "
                                            "strona_id = :P1 AND uzytkownik_id = :P2)")));
  // The order is page, then user, as in the delete statement and unlike IsRoleStartPage.
  cmd.paramByName(QStringLiteral("P1")).setAsInteger(pageId);
  cmd.paramByName(QStringLiteral("P2")).setAsInteger(CurrentUser()->UzytkownikID());
  return cmd.executeScalar().toBool();
}

// With start false the link is deleted, which does no harm when there is none, as the DELETE then
// matches no row.
void KvStartPages::SetUserStartPage(int pageId, bool start) {
  if (!start) {
    deleteUserStartPage(pageId);
    return;
  }
  // The row is written with auto true, since userStartPagesSql passes over links without it.
  KvCommand cmd(&ctx().Connection(),
                ctx().Choose(QStringLiteral("INSERT INTO kavrin.kavrin_strony_uzytkownicy(strona_id, uzytkownik_id, "
                                            "auto, kavrin_klient_id) VALUES(:P1, :P2, true, :P3)"),
                             QStringLiteral("INSERT INTO _kavrin.kavrin_strony_uzytkownicy(strona_id, uzytkownik_id, "
                                            "auto, kavrin_klient_id) VALUES(:P1, :P2, true, :P3)")));
  cmd.paramByName(QStringLiteral("P1")).setAsInteger(pageId);
  cmd.paramByName(QStringLiteral("P2")).setAsInteger(CurrentUser()->UzytkownikID());
  // The client comes from the context, the same source openUserQuery uses.
  cmd.paramByName(QStringLiteral("P3")).setAsInteger(ctx().clientId);
  cmd.execute();
}
