// Aggregates over row ranges and groups of an ordered row set.

#include "KvExprFixture.h"

#include "platform/base/KvDecimal.h"
#include "platform/db/expr/KvExprError.h"
#include "platform/db/expr/KvExprGroups.h"
#include "platform/db/expr/KvExpression.h"

#include "platform/base/KvVariant.h"

#include <gtest/gtest.h>

namespace {

// Ordered by KLIENT, ROK as an index would order them.
KvExprTestTable sales() {
  // Rows 0 to 2 belong to A, 3 and 4 to B, 5 to C. The tests below rely on these positions and on
  // equal keys standing next to each other.
  KvExprTestTable t({"KLIENT", "ROK", "KWOTA", "ILOSC"},
                    {KvExprType::String, KvExprType::Integer, KvExprType::Decimal, KvExprType::Integer});
  const QVariant null;
  // Amounts are given as text so that they reach the Decimal column with exact digits. ILOSC is
  // Null in rows 1, 4 and 5 and KWOTA in row 5, which lets the cases tell COUNT(ILOSC) = 3 from
  // COUNT(*) = 6.
  t.add({"A", 2023, "10.10", 1});
  t.add({"A", 2023, "20.20", null});
  t.add({"A", 2024, "5.00", 3});
  t.add({"B", 2024, "0.10", 2});
  t.add({"B", 2024, "0.20", null});
  t.add({"C", 2024, null, null});
  return t;
}

// The table also serves as the field resolver, so names are checked while compiling, and
// aggregates must be switched on in the options.
KvExpression aggregate(const char *text, const KvExprTestTable &t, bool ci = false) {
  KvExprOptions o;
  o.allowAggregates = true;
  o.caseInsensitive = ci;
  return KvExpression::compile(QString::fromUtf8(text), &t, o);
}

QString text(const QVariant &v) { return kvIsNull(v) ? QStringLiteral("NULL") : v.toString(); }

TEST(Aggregate, WholeSet) {
  const KvExprTestTable t = sales();
  // A Null in either factor drops the row from a sum: SUM(KWOTA * ILOSC) is 10.10 * 1 + 5.00 * 3 +
  // 0.10 * 2 = 25.3. AVG divides by the non-Null count, (1 + 3 + 2) / 3 = 2, while COUNT(*) in the
  // division case counts all 6 rows.
  struct {
    const char *expression;
    const char *expected;
  } cases[] = {
      {"SUM(KWOTA)", "35.6"},
      {"COUNT(*)", "6"},
      {"COUNT(ILOSC)", "3"},
      {"AVG(ILOSC)", "2"},
      {"MIN(KLIENT)", "A"},
      {"MAX(KWOTA)", "20.2"},
      {"MIN(ROK) * 10000 + MAX(ROK)", "20232024"},
      {"SUM(KWOTA * ILOSC)", "25.3"},
      {"SUM(KWOTA) / COUNT(*)", "5.933333333333333333"},
      {"SUM(IIF(ROK = 2024, KWOTA, 0))", "5.3"},
      {"SUM(ILOSC) + 0.5", "6.5"},
  };
  for (const auto &c : cases) {
    const KvExpression e = aggregate(c.expression, t);
    EXPECT_TRUE(e.isAggregate());
    EXPECT_EQ(text(e.evaluateAggregate(t)), c.expected) << c.expression;
  }
  // Exact decimal sum, not a binary approximation.
  EXPECT_EQ(aggregate("SUM(KWOTA)", t).evaluateAggregate(t).value<KvDecimal>(),
            *KvDecimal::fromString(u"35.60"));
}

TEST(Aggregate, GroupingLevels) {
  const KvExprTestTable t = sales();
  // A grouping level is the number of leading fields of this list that must match.
  const QList<int> index = {t.fieldIndex("KLIENT"), t.fieldIndex("ROK")};
  const KvExpression sum = aggregate("KLIENT || ': ' || SUM(KWOTA)", t);
  const KvExpression avg = aggregate("AVG(KWOTA)", t);
  const KvExpression count = aggregate("COUNT(*)", t);

  const QList<KvExprGroup> all = kvExprGroups(t, index, 0);
  ASSERT_EQ(all.size(), 1);
  EXPECT_EQ(all[0].count, 6);

  const QList<KvExprGroup> byClient = kvExprGroups(t, index, 1);
  ASSERT_EQ(byClient.size(), 3);
  QStringList texts, avgs;
  for (const KvExprGroup &g : byClient) {
    texts << text(sum.evaluateAggregate(t, g.first, g.count));
    avgs << text(avg.evaluateAggregate(t, g.first, g.count));
  }
  // Text of a number follows the settings (decimal comma); C has only a Null amount.
  EXPECT_EQ(texts, QStringList({"A: 35,3", "B: 0,3", "NULL"}));
  // A's average is 35.30 / 3, rounded at 18 decimals. C has no amount to average, so it gives Null
  // and not zero.
  EXPECT_EQ(avgs, QStringList({"11.766666666666666667", "0.15", "NULL"}));

  // Rows 2 and 3 share the year 2024 but differ in client, so they must fall into separate groups.
  const QList<KvExprGroup> byClientYear = kvExprGroups(t, index, 2);
  QStringList counts;
  for (const KvExprGroup &g : byClientYear) counts << text(count.evaluateAggregate(t, g.first, g.count));
  EXPECT_EQ(counts, QStringList({"2", "1", "2", "1"}));

  // Row 4 is B's second row, so the group has to reach back to row 3.
  const KvExprGroup ofRow4 = kvExprGroupOf(t, 4, index, 1);
  EXPECT_EQ(ofRow4.first, 3);
  EXPECT_EQ(ofRow4.count, 2);
  EXPECT_EQ(text(sum.evaluateAggregate(t, ofRow4.first, ofRow4.count)), "B: 0,3");

  // The index has only two fields, so level 3 is refused.
  EXPECT_THROW(kvExprGroups(t, index, 3), EKvExprError);
}

TEST(Aggregate, EmptyRangeAndCaseOption) {
  const KvExprTestTable t = sales();
  EXPECT_EQ(text(aggregate("SUM(KWOTA)", t).evaluateAggregate(t, 2, 0)), "NULL");
  EXPECT_EQ(text(aggregate("COUNT(*)", t).evaluateAggregate(t, 2, 0)), "0");
  // With no rows there is none to take KLIENT from, so even a plain field gives Null.
  EXPECT_EQ(text(aggregate("KLIENT || 'x'", t).evaluateAggregate(t, 2, 0)), "NULL");
  // Rows 5 and 6 are asked for, but the last row is 5.
  EXPECT_THROW(aggregate("COUNT(*)", t).evaluateAggregate(t, 5, 2), EKvExprError);

  KvExprTestTable names({"N"}, {KvExprType::String});
  names.add({"beta"});
  names.add({"Alfa"});
  names.add({"alfa2"});
  EXPECT_EQ(text(aggregate("MIN(N)", names).evaluateAggregate(names)), "Alfa");
  EXPECT_EQ(text(aggregate("MAX(N)", names).evaluateAggregate(names)), "beta");
  EXPECT_EQ(text(aggregate("MIN(N)", names, true).evaluateAggregate(names)), "Alfa");
  EXPECT_EQ(text(aggregate("MAX(UPPER(N))", names, true).evaluateAggregate(names)), "BETA");
}

TEST(Aggregate, MisuseIsAnError) {
  const KvExprTestTable t = sales();
  EXPECT_THROW(aggregate("SUM(SUM(KWOTA))", t), EKvExprError);
  // This text compiles, as the tests above show; the error comes from evaluating it against a
  // single row.
  EXPECT_THROW(aggregate("SUM(KWOTA)", t).evaluate(t.row(0)), EKvExprError);
  EXPECT_THROW(aggregate("SUM(KLIENT)", t).evaluateAggregate(t), EKvExprError);
  EXPECT_FALSE(aggregate("KWOTA * 2", t).isAggregate());
}

}  // namespace
