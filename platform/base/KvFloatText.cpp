/*
 * Turns doubles and currency amounts into text and reads text back into floats, integers, currency
 * and booleans. Double output starts in kvFloatToDecimal, which yields sign, digits and a decimal
 * exponent; the text routines then place those digits, zeros and separators, while currency output
 * works on the raw integer. The parsers trim, scan character by character and refuse whatever is
 * left over. Try forms return false and leave the target untouched, and the raising forms wrap
 * them.
 */
#include "platform/base/KvDecimal.h"
#include "platform/base/KvError.h"
#include "platform/base/KvFloatDecimal.h"
#include "platform/base/KvFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

// Lets to_chars produce 17 digits, then cuts and rounds that digit string in place. 1234.5 comes
// back as digits 12345 with exponent 4, that is 0.12345 * 10^4. Zero, and a value that rounds to
// zero, comes back with no digits and no sign.
KvFloatDecimal kvFloatToDecimal(double value, int precision, int decimals) {
  KvFloatDecimal d;
  if (std::isnan(value)) {
    d.special = true;
    d.text = QStringLiteral("NAN");
    return d;
  }
  if (std::isinf(value)) {
    d.special = true;
    d.negative = value < 0;
    d.text = d.negative ? QStringLiteral("-INF") : QStringLiteral("INF");
    return d;
  }
  if (value == 0) return d;
  d.negative = value < 0;
  // 17 significant digits, d.dddddddddddddddde[+-]xx, correctly rounded by
  // the standard library (much faster than printf).
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 16);
  KvDigitString& digits = d.digits;
  const char* p = buf;
  for (; p < res.ptr && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits.buf[digits.n++] = *p;
  // Exponent: e[+-]dd[d]
  int exp = 0;
  bool expNeg = false;
  if (p < res.ptr) ++p;
  if (p < res.ptr && (*p == '+' || *p == '-')) expNeg = *p++ == '-';
  for (; p < res.ptr; ++p) exp = exp * 10 + (*p - '0');
  // The text has one digit before the point, the 0.ddd form has none, hence the extra one:
  // 1.2345e+03 gives 4.
  d.exponent = (expNeg ? -exp : exp) + 1;
  if (precision < 1) precision = 1;
  if (precision > 17) precision = 17;
  int keep = precision;
  // The digits to keep are those before the point plus the decimals: 1234.5 with 0 decimals keeps
  // 4, while 0.005 with 2 decimals keeps -2 + 2 = 0.
  if (decimals >= 0 && d.exponent + decimals < keep) keep = d.exponent + decimals;
  if (keep < 0) return KvFloatDecimal{};
  // Must be worked out before the cut below, since the deciding digit is the first one dropped.
  // With keep at 0, 0.005 still rounds up to 0.01.
  const bool roundUp = keep < digits.n && digits.buf[keep] >= '5';
  if (keep < digits.n) digits.n = keep;
  if (roundUp) {
    int i = keep - 1;
    for (; i >= 0; --i) {
      if (digits.buf[i] == '9') {
        digits.buf[i] = '0';
      } else {
        ++digits.buf[i];
        break;
      }
    }
    // Reached with 9.999 at 2 decimals: 999 becomes 1 and the exponent goes from 1 to 2, giving
    // 10. It also serves keep at 0, where the loop does not run.
    if (i < 0) {
      // All nines rolled over: 1 followed by zeros, one place up.
      digits.buf[0] = '1';
      digits.n = 1;
      ++d.exponent;
    }
  }
  while (digits.n > 0 && digits.buf[digits.n - 1] == '0') --digits.n;
  if (digits.n == 0) return KvFloatDecimal{};
  return d;
}

// Expects digits alone: a sign would count as a digit, so -123 would get a separator after the
// minus.
QString kvGroupThousands(const QString& intDigits, QChar separator) {
  QString out;
  const int n = intDigits.size();
  out.reserve(n + n / 3);
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out.append(separator);
    out.append(intDigits[i]);
  }
  return out;
}

namespace {

// Shared body of the fixed and number forms. Zeros are written where the 17 digits end, so the
// text has exactly the requested decimals, clamped to 0..18; specials and large values leave early
// with their own text.
QString fixedText(double value, int decimals, bool grouped, const KvFormatSettings& fs) {
  if (decimals < 0) decimals = 0;
  if (decimals > 18) decimals = 18;
  const KvFloatDecimal d = kvFloatToDecimal(value, 17, decimals);
  if (d.special) return d.text;
  // Delphi shows numbers of 1E18 and more in the general form.
  if (!d.isZero() && d.exponent > 18) return kvFloatToStr(value, fs);
  const int n = d.digits.size();
  const int intLen = d.isZero() || d.exponent <= 0 ? 1 : d.exponent;
  QString out;
  out.reserve(intLen + intLen / 3 + decimals + 4);
  if (d.negative && !d.isZero()) out.append(QLatin1Char('-'));
  for (int k = 0; k < intLen; ++k) {
    const bool fromValue = !d.isZero() && d.exponent > 0;
    out.append(fromValue && k < n ? QLatin1Char(d.digits[k]) : QLatin1Char('0'));
    const int fromRight = intLen - k - 1;
    if (grouped && fromRight > 0 && fromRight % 3 == 0) out.append(fs.thousandSeparator);
  }
  if (decimals > 0) {
    out.append(fs.decimalSeparator);
    // For 0.05 with 2 decimals the exponent is -1, so j = 0 gives index -1 and writes 0, and j = 1
    // gives index 0 and writes 5.
    for (int j = 0; j < decimals; ++j) {
      // Fraction digit j is digit index exponent + j of the value.
      const int idx = d.exponent + j;
      out.append(!d.isZero() && idx >= 0 && idx < n ? QLatin1Char(d.digits[idx]) : QLatin1Char('0'));
    }
  }
  return out;
}

bool isBlank(QChar c) { return c.isSpace() || c.unicode() < 32; }

// Returns a view into text, not a copy, so the string must outlive the result.
QStringView trimmed(const QString& text) {
  QStringView v(text);
  while (!v.isEmpty() && isBlank(v.front())) v = v.mid(1);
  while (!v.isEmpty() && isBlank(v.back())) v.chop(1);
  return v;
}

}  // namespace

QString kvFloatToStr(double value, const KvFormatSettings& fs) {
  // Fifteen digits hide binary noise: 0.1 + 0.2 comes out as 0.3, not 0.30000000000000004.
  const KvFloatDecimal d = kvFloatToDecimal(value, 15);
  if (d.special) return d.text;
  if (d.isZero()) return QStringLiteral("0");
  const int n = d.digits.size();
  QString out;
  out.reserve(n + 24);
  if (d.negative) out.append(QLatin1Char('-'));
  // The exponent is one above the scientific one. 123456789012345 has 15 and stays plain, 1E15 has
  // 16; 0.0001 has -3 and stays plain, 0.00001 has -4 and becomes 1E-5.
  if (d.exponent > 15 || d.exponent < -3) {
    out.append(QLatin1Char(d.digits[0]));
    if (n > 1) {
      out.append(fs.decimalSeparator);
      out.append(QLatin1StringView(d.digits.buf + 1, n - 1));
    }
    out.append(QLatin1Char('E'));
    out.append(QString::number(d.exponent - 1));
    return out;
  }
  if (d.exponent <= 0) {
    out.append(QLatin1Char('0'));
    out.append(fs.decimalSeparator);
    for (int i = d.exponent; i < 0; ++i) out.append(QLatin1Char('0'));
    out.append(QLatin1StringView(d.digits.buf, n));
    return out;
  }
  const int whole = std::min(n, d.exponent);
  out.append(QLatin1StringView(d.digits.buf, whole));
  for (int i = n; i < d.exponent; ++i) out.append(QLatin1Char('0'));
  if (n > d.exponent) {
    out.append(fs.decimalSeparator);
    out.append(QLatin1StringView(d.digits.buf + d.exponent, n - d.exponent));
  }
  return out;
}

QString kvFloatToStrFixed(double value, int decimals, const KvFormatSettings& fs) {
  return fixedText(value, decimals, false, fs);
}

QString kvFloatToStrNumber(double value, int decimals, const KvFormatSettings& fs) {
  return fixedText(value, decimals, true, fs);
}

QString kvCurrToStr(const KvDecimal& value, const KvFormatSettings& fs) {
  const std::int64_t raw = value.currencyRaw();
  const bool neg = raw < 0;
  // Magnitude as unsigned: the most negative raw value has no positive twin.
  const unsigned long long mag = neg ? 0ull - static_cast<unsigned long long>(raw) : static_cast<unsigned long long>(raw);
  QString out;
  if (neg) out.append(QLatin1Char('-'));
  out.append(QString::number(mag / 10000));
  unsigned frac = static_cast<unsigned>(mag % 10000);
  if (frac) {
    // Leading zeros carry place value: 5 ten-thousandths must read 0005 before the trailing zeros
    // go.
    QString f = QString::number(frac).rightJustified(4, QLatin1Char('0'));
    while (f.endsWith(QLatin1Char('0'))) f.chop(1);
    out.append(fs.decimalSeparator);
    out.append(f);
  }
  return out;
}

// Copies the text into a form strtod can read, checking the grammar on the way. One digit on
// either side of the point is enough, so 5. and .5 pass.
bool kvTryStrToFloat(const QString& text, double* value, const KvFormatSettings& fs) {
  const QStringView v = trimmed(text);
  if (v.isEmpty()) return false;
  // Build a C-locale form: the separator of the settings or '.', only once.
  QByteArray c;
  c.reserve(v.size());
  int i = 0;
  if (v[i] == QLatin1Char('+') || v[i] == QLatin1Char('-')) c.append(static_cast<char>(v[i++].unicode()));
  bool digits = false, point = false;
  for (; i < v.size(); ++i) {
    const QChar ch = v[i];
    if (ch.unicode() >= '0' && ch.unicode() <= '9') {
      digits = true;
      c.append(static_cast<char>(ch.unicode()));
    } else if ((ch == fs.decimalSeparator || ch == QLatin1Char('.')) && !point) {
      point = true;
      c.append('.');
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < v.size() && (v[i] == QLatin1Char('e') || v[i] == QLatin1Char('E'))) {
    c.append('e');
    ++i;
    if (i < v.size() && (v[i] == QLatin1Char('+') || v[i] == QLatin1Char('-'))) c.append(static_cast<char>(v[i++].unicode()));
    bool expDigits = false;
    for (; i < v.size() && v[i].unicode() >= '0' && v[i].unicode() <= '9'; ++i) {
      expDigits = true;
      c.append(static_cast<char>(v[i].unicode()));
    }
    if (!expDigits) return false;
  }
  if (i != v.size()) return false;
  char* end = nullptr;
  const double r = std::strtod(c.constData(), &end);
  // Overflow such as 1e999 yields infinity and is refused.
  if (end != c.constData() + c.size() || !std::isfinite(r)) return false;
  if (value) *value = r;
  return true;
}

double kvStrToFloat(const QString& text, const KvFormatSettings& fs) {
  double r = 0;
  if (!kvTryStrToFloat(text, &r, fs))
    throw EKvConvertError(QStringLiteral("'%1' nie jest prawidłową wartością zmiennoprzecinkową").arg(text));
  return r;
}

bool kvTryStrToInt64(const QString& text, qint64* value) {
  const QStringView v = trimmed(text);
  if (v.isEmpty()) return false;
  int i = 0;
  bool neg = false;
  if (v[i] == QLatin1Char('+') || v[i] == QLatin1Char('-')) neg = v[i++] == QLatin1Char('-');
  int base = 10;
  if (i < v.size() && v[i] == QLatin1Char('$')) {
    base = 16;
    ++i;
  } else if (i + 1 < v.size() && v[i] == QLatin1Char('0') && (v[i + 1] == QLatin1Char('x') || v[i + 1] == QLatin1Char('X'))) {
    base = 16;
    i += 2;
  }
  if (i >= v.size()) return false;
  unsigned long long acc = 0;
  // Decimal text may reach 2^63 - 1, or 2^63 after a minus so the lowest qint64 can be read;
  // hexadecimal may fill all 64 bits.
  const unsigned long long limit = base == 16 ? std::numeric_limits<unsigned long long>::max()
                                              : static_cast<unsigned long long>(std::numeric_limits<qint64>::max()) + (neg ? 1 : 0);
  for (; i < v.size(); ++i) {
    const char16_t ch = v[i].unicode();
    int dv;
    if (ch >= '0' && ch <= '9') dv = ch - '0';
    else if (base == 16 && ch >= 'a' && ch <= 'f') dv = ch - 'a' + 10;
    else if (base == 16 && ch >= 'A' && ch <= 'F') dv = ch - 'A' + 10;
    else return false;
    // Tested before multiplying, since afterwards the sum could already have wrapped. With limit
    // 9223372036854775807 and next digit 8, an acc of 922337203685477580 exceeds
    // 922337203685477579 and is refused; a next 7 passes.
    if (acc > (limit - dv) / base) return false;
    acc = acc * base + dv;
  }
  // Hexadecimal text is the bit pattern ("$FFFFFFFFFFFFFFFF" is -1).
  qint64 r = static_cast<qint64>(acc);
  // Negating in unsigned arithmetic also covers 2^63, which has no positive qint64.
  if (neg) r = static_cast<qint64>(0ull - acc);
  if (value) *value = r;
  return true;
}

qint64 kvStrToInt64(const QString& text) {
  qint64 r = 0;
  if (!kvTryStrToInt64(text, &r))
    throw EKvConvertError(QStringLiteral("'%1' nie jest prawidłową wartością całkowitą").arg(text));
  return r;
}

int kvStrToInt(const QString& text) {
  const qint64 r = kvStrToInt64(text);
  // $FFFFFFFF was read as 4294967295, so it fails here rather than becoming -1.
  if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
    throw EKvConvertError(QStringLiteral("'%1' nie jest prawidłową wartością całkowitą").arg(text));
  return static_cast<int>(r);
}

bool kvTryStrToCurr(const QString& text, KvDecimal* value, const KvFormatSettings& fs) {
  const QStringView v = trimmed(text);
  if (v.isEmpty()) return false;
  int i = 0;
  bool neg = false;
  if (v[i] == QLatin1Char('+') || v[i] == QLatin1Char('-')) neg = v[i++] == QLatin1Char('-');
  // Exact: integer digits, then up to four decimals, the fifth and later round.
  __int128 acc = 0;
  int decimals = -1;
  bool digits = false;
  int roundDigit = -1;
  bool beyondNonZero = false;
  for (; i < v.size(); ++i) {
    const QChar ch = v[i];
    if (ch.unicode() >= '0' && ch.unicode() <= '9') {
      digits = true;
      const int dv = ch.unicode() - '0';
      // Only the fifth decimal is kept as a digit; for the rest it matters only whether one is
      // non-zero, which breaks a tie.
      if (decimals >= 4) {
        if (roundDigit < 0) roundDigit = dv;
        else if (dv) beyondNonZero = true;
        continue;
      }
      acc = acc * 10 + dv;
      if (decimals >= 0) ++decimals;
      // Keeps long input from overflowing acc; the exact range is checked at the end, after
      // scaling.
      if (acc > static_cast<__int128>(std::numeric_limits<qint64>::max()) * 10) return false;
    } else if ((ch == fs.decimalSeparator || ch == QLatin1Char('.')) && decimals < 0) {
      decimals = 0;
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < v.size() && (v[i] == QLatin1Char('e') || v[i] == QLatin1Char('E'))) {
    // Exponent forms go through the float path.
    double d = 0;
    if (!kvTryStrToFloat(text, &d, fs)) return false;
    try {
      if (value) *value = KvDecimal::currencyFromDouble(d);
    } catch (const EKvError&) {
      return false;
    }
    return true;
  }
  if (i != v.size()) return false;
  if (decimals < 0) decimals = 0;
  // Brings acc to ten-thousandths: 12.5 arrives as 125 with one decimal and becomes 125000.
  for (; decimals < 4; ++decimals) acc *= 10;
  // An exact half goes to the even neighbour: 1.23445 gives 1.2344, 1.23455 gives 1.2346, and
  // 1.234451 is above half and gives 1.2345.
  if (roundDigit > 5 || (roundDigit == 5 && (beyondNonZero || (acc & 1)))) ++acc;
  if (neg) acc = -acc;
  if (acc > std::numeric_limits<qint64>::max() || acc < std::numeric_limits<qint64>::min()) return false;
  if (value) *value = KvDecimal::currency(static_cast<qint64>(acc));
  return true;
}

bool kvTryStrToBool(const QString& text, bool* value, const KvFormatSettings& fs) {
  const QString t = trimmed(text).toString();
  if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
    if (value) *value = true;
    return true;
  }
  if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
    if (value) *value = false;
    return true;
  }
  double d = 0;
  if (kvTryStrToFloat(t, &d, fs)) {
    if (value) *value = d != 0;
    return true;
  }
  return false;
}

qint64 kvRound(double value) {
  // The bound is 2^63 as a double; casting that or more to qint64 would be undefined. -2^63 is
  // refused too.
  if (!std::isfinite(value) || std::fabs(value) >= 9.2233720368547758e18)
    throw EKvConvertError(QStringLiteral("Nieprawidłowa operacja zmiennoprzecinkowa"));
  return static_cast<qint64>(std::nearbyint(value));  // default rounding mode: half to even
}

KvDecimal KvDecimal::currencyFromDouble(double v) {
  const double scaled = v * 10000.0;
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2233720368547758e18)
    throw EKvVariantError(QStringLiteral("Przekroczenie zakresu przy konwersji na typ Currency"));
  // Round the decimal form, not the binary product, so binary noise in the
  // sixth place cannot tip the fourth; the fourth place rounds half to even.
  const KvFloatDecimal d = kvFloatToDecimal(v, 17, 6);
  double exact = 0;
  if (!d.isZero()) {
    // Adding 4 to the exponent multiplies by 10000 in text: 1.00005 has digits 100005 and exponent
    // 1, so 0.100005e5 reads as exactly 10000.5, which rounds to the even 10000.
    QByteArray c = "0." + d.digits.toByteArray() + "e" + QByteArray::number(d.exponent + 4);
    exact = std::strtod(c.constData(), nullptr);
    if (d.negative) exact = -exact;
  }
  return currency(static_cast<std::int64_t>(std::nearbyint(exact)));
}
