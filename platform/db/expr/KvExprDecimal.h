#pragma once
// Exact decimal number: a 128-bit integer mantissa scaled by a power of ten.
// Numeric and money values keep their digits (0.1 + 0.2 is exactly 0.3);
// about 38 significant digits, at most MaxScale of them after the point.
// Overflow raises EKvExprError, it never wraps.

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

class KvExprDecimal {
public:
  static constexpr int MaxScale = 30;
  // Digits after the point that a division keeps at least.
  static constexpr int DivisionScale = 18;

  constexpr KvExprDecimal() = default;
  constexpr KvExprDecimal(long long value) : m_mantissa(value), m_scale(0) {}  // NOLINT: implicit on purpose

  // "[+-]digits[.digits]" with '.' as the point; nullopt for anything else.
  static std::optional<KvExprDecimal> fromString(QStringView text);
  // The shortest decimal that reads back as `value`; nullopt for inf/nan.
  static std::optional<KvExprDecimal> fromDouble(double value);
  static KvExprDecimal fromScaled(__int128 mantissa, int scale);

  // Plain notation without exponent and without trailing zeros after the point.
  QString toString() const;
  double toDouble() const;
  // Integer part (truncated toward zero); nullopt when it does not fit.
  std::optional<long long> toInt64() const;
  bool isInteger() const;

  bool isZero() const { return m_mantissa == 0; }
  bool isNegative() const { return m_mantissa < 0; }
  __int128 mantissa() const { return m_mantissa; }
  int scale() const { return m_scale; }

  KvExprDecimal operator-() const;
  friend KvExprDecimal operator+(const KvExprDecimal &a, const KvExprDecimal &b);
  friend KvExprDecimal operator-(const KvExprDecimal &a, const KvExprDecimal &b);
  friend KvExprDecimal operator*(const KvExprDecimal &a, const KvExprDecimal &b);
  // Raises on division by zero; rounds half away from zero at
  // max(DivisionScale, scales of the operands) digits.
  friend KvExprDecimal operator/(const KvExprDecimal &a, const KvExprDecimal &b);

  // -1, 0, 1 by value (1.50 equals 1.5).
  static int compare(const KvExprDecimal &a, const KvExprDecimal &b);
  friend bool operator==(const KvExprDecimal &a, const KvExprDecimal &b) { return compare(a, b) == 0; }
  friend bool operator<(const KvExprDecimal &a, const KvExprDecimal &b) { return compare(a, b) < 0; }

  // Same value with trailing zeros after the point removed.
  KvExprDecimal normalized() const;

private:
  __int128 m_mantissa = 0;
  int m_scale = 0;
};

Q_DECLARE_METATYPE(KvExprDecimal)
