// Delphi's FormatFloat: picture patterns with sections, digit placeholders,
// thousands, scientific notation and literal text.

#include "platform/base/KvDecimal.h"
#include "platform/base/KvError.h"
#include "platform/base/KvFloatDecimal.h"
#include "platform/base/KvFormat.h"

#include <QtCore/QVarLengthArray>

#include <cmath>

namespace {

// Splits the pattern at ';' outside quotes.
QStringList sections(const QString& pattern) {
  QStringList out;
  QString cur;
  QChar quote;
  for (QChar c : pattern) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      cur.append(c);
      continue;
    }
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
      cur.append(c);
    } else if (c == QLatin1Char(';')) {
      out.append(cur);
      cur.clear();
    } else {
      cur.append(c);
    }
  }
  out.append(cur);
  return out;
}

struct Layout {
  int intPlaces = 0;      // 0 and # before the point
  int intZeros = 0;       // places from the first 0 before the point
  int fracPlaces = 0;     // 0 and # after the point
  int fracZeros = 0;      // places up to the last 0 after the point
  bool thousands = false;
  bool hasPoint = false;
  bool scientific = false;
  int expPos = -1;        // index of 'E' in the section
  bool expPlus = false;
  int expDigits = 0;
};

Layout analyse(const QString& s) {
  Layout l;
  QChar quote;
  bool afterPoint = false;
  int firstIntZero = -1;
  int intIndex = 0;
  for (int i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
      continue;
    }
    if (l.scientific) continue;
    if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
      if (afterPoint) {
        ++l.fracPlaces;
        if (c == QLatin1Char('0')) l.fracZeros = l.fracPlaces;
      } else {
        if (c == QLatin1Char('0') && firstIntZero < 0) firstIntZero = intIndex;
        ++intIndex;
        ++l.intPlaces;
      }
    } else if (c == QLatin1Char('.') && !afterPoint) {
      afterPoint = true;
      l.hasPoint = true;
    } else if (c == QLatin1Char(',') && !afterPoint) {
      l.thousands = true;
    } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < s.size() &&
               (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'))) {
      l.scientific = true;
      l.expPos = i;
      l.expPlus = s[i + 1] == QLatin1Char('+');
      int j = i + 2;
      while (j < s.size() && s[j] == QLatin1Char('0')) {
        ++l.expDigits;
        ++j;
      }
    }
  }
  l.intZeros = firstIntZero < 0 ? 0 : l.intPlaces - firstIntZero;
  return l;
}

// Digits of a rounded decimal laid out for a picture: the integer digits
// zero-padded to `intZeros`, the fraction digits to `fracZeros`.
struct Digits {
  const KvFloatDecimal& d;
  int intLen = 0, intPad = 0, fracLen = 0, fracCount = 0;
  Digits(const KvFloatDecimal& dec, int intZeros, int fracZeros) : d(dec) {
    const int n = static_cast<int>(d.digits.size());
    if (!d.isZero()) {
      intLen = std::max(d.exponent, 0);
      fracLen = d.exponent > 0 ? std::max(0, n - d.exponent) : n - d.exponent;
    }
    intPad = std::max(0, intZeros - intLen);
    fracCount = std::max(fracLen, fracZeros);
  }
  int intTotal() const { return intLen + intPad; }
  QChar intAt(int k) const {  // k from the left of intTotal()
    if (k < intPad) return QLatin1Char('0');
    k -= intPad;
    return k < d.digits.size() ? QLatin1Char(d.digits[k]) : QLatin1Char('0');
  }
  QChar fracAt(int j) const {
    if (j >= fracLen) return QLatin1Char('0');
    const int idx = d.exponent > 0 ? d.exponent + j : j + d.exponent;
    return idx >= 0 && idx < d.digits.size() ? QLatin1Char(d.digits[idx]) : QLatin1Char('0');
  }
};

// Formats |value| with one section; `negSign` puts '-' in front. `fixed` is
// the value rounded to the section's decimals (unused for scientific form).
QString formatSection(const QString& s, const Layout& l, double value, const KvFloatDecimal& fixed, bool negSign,
                      const KvFormatSettings& fs) {
  KvFloatDecimal sci;
  int exponent = 0;
  const KvFloatDecimal* dec = &fixed;
  if (l.scientific) {
    // Mantissa with intPlaces digits before the point (at least one).
    const int lead = std::max(1, l.intPlaces);
    sci = kvFloatToDecimal(value, std::min(17, lead + l.fracPlaces));
    if (!sci.isZero()) {
      exponent = sci.exponent - lead;
      sci.exponent = lead;
    } else {
      sci.digits.assign("0");
      sci.exponent = 1;
    }
    dec = &sci;
  }
  const Digits dg(*dec, l.scientific ? std::max(1, l.intPlaces) : l.intZeros, l.fracZeros);
  const int total = dg.intTotal();
  // The digits that have no placeholder of their own go with the first one.
  const int extra = std::max(0, total - l.intPlaces);

  // Built in a stack buffer: one allocation for the result.
  struct Buffer {
    QVarLengthArray<QChar, 64> chars;
    void append(QChar c) { chars.append(c); }
    void append(const QString& t) { chars.append(t.constData(), t.size()); }
  } out;
  if (negSign) out.append(QLatin1Char('-'));
  QChar quote;
  int intIndex = 0;   // placeholders before the point seen so far
  int fracIndex = 0;  // placeholders after the point seen so far
  bool afterPoint = false;
  auto emitInt = [&](int from, int to) {
    for (int k = from; k < to; ++k) {
      out.append(dg.intAt(k));
      const int fromRight = total - k - 1;
      if (l.thousands && fromRight > 0 && fromRight % 3 == 0) out.append(fs.thousandSeparator);
    }
  };
  const int n = static_cast<int>(s.size());
  for (int i = 0; i < n; ++i) {
    const QChar c = s[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      else out.append(c);
      continue;
    }
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
      continue;
    }
    if (l.scientific && i == l.expPos) {
      out.append(c);
      if (exponent < 0) out.append(QLatin1Char('-'));
      else if (l.expPlus) out.append(QLatin1Char('+'));
      out.append(QString::number(std::abs(exponent)).rightJustified(l.expDigits, QLatin1Char('0')));
      i += 1 + l.expDigits;
      continue;
    }
    if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
      if (!afterPoint) {
        if (intIndex == 0) emitInt(0, extra);
        // Placeholder k (from the left) shows digit k - (intPlaces - shown).
        const int slot = intIndex - (l.intPlaces - (total - extra));
        if (slot >= 0) emitInt(extra + slot, extra + slot + 1);
        ++intIndex;
      } else {
        if (fracIndex < dg.fracCount) out.append(dg.fracAt(fracIndex));
        ++fracIndex;
      }
      continue;
    }
    if (c == QLatin1Char('.') && !afterPoint) {
      afterPoint = true;
      if (l.intPlaces == 0 && intIndex == 0) emitInt(0, extra);
      if (dg.fracCount > 0) out.append(fs.decimalSeparator);
      continue;
    }
    if (c == QLatin1Char(',') && !afterPoint) continue;
    out.append(c);
  }
  return QString(out.chars.constData(), out.chars.size());
}

// The last pattern seen, split and analysed: display formats repeat.
struct ParsedPattern {
  QString pattern;
  QStringList sections;
  Layout layouts[3];
};

const ParsedPattern& parsed(const QString& pattern) {
  thread_local ParsedPattern cache;
  thread_local bool valid = false;
  if (!valid || cache.pattern != pattern) {
    valid = false;
    cache.pattern = pattern;
    cache.sections = sections(pattern);
    if (cache.sections.size() > 3) throw EKvConvertError(QStringLiteral("Format '%1' jest nieprawidłowy").arg(pattern));
    for (int i = 0; i < cache.sections.size(); ++i) cache.layouts[i] = analyse(cache.sections[i]);
    valid = true;
  }
  return cache;
}

// The digits of |value| rounded half away from zero to `places` after the
// point; false when they do not fit the digit string.
bool exactDigits(const KvDecimal& value, int places, KvFloatDecimal* out) {
  const KvDecimal r = (value.isNegative() ? -value : value).rounded(places);
  const QString t = r.toString();
  const qsizetype point = t.indexOf(QLatin1Char('.'));
  QString whole = point < 0 ? t : t.left(point);
  const QString frac = point < 0 ? QString() : t.mid(point + 1);
  while (whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
  QString all;
  int exponent = 0;
  if (!whole.isEmpty()) {
    all = whole + frac;
    exponent = static_cast<int>(whole.size());
  } else {
    qsizetype zeros = 0;
    while (zeros < frac.size() && frac[zeros] == QLatin1Char('0')) ++zeros;
    all = frac.mid(zeros);
    exponent = -static_cast<int>(zeros);
  }
  while (all.endsWith(QLatin1Char('0'))) all.chop(1);
  if (all.size() > 39) return false;
  *out = KvFloatDecimal();
  if (all.isEmpty()) return true;
  out->digits.assign(all.toLatin1().constData());
  out->exponent = exponent;
  return true;
}

}  // namespace

QString kvFormatDecimal(const QString& pattern, const KvDecimal& value, const KvFormatSettings& fs) {
  if (pattern.isEmpty()) return value.toString(fs.decimalSeparator);
  const ParsedPattern& p = parsed(pattern);
  const int count = static_cast<int>(p.sections.size());
  int section = 0;
  bool negSign = false;
  if (value.isNegative()) {
    if (count >= 2 && !p.sections[1].isEmpty()) section = 1;
    else negSign = true;
  }
  KvFloatDecimal fixed;
  if (p.layouts[section].scientific || !exactDigits(value, p.layouts[section].fracPlaces, &fixed))
    return kvFormatFloat(pattern, value.toDouble(), fs);
  // A value that shows as zero in its section takes the zero section.
  if (fixed.isZero()) {
    negSign = false;
    const int zeroSection = count >= 3 && !p.sections[2].isEmpty() ? 2 : 0;
    if (zeroSection != section) {
      if (p.layouts[zeroSection].scientific || !exactDigits(value, p.layouts[zeroSection].fracPlaces, &fixed))
        return kvFormatFloat(pattern, value.toDouble(), fs);
    }
    section = zeroSection;
  }
  return formatSection(p.sections[section], p.layouts[section], std::fabs(value.toDouble()), fixed, negSign, fs);
}

QString kvFormatFloat(const QString& pattern, double value, const KvFormatSettings& fs) {
  if (pattern.isEmpty()) return kvFloatToStr(value, fs);
  if (!std::isfinite(value)) return kvFloatToStr(value, fs);
  const ParsedPattern& p = parsed(pattern);
  const int count = static_cast<int>(p.sections.size());
  int section = 0;
  bool negSign = false;
  if (value < 0) {
    if (count >= 2 && !p.sections[1].isEmpty()) section = 1;
    else negSign = true;
  }
  KvFloatDecimal fixed;
  if (!p.layouts[section].scientific) fixed = kvFloatToDecimal(value, 17, p.layouts[section].fracPlaces);
  // A value that shows as zero in its section takes the zero section.
  if (value == 0 || (!p.layouts[section].scientific && fixed.isZero())) {
    negSign = false;
    const int zeroSection = count >= 3 && !p.sections[2].isEmpty() ? 2 : 0;
    if (zeroSection != section && !p.layouts[zeroSection].scientific)
      fixed = kvFloatToDecimal(value, 17, p.layouts[zeroSection].fracPlaces);
    section = zeroSection;
  }
  return formatSection(p.sections[section], p.layouts[section], std::fabs(value), fixed, negSign, fs);
}
