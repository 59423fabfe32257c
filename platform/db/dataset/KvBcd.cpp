/*
 * Keeps decimal values as canonical text, so parsing, comparing and rounding work on digit
 * characters instead of binary floating point. fromString sets the canonical form: a sign only on
 * a non-zero value, no surplus leading zeros, '.' as the point, and trailing fraction zeros kept.
 * The other factories build that form directly or pass their text through fromString. split takes
 * the text apart again for the readers, which rely on that form. The QVariant converters are
 * registered during static initialisation.
 */
#include "platform/db/dataset/KvBcd.h"

#include "platform/base/KvError.h"

#include <QtCore/QMetaType>

#include <cmath>
#include <mutex>

namespace {

// Splits canonical text into sign, integer digits (no leading zeros) and fraction digits.
struct Parts {
  bool negative = false;
  QString intDigits;
  QString fracDigits;
};

// Without a point fracDigits stays empty: "12" gives "12" and "", while "-0.50" gives negative,
// "0" and "50".
Parts split(const QString& t) {
  Parts p;
  int i = 0;
  if (t.startsWith(QLatin1Char('-'))) {
    p.negative = true;
    i = 1;
  }
  const int dot = t.indexOf(QLatin1Char('.'), i);
  p.intDigits = dot < 0 ? t.mid(i) : t.mid(i, dot - i);
  p.fracDigits = dot < 0 ? QString() : t.mid(dot + 1);
  while (p.intDigits.size() > 1 && p.intDigits.front() == QLatin1Char('0')) p.intDigits.remove(0, 1);
  return p;
}

// True for an empty string as well, so a value without fraction digits can still count as zero.
bool allZero(const QString& s) {
  for (QChar c : s)
    if (c != QLatin1Char('0')) return false;
  return true;
}

// Compares magnitudes.
int compareAbs(const Parts& a, const Parts& b) {
  // With no leading zeros the longer integer part is the larger number, so "10" beats "9" although
  // '1' sorts before '9'. At equal length character order is numeric order.
  if (a.intDigits.size() != b.intDigits.size()) return a.intDigits.size() < b.intDigits.size() ? -1 : 1;
  if (int c = a.intDigits.compare(b.intDigits); c != 0) return c < 0 ? -1 : 1;
  // Missing fraction digits count as '0', which makes 1.5 and 1.50 equal.
  const int n = std::max(a.fracDigits.size(), b.fracDigits.size());
  for (int i = 0; i < n; ++i) {
    const QChar x = i < a.fracDigits.size() ? a.fracDigits[i] : QLatin1Char('0');
    const QChar y = i < b.fracDigits.size() ? b.fracDigits[i] : QLatin1Char('0');
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace

std::optional<KvBcd> KvBcd::fromString(const QString& input) {
  const QString text = input.trimmed();
  int i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  QString intDigits, fracDigits;
  bool dot = false;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    // Only the first point is taken; a second one, an exponent or a group separator ends in
    // nullopt.
    if (c == QLatin1Char('.') && !dot) {
      dot = true;
    } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      (dot ? fracDigits : intDigits).append(c);
    } else {
      return std::nullopt;
    }
  }
  // Blank text, a lone sign and a lone point stop here, while ".5" and "5." pass because one side
  // has digits.
  if (intDigits.isEmpty() && fracDigits.isEmpty()) return std::nullopt;
  while (intDigits.size() > 1 && intDigits.front() == QLatin1Char('0')) intDigits.remove(0, 1);
  if (intDigits.isEmpty()) intDigits = QStringLiteral("0");
  // "-0.00" becomes "0.00". compare looks at the signs first and would put a negative zero below
  // zero.
  if (allZero(intDigits) && allZero(fracDigits)) negative = false;
  QString canonical;
  canonical.reserve(intDigits.size() + fracDigits.size() + 2);
  if (negative) canonical.append(QLatin1Char('-'));
  canonical.append(intDigits);
  if (!fracDigits.isEmpty()) canonical.append(QLatin1Char('.')).append(fracDigits);
  return KvBcd(canonical);
}

KvBcd KvBcd::parse(const QString& text, QChar decimalSeparator) {
  QString t = text;
  // With ',' as the separator both "1,5" and "1.5" read as 1.5; the error message quotes the text
  // as it was entered.
  if (decimalSeparator != QLatin1Char('.')) t.replace(decimalSeparator, QLatin1Char('.'));
  if (auto v = fromString(t)) return *v;
  throw EKvConvertError(QStringLiteral("'%1' nie jest prawidłową wartością liczbową").arg(text));
}

KvBcd KvBcd::fromInt(qint64 v) { return KvBcd(QString::number(v)); }

KvBcd KvBcd::fromScaled(qint64 mantissa, int scale) {
  if (scale <= 0) return KvBcd(QString::number(mantissa));
  // Written right to left into one buffer: one string made per value.
  char buf[160];
  // The fixed buffer has room for 120 fraction digits plus the point, integer digits and sign;
  // larger scales are built in a string.
  if (scale > 120) {
    QString digits = QString::number(mantissa < 0 ? 0 - static_cast<quint64>(mantissa) : static_cast<quint64>(mantissa));
    // Pads to scale + 1 digits, so one integer digit is left in front of the point.
    if (digits.size() <= scale) digits = QString(scale - digits.size() + 1, QLatin1Char('0')) + digits;
    digits.insert(digits.size() - scale, QLatin1Char('.'));
    if (mantissa < 0) digits.prepend(QLatin1Char('-'));
    return KvBcd(digits);
  }
  const bool neg = mantissa < 0;
  // Negating after the cast to unsigned also gives the magnitude of the lowest qint64, which has
  // no positive signed counterpart.
  quint64 a = neg ? 0 - static_cast<quint64>(mantissa) : static_cast<quint64>(mantissa);
  char* end = buf + sizeof(buf);
  char* p = end;
  for (int i = 0; i < scale; ++i) {
    *--p = static_cast<char>('0' + a % 10);
    a /= 10;
  }
  *--p = '.';
  // Runs at least once, so an integer digit is written even when nothing is left: mantissa -5 with
  // scale 2 gives "-0.05".
  do {
    *--p = static_cast<char>('0' + a % 10);
    a /= 10;
  } while (a != 0);
  if (neg) *--p = '-';
  return KvBcd(QString::fromLatin1(p, end - p));
}

KvBcd KvBcd::fromCurrency(KvCurrency v) {
  const bool neg = v.raw < 0;
  const quint64 a = neg ? 0 - static_cast<quint64>(v.raw) : static_cast<quint64>(v.raw);
  // The left padding keeps zeros that follow the point: raw 500 gives "0500", trimmed to "05", and
  // the result is "0.05".
  QString frac = QString::number(a % 10000).rightJustified(4, QLatin1Char('0'));
  while (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
  QString t = (neg ? QStringLiteral("-") : QString()) + QString::number(a / 10000);
  if (!frac.isEmpty()) t += QLatin1Char('.') + frac;
  return *fromString(t);
}

KvBcd KvBcd::fromDouble(double v) {
  if (!std::isfinite(v)) throw EKvVariantError(QStringLiteral("Wartość nie jest liczbą skończoną"));
  // Keep 15 significant digits: round through the 'g' form, then print plainly.
  QString t = QString::number(QString::number(v, 'g', 15).toDouble(), 'f', 15);
  if (t.contains(QLatin1Char('.'))) {
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
  }
  return *fromString(t);
}

QString KvBcd::toString(QChar decimalSeparator) const {
  if (decimalSeparator == QLatin1Char('.')) return m_text;
  QString t = m_text;
  t.replace(QLatin1Char('.'), decimalSeparator);
  return t;
}

double KvBcd::toDouble() const { return m_text.toDouble(); }

KvCurrency KvBcd::toCurrency() const {
  const KvBcd r = rounded(4);
  const Parts p = split(r.m_text);
  if (p.intDigits.size() > 15) throw EKvVariantError(QStringLiteral("Wartość %1 poza zakresem typu Currency").arg(m_text));
  bool ok = false;
  const qint64 whole = p.intDigits.toLongLong(&ok);
  const qint64 frac = p.fracDigits.leftJustified(4, QLatin1Char('0')).left(4).toLongLong();
  const qint64 raw = whole * 10000 + frac;
  if (!ok || raw > 922337203685477LL * 10000 + 5807) throw EKvVariantError(QStringLiteral("Wartość %1 poza zakresem typu Currency").arg(m_text));
  return KvCurrency::fromRaw(p.negative ? -raw : raw);
}

qint64 KvBcd::toInt64() const {
  // Only the integer digits are converted, so 12.99 gives 12 and -12.99 gives -12.
  const Parts p = split(m_text);
  bool ok = false;
  const qint64 v = (p.negative ? QStringLiteral("-") + p.intDigits : p.intDigits).toLongLong(&ok);
  if (!ok) throw EKvVariantError(QStringLiteral("Wartość %1 poza zakresem liczb całkowitych").arg(m_text));
  return v;
}

bool KvBcd::isZero() const {
  const Parts p = split(m_text);
  return allZero(p.intDigits) && allZero(p.fracDigits);
}

int KvBcd::scale() const {
  const int dot = m_text.indexOf(QLatin1Char('.'));
  return dot < 0 ? 0 : static_cast<int>(m_text.size() - dot - 1);
}

int KvBcd::precision() const {
  // A bare "0" before the point is not counted: 0.05 has precision 2, 12.50 has 4 and plain 0 has
  // 0.
  const Parts p = split(m_text);
  return static_cast<int>((p.intDigits == QLatin1String("0") ? 0 : p.intDigits.size()) + p.fracDigits.size());
}

KvBcd KvBcd::rounded(int places) const {
  Parts p = split(m_text);
  // Nothing to drop: the fraction is only padded, so 1.5 with three places becomes "1.500".
  if (p.fracDigits.size() <= places) {
    QString t = (p.negative ? QStringLiteral("-") : QString()) + p.intDigits;
    const QString frac = p.fracDigits.leftJustified(places, QLatin1Char('0'));
    if (places > 0) t += QLatin1Char('.') + frac;
    return *fromString(t);
  }
  // The first dropped digit alone decides, for either sign: to one place 1.25 gives 1.3 and -1.25
  // gives -1.3.
  const bool up = p.fracDigits[places] >= QLatin1Char('5');
  QString digits = p.intDigits + p.fracDigits.left(places);
  if (up) {
    int i = static_cast<int>(digits.size()) - 1;
    // Carries through nines. For 9.96 to one place the digits "99" turn into "00" with the carry
    // left over, a '1' is prepended, and "100" is split into "10.0".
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
  const qsizetype intLen = digits.size() - places;
  QString t = (p.negative ? QStringLiteral("-") : QString()) + digits.left(intLen);
  if (places > 0) t += QLatin1Char('.') + digits.mid(intLen);
  // Going through fromString drops the sign of a result that rounded to zero: -0.04 to one place
  // gives "0.0".
  return *fromString(t);
}

int KvBcd::compare(const KvBcd& a, const KvBcd& b) {
  const Parts pa = split(a.m_text), pb = split(b.m_text);
  if (pa.negative != pb.negative) return pa.negative ? -1 : 1;
  const int c = compareAbs(pa, pb);
  // Among negatives the larger magnitude is the smaller value: for -2 and -1 the magnitudes give
  // 1, returned as -1.
  return pa.negative ? -c : c;
}

void KvBcd::registerMetaType() {
  // Qt takes one converter per pair of types, so repeated calls must not register again.
  static std::once_flag once;
  std::call_once(once, [] {
    QMetaType::registerConverter<KvBcd, QString>([](const KvBcd& v) { return v.toString(); });
    QMetaType::registerConverter<KvBcd, double>([](const KvBcd& v) { return v.toDouble(); });
  });
}

namespace {
// Converters are there as soon as the type is: the unit is linked in whenever KvBcd is used.
const bool g_registered = (KvBcd::registerMetaType(), true);
}  // namespace
