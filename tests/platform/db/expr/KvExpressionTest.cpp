// Expressions over the fixture rows: values, three-valued logic, LIKE,
// dates, case options, decimals.

#include "KvExprFixture.h"

#include "platform/db/expr/KvExprConvert.h"
#include "platform/db/expr/KvExprError.h"
#include "platform/db/expr/KvExprValue.h"
#include "platform/db/expr/KvExpression.h"

#include "platform/base/KvDecimal.h"
#include "platform/base/KvVariant.h"

#include <gtest/gtest.h>

namespace {

// Result as text; numbers with '.' whatever the settings' separator.
QString resultText(const KvExprValue &v) {
  // Null is tested before the type, so it prints as NULL whatever type the value carries.
  if (v.isNull()) return QStringLiteral("NULL");
  if (v.type == KvExprType::Decimal) return v.d.toString();
  // Fifteen significant digits leave out the rounding noise of a binary double, so the expected
  // texts can stay short.
  if (v.type == KvExprType::Float) return QString::number(v.f, 'g', 15);
  return kvExprToString(v);
}

// One expression evaluated on one fixture row: row 0 has ID 1, row 1 has ID 2 and row 2 has ID 15.
// The unnamed namespace keeps this type apart from a struct of the same name in another test file.
struct Case {
  const char *expression;
  int row;
  const char *expected;  // text of the result, NULL for Null
  bool caseInsensitive = false;
};

// The same expression occurs with different rows and in both case modes, so the printed name needs
// all three to identify a case.
void PrintTo(const Case &c, std::ostream *os) {
  *os << c.expression << " [row " << c.row << (c.caseInsensitive ? ", case-insensitive]" : "]");
}

class ExpressionTable : public ::testing::TestWithParam<Case> {};

TEST_P(ExpressionTable, Evaluates) {
  const Case &c = GetParam();
  const KvExprTestTable table = kvExprFixture();
  KvExprOptions options;
  options.caseInsensitive = c.caseInsensitive;
  const KvExpression e = KvExpression::compile(QString::fromUtf8(c.expression), &table, options);
  // evaluateValue returns the engine's own typed value, which lets resultText tell Decimal from
  // Float before it formats them.
  EXPECT_EQ(resultText(e.evaluateValue(&table.row(c.row))), QString::fromUtf8(c.expected))
      << c.expression << " on row " << c.row;
}

// Dividing integers keeps the fraction, so 7 / 2 is 3.5, and a sum beyond 64 bits keeps its exact
// value instead of wrapping. Null spreads through arithmetic and ||, but False decides an AND and
// True decides an OR. ID BETWEEN NULL AND 0 is therefore False on row 0, as 1 <= 0 already fails,
// while an upper bound of 20 leaves Null. SUBSTR counts from 1, so start 0 with length 2 covers
// positions 0 and 1 and returns just "a".
const Case cases[] = {
    // literals and arithmetic
    {"1 + 2 * 3", 0, "7"},
    {"(1 + 2) * 3", 0, "9"},
    {"-ID + 1", 2, "-14"},
    {"7 / 2", 0, "3.5"},
    {"1 / 3", 0, "0.333333333333333333"},
    {"0.1 + 0.2", 0, "0.3"},
    {"0.1 + 0.2 = 0.3", 0, "True"},
    {"KWOTA + KWOTA", 0, "21"},
    {"KWOTA * 3", 2, "0.3"},
    {"KWOTA * 3 = 0.3", 2, "True"},
    {"KWOTA - 10.5 = 0", 0, "True"},
    {"CENA * 2", 0, "5"},
    {"9223372036854775807 + 1", 0, "9223372036854775808"},
    {"'ab' + 'cd'", 0, "abcd"},
    {"'ab' || 'cd'", 0, "abcd"},
    {"NAZWA || '-' || ID", 0, "abc-1"},
    {"'10' + 5", 0, "15"},
    {"NAZWA || OPIS", 0, "NULL"},
    {"ID + NULL", 0, "NULL"},
    {"KWOTA + 1", 1, "NULL"},
    {"'It''s'", 0, "It's"},
    {"NAZWA = 'O''Brien'", 2, "True"},
    // comparisons, three-valued logic
    {"ID > 1", 0, "False"},
    {"ID >= 1 AND ID <= 1", 0, "True"},
    {"ID <> 2", 1, "False"},
    {"ID != 2", 0, "True"},
    {"OPIS = 'x'", 0, "NULL"},
    {"NOT (OPIS = 'x')", 0, "NULL"},
    {"OPIS = 'x' AND ID = 2", 0, "False"},
    {"OPIS = 'x' AND ID = 1", 0, "NULL"},
    {"OPIS = 'x' OR ID = 1", 0, "True"},
    {"OPIS = 'x' OR ID = 2", 0, "NULL"},
    {"NULL = NULL", 0, "NULL"},
    {"FLAGA", 0, "True"},
    {"NOT FLAGA", 1, "True"},
    {"FLAGA = TRUE", 2, "NULL"},
    {"FLAGA OR ID = 15", 2, "True"},
    {"TRUE AND NULL", 0, "NULL"},
    {"FALSE AND NULL", 0, "False"},
    {"ID = '15'", 2, "True"},
    // IS NULL
    {"OPIS IS NULL", 0, "True"},
    {"OPIS IS NOT NULL", 0, "False"},
    {"KWOTA IS NULL", 1, "True"},
    {"CZAS IS NULL", 1, "True"},
    // LIKE
    {"NAZWA LIKE 'ab%'", 0, "True"},
    {"NAZWA LIKE 'ab%'", 1, "False"},
    {"NAZWA LIKE 'ab%'", 1, "True", true},
    {"NAZWA LIKE 'A_d'", 1, "True"},
    {"NAZWA LIKE 'a_d'", 1, "True", true},
    {"NAZWA LIKE '%c'", 0, "True"},
    {"NAZWA LIKE '%b%'", 0, "True"},
    {"NAZWA LIKE '%B%'", 0, "False"},
    {"NAZWA LIKE '%B%'", 0, "True", true},
    {"NAZWA NOT LIKE 'ab%'", 0, "False"},
    {"NAZWA LIKE 'a%c%'", 0, "True"},
    {"NAZWA LIKE '%'", 0, "True"},
    {"NAZWA LIKE 'ab'", 0, "False"},
    {"OPIS LIKE '%'", 0, "NULL"},
    {"OPIS LIKE '50!%%' ESCAPE '!'", 1, "True"},
    {"OPIS LIKE '5!%%' ESCAPE '!'", 1, "False"},
    {"OPIS LIKE 'ab!_c' ESCAPE '!'", 2, "True"},
    {"OPIS LIKE 'ab!_c' ESCAPE '!'", 1, "False"},
    {"OPIS LIKE 'ab\\_%' ESCAPE '\\'", 2, "True"},
    {"OPIS LIKE '%!%%' ESCAPE '!'", 1, "True"},
    {"\"Nazwa Pełna\" LIKE '%_Nowak'", 1, "True"},
    {"\"Nazwa Pełna\" LIKE '%!_Nowak' ESCAPE '!'", 1, "True"},
    {"[Nazwa Pełna] LIKE 'ZAŻÓŁĆ%'", 2, "True", true},
    {"[Nazwa Pełna] LIKE 'ZAŻÓŁĆ%'", 2, "False"},
    {"[Nazwa Pełna] LIKE 'z_Ż%Ć GĘ%Ą'", 2, "True", true},
    {"ID LIKE '1%'", 2, "True"},
    {"NAZWA LIKE NAZWA", 0, "True"},
    // case option on comparisons
    {"NAZWA = 'ABC'", 0, "False"},
    {"NAZWA = 'ABC'", 0, "True", true},
    {"UPPER(NAZWA) = 'ABC'", 0, "True"},
    {"NAZWA IN ('x', 'ABC')", 0, "True", true},
    {"NAZWA IN ('x', 'ABC')", 0, "False"},
    // IN
    {"ID IN (1, 2, 3)", 0, "True"},
    {"ID IN (5, 6)", 0, "False"},
    {"ID NOT IN (5, 6)", 0, "True"},
    {"ID IN (5, NULL)", 0, "NULL"},
    {"ID IN (1, NULL)", 0, "True"},
    {"ID NOT IN (5, NULL)", 0, "NULL"},
    {"NAZWA IN ('abc', 'Abd')", 1, "True"},
    {"NAZWA IN ('O''Brien')", 2, "True"},
    {"OPIS IN ('a')", 0, "NULL"},
    {"DATA IN ('2024-01-15', '2024-02-29')", 1, "True"},
    // BETWEEN, dates
    {"ID BETWEEN 1 AND 2", 1, "True"},
    {"ID BETWEEN 3 AND 20", 0, "False"},
    {"ID NOT BETWEEN 3 AND 20", 0, "True"},
    {"ID BETWEEN NULL AND 20", 0, "NULL"},
    {"ID BETWEEN NULL AND 0", 0, "False"},
    {"DATA BETWEEN '2024-01-01' AND '2024-01-31'", 0, "True"},
    {"DATA BETWEEN '2024-01-01' AND '2024-01-31'", 1, "False"},
    {"DATA BETWEEN {d '2024-02-01'} AND {d '2024-02-29'}", 1, "True"},
    {"DATA BETWEEN '01.02.2024' AND '29.02.2024'", 1, "True"},
    {"DATA BETWEEN '2024-01-01' AND '2024-12-31'", 2, "NULL"},
    {"DATA = '2024-01-15'", 0, "True"},
    {"DATA < '2024-01-15 10:00'", 0, "True"},
    {"DATA = '2024-01-15 10:00'", 0, "False"},
    {"DATA = SUBSTRING(CZAS || '', 1, 10)", 0, "True"},
    {"DATA < CZAS || ''", 0, "True"},
    {"DATA > {d '2024-01-15'}", 0, "False"},
    {"DATA < '2024-03-01'", 1, "True"},
    {"CZAS > '2024-01-15'", 0, "True"},
    {"CZAS >= {dt '2024-01-15 10:30:00'}", 0, "True"},
    {"CZAS > {dt '2024-01-15 10:30:01'}", 0, "False"},
    {"CZAS < DATA", 0, "False"},
    {"CZAS BETWEEN '2023-12-31' AND '2023-12-31 23:59:59'", 2, "True"},
    {"YEAR(DATA)", 1, "2024"},
    {"MONTH(DATA)", 1, "2"},
    {"DAY(DATA)", 1, "29"},
    {"YEAR(DATA)", 2, "NULL"},
    {"DAY(CZAS)", 2, "31"},
    {"HOUR(CZAS) * 100 + MINUTE(CZAS)", 0, "1030"},
    {"DATA + 1", 1, "2024-03-01"},
    {"DATA - {d '2024-01-01'}", 1, "59"},
    {"{d '2024-03-01'} - 1", 0, "2024-02-29"},
    {"{t '10:15:00'}", 0, "10:15:00"},
    {"CZAS + 0.5", 0, "2024-01-15 22:30:00"},
    // functions
    {"UPPER('zażółć')", 0, "ZAŻÓŁĆ"},
    {"LOWER(NAZWA)", 1, "abd"},
    {"TRIM('  a b  ') || '|'", 0, "a b|"},
    {"LTRIM('  a ') || '|'", 0, "a |"},
    {"RTRIM('  a ') || '|'", 0, "  a|"},
    {"SUBSTRING(NAZWA, 2, 1)", 0, "b"},
    {"SUBSTRING(NAZWA, 2)", 0, "bc"},
    {"SUBSTRING(NAZWA FROM 2 FOR 5)", 0, "bc"},
    {"SUBSTR(NAZWA, 0, 2)", 0, "a"},
    {"SUBSTRING(NAZWA, 10, 2)", 0, ""},
    {"SUBSTRING(OPIS, 1, 2)", 0, "NULL"},
    {"CHAR_LENGTH([Nazwa Pełna])", 2, "12"},
    {"LENGTH(NAZWA)", 2, "7"},
    {"IIF(ID > 1, 'duże', 'małe')", 0, "małe"},
    {"IIF(OPIS = 'x', 'tak', 'nie')", 0, "nie"},
    {"COALESCE(OPIS, NAZWA)", 0, "abc"},
    {"COALESCE(OPIS, KWOTA, 0)", 1, "50% rabatu"},
    {"IFNULL(KWOTA, 0) + 1", 1, "1"},
    {"ABS(-2.50)", 0, "2.5"},
    {"YEAR(GETDATE()) > 2000", 0, "True"},
    {"CURRENT_DATE = CURRENT_DATE()", 0, "True"},
    {"GETDATE() = GETDATE()", 0, "True"},
    // names
    {"id + Id", 0, "2"},
    {"\"NAZWA\"", 0, "abc"},
    {"[NAZWA]", 0, "abc"},
};

// Runs the test once for each array element and names it by index, so a case inserted in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Kv, ExpressionTable, ::testing::ValuesIn(cases));

TEST(Expression, DecimalsStayExact) {
  const KvExprTestTable table = kvExprFixture();
  // 0.1 added ten times is exactly 1 (a binary double gives 0.9999999999999999).
  QString text = "KWOTA";
  // Nine more terms join the first one. On row 2 each of the ten is read from the text "0.10".
  for (int i = 0; i < 9; ++i) text += " + KWOTA";
  const QVariant sum = KvExpression::compile(text, &table).evaluate(table.row(2));
  // Ends the test if the sum has another type, since value<KvDecimal>() below could then return a
  // default and hide the cause.
  ASSERT_EQ(sum.typeId(), qMetaTypeId<KvDecimal>());
  EXPECT_EQ(sum.value<KvDecimal>(), KvDecimal(1));
  EXPECT_EQ(sum.toString(), "1");
  // Trailing zeros are dropped: 10.50 * 3 prints as 31.5, not 31.50.
  EXPECT_EQ(KvExpression::compile("KWOTA * 3", &table).evaluate(table.row(0)).toString(), "31.5");
  // Money-sized values keep every digit.
  EXPECT_EQ(KvExpression::compile("99999999999999.99 + 0.01").evaluate().toString(), "100000000000000");
  // The literal has 22 significant digits, more than a double can hold, so a detour through
  // floating point would show in the last ones.
  EXPECT_EQ(KvExpression::compile("123456789012345678.1234 * 10").evaluate().toString(), "1234567890123456781.234");
}

TEST(Expression, ResultVariants) {
  const KvExprTestTable table = kvExprFixture();
  EXPECT_TRUE(kvIsNull(KvExpression::compile("OPIS", &table).evaluate(table.row(0))));
  // Adding whole days keeps the result a QDate. A QDateTime at midnight would not compare equal
  // here.
  EXPECT_EQ(KvExpression::compile("DATA + 1", &table).evaluate(table.row(0)), QVariant(QDate(2024, 1, 16)));
  EXPECT_EQ(KvExpression::compile("ID * 2", &table).evaluate(table.row(2)), QVariant(qlonglong(30)));
  EXPECT_EQ(KvExpression::compile("ID > 1", &table).evaluate(table.row(2)), QVariant(true));
  EXPECT_EQ(KvExpression::compile("CZAS", &table).evaluate(table.row(0)),
            QVariant(QDateTime(QDate(2024, 1, 15), QTime(10, 30))));
  // The result type is known once the expression is compiled, before a row is supplied.
  EXPECT_EQ(KvExpression::compile("GETDATE()").resultType(), KvExprType::DateTime);
  EXPECT_EQ(KvExpression::compile("ID > 1", &table).resultType(), KvExprType::Boolean);
}

TEST(Expression, FilterTakesOnlyTrueConstraintRejectsOnlyFalse) {
  const KvExprTestTable table = kvExprFixture();
  const KvExpression e = KvExpression::compile("KWOTA > 1", &table);
  // row 0: True, row 1: Null (KWOTA Null), row 2: False
  EXPECT_TRUE(e.accepts(table.row(0)));
  // This is where the two checks part: on Null, accepts leaves the row out while satisfies below
  // lets it through. With True and False they agree.
  EXPECT_FALSE(e.accepts(table.row(1)));
  EXPECT_FALSE(e.accepts(table.row(2)));
  EXPECT_TRUE(e.satisfies(table.row(0)));
  EXPECT_TRUE(e.satisfies(table.row(1)));
  EXPECT_FALSE(e.satisfies(table.row(2)));
  // A filter that is not a condition is an error, not a silent "no rows".
  const KvExpression notCondition = KvExpression::compile("NAZWA", &table);
  // Compiling a plain text column is allowed, as an expression may yield text. The error comes
  // when accepts receives 'abc' where it needs a truth value.
  EXPECT_THROW(notCondition.accepts(table.row(0)), EKvExprError);
}

TEST(Expression, ProviderFilterAndSearchTexts) {
  // Texts as the providers, the grid and the search box put them together.
  const KvExprTestTable table = kvExprFixture();
  KvExprOptions ci;
  ci.caseInsensitive = true;
  // Compiles the text once, ignoring letter case, and returns the indexes of the accepted rows in
  // table order.
  const auto rowsOf = [&](const QString &text) {
    const KvExpression e = KvExpression::compile(text, &table, ci);
    QList<int> rows;
    for (int i = 0; i < table.rowCount(); ++i) {
      if (e.accepts(table.row(i))) rows << i;
    }
    return rows;
  };
  // Row 1 passes the ID test, but Abd does not begin with o; O'Brien in row 2 does once case is
  // ignored.
  EXPECT_EQ(rowsOf("(ID > 1) and (NAZWA like 'o%')"), QList<int>({2}));
  // Each search word must occur in NAZWA or OPIS. Row 0 has a b in abc but no d, and its Null OPIS
  // makes the second half Null, so the row is left out. Abd contains both letters.
  EXPECT_EQ(rowsOf(" (  ( NAZWA LIKE '%b%' )  OR  ( OPIS LIKE '%b%' )  )  AND  (  ( NAZWA LIKE '%d%' )  OR  "
                   "( OPIS LIKE '%d%' )  ) "),
            QList<int>({1}));
  // LIKE works on the text of a number, so the IDs 1 and 15 both fit '1%'.
  EXPECT_EQ(rowsOf(" (  ( ID LIKE '1%' )  OR  ( NAZWA LIKE '1%' )  ) "), QList<int>({0, 2}));
  // On row 1 the Null KWOTA makes the first part Null, and OR with False leaves it Null, so the
  // row is not accepted. Row 2 fails because 0.1 is below 10.
  EXPECT_EQ(rowsOf("((NAZWA LIKE '%B%') AND (KWOTA >= 10)) OR (OPIS IS NULL)"), QList<int>({0}));
  // Row 2 has no date: BETWEEN gives Null and NOT leaves it Null, so that row does not appear
  // among the dates outside January.
  EXPECT_EQ(rowsOf("NOT (DATA BETWEEN '2024-01-01' AND '2024-01-31')"), QList<int>({1}));
}

TEST(Expression, PartialMatchForLocate) {
  const KvExprTestTable table = kvExprFixture();
  KvExprOptions partial;
  partial.partialMatch = true;
  partial.caseInsensitive = true;
  // With partialMatch the equals sign also takes longer values: 'ab' fits abc and, with case
  // ignored, Abd.
  const KvExpression e = KvExpression::compile("NAZWA = 'ab'", &table, partial);
  EXPECT_TRUE(e.accepts(table.row(0)));
  EXPECT_TRUE(e.accepts(table.row(1)));
  EXPECT_FALSE(e.accepts(table.row(2)));
  // Without the options the same text compares whole values, so 'ab' no longer equals abc.
  EXPECT_FALSE(KvExpression::compile("NAZWA = 'ab'", &table).accepts(table.row(0)));
}

TEST(Expression, DefaultExpressionsWithoutRow) {
  EXPECT_EQ(KvExpression::compile("0").evaluate(), QVariant(qlonglong(0)));
  EXPECT_EQ(KvExpression::compile("'nowy'").evaluate(), QVariant(QString("nowy")));
  EXPECT_EQ(KvExpression::compile("CURRENT_DATE").evaluate(), QVariant(QDate::currentDate()));
  const KvExprTestTable table = kvExprFixture();
  // A field has to be read from a row, so evaluating without one raises an error and does not
  // treat ID as Null.
  EXPECT_THROW(KvExpression::compile("ID + 1", &table).evaluate(), EKvExprError);
}

TEST(Expression, EvaluationErrors) {
  const KvExprTestTable table = kvExprFixture();
  // Returns the error message, or "no error" when the evaluation finishes. The return type is
  // deduced, so the last return needs an explicit QString to agree with the one in the handler.
  const auto message = [&](const char *text, int row) {
    try {
      KvExpression::compile(QString::fromUtf8(text), &table).evaluate(table.row(row));
    } catch (const EKvExprError &e) {
      // Evaluation errors carry -1, while parse errors have a position from 0 up. Since compile
      // sits in the same try block, an error that names a place in the text would fail this check.
      EXPECT_EQ(e.position(), -1);
      return e.message();
    }
    return QString("no error");
  };
  // Row 0 has ID 1, so the divisor becomes 1 - 1 = 0.
  EXPECT_EQ(message("ID / (ID - 1)", 0), "Błąd podczas obliczania wyrażenia.|dzielenie przez zero");
  // Text compared with a number is converted to a number first, so 'abc' raises an error and is
  // not compared letter by letter.
  EXPECT_EQ(message("NAZWA > 5", 0), "'abc' nie jest prawidłową wartością numeryczną");
  EXPECT_EQ(message("DATA > NAZWA", 0), "'abc' nie jest prawidłową wartością daty.");
  EXPECT_EQ(message("NAZWA * 2", 0), "'abc' nie jest prawidłową wartością numeryczną");
  EXPECT_EQ(message("FLAGA + 1", 0), "Błąd podczas obliczania wyrażenia.|operator + nie dotyczy typów Boolean i Integer");
  // The pattern comes from a column, so the error over a two-character escape is expected from
  // evaluation, without a position.
  EXPECT_EQ(message("OPIS LIKE NAZWA ESCAPE 'ab'", 1),
            "Błąd podczas obliczania wyrażenia.|znak ucieczki ESCAPE musi być jednym znakiem: 'ab'");
  // A constant pattern with this mistake is reported by compile with a position. Here it is put
  // together from OPIS, "50% rabatu" on row 1, so the trailing '!' is known only once the row is
  // read.
  EXPECT_EQ(message("NAZWA LIKE OPIS || '!' ESCAPE '!'", 1),
            "Błąd podczas obliczania wyrażenia.|znak ucieczki na końcu wzorca LIKE '50% rabatu!'");
  // Null short-circuits before the error: no row is lost to a Null.
  EXPECT_EQ(message("KWOTA / 0", 1), "no error");
}

}  // namespace

namespace {

TEST(Expression, SystemVariantRules) {
  // Null as the platform writes it, a typed null of a database layer and
  // Unassigned are all Null to the engine; a currency is exact.
  KvExprTestTable t({"N", "T", "U", "M"}, {KvExprType::Integer, KvExprType::Integer, KvExprType::Unknown,
                                           KvExprType::Unknown});
  // currency takes ten-thousandths, so 123456 means 12.3456. The column M is declared Unknown, so
  // its decimal type has to come from the value itself.
  t.add({kvNull(), QVariant(QMetaType::fromType<int>()), QVariant(), QVariant::fromValue(KvDecimal::currency(123456))});
  const auto eval = [&](const char *text) { return KvExpression::compile(QString::fromUtf8(text), &t).evaluate(t.row(0)); };
  EXPECT_EQ(eval("N IS NULL AND T IS NULL AND U IS NULL"), QVariant(true));
  EXPECT_TRUE(kvIsNull(eval("N + 1")));
  EXPECT_EQ(eval("M * 2").toString(), "24.6912");
  EXPECT_EQ(eval("M = 12.3456"), QVariant(true));
  // Text follows the settings: decimal comma in and out.
  const KvExprTestTable table = kvExprFixture();
  // The row delivers the text "10.50" with a point. It is read as a decimal first and then written
  // by the settings, which gives the comma and drops the last zero.
  EXPECT_EQ(KvExpression::compile("KWOTA || ''", &table).evaluate(table.row(0)), QVariant(QString("10,5")));
  EXPECT_EQ(KvExpression::compile("KWOTA = '10,5'", &table).evaluate(table.row(0)), QVariant(true));
  EXPECT_EQ(KvExpression::compile("KWOTA LIKE '10,5%'", &table).evaluate(table.row(0)), QVariant(true));
  // A quoted number is read with the same decimal comma: 2.5 * 2 is 5.
  EXPECT_EQ(KvExpression::compile("'2,5' * 2").evaluate().toString(), "5");
}

}  // namespace

namespace {

// A row that hands out engine values itself, as a dataset's storage can.
class DirectRow : public KvExprRow, public KvExprFieldResolver {
public:
  // Mutable because value is const and still has to count its calls.
  mutable int variantReads = 0;
  QVariant value(int) const override {
    // A read through this path would be counted and would yield an invalid QVariant, so the test
    // notices if the engine takes it.
    ++variantReads;
    return {};
  }
  KvExprValue exprValue(int field, KvExprType declared) const override {
    // The engine must pass on the type that fieldType reported for the field.
    EXPECT_EQ(declared, KvExprType::Decimal);
    // Field 0 is an exact 0.10 and the other field is Null. The dereference relies on the literal
    // being a readable decimal.
    return field == 0 ? KvExprValue::decimal(*KvDecimal::fromString(u"0.10")) : KvExprValue::null();
  }
  // Compares names exactly, unlike KvExprTestTable, so expressions for this row have to write A
  // and B in capitals.
  int fieldIndex(const QString &name) const override { return name == "A" ? 0 : name == "B" ? 1 : -1; }
  KvExprType fieldType(int) const override { return KvExprType::Decimal; }
};

TEST(Expression, RowsMayHandOutEngineValues) {
  const DirectRow row;
  // The same object acts as the resolver during compile and as the row during evaluation. The
  // equality holds because 0.10 * 3 is exactly 0.3 in decimals.
  EXPECT_TRUE(KvExpression::compile("A * 3 = 0.3 AND B IS NULL", &row).accepts(row));
  // A count of zero shows that both fields were read through exprValue, with no QVariant in
  // between.
  EXPECT_EQ(row.variantReads, 0);
}

}  // namespace
