#pragma once
// Statement parameters: name, data type, size, value (Null included) and the
// Bound flag, with the As... accessors and Text. A parameter whose type is
// ftUnknown takes its type from its value; a string parameter goes to the server
// untyped so that the server infers the type from the statement.

#include "platform/db/conn/KvDbTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>
#include <vector>

class KvDecimal;

class KvParam {
 public:
  explicit KvParam(const QString& name = {}) : m_name(name) {}

  const QString& name() const { return m_name; }
  void setName(const QString& name) { m_name = name; }
  TFieldType dataType() const { return m_dataType; }
  void setDataType(TFieldType t) { m_dataType = t; }
  int size() const { return m_size; }
  void setSize(int size) { m_size = size; }
  // The server type used when neither the data type nor the value gives one
  // (0 lets the server infer it), e.g. 142 for an XML value passed as text.
  unsigned serverType() const { return m_serverType; }
  void setServerType(unsigned oid) { m_serverType = oid; }

  const QVariant& value() const { return m_value; }
  void setValue(const QVariant& v);
  bool isNull() const;
  bool bound() const { return m_bound; }
  void setBound(bool b) { m_bound = b; }
  // Value Null, type kept; the parameter stays bound.
  void clear();

  // Typed accessors: the setters set the data type too.
  QString asString() const;
  void setAsString(const QString& v) { setTyped(ftString, v); }
  int asInteger() const;
  void setAsInteger(int v) { setTyped(ftInteger, v); }
  qint64 asLargeInt() const;
  void setAsLargeInt(qint64 v) { setTyped(ftLargeint, v); }
  double asFloat() const;
  void setAsFloat(double v) { setTyped(ftFloat, v); }
  // A KvDecimal marked as a Currency: four places, exact (never through a double).
  KvDecimal asCurrency() const;
  void setAsCurrency(const KvDecimal& v);
  bool asBoolean() const;
  void setAsBoolean(bool v) { setTyped(ftBoolean, v); }
  QDate asDate() const;
  void setAsDate(const QDate& v) { setTyped(ftDate, v); }
  QTime asTime() const;
  void setAsTime(const QTime& v) { setTyped(ftTime, v); }
  QDateTime asDateTime() const;
  void setAsDateTime(const QDateTime& v) { setTyped(ftDateTime, v); }
  QByteArray asBytes() const;
  void setAsBlob(const QByteArray& v) { setTyped(ftBlob, v); }
  // The value as text (empty for Null); setting keeps the data type.
  QString text() const { return isNull() ? QString() : asString(); }
  void setText(const QString& v) { setValue(v); }

  // The type the server is told about: the data type, else one derived from the value.
  TFieldType effectiveType() const;
  // Server type id (0 = let the server infer) and whether the value goes binary.
  unsigned oid() const;
  bool isBinary() const;
  // The value as the server reads it (text or raw bytes); `null` set for NULL.
  QByteArray encode(bool* null) const;

 private:
  QByteArray encodeValue() const;
  void setTyped(TFieldType t, const QVariant& v) {
    m_dataType = t;
    setValue(v);
  }
  QString m_name;
  TFieldType m_dataType = ftUnknown;
  int m_size = 0;
  unsigned m_serverType = 0;
  QVariant m_value;  // invalid = unassigned
  bool m_bound = false;
};

class KvParams {
 public:
  int count() const { return static_cast<int>(m_items.size()); }
  KvParam& operator[](int i) { return *m_items.at(static_cast<size_t>(i)); }
  const KvParam& operator[](int i) const { return *m_items.at(static_cast<size_t>(i)); }
  KvParam* findParam(const QString& name) const;
  // The parameter or KvDbError naming it.
  KvParam& paramByName(const QString& name) const;
  KvParam& add(const QString& name);
  void clear() { m_items.clear(); }
  QStringList names() const;

  // Makes the list match `names` (in that order); parameters that stay keep
  // their type and value.
  void rebuild(const QStringList& names);
  // Values by position from index 0. With `requireAll`, fewer values than
  // parameters raise KvDbError (Usage) before anything runs; without it the rest
  // keep their values. Extra values are ignored.
  void assignValues(const QVariantList& values, bool requireAll);
  // Data types by position; 0 (ftUnknown) leaves a parameter's type as it is.
  void assignTypes(const QList<int>& types);

 private:
  std::vector<std::unique_ptr<KvParam>> m_items;
};
