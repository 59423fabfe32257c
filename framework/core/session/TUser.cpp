/*
 * Runs a login and then serves the session's rights, parameters, password and version queries over
 * the main connection. Zaloguj opens the connection, whose hooks call back into this object for
 * the login and user id, then checks client, user and gate before WriteSessionRow stores the
 * session id. Permissions and parameters are cached under lower-case names, each with a loaded
 * flag; a cache that isn't loaded is read on the next request. The statements depend on the
 * flavour of the connected database, and an unknown flavour generally means an empty result or a
 * refusal.
 */
#include "framework/core/session/TUser.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/routines/KvCrypt.h"
#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/session/KvSessionScriptHost.h"
#include "framework/core/session/KvSessionSql.h"
#include "framework/core/session/TKvConnection.h"

#include "platform/base/KvUiService.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/db/dataset/KvDataSetError.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#include <memory>

namespace {

const QString kMainConnection = QStringLiteral("KVMAINCONNECTION");
const QString kNoConnection = QStringLiteral("Brak połączenia z bazą danych\r\nSpróbuj ponownie");

// The project's own error types are tried first because they carry QString text; what() is the
// fallback and is read as UTF-8.
QString errorText(const std::exception& e) {
  if (const auto* db = dynamic_cast<const KvDbError*>(&e)) return db->text();
  if (const auto* kv = dynamic_cast<const EKvError*>(&e)) return kv->message();
  return QString::fromUtf8(e.what());
}

// The executable's file name without folder.
QString programName() {
  // applicationFilePath() needs an application object, so without one the fixed name below is
  // used. The result is stored in the session row.
  const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
  return path.isEmpty() ? QStringLiteral("kavrin") : QFileInfo(path).fileName();
}

struct Param {
  const char* name;
  QVariant value;
};

// Runs a statement on the connection with its values as parameters.
KvResult query(KvConnection* c, const QString& sql, std::initializer_list<Param> params, int mode = -1) {
  KvCommand cmd(c, sql);
  // The default of -1 keeps the command's own execution mode; callers pass amBlocking to override
  // it.
  if (mode >= 0) cmd.setExecMode(static_cast<TFDStanAsyncMode>(mode));
  for (const Param& p : params) {
    KvParam& param = cmd.paramByName(QString::fromLatin1(p.name));
    // Only a QVariant holding an int is bound as an integer. Everything else goes through its text
    // form, so ids must be passed as int.
    if (p.value.typeId() == QMetaType::Int)
      param.setAsInteger(p.value.toInt());
    else
      param.setAsString(p.value.toString());
  }
  return cmd.open();
}

}  // namespace

TUser::TUser() { setObjectName(QStringLiteral("USER")); }

TUser::~TUser() = default;

void TUser::InitializeInstance() {
  // The schema refuses another client while a user is logged in.
  TKvSchema::SetLoggedInProbe([] {
    // The instance is fetched on each call rather than captured, so the probe holds no pointer to
    // a particular TUser.
    TUser* u = TKvSingleton::Instance<TUser>();
    return u && u->CzyZalogowany();
  });
  // While designing, a dataset's update table is looked up on the main connection.
  TKvDataSet::SetTableCheck([](const QString& table) {
    TUser* u = TKvSingleton::Instance<TUser>();
    if (!u || !u->Connection()) return;
    // The result isn't used. PostgreSQL raises an error when the regclass cast finds no such
    // table, and that error is the answer.
    u->Connection()->execSQLScalar(QStringLiteral("SELECT CAST(CAST(:P1 AS regclass) AS integer)"), {table});
  });
}

TUser* CurrentUser() { return TKvSingleton::Instance<TUser>(); }

TKvConnection* TUser::Connection() const { return m_connection.data(); }

pg_conn* TUser::GetCliHandle() const { return m_connection ? m_connection->handle() : nullptr; }

QString TUser::Database() const { return m_connection ? m_connection->database().toLower() : QString(); }

void TUser::dropConnection() {
  // Released while the pointer is still set. The QPointer clears itself if the release destroys
  // the object, and the assignment below covers the case where the manager keeps it.
  if (m_connection) KvConnectionManager::instance().release(m_connection.data());
  m_connection = nullptr;
}

void TUser::ReleaseConnection() { dropConnection(); }

bool TUser::Zaloguj(const TKvDaneLogowania& data, bool, const Gate& gate) {
  KvUiService& ui = KvUiService::instance();
  // Must be set before acquire(), because the TKvConnection constructor reads the definition name
  // from the current user.
  m_connectionDefName = data.ConnectionDefName;
  try {
    // The client is set before anything is connected, so a refusal here leaves the existing
    // connection untouched.
    SchemaInstance()->SetClient(data.Klient);
  } catch (const EKvError& e) {
    ui.showError(e.message());
    return false;
  }

  // Connect: TKvConnection looks the user up.
  dropConnection();
  // The factory has to be in place before acquire(), or the manager could create a connection of
  // another class and the cast below would give null.
  TKvConnection::installAsConnectionClass();
  KvConnection* acquired = KvConnectionManager::instance().acquire(kMainConnection, m_connectionDefName);
  m_connection = qobject_cast<TKvConnection*>(acquired);
  if (!m_connection) {
    // The failed cast leaves m_connection null, so dropConnection() could not return this object;
    // it is released through the original pointer.
    KvConnectionManager::instance().release(acquired);
    throw EKvError(QStringLiteral("Połączenie %1 nie jest połączeniem systemu").arg(kMainConnection));
  }
  m_connection->setConnectionDefName(m_connectionDefName);
  m_connection->SetMainConnection();
  m_connection->setSilent(m_silent);
  // Login and OS account must be stored before open(), since afterPhysicalConnect sends them as
  // parameters of its user lookup.
  m_login = data.NazwaUzytkownika;
  m_uzytkownikSystemowy = data.UzytkownikSystemowy.toLower();
  m_klientID = data.Klient;

  try {
    // Closing first makes open() a new connect for this attempt, not a call on a connection that
    // is already open.
    m_connection->close();
    m_connection->open();
  } catch (const EKvLoginFailed& e) {
    // A refusal by the user lookup is shown with its own text and answers false even in a silent
    // session. Only the general handler below turns a failure into an exception.
    dropConnection();
    ui.showError(e.message());
    return false;
  } catch (const EKvAbort&) {
    dropConnection();  // a silent abort (the AfterConnect script): nothing is shown
    return false;
  } catch (const std::exception& e) {
    dropConnection();
    const auto* db = dynamic_cast<const KvDbError*>(&e);
    if (db && db->isCancelled()) return false;  // aborted: nothing shown
    const QString where = QStringLiteral("Sprawdź definicję połączenia [ %1 ]").arg(m_connectionDefName);
    if (m_silent) throw EKvError(where + QStringLiteral("\r\n") + errorText(e));
    ui.showError(QStringLiteral("Nie połączono z bazą danych\r\n") + where + QStringLiteral("\r\n") + errorText(e));
    return false;
  }

  const QString db = Database();
  // Client check.
  bool clientOk = false;
  try {
    // The fallback flavour lets this check run under any database name, using the kavrin form for
    // an unknown one. An error while querying counts the same as no client found.
    clientOk = query(m_connection, KvSessionSql::clientCheck(kvSqlFlavourWithFallback(db)), {{"P1", SchemaInstance()->Client()}})
                   .rowCount() > 0;
  } catch (const std::exception&) {
    clientOk = false;
  }
  if (!clientOk) {
    ui.showError(QStringLiteral(
        "Nie można uruchomić systemu z powodu braku zdefiniowanego aktywnego klienta z dostępnym logowaniem w bazie "
        "danych.\r\nWybierz innego klienta i uruchom aplikację ponownie. W przypadku niepowodzenia skontaktuj się z "
        "administratorem"));
    // From here on a refused login returns without dropping the connection; the next Zaloguj drops
    // it before acquiring another.
    return false;
  }

  // User row by login and password digest (or by the OS account).
  const KvSqlFlavour flavour = kvSqlFlavourOf(db);
  bool userOk = false;
  // The strict flavour is used here, so a database that passed the client check through the
  // fallback is still refused when its name is unknown.
  if (flavour != KvSqlFlavour::None) {
    try {
      // The kavrin statement also takes the OS account, while the vdq one identifies the user by
      // login and digest alone.
      const KvResult r =
          flavour == KvSqlFlavour::Kavrin
              ? query(m_connection, KvSessionSql::userRow(flavour),
                      {{"p1", data.NazwaUzytkownika}, {"p2", MD5Hex(data.Haslo)}, {"P3", m_uzytkownikSystemowy}})
              : query(m_connection, KvSessionSql::userRow(flavour),
                      {{"p1", data.NazwaUzytkownika}, {"p2", MD5Hex(data.Haslo)}});
      // Two matching rows are refused just like none. The id read here replaces the one found
      // while connecting.
      if (r.rowCount() == 1) {
        m_uzytkownikID = r.value(0, QStringLiteral("uzytkownik_id")).toInt();
        m_imie = kvVarToStrDef(r.value(0, QStringLiteral("imie")), {});
        m_nazwisko = kvVarToStrDef(r.value(0, QStringLiteral("nazwisko")), {});
        m_email = kvVarToStrDef(r.value(0, QStringLiteral("email")), {});
        const QVariant expiry = r.value(0, QStringLiteral("data_waznosci_hasla"));
        // A null expiry becomes an invalid QDateTime, so callers can test isValid() to see whether
        // a date is set.
        m_dataWaznosciHasla = kvIsNull(expiry) ? QDateTime() : expiry.toDateTime();
        // The stored login replaces the typed one, which may differ or be empty for an OS account
        // login. Later connections send this value in their user lookup.
        m_login = kvVarToStrDef(r.value(0, QStringLiteral("login")), {});
        m_inicjaly = kvVarToStrDef(r.value(0, QStringLiteral("inic")), {});
        m_klientID = SchemaInstance()->Client();
        userOk = true;
      }
    } catch (const std::exception&) {
      // A database error gives the same message as a wrong name or password.
      userOk = false;
    }
  }
  if (!userOk) {
    ui.showError(QStringLiteral("Nie można uruchomić systemu.\r\nBłędna nazwa użytkownika lub hasło"));
    return false;
  }

  // An empty gate lets the login through. It runs before WriteSessionRow so that a refusal leaves
  // no session row.
  if (gate && !gate()) return false;

  // The one session row of this login.
  try {
    WriteSessionRow();
  } catch (const std::exception&) {
    ui.showError(QStringLiteral("Nie dodano sesji\r\nSkontaktuj się z administratorem"));
    return false;
  }

  // Set once m_sesjaID is valid, because from now on other connections record their pid under it
  // and a restored main connection writes a new row.
  m_czyZalogowany = true;
  // Read now; a failure leaves them to be read on first use.
  try {
    loadParameters();
  } catch (const std::exception&) {
    m_parametersLoaded = false;
  }
  try {
    loadPermissions();
  } catch (const std::exception&) {
    m_permissionsLoaded = false;
  }

  // Done at each successful login, since the connection object may be a different one from the
  // previous login.
  if (KvSessionScriptHost* host = KvSessionScriptHost::instance()) {
    host->registerGlobalObject(QStringLiteral("USER"), this);
    host->registerGlobalObject(QStringLiteral("MAINCONNECTION"), m_connection.data());
  }
  return true;
}

void TUser::WriteSessionRow() {
  // Problems are thrown, not shown, because a reconnect calls this too; Zaloguj turns them into
  // its own message.
  if (!m_connection) throw EKvError(QStringLiteral("Brak połączenia z bazą danych"));
  const KvSqlFlavour flavour = kvSqlFlavourOf(m_connection->database());
  if (flavour == KvSqlFlavour::None) throw EKvError(QStringLiteral("Nieobsługiwana baza danych"));
  const KvResult r = query(m_connection, KvSessionSql::sessionRow(flavour),
                           {{"P1", m_uzytkownikID}, {"P2", programName()},
                            {"P3", m_klientID}},
                           amBlocking);  // also inside a reconnect: no wait window there
  if (r.rowCount() != 1) throw EKvError(QStringLiteral("Nie dodano sesji"));
  // After a reconnect this replaces the earlier id, so pids recorded later belong to the newest
  // session row.
  m_sesjaID = r.value(0, QStringLiteral("sesja_id")).toInt();
  // The main connection is one of the session's connections too (a database
  // without the table still logs in; a lock's holder then reads as unknown).
  try {
    query(m_connection, KvSessionSql::connectionPid(flavour), {{"P1", m_sesjaID}}, amBlocking);
  } catch (const KvDbError&) {
  }
}

bool TUser::loadPermissions() {
  // The flag and the set are cleared before the query, so an exception halfway leaves the cache
  // marked as not loaded instead of half filled.
  m_permissionsLoaded = false;
  m_permissions.clear();
  if (!m_connection) return false;
  const QString sql = KvSessionSql::permissions(Flavour());
  // No statement for this flavour still counts as loaded: the set stays empty and GetPermission
  // answers false without an error message. False is returned only when there is no connection.
  if (!sql.isEmpty()) {
    const KvResult r = query(m_connection, sql, {{"P1", m_uzytkownikID}});
    // Names are stored in lower case and looked up the same way, so "Users.Edit" and "users.edit"
    // are one permission.
    for (int i = 0; i < r.rowCount(); ++i) m_permissions.insert(r.text(i, 0).toLower());
  }
  m_permissionsLoaded = true;
  return true;
}

bool TUser::loadParameters() {
  // Follows the same pattern as loadPermissions: cleared first, and marked loaded only after the
  // rows are read or when the flavour has no statement.
  m_parametersLoaded = false;
  m_parameters.clear();
  if (!m_connection) return false;
  const QString sql = KvSessionSql::personalParameters(Flavour());
  if (!sql.isEmpty()) {
    const KvResult r = query(m_connection, sql, {{"P2", m_uzytkownikID}});
    // The column positions are looked up once, before the loop. If two rows have names equal in
    // lower case, the later one replaces the earlier.
    const int name = r.columnIndex(QStringLiteral("parametr")), typ = r.columnIndex(QStringLiteral("typ")),
              value = r.columnIndex(QStringLiteral("wartosc2"));
    for (int i = 0; i < r.rowCount(); ++i)
      m_parameters.insert(r.text(i, name).toLower(), Parameter{r.text(i, typ), r.value(i, value)});
  }
  m_parametersLoaded = true;
  return true;
}

void TUser::RefreshPermissions() {
  try {
    loadPermissions();
  } catch (const std::exception&) {
    // The old permissions are already gone by now. With the flag off, the next GetPermission tries
    // to load them again rather than answering from an empty set.
    m_permissionsLoaded = false;
  }
}

bool TUser::GetPermission(const QString& permission) {
  // Loads on demand after a failed or missing read. If that fails too, the user sees the
  // connection message and the permission is denied.
  if (!m_permissionsLoaded) {
    bool ok = false;
    try {
      ok = loadPermissions();
    } catch (const std::exception&) {
      ok = false;
    }
    if (!ok) {
      KvUiService::instance().showError(kNoConnection);
      return false;
    }
  }
  return m_permissions.contains(permission.toLower());
}

QVariant TUser::GetParameterValue(const QString& parameterName) {
  // The three outcomes differ: a null value with a message when the parameters can't be read, an
  // empty string with a message for an unknown name, and otherwise the converted value.
  QVariant result = kvNull();
  if (!m_parametersLoaded) {
    bool ok = false;
    try {
      ok = loadParameters();
    } catch (const std::exception&) {
      ok = false;
    }
    if (!ok) {
      KvUiService::instance().showError(kNoConnection);
      return result;
    }
  }
  const auto it = m_parameters.constFind(parameterName.toLower());
  if (it == m_parameters.constEnd()) {
    KvUiService::instance().showError(QStringLiteral("Brak zdefiniowanego parametru ") + parameterName +
                                      QStringLiteral("\r\nSkontaktuj się z administratorem"));
    return QString();
  }
  return parameterValue(it->typ, it->value);
}

std::optional<QVariant> TUser::FindParameterValue(const QString& parameterName) {
  if (!m_parametersLoaded) {
    try {
      if (!loadParameters()) return std::nullopt;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  const auto it = m_parameters.constFind(parameterName.toLower());
  if (it == m_parameters.constEnd()) return std::nullopt;
  // An existing parameter always gives an engaged optional, even if its value is null, so callers
  // can tell it from a missing one.
  return parameterValue(it->typ, it->value);
}

QVariant TUser::parameterValue(const QString& typ, const QVariant& v) {
  try {
    // The match is case sensitive: "T" gives true and "N" false, while "t", "1" or null go on to
    // kvVarToBool. If that conversion throws, the result is a null value.
    if (typ == QLatin1String("boolean")) {
      const QString text = kvIsNull(v) ? QString() : v.toString();
      if (text == QLatin1String("N")) return false;
      if (text == QLatin1String("T")) return true;
      return kvVarToBool(v);
    }
    // A null text reads as an empty string. Types other than boolean and string are returned as
    // stored, nulls included.
    if (typ == QLatin1String("string")) return kvIsNull(v) ? QString() : kvVarToStr(v);
    return v;
  } catch (const std::exception&) {
    return kvNull();
  }
}

bool TUser::GetRolePermission(const QString& permission) {
  // Asks the database on every call and doesn't use the cached set, passing the name with its case
  // unchanged. Query errors reach the caller, unlike in GetPermission.
  if (!m_connection) return false;
  const QString sql = KvSessionSql::rolePermission(Flavour());
  if (sql.isEmpty()) return false;
  const KvResult r = query(m_connection, sql, {{"PARAM_PERMISSION", permission}, {"PARAM_NPRC", m_uzytkownikID}});
  // One true row is enough to grant the permission; null and false rows are skipped.
  for (int i = 0; i < r.rowCount(); ++i)
    if (!r.isNull(i, 0) && r.value(i, 0).toBool()) return true;
  return false;
}

bool TUser::ChangePass(const QString& password) {
  try {
    const QString sql = KvSessionSql::changePassword(Flavour());
    // Thrown inside the try, so a missing connection is shown by the same handler as a database
    // error.
    if (!m_connection || sql.isEmpty()) throw EKvError(QStringLiteral("Brak połączenia z bazą danych"));
    KvCommand cmd(m_connection, sql);
    cmd.paramByName(QStringLiteral("P1")).setAsString(MD5Hex(password));
    cmd.paramByName(QStringLiteral("P2")).setAsInteger(m_uzytkownikID);
    // The affected row count must be exactly 1, so an update that matches no user is reported as a
    // failure.
    if (cmd.execute() != 1) throw EKvError(QStringLiteral("Nie zmieniono hasła: nie znaleziono użytkownika"));
    return true;
  } catch (const std::exception& e) {
    KvUiService::instance().showError(errorText(e));
    return false;
  }
}

bool TUser::CheckPass(const QString& password) {
  try {
    const QString sql = KvSessionSql::checkPassword(Flavour());
    if (!m_connection || sql.isEmpty()) return false;
    const KvResult r = query(m_connection, sql, {{"P1", MD5Hex(password)}, {"P2", m_uzytkownikID}});
    // No row, a null or any error all mean that the password doesn't match, and nothing is shown.
    return r.rowCount() > 0 && !r.isNull(0, 0) && r.value(0, 0).toBool();
  } catch (const std::exception&) {
    return false;
  }
}

int TUser::GetVersion(const QString& module, QString& version) {
  // Set first, so the caller gets "-1" whenever no single version row is found.
  version = QStringLiteral("-1");
  try {
    const KvSqlFlavour flavour = Flavour();
    bool found = false;
    if (m_connection && flavour != KvSqlFlavour::None) {
      // The vdq version is looked up by module, the kavrin one by client id, so module has no
      // effect there.
      const KvResult r = flavour == KvSqlFlavour::Vdq
                             ? query(m_connection, KvSessionSql::version(flavour), {{"PARAM_MODUL", module}})
                             : query(m_connection, KvSessionSql::version(flavour), {{"P1", m_klientID}});
      if (r.rowCount() == 1) {
        version = r.text(0, r.columnIndex(QStringLiteral("wersja")));
        found = true;
      }
    }
    // Goes to the handlers below, so a missing row is shown and answered with 1 like other
    // failures.
    if (!found) throw EKvError(QStringLiteral("Brak rekordu z numerem wersji w bazie danych"));
    return 0;
  } catch (const KvDbError& e) {
    // A cancelled query also answers 1 but shows no message.
    if (e.isCancelled()) return 1;
    KvUiService::instance().showError(QStringLiteral("Nie odczytano wersji systemu z bazy\r\n") + e.text());
    return 1;
  } catch (const std::exception& e) {
    KvUiService::instance().showError(QStringLiteral("Nie odczytano wersji systemu z bazy\r\n") + errorText(e));
    return 1;
  }
}
