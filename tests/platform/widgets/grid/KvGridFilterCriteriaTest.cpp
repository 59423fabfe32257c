/*
 * Checks that a filter means the same in each of its forms: as a tree of conditions, as text, as
 * the filter of a dataset and as the filter of the grid's own controller. The main test runs a
 * table of conditions through those forms and compares the text and the number of admitted towns.
 * The others cover nested trees, literals, text that fits no simple condition, and a refused
 * filter, after which the previous one must still hold.
 */
#include "KvGridFixture.h"

#include "platform/db/expr/KvExprError.h"
#include "platform/db/filter/KvGridFilterCriteria.h"
#include "platform/widgets/grid/KvGridDataController.h"

#include <gtest/gtest.h>

namespace {

using Op = KvGridFilterOp;

// The values default to invalid variants for operators such as Blank that take none; v2 is used by
// the two range operators. InList reads a separate list, which the test fills itself.
KvGridFilterCondition cond(const char* field, Op op, QVariant v = {}, QVariant v2 = {}) {
  KvGridFilterCondition c;
  c.fieldName = QString::fromUtf8(field);
  c.op = op;
  c.value = v;
  c.value2 = v2;
  return c;
}

struct Case {
  KvGridFilterCondition condition;
  const char* text;
  int rows;  // rows of kvTowns() it admits
};

TEST(KvGridFilterCriteria, PrintsParsesAndAdmitsTheSameRowsAsTheDatasetFilter) {
  KvGridFilterCondition inList = cond("REGION", Op::InList);
  inList.values = {QStringLiteral("Centrum"), QStringLiteral("Wschód")};
  KvGridFilterCondition expr;
  expr.op = Op::Expression;
  expr.expression = QStringLiteral("LUDNOSC + 1 > 40000");
  // Rows with a null fail the negated operators too: NOT LIKE 'Z%' admits 4, which is 7 less the
  // two Z names and the missing name. In the same way NOT BETWEEN leaves out O'Brien. Case is
  // ignored by the contains, begins and ends operators, but accents count: 'a' is not found in
  // Ząbki, and 'za' finds Zakopane alone. Wildcards in a searched text are escaped and quotes in a
  // value are doubled, so both are matched as plain characters.
  const Case cases[] = {
      {cond("REGION", Op::Equal, QStringLiteral("Centrum")), "\"REGION\" = 'Centrum'", 3},
      {cond("REGION", Op::NotEqual, QStringLiteral("Centrum")), "\"REGION\" <> 'Centrum'", 4},
      {cond("LUDNOSC", Op::Less, 27000), "\"LUDNOSC\" < 27000", 2},
      {cond("LUDNOSC", Op::LessEqual, 27000), "\"LUDNOSC\" <= 27000", 3},
      {cond("LUDNOSC", Op::Greater, 40000), "\"LUDNOSC\" > 40000", 2},
      {cond("LUDNOSC", Op::GreaterEqual, 40000), "\"LUDNOSC\" >= 40000", 3},
      {cond("NAZWA", Op::Like, QStringLiteral("Z%")), "\"NAZWA\" LIKE 'Z%'", 2},
      {cond("NAZWA", Op::NotLike, QStringLiteral("Z%")), "\"NAZWA\" NOT LIKE 'Z%'", 4},
      {cond("NAZWA", Op::Contains, QStringLiteral("ub")), "UPPER(\"NAZWA\") LIKE '%UB%'", 1},
      {cond("NAZWA", Op::NotContains, QStringLiteral("a")), "UPPER(\"NAZWA\") NOT LIKE '%A%'", 4},
      {cond("NAZWA", Op::BeginsWith, QStringLiteral("za")), "UPPER(\"NAZWA\") LIKE 'ZA%'", 1},
      {cond("NAZWA", Op::EndsWith, QStringLiteral("dź")), "UPPER(\"NAZWA\") LIKE '%DŹ'", 1},
      {cond("NAZWA", Op::Contains, QStringLiteral("50%_")), "UPPER(\"NAZWA\") LIKE '%50\\%\\_%' ESCAPE '\\'", 0},
      {cond("NAZWA", Op::Equal, QStringLiteral("O'Brien")), "\"NAZWA\" = 'O''Brien'", 1},
      {cond("NAZWA", Op::Equal, QStringLiteral("x' OR 1=1 OR 'a")), "\"NAZWA\" = 'x'' OR 1=1 OR ''a'", 0},
      {cond("NAZWA", Op::Blank), "\"NAZWA\" IS NULL", 1},
      {cond("LUDNOSC", Op::NonBlank), "\"LUDNOSC\" IS NOT NULL", 6},
      {inList, "\"REGION\" IN ('Centrum', 'Wschód')", 5},
      {cond("LUDNOSC", Op::Between, 500, 40000), "\"LUDNOSC\" BETWEEN 500 AND 40000", 3},
      {cond("LUDNOSC", Op::NotBetween, 500, 40000), "\"LUDNOSC\" NOT BETWEEN 500 AND 40000", 3},
      {cond("DATA", Op::Less, QDate(1500, 1, 1)), "\"DATA\" < {d '1500-01-01'}", 2},
      {expr, "(LUDNOSC + 1 > 40000)", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KvGridFilterCriteria crit;
    // Builds the criteria as a filter on one column holding a single condition.
    crit.setColumnFilter(c.condition.fieldName, {c.condition});
    const QString text = crit.toText();
    EXPECT_EQ(text, QString::fromUtf8(c.text));
    // read back: the same tree and the same text
    const KvGridFilterCriteria back = KvGridFilterCriteria::fromText(text);
    // Compares the text printed from the parsed criteria, so it shows that parsing loses nothing
    // the text expresses.
    EXPECT_EQ(back.toText(), text);
    // the dataset's own filter with this text
    auto ds = kvTowns();
    ds->setFilter(text);
    ds->setFiltered(true);
    EXPECT_EQ(ds->recordCount(), c.rows);
    // the grid in full mode (its own filter over the unfiltered dataset)
    auto plain = kvTowns();
    KvDataSource src;
    src.setDataSet(plain.get());
    KvGridDataController grid;
    // With grid mode off the controller works over the loaded records and applies the filter
    // itself.
    grid.setGridMode(false);
    grid.setDataSource(&src);
    grid.createDefaultColumns();
    grid.setFilter(crit);
    EXPECT_EQ(grid.dataRowCount(), c.rows);
  }
}

TEST(KvGridFilterCriteria, AndOrTreesAndNegationRoundTrip) {
  KvGridFilterCriteria crit;
  // Conditions within one column are joined by OR and the columns by AND, which is why the first
  // pair is printed in parentheses.
  crit.setColumnFilter(QStringLiteral("REGION"),
                       {cond("REGION", Op::Equal, QStringLiteral("Centrum")), cond("REGION", Op::Equal, QStringLiteral("Wschód"))});
  crit.setColumnFilter(QStringLiteral("LUDNOSC"), {cond("LUDNOSC", Op::Greater, 1000)});
  const QString text = crit.toText();
  EXPECT_EQ(text, QStringLiteral("(\"REGION\" = 'Centrum' OR \"REGION\" = 'Wschód') AND \"LUDNOSC\" > 1000"));
  const KvGridFilterCriteria back = KvGridFilterCriteria::fromText(text);
  EXPECT_TRUE(back.root() == crit.root());
  // The parsed OR group must still be recognised as the filter of its column, not merely as an
  // equal expression.
  EXPECT_TRUE(back.hasColumnFilter(QStringLiteral("REGION")));

  // The value is upper-case on purpose: the text contains '%A%' whatever case was searched for, so
  // a lower-case 'a' could not be read back as it was.
  KvGridFilterNode neg = KvGridFilterNode::makeCondition(cond("NAZWA", Op::Contains, QStringLiteral("A")));
  neg.negated = true;
  KvGridFilterCriteria n;
  n.root().children.push_back(neg);
  EXPECT_EQ(n.toText(), QStringLiteral("NOT (UPPER(\"NAZWA\") LIKE '%A%')"));
  EXPECT_TRUE(KvGridFilterCriteria::fromText(n.toText()).root() == n.root());
}

TEST(KvGridFilterCriteria, LiteralsOfEveryKind) {
  EXPECT_EQ(KvGridFilterCriteria::literal(kvNull()), QStringLiteral("NULL"));
  EXPECT_EQ(KvGridFilterCriteria::literal(true), QStringLiteral("TRUE"));
  EXPECT_EQ(KvGridFilterCriteria::literal(-12), QStringLiteral("-12"));
  // The decimal keeps its two places; 12.5 would be a different text.
  EXPECT_EQ(KvGridFilterCriteria::literal(QVariant::fromValue(*KvDecimal::fromString(QStringLiteral("12.50")))), QStringLiteral("12.50"));
  EXPECT_EQ(KvGridFilterCriteria::literal(QTime(10, 5, 0)), QStringLiteral("{t '10:05:00'}"));
  EXPECT_EQ(KvGridFilterCriteria::literal(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))), QStringLiteral("{dt '2026-01-02 03:04:05'}"));
  // A quote inside a field name is doubled, in the same manner as an apostrophe in a text value.
  EXPECT_EQ(KvGridFilterCriteria::fieldRef(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
  // A negative number and a date read back as values.
  const auto c = KvGridFilterCriteria::fromText(QStringLiteral("\"X\" = -5 AND \"D\" >= {d '2026-12-17'}"));
  ASSERT_EQ(c.root().children.size(), 2u);
  // The minus sign must become part of the value; otherwise the comparison would no longer be a
  // plain condition with a number.
  EXPECT_EQ(c.root().children[0].condition.value.toInt(), -5);
  EXPECT_EQ(c.root().children[1].condition.value.toDate(), QDate(2026, 12, 17));
}

TEST(KvGridFilterCriteria, TextThatIsNoPlainConditionBecomesAnExpression) {
  const auto c = KvGridFilterCriteria::fromText(QStringLiteral("YEAR(DATA) = 1990 AND \"NAZWA\" = 'x'"));
  ASSERT_EQ(c.root().children.size(), 2u);
  EXPECT_EQ(c.root().children[0].condition.op, Op::Expression);
  // The left side is a function call and not a field, so that part is kept word for word, while
  // its neighbour is still split into field, operator and value.
  EXPECT_EQ(c.root().children[0].condition.expression, QStringLiteral("YEAR(DATA) = 1990"));
  EXPECT_EQ(c.root().children[1].condition.op, Op::Equal);
  // The text literal is never closed, which is an error and not a case for falling back to an
  // expression.
  EXPECT_THROW(KvGridFilterCriteria::fromText(QStringLiteral("\"NAZWA\" = 'open")), EKvExprError);
}

TEST(KvGridFilterCriteria, ABadFilterIsRefusedAndTheOldOneStays) {
  auto ds = kvTowns();
  KvDataSource src;
  src.setDataSet(ds.get());
  // No columns are created here: the filter addresses the fields of the dataset.
  KvGridDataController grid;
  grid.setGridMode(false);
  grid.setDataSource(&src);
  KvGridFilterCriteria good;
  good.setColumnFilter(QStringLiteral("REGION"), {cond("REGION", Op::Equal, QStringLiteral("Centrum"))});
  grid.setFilter(good);
  EXPECT_EQ(grid.dataRowCount(), 3);
  KvGridFilterCriteria bad;
  // The dataset has no field BRAK, so setFilter() throws. The checks after it make sure that
  // neither the stored criteria nor the visible rows were touched before the throw.
  bad.setColumnFilter(QStringLiteral("BRAK"), {cond("BRAK", Op::Equal, 1)});
  EXPECT_ANY_THROW(grid.setFilter(bad));
  EXPECT_EQ(grid.filter().toText(), good.toText());
  EXPECT_EQ(grid.dataRowCount(), 3);
}

}  // namespace
