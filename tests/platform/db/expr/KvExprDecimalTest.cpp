// Numeric and money values in the expression engine.

#include "platform/base/KvDecimal.h"
#include "platform/db/expr/KvExprError.h"
#include "platform/db/expr/KvExpression.h"

#include <gtest/gtest.h>

namespace {

KvDecimal dec(const char *text) {
  auto d = KvDecimal::fromString(QString::fromLatin1(text));
  if (!d) throw std::invalid_argument(text);
  return *d;
}

// The decimal type itself is tested with platform/base; here, how the engine
// reads numbers into it and raises its own errors.

TEST(Decimal, OverflowAndZeroDivisionRaiseEngineErrors) {
  const auto message = [](const char *expr) {
    try {
      KvExpression::compile(QString::fromLatin1(expr)).evaluate();
    } catch (const EKvExprError &e) {
      return e.message();
    }
    return QStringLiteral("no error");
  };
  EXPECT_EQ(message("170141183460469231731687303715884105.727 * 1000.5"),
            "Błąd podczas obliczania wyrażenia.|przekroczony zakres wartości dziesiętnej");
  EXPECT_EQ(message("1.5 / 0"), "Błąd podczas obliczania wyrażenia.|dzielenie przez zero");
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
  EXPECT_EQ(kvExprFromVariant(QVariant(7), numeric).d, KvDecimal(7));
  EXPECT_THROW(kvExprFromVariant(QVariant(QString("12x")), numeric), EKvExprError);
}

}  // namespace
