// Delphi's FormatFloat: picture patterns with sections, digit placeholders,
// thousands, scientific notation and literal text.

#include "platform/base/KvError.h"
#include "platform/base/KvFloatDecimal.h"
#include "platform/base/KvFormat.h"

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

// Formats |value| with one section; `negSign` puts '-' in front.
QString formatSection(const QString& s, double value, bool negSign, const KvFormatSettings& fs) {
  const Layout l = analyse(s);
  QString intDigits, fracDigits;
  int exponent = 0;
  if (l.scientific) {
    // Mantissa with intPlaces digits before the point (at least one).
    const int lead = std::max(1, l.intPlaces);
    const KvFloatDecimal d = kvFloatToDecimal(value, std::min(17, lead + l.fracPlaces));
    if (!d.isZero()) exponent = d.exponent - lead;
    QString digits = QString::fromLatin1(d.digits);
    while (digits.size() < lead) digits.append(QLatin1Char('0'));
    intDigits = digits.left(lead);
    fracDigits = digits.mid(lead);
    if (l.intPlaces == 0 && intDigits == QLatin1String("0")) intDigits.clear();
  } else {
    const KvFloatDecimal d = kvFloatToDecimal(value, 17, l.fracPlaces);
    if (d.isZero()) {
      intDigits.clear();
    } else if (d.exponent <= 0) {
      fracDigits = QString(-d.exponent, QLatin1Char('0')) + QString::fromLatin1(d.digits);
    } else {
      const QString all = QString::fromLatin1(d.digits);
      intDigits = all.left(d.exponent).leftJustified(d.exponent, QLatin1Char('0'));
      fracDigits = all.mid(d.exponent);
    }
  }
  while (fracDigits.size() < l.fracZeros) fracDigits.append(QLatin1Char('0'));
  if (intDigits.size() < l.intZeros) intDigits = intDigits.rightJustified(l.intZeros, QLatin1Char('0'));
  // The digits that have no placeholder of their own go with the first one.
  const int extra = std::max(0, static_cast<int>(intDigits.size()) - l.intPlaces);
  const int total = static_cast<int>(intDigits.size());

  QString out;
  if (negSign) out.append(QLatin1Char('-'));
  QChar quote;
  int intIndex = 0;   // placeholders before the point seen so far
  int fracIndex = 0;  // placeholders after the point seen so far
  bool afterPoint = false;
  auto emitInt = [&](int from, int to) {  // digits [from, to) of intDigits
    for (int k = from; k < to; ++k) {
      out.append(intDigits[k]);
      const int fromRight = total - k - 1;
      if (l.thousands && fromRight > 0 && fromRight % 3 == 0) out.append(fs.thousandSeparator);
    }
  };
  for (int i = 0; i < s.size(); ++i) {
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
        if (fracIndex < fracDigits.size()) out.append(fracDigits[fracIndex]);
        ++fracIndex;
      }
      continue;
    }
    if (c == QLatin1Char('.') && !afterPoint) {
      afterPoint = true;
      if (l.intPlaces == 0 && intIndex == 0) emitInt(0, extra);
      if (!fracDigits.isEmpty()) out.append(fs.decimalSeparator);
      continue;
    }
    if (c == QLatin1Char(',') && !afterPoint) continue;
    out.append(c);
  }
  // A pattern without any placeholder still shows nothing of the number,
  // as Delphi does ("'tekst'" gives the text).
  return out;
}

}  // namespace

QString kvFormatFloat(const QString& pattern, double value, const KvFormatSettings& fs) {
  if (pattern.isEmpty()) return kvFloatToStr(value, fs);
  if (!std::isfinite(value)) return kvFloatToStr(value, fs);
  const QStringList secs = sections(pattern);
  if (secs.size() > 3) throw EKvConvertError(QStringLiteral("Format '%1' jest nieprawidłowy").arg(pattern));
  QString section = secs[0];
  bool negSign = false;
  if (value < 0) {
    if (secs.size() >= 2 && !secs[1].isEmpty()) {
      section = secs[1];
    } else {
      negSign = true;
    }
  }
  // A value that shows as zero in its section takes the zero section.
  const Layout l = analyse(section);
  const bool showsZero = !l.scientific && kvFloatToDecimal(value, 17, l.fracPlaces).isZero();
  if (value == 0 || showsZero) {
    negSign = false;
    if (secs.size() >= 3 && !secs[2].isEmpty()) section = secs[2];
    else section = secs[0];
  }
  return formatSection(section, std::fabs(value), negSign, fs);
}
