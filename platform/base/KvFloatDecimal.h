#pragma once
// Decimal digits of a double as the Delphi text routines need them (private to
// platform/base). value = 0.d1d2d3... * 10^exponent; digits carry no trailing
// zeros; zero has no digits. Rounding is half away from zero on the 17
// significant digits of the shortest exact-enough form, as Delphi rounds.

#include <QtCore/QByteArray>
#include <QtCore/QString>

// Up to 39 decimal digits kept inline (a double gives 17, an exact decimal
// up to 38): formatting a number allocates nothing for its digits.
struct KvDigitString {
  char buf[40] = {};
  int n = 0;
  int size() const { return n; }
  bool isEmpty() const { return n == 0; }
  char operator[](int i) const { return buf[i]; }
  char& operator[](int i) { return buf[i]; }
  void assign(const char* s) {
    n = 0;
    while (*s && n < 39) buf[n++] = *s++;
  }
  QString mid(int from) const { return from >= n ? QString() : QString::fromLatin1(buf + from, n - from); }
  QString toString() const { return QString::fromLatin1(buf, n); }
  QByteArray toByteArray() const { return QByteArray(buf, n); }
};

struct KvFloatDecimal {
  bool negative = false;
  bool special = false;   // infinity or NaN: text holds "INF", "-INF" or "NAN"
  KvDigitString digits;
  int exponent = 0;
  QString text;
  bool isZero() const { return !special && digits.isEmpty(); }
};

// At most `precision` significant digits (1..17) and, when decimals >= 0,
// at most `decimals` digits after the decimal point.
KvFloatDecimal kvFloatToDecimal(double value, int precision, int decimals = -1);

// Integer part grouped by threes with the separator (no sign).
QString kvGroupThousands(const QString& intDigits, QChar separator);
