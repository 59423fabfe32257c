/*
 * Pins down how QVariant values behave under Delphi-like variant rules: type codes, conversion,
 * comparison and arithmetic. Unassigned acts as zero or empty text, while Null raises on
 * conversion to a number, boolean or date and passes through arithmetic. Currency travels as a
 * KvDecimal counted in ten-thousandths and dates as days since 1899-12-30, so many expectations
 * are raw counts. Settings passed to a call decide which separators and date order its text uses.
 */
#include "platform/base/KvDecimal.h"
#include "platform/base/KvError.h"
#include "platform/base/KvFormat.h"
#include "platform/base/KvVariant.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const KvFormatSettings& pl() { return kvPolishFormatSettings(); }
const KvFormatSettings& c() { return kvInvariantFormatSettings(); }

// Takes ten-thousandths, so cur(10000) is 1 and cur(1) is 0.0001.
QVariant cur(qint64 raw) { return QVariant::fromValue(KvDecimal::currency(raw)); }

}  // namespace

// Unassigned is a QVariant without a type, while Null is a value of its own. Code that tests for
// one must not catch the other, so each check is made in both directions.
TEST(KvVariant, NullAndUnassignedAreDistinct) {
  const QVariant u = kvUnassigned();
  const QVariant n = kvNull();
  EXPECT_TRUE(kvIsUnassigned(u));
  EXPECT_FALSE(kvIsNull(u));
  EXPECT_TRUE(kvIsNull(n));
  EXPECT_FALSE(kvIsUnassigned(n));
  EXPECT_TRUE(kvIsEmptyOrNull(u));
  EXPECT_TRUE(kvIsEmptyOrNull(n));
  EXPECT_FALSE(kvIsEmptyOrNull(QVariant(0)));
  EXPECT_FALSE(kvIsEmptyOrNull(QVariant(QString())));
  // A typed null from a database layer is Null; a nil object is not.
  EXPECT_TRUE(kvIsNull(QVariant(QMetaType::fromType<int>())));
  EXPECT_TRUE(kvIsNull(QVariant(QMetaType::fromType<QString>())));
  EXPECT_FALSE(kvIsNull(QVariant(QString())));  // an empty text is a value
  EXPECT_FALSE(kvIsNull(QVariant::fromValue(static_cast<QObject*>(nullptr))));
  // Soft null means Null or empty text. Unassigned doesn't count, and neither does a text holding
  // a blank.
  EXPECT_TRUE(kvIsSoftNull(QVariant(QString())));
  EXPECT_TRUE(kvIsSoftNull(n));
  EXPECT_FALSE(kvIsSoftNull(u));
  EXPECT_FALSE(kvIsSoftNull(QVariant(QStringLiteral(" "))));
}

TEST(KvVariant, VarTypeCodes) {
  // The codes are written as plain numbers so that a changed constant shows up here. A date alone
  // and a date with time share code 7. A list is 0x200C, the array flag 0x2000 joined with the
  // variant code 0xC.
  const struct {
    QVariant v;
    int code;
  } cases[] = {
      {QVariant(), 0},
      {kvNull(), 1},
      {QVariant::fromValue<short>(1), 2},
      {QVariant(1), 3},
      {QVariant(1.0f), 4},
      {QVariant(1.0), 5},
      {cur(10000), 6},
      {QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0))), 7},
      {QVariant(QDate(2024, 1, 1)), 7},
      {QVariant(true), 11},
      {QVariant::fromValue<qint8>(1), 16},
      {QVariant::fromValue<quint8>(1), 17},
      {QVariant::fromValue<quint16>(1), 18},
      {QVariant::fromValue<quint32>(1), 19},
      {QVariant::fromValue<qint64>(1), 20},
      {QVariant::fromValue<quint64>(1), 21},
      {QVariant(QByteArray("x")), 0x100},
      {QVariant(QStringLiteral("x")), 0x102},
      {QVariant(QVariantList{1, 2}), 0x200C},
  };
  for (const auto& t : cases) EXPECT_EQ(kvVarType(t.v), t.code) << t.v.typeName();
  EXPECT_EQ(kvVarTypeName(varUString), "UnicodeString");
  // The array flag is split off first and named as a prefix to the element type.
  EXPECT_EQ(kvVarTypeName(varArray | varVariant), "Array Variant");
  EXPECT_EQ(kvVarTypeFromName("varInteger"), varInteger);
  EXPECT_EQ(kvVarTypeFromName("varNULL"), varNull);
  EXPECT_EQ(kvVarTypeFromName("varinteger"), -1);  // names compare exactly
  EXPECT_EQ(kvVarTypeFromName("varString"), varString);
}

// Doubles are shortened to hide binary noise: 0.1 + 0.2 is stored as 0.30000000000000004 but reads
// 0.3. Plain notation holds up to 1e14 and down to 0.0001; 1e15 and 0.00001 switch to an exponent.
// A float is written with its own shorter precision, since 0.1f widened to double would read
// 0.100000001490116.
TEST(KvVariant, VarToStr) {
  const struct {
    QVariant v;
    const char* pl;
    const char* c;
  } cases[] = {
      {QVariant(), "", ""},
      {kvNull(), "", ""},
      {QVariant(true), "True", "True"},
      {QVariant(false), "False", "False"},
      {QVariant(-42), "-42", "-42"},
      {QVariant::fromValue<quint64>(18446744073709551615ull), "18446744073709551615", "18446744073709551615"},
      {QVariant(1.5), "1,5", "1.5"},
      {QVariant(0.1 + 0.2), "0,3", "0.3"},
      {QVariant(1e15), "1E15", "1E15"},
      {QVariant(1e14), "100000000000000", "100000000000000"},
      {QVariant(0.0001), "0,0001", "0.0001"},
      {QVariant(0.00001), "1E-5", "1E-5"},
      {QVariant(-1.5e-7), "-1,5E-7", "-1.5E-7"},
      {QVariant(0.1f), "0,1", "0.1"},
      {cur(123450), "12,345", "12.345"},
      {cur(-50000), "-5", "-5"},
      {QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), "2024-03-05 14:07:09", "03/05/2024 14:07:09"},
      {QVariant(QDate(2024, 3, 5)), "2024-03-05", "03/05/2024"},
      {QVariant(QTime(8, 0)), "08:00:00", "08:00:00"},
      {QVariant(QByteArray("zażółć")), "zażółć", "zażółć"},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(kvVarToStr(t.v, pl()), QString::fromUtf8(t.pl)) << t.v.typeName();
    EXPECT_EQ(kvVarToStr(t.v, c()), QString::fromUtf8(t.c)) << t.v.typeName();
  }
  // Plain conversion turns Null into empty text; this variant lets the caller choose the
  // replacement.
  EXPECT_EQ(kvVarToStrDef(kvNull(), "(NULL)"), "(NULL)");
  // A nil object pointer isn't Null, so it gets no empty text and raises as a type without a text
  // form.
  EXPECT_THROW(kvVarToStr(QVariant::fromValue(static_cast<QObject*>(nullptr))), EKvVariantError);
}

TEST(KvVariant, TextToNumbersWithBothSeparators) {
  EXPECT_DOUBLE_EQ(kvVarToFloat(QStringLiteral("1,5"), pl()), 1.5);
  EXPECT_DOUBLE_EQ(kvVarToFloat(QStringLiteral("1.5"), pl()), 1.5);
  EXPECT_DOUBLE_EQ(kvVarToFloat(QStringLiteral(" -2.5e3 "), c()), -2500);
  EXPECT_THROW(kvVarToFloat(QStringLiteral("1,5"), c()), EKvVariantError);  // ',' is not C's separator
  EXPECT_THROW(kvVarToFloat(QStringLiteral("1,5,5"), pl()), EKvVariantError);
  EXPECT_THROW(kvVarToFloat(QStringLiteral("1 000"), pl()), EKvVariantError);
  EXPECT_THROW(kvVarToFloat(QStringLiteral("abc"), pl()), EKvVariantError);
  // Integers read from text accept the $ prefix for hexadecimal. Text with a fraction goes through
  // a float and is then rounded.
  EXPECT_EQ(kvVarToInt(QStringLiteral("12")), 12);
  EXPECT_EQ(kvVarToInt(QStringLiteral("$FF")), 255);
  EXPECT_EQ(kvVarToInt(QStringLiteral("12,5"), pl()), 12);  // through float, half to even
  EXPECT_EQ(kvVarToInt(QStringLiteral("13,5"), pl()), 14);
  EXPECT_EQ(kvVarToInt(QVariant(2.5)), 2);
  EXPECT_EQ(kvVarToInt(QVariant(-2.5)), -2);
  EXPECT_EQ(kvVarToInt(QVariant(3.5)), 4);
  // True becomes -1, all bits set, so code that expects 1 from a boolean would go wrong.
  EXPECT_EQ(kvVarToInt(QVariant(true)), -1);
  // Unassigned gives 0, whereas Null raises in the same call.
  EXPECT_EQ(kvVarToInt(QVariant()), 0);
  // Currency rounds halves to even as well: 2.5 goes to 2 and 3.5 to 4.
  EXPECT_EQ(kvVarToInt(cur(25000)), 2);
  EXPECT_EQ(kvVarToInt(cur(35000)), 4);
  // 2 to the power 40 doesn't fit in 32 bits and must raise instead of being cut; the 64-bit
  // version below returns it whole.
  EXPECT_THROW(kvVarToInt(QVariant(qint64(1) << 40)), EKvVariantError);
  EXPECT_EQ(kvVarToInt64(QVariant(qint64(1) << 40)), qint64(1) << 40);
  EXPECT_THROW(kvVarToInt64(QVariant(1e30)), EKvVariantError);
}

// The message names the source and target types but not the value. For Null the error must come
// before any numeric default is used, otherwise it would be taken for 0.
TEST(KvVariant, NullRaisesOnConversionExceptToString) {
  try {
    kvVarToInt(kvNull());
    FAIL();
  } catch (const EKvVariantError& e) {
    EXPECT_EQ(e.message(), "Nie można przekształcić wariantu typu (Null) na typ (Integer)");
  }
  EXPECT_THROW(kvVarToFloat(kvNull()), EKvVariantError);
  EXPECT_THROW(kvVarToBool(kvNull()), EKvVariantError);
  EXPECT_THROW(kvVarToDateTime(kvNull()), EKvVariantError);
  try {
    kvVarToInt(QStringLiteral("x"));
    FAIL();
  } catch (const EKvVariantError& e) {
    EXPECT_EQ(e.message(), "Nie można przekształcić wariantu typu (UnicodeString) na typ (Integer)");
    // The byte text from what() must match message() in UTF-8, so handlers that know only
    // std::exception log the same words.
    EXPECT_STREQ(e.what(), "Nie można przekształcić wariantu typu (UnicodeString) na typ (Integer)");
  }
}

// Text is read as True or False in any letter case, or else as a number where non-zero is true.
// The amount 0.0001 counts as true, so it must not be rounded to an integer first. The Polish word
// for yes isn't accepted.
TEST(KvVariant, Booleans) {
  const struct {
    QVariant v;
    bool r;
  } cases[] = {{QStringLiteral("True"), true},  {QStringLiteral("false"), false}, {QStringLiteral("TRUE"), true},
               {QStringLiteral("0"), false},    {QStringLiteral("-1"), true},     {QStringLiteral("0,0"), false},
               {QVariant(0), false},            {QVariant(7), true},              {QVariant(), false},
               {QVariant(0.0), false},          {cur(1), true}};
  for (const auto& t : cases) EXPECT_EQ(kvVarToBool(t.v, pl()), t.r) << kvVarToStr(t.v).toStdString();
  EXPECT_THROW(kvVarToBool(QStringLiteral("tak")), EKvVariantError);
  // As text a boolean is a word, not the -1 it becomes as an integer.
  EXPECT_EQ(kvVarAsType(QVariant(true), varUString).toString(), "True");
}

TEST(KvVariant, CurrencyIsExact) {
  EXPECT_EQ(kvVarToCurrency(QStringLiteral("0,1"), pl()).currencyRaw(), 1000);
  // This is the largest currency value. It has 19 digits, more than a double keeps, so the text
  // must be converted without passing through one.
  EXPECT_EQ(kvVarToCurrency(QStringLiteral("922337203685477,5807"), pl()).currencyRaw(), std::numeric_limits<qint64>::max());
  EXPECT_EQ(kvVarToCurrency(QStringLiteral("1.00005"), pl()).currencyRaw(), 10000);  // half to even
  // The scaled value is 10001.5, a half whose even neighbour is 10002. The next row, 10000.51,
  // lies above the half and goes up whatever the parity.
  EXPECT_EQ(kvVarToCurrency(QStringLiteral("1.00015"), pl()).currencyRaw(), 10002);
  EXPECT_EQ(kvVarToCurrency(QStringLiteral("1.000051"), pl()).currencyRaw(), 10001);
  // A double's binary noise disappears in rounding to four places: 0.30000000000000004 becomes
  // 3000.
  EXPECT_EQ(kvVarToCurrency(QVariant(0.1 + 0.2)).currencyRaw(), 3000);
  // Just past the maximum of 922337203685477.5807, so it raises rather than wrapping to a negative
  // amount.
  EXPECT_THROW(kvVarToCurrency(QStringLiteral("922337203685478")), EKvVariantError);
  EXPECT_THROW(kvVarToCurrency(QVariant(1e300)), EKvVariantError);
  // 0.1 added ten times stays exact.
  QVariant sum = cur(0);
  for (int i = 0; i < 10; ++i) sum = kvVarAdd(sum, kvVarAsType(QStringLiteral("0,1"), varCurrency, pl()));
  EXPECT_EQ(sum.value<KvDecimal>().currencyRaw(), 10000);
  // The sum must still be currency, since a slip into double during the loop would bring back
  // binary noise.
  EXPECT_EQ(kvVarType(sum), varCurrency);
  // Multiplying the raw counts gives 225000000, which must be divided by 10000 once to reach
  // 22500, or 2.25.
  EXPECT_EQ(kvVarMul(cur(15000), cur(15000)).value<KvDecimal>().currencyRaw(), 22500);  // 1.5 * 1.5
  // Currency times double stays currency.
  EXPECT_EQ(kvVarMul(cur(10000), QVariant(1.23)).value<KvDecimal>().currencyRaw(), 12300);
}

// Below zero the whole part selects the day and the fraction counts forward from its midnight:
// -1.25 is 06:00 on 1899-12-29. The outer rows are the first day of year 1 and the last of year
// 9999.
TEST(KvVariant, DateTimeAsDaysSince1899) {
  const struct {
    double value;
    QDate date;
    QTime time;
  } cases[] = {
      {0.0, QDate(1899, 12, 30), QTime(0, 0)},
      {1.0, QDate(1899, 12, 31), QTime(0, 0)},
      {2.5, QDate(1900, 1, 1), QTime(12, 0)},
      {-1.0, QDate(1899, 12, 29), QTime(0, 0)},
      {-1.25, QDate(1899, 12, 29), QTime(6, 0)},
      {-0.5, QDate(1899, 12, 30), QTime(12, 0)},
      {45356.75, QDate(2024, 3, 5), QTime(18, 0)},
      {-693593.0, QDate(1, 1, 1), QTime(0, 0)},
      {2958465.0, QDate(9999, 12, 31), QTime(0, 0)},
  };
  for (const auto& t : cases) {
    QDate d;
    QTime tm;
    kvDecodeDateTime(t.value, &d, &tm);
    EXPECT_EQ(d, t.date) << t.value;
    EXPECT_EQ(tm, t.time) << t.value;
    // Both -0.5 and 0.5 mean noon on day zero. Encoding returns the positive form, so this row
    // can't make the round trip.
    if (t.value != -0.5) {
      EXPECT_DOUBLE_EQ(kvEncodeDateTime(t.date, t.time), t.value) << t.value;
    }
  }
  // Rounding to the millisecond carries into the next day.
  EXPECT_EQ(kvDateOf(1.9999999999), QDate(1900, 1, 1));
  EXPECT_EQ(kvTimeOf(1.9999999999), QTime(0, 0));
  // The value is nearest to -2, so the carry moves away from zero to 1899-12-28, a day earlier
  // than the whole part -1 suggests.
  EXPECT_EQ(kvDateOf(-1.9999999999), QDate(1899, 12, 28));
  EXPECT_THROW(kvDateOf(1e10), EKvConvertError);
  // NaN has no day to map to and raises the same error as a value out of range.
  EXPECT_THROW(kvDateOf(std::numeric_limits<double>::quiet_NaN()), EKvConvertError);
  EXPECT_DOUBLE_EQ(kvVarToDateTime(QVariant(QDate(2024, 3, 5))), 45356.0);
  EXPECT_DOUBLE_EQ(kvVarToDateTime(QStringLiteral("2024-03-05 18:00"), pl()), 45356.75);
  EXPECT_DOUBLE_EQ(kvVarToDateTime(QStringLiteral("2024-03-05T18:00:00"), c()), 45356.75);
  // Invariant settings put the month first, so this is 5 March. Read day first it would be 3 May,
  // a valid date with a different number.
  EXPECT_DOUBLE_EQ(kvVarToDateTime(QStringLiteral("03/05/2024"), c()), 45356.0);
  // A time alone falls on day zero and is just its fraction of a day.
  EXPECT_DOUBLE_EQ(kvVarToDateTime(QStringLiteral("12:00"), pl()), 0.5);
  EXPECT_THROW(kvVarToDateTime(QStringLiteral("2024-02-30")), EKvVariantError);
  EXPECT_EQ(kvVarAsType(QVariant(45356.75), varDate).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(18, 0)));
  // Days count from Sunday as 1, which makes Tuesday 3.
  EXPECT_EQ(kvDayOfWeek(45356.0), 3);  // a Tuesday
}

TEST(KvVariant, VarAsTypeRangesAndNull) {
  // Null survives a cast to another type, while kvVarToInt raises on it.
  EXPECT_TRUE(kvIsNull(kvVarAsType(kvNull(), varInteger)));
  EXPECT_EQ(kvVarAsType(QStringLiteral("12"), varInteger), QVariant(12));
  // The type code is checked because QVariant equality converts between number types and would
  // accept a plain int.
  EXPECT_EQ(kvVarType(kvVarAsType(QStringLiteral("12"), varSmallint)), varSmallint);
  // A value outside the target range raises instead of losing bits: 40000 exceeds 32767, 256
  // exceeds 255, and -1 has no unsigned form.
  EXPECT_THROW(kvVarAsType(QVariant(40000), varSmallint), EKvVariantError);
  EXPECT_THROW(kvVarAsType(QVariant(256), varByte), EKvVariantError);
  EXPECT_THROW(kvVarAsType(QVariant(-1), varLongWord), EKvVariantError);
  EXPECT_THROW(kvVarAsType(QVariant(-1), varUInt64), EKvVariantError);
  EXPECT_EQ(kvVarAsType(QVariant(255), varByte).value<quint8>(), 255);
  EXPECT_TRUE(kvIsUnassigned(kvVarAsType(QVariant(5), varEmpty)));
  EXPECT_EQ(kvVarAsType(QVariant(), varInteger), QVariant(0));
  EXPECT_EQ(kvVarAsType(QVariant(1.5), varUString, pl()), QVariant(QStringLiteral("1,5")));
  EXPECT_THROW(kvVarAsType(QVariant(1), varDispatch), EKvVariantError);
}

TEST(KvVariant, Comparison) {
  using R = KvVarRelation;
  // Unassigned takes the zero, empty or false value that suits the other side. Null equals itself
  // and sorts below the rest, even below unassigned. The large integers differ by one at 2 to the
  // power 53, where doubles would make them equal, and the unsigned maximum must not match -1
  // through its bits. True equals -1 yet ranks above false, so two booleans can't be compared by
  // their integer values.
  const struct {
    QVariant a, b;
    R r;
  } cases[] = {
      {QVariant(), QVariant(0), R::Equal},
      {QVariant(), QStringLiteral(""), R::Equal},
      {QVariant(), QVariant(false), R::Equal},
      {QVariant(), QVariant(1), R::LessThan},
      {kvNull(), kvNull(), R::Equal},
      {kvNull(), QVariant(), R::LessThan},
      {kvNull(), QVariant(-5), R::LessThan},
      {QVariant(3), kvNull(), R::GreaterThan},
      {QStringLiteral("10"), QVariant(9), R::GreaterThan},  // as numbers, not text
      {QStringLiteral("1,5"), QVariant(1.5), R::Equal},
      {QStringLiteral("10"), QStringLiteral("9"), R::LessThan},  // as text
      {QStringLiteral("a"), QStringLiteral("B"), R::GreaterThan},  // case-sensitive
      {QVariant(1), QVariant(1.0), R::Equal},
      {cur(10000), QVariant(1), R::Equal},
      {QVariant::fromValue<quint64>(18446744073709551615ull), QVariant(-1), R::GreaterThan},
      {QVariant(qint64(9007199254740993)), QVariant(qint64(9007199254740992)), R::GreaterThan},
      {QVariant(true), QVariant(false), R::GreaterThan},
      {QVariant(true), QVariant(-1), R::Equal},
      {QVariant(QDate(2024, 1, 2)), QVariant(QDateTime(QDate(2024, 1, 1), QTime(23, 0))), R::GreaterThan},
      {QVariant(QDate(2024, 1, 1)), QStringLiteral("2024-01-01"), R::Equal},
  };
  for (const auto& t : cases)
    EXPECT_EQ(kvVarCompare(t.a, t.b, pl()), t.r) << kvVarToStr(t.a).toStdString() << " vs " << kvVarToStr(t.b).toStdString();
  EXPECT_THROW(kvVarCompare(QStringLiteral("abc"), QVariant(1)), EKvVariantError);
  EXPECT_TRUE(kvVarEquals(kvNull(), kvNull()));
  EXPECT_FALSE(kvVarEquals(kvNull(), QVariant()));
  // Sorting needs an answer for each pair, so text that isn't a number must not raise here as it
  // does in kvVarCompare.
  EXPECT_NO_THROW(kvVarSortCompare(QStringLiteral("abc"), QVariant(1)));
  EXPECT_EQ(kvVarSortCompare(kvNull(), QVariant(1)), -1);
}

// Integer results widen when they overflow: 2147483647 + 1 becomes a 64-bit integer, and the
// 64-bit maximum + 1 becomes a double. Text meeting a number is computed as a double, so "1" + 2
// is 3.0, while two texts are joined. Integer division cuts toward zero and the remainder takes
// the sign of the dividend: -7 is -3 * 2 - 1. Logical operators stay boolean when a boolean meets
// a boolean or its text form, and work on bits for integers, so 12 and 10 give 8.
TEST(KvVariant, Arithmetic) {
  const struct {
    KvVarOp op;
    QVariant a, b, r;
  } cases[] = {
      {KvVarOp::Add, QVariant(1), QVariant(2), QVariant(3)},
      {KvVarOp::Add, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("ab")},
      {KvVarOp::Add, QStringLiteral("1"), QVariant(2), QVariant(3.0)},
      {KvVarOp::Add, QVariant(), QStringLiteral("x"), QStringLiteral("x")},
      {KvVarOp::Add, QVariant(), QVariant(5), QVariant(5)},
      {KvVarOp::Add, QVariant(2147483647), QVariant(1), QVariant(qint64(2147483648))},
      {KvVarOp::Add, QVariant(std::numeric_limits<qint64>::max()), QVariant(1), QVariant(9223372036854775808.0)},
      {KvVarOp::Subtract, QVariant(1.5), QVariant(1), QVariant(0.5)},
      {KvVarOp::Multiply, QVariant(3), QStringLiteral("2,5"), QVariant(7.5)},
      {KvVarOp::Divide, QVariant(7), QVariant(2), QVariant(3.5)},
      {KvVarOp::IntDivide, QVariant(7), QVariant(2), QVariant(3)},
      {KvVarOp::IntDivide, QVariant(-7), QVariant(2), QVariant(-3)},
      {KvVarOp::Modulus, QVariant(-7), QVariant(2), QVariant(-1)},
      {KvVarOp::And, QVariant(true), QVariant(false), QVariant(false)},
      {KvVarOp::Or, QVariant(true), QStringLiteral("False"), QVariant(true)},
      {KvVarOp::And, QVariant(12), QVariant(10), QVariant(8)},
      {KvVarOp::Xor, QVariant(12), QVariant(10), QVariant(6)},
      {KvVarOp::Shl, QVariant(1), QVariant(4), QVariant(16)},
  };
  for (const auto& t : cases) {
    const QVariant r = kvVarOp(t.op, t.a, t.b, pl());
    // The type is compared separately because kvVarEquals treats 3 and 3.0 as equal and would hide
    // a wrong result type.
    EXPECT_EQ(kvVarType(r), kvVarType(t.r)) << static_cast<int>(t.op) << " " << kvVarToStr(t.a).toStdString();
    EXPECT_TRUE(kvVarEquals(r, t.r)) << kvVarToStr(r).toStdString() << " expected " << kvVarToStr(t.r).toStdString();
  }
  for (KvVarOp op : {KvVarOp::Add, KvVarOp::Subtract, KvVarOp::Multiply, KvVarOp::Divide, KvVarOp::And}) {
    EXPECT_TRUE(kvIsNull(kvVarOp(op, kvNull(), QVariant(1))));
    // The text isn't a number, yet no error comes: Null has to be noticed before the other operand
    // is converted.
    EXPECT_TRUE(kvIsNull(kvVarOp(op, QStringLiteral("x"), kvNull())));
  }
  EXPECT_THROW(kvVarDiv(QVariant(1), QVariant(0)), EKvDivByZero);
  EXPECT_THROW(kvVarOp(KvVarOp::IntDivide, QVariant(1), QVariant(0)), EKvDivByZero);
  // Unassigned counts as zero, so it's a division by zero and not a conversion error.
  EXPECT_THROW(kvVarOp(KvVarOp::Modulus, QVariant(1), QVariant()), EKvDivByZero);
  EXPECT_THROW(kvVarSub(QStringLiteral("a"), QVariant(1)), EKvVariantError);
  // Dates: date + days is a date, date - date is days.
  const QVariant d = QVariant(QDate(2024, 2, 28));
  EXPECT_EQ(kvVarAdd(d, QVariant(2)).toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
  EXPECT_EQ(kvVarType(kvVarSub(QVariant(QDate(2024, 3, 1)), d)), varDouble);
  EXPECT_DOUBLE_EQ(kvVarSub(QVariant(QDate(2024, 3, 1)), d).toDouble(), 2.0);
  EXPECT_EQ(kvVarNeg(QVariant(5)), QVariant(-5));
  EXPECT_TRUE(kvIsNull(kvVarNeg(kvNull())));
  EXPECT_EQ(kvVarNot(QVariant(true)), QVariant(false));
  // On an integer, not flips the bits, turning 0 into -1; on a boolean it swaps the truth value.
  EXPECT_EQ(kvVarNot(QVariant(0)), QVariant(-1));
}
