#pragma once
// The session of the running program: the logged-in user, the client, the
// session row of this login, the main connection, the permissions and the
// personal parameters. One instance per process, reached through CurrentUser().
//
// Zaloguj is the database side of a login: it connects the main connection
// "KVMAINCONNECTION" (TKvConnection looks the user up when it connects), checks
// the client, reads the user row by login and password digest (or by the OS
// account), runs the caller's gate (the terminal check), and only then writes
// the one session row of the login; a failed login leaves no row. Every failure
// is shown through the UI service and answers false; only a Silent session
// turns a connection failure into an exception.

#include "framework/core/model/TKvSingleton.h"
#include "framework/core/session/KvSqlFlavour.h"
#include "framework/core/session/TKvDaneLogowania.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

class KvConnection;
class TKvConnection;
struct pg_conn;

class TUser : public TKvSingleton {
  Q_OBJECT
  Q_PROPERTY(QString Baza READ Baza)
  Q_PROPERTY(QString Database READ Database)
  Q_PROPERTY(QDateTime DataWaznosciHasla READ DataWaznosciHasla)
  Q_PROPERTY(QString Email READ Email WRITE SetEmail)
  Q_PROPERTY(QString Imie READ Imie WRITE SetImie)
  Q_PROPERTY(QString Inicjaly READ Inicjaly)
  Q_PROPERTY(QString Login READ Login)
  Q_PROPERTY(int KlientID READ KlientID)
  Q_PROPERTY(QString Nazwisko READ Nazwisko WRITE SetNazwisko)
  Q_PROPERTY(int SesjaID READ SesjaID WRITE SetSesjaID)
  Q_PROPERTY(int UzytkownikID READ UzytkownikID WRITE SetUzytkownikID)
  Q_PROPERTY(bool CzyZalogowany READ CzyZalogowany WRITE SetCzyZalogowany)

 public:
  // Runs after the user row is read and before the session row is written;
  // false refuses the login (the gate shows its own message).
  using Gate = std::function<bool()>;

  ~TUser() override;

  QString Baza() const { return {}; }
  // The main connection (nullptr before a login and after ReleaseConnection).
  TKvConnection* Connection() const;
  // IKvConnection: the main connection and its libpq handle (nullptr when none).
  TKvConnection* GetConnection() const { return Connection(); }
  pg_conn* GetCliHandle() const;
  // The main connection's database name in lower case.
  QString Database() const;
  KvSqlFlavour Flavour() const { return kvSqlFlavourOf(Database()); }
  QDateTime DataWaznosciHasla() const { return m_dataWaznosciHasla; }
  QString Email() const { return m_email; }
  void SetEmail(const QString& v) { m_email = v; }
  QString Imie() const { return m_imie; }
  void SetImie(const QString& v) { m_imie = v; }
  QString Inicjaly() const { return m_inicjaly; }
  QString Login() const { return m_login; }
  // The OS account of a login without password, lower case (empty otherwise).
  QString UzytkownikSystemowy() const { return m_uzytkownikSystemowy; }
  int KlientID() const { return m_klientID; }
  QString Nazwisko() const { return m_nazwisko; }
  void SetNazwisko(const QString& v) { m_nazwisko = v; }
  int SesjaID() const { return m_sesjaID; }
  void SetSesjaID(int v) { m_sesjaID = v; }
  int UzytkownikID() const { return m_uzytkownikID; }
  void SetUzytkownikID(int v) { m_uzytkownikID = v; }
  bool CzyZalogowany() const { return m_czyZalogowany; }
  void SetCzyZalogowany(bool v) { m_czyZalogowany = v; }

  QString ConnectionDefName() const { return m_connectionDefName; }
  bool Tracing() const { return m_tracing; }
  void SetTracing(bool v) { m_tracing = v; }
  bool Silent() const { return m_silent; }
  void SetSilent(bool v) { m_silent = v; }

  // The login. ASilent is kept for callers; the Silent property decides.
  bool Zaloguj(const TKvDaneLogowania& data, bool ASilent = false, const Gate& gate = {});

  bool GetPermission(const QString& permission);
  QVariant GetParameterValue(const QString& parameterName);
  // As GetParameterValue for a parameter the user has; nothing (and no
  // message) for one the user lacks or when the parameters cannot be read.
  std::optional<QVariant> FindParameterValue(const QString& parameterName);
  void RefreshPermissions();
  bool GetRolePermission(const QString& permission);
  bool GetRoleMembership(const QString&) const { return false; }
  bool GetGroupMembership(const QString&) const { return false; }
  bool ChangePass(const QString& password);
  bool CheckPass(const QString& password);
  // Hands the main connection back to the connection manager.
  void ReleaseConnection();
  // 0 with the version text when read, 1 otherwise (the error is shown).
  int GetVersion(const QString& module, QString& version);

  // Writes a new session row on the main connection (a login, a restored
  // connection). Raises on a database error.
  void WriteSessionRow();

 protected:
  friend class TKvSingleton;
  TUser();
  void InitializeInstance() override;

 private:
  bool loadPermissions();
  bool loadParameters();
  // A stored parameter value as its type reads ("T"/"N" booleans, texts).
  static QVariant parameterValue(const QString& typ, const QVariant& value);
  void dropConnection();

  QPointer<TKvConnection> m_connection;
  QString m_connectionDefName, m_login, m_uzytkownikSystemowy, m_email, m_imie, m_nazwisko, m_inicjaly;
  QDateTime m_dataWaznosciHasla;
  int m_klientID = 0;
  int m_sesjaID = 0;
  int m_uzytkownikID = 0;
  bool m_czyZalogowany = false;
  bool m_tracing = false;
  bool m_silent = false;

  struct Parameter {
    QString typ;
    QVariant value;  // wartosc2
  };
  bool m_permissionsLoaded = false, m_parametersLoaded = false;
  QSet<QString> m_permissions;            // lower case
  QHash<QString, Parameter> m_parameters;  // by lower-case name
};

// The one session of the process, created on first use (a singleton released
// at program end).
TUser* CurrentUser();
