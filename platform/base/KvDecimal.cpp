/*
 * Stores a decimal as a 128-bit mantissa with a scale, or as shared, reference-counted text when
 * parsing finds too many digits. BigFlag decides how m_lo is read, so code must test isBig()
 * before it uses mantissa(). Addition, subtraction, multiplication and division work on mantissas
 * only: a text operand must fit once its trailing zeros are gone, or EKvDecimalOverflow is thrown.
 * Their results pass through makeResult, which limits the scale and sets TrimFlag, and the zeros
 * are then hidden when the value is written. Comparison, rounding and truncation to an integer
 * also handle text values digit by digit.
 */
#include "platform/base/KvDecimal.h"

#include <QtCore/QLocale>
#include <QtCore/QVarLengthArray>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

using i128 = __int128;
using u128 = unsigned __int128;

EKvDecimalOverflow::EKvDecimalOverflow() : EKvVariantError(QStringLiteral("przekroczony zakres wartości dziesiętnej")) {}

// The text of a value too long for the mantissa, shared by its copies.
struct KvDecimal::Big {
  // Starts at 1 for the value that makeBig returns.
  std::atomic<int> ref{1};
  QString text;  // canonical: "-123.4500", no leading zeros, "0" before a bare fraction
};

namespace {

constexpr int MaxPow10 = 38;  // 10^38 < 2^127

constexpr std::array<i128, MaxPow10 + 1> kPow10 = [] {
  std::array<i128, MaxPow10 + 1> t{};
  t[0] = 1;
  for (int i = 1; i <= MaxPow10; ++i) t[i] = t[i - 1] * 10;
  return t;
}();

// 10^n for 0 <= n <= MaxPow10.
i128 pow10(int n) { return kPow10[static_cast<size_t>(n)]; }

// m * 10^n, nullopt on overflow.
std::optional<i128> scaleUp(i128 m, int n) {
  // Zero is answered first because it fits at any scale, even where n is beyond the table.
  if (m == 0 || n == 0) return m;
  // For a nonzero m the factor 10^39 alone already exceeds the type; this also keeps the table
  // index in range.
  if (n > MaxPow10) return std::nullopt;
  i128 r;
  if (__builtin_mul_overflow(m, pow10(n), &r)) return std::nullopt;
  return r;
}

// Zeros at the end of the fraction of mantissa m with s places.
int trailingZeros(i128 m, int s) {
  if (m == 0) return s;
  int n = 0;
  // The n < s limit protects zeros of the integer part: 12500 with 3 places (12.500) gives 2, but
  // 100 with 1 place (10.0) gives only 1.
  while (n < s && m % 10 == 0) {
    m /= 10;
    ++n;
  }
  return n;
}

// (ma, sa) + sign * (mb, sb) at the larger scale; false when it does not fit.
bool addAligned(i128 ma, int sa, i128 mb, int sb, int sign, i128& r, int& scale) {
  // 1.5 + 2.25 is (15, 1) and (225, 2): the first becomes 150 at scale 2 and the sum is 375, or
  // 3.75.
  scale = std::max(sa, sb);
  if (sa != sb) {
    const auto x = scaleUp(ma, scale - sa), y = scaleUp(mb, scale - sb);
    if (!x || !y) return false;
    ma = *x;
    mb = *y;
  }
  return sign > 0 ? !__builtin_add_overflow(ma, mb, &r) : !__builtin_sub_overflow(ma, mb, &r);
}

// Division rounding half away from zero.
i128 divRound(i128 num, i128 den) {
  constexpr i128 minMantissa = static_cast<i128>(static_cast<u128>(1) << 127);
  // The quotient would be 2^127, one more than the type can hold, and the division itself would be
  // undefined.
  if (den == -1 && num == minMantissa) throw EKvDecimalOverflow();
  i128 q = num / den;
  const i128 r = num % den;
  if (r != 0) {
    const i128 ar = r < 0 ? -r : r;
    const i128 ad = den < 0 ? -den : den;
    // Same test as 2 * ar >= ad, without the doubling that could overflow. The direction comes
    // from the operands, since q may be 0 and have no sign: -7 / 2 gives q = -3, ar = 1, ad = 2
    // and ends as -4, and -1 / 2 goes from 0 to -1.
    if (ar >= ad - ar) q += ((num < 0) != (den < 0)) ? -1 : 1;
  }
  return q;
}

// Canonical text split into sign, integer digits and fraction digits.
struct Parts {
  bool negative = false;
  QString intDigits;
  QString fracDigits;
};

Parts split(const QString& t) {
  Parts p;
  int i = 0;
  if (t.startsWith(QLatin1Char('-'))) {
    p.negative = true;
    i = 1;
  }
  const qsizetype dot = t.indexOf(QLatin1Char('.'), i);
  p.intDigits = dot < 0 ? t.mid(i) : t.mid(i, dot - i);
  p.fracDigits = dot < 0 ? QString() : t.mid(dot + 1);
  while (p.intDigits.size() > 1 && p.intDigits.front() == QLatin1Char('0')) p.intDigits.remove(0, 1);
  return p;
}

// True for an empty string, so a number without a fraction counts as having a zero one.
bool allZero(const QString& s) {
  for (QChar c : s)
    if (c != QLatin1Char('0')) return false;
  return true;
}

int compareAbs(const Parts& a, const Parts& b) {
  // split has removed leading zeros, so more digits mean a larger number; at equal length the text
  // order below is the numeric order.
  if (a.intDigits.size() != b.intDigits.size()) return a.intDigits.size() < b.intDigits.size() ? -1 : 1;
  if (int c = a.intDigits.compare(b.intDigits); c != 0) return c < 0 ? -1 : 1;
  const qsizetype n = std::max(a.fracDigits.size(), b.fracDigits.size());
  // The shorter fraction is read as if padded with zeros, which makes 1.5 and 1.50 equal.
  for (qsizetype i = 0; i < n; ++i) {
    const QChar x = i < a.fracDigits.size() ? a.fracDigits[i] : QLatin1Char('0');
    const QChar y = i < b.fracDigits.size() ? b.fracDigits[i] : QLatin1Char('0');
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

QString joinParts(bool negative, const QString& intDigits, const QString& fracDigits) {
  QString t;
  t.reserve(intDigits.size() + fracDigits.size() + 2);
  if (negative) t.append(QLatin1Char('-'));
  t.append(intDigits.isEmpty() ? QStringLiteral("0") : intDigits);
  if (!fracDigits.isEmpty()) t.append(QLatin1Char('.')).append(fracDigits);
  return t;
}

// Rounds canonical text to `places` digits after the point, half away from zero.
QString roundText(const QString& text, int places) {
  const Parts p = split(text);
  if (p.fracDigits.size() <= places)
    return joinParts(p.negative, p.intDigits, p.fracDigits.leftJustified(places, QLatin1Char('0')));
  // The first dropped digit settles it alone, because the digits are a magnitude and halves go
  // away from zero.
  const bool up = p.fracDigits[places] >= QLatin1Char('5');
  QString digits = p.intDigits + p.fracDigits.left(places);
  if (up) {
    // Carries through the nines. Rounding 9.99 to one place starts from "99", turns it into "00"
    // and gets a leading 1, so "100" splits into 10.0.
    qsizetype i = digits.size() - 1;
    for (; i >= 0; --i) {
      if (digits[i] == QLatin1Char('9')) {
        digits[i] = QLatin1Char('0');
      } else {
        digits[i] = QChar(digits[i].unicode() + 1);
        break;
      }
    }
    if (i < 0) digits.prepend(QLatin1Char('1'));
  }
  // Measured after the carry, so an extra leading digit goes to the integer part.
  const qsizetype intLen = digits.size() - places;
  return joinParts(p.negative, digits.left(intLen), digits.mid(intLen));
}

// A big operand that still has no mantissa after dropping its zeros is out of range.
KvDecimal operand(const KvDecimal& v) {
  if (!v.isBig()) return v;
  KvDecimal n = v.normalized();
  if (n.isBig()) throw EKvDecimalOverflow();
  return n;
}

}  // namespace

KvDecimal::KvDecimal(const KvDecimal& other) : m_lo(other.m_lo), m_hi(other.m_hi), m_scale(other.m_scale), m_flags(other.m_flags) {
  // The count can be raised without ordering because the source already holds a reference and
  // keeps the text alive.
  if (m_flags & BigFlag) reinterpret_cast<Big*>(m_lo)->ref.fetch_add(1, std::memory_order_relaxed);
}

KvDecimal::KvDecimal(KvDecimal&& other) noexcept
    : m_lo(other.m_lo), m_hi(other.m_hi), m_scale(other.m_scale), m_flags(other.m_flags) {
  // Without clearing the flag both objects would release the same text; the source is left as
  // zero.
  other.m_flags = 0;
  other.m_lo = 0;
  other.m_hi = 0;
}

KvDecimal& KvDecimal::operator=(const KvDecimal& other) {
  if (this != &other) {
    // The copy takes its own reference before the old text is released, so the text survives even
    // when both sides share it.
    KvDecimal copy(other);
    *this = std::move(copy);
  }
  return *this;
}

KvDecimal& KvDecimal::operator=(KvDecimal&& other) noexcept {
  if (this != &other) {
    // Must come before m_lo is overwritten, as m_lo is this object's only pointer to the text.
    if (m_flags & BigFlag) releaseBig();
    m_lo = other.m_lo;
    m_hi = other.m_hi;
    m_scale = other.m_scale;
    m_flags = other.m_flags;
    other.m_flags = 0;
    other.m_lo = 0;
    other.m_hi = 0;
  }
  return *this;
}

void KvDecimal::releaseBig() {
  Big* big = reinterpret_cast<Big*>(m_lo);
  // fetch_sub returns the count before the decrement, so 1 means this was the last owner. The
  // acquire-release order makes the other owners' use of the text finish before the delete.
  if (big->ref.fetch_sub(1, std::memory_order_acq_rel) == 1) delete big;
}

const QString& KvDecimal::bigText() const { return reinterpret_cast<const Big*>(m_lo)->text; }

// m_hi and m_scale stay 0 in a big value; its scale is read from the text.
KvDecimal KvDecimal::makeBig(QString canonical) {
  KvDecimal d;
  Big* big = new Big;
  big->text = std::move(canonical);
  d.m_lo = reinterpret_cast<std::uint64_t>(big);
  d.m_flags = BigFlag;
  return d;
}

// Leaves all flags clear, so a caller that wants the Currency or trim mark sets it afterwards.
KvDecimal KvDecimal::make(i128 mantissa, int scale) {
  KvDecimal d;
  d.setMantissa(mantissa);
  d.m_scale = scale;
  return d;
}

std::optional<KvDecimal> KvDecimal::fromString(QStringView text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  const qsizetype start = i;
  i128 m = 0;
  int scale = 0;
  int digits = 0;
  bool point = false;
  bool tooLong = false;
  for (; i < n; ++i) {
    const QChar c = text[i];
    // A second point fails this test and is then rejected as a non-digit below.
    if (c == u'.' && !point) {
      point = true;
      continue;
    }
    if (c < u'0' || c > u'9') return std::nullopt;
    ++digits;
    // After the first overflow m is meaningless, but the loop goes on so that the remaining
    // characters are still checked.
    if (!tooLong &&
        (__builtin_mul_overflow(m, i128(10), &m) || __builtin_add_overflow(m, i128(c.unicode() - u'0'), &m)))
      tooLong = true;
    // The scale has no upper limit here: "0." followed by 50 zeros and a 1 is mantissa 1 with
    // scale 51. Code that uses pow10(m_scale) must therefore check MaxPow10 first.
    if (point) ++scale;
  }
  // Rejects an empty text, a lone sign and a lone point.
  if (digits == 0) return std::nullopt;
  // m is a magnitude of at most 2^127 - 1, so the negation cannot overflow; -2^127 itself is kept
  // as text.
  if (!tooLong) return make(negative ? -m : m, scale);
  const QStringView body = text.mid(start);
  const qsizetype dot = body.indexOf(u'.');
  QString intDigits = (dot < 0 ? body : body.left(dot)).toString();
  while (intDigits.size() > 1 && intDigits.front() == QLatin1Char('0')) intDigits.remove(0, 1);
  return makeBig(joinParts(negative, intDigits, dot < 0 ? QString() : body.mid(dot + 1).toString()));
}

KvDecimal KvDecimal::parse(const QString& text, QChar decimalSeparator) {
  QString t = text.trimmed();
  // With ',' as separator both "1,5" and "1.5" are accepted, but "1.000,5" ends up with two points
  // and is refused.
  if (decimalSeparator != QLatin1Char('.')) t.replace(decimalSeparator, QLatin1Char('.'));
  if (auto v = fromString(t)) return *v;
  throw EKvConvertError(QStringLiteral("'%1' nie jest prawidłową wartością liczbową").arg(text));
}

KvDecimal KvDecimal::makeResult(i128 mantissa, int scale) {
  if (scale > MaxScale) {
    const int drop = scale - MaxScale;
    // A mantissa is below 1.8 * 10^38, so dividing by 10^39 or more gives less than a half and
    // rounds to 0.
    mantissa = drop > MaxPow10 ? 0 : divRound(mantissa, pow10(drop));
    scale = MaxScale;
  }
  KvDecimal d = make(mantissa, scale);
  d.m_flags = TrimFlag;
  return d;
}

KvDecimal KvDecimal::addSmall(const KvDecimal& a, const KvDecimal& b, int sign) {
  i128 r;
  int scale;
  // Nearly equal scales usually fit here, without the digit-by-digit stripping that the retry
  // needs.
  if (addAligned(a.mantissa(), a.m_scale, b.mantissa(), b.m_scale, sign, r, scale)) return makeResult(r, scale);
  // Trailing zeros carry no value; without them the operands may fit.
  const KvDecimal x = a.normalized(), y = b.normalized();
  if (addAligned(x.mantissa(), x.m_scale, y.mantissa(), y.m_scale, sign, r, scale)) return makeResult(r, scale);
  throw EKvDecimalOverflow();
}

KvDecimal KvDecimal::fromScaled(i128 mantissa, int scale) {
  if (scale >= 0) return make(mantissa, scale);
  // A negative scale adds zeros to the integer: mantissa 5 with scale -3 becomes 5000 with scale
  // 0.
  auto m = scaleUp(mantissa, -scale);
  if (!m) throw EKvDecimalOverflow();
  return make(*m, 0);
}

std::optional<KvDecimal> KvDecimal::fromDouble(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // Plain notation is needed because fromString knows no exponent; a value such as 1e300 becomes
  // 301 digits and is kept as text.
  return fromString(QString::number(value, 'f', QLocale::FloatingPointShortest));
}

KvDecimal KvDecimal::fromDouble15(double value) {
  if (!std::isfinite(value)) throw EKvVariantError(QStringLiteral("Wartość nie jest liczbą skończoną"));
  // 15 significant digits: round through the 'g' form, then print plainly.
  QString t = QString::number(QString::number(value, 'g', 15).toDouble(), 'f', 15);
  if (t.contains(QLatin1Char('.'))) {
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
  }
  return *fromString(t);
}

KvDecimal KvDecimal::currency(std::int64_t raw) {
  KvDecimal d = make(raw, CurrencyScale);
  d.m_flags = CurrencyFlag;
  return d;
}

KvDecimal KvDecimal::currencyFromInt(std::int64_t value) {
  std::int64_t raw = 0;
  // The product is the raw value, so 922337203685477 is the largest integer accepted.
  if (__builtin_mul_overflow(value, std::int64_t(10000), &raw))
    throw EKvVariantError(QStringLiteral("Wartość %1 poza zakresem typu Currency").arg(value));
  return currency(raw);
}

std::int64_t KvDecimal::currencyRaw() const {
  if (isCurrency()) return static_cast<std::int64_t>(mantissa());
  // toCurrency returns a marked value, so the nested call takes the branch above and the recursion
  // ends.
  return toCurrency().currencyRaw();
}

KvDecimal KvDecimal::toCurrency() const {
  if (isCurrency()) return *this;
  const KvDecimal r = rounded(CurrencyScale);
  // For a big value mantissa() would return pointer bits, hence the placeholder 0 and the separate
  // isBig() test.
  const i128 m = r.isBig() ? 0 : r.mantissa();
  if (r.isBig() || m > std::numeric_limits<std::int64_t>::max() || m < std::numeric_limits<std::int64_t>::min())
    throw EKvVariantError(QStringLiteral("Wartość %1 poza zakresem typu Currency").arg(toString()));
  return currency(static_cast<std::int64_t>(m));
}

KvDecimal KvDecimal::toPlain() const {
  KvDecimal d(*this);
  // Only this bit is cleared. The scale stays, so 12.5000 still shows four places.
  d.m_flags &= static_cast<std::uint8_t>(~CurrencyFlag);
  return d;
}

QString KvDecimal::toString() const {
  if (isBig()) return bigText();
  // normalized() returns a value without TrimFlag, so this recurses only once.
  if (m_flags & TrimFlag) return normalized().toString();
  const i128 m = mantissa();
  const bool negative = m < 0;
  // Negating as unsigned also works for -2^127, which has no positive counterpart in i128.
  u128 a = negative ? u128(0) - u128(m) : u128(m);
  // A 128-bit value has at most 39 digits; the rest leaves room for the sign, the point and the
  // zeros that a large scale puts in front.
  QVarLengthArray<char, 96> buf(std::max(48, m_scale + 48));
  char* const end = buf.data() + buf.size();
  char* p = end;
  int written = 0;
  do {
    *--p = static_cast<char>('0' + int(a % 10));
    a /= 10;
    ++written;
    // Digits are written from the right, and the loop runs until one stands before the point:
    // mantissa 5 with scale 2 gives '5', '0', '.', '0', read as "0.05".
    if (written == m_scale) *--p = '.';
  } while (a != 0 || written <= m_scale);
  if (negative) *--p = '-';
  return QString::fromLatin1(p, end - p);
}

QString KvDecimal::toString(QChar decimalSeparator) const {
  QString t = toString();
  if (decimalSeparator != QLatin1Char('.')) t.replace(QLatin1Char('.'), decimalSeparator);
  return t;
}

double KvDecimal::toDouble() const {
  if (!isBig() && m_scale <= 22) {
    // Both exact in a double: one correctly rounded division gives the nearest double.
    static constexpr double p10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const i128 m = mantissa();
    if (m >= -(i128(1) << 53) && m <= (i128(1) << 53)) return double(static_cast<long long>(m)) / p10[m_scale];
  }
  return toString().toDouble();
}

std::optional<long long> KvDecimal::toInt64() const {
  i128 q = 0;
  if (isBig()) {
    const Parts p = split(bigText());
    // 19 digits always fit an unsigned 64-bit integer, and the signed range is checked at the end.
    if (p.intDigits.size() > 19) return std::nullopt;
    bool ok = false;
    const qulonglong u = p.intDigits.toULongLong(&ok);
    if (!ok) return std::nullopt;
    q = p.negative ? -i128(u) : i128(u);
  } else {
    // With a scale above 38 the absolute value is below 1, so it truncates to 0.
    q = m_scale > MaxPow10 ? 0 : mantissa() / pow10(m_scale);
  }
  if (q > i128(std::numeric_limits<long long>::max()) || q < i128(std::numeric_limits<long long>::min()))
    return std::nullopt;
  return static_cast<long long>(q);
}

long long KvDecimal::toInt64Checked() const {
  if (auto v = toInt64()) return *v;
  throw EKvVariantError(QStringLiteral("Wartość %1 poza zakresem liczb całkowitych").arg(toString()));
}

bool KvDecimal::isInteger() const {
  if (isBig()) return allZero(split(bigText()).fracDigits);
  if (m_scale == 0 || mantissa() == 0) return true;
  // Past MaxPow10 a nonzero value lies strictly between -1 and 1 and cannot be whole.
  return m_scale <= MaxPow10 && mantissa() % pow10(m_scale) == 0;
}

// Text values are never zero: fromString makes one only after the mantissa overflowed, which needs
// a nonzero digit.
bool KvDecimal::isZero() const { return !isBig() && mantissa() == 0; }

bool KvDecimal::isNegative() const { return isBig() ? bigText().startsWith(QLatin1Char('-')) : mantissa() < 0; }

int KvDecimal::scale() const {
  if (!isBig()) return (m_flags & TrimFlag) ? m_scale - trailingZeros(mantissa(), m_scale) : m_scale;
  const QString& t = bigText();
  const qsizetype dot = t.indexOf(QLatin1Char('.'));
  return dot < 0 ? 0 : int(t.size() - dot - 1);
}

int KvDecimal::precision() const {
  const Parts p = split(toString());
  // Counts the digits that toString shows, without a bare 0 before the point: 12.50 gives 4 and
  // 0.50 gives 2.
  return int((p.intDigits == QLatin1String("0") ? 0 : p.intDigits.size()) + p.fracDigits.size());
}

KvDecimal KvDecimal::rounded(int places) const {
  if (places < 0) places = 0;
  if (!isBig()) {
    const i128 m = mantissa();
    if (m_scale <= places) {
      // If padding with zeros overflows, control falls through to the text path, whose result may
      // be big.
      if (auto up = scaleUp(m, places - m_scale)) return make(*up, places);
    } else {
      const int drop = m_scale - places;
      if (drop > MaxPow10) return make(0, places);
      return make(divRound(m, pow10(drop)), places);
    }
  }
  return *fromString(roundText(toString(), places));
}

KvDecimal KvDecimal::normalized() const {
  if (isBig()) {
    const Parts p = split(bigText());
    QString frac = p.fracDigits;
    while (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    // Parsing again lets a shortened value return to the mantissa form: 1 followed by 50 zero
    // decimals becomes plain 1.
    return *fromString(joinParts(p.negative, p.intDigits, frac));
  }
  i128 m = mantissa();
  int s = m_scale;
  if (m == 0) return make(0, 0);
  while (s > 0 && m % 10 == 0) {
    m /= 10;
    --s;
  }
  return make(m, s);
}

KvDecimal KvDecimal::operator-() const {
  if (isBig()) {
    const QString& t = bigText();
    return makeBig(t.startsWith(QLatin1Char('-')) ? t.mid(1) : QLatin1Char('-') + t);
  }
  KvDecimal d = make(0, m_scale);
  i128 r;
  if (__builtin_sub_overflow(i128(0), mantissa(), &r)) throw EKvDecimalOverflow();
  d.setMantissa(r);
  // The Currency mark is dropped here, as makeResult does for the other operators.
  d.m_flags = m_flags & TrimFlag;
  return d;
}

KvDecimal operator+(const KvDecimal& a, const KvDecimal& b) {
  // addSmall reads both mantissas, so a big operand must first go through operand(), which
  // converts it or throws.
  if (!a.isBig() && !b.isBig()) return KvDecimal::addSmall(a, b, 1);
  return KvDecimal::addSmall(operand(a), operand(b), 1);
}

KvDecimal operator-(const KvDecimal& a, const KvDecimal& b) {
  if (!a.isBig() && !b.isBig()) return KvDecimal::addSmall(a, b, -1);
  return KvDecimal::addSmall(operand(a), operand(b), -1);
}

KvDecimal operator*(const KvDecimal& a, const KvDecimal& b) {
  i128 r;
  // The scales add up: 1.20 * 3.0 is 120 * 30 = 3600 at scale 3, shown as 3.6.
  if (!a.isBig() && !b.isBig() && !__builtin_mul_overflow(a.mantissa(), b.mantissa(), &r))
    return KvDecimal::makeResult(r, a.m_scale + b.m_scale);
  // Trailing zeros carry no value; without them the product may fit.
  const KvDecimal x = operand(a).normalized(), y = operand(b).normalized();
  if (__builtin_mul_overflow(x.mantissa(), y.mantissa(), &r)) throw EKvDecimalOverflow();
  return KvDecimal::makeResult(r, x.m_scale + y.m_scale);
}

KvDecimal operator/(const KvDecimal& a, const KvDecimal& b) {
  if (b.isZero()) throw EKvDivByZero(QStringLiteral("dzielenie przez zero"));
  const KvDecimal x = operand(a).normalized(), y = operand(b).normalized();
  // x/y = (mx * 10^k / my) * 10^-(sx + k - sy); k as large as the range allows.
  int target = std::max({KvDecimal::DivisionScale, a.scale(), b.scale()});
  target = std::min(target, KvDecimal::MaxScale);
  // Each pass gives up one decimal place until the scaled dividend fits. 1 / 3 succeeds at once
  // with k = 18, while 10^30 / 3 goes down to 8 places, where 10^38 still fits.
  for (;; --target) {
    const int k = target - x.scale() + y.scale();
    std::optional<i128> num = k >= 0 ? scaleUp(x.mantissa(), k) : std::optional<i128>(x.mantissa());
    if (num) {
      i128 den = y.mantissa();
      // Happens when the dividend has more places than the result can use, for example 40 against
      // a target of 30 and a whole divisor; the divisor is then scaled up instead.
      if (k < 0) {
        auto d = scaleUp(den, -k);
        if (!d) throw EKvDecimalOverflow();
        den = *d;
      }
      return KvDecimal::makeResult(divRound(*num, den), target);
    }
    if (target == 0) throw EKvDecimalOverflow();
  }
}

int KvDecimal::compare(const KvDecimal& a, const KvDecimal& b) {
  if (a.isBig() || b.isBig()) {
    const Parts pa = split(a.toString()), pb = split(b.toString());
    const bool za = allZero(pa.intDigits) && allZero(pa.fracDigits);
    const bool zb = allZero(pb.intDigits) && allZero(pb.fracDigits);
    const int sa = za ? 0 : (pa.negative ? -1 : 1), sb = zb ? 0 : (pb.negative ? -1 : 1);
    if (sa != sb) return sa < sb ? -1 : 1;
    const int c = compareAbs(pa, pb);
    // Of two negative numbers the one with the larger magnitude is the smaller.
    return sa < 0 ? -c : c;
  }
  const i128 ma = a.mantissa(), mb = b.mantissa();
  const int sa = ma < 0 ? -1 : (ma > 0 ? 1 : 0);
  const int sb = mb < 0 ? -1 : (mb > 0 ? 1 : 0);
  // Past this point both have the same sign, which the overflow case at the end depends on.
  if (sa != sb) return sa < sb ? -1 : 1;
  if (a.m_scale == b.m_scale) return ma < mb ? -1 : (ma > mb ? 1 : 0);
  const int scale = std::max(a.m_scale, b.m_scale);
  // The side with the larger scale is multiplied by 1, so at most one of the two can overflow.
  auto x = scaleUp(ma, scale - a.m_scale);
  auto y = scaleUp(mb, scale - b.m_scale);
  if (x && y) return *x < *y ? -1 : (*x > *y ? 1 : 0);
  // One side does not fit at the common scale: it has the larger magnitude.
  const bool aBigger = !x;
  // For -10^38 against -0.25 the left side overflows at scale 2, so aBigger is true while sa is
  // negative, and the result is -1.
  return (aBigger == (sa > 0)) ? 1 : -1;
}

void KvDecimal::registerMetaType() {
  static std::once_flag once;
  // Explicit calls and the registration at load share this flag, because Qt refuses a second
  // converter for the same pair of types.
  std::call_once(once, [] {
    QMetaType::registerConverter<KvDecimal, QString>([](const KvDecimal& v) { return v.toString(); });
    QMetaType::registerConverter<KvDecimal, double>([](const KvDecimal& v) { return v.toDouble(); });
    // Rounds first, so 2.5 converts to 3 while toInt64 alone would give 2; a value out of range
    // converts to 0.
    QMetaType::registerConverter<KvDecimal, qlonglong>(
        [](const KvDecimal& v) -> qlonglong { return v.rounded(0).toInt64().value_or(0); });
    QMetaType::registerConverter<KvDecimal, int>([](const KvDecimal& v) -> int {
      const qlonglong i = v.rounded(0).toInt64().value_or(0);
      return i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max() ? 0 : int(i);
    });
  });
}

namespace {
// The comma expression runs the registration while the library's static objects are initialised.
const bool g_registered = (KvDecimal::registerMetaType(), true);
}  // namespace
