/*
 * Compares and checks names one UTF-16 unit at a time, in a single pass without allocating.
 */
#include "framework/core/model/KvNames.h"

bool KvSameName(QStringView a, QStringView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    char16_t x = a[i].unicode(), y = b[i].unicode();
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

bool KvIsValidIdent(QStringView name) {
  if (name.isEmpty()) return false;
  // True while the next character must open a part: "a.b" passes, "a..b" fails at the second dot
  // and "a." at the final return.
  bool partStart = true;
  for (const QChar c : name) {
    if (c == QLatin1Char('.')) {
      if (partStart) return false;  // empty part: leading dot or two dots
      partStart = true;
      continue;
    }
    const bool letter = c.isLetter() || c == QLatin1Char('_');
    if (partStart ? !letter : !(letter || c.isDigit())) return false;
    partStart = false;
  }
  return !partStart;  // no trailing dot
}
