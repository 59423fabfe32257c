#pragma once
// The rows a statement returned, kept as the server sent them; values are
// converted on access by the column's server type: Boolean, integers, floats,
// numeric exact (numeric(p,s) with p <= 18, s <= 4 and at most 14 integer
// digits as a KvDecimal marked Currency, any other as a plain KvDecimal,
// platform/base/KvDecimal.h; NaN and infinities as double; convert() alone
// always gives a plain KvDecimal), date, time, timestamp (local
// time; with time zone converted to local), bytea (bytes), the rest as text.
// A NULL value is Null (platform/base/KvVariant.h).

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

struct pg_result;

class KvResult {
 public:
  explicit KvResult(pg_result* result);  // takes ownership
  ~KvResult();
  KvResult(KvResult&&) noexcept;
  KvResult& operator=(KvResult&&) noexcept;

  int rowCount() const;
  int columnCount() const;
  QString columnName(int col) const;
  int columnIndex(const QString& name) const;  // case-insensitive, -1 when missing
  unsigned columnType(int col) const;          // server type id
  int columnModifier(int col) const;
  // Rows affected by INSERT/UPDATE/DELETE (or returned by SELECT).
  qint64 rowsAffected() const;

  bool isNull(int row, int col) const;
  QVariant value(int row, int col) const;
  QVariant value(int row, const QString& column) const;
  // The value as the server wrote it (UTF-8 text); empty for NULL.
  QString text(int row, int col) const;
  const char* rawText(int row, int col) const;

  pg_result* handle() const { return m_result; }

  // Converts one text value of the given server type.
  static QVariant convert(const char* text, int length, unsigned type);

 private:
  pg_result* m_result = nullptr;
};
