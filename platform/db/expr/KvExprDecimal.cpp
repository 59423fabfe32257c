/*
 * Decimal arithmetic on a 128-bit integer mantissa and a scale, the value being mantissa /
 * 10^scale, so 12.50 is 1250 with scale 2. Addition, subtraction and comparison raise both
 * operands to the larger scale, while multiplication and division first strip trailing zeros to
 * save room in the mantissa. Results pass through fromScaled, which brings the scale into 0 to
 * MaxScale. Arithmetic that does not fit throws, whereas parsing and toInt64 answer nullopt.
 */
#include "platform/db/expr/KvExprDecimal.h"

#include "platform/db/expr/KvExprError.h"

#include <QtCore/QLocale>

#include <cmath>

namespace {

using i128 = __int128;

[[noreturn]] void overflow() {
  throw EKvExprError::evaluation(QStringLiteral("przekroczony zakres wartości dziesiętnej"));
}

// Unchecked: 10^38 is the largest power a signed 128-bit integer holds, so n must not exceed 38.
i128 pow10(int n) {
  i128 r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

// m * 10^n, nullopt on overflow.
std::optional<i128> scaleUp(i128 m, int n) {
  for (int i = 0; i < n; ++i) {
    if (__builtin_mul_overflow(m, i128(10), &m)) return std::nullopt;
  }
  return m;
}

// Brings both mantissas to the larger scale.
void align(const KvExprDecimal &a, const KvExprDecimal &b, i128 &ma, i128 &mb, int &scale) {
  // For 1.5 and 2.25 the scale is 2 and the mantissas become 150 and 225.
  scale = std::max(a.scale(), b.scale());
  auto x = scaleUp(a.mantissa(), scale - a.scale());
  auto y = scaleUp(b.mantissa(), scale - b.scale());
  if (!x || !y) overflow();
  ma = *x;
  mb = *y;
}

// Division rounding half away from zero.
i128 divRound(i128 num, i128 den) {
  // The most negative mantissa has no positive counterpart.
  constexpr i128 minMantissa = static_cast<i128>(static_cast<unsigned __int128>(1) << 127);
  if (den == -1 && num == minMantissa) overflow();
  i128 q = num / den;
  i128 r = num % den;
  if (r != 0) {
    i128 ar = r < 0 ? -r : r;
    i128 ad = den < 0 ? -den : den;
    // Tests 2 * ar >= ad without a doubling that could overflow. For -25 / 10, q is -2 and 5 >= 5
    // holds, giving -3. The sign comes from the operands because q may be 0, as in -6 / 10, which
    // gives -1.
    if (ar >= ad - ar) q += ((num < 0) != (den < 0)) ? -1 : 1;
  }
  return q;
}

}  // namespace

KvExprDecimal KvExprDecimal::fromScaled(__int128 mantissa, int scale) {
  KvExprDecimal d;
  d.m_mantissa = mantissa;
  d.m_scale = scale;
  while (d.m_scale > MaxScale) {
    d.m_mantissa = divRound(d.m_mantissa, 10);
    --d.m_scale;
  }
  // A negative scale is multiplied out: 12 with scale -2 becomes 1200 with scale 0.
  while (d.m_scale < 0) {
    if (__builtin_mul_overflow(d.m_mantissa, i128(10), &d.m_mantissa)) overflow();
    ++d.m_scale;
  }
  return d;
}

// Takes a sign, digits and one '.', but no spaces or exponent. "5." and ".5" pass, a lone "." does
// not. Written trailing zeros count towards the scale.
std::optional<KvExprDecimal> KvExprDecimal::fromString(QStringView text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  i128 m = 0;
  int scale = 0;
  int digits = 0;
  bool point = false;
  for (; i < n; ++i) {
    const QChar c = text[i];
    if (c == u'.' && !point) {
      point = true;
      continue;
    }
    if (c < u'0' || c > u'9') return std::nullopt;
    ++digits;
    if (__builtin_mul_overflow(m, i128(10), &m) || __builtin_add_overflow(m, i128(c.unicode() - u'0'), &m))
      return std::nullopt;
    if (point) ++scale;
  }
  if (digits == 0) return std::nullopt;
  KvExprDecimal d = fromScaled(negative ? -m : m, scale);
  return d;
}

std::optional<KvExprDecimal> KvExprDecimal::fromDouble(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // The shortest digits that read back as the same double, so 0.1 stays 0.1. Fixed notation is
  // needed because fromString takes no exponent.
  QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
  return fromString(text);
}

QString KvExprDecimal::toString() const {
  const KvExprDecimal d = normalized();
  i128 m = d.m_mantissa;
  const bool negative = m < 0;
  // Digits from the least significant end; works for the most negative value too.
  QString digits;
  do {
    int digit = int(m % 10);
    digits.prepend(QChar(u'0' + (digit < 0 ? -digit : digit)));
    m /= 10;
  } while (m != 0);
  // Padding leaves a digit before the point: 5 with scale 3 becomes 0005, then 0.005.
  if (d.m_scale > 0) {
    while (digits.size() <= d.m_scale) digits.prepend(u'0');
    digits.insert(digits.size() - d.m_scale, u'.');
  }
  if (negative) digits.prepend(u'-');
  return digits;
}

double KvExprDecimal::toDouble() const {
  return toString().toDouble();
}

std::optional<long long> KvExprDecimal::toInt64() const {
  // Truncates towards zero, so 12.9 gives 12 and -12.9 gives -12.
  const i128 q = m_mantissa / pow10(m_scale);
  if (q > i128(std::numeric_limits<long long>::max()) || q < i128(std::numeric_limits<long long>::min()))
    return std::nullopt;
  return static_cast<long long>(q);
}

bool KvExprDecimal::isInteger() const {
  return m_mantissa % pow10(m_scale) == 0;
}

KvExprDecimal KvExprDecimal::normalized() const {
  KvExprDecimal d = *this;
  while (d.m_scale > 0 && d.m_mantissa % 10 == 0) {
    d.m_mantissa /= 10;
    --d.m_scale;
  }
  return d;
}

KvExprDecimal KvExprDecimal::operator-() const {
  KvExprDecimal d = *this;
  if (__builtin_sub_overflow(i128(0), d.m_mantissa, &d.m_mantissa)) overflow();
  return d;
}

KvExprDecimal operator+(const KvExprDecimal &a, const KvExprDecimal &b) {
  i128 x, y, r;
  int scale;
  align(a, b, x, y, scale);
  if (__builtin_add_overflow(x, y, &r)) overflow();
  return KvExprDecimal::fromScaled(r, scale);
}

KvExprDecimal operator-(const KvExprDecimal &a, const KvExprDecimal &b) {
  i128 x, y, r;
  int scale;
  align(a, b, x, y, scale);
  if (__builtin_sub_overflow(x, y, &r)) overflow();
  return KvExprDecimal::fromScaled(r, scale);
}

KvExprDecimal operator*(const KvExprDecimal &a, const KvExprDecimal &b) {
  // Trailing zeros carry no value; dropping them first widens the range.
  const KvExprDecimal x = a.normalized(), y = b.normalized();
  i128 r;
  if (__builtin_mul_overflow(x.mantissa(), y.mantissa(), &r)) overflow();
  return KvExprDecimal::fromScaled(r, x.scale() + y.scale());
}

KvExprDecimal operator/(const KvExprDecimal &a, const KvExprDecimal &b) {
  if (b.isZero()) throw EKvExprError::evaluation(QStringLiteral("dzielenie przez zero"));
  const KvExprDecimal x = a.normalized(), y = b.normalized();
  // x/y = (mx * 10^k / my) * 10^-(sx + k - sy); choose k for the wanted scale,
  // as large as the mantissa range allows.
  int target = std::max({KvExprDecimal::DivisionScale, a.scale(), b.scale()});
  target = std::min(target, KvExprDecimal::MaxScale);
  for (;; --target) {
    // With target 4, 1 / 0.03 has k = 4 - 0 + 2 = 6, and 1000000 / 3 rounds to 333333, which is
    // 33.3333. A negative k scales the divisor instead.
    const int k = target - x.scale() + y.scale();
    std::optional<i128> num = k >= 0 ? scaleUp(x.mantissa(), k) : std::optional<i128>(x.mantissa());
    if (num) {
      i128 den = y.mantissa();
      if (k < 0) {
        auto d = scaleUp(den, -k);
        if (!d) overflow();
        den = *d;
      }
      return KvExprDecimal::fromScaled(divRound(*num, den), target).normalized();
    }
    // Each pass gives up one decimal place until the numerator fits; at scale 0 none is left.
    if (target == 0) overflow();
  }
}

int KvExprDecimal::compare(const KvExprDecimal &a, const KvExprDecimal &b) {
  const int sa = a.m_mantissa < 0 ? -1 : (a.m_mantissa > 0 ? 1 : 0);
  const int sb = b.m_mantissa < 0 ? -1 : (b.m_mantissa > 0 ? 1 : 0);
  // Past this point both signs are equal, which the last step relies on.
  if (sa != sb) return sa < sb ? -1 : 1;
  const int scale = std::max(a.m_scale, b.m_scale);
  auto x = scaleUp(a.m_mantissa, scale - a.m_scale);
  auto y = scaleUp(b.m_mantissa, scale - b.m_scale);
  if (x && y) return *x < *y ? -1 : (*x > *y ? 1 : 0);
  // One side does not fit at the common scale: it has the larger magnitude.
  const bool aBigger = !x;
  return (aBigger == (sa > 0)) ? 1 : -1;
}
