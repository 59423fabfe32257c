#pragma once
// An exact decimal value of a numeric column, kept as its decimal text
// ("-12.50"): the digits the server sent, never passed through binary
// floating point. Variants carry it as QVariant::fromValue(KvBcd); converters
// to QString and double are registered, so QVariant::toString() and
// toDouble() work on it.

#include "platform/base/KvCurrency.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <optional>

class KvBcd {
 public:
  KvBcd() : m_text(QStringLiteral("0")) {}
  // "[+-]digits[.digits]" (also ".5", "5."); nullopt for anything else.
  static std::optional<KvBcd> fromString(const QString& text);
  // Decimal separator of the settings or '.'; raises EKvConvertError.
  static KvBcd parse(const QString& text, QChar decimalSeparator = QLatin1Char('.'));
  static KvBcd fromInt(qint64 v);
  // mantissa / 10^scale (scale >= 0).
  static KvBcd fromScaled(qint64 mantissa, int scale);
  static KvBcd fromCurrency(KvCurrency v);
  // The shortest text that reads back as v (15 significant digits at most).
  static KvBcd fromDouble(double v);

  // Canonical text with '.' ("-0.5", "12.50": trailing zeros kept as given).
  const QString& toString() const { return m_text; }
  // Same with the decimal separator.
  QString toString(QChar decimalSeparator) const;
  double toDouble() const;
  // Rounded half to even to four places; EKvVariantError when out of range.
  KvCurrency toCurrency() const;
  // Truncated toward zero; EKvVariantError when out of range.
  qint64 toInt64() const;
  bool isZero() const;
  bool isNegative() const { return m_text.startsWith(QLatin1Char('-')); }
  int scale() const;      // digits after the point
  int precision() const;  // significant digits

  // Same value with `scale` places, rounded half away from zero.
  KvBcd rounded(int scale) const;

  static int compare(const KvBcd& a, const KvBcd& b);
  friend bool operator==(const KvBcd& a, const KvBcd& b) { return compare(a, b) == 0; }
  friend bool operator<(const KvBcd& a, const KvBcd& b) { return compare(a, b) < 0; }

  // Registers the QVariant converters (done once, from the dataset layer).
  static void registerMetaType();

 private:
  explicit KvBcd(QString canonical) : m_text(std::move(canonical)) {}
  QString m_text;
};

Q_DECLARE_TYPEINFO(KvBcd, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(KvBcd)
