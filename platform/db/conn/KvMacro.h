#pragma once
// SQL macros: "&NAME" or "!NAME" in a statement stands for the macro's value,
// written by its data type. mdRaw text is SQL by design and goes in verbatim
// when the definition's author controls it (trusted, the default); a value
// that comes from outside the definition (a variable users and scripts may
// change) is marked untrusted by whoever sets it, and an untrusted raw value
// is refused with a Polish error instead of becoming SQL. Every other type
// becomes a properly quoted literal or identifier, so its value can never
// change the statement.
// mdUnknown takes the type of the value. An unassigned macro writes nothing.

#include "platform/db/conn/KvDbTypes.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>
#include <vector>

struct pg_conn;

class KvMacro {
 public:
  explicit KvMacro(const QString& name = {}, TFDMacroDataType type = mdUnknown, const QVariant& value = {})
      : m_name(name), m_dataType(type), m_value(value) {}

  const QString& name() const { return m_name; }
  TFDMacroDataType dataType() const { return m_dataType; }
  void setDataType(TFDMacroDataType t) { m_dataType = t; }
  const QVariant& value() const { return m_value; }
  void setValue(const QVariant& v) { m_value = v; }
  void setAsRaw(const QString& sql) { m_dataType = mdRaw; m_value = sql; }
  void setAsString(const QString& s) { m_dataType = mdString; m_value = s; }
  void setAsIdentifier(const QString& s) { m_dataType = mdIdentifier; m_value = s; }
  void setAsInteger(qint64 i) { m_dataType = mdInteger; m_value = i; }
  void clear() { m_value = QVariant(); }
  // Whether a raw value may go into the statement as SQL (see above).
  bool trusted() const { return m_trusted; }
  void setTrusted(bool trusted) { m_trusted = trusted; }

  // The SQL text that replaces the marker.
  QString sql(pg_conn* conn = nullptr) const;

 private:
  QString m_name;
  TFDMacroDataType m_dataType;
  QVariant m_value;
  bool m_trusted = true;
};

class KvMacros {
 public:
  int count() const { return static_cast<int>(m_items.size()); }
  KvMacro& operator[](int i) { return *m_items.at(static_cast<size_t>(i)); }
  const KvMacro& operator[](int i) const { return *m_items.at(static_cast<size_t>(i)); }
  KvMacro* findMacro(const QString& name) const;
  KvMacro& macroByName(const QString& name) const;  // KvDbError when missing
  KvMacro& add(const QString& name, TFDMacroDataType type = mdUnknown, const QVariant& value = {});
  void clear() { m_items.clear(); }
  // Adds a macro (without value) for each name not in the list yet.
  void addMissing(const QStringList& names);

 private:
  std::vector<std::unique_ptr<KvMacro>> m_items;
};
