// Parse errors name the position of the offending text.

#include "KvExprFixture.h"

#include "platform/db/expr/KvExprError.h"
#include "platform/db/expr/KvExpression.h"

#include <gtest/gtest.h>

namespace {

// One faulty expression together with the place and the wording its error must report.
struct ErrorCase {
  const char *expression;
  int position;        // 0-based
  const char *detail;  // the message after "Błąd składni w wyrażeniu na pozycji N: "
};

// GoogleTest finds this overload through the argument's type and prints the expression for a
// failing case instead of the bytes of the struct.
void PrintTo(const ErrorCase &c, std::ostream *os) { *os << c.expression; }

class ParseErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ParseErrors, ReportPosition) {
  const ErrorCase &c = GetParam();
  const KvExprTestTable table = kvExprFixture();
  const QString text = QString::fromUtf8(c.expression);
  try {
    // No row is evaluated, so unknown fields, wrong argument counts and malformed constants have
    // to be caught by compile itself.
    KvExpression::compile(text, &table);
    FAIL() << "no error for " << c.expression;
  } catch (const EKvExprError &e) {
    EXPECT_EQ(e.position(), c.position) << c.expression;
    // The message counts positions from 1 while position() counts from 0: "ID = " reports 5 and
    // prints 6.
    EXPECT_EQ(e.message(), QStringLiteral("Błąd składni w wyrażeniu na pozycji %1: %2")
                               .arg(c.position + 1)
                               .arg(QString::fromUtf8(c.detail)))
        << c.expression;
  }
}

// The position is the start of the offending element, or the length of the text when something is
// missing at the end. "ID = 1 2" points at the 2 in position 7, and "(ID > 1" also gives 7, its
// length. A wrong argument count points at the function name, an unclosed text at its opening
// quote, and a bad date at its literal.
const ErrorCase errorCases[] = {
    {"", 0, "puste wyrażenie"},
    {"ID = ", 5, "nieoczekiwany koniec wyrażenia"},
    {"ID = )", 5, "nieoczekiwany element [)]"},
    {"ID = 1 2", 7, "nieoczekiwany element [2]"},
    {"ID = 'abc", 5, "niezakończony tekst"},
    {"[Nazwa Pełna = 1", 0, "niezakończona nazwa pola"},
    {"ID ? 2", 3, "nieoczekiwany znak '?'"},
    {"12abc = 1", 0, "nieprawidłowa liczba '12a'"},
    {"(ID > 1", 7, "oczekiwano ')', a wyrażenie się skończyło"},
    {"UPPER(NAZWA ID)", 12, "oczekiwano ')' zamiast [ID]"},
    {"ID IN (1, 2", 11, "oczekiwano ')', a wyrażenie się skończyło"},
    {"BRAK > 1", 0, "nieznane pole [BRAK]"},
    {"ID > 1 AND \"Nazwisko\" = 'x'", 11, "nieznane pole [Nazwisko]"},
    {"ID > 1 AND XYZ(1)", 11, "nieznana funkcja [XYZ]"},
    {"UPPER(NAZWA, 1) = 'A'", 0, "nieprawidłowa liczba argumentów funkcji [UPPER]"},
    {"IIF(ID > 1, 2)", 0, "nieprawidłowa liczba argumentów funkcji [IIF]"},
    {"ID IS 5", 6, "oczekiwano NULL po IS"},
    {"ID BETWEEN 1 OR 2", 13, "oczekiwano AND w BETWEEN"},
    {"ID NOT 5", 3, "nieoczekiwany element [NOT]"},
    {"DATA > '2024-13-45'", 7, "'2024-13-45' nie jest prawidłową wartością daty."},
    {"ID IN (1, 'x')", 10, "'x' nie jest prawidłową wartością numeryczną"},
    {"DATA = {d '2024-02-30'}", 10, "'2024-02-30' nie jest prawidłową wartością daty."},
    {"DATA = {x '2024-02-03'}", 8, "oczekiwano d, t lub dt po '{'"},
    {"NAZWA LIKE 'a!' ESCAPE '!'", 11, "znak ucieczki na końcu wzorca LIKE 'a!'"},
    {"SUM(ID) > 1", 0, "funkcja agregująca [SUM] niedozwolona w tym wyrażeniu"},
    {"ID = AND", 5, "nieoczekiwany element [AND]"},
};

INSTANTIATE_TEST_SUITE_P(Kv, ParseErrors, ::testing::ValuesIn(errorCases));

TEST(Parse, FieldNamesInEveryForm) {
  const KvExprTestTable table = kvExprFixture();
  // Quotes or brackets are needed for a name with a space in it; a one-word name can stand bare.
  // The lookup ignores letter case, as the last two texts show.
  for (const char *text : {"\"Nazwa Pełna\" = 'Jan Kowalski'", "[Nazwa Pełna] = 'Jan Kowalski'",
                           "[nazwa pełna] = 'Jan Kowalski'", "nazwa = 'abc' and Id = 1"}) {
    EXPECT_TRUE(KvExpression::compile(QString::fromUtf8(text), &table).accepts(table.row(0))) << text;
  }
}

TEST(Parse, KeywordsAnyCaseAndWhitespace) {
  const KvExprTestTable table = kvExprFixture();
  // The first "and" belongs to BETWEEN and the second joins two conditions. Row 0 has ID 1 and a
  // Null OPIS, so both conditions hold.
  const KvExpression e = KvExpression::compile("\n\tid   between 1 and 2\r\n and not(opis is not null) or nazwa "
                                               "not like 'x%' escape '!'",
                                               &table);
  EXPECT_TRUE(e.accepts(table.row(0)));
}

TEST(Parse, NoResolverMeansNoFields) {
  try {
    // Without a table to ask, even a well-formed name is unknown, and the error points at its
    // first character.
    KvExpression::compile("A = 1");
    FAIL();
  } catch (const EKvExprError &e) {
    EXPECT_EQ(e.position(), 0);
    EXPECT_TRUE(e.message().contains("nieznane pole [A]"));
  }
}

TEST(Parse, ConstantPartsAreFoldedButErrorsWaitForEvaluation) {
  // 1/0 in a branch that is never taken must not break the compile.
  const KvExprTestTable table = kvExprFixture();
  const KvExpression e = KvExpression::compile("IIF(ID > 100, 1 / 0, 2)", &table);
  // ID is 1, so IIF takes its last argument and the division is not carried out.
  EXPECT_EQ(e.evaluate(table.row(0)), QVariant(qlonglong(2)));
  EXPECT_THROW(KvExpression::compile("1 / 0").evaluate(), EKvExprError);
}

}  // namespace
