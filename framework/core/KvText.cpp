/*
 * Converts numbers, variants and string lists to and from locale-independent text, using the
 * invariant format settings for each number.
 */
#include "framework/core/KvText.h"

#include "platform/base/KvFormat.h"
#include "platform/base/KvVariant.h"


QString KvXmlFloatToStr(double value) { return kvFloatToStr(value, kvInvariantFormatSettings()); }

std::optional<double> KvXmlStrToFloat(const QString& text) {
  QString t = text.trimmed();
  // A comma is taken as a decimal point, not as a thousands separator.
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  double v = 0;
  if (kvTryStrToFloat(t, &v, kvInvariantFormatSettings())) return v;
  return std::nullopt;
}

QString KvXmlVarToStr(const QVariant& v) { return kvVarToStr(v, kvInvariantFormatSettings()); }

QString KvStringsText(const QStringList& lines) {
  QString r;
  for (const QString& l : lines) {
    r += l;
    r += QLatin1String("\r\n");
  }
  return r;
}

QStringList KvStringsFromText(const QString& text) {
  QStringList r;
  qsizetype start = 0;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      r << text.mid(start, i - start);
      // CR LF counts as one break; without this step it would add an extra empty line.
      if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  // Keeps a last line that has no break: "a", CR LF, CR LF, "b" gives "a", "" and "b".
  if (start < n) r << text.mid(start);
  return r;
}
