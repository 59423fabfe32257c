#pragma once
// One connection definition: a name and its parameters (keys compare without
// regard to case, order kept as given). Known keys: DriverID, Server, Port,
// Database, User_Name, Password, EncryptedPassword, TestDatabase, PGAdvanced,
// LoginTimeout; the rest are kept as given.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

using KvLibpqParams = QList<QPair<QByteArray, QByteArray>>;

class KvConnectionDef {
 public:
  KvConnectionDef() = default;
  explicit KvConnectionDef(const QString& name) : m_name(name) {}

  const QString& name() const { return m_name; }
  void setName(const QString& name) { m_name = name; }

  bool hasParam(const QString& key) const { return indexOf(key) >= 0; }
  QString value(const QString& key) const;
  void setValue(const QString& key, const QString& value);  // adds or replaces
  void remove(const QString& key);
  const QList<QPair<QString, QString>>& params() const { return m_params; }

  QString driverId() const { return value(QStringLiteral("DriverID")); }
  QString database() const { return value(QStringLiteral("Database")); }
  QString userName() const { return value(QStringLiteral("User_Name")); }
  QString password() const { return value(QStringLiteral("Password")); }
  void setPassword(const QString& password) { setValue(QStringLiteral("Password"), password); }

  // The libpq keywords for this definition. Every connection names itself
  // "Kavrin" on the server and speaks UTF-8; PGAdvanced holds further libpq
  // keyword=value pairs separated by ";". An empty password is left out so that
  // libpq's password or service file can supply it.
  KvLibpqParams toLibpq() const;

  // The parameters as "key=value" lines for traces and errors: never a secret.
  QString toSafeText() const;

  // The one rule for every place that prints a connection: a parameter or a
  // PGAdvanced keyword whose name contains "password" (password, sslpassword,
  // EncryptedPassword, ...) is a secret.
  static bool isSecretKey(const QString& key);
  // PGAdvanced's "keyword=value" items with every secret one masked ("***") or,
  // when `drop`, left out.
  static QString safeAdvanced(const QString& value, bool drop);

 private:
  int indexOf(const QString& key) const;
  QString m_name;
  QList<QPair<QString, QString>> m_params;
};
