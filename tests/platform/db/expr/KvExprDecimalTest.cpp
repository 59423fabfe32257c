// The exact decimal behind numeric and money values.

#include "platform/db/expr/KvExprDecimal.h"
#include "platform/db/expr/KvExprError.h"

#include <gtest/gtest.h>

namespace {

KvExprDecimal dec(const char *text) {
  auto d = KvExprDecimal::fromString(QString::fromLatin1(text));
  if (!d) throw std::invalid_argument(text);
  return *d;
}

TEST(Decimal, TextRoundTrip) {
  for (const char *t : {"0", "1", "-1", "0.05", "-0.05", "123456789012345678901234567.89", "1000"})
    EXPECT_EQ(dec(t).toString(), QString::fromLatin1(t));
  EXPECT_EQ(dec("1.500").toString(), "1.5");
  EXPECT_EQ(dec("+.5").toString(), "0.5");
  for (const char *t : {"", "-", "1.2.3", "1e5", "12a", " 1", "."})
    EXPECT_FALSE(KvExprDecimal::fromString(QString::fromLatin1(t))) << t;
}

TEST(Decimal, Arithmetic) {
  EXPECT_EQ(dec("0.1") + dec("0.2"), dec("0.3"));
  EXPECT_EQ((dec("1.50") - dec("1.5")).toString(), "0");
  EXPECT_EQ((dec("-0.3") * dec("0.3")).toString(), "-0.09");
  EXPECT_EQ((dec("2") / dec("3")).toString(), "0.666666666666666667");
  EXPECT_EQ((dec("-2") / dec("3")).toString(), "-0.666666666666666667");
  EXPECT_EQ((dec("10") / dec("4")).toString(), "2.5");
  EXPECT_EQ((dec("1") / dec("0.001")).toString(), "1000");
  EXPECT_EQ(KvExprDecimal::fromDouble(0.1)->toString(), "0.1");
  EXPECT_EQ(KvExprDecimal::compare(dec("-2"), dec("1.5")), -1);
  EXPECT_EQ(KvExprDecimal::compare(dec("1.50"), dec("1.5")), 0);
  EXPECT_EQ(KvExprDecimal::compare(dec("100000000000000000000000000000000000"), dec("0.000000000000000000000000000001")), 1);
  EXPECT_EQ(*dec("-12.9").toInt64(), -12);
}

TEST(Decimal, OverflowAndZeroDivisionRaise) {
  const KvExprDecimal big = dec("170141183460469231731687303715884105727");
  EXPECT_THROW(big + KvExprDecimal(1), EKvExprError);
  EXPECT_THROW(big * dec("10"), EKvExprError);
  EXPECT_THROW(KvExprDecimal(1) / KvExprDecimal(0), EKvExprError);
}

}  // namespace

#include "platform/db/expr/KvExprConvert.h"
#include "platform/db/expr/KvExprFieldType.h"

namespace {

TEST(Decimal, NumericFieldsReadExactly) {
  // A numeric column may arrive as text, as a double from the wire or as a
  // currency; declared Decimal it keeps its decimal digits.
  EXPECT_EQ(kvExprTypeOfField(ftFMTBcd), KvExprType::Decimal);
  EXPECT_EQ(kvExprTypeOfField(ftCurrency), KvExprType::Decimal);
  EXPECT_EQ(kvExprTypeOfField(ftWideString), KvExprType::String);
  EXPECT_EQ(kvExprTypeOfField(ftBlob), KvExprType::Unknown);
  const KvExprType numeric = kvExprTypeOfField(ftFMTBcd);
  EXPECT_EQ(kvExprFromVariant(QVariant(QString("1234.5600")), numeric).d, dec("1234.56"));
  EXPECT_EQ(kvExprFromVariant(QVariant(0.1), numeric).d.toString(), "0.1");
  EXPECT_EQ(kvExprFromVariant(QVariant(7), numeric).d, KvExprDecimal(7));
  EXPECT_THROW(kvExprFromVariant(QVariant(QString("12x")), numeric), EKvExprError);
}

}  // namespace
