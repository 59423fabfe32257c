// The one exact decimal: numerics of any length, Currency and the numbers of
// the expression engine.

#include "platform/base/KvDecimal.h"

#include <QtCore/QVariant>

#include <gtest/gtest.h>

namespace {

// Turns a refused text into an exception, so a mistyped literal fails the test at once instead of
// dereferencing an empty result.
KvDecimal dec(const char* text) {
  auto d = KvDecimal::fromString(QString::fromLatin1(text));
  if (!d) throw std::invalid_argument(text);
  return *d;
}

// The two lengths cover both storage forms: 30 digits fit the 128-bit mantissa, while 100 digits,
// 30 of them after the point, are held as a big value.
const char* const kThirty = "123456789012345678901234567.891";
const char* const kHundred =
    "1234567890123456789012345678901234567890123456789012345678901234567890.123456789012345678901234567890";

TEST(KvDecimal, TextKeepsEveryDigitAndTheScale) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Trailing zeros are part of the value's scale and survive, while a plus sign, leading zeros and
  // the sign of zero do not: -0.00 becomes 0.00. The last three rows straddle 2^127 - 1, the
  // largest signed 128-bit number, where storage has to change without losing a digit.
  const Case cases[] = {
      {"0", "0"},       {"1", "1"},         {"-1", "-1"},           {"0.05", "0.05"},
      {"-0.05", "-0.05"}, {"12.50", "12.50"}, {"1.500", "1.500"},     {"+.5", "0.5"},
      {"5.", "5"},      {"-0.00", "0.00"},  {"007.10", "7.10"},     {"1000", "1000"},
      {kThirty, kThirty}, {kHundred, kHundred}, {"-0000.0001", "-0.0001"},
      {"170141183460469231731687303715884105727", "170141183460469231731687303715884105727"},
      {"170141183460469231731687303715884105728", "170141183460469231731687303715884105728"},
      {"-170141183460469231731687303715884105729", "-170141183460469231731687303715884105729"},
  };
  for (const Case& c : cases) EXPECT_EQ(dec(c.in).toString(), QString::fromLatin1(c.out)) << c.in;
  // The strict reader takes no exponent, blanks or comma, and wants at least one digit. It signals
  // failure with an empty result.
  for (const char* t : {"", "-", "1.2.3", "1e5", "12a", " 1", ".", "1,5"})
    EXPECT_FALSE(KvDecimal::fromString(QString::fromLatin1(t))) << t;
  EXPECT_TRUE(dec(kHundred).isBig());
  EXPECT_FALSE(dec(kThirty).isBig());
  EXPECT_EQ(dec("1.500").normalized().toString(), "1.5");
  EXPECT_EQ(dec("12.50").toString(QLatin1Char(',')), "12,50");
  // Unlike fromString, parse skips surrounding blanks, takes the decimal separator as an argument
  // and throws on bad text.
  EXPECT_EQ(KvDecimal::parse(QStringLiteral(" 12,50 "), QLatin1Char(',')).toString(), "12.50");
  EXPECT_THROW(KvDecimal::parse(QStringLiteral("12x")), EKvConvertError);
}

TEST(KvDecimal, ScalePrecisionAndParts) {
  EXPECT_EQ(dec("12.50").scale(), 2);
  EXPECT_EQ(dec("12.50").precision(), 4);
  // Precision does not fall below the scale: 0.05 has one significant digit but counts as 2.
  EXPECT_EQ(dec("0.05").precision(), 2);
  EXPECT_EQ(dec(kHundred).scale(), 30);
  EXPECT_EQ(dec(kHundred).precision(), 100);
  // The fraction is cut off towards zero, so -12.9 gives -12. A value outside 64 bits gives an
  // empty result, not a wrapped number.
  EXPECT_EQ(*dec("-12.9").toInt64(), -12);
  EXPECT_FALSE(dec("99999999999999999999").toInt64());
  EXPECT_FALSE(dec(kHundred).toInt64());
  EXPECT_TRUE(dec("3.000").isInteger());
  EXPECT_FALSE(dec("3.001").isInteger());
  EXPECT_TRUE(dec("-0.000").isZero());
  EXPECT_FALSE(dec("-0.000").isNegative());
  EXPECT_TRUE(dec(("-" + std::string(kHundred)).c_str()).isNegative());
  EXPECT_DOUBLE_EQ(dec("-12.25").toDouble(), -12.25);
  EXPECT_DOUBLE_EQ(dec(kHundred).toDouble(), 1.2345678901234568e69);
}

// The result has exactly the requested number of places: 1.2 at 3 is padded to 1.200, and 9.999 at
// 2 carries over to 10.00. A negative value that rounds to zero loses its sign. Long values round
// as well.
TEST(KvDecimal, RoundingHalfAwayFromZero) {
  struct Case {
    const char* in;
    int places;
    const char* out;
  };
  const Case cases[] = {
      {"2.5", 0, "3"},         {"-2.5", 0, "-3"},     {"2.45", 1, "2.5"},   {"1.2", 3, "1.200"},
      {"9.999", 2, "10.00"},   {"-0.004", 2, "0.00"}, {"0.00005", 4, "0.0001"},
      {kHundred, 2, "1234567890123456789012345678901234567890123456789012345678901234567890.12"},
  };
  for (const Case& c : cases) EXPECT_EQ(dec(c.in).rounded(c.places).toString(), QString::fromLatin1(c.out)) << c.in;
}

TEST(KvDecimal, ArithmeticIsExactAndDropsTrailingZeros) {
  EXPECT_EQ(dec("0.1") + dec("0.2"), dec("0.3"));
  EXPECT_EQ((dec("0.10") + dec("0.20")).toString(), "0.3");
  EXPECT_EQ((dec("1.50") - dec("1.5")).toString(), "0");
  EXPECT_EQ((dec("-0.3") * dec("0.3")).toString(), "-0.09");
  // An endless quotient is cut to a limited number of places with its last digit rounded,
  // symmetrically for both signs.
  EXPECT_EQ((dec("2") / dec("3")).toString(), "0.666666666666666667");
  EXPECT_EQ((dec("-2") / dec("3")).toString(), "-0.666666666666666667");
  EXPECT_EQ((dec("10") / dec("4")).toString(), "2.5");
  EXPECT_EQ((dec("1") / dec("0.001")).toString(), "1000");
  // The fractions .891 and .009 add up to .900, of which .9 remains.
  EXPECT_EQ((dec(kThirty) + dec("0.009")).toString(), "123456789012345678901234567.9");
  // Negation is not treated as arithmetic here: the scale stays, so 12.50 gives -12.50.
  EXPECT_EQ((-dec("12.50")).toString(), "-12.50");
  // A long value whose zeros drop fits the mantissa again.
  EXPECT_EQ((dec("1.0000000000000000000000000000000000000000000000") * dec("2")).toString(), "2");
  // A result's zeros count nowhere: not in its text, scale or precision, nor
  // in the range of the next operation.
  const KvDecimal product = dec("1.10") * dec("1.10");
  EXPECT_EQ(product.toString(), "1.21");
  EXPECT_EQ(product.scale(), 2);
  EXPECT_EQ((dec("1.10") + dec("2.20")).scale(), 1);
  EXPECT_EQ((dec("1.10") + dec("2.20")).precision(), 2);
  EXPECT_EQ((dec("1.00000000000000000000000000000") + dec("10000000000")).toString(), "10000000001");
  // Rounded once to MaxScale places, not digit by digit.
  EXPECT_EQ((dec("0.0000000000000000149") * dec("0.0000000000001")).toString(), "0.000000000000000000000000000001");
}

// Long values can be stored, rounded and compared, but a sum whose digits do not fit the mantissa
// raises instead of losing digits. Division by zero has its own error type.
TEST(KvDecimal, OverflowAndZeroDivisionRaise) {
  const KvDecimal big = dec("170141183460469231731687303715884105727");
  EXPECT_THROW(big + KvDecimal(1), EKvDecimalOverflow);
  EXPECT_THROW(big * dec("10"), EKvDecimalOverflow);
  EXPECT_THROW(dec(kHundred) + KvDecimal(1), EKvDecimalOverflow);
  EXPECT_THROW(KvDecimal(1) / KvDecimal(0), EKvDivByZero);
  try {
    (void)(big + big);
  } catch (const EKvDecimalOverflow& e) {
    // The message is compared word for word, so rewording it means changing this text too.
    EXPECT_EQ(e.message(), "przekroczony zakres wartości dziesiętnej");
  }
}

TEST(KvDecimal, CompareByValueAcrossLengths) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // These strings must outlive the table, which keeps only the pointers from c_str().
  const std::string negHundred = "-" + std::string(kHundred);
  const std::string hundredPlus = std::string(kHundred) + "0001";
  // Comparison must not depend on a common scale that fits: bringing the 36-digit integer and the
  // 30-place fraction together would take far more than 128 bits. The pair with hundredPlus
  // differs only in the four places added at the end.
  const Case cases[] = {
      {"-2", "1.5", -1},
      {"1.50", "1.5", 0},
      {"100000000000000000000000000000000000", "0.000000000000000000000000000001", 1},
      {kHundred, kThirty, 1},
      {negHundred.c_str(), "-1", -1},
      {kHundred, hundredPlus.c_str(), -1},
      {kHundred, kHundred, 0},
      {"0", "-0.000", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KvDecimal::compare(dec(c.a), dec(c.b)), c.expected) << c.a << " " << c.b;
    // Swapping the operands must flip the sign, which catches a branch that handles a long value
    // on one side only.
    EXPECT_EQ(KvDecimal::compare(dec(c.b), dec(c.a)), -c.expected) << c.b << " " << c.a;
  }
}

// The raw number counts ten-thousandths, so 123450 is 12.3450. The currency mark does not affect
// equality, and arithmetic drops it.
TEST(KvDecimal, CurrencyIsAMarkedFourPlaceDecimal) {
  const KvDecimal c = KvDecimal::currency(123450);
  EXPECT_TRUE(c.isCurrency());
  EXPECT_EQ(c.toString(), "12.3450");
  EXPECT_EQ(c.currencyRaw(), 123450);
  EXPECT_EQ(c, dec("12.345"));
  EXPECT_FALSE(c.toPlain().isCurrency());
  EXPECT_FALSE((c + c).isCurrency());
  // Extra places are rounded half away from zero: 1.23456 is 12345.6 ten-thousandths and becomes
  // 12346, and -1.23455 is -12345.5 and becomes -12346.
  EXPECT_EQ(dec("1.23456").toCurrency().currencyRaw(), 12346);
  EXPECT_EQ(dec("-1.23455").toCurrency().currencyRaw(), -12346);
  // The largest raw value, 9223372036854775807, is this amount; one ten-thousandth more has to
  // raise.
  EXPECT_EQ(dec("922337203685477.5807").toCurrency().currencyRaw(), std::numeric_limits<std::int64_t>::max());
  EXPECT_THROW(dec("922337203685477.5808").toCurrency(), EKvVariantError);
  EXPECT_THROW(dec(kHundred).toCurrency(), EKvVariantError);
  EXPECT_EQ(KvDecimal::currencyFromInt(-3).currencyRaw(), -30000);
  // The integer itself fits 64 bits, but multiplying it by 10000 for the raw form does not.
  EXPECT_THROW(KvDecimal::currencyFromInt(std::numeric_limits<std::int64_t>::max() / 1000), EKvVariantError);
}

TEST(KvDecimal, FromDouble) {
  EXPECT_EQ(KvDecimal::fromDouble(0.1)->toString(), "0.1");
  // fromDouble keeps the digits that identify the double, so the binary error of 0.1 + 0.2 shows;
  // fromDouble15 rounds to 15 significant digits and hides it.
  EXPECT_EQ(KvDecimal::fromDouble(0.1 + 0.2)->toString(), "0.30000000000000004");
  EXPECT_EQ(KvDecimal::fromDouble15(0.1 + 0.2).toString(), "0.3");
  EXPECT_EQ(KvDecimal::fromDouble15(-1234.5).toString(), "-1234.5");
  // The two differ on failure as well: infinity gives an empty result here, while fromDouble15
  // throws for a NaN.
  EXPECT_FALSE(KvDecimal::fromDouble(qInf()));
  EXPECT_THROW(KvDecimal::fromDouble15(qQNaN()), EKvVariantError);
}

TEST(KvDecimal, VariantCarriesItWithConverters) {
  const QVariant v = QVariant::fromValue(dec(kHundred));
  EXPECT_EQ(v.toString(), QString::fromLatin1(kHundred));
  // Through QVariant the value is rounded, -12.5 to -13, whereas toInt64 cuts the fraction off.
  EXPECT_EQ(QVariant::fromValue(dec("-12.5")).toLongLong(), -13);
  EXPECT_EQ(QVariant::fromValue(dec("12.4")).toInt(), 12);
  EXPECT_DOUBLE_EQ(QVariant::fromValue(dec("12.25")).toDouble(), 12.25);
  EXPECT_EQ(v.value<KvDecimal>(), dec(kHundred));
  // QVariant equality has to compare by value, so a different scale does not make two numbers
  // unequal.
  EXPECT_TRUE(QVariant::fromValue(dec("1.50")) == QVariant::fromValue(dec("1.5")));
  // Copies share a long value's text; each copy lives on its own.
  KvDecimal a = dec(kHundred);
  KvDecimal b = a;
  // Assigning to the original must leave the copy's shared text intact, and the move below must
  // hand that text on whole.
  a = dec("1");
  EXPECT_EQ(b.toString(), QString::fromLatin1(kHundred));
  KvDecimal c = std::move(b);
  EXPECT_EQ(c.toString(), QString::fromLatin1(kHundred));
  // A larger object would make QVariant allocate for every decimal it carries, so a new member has
  // to fit into these 24 bytes.
  EXPECT_EQ(sizeof(KvDecimal), 24u);  // fits a QVariant without a heap block
}

}  // namespace
