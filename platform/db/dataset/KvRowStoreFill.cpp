// Column-wise fill of the row store from a libpq result: the kind of the
// column is settled once, then each value goes straight into its cell.

#include "platform/base/KvError.h"
#include "platform/db/dataset/KvRowStore.h"
#include "platform/db/conn/KvServerText.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QDateTime>
#include <QtCore/QStringDecoder>
#include <QtCore/QtEndian>

#include <libpq-fe.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace kvstoreparse;

namespace {

// Server type ids of the values read in the binary format.
enum : unsigned {
  kBool = 16, kBytea = 17, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26,
  kFloat4 = 700, kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTime = 1083,
  kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700,
};

// The binary format counts days and microseconds from 2000-01-01.
constexpr qint64 kJulian2000 = 2451545;
constexpr qint64 kUnixMsAt2000 = 946684800000LL;
// Dates the store keeps: years 1 to 9999 (as the text reader).
constexpr qint64 kFirstJulian = 1721426;  // 0001-01-01
constexpr qint64 kLastJulian = 5373484;   // 9999-12-31

template <typename T>
T be(const char* p) {
  return qFromBigEndian<T>(p);
}

qint64 floorDiv(qint64 a, qint64 b) {
  qint64 q = a / b;
  if (a % b != 0 && (a < 0) != (b < 0)) --q;
  return q;
}

// A binary integer of the width its type has.
bool binaryInt(unsigned type, const char* p, int len, qint64* out) {
  switch (type) {
    case kInt2: if (len != 2) return false; *out = be<qint16>(p); return true;
    case kInt4: if (len != 4) return false; *out = be<qint32>(p); return true;
    case kOid: if (len != 4) return false; *out = be<quint32>(p); return true;
    case kInt8: if (len != 8) return false; *out = be<qint64>(p); return true;
    default: return false;
  }
}

// A binary float as the double the text format gives: a real's shortest text
// read back as a double (0.1, not 0.100000001490116).
bool binaryFloat(unsigned type, const char* p, int len, double* out) {
  if (type == kFloat8) {
    if (len != 8) return false;
    *out = std::bit_cast<double>(be<quint64>(p));
    return true;
  }
  if (len != 4) return false;
  const float f = std::bit_cast<float>(be<quint32>(p));
  char buf[32];
  const auto written = std::to_chars(buf, buf + sizeof buf, f);
  return std::from_chars(buf, written.ptr, *out).ec == std::errc();
}

// A binary numeric as the server writes it as text ("-12.50"); false for NaN
// and the infinities. `out` is reused from value to value.
bool numericText(const char* p, int len, std::string& out) {
  if (len < 8) return false;
  const int groups = be<qint16>(p);
  const int weight = be<qint16>(p + 2);
  const unsigned sign = be<quint16>(p + 4);
  const int dscale = be<quint16>(p + 6);
  if ((sign != 0 && sign != 0x4000) || groups < 0 || len < 8 + 2 * groups) return false;
  // Base-10000 groups; group i counts 10000^(weight - i).
  const auto group = [&](int i) { return i >= 0 && i < groups ? static_cast<int>(be<qint16>(p + 8 + 2 * i)) : 0; };
  const auto four = [](int g, char* d) {
    d[0] = static_cast<char>('0' + g / 1000);
    d[1] = static_cast<char>('0' + g / 100 % 10);
    d[2] = static_cast<char>('0' + g / 10 % 10);
    d[3] = static_cast<char>('0' + g % 10);
  };
  out.clear();
  if (sign == 0x4000) out.push_back('-');
  if (weight < 0) out.push_back('0');
  char d[4];
  for (int i = 0; i <= weight; ++i) {
    four(group(i), d);
    int from = 0;
    if (i == 0)
      while (from < 3 && d[from] == '0') ++from;
    out.append(d + from, static_cast<size_t>(4 - from));
  }
  if (dscale > 0) {
    out.push_back('.');
    for (int i = weight + 1, left = dscale; left > 0; ++i) {
      four(group(i), d);
      const int take = std::min(left, 4);
      out.append(d, static_cast<size_t>(take));
      left -= take;
    }
  }
  return true;
}

// Widens plain ASCII to UTF-16 at `out` (room for `len` units); false, with
// `out` partly written, at the first byte that is not ASCII.
bool widenAscii(const char* t, size_t len, char16_t* out) {
  size_t i = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= len; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
    if (_mm_movemask_epi8(v) != 0) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
  }
#endif
  for (; i < len; ++i) {
    const auto ch = static_cast<unsigned char>(t[i]);
    if (ch >= 0x80) return false;
    out[i] = ch;
  }
  return true;
}

}  // namespace

template <typename Put>
void KvRowStore::eachValue(Column& c, size_t from, const pg_result* res, int srcCol, int srcFirst, int count, Put&& put) {
  for (int i = 0; i < count; ++i) {
    const size_t r = from + static_cast<size_t>(i);
    const int row = srcFirst + i;
    const int len = PQgetlength(res, row, srcCol);
    if (len == 0 && PQgetisnull(res, row, srcCol)) clearCell(c, r);  // a Null has no length
    else c.nulls[r] = put(r, PQgetvalue(res, row, srcCol), len) ? 0 : 1;
  }
}

void KvRowStore::setTextRoom(Column& c, size_t capacity) {
  Cells<char16_t> next;
  next.reserve(std::max(capacity, c.text.size()));
  next.resize(c.text.size());  // not filled: the copy below writes every unit
  if (!c.text.empty()) std::memcpy(next.data(), c.text.data(), c.text.size() * sizeof(char16_t));
  c.text.swap(next);
}

void KvRowStore::reserveText(int col, qsizetype units) {
  Column& c = ownCell(col);
  if (c.kind != KvStoreKind::String) return;
  const size_t needed = c.text.size() + static_cast<size_t>(units);
  // Batch after batch the buffer grows geometrically (no copy per batch); the first is exact.
  if (needed > c.text.capacity()) setTextRoom(c, std::max<size_t>(needed, c.text.capacity() * 3 / 2));
}

void KvRowStore::fitText(int col) {
  Column& c = ownCell(col);
  if (c.kind == KvStoreKind::String && c.text.capacity() - c.text.size() > c.text.size() / 8 + 1024)
    setTextRoom(c, c.text.size());
}

bool KvRowStore::readsBinary(KvStoreKind kind, unsigned type) {
  switch (kind) {
    case KvStoreKind::Integer: return type == kInt2 || type == kInt4 || type == kInt8 || type == kOid;
    case KvStoreKind::Boolean: return type == kBool;
    case KvStoreKind::Float: return type == kFloat4 || type == kFloat8;
    case KvStoreKind::Bcd: return type == kNumeric;
    case KvStoreKind::Date: return type == kDate;
    case KvStoreKind::Time: return type == kTime;
    case KvStoreKind::DateTime: return type == kTimestamp || type == kTimestampTz;
    case KvStoreKind::String: return type == kText || type == kVarchar || type == kBpchar || type == kName;
    case KvStoreKind::Bytes: return type == kBytea;
    default: return false;
  }
}

void KvRowStore::fillColumn(int col, int first, const pg_result* res, int srcCol, int srcFirst, int count) {
  Column& c = ownCell(col);
  const auto from = static_cast<size_t>(first);
  if (from + static_cast<size_t>(std::max(count, 0)) > c.nulls.size() || srcFirst < 0 ||
      srcFirst + count > PQntuples(res))
    throw EKvError(QStringLiteral("Wiersze spoza zbioru danych"));
  // Texts read alike in both formats: the server's UTF-8.
  if (c.kind == KvStoreKind::String) fillText(c, from, res, srcCol, srcFirst, count);
  else if (PQfformat(res, srcCol) == 1) fillBinary(c, from, res, srcCol, srcFirst, count);
  else {
    const unsigned type = PQftype(res, srcCol);
    const auto each = [&](auto&& put) { eachValue(c, from, res, srcCol, srcFirst, count, put); };
    switch (c.kind) {
      case KvStoreKind::Integer: each([&](size_t r, const char* t, int l) { return parseInteger(t, l, &c.ints[r]); }); break;
      case KvStoreKind::Boolean:
        each([&](size_t r, const char* t, int l) {
          c.ints[r] = (l > 0 && (t[0] == 't' || t[0] == 'T')) ? 1 : 0;
          return true;
        });
        break;
      case KvStoreKind::Float:
        each([&](size_t r, const char* t, int l) {
          const auto got = std::from_chars(t, t + l, c.floats[r]);
          return got.ec == std::errc() && got.ptr == t + l;
        });
        break;
      case KvStoreKind::Bcd: each([&](size_t r, const char* t, int l) { return setBcdText(c, r, t, l); }); break;
      case KvStoreKind::Date: {
        DateMemo dates;
        each([&](size_t r, const char* t, int l) { return dates.read(t, l, &c.ints[r]); });
        break;
      }
      case KvStoreKind::DateTime:
        if (type == kTimestamp) {
          DateMemo dates;  // rows near each other often share their day
          each([&](size_t r, const char* t, int l) {
            qint64 day = 0;
            if (l < 19 || !dates.read(t, l, &day)) return false;
            c.ints[r] = day * msecsPerDay + parseTime(t + 11, l - 11);
            return true;
          });
          break;
        }
        [[fallthrough]];
      default:
        // Time, money, bytes and variants: the single-value reader.
        each([&](size_t r, const char* t, int l) {
          setCellFromText(c, r, t, l, type);
          return c.nulls[r] == 0;
        });
        break;
    }
  }
}

void KvRowStore::fillText(Column& c, size_t from, const pg_result* res, int srcCol, int srcFirst, int count) {
  // The buffer is used up to its capacity (not zero-filled) and cut back to
  // what the values took: a caller that reserved the column's whole text
  // (reserveText) gets no copy of it. A UTF-8 byte makes at most one UTF-16 unit.
  size_t pos = c.text.size();
  c.text.resize(c.text.capacity());
  // Each value decoded on its own, a leading byte-order mark kept as a character.
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  eachValue(c, from, res, srcCol, srcFirst, count, [&](size_t r, const char* t, int l) {
    const auto len = static_cast<size_t>(l);
    if (c.text.size() < pos + len) {
      c.text.resize(pos);
      setTextRoom(c, std::max(pos + len, c.text.capacity() * 3 / 2));
      c.text.resize(c.text.capacity());
    }
    char16_t* at = c.text.data() + pos;
    auto units = static_cast<std::uint32_t>(len);
    if (!widenAscii(t, len, at)) {
      auto* q = reinterpret_cast<QChar*>(at);
      units = static_cast<std::uint32_t>(utf8.appendToBuffer(q, QByteArrayView(t, l)) - q);
    }
    c.textGarbage += c.textLen[r];
    c.textPos[r] = static_cast<std::uint32_t>(pos);
    c.textLen[r] = units;
    pos += units;
    return true;
  });
  c.text.resize(pos);
  // Rows written again (a refreshed record) leave their old texts behind.
  if (c.textGarbage > 65536 && c.textGarbage > c.text.size() / 2) compactText(c);
}

void KvRowStore::fillBinary(Column& c, size_t from, const pg_result* res, int srcCol, int srcFirst, int count) {
  const unsigned type = PQftype(res, srcCol);
  if (!readsBinary(c.kind, type))
    throw EKvError(QStringLiteral("Nieobsługiwany binarny format wartości typu %1").arg(type));
  const auto each = [&](auto&& put) { eachValue(c, from, res, srcCol, srcFirst, count, put); };
  switch (c.kind) {
    case KvStoreKind::Integer: each([&](size_t r, const char* p, int l) { return binaryInt(type, p, l, &c.ints[r]); }); break;
    case KvStoreKind::Boolean:
      each([&](size_t r, const char* p, int l) {
        c.ints[r] = p[0] != 0 ? 1 : 0;
        return l == 1;
      });
      break;
    case KvStoreKind::Float: each([&](size_t r, const char* p, int l) { return binaryFloat(type, p, l, &c.floats[r]); }); break;
    case KvStoreKind::Bcd: {
      std::string text;
      each([&](size_t r, const char* p, int l) {
        return numericText(p, l, text) && setBcdText(c, r, text.data(), static_cast<int>(text.size()));
      });
      break;
    }
    case KvStoreKind::Date:
      each([&](size_t r, const char* p, int l) {
        if (l != 4) return false;
        const qint64 day = be<qint32>(p) + kJulian2000;  // the infinities fall outside the range
        c.ints[r] = day;
        return day >= kFirstJulian && day <= kLastJulian;
      });
      break;
    case KvStoreKind::Time:
      each([&](size_t r, const char* p, int l) {
        if (l != 8) return false;
        c.ints[r] = be<qint64>(p) / 1000;
        return true;
      });
      break;
    case KvStoreKind::DateTime:
      each([&](size_t r, const char* p, int l) {
        if (l != 8) return false;
        const qint64 us = be<qint64>(p);
        if (us == std::numeric_limits<qint64>::min() || us == std::numeric_limits<qint64>::max()) return false;
        const qint64 ms = floorDiv(us, 1000);
        if (type == kTimestamp) {
          c.ints[r] = kJulian2000 * msecsPerDay + ms;  // a wall time
        } else {
          // An instant: the wall time of the local zone.
          c.ints[r] = toStoredDateTime(QDateTime::fromMSecsSinceEpoch(ms + kUnixMsAt2000));
        }
        const qint64 day = floorDiv(c.ints[r], msecsPerDay);
        return day >= kFirstJulian && day <= kLastJulian;
      });
      break;
    case KvStoreKind::Bytes:
      each([&](size_t r, const char* p, int l) {
        c.bytes[r] = QByteArray(p, l);
        return true;
      });
      break;
    default: break;  // readsBinary said no above
  }
}
