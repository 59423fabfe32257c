#pragma once
// Delphi's Currency: an exact decimal with four places, kept as a 64-bit
// integer scaled by 10 000. Variants carry it as QVariant::fromValue(KvCurrency).

#include <QtCore/QMetaType>

#include <compare>
#include <cstdint>

struct KvCurrency {
  static constexpr std::int64_t scale = 10000;
  std::int64_t raw = 0;  // value * 10 000

  static constexpr KvCurrency fromRaw(std::int64_t r) { return KvCurrency{r}; }
  static constexpr KvCurrency fromInt(std::int64_t v) { return KvCurrency{v * scale}; }
  // Rounds to four places, half to even as Delphi's float-to-currency does;
  // EKvVariantError when the value is outside the currency range or not finite.
  static KvCurrency fromDouble(double v);
  double toDouble() const { return static_cast<double>(raw) / scale; }

  friend constexpr bool operator==(KvCurrency a, KvCurrency b) = default;
  friend constexpr auto operator<=>(KvCurrency a, KvCurrency b) = default;
};

Q_DECLARE_METATYPE(KvCurrency)
