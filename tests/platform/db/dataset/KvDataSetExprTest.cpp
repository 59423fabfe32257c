// What datasets do through the expression engine: filter text, LocateEx,
// field and record constraints, default expressions and aggregates.

#include "KvDataSetFixture.h"

#include "platform/db/dataset/KvAggregate.h"
#include "platform/db/dataset/KvDataSetExpr.h"

namespace {
// The counts in the tests rest on these rows: two names that differ just in case, one null amount,
// one null date, and the amounts 0.1 and 0.2, which binary floating point cannot hold exactly.
std::unique_ptr<KvMemDataSet> rows() {
  return kvPeople({{1, "Anna", bcd("10.10"), QDate(1990, 5, 1)},
                   {2, "anna", bcd("20.20"), QDate(1985, 1, 1)},
                   {3, "Bartek", bcd("0.1"), QDate(2001, 3, 3)},
                   {4, "Celina", kvNull(), QDate(1970, 1, 1)},
                   {5, "Bożena", bcd("0.2"), kvNull()}});
}
}  // namespace


TEST(KvDataSetExpr, FilterTextWithCaseOptionAndNulls) {
  auto ds = rows();
  struct Case {
    const char* filter;
    TFilterOptions options;
    int count;
  };
  // A comparison with null is not true. Celina's amount + 0 is null and she has a date, so the OR
  // case finds the other four rows, and Bożena's missing date keeps her out of the born < case,
  // leaving two.
  const QList<Case> cases = {
      {"name = 'anna'", 0, 1},
      {"name = 'anna'", foCaseInsensitive, 2},
      {"name LIKE 'B%'", 0, 2},
      {"amount > 1", 0, 2},
      {"amount IS NULL", 0, 1},
      {"amount + 0 > 0 OR born IS NULL", 0, 4},
      {"born < '1986-01-01'", 0, 2},
      {"id IN (1, 3, 5) AND NOT name LIKE 'A%'", 0, 2},
  };
  for (const Case& c : cases) {
    // Filtering is off while options and text change, so the new options are not applied to the
    // previous case's text.
    ds->setFiltered(false);
    ds->setFilterOptions(c.options);
    ds->setFilter(QString::fromUtf8(c.filter));
    ds->setFiltered(true);
    EXPECT_EQ(ds->recordCount(), c.count) << c.filter;
  }
  // Broken text is reported by setFilter() itself; filtering is still on from the last case.
  EXPECT_THROW(ds->setFilter("name = "), EKvDatabaseError);
}

TEST(KvDataSetExpr, LocateExWithAnExpression) {
  auto ds = rows();
  int index = -1;
  // Needs decimal arithmetic: 0.3 - 0.1 is exactly 0.2 here, while in doubles it falls just short
  // and would find no row. The index counts from zero, so id 5 gives 4.
  EXPECT_TRUE(ds->locateEx("amount = 0.3 - 0.1", 0, &index));
  EXPECT_EQ(ds->fieldByName("id")->asInteger(), 5);
  EXPECT_EQ(index, 4);
  EXPECT_FALSE(ds->locateEx("name = 'nobody'"));
}

TEST(KvDataSetExpr, ConstraintsAndDefaults) {
  auto ds = rows();
  ds->fieldByName("amount")->setCustomConstraint("amount >= 0");
  ds->fieldByName("amount")->setConstraintErrorMessage("Kwota nie może być ujemna");
  // The default is an expression, so a text needs its own SQL quotes.
  ds->fieldByName("name")->setDefaultExpression("'nowy'");
  ds->append();
  EXPECT_EQ(ds->fieldByName("name")->asString(), QStringLiteral("nowy"));
  ds->fieldByName("id")->setValue(6);
  ds->fieldByName("amount")->setValue(bcd("-1"));
  try {
    ds->post();
    FAIL();
  } catch (const EKvDatabaseError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Kwota nie może być ujemna"));
  }
  ds->setConstraintsEnabled(false);
  // The refused post left the new record open, so it can be posted again, now with the amount of
  // -1 let through.
  ds->post();
  ds->setConstraintsEnabled(true);
  // This constraint is checked as soon as a field changes, not at post: 100 fails id < 100 inside
  // setValue(), and the field keeps 6.
  ds->constraints().append({"c1", "id < 100", "Za duży identyfikator", ctAtColumnChange});
  ds->edit();
  EXPECT_THROW(ds->fieldByName("id")->setValue(100), EKvDatabaseError);
  EXPECT_EQ(ds->fieldByName("id")->asInteger(), 6);
  ds->cancel();
}

TEST(KvDataSetExpr, AggregatesOverAllRowsAndGroups) {
  auto ds = rows();
  KvAggregate* total = ds->addAggregate("total", "SUM(amount)");
  // The last argument is the group level: rows are counted while the first index field stays the
  // same, so the value needs a sort order.
  KvAggregate* perGroup = ds->addAggregate("perGroup", "COUNT(*)", 1);
  total->setActive(true);
  perGroup->setActive(true);
  // An aggregate needs both its own flag and the dataset's switch; until then its value is null.
  EXPECT_TRUE(kvIsNull(total->value())) << "aggregates are off";
  ds->setAggregatesActive(true);
  // 10.10 + 20.20 + 0.1 + 0.2, with the null amount left out.
  EXPECT_EQ(total->value().value<KvDecimal>().toString(), QStringLiteral("30.6"));
  ds->setIndexFieldNames("name:N");
  ds->locate("id", 2);
  // With :N the names compare without case, so Anna and anna form one group of two.
  EXPECT_EQ(perGroup->value().toInt(), 2);
  ds->edit();
  ds->fieldByName("amount")->setValue(bcd("0"));
  ds->post();
  // Posting 0 over 20.20 must bring the total up to date by itself: 30.6 - 20.2 = 10.4.
  EXPECT_EQ(total->value().value<KvDecimal>().toString(), QStringLiteral("10.4"));
}


TEST(KvDataSetExpr, AggregatesAndFilterOverTenThousandRows) {
  KvMemDataSet ds;
  ds.addFieldDef("k", ftInteger);
  ds.addFieldDef("g", ftWideString, 5);
  ds.addFieldDef("v", ftFMTBcd, 2);
  ds.open();
  KvAggregate* sum = ds.addAggregate("sum", "SUM(v)");
  KvAggregate* cnt = ds.addAggregate("cnt", "COUNT(k)");
  sum->setActive(true);
  cnt->setActive(true);
  ds.setAggregatesActive(true);
  ds.disableControls();
  // The letter follows i % 4 and the value i % 2. Group b is i % 4 == 1, thus odd rows with 0.10,
  // which makes 10000 / 4 = 2500 rows for the filter below.
  for (int i = 0; i < 10000; ++i) ds.appendRecord({i, QString(QChar('a' + i % 4)), bcd(i % 2 ? "0.10" : "0.20")});
  ds.enableControls();
  EXPECT_EQ(sum->value().value<KvDecimal>().toString(), QStringLiteral("1500")) << "exact: 5000 * 0.1 + 5000 * 0.2";
  ds.setFilter("g = 'b' AND v = 0.1");
  ds.setFiltered(true);
  EXPECT_EQ(ds.recordCount(), 2500);
  EXPECT_EQ(cnt->value().toInt(), 2500) << "aggregates follow the filter";
  ds.setIndexFieldNames("k:D");
  ds.first();
  // The largest i below 10000 with i % 4 == 1, so the descending sort works on the filtered rows.
  EXPECT_EQ(ds.fieldByName("k")->asInteger(), 9997);
}

TEST(KvDataSetExpr, AggregateFieldsTakeTheirExpression) {
  KvMemDataSet ds;
  // The columns come from field objects attached before open(), not from field definitions.
  for (auto [n, t] : {std::pair{"k", ftInteger}, std::pair{"v", ftFMTBcd}}) {
    KvField* f = KvField::create(t);
    f->setFieldName(QString::fromLatin1(n));
    f->setDataSet(&ds);
  }
  KvField* total = KvField::create(ftFMTBcd);
  total->setFieldName("total");
  total->setFieldKind(fkAggregate);
  // For an aggregate field the default expression is the formula: 0.1 + 0.2 + 1 = 1.3.
  total->setDefaultExpression("SUM(v) + 1");
  total->setDataSet(&ds);
  ds.setAggregatesActive(true);
  ds.open();
  ds.appendRecord({1, bcd("0.1")});
  ds.appendRecord({2, bcd("0.2")});
  EXPECT_EQ(total->asBCD().toString(), QStringLiteral("1.3"));
}
