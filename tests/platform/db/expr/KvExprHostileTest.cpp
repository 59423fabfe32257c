// Hostile expressions: out-of-range date arithmetic, values the formatter
// cannot show, and nesting deep enough to exhaust the stack all end in an
// expression error (or a value), never in a crash or a wrapped result.

#include "KvExprFixture.h"

#include "platform/db/expr/KvExprError.h"
#include "platform/db/expr/KvExprValue.h"
#include "platform/db/expr/KvExpression.h"

#include "platform/base/KvError.h"

#include <QtCore/QDate>

#include <gtest/gtest.h>

namespace {

const char *const outOfRange = "Błąd podczas obliczania wyrażenia.|data poza zakresem 0001-01-01..9999-12-31";

// The message of the error the evaluation of `text` on row 0 raises; "value: ..." when none.
QString outcome(const QString &text, const KvExprTestTable &table, int row = 0) {
  try {
    const QVariant v = KvExpression::compile(text, &table).evaluate(table.row(row));
    return QStringLiteral("value: ") + v.toString();
  } catch (const EKvExprError &e) {
    return e.message();
  } catch (const EKvError &e) {
    return QStringLiteral("platform error: ") + e.message();
  }
}

struct Case {
  const char *expression;
  const char *expected;  // "value: ..." or the error message
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.expression; }

class DateArithmetic : public ::testing::TestWithParam<Case> {};

TEST_P(DateArithmetic, StaysInRangeOrRaises) {
  const KvExprTestTable table = kvExprFixture();
  EXPECT_EQ(outcome(QString::fromUtf8(GetParam().expression), table), QString::fromUtf8(GetParam().expected));
}

const Case dateCases[] = {
    // Found by fuzzing: signed overflow and INT64_MIN negation.
    {"GETDATE() - 1e20", outOfRange},
    {"200000004782 + CURRENT_DATE", outOfRange},
    {"CURRENT_DATE - (-9223372036854775807 - 1)", outOfRange},
    {"DATA + 9223372036854775807", outOfRange},
    {"DATA - 1e308 * 10", outOfRange},
    {"CZAS + 1e8", outOfRange},
    {"DATA + 100000000000000000000000000000.5", outOfRange},
    // The edges of the range.
    {"{d '9999-12-31'} + 1", outOfRange},
    {"{d '0001-01-01'} - 1", outOfRange},
    {"{dt '9999-12-31 23:00:00'} + 0.5", outOfRange},
    {"{d '9999-12-30'} + 1 = {d '9999-12-31'}", "value: true"},
    {"{d '0001-01-02'} - 1 = {d '0001-01-01'}", "value: true"},
    {"{dt '9999-12-31 23:00:00'} + 0.04 = {dt '9999-12-31 23:57:36'}", "value: true"},
    {"{d '9999-12-31'} - {d '0001-01-01'}", "value: 3652058"},
    // Within range nothing changes: fractions of a day, exact decimals.
    {"DATA + 1.5 = {dt '2024-01-16 12:00:00'}", "value: true"},
    {"DATA + 0.000000000000000000000000000001 = DATA", "value: true"},
    {"DATA - 3652059 IS NULL", outOfRange},
};

INSTANTIATE_TEST_SUITE_P(Kv, DateArithmetic, ::testing::ValuesIn(dateCases));

TEST(ExprHostile, ConversionErrorsAreExpressionErrors) {
  const KvExprTestTable table = kvExprFixture();
  // Found by fuzzing: the formatter's error escaped the evaluation.
  EXPECT_EQ(outcome("CZAS + 1e8 || ''", table), outOfRange);
  // A row may hold a date the formatter cannot show.
  KvExprTestTable far({"D"}, {KvExprType::Date});
  far.add({QDate(20000, 1, 1)});
  const QString message = outcome("D || ''", far);
  EXPECT_FALSE(message.startsWith("value:") || message.startsWith("platform error:")) << message.toStdString();
}

TEST(ExprHostile, NoWrappedIntegersOrDecimals) {
  const KvExprTestTable table = kvExprFixture();
  EXPECT_EQ(outcome("SUBSTRING('abc' FROM -9223372036854775807 - 1 FOR 5) || '|'", table), "value: |");
  EXPECT_EQ(outcome("SUBSTRING('abc', -1, 9223372036854775807)", table), "value: abc");
  EXPECT_EQ(outcome("SUBSTRING('abc', 0, 2)", table), "value: a");
  EXPECT_EQ(outcome("(-170141183460469231731687303715884105727 - 1) / -1", table),
            "Błąd podczas obliczania wyrażenia.|przekroczony zakres wartości dziesiętnej");
}

QString repeated(const char *part, int n) { return QString::fromUtf8(part).repeated(n); }

TEST(ExprHostile, DeepNestingIsASyntaxError) {
  const KvExprTestTable table = kvExprFixture();
  const QString tooDeep = "wyrażenie jest zbyt głęboko zagnieżdżone (ponad 256 poziomów)";
  const QString inputs[] = {
      // Found by fuzzing: each overflowed the stack.
      repeated("(", 10000) + "1" + repeated(")", 10000),
      repeated("-", 100000) + "1",
      repeated("NOT ", 50000) + "TRUE",
      // The same through other paths of the parser and the tree.
      repeated("+", 300) + "1",
      repeated("UPPER(", 300) + "'a'" + repeated(")", 300),
      "ID" + repeated(" + ID", 300),
      "NAZWA" + repeated(" || NAZWA", 300),
      "1" + repeated(" * ID", 300),
      "ID IN (" + repeated("(", 300) + "1" + repeated(")", 300) + ")",
      repeated("(", 300),
  };
  for (const QString &text : inputs) {
    try {
      KvExpression::compile(text, &table);
      ADD_FAILURE() << "no error for " << text.left(40).toStdString();
    } catch (const EKvExprError &e) {
      EXPECT_EQ(e.detail(), tooDeep) << text.left(40).toStdString();
      EXPECT_GE(e.position(), 0);
      EXPECT_LT(e.position(), text.size());
    }
  }
}

TEST(ExprHostile, NestingWithinTheLimitEvaluates) {
  const KvExprTestTable table = kvExprFixture();
  EXPECT_EQ(outcome(repeated("(", 200) + "ID" + repeated(")", 200), table), "value: 1");
  EXPECT_EQ(outcome(repeated("- ", 200) + "ID", table), "value: 1");
  EXPECT_EQ(outcome(repeated("NOT ", 201) + "FLAGA", table), "value: false");
  EXPECT_EQ(outcome("ID" + repeated(" + ID", 200), table), "value: 201");
}

TEST(ExprHostile, LongAndOrChainsStayShallow) {
  // A generated filter over many values: a list of alternatives thousands long.
  const KvExprTestTable table = kvExprFixture();
  QStringList terms;
  for (int i = 100; i < 20100; ++i) terms << QStringLiteral("ID = %1").arg(i);
  terms << "ID = 15";
  const KvExpression any = KvExpression::compile(terms.join(" OR "), &table);
  EXPECT_FALSE(any.accepts(table.row(0)));
  EXPECT_TRUE(any.accepts(table.row(2)));
  const KvExpression all = KvExpression::compile(repeated("ID > 0 AND ", 20000) + "NAZWA = 'abc'", &table);
  EXPECT_TRUE(all.accepts(table.row(0)));
  EXPECT_FALSE(all.accepts(table.row(1)));
  // Operands are still tried left to right: the first that decides ends it.
  EXPECT_EQ(outcome("ID = 1 OR ID = 2 OR ID / 0 = 1 OR ID = 3", table), "value: true");
  EXPECT_EQ(outcome("ID = 2 OR ID = 3 OR ID / 0 = 1 OR ID = 1", table),
            "Błąd podczas obliczania wyrażenia.|dzielenie przez zero");
}

}  // namespace
