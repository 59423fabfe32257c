#pragma once
// Readers of the values libpq hands out as text, shared by the command
// layer's results and the row store's single-value and column-wise writers.

#include <QtCore/QDate>
#include <QtCore/QtGlobal>

#include <charconv>
#include <cstring>
#include <limits>

namespace kvstoreparse {

template <typename T>
inline bool parseInt(const char* text, int len, T* out) {
  const auto res = std::from_chars(text, text + len, *out);
  return res.ec == std::errc() && res.ptr == text + len;
}

inline int twoDigits(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

// An integer of the server's text ("-123"): digits summed by hand while they
// cannot overflow, the standard reader for longer ones.
template <typename T>
inline bool parseInteger(const char* text, int len, T* out) {
  const bool neg = len > 0 && text[0] == '-';
  const int from = neg ? 1 : 0;
  if (len - from < 1 || len - from > 18) return parseInt(text, len, out);
  qint64 v = 0;
  for (int i = from; i < len; ++i) {
    const unsigned d = static_cast<unsigned char>(text[i]) - '0';
    if (d > 9) return false;
    v = v * 10 + d;
  }
  if (neg) v = -v;
  if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
  *out = static_cast<T>(v);
  return true;
}

// "hh:mm:ss[.ffffff]" at p (at least 8 characters); milliseconds of the day.
inline qint64 parseTime(const char* p, int len) {
  qint64 ms = (twoDigits(p) * 3600LL + twoDigits(p + 3) * 60LL + twoDigits(p + 6)) * 1000;
  if (len > 9 && p[8] == '.') {
    int frac = 0, digits = 0;
    for (int i = 9; i < len && p[i] >= '0' && p[i] <= '9'; ++i) {
      if (digits < 3) {
        frac = frac * 10 + (p[i] - '0');
        ++digits;
      }
    }
    while (digits < 3) {
      frac *= 10;
      ++digits;
    }
    ms += frac;
  }
  return ms;
}

// The length of a month of the proleptic Gregorian calendar (m in 1..12).
inline int monthLength(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// The Julian day number of a date of the proleptic Gregorian calendar (as
// QDate counts), without a calendar object; false for no such date.
inline bool julianDay(int y, int m, int d, qint64* julian) {
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > monthLength(y, m)) return false;
  const qint64 yy = y - (m <= 2 ? 1 : 0);
  const qint64 era = yy / 400;  // years from 1 on: never negative
  const qint64 yoe = yy - era * 400;
  const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  *julian = era * 146097 + doe - 719468 + 2440588;  // days since 1970-01-01, then from Julian day 0
  return true;
}

// The four digits of a year at p.
inline bool parseYear(const char* p, int* year) {
  int y = 0;
  for (int i = 0; i < 4; ++i) {
    const unsigned d = static_cast<unsigned char>(p[i]) - '0';
    if (d > 9) return false;
    y = y * 10 + static_cast<int>(d);
  }
  *year = y;
  return true;
}

// "yyyy-mm-dd"; false for what the short form does not cover (BC, infinity, years > 9999).
inline bool parseDate(const char* p, int len, qint64* julian) {
  if (len < 10 || p[4] != '-' || p[7] != '-') return false;
  if (len > 10 && p[10] != ' ' && p[10] != 'T') return false;
  int y = 0;
  if (!parseYear(p, &y)) return false;
  if (len >= 13 && std::memcmp(p + len - 3, " BC", 3) == 0) return false;
  return julianDay(y, twoDigits(p + 5), twoDigits(p + 8), julian);
}

// "[-]digits[.digits]" with at most 18 significant digits: mantissa and
// scale (leading zeros are not counted; at most 100 places after the point).
inline bool parseScaled(const char* p, int len, qint64* mantissa, int* scale) {
  const char* q = p;
  const char* const end = p + len;
  bool neg = false;
  if (q < end && (*q == '-' || *q == '+')) neg = *q++ == '-';
  const char* const start = q;
  while (q < end && *q == '0') ++q;  // leading zeros
  bool any = q > start;
  qint64 m = 0;
  int digits = 0;
  for (; q < end; ++q) {
    const unsigned d = static_cast<unsigned char>(*q) - '0';
    if (d > 9) break;
    if (++digits > 18) return false;
    m = m * 10 + d;
  }
  any = any || digits > 0;
  int sc = 0;
  if (q < end && *q == '.') {
    const char* const point = ++q;
    if (m == 0)
      while (q < end && *q == '0') ++q;  // zeros before the first significant digit
    for (; q < end; ++q) {
      const unsigned d = static_cast<unsigned char>(*q) - '0';
      if (d > 9) break;
      if (++digits > 18) return false;
      m = m * 10 + d;
    }
    sc = static_cast<int>(q - point);
    any = any || sc > 0;
  }
  if (q != end || !any || sc > 100) return false;
  *mantissa = neg ? -m : m;
  *scale = sc;
  return true;
}

// parseDate with a memory of the last month read: the rows of a result often
// share their month (dates and timestamps in order), whose first day is then
// not counted again; the answer is parseDate's for every text.
class DateMemo {
 public:
  bool read(const char* p, int len, qint64* julian) {
    if (len < 10 || p[4] != '-' || p[7] != '-') return false;
    if (len > 10 && p[10] != ' ' && p[10] != 'T') return false;
    if (len >= 13 && std::memcmp(p + len - 3, " BC", 3) == 0) return false;
    if (!m_set || std::memcmp(p, m_key, 7) != 0) {
      int y = 0;
      const int m = twoDigits(p + 5);
      qint64 first = 0;
      if (!parseYear(p, &y) || !julianDay(y, m, 1, &first)) return false;  // no such month
      std::memcpy(m_key, p, 7);
      m_firstDay = first;
      m_days = monthLength(y, m);
      m_set = true;
    }
    const int d = twoDigits(p + 8);
    if (d < 1 || d > m_days) return false;
    *julian = m_firstDay + d - 1;
    return true;
  }

 private:
  char m_key[7] = {};
  qint64 m_firstDay = 0;
  int m_days = 0;
  bool m_set = false;
};

}  // namespace kvstoreparse
