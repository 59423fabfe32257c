#pragma once
// The one exact decimal of the system: database numerics, Currency and the
// expression engine's numbers. The value is a 128-bit integer mantissa scaled
// by a power of ten (about 38 significant digits, kept in the object itself);
// a value with more digits (a numeric of up to 1000 digits) is kept as its
// decimal text. Every digit and the scale are kept: "12.50" stays "12.50".
//
// A Currency value (Delphi's Currency: four places, 64-bit range) is a
// decimal marked as such: variants report it as varCurrency, any other
// decimal as varDouble. Variants carry it as QVariant::fromValue(KvDecimal);
// converters to QString, double, qlonglong and int are registered.
//
// Arithmetic is exact and allocates nothing; results keep at most MaxScale
// places and drop trailing zeros after the point (a result's text, scale()
// and precision() show none; the zeros are dropped when it is written). A result out of range raises EKvDecimalOverflow,
// division by zero EKvDivByZero; neither wraps nor rounds silently.

#include "platform/base/KvError.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <cstdint>
#include <optional>

// An exact decimal result outside the range of the type.
class EKvDecimalOverflow : public EKvVariantError {
 public:
  EKvDecimalOverflow();
};

class KvDecimal {
 public:
  // Places an arithmetic result keeps at most.
  static constexpr int MaxScale = 30;
  // Places a division keeps at least.
  static constexpr int DivisionScale = 18;
  static constexpr int CurrencyScale = 4;

  constexpr KvDecimal() = default;
  constexpr KvDecimal(long long value)  // NOLINT: implicit on purpose
      : m_lo(static_cast<std::uint64_t>(value)), m_hi(value < 0 ? -1 : 0) {}
  KvDecimal(const KvDecimal& other);
  KvDecimal(KvDecimal&& other) noexcept;
  KvDecimal& operator=(const KvDecimal& other);
  KvDecimal& operator=(KvDecimal&& other) noexcept;
  ~KvDecimal() {
    if (m_flags & BigFlag) releaseBig();
  }

  // "[+-]digits[.digits]" (also ".5" and "5.") with '.' as the point, any
  // number of digits; nullopt for anything else (spaces included).
  static std::optional<KvDecimal> fromString(QStringView text);
  static std::optional<KvDecimal> fromString(const QString& text) { return fromString(QStringView(text)); }
  // Surrounding spaces allowed, the settings' separator or '.';
  // EKvConvertError "'x' nie jest prawidłową wartością liczbową" otherwise.
  static KvDecimal parse(const QString& text, QChar decimalSeparator = QLatin1Char('.'));
  // mantissa / 10^scale; a negative scale multiplies (EKvDecimalOverflow when it does not fit).
  static KvDecimal fromScaled(__int128 mantissa, int scale);
  // The shortest decimal that reads back as `value`; nullopt for inf/nan.
  static std::optional<KvDecimal> fromDouble(double value);
  // A float as a numeric column keeps it: 15 significant digits;
  // EKvVariantError for inf/nan.
  static KvDecimal fromDouble15(double value);

  // Currency: raw = value * 10 000.
  static KvDecimal currency(std::int64_t raw);
  static KvDecimal currencyFromInt(std::int64_t value);
  // Rounded to four places half to even; EKvVariantError when out of range or not finite.
  static KvDecimal currencyFromDouble(double value);
  bool isCurrency() const { return m_flags & CurrencyFlag; }
  // The value * 10 000 of a Currency; for another decimal, of toCurrency().
  std::int64_t currencyRaw() const;
  // This value as a Currency, rounded half away from zero to four places;
  // EKvVariantError "Wartość x poza zakresem typu Currency".
  KvDecimal toCurrency() const;
  // Same value, no longer marked Currency.
  KvDecimal toPlain() const;

  // Plain notation with '.', every digit and the scale kept ("-0.50").
  QString toString() const;
  QString toString(QChar decimalSeparator) const;
  double toDouble() const;
  // Integer part (truncated toward zero); nullopt when it does not fit.
  std::optional<long long> toInt64() const;
  // Same, raising EKvVariantError "Wartość x poza zakresem liczb całkowitych".
  long long toInt64Checked() const;
  bool isInteger() const;

  bool isZero() const;
  bool isNegative() const;
  int scale() const;      // digits after the point (a result's without its trailing zeros)
  int precision() const;  // significant digits (leading zeros not counted)
  // True when the value is kept as text (more digits than the mantissa holds).
  bool isBig() const { return m_flags & BigFlag; }
  // The scaled mantissa; only for values that are not big.
  __int128 mantissa() const { return static_cast<__int128>((static_cast<unsigned __int128>(static_cast<std::uint64_t>(m_hi)) << 64) | m_lo); }

  // Same value with `places` digits after the point, rounded half away from zero.
  KvDecimal rounded(int places) const;
  // Same value with trailing zeros after the point removed.
  KvDecimal normalized() const;

  KvDecimal operator-() const;
  friend KvDecimal operator+(const KvDecimal& a, const KvDecimal& b);
  friend KvDecimal operator-(const KvDecimal& a, const KvDecimal& b);
  friend KvDecimal operator*(const KvDecimal& a, const KvDecimal& b);
  // Rounds half away from zero at max(DivisionScale, scales of the operands) places.
  friend KvDecimal operator/(const KvDecimal& a, const KvDecimal& b);

  // -1, 0, 1 by value (1.50 equals 1.5; the Currency mark does not count).
  static int compare(const KvDecimal& a, const KvDecimal& b);
  friend bool operator==(const KvDecimal& a, const KvDecimal& b) { return compare(a, b) == 0; }
  friend bool operator!=(const KvDecimal& a, const KvDecimal& b) { return compare(a, b) != 0; }
  friend bool operator<(const KvDecimal& a, const KvDecimal& b) { return compare(a, b) < 0; }
  friend bool operator>(const KvDecimal& a, const KvDecimal& b) { return compare(a, b) > 0; }
  friend bool operator<=(const KvDecimal& a, const KvDecimal& b) { return compare(a, b) <= 0; }
  friend bool operator>=(const KvDecimal& a, const KvDecimal& b) { return compare(a, b) >= 0; }

  // Registers the QVariant converters (also done when the library loads).
  static void registerMetaType();

 private:
  // TrimFlag: an arithmetic result, shown without trailing zeros.
  enum : std::uint8_t { CurrencyFlag = 1, BigFlag = 2, TrimFlag = 4 };
  struct Big;
  static KvDecimal makeBig(QString canonical);
  static KvDecimal make(__int128 mantissa, int scale);
  // An arithmetic result: rounded to MaxScale places at most, marked TrimFlag.
  static KvDecimal makeResult(__int128 mantissa, int scale);
  // Sum (sign 1) or difference (sign -1) of two values that are not big.
  static KvDecimal addSmall(const KvDecimal& a, const KvDecimal& b, int sign);
  const QString& bigText() const;
  void releaseBig();
  void setMantissa(__int128 m) {
    m_lo = static_cast<std::uint64_t>(m);
    m_hi = static_cast<std::int64_t>(m >> 64);
  }

  // The mantissa, or for a big value a pointer to its shared text.
  std::uint64_t m_lo = 0;
  std::int64_t m_hi = 0;
  std::int32_t m_scale = 0;
  std::uint8_t m_flags = 0;
};

Q_DECLARE_TYPEINFO(KvDecimal, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(KvDecimal)
