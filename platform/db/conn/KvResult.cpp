/*
 * Owns a libpq result and turns its text cells into QVariants on access. value() settles NULL
 * first, then hands the text, its length and the column's type id to convert(), which picks a
 * reader by that id and falls back to plain text for other types and for dates and times Qt cannot
 * hold. The row, column and affected-row counts accept an empty handle and give 0; the other
 * accessors pass it to libpq as it is.
 */
#include "platform/db/conn/KvResult.h"

#include "platform/base/KvDecimal.h"
#include "platform/base/KvLocalDateTime.h"

#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvColumnInfo.h"
#include "platform/db/conn/KvServerText.h"

#include <libpq-fe.h>

#include <QtCore/QDateTime>

#include <charconv>
#include <climits>
#include <mutex>
#include <cstdlib>
#include <cstring>

namespace {

int digits(const char* p, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
  return v;
}

bool isDigits(const char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}

// "HH:MM:SS[.ffffff]" at p; sets `used` to the characters read.
QTime parseTime(const char* p, int len, int* used) {
  if (len < 8 || !isDigits(p, 2) || !isDigits(p + 3, 2) || !isDigits(p + 6, 2)) return {};
  int ms = 0, i = 8;
  if (i < len && p[i] == '.') {
    ++i;
    // The first fraction digit is worth 100 ms, the next 10, then 1; after that scale is 0, so
    // further digits are read but add nothing: ".123456" gives 123, without rounding.
    int scale = 100;
    while (i < len && p[i] >= '0' && p[i] <= '9') {
      ms += (p[i] - '0') * scale;
      scale /= 10;
      ++i;
    }
  }
  *used = i;
  // An hour of 24 passes the digit checks but makes an invalid QTime, which convert() answers with
  // the server's text.
  return QTime(digits(p, 2), digits(p + 3, 2), digits(p + 6, 2), ms);
}

// "yyyy-mm-dd[ ...]" as the datasets read it: invalid for what no QDate of
// ours shows as sent (before Christ, infinity, years past 9999).
QDate parseDate(const char* p, int len) {
  qint64 julian = 0;
  return kvstoreparse::parseDate(p, len, &julian) ? QDate::fromJulianDay(julian) : QDate();
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Handles both output forms of the server: hex, where "\x4142" becomes the two bytes "AB", and the
// escape form, which libpq decodes.
QByteArray unescapeBytea(const char* text, int len) {
  if (len >= 2 && text[0] == '\\' && text[1] == 'x') {
    QByteArray out((len - 2) / 2, Qt::Uninitialized);
    char* o = out.data();
    for (int i = 2; i + 1 < len; i += 2) *o++ = static_cast<char>((hexValue(text[i]) << 4) | hexValue(text[i + 1]));
    return out;
  }
  size_t n = 0;
  // The buffer is allocated by libpq, so its bytes are copied into the QByteArray before PQfreemem
  // releases it; n carries the length because the data may hold zero bytes.
  unsigned char* u = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &n);
  QByteArray out(reinterpret_cast<const char*>(u), static_cast<qsizetype>(n));
  PQfreemem(u);
  return out;
}

}  // namespace

KvResult::KvResult(pg_result* result) : m_result(result) {}
KvResult::~KvResult() {
  if (m_result) PQclear(m_result);
}
// The source is left without a handle, so its destructor clears nothing and the result is not
// freed twice.
KvResult::KvResult(KvResult&& o) noexcept : m_result(o.m_result) { o.m_result = nullptr; }
KvResult& KvResult::operator=(KvResult&& o) noexcept {
  if (this != &o) {
    if (m_result) PQclear(m_result);
    m_result = o.m_result;
    o.m_result = nullptr;
  }
  return *this;
}

int KvResult::rowCount() const { return m_result ? PQntuples(m_result) : 0; }
int KvResult::columnCount() const { return m_result ? PQnfields(m_result) : 0; }
QString KvResult::columnName(int col) const { return QString::fromUtf8(PQfname(m_result, col)); }
// With two columns of the same name the lower index wins. Names are decoded afresh on each call,
// so a loop over many rows does better to look the index up once.
int KvResult::columnIndex(const QString& name) const {
  for (int i = 0; i < columnCount(); ++i)
    if (columnName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}
unsigned KvResult::columnType(int col) const { return PQftype(m_result, col); }
int KvResult::columnModifier(int col) const { return PQfmod(m_result, col); }
qint64 KvResult::rowsAffected() const {
  // libpq gives the count as text, and an empty one for commands that have no count; that reads as
  // 0.
  const char* n = m_result ? PQcmdTuples(m_result) : "";
  return *n ? std::strtoll(n, nullptr, 10) : 0;
}
bool KvResult::isNull(int row, int col) const { return PQgetisnull(m_result, row, col) != 0; }
const char* KvResult::rawText(int row, int col) const { return PQgetvalue(m_result, row, col); }
QString KvResult::text(int row, int col) const {
  return QString::fromUtf8(PQgetvalue(m_result, row, col), PQgetlength(m_result, row, col));
}

QVariant KvResult::value(int row, int col) const {
  // libpq gives an empty string for NULL, so the flag has to be asked before converting: an
  // integer column would otherwise show 0.
  if (PQgetisnull(m_result, row, col)) return kvNull();
  QVariant v = convert(PQgetvalue(m_result, row, col), PQgetlength(m_result, row, col), PQftype(m_result, col));
  // a small numeric fits a currency exactly, which every variant rule and
  // script handles as a number
  if (PQftype(m_result, col) == 1700 && v.metaType() == QMetaType::fromType<KvDecimal>() &&
      KvPgTypes::isCurrencyNumeric(PQfmod(m_result, col)))
    return QVariant::fromValue(v.value<KvDecimal>().toCurrency());
  return v;
}

QVariant KvResult::value(int row, const QString& column) const {
  const int col = columnIndex(column);
  return col < 0 ? QVariant() : value(row, col);
}

QVariant KvResult::convert(const char* text, int length, unsigned type) {
  switch (type) {
    case 16: return QVariant(text[0] == 't');
    // from_chars: independent of the process's C locale (a Polish LC_NUMERIC
    // would make strtod stop at the decimal point).
    case 21:
    case 23: {
      int v = 0;
      std::from_chars(text, text + length, v);
      return QVariant(v);
    }
    case 20:
    case 26:
    case 28: {
      qlonglong v = 0;
      std::from_chars(text, text + length, v);
      return QVariant(v);
    }
    case 1700:
      // numeric keeps every digit the server sent; NaN and the infinities have
      // no exact decimal and read as doubles
      if (const auto d = KvDecimal::fromString(QString::fromLatin1(text, length))) return QVariant::fromValue(*d);
      [[fallthrough]];
    case 700:
    case 701: {
      double v = 0;
      // The names below are compared with strcmp, which ignores length, so text must end in a zero
      // byte, as the values of libpq do.
      if (std::from_chars(text, text + length, v).ec != std::errc()) {
        if (std::strcmp(text, "NaN") == 0) return QVariant(qQNaN());
        if (std::strcmp(text, "Infinity") == 0) return QVariant(qInf());
        if (std::strcmp(text, "-Infinity") == 0) return QVariant(-qInf());
      }
      return QVariant(v);
    }
    case 1082: {
      const QDate d = parseDate(text, length);
      return d.isValid() ? QVariant(d) : QVariant(QString::fromUtf8(text, length));
    }
    case 1083: {
      int used = 0;
      const QTime t = parseTime(text, length, &used);
      return t.isValid() ? QVariant(t) : QVariant(QString::fromUtf8(text, length));
    }
    case 1114:
    case 1184: {
      const QDate d = parseDate(text, length);
      int used = 0;
      const QTime t = length > 11 ? parseTime(text + 11, length - 11, &used) : QTime();
      if (!d.isValid() || !t.isValid()) return QVariant(QString::fromUtf8(text, length));  // infinity, BC, ...
      if (type == 1114) {
        // Local time (platform/base/KvProcessStart.h), as a dataset reads it; a
        // wall time the local zone skips (a daylight-saving gap) keeps its date and time.
        constexpr qint64 kUnixEpochJulianDay = 2440588, kMsPerDay = 86400000;
        // 1970-01-02 00:00:01 is one day after the epoch plus 1000 ms: 86401000.
        return QVariant(kvLocalDateTime((d.toJulianDay() - kUnixEpochJulianDay) * kMsPerDay + t.msecsSinceStartOfDay()));
      }
      // "+HH[:MM[:SS]]" after the time: the session's offset.
      const char* z = text + 11 + used;
      // For "2024-03-05 14:07:09.25+05:30" (28 characters) used is 11, so z points at the sign and
      // zl is 6; the offset becomes 5 * 3600 + 30 * 60 = 19800 seconds.
      const int zl = length - 11 - used;
      int offset = 0;
      if (zl >= 3 && (z[0] == '+' || z[0] == '-')) {
        offset = digits(z + 1, 2) * 3600;
        if (zl >= 6 && z[3] == ':') offset += digits(z + 4, 2) * 60;
        if (zl >= 9 && z[6] == ':') offset += digits(z + 7, 2);
        // The sign is applied after the sum so that it covers minutes and seconds too: "-03:30" is
        // -12600.
        if (z[0] == '-') offset = -offset;
      }
      return QVariant(QDateTime(d, t, Qt::OffsetFromUTC, offset).toLocalTime());
    }
    case 17: return QVariant(unescapeBytea(text, length));
    default: return QVariant(QString::fromUtf8(text, length));
  }
}
