/*
 * Sets up isolated session tests: a scope swaps in a recording UI and private settings, and a
 * fixture writes rows through its own administrator connection. The scope must outlive the code
 * under test, because its destructor logs the user out before it restores the earlier UI. The
 * fixture takes its SQL flavour from the database name, and most helpers use it to choose between
 * two schemas with different table and column names. Any flavour other than Vdq takes the second
 * branch. Ids returned by the client and user helpers feed the grant, parameter, version and
 * session helpers, so those rows are made first.
 */
#include "support/KvTestConnectionDef.h"
#include "KvSessionTestSupport.h"

#include "framework/core/session/TUser.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/os/KvSettings.h"

#include <QtCore/QUuid>

QStringList KvRecordingUi::texts() const {
  QStringList r;
  for (const Message& m : messages) r << m.text;
  return r;
}

// Records the message before choosing a reply, so a dialog is logged even when no answer was
// queued. Queued answers are used once each, oldest first. With one queued answer and two dialogs,
// the second dialog gets the result of its own default button.
TModalResult KvRecordingUi::messageDialog(const QString& text, TMsgDlgType type, TMsgDlgButtons, TMsgDlgBtn def,
                                          const QString&) {
  messages.append({text, type});
  if (!answers.empty()) {
    const TModalResult r = answers.front();
    answers.pop_front();
    return r;
  }
  return KvModalResultOf(def);
}

// Keeps a raw pointer to the recorder before ownership moves to KvUiService, so ui() is valid only
// while that service stays installed. The earlier service is taken out first and held here for the
// destructor to put back.
KvSessionTestScope::KvSessionTestScope() {
  m_dirPath = m_dir.path();
  KvSettings::installUser(std::make_unique<KvSettings>(m_dirPath + QStringLiteral("/Kavrin.ini")));
  auto ui = std::make_unique<KvRecordingUi>();
  m_ui = ui.get();
  m_previousUi = KvUiService::uninstall();
  KvUiService::install(std::move(ui));
}

// Logging out comes first because it may still need the recording UI and the private settings. The
// earlier UI is put back only if there was one. The temporary folder is a member, so it goes after
// this body, when the settings that point into it are no longer installed.
KvSessionTestScope::~KvSessionTestScope() {
  kvResetCurrentUser();
  KvUiService::uninstall();
  if (m_previousUi) KvUiService::install(std::move(m_previousUi));
  KvSettings::installUser(nullptr);
}

KvConnectionDef kvSessionDef(const QString& name, const QString& database) {
  KvConnectionDef d = kvTestConnectionDef(name, database);
  return d;
}

// Writes one section with a key=value line for each parameter, such as "[A]" followed by
// "Database=B". Values are written as they are, without quoting or escaping.
QString kvSessionDefIni(const KvConnectionDef& def) {
  QString text = QStringLiteral("[%1]\n").arg(def.name());
  for (const auto& p : def.params()) text += p.first + QLatin1Char('=') + p.second + QLatin1Char('\n');
  return text;
}

// Works on the process-wide user, so it affects every holder of that object. The user's connection
// is released before the manager closes all connections, so the user does not keep one that is
// being closed under it. The flags and ids are then back to a logged-out state for the next test.
void kvResetCurrentUser() {
  TUser* u = CurrentUser();
  u->ReleaseConnection();
  u->SetCzyZalogowany(false);
  u->SetUzytkownikID(0);
  u->SetSesjaID(0);
  u->SetSilent(false);
  KvConnectionManager::instance().closeAll();
}

// Copies the definition's parameters into a connection made directly here and opens it at once, so
// a fixture needs a reachable server from its first line. Parameters have to be set before open().
KvSessionFixture::KvSessionFixture(const QString& database) : m_database(database) {
  m_admin = std::make_unique<KvConnection>();
  m_admin->setConnectionName(QStringLiteral("TEST_ADMIN"));
  const KvConnectionDef def = kvSessionDef(QStringLiteral("TEST_ADMIN"), database);
  for (const auto& p : def.params()) m_admin->params().setValue(p.first, p.second);
  m_admin->open();
}

// Runs no cleanup SQL. Tests are kept apart by unique names, not by deleting their rows.
KvSessionFixture::~KvSessionFixture() = default;

// Takes the first 10 of the UUID's 32 hex digits, which are 40 random bits. Only these digits are
// upper-cased; the prefix keeps its case, so "Param" gives a name like "Param3F09A1B2C4".
QString KvSessionFixture::uniqueName(const QString& prefix) {
  return prefix + QUuid::createUuid().toString(QUuid::Id128).left(10).toUpper();
}

int KvSessionFixture::addClient(bool active, bool loginAllowed) {
  const QString table = flavour() == KvSqlFlavour::Vdq ? QStringLiteral("kavrin.kavrin_klienci")
                                                       : QStringLiteral("_kavrin.kavrin_klienci");
  const QString allowed = flavour() == KvSqlFlavour::Vdq ? QStringLiteral("dozwolone_logowanie")
                                                         : QStringLiteral("dozwolone_logowanie_interaktywne");
  // The id is one above the highest id over 1000: 1001 when there is none, 1008 when the highest
  // is 1007. Ids up to 1000 are ignored, which leaves them for callers that need a fixed one. MAX
  // without GROUP BY yields one row even with no match, so the insert still happens.
  return m_admin
      ->execSQLScalar(QStringLiteral("INSERT INTO %1(kavrin_klient_id, nazwa, aktywny, %2) "
                                     "SELECT COALESCE(MAX(kavrin_klient_id), 1000) + 1, :N, :A, :L FROM %1 "
                                     "WHERE kavrin_klient_id > 1000 RETURNING kavrin_klient_id")
                          .arg(table, allowed),
                      {uniqueName(QStringLiteral("KLIENT")), active, loginAllowed})
      .toInt();
}

void KvSessionFixture::ensureClient(int id) {
  const QString table = flavour() == KvSqlFlavour::Vdq ? QStringLiteral("kavrin.kavrin_klienci")
                                                       : QStringLiteral("_kavrin.kavrin_klienci");
  const QString allowed = flavour() == KvSqlFlavour::Vdq ? QStringLiteral("dozwolone_logowanie")
                                                         : QStringLiteral("dozwolone_logowanie_interaktywne");
  // The insert does nothing when the id exists, so an existing client keeps its name. The update
  // that follows is what guarantees both flags, for a new row and an old one alike.
  m_admin->execSQL(QStringLiteral("INSERT INTO %1(kavrin_klient_id, nazwa) VALUES (:I, :N) ON CONFLICT DO NOTHING")
                       .arg(table),
                   {id, QStringLiteral("Klient %1").arg(id)});
  m_admin->execSQL(QStringLiteral("UPDATE %1 SET aktywny = true, %2 = true WHERE kavrin_klient_id = :I").arg(table, allowed),
                   {id});
}

// The server computes the MD5 digest, so the plain password is not what gets stored. The Vdq
// branch ignores osAccount. The other branch stores an empty account as NULL, so users without one
// do not share an empty account name.
int KvSessionFixture::addUser(const QString& login, const QString& password, bool active, bool interactive,
                              const QString& osAccount) {
  if (flavour() == KvSqlFlavour::Vdq)
    return m_admin
        ->execSQLScalar(QStringLiteral("INSERT INTO prc(logn, pass, imie, nazw, inic, email, aktw, "
                                       "dozwolone_logowanie_interaktywne) VALUES (:L, md5(:P), 'Jan', 'Testowy', "
                                       "'JT', 'jan@example.com', :A, :I) RETURNING nprc"),
                        {login, password, active, interactive})
        .toInt();
  return m_admin
      ->execSQLScalar(QStringLiteral("INSERT INTO _kavrin.kavrin_uzytkownicy(login, haslo, uzytkownik_systemowy, imie, "
                                     "nazwisko, inic, email, aktywny, dozwolone_logowanie_interaktywne) VALUES (:L, "
                                     "md5(:P), NULLIF(:S, ''), 'Jan', 'Testowy', 'JT', 'jan@example.com', :A, :I) "
                                     "RETURNING uzytkownik_id"),
                      {login, password, osAccount, active, interactive})
      .toInt();
}

// The permission row is shared between tests and may exist already. In that case ON CONFLICT DO
// NOTHING would return no id, so the link insert looks the id up by name. The link itself has no
// conflict clause; grant a permission once per user.
void KvSessionFixture::grantPermission(int userId, const QString& permission) {
  if (flavour() == KvSqlFlavour::Vdq) {
    m_admin->execSQL(QStringLiteral("INSERT INTO uprawnienia(uprawnienie) VALUES (:U) ON CONFLICT DO NOTHING"), {permission});
    m_admin->execSQL(QStringLiteral("INSERT INTO pracownicy_uprawnienia(nprc, uprawnienie_id) SELECT :N, uprawnienie_id "
                                    "FROM uprawnienia WHERE uprawnienie = :U"),
                     {userId, permission});
  } else {
    m_admin->execSQL(QStringLiteral("INSERT INTO _kavrin.kavrin_uprawnienia(uprawnienie) VALUES (:U) ON CONFLICT DO NOTHING"),
                     {permission});
    m_admin->execSQL(QStringLiteral("INSERT INTO _kavrin.kavrin_uzytkownicy_uprawnienia(uzytkownik_id, uprawnienie_id) "
                                    "SELECT :N, uprawnienie_id FROM _kavrin.kavrin_uprawnienia WHERE uprawnienie = :U"),
                     {userId, permission});
  }
}

// Gives the permission only through a role, with no direct link to the user, so a test can tell
// the two routes apart. Each call makes a new role with a unique name. The role is inserted before
// both links because they need its id.
void KvSessionFixture::grantRolePermission(int userId, const QString& permission) {
  const QString role = uniqueName(QStringLiteral("ROLA"));
  if (flavour() == KvSqlFlavour::Vdq) {
    m_admin->execSQL(QStringLiteral("INSERT INTO uprawnienia(uprawnienie) VALUES (:U) ON CONFLICT DO NOTHING"), {permission});
    const int roleId = m_admin->execSQLScalar(QStringLiteral("INSERT INTO role(nazwa) VALUES (:R) RETURNING rola_id"), {role}).toInt();
    m_admin->execSQL(QStringLiteral("INSERT INTO role_uprawnienia(rola_id, uprawnienie_id) SELECT :R, uprawnienie_id "
                                    "FROM uprawnienia WHERE uprawnienie = :U"),
                     {roleId, permission});
    m_admin->execSQL(QStringLiteral("INSERT INTO pracownicy_role(nprc, rola_id) VALUES (:N, :R)"), {userId, roleId});
  } else {
    m_admin->execSQL(QStringLiteral("INSERT INTO _kavrin.kavrin_uprawnienia(uprawnienie) VALUES (:U) ON CONFLICT DO NOTHING"),
                     {permission});
    const int roleId = m_admin->execSQLScalar(
        QStringLiteral("INSERT INTO _kavrin.kavrin_role_uzytkownikow(nazwa) VALUES (:R) RETURNING rola_id"), {role}).toInt();
    m_admin->execSQL(QStringLiteral("INSERT INTO _kavrin.kavrin_role_uprawnienia(rola_id, uprawnienie_id) SELECT :R, "
                                    "uprawnienie_id FROM _kavrin.kavrin_uprawnienia WHERE uprawnienie = :U"),
                     {roleId, permission});
    m_admin->execSQL(QStringLiteral("INSERT INTO _kavrin.kavrin_uzytkownicy_role(uzytkownik_id, rola_id) VALUES (:N, :R)"),
                     {userId, roleId});
  }
}

QString KvSessionFixture::addParameter(const QString& type, const QVariant& defaultValue, int userId,
                                       const QVariant& userValue) {
  const QString schema = flavour() == KvSqlFlavour::Vdq ? QStringLiteral("kavrin") : QStringLiteral("_kavrin");
  const QString name = uniqueName(QStringLiteral("Param"));
  const int id = m_admin
                     ->execSQLScalar(QStringLiteral("INSERT INTO %1.kavrin_parametry_indywidualne(parametr, typ, "
                                                    "wartosc_domyslna) VALUES (:N, :T, :D) RETURNING parametr_id")
                                         .arg(schema),
                                     {name, type, defaultValue})
                     .toInt();
  // A userId of 0 means that only the default exists. With any other id a value row is written,
  // even when userValue was left out.
  if (userId)
    m_admin->execSQL(QStringLiteral("INSERT INTO %1.kavrin_parametry_indywidualne_wartosci(parametr_id, uzytkownik_id, "
                                    "wartosc) VALUES (:P, :U, :W)")
                         .arg(schema),
                     {id, userId, userValue});
  return name;
}

// The key depends on the flavour: Vdq stores a version per module and ignores client, the other
// stores one per client and ignores module. Setting a version again overwrites the earlier one.
void KvSessionFixture::setVersion(int client, const QString& module, const QString& version) {
  if (flavour() == KvSqlFlavour::Vdq)
    m_admin->execSQL(QStringLiteral("INSERT INTO opc(prog, nazw, wart) VALUES (:M, 'VERSION', :V) ON CONFLICT (prog, nazw) "
                                    "DO UPDATE SET wart = EXCLUDED.wart"),
                     {module, version});
  else
    m_admin->execSQL(QStringLiteral("INSERT INTO _kavrin.kavrin_wersja(kavrin_klient_id, wersja) VALUES (:K, :V) "
                                    "ON CONFLICT (kavrin_klient_id) DO UPDATE SET wersja = EXCLUDED.wersja"),
                     {client, version});
}

// Always uses the schema that the other helpers use for Vdq, so it suits a Vdq database. Adding a
// symbol twice is harmless, but the symbol is not made unique here; the test removes it with
// removeTerminal.
void KvSessionFixture::addTerminal(const QString& symbol) {
  m_admin->execSQL(QStringLiteral("INSERT INTO kavrin.kavrin_terminale(symbol) VALUES (:S) ON CONFLICT DO NOTHING"), {symbol});
}

void KvSessionFixture::removeTerminal(const QString& symbol) {
  m_admin->execSQL(QStringLiteral("DELETE FROM kavrin.kavrin_terminale WHERE symbol = :S"), {symbol});
}

// Both queries return the columns in the order of SessionRow's fields, and the loop relies on
// that. A missing pid reads as 0. The user id is an integer, so it can be put into the text
// without quoting. Rows come in ascending id order, which keeps comparisons stable.
QList<KvSessionFixture::SessionRow> KvSessionFixture::sessions(int userId) {
  KvStatement st;
  const QString sql = flavour() == KvSqlFlavour::Vdq
                          ? QStringLiteral("SELECT nrss, COALESCE(pid, 0), addr IS NOT NULL, kavrin_klient_id FROM ses "
                                           "WHERE nprc = %1 ORDER BY nrss")
                          : QStringLiteral("SELECT sesja_id, COALESCE(pid, 0), adres_ip IS NOT NULL, kavrin_klient_id "
                                           "FROM _kavrin.kavrin_sesje WHERE uzytkownik_id = %1 ORDER BY sesja_id");
  st.sql = sql.arg(userId).toUtf8();
  const KvResult r = m_admin->run(st);
  QList<SessionRow> rows;
  for (int i = 0; i < r.rowCount(); ++i)
    rows.append({r.value(i, 0).toInt(), r.value(i, 1).toInt(), r.value(i, 2).toBool(), r.value(i, 3).toInt()});
  return rows;
}

// Returns the column unchanged. For a user made by addUser with the password "abc" it is
// 900150983cd24fb0d6963f7d28e17f72.
QString KvSessionFixture::storedDigest(int userId) {
  return m_admin
      ->execSQLScalar(flavour() == KvSqlFlavour::Vdq
                          ? QStringLiteral("SELECT pass FROM prc WHERE nprc = :N")
                          : QStringLiteral("SELECT haslo FROM _kavrin.kavrin_uzytkownicy WHERE uzytkownik_id = :N"),
                      {userId})
      .toString();
}
