// The criteria of a filter view as SQL: operators by field type, escaping,
// refusals; the saved bytes; the statements' conditional blocks.

#include "framework/core/KvExceptions.h"
#include "framework/ui/views/filter/TKvDBFilterControl.h"
#include "framework/ui/views/filter/TKvFilterControlCriteria.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/db/conn/KvSqlPreprocessor.h"
#include "platform/base/KvDecimal.h"
#include "platform/db/filter/KvFilterSql.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>

#include <gtest/gtest.h>

namespace {

using Op = KvGridFilterOp;

// Each entry is the field name used in criteria, the column reference written into the SQL, and
// the type that decides how values are written. "ilosc" and "data" have references unlike their
// names, so a mix-up of the two shows in the expected text.
const QList<KvFilterColumn> kColumns = {
    {QStringLiteral("nazwa"), QStringLiteral("nazwa"), ftWideString},
    {QStringLiteral("ilosc"), QStringLiteral("t.ilosc"), ftInteger},
    {QStringLiteral("cena"), QStringLiteral("cena"), ftFMTBcd},
    {QStringLiteral("waga"), QStringLiteral("waga"), ftFloat},
    {QStringLiteral("data"), QStringLiteral("\"Data Zam\""), ftDate},
    {QStringLiteral("aktywny"), QStringLiteral("aktywny"), ftBoolean},
};

// Puts a single condition under the root group. Arguments left out stay invalid variants, which
// stand for "no value": Equal then becomes IS NULL, while Less is refused.
KvGridFilterCriteria one(const QString& field, Op op, QVariant v = {}, QVariant v2 = {}, QVariantList values = {}) {
  KvGridFilterCriteria c;
  KvGridFilterCondition cond;
  cond.fieldName = field;
  cond.op = op;
  cond.value = v;
  cond.value2 = v2;
  cond.values = values;
  c.root().children.push_back(KvGridFilterNode::makeCondition(cond));
  return c;
}

QString sql(const KvGridFilterCriteria& c) { return KvFilterSql::condition(c, kColumns); }

// Turns a refusal into its message, so that it can be compared like any other text. When nothing
// is thrown it returns a marker that equals none of the expected messages. An exception of a type
// other than EKvError passes through and fails the test.
QString refusal(const KvGridFilterCriteria& c) {
  try {
    sql(c);
  } catch (const EKvError& e) {
    return e.message();
  }
  return QStringLiteral("<accepted>");
}

// The parsed result is dereferenced at once, so the text must be a valid decimal. It makes a true
// decimal value, as opposed to the double that a plain 2.5 would give.
QVariant bcd(const char* text) { return QVariant::fromValue(*KvDecimal::fromString(QString::fromLatin1(text))); }

// One row of a table test. "what" is printed when the row fails; "expected" holds UTF-8 and must
// be read with fromUtf8, because the messages contain Polish letters.
struct Case {
  const char* what;
  KvGridFilterCriteria criteria;
  const char* expected;
};

// The column type, not the type of the value, decides how a value is written. Text for an integer
// column is trimmed, so " 12 " gives 12; "2,5" for a numeric column gives 2.5; "17.12.2026" for a
// date column gives DATE '2026-12-17'. In text a quote is doubled, so the whole value stays inside
// one literal. Criteria without conditions give an empty string, not an empty pair of parentheses.
TEST(KvFilterSql, OperatorsByType) {
  const Case cases[] = {
      {"text equal", one("nazwa", Op::Equal, "ala"), "(nazwa = 'ala')"},
      {"text quote doubled", one("nazwa", Op::Equal, "x'); DROP TABLE t; --"), "(nazwa = 'x''); DROP TABLE t; --')"},
      {"integer less", one("ilosc", Op::Less, 5), "(t.ilosc < 5)"},
      {"integer from text", one("ilosc", Op::GreaterEqual, " 12 "), "(t.ilosc >= 12)"},
      {"numeric", one("cena", Op::Greater, bcd("2.5")), "(cena > 2.5)"},
      {"numeric typed with a comma", one("cena", Op::Equal, "2,5"), "(cena = 2.5)"},
      {"float", one("waga", Op::NotEqual, 0.25), "(waga <> 0.25)"},
      {"date", one("data", Op::Equal, QDate(2026, 12, 17)), "(\"Data Zam\" = DATE '2026-12-17')"},
      {"date typed", one("data", Op::LessEqual, "17.12.2026"), "(\"Data Zam\" <= DATE '2026-12-17')"},
      {"boolean", one("aktywny", Op::Equal, true), "(aktywny = TRUE)"},
      {"contains escapes wildcards", one("nazwa", Op::Contains, "50%_a\\b"),
       "(UPPER(CAST(nazwa AS text)) LIKE UPPER( E'%50\\\\%\\\\_a\\\\\\\\b%') ESCAPE E'\\\\')"},
      {"begins", one("nazwa", Op::BeginsWith, "ab"), "(UPPER(CAST(nazwa AS text)) LIKE UPPER('ab%') ESCAPE E'\\\\')"},
      {"ends", one("nazwa", Op::EndsWith, "ab"), "(UPPER(CAST(nazwa AS text)) LIKE UPPER('%ab') ESCAPE E'\\\\')"},
      {"not contains", one("nazwa", Op::NotContains, "o'k"),
       "(UPPER(CAST(nazwa AS text)) NOT LIKE UPPER('%o''k%') ESCAPE E'\\\\')"},
      {"like keeps the user's pattern", one("nazwa", Op::Like, "a%"), "(CAST(nazwa AS text) LIKE 'a%')"},
      {"blank", one("nazwa", Op::Blank), "(nazwa IS NULL)"},
      {"non blank", one("cena", Op::NonBlank), "(cena IS NOT NULL)"},
      {"equal to nothing", one("nazwa", Op::Equal), "(nazwa IS NULL)"},
      {"in list", one("ilosc", Op::InList, {}, {}, {1, "2", 3}), "(t.ilosc IN (1, 2, 3))"},
      {"not in list", one("nazwa", Op::NotInList, {}, {}, {"a", "b'c"}), "(nazwa NOT IN ('a', 'b''c'))"},
      {"between", one("cena", Op::Between, "1,5", bcd("3")), "(cena BETWEEN 1.5 AND 3)"},
      {"not between", one("data", Op::NotBetween, QDate(2026, 1, 1), QDate(2026, 2, 1)),
       "(\"Data Zam\" NOT BETWEEN DATE '2026-01-01' AND DATE '2026-02-01')"},
      {"empty criteria", KvGridFilterCriteria(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(sql(c.criteria), QString::fromUtf8(c.expected)) << c.what;
}

TEST(KvFilterSql, NestingAndNegation) {
  KvGridFilterCriteria c;
  KvGridFilterCondition a;
  a.fieldName = QStringLiteral("nazwa");
  a.op = Op::Equal;
  a.value = QStringLiteral("a");
  // Copied from the first condition, so the two differ only in their value.
  KvGridFilterCondition b = a;
  b.value = QStringLiteral("b");
  KvGridFilterCondition n;
  n.fieldName = QStringLiteral("ilosc");
  n.op = Op::Greater;
  n.value = 1;
  KvGridFilterNode orNode = KvGridFilterNode::makeGroup(
      KvGridFilterNode::Kind::Or, {KvGridFilterNode::makeCondition(a), KvGridFilterNode::makeCondition(b)});
  KvGridFilterNode notNode = KvGridFilterNode::makeCondition(n);
  // Negation is a flag on the node and not a node of its own; it wraps the finished condition in
  // NOT.
  notNode.negated = true;
  c.root().children = {orNode, notNode};
  // The root joins its children with AND. Every condition, group and negation brings its own
  // parentheses, so the meaning never rests on the precedence of AND, OR and NOT.
  EXPECT_EQ(sql(c), QStringLiteral("(((nazwa = 'a') OR (nazwa = 'b')) AND (NOT (t.ilosc > 1)))"));
}

// Values that do not fit the column type are refused and never quoted or cut to fit: "1.5" is no
// integer, and "1; DROP TABLE t" is not read as 1. A missing value shows as [] in the message.
// Between needs both ends, and an ordering such as Less needs a value, unlike Equal, which turns
// into IS NULL. Field names must be in the column list.
TEST(KvFilterSql, Refusals) {
  const Case cases[] = {
      {"unknown field", one("haslo", Op::Equal, "x"), "Niedozwolona nazwa kolumny filtra [haslo]"},
      {"letters for a number", one("cena", Op::Equal, "abc"), "Nieprawidłowa wartość [abc] dla pola cena"},
      {"fraction for an integer", one("ilosc", Op::Equal, "1.5"), "Nieprawidłowa wartość [1.5] dla pola ilosc"},
      {"injection for a number", one("ilosc", Op::Equal, "1; DROP TABLE t"),
       "Nieprawidłowa wartość [1; DROP TABLE t] dla pola ilosc"},
      {"not a date", one("data", Op::Equal, "jutro"), "Nieprawidłowa wartość [jutro] dla pola data"},
      {"not a boolean", one("aktywny", Op::Equal, "może"), "Nieprawidłowa wartość [może] dla pola aktywny"},
      {"between without an end", one("cena", Op::Between, 1), "Nieprawidłowa wartość [] dla pola cena"},
      {"less than nothing", one("cena", Op::Less), "Nieprawidłowa wartość [] dla pola cena"},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(c.criteria), QString::fromUtf8(c.expected)) << c.what;

  KvGridFilterCriteria expr;
  KvGridFilterCondition e;
  e.op = Op::Expression;
  // Put in parentheses, this text would read (1=1) OR (1=1): it closes the group early and would
  // change how the neighbouring conditions combine.
  e.expression = QStringLiteral("1=1) OR (1=1");
  expr.root().children.push_back(KvGridFilterNode::makeCondition(e));
  EXPECT_EQ(refusal(expr), QStringLiteral("Nieprawidłowe kryteria zapytania [1=1) OR (1=1]"));

  // A column reference that is not made of identifiers is refused even when listed.
  const QList<KvFilterColumn> bad = {{QStringLiteral("x"), QStringLiteral("x; DROP TABLE t"), ftInteger}};
  try {
    KvFilterSql::condition(one("x", Op::Equal, 1), bad);
    ADD_FAILURE() << "accepted";
  } catch (const EKvError& err) {
    // The message gives the field name, not the reference that was turned down.
    EXPECT_EQ(err.message(), QStringLiteral("Niedozwolona nazwa kolumny filtra [x]"));
  }
}

TEST(KvFilterSql, ColumnReferences) {
  // One to three parts joined by dots are accepted. A plain part starts with a letter or
  // underscore and may go on with digits or $; a quoted part may hold spaces, and a quote inside
  // it is doubled.
  for (const char* ok : {"a", "t.a", "s.t.a", "\"Ala ma\"", "t.\"x\"\"y\"", "_a$1"})
    EXPECT_TRUE(KvFilterSql::isColumnReference(QString::fromUtf8(ok))) << ok;
  // Refused are an empty text, a leading digit, an empty part before or after a dot, an unclosed
  // or empty quoted name, and characters outside the quotes that would end the identifier.
  for (const char* bad : {"", "1a", "a b", "a.", ".a", "\"a", "a;b", "a--", "\"\"", "a.(b)"})
    EXPECT_FALSE(KvFilterSql::isColumnReference(QString::fromUtf8(bad))) << bad;
}

// A value typed under a Polish locale reads with a comma and is written with a dot.
TEST(KvFilterSql, PolishDecimalCommaReadsAndWritesWithADot) {
  // The default locale applies to the whole process, so the current one is kept here and put back
  // before the checks.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
  // Only this step is meant to follow the locale: "2,5" is read as the number two and a half. The
  // texts made from it below must not follow it, as a comma in SQL would separate two values.
  const QVariant typed = TKvDBFilterControl::TypedValue(KvDef::ftFloat, QStringLiteral("2,5"));
  KvGridFilterCriteria c = one("waga", Op::Equal, typed);
  TKvFilterControlCriteria criteria;
  criteria.criteria() = c;
  const QString text = criteria.filterText();
  // Made while the Polish locale is still the default; after the reset this would prove nothing.
  const QString condition = sql(c);
  const QVariant asDouble = one("waga", Op::Equal, 2.5).root().children[0].condition.value;
  // The same number given directly as a double has to produce the same SQL as the typed one.
  const QString fromDouble = sql(one("waga", Op::Equal, asDouble));
  QLocale::setDefault(before);
  EXPECT_TRUE(text.contains(QStringLiteral("2.5"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("2,5"))) << text.toStdString();
  EXPECT_EQ(condition, QStringLiteral("(waga = 2.5)"));
  EXPECT_EQ(fromDouble, QStringLiteral("(waga = 2.5)"));
}

// The tree is chosen to touch what could get lost in saving: non-ASCII text with quotes, a decimal
// beside a double in one condition, a list of dates, a negated node, a nested group, and a root of
// kind Or.
TEST(TKvFilterControlCriteria, BytesRoundTrip) {
  KvGridFilterCriteria c = one("nazwa", Op::Contains, QStringLiteral("zażółć 'x'"));
  KvGridFilterCondition more;
  more.fieldName = QStringLiteral("cena");
  more.op = Op::Between;
  more.value = bcd("1.25");
  more.value2 = 7.5;
  KvGridFilterCondition list;
  list.fieldName = QStringLiteral("data");
  list.op = Op::InList;
  list.values = {QDate(2026, 1, 2), QDate(2026, 3, 4)};
  KvGridFilterNode neg = KvGridFilterNode::makeCondition(more);
  neg.negated = true;
  c.root().kind = KvGridFilterNode::Kind::Or;
  c.root().children.push_back(neg);
  c.root().children.push_back(KvGridFilterNode::makeGroup(KvGridFilterNode::Kind::And, {KvGridFilterNode::makeCondition(list)}));
  TKvFilterControlCriteria a;
  a.criteria() = c;
  const QByteArray bytes = a.saveToBytes();
  TKvFilterControlCriteria b;
  b.loadFromBytes(bytes);
  EXPECT_EQ(b.criteria().root(), c.root());
  EXPECT_EQ(b.filterText(), a.filterText());
  // Equal SQL shows that the values came back with types that can still be written for their
  // columns, for instance dates as DATE literals.
  EXPECT_EQ(sql(b.criteria()), sql(c));
}

// Loading is all or nothing: bytes that cannot be read in full throw and leave the present
// criteria untouched.
TEST(TKvFilterControlCriteria, DamagedBytesAreRefusedAndKeepTheCriteria) {
  TKvFilterControlCriteria kept;
  kept.criteria() = one("nazwa", Op::Equal, "a");
  const QByteArray good = kept.saveToBytes();
  // Each entry breaks one thing: nothing at all, no known format, a text cut in half, another
  // format name, another version, an operator number out of range, an unknown value type. The
  // replacements work only if the searched text occurs in the saved bytes; otherwise the entry
  // would equal the good bytes, be accepted and fail the test.
  const QByteArray damaged[] = {
      QByteArray(),
      QByteArray("nonsense"),
      good.left(good.size() / 2),
      QByteArray(good).replace("kavrin-filter", "other-filter"),
      QByteArray(good).replace("\"version\":1", "\"version\":9"),
      QByteArray(good).replace("\"op\":0", "\"op\":99"),
      QByteArray(good).replace("\"t\":\"text\"", "\"t\":\"blob\""),
  };
  // The same object takes all the damaged inputs in turn, so a partial change made by one of them
  // would show in the comparison at the end of its pass.
  for (const QByteArray& bytes : damaged) {
    try {
      kept.loadFromBytes(bytes);
      ADD_FAILURE() << "accepted: " << bytes.toStdString();
    } catch (const EKvError& e) {
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nieprawidłowe kryteria zapytania ["))) << e.message().toStdString();
    }
    EXPECT_EQ(kept.criteria().root(), one("nazwa", Op::Equal, "a").root());
  }
}

// "{IF &NAME} ... {FI}": kept only when the macro renders text.
TEST(KvSqlPreprocessorIf, KeepsTheBlockOnlyWithText) {
  const QString sqlText = QStringLiteral("SELECT * FROM t {IF &F} WHERE &F {FI} ORDER BY 1");
  // Builds a renderer that gives the value for F in either case and an empty text for other names,
  // so G in the nested sample is always empty. The value is captured by copy because the renderer
  // outlives this call.
  auto with = [](const QString& value) {
    return [value](const QString& name) { return name.compare(QStringLiteral("F"), Qt::CaseInsensitive) == 0 ? value : QString(); };
  };
  // Only the text from {IF to FI} is removed. The blanks on both sides of the block stay, hence
  // the two spaces before ORDER.
  EXPECT_EQ(KvSqlPreprocessor::expandMacros(sqlText, with(QString())).sql, QStringLiteral("SELECT * FROM t  ORDER BY 1"));
  EXPECT_EQ(KvSqlPreprocessor::expandMacros(sqlText, with(QStringLiteral("(a = 1)"))).sql,
            QStringLiteral("SELECT * FROM t  WHERE (a = 1)  ORDER BY 1"));
  // A marker inside a literal or a comment is text.
  const QString literal = QStringLiteral("SELECT '{IF &F} x {FI}' -- {IF &F}\nFROM t");
  EXPECT_EQ(KvSqlPreprocessor::expandMacros(literal, with(QString())).sql, literal);
  // Nested blocks, and the macro named once in the list.
  const QString nested = QStringLiteral("a {IF &F}b {IF &G}c{FI} d{FI} e");
  // F has text, so the outer block stays; G is empty, so the inner one goes. "a ", "b ", " d" and
  // " e" are left, with two spaces where the inner block stood.
  EXPECT_EQ(KvSqlPreprocessor::expandMacros(nested, with(QStringLiteral("1"))).sql, QStringLiteral("a b  d e"));
  // Dropping the outer block takes the inner one with it, whatever G would render.
  EXPECT_EQ(KvSqlPreprocessor::expandMacros(nested, with(QString())).sql, QStringLiteral("a  e"));
  // F occurs twice in the text, in the marker and after WHERE, but is listed once.
  EXPECT_EQ(KvSqlPreprocessor::macroNames(sqlText), QStringList{QStringLiteral("F")});
  // Without a renderer the markers stay.
  EXPECT_EQ(KvSqlPreprocessor::expandMacros(sqlText, {}).sql, sqlText);
  // Markers must pair up: an opening one without an end is an error, and so is an end without an
  // opening one.
  EXPECT_THROW(KvSqlPreprocessor::expandMacros(QStringLiteral("a {IF &F} b"), with(QString())), KvDbError);
  EXPECT_THROW(KvSqlPreprocessor::expandMacros(QStringLiteral("a {FI} b"), with(QString())), KvDbError);
  // Deep nesting is refused instead of recursed into.
  const QString deep = QStringLiteral("{IF &F}").repeated(40) + QStringLiteral("x") + QStringLiteral("{FI}").repeated(40);
  EXPECT_THROW(KvSqlPreprocessor::expandMacros(deep, with(QStringLiteral("1"))), KvDbError);
  // The same 40 levels pass when F is empty: the outermost block is dropped whole, so the levels
  // inside it are never expanded and the limit is not reached.
  EXPECT_EQ(KvSqlPreprocessor::expandMacros(deep, with(QString())).sql, QString());
}

}  // namespace
