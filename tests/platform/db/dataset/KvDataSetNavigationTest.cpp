// Cursor movement, bookmarks, Locate and Lookup, client filter by event and
// client sort by IndexFieldNames.

#include "KvDataSetFixture.h"

#include <QtCore/QRandomGenerator>

namespace {
// The names share the prefix ann in different case, and Łukasz needs case folding beyond ASCII.
// Row 4 has no amount and row 5 no date.
std::unique_ptr<KvMemDataSet> fiveRows() {
  return kvPeople({{1, "Łukasz", bcd("10.00"), QDate(1990, 5, 1)},
                   {2, "anna", bcd("2.50"), QDate(1985, 1, 1)},
                   {3, "Anna", bcd("7"), QDate(2001, 3, 3)},
                   {4, "Zenon", kvNull(), QDate(1970, 1, 1)},
                   {5, "annabel", bcd("-1.25"), kvNull()}});
}
}  // namespace

TEST(KvDataSetNavigation, FirstNextPriorLastMoveByAndFlags) {
  auto ds = fiveRows();
  EXPECT_TRUE(ds->bof());
  EXPECT_FALSE(ds->eof());
  EXPECT_EQ(ds->recNo(), 1);
  QList<int> ids;
  // Eof is set by the next() that finds no further row, not on reaching the last one, so the loop
  // also visits row 5.
  for (ds->first(); !ds->eof(); ds->next()) ids << ds->fieldByName("id")->asInteger();
  EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(ds->recNo(), 5) << "Next at the last row sets Eof and stays";
  EXPECT_EQ(ds->moveBy(1), 0);
  EXPECT_EQ(ds->moveBy(-2), -2);
  EXPECT_EQ(ds->recNo(), 3);
  // moveBy() returns the rows really moved: from row 3, a step of -10 stops at row 1 and gives -2.
  EXPECT_EQ(ds->moveBy(-10), -2);
  EXPECT_TRUE(ds->bof());
  EXPECT_EQ(ds->recNo(), 1);
  ds->last();
  EXPECT_TRUE(ds->eof());
  EXPECT_EQ(ds->fieldByName("id")->asInteger(), 5);
  // A direct jump clears both end flags, here the Eof left by last().
  ds->setRecNo(2);
  EXPECT_EQ(ds->fieldByName("id")->asInteger(), 2);
  EXPECT_FALSE(ds->bof());
  EXPECT_FALSE(ds->eof());
}

TEST(KvDataSetNavigation, BookmarksSurviveSortAndDetectDeletedRows) {
  auto ds = fiveRows();
  ds->setRecNo(3);
  const KvBookmark b3 = ds->getBookmark();
  ds->setRecNo(4);
  const KvBookmark b4 = ds->getBookmark();
  EXPECT_EQ(ds->compareBookmarks(b3, b4), -1);
  ds->setIndexFieldNames(QStringLiteral("id:D"));
  // Bookmarks compare by place in the current order, so sorting by id downwards turns -1 into 1,
  // while each still leads to its own row.
  EXPECT_EQ(ds->compareBookmarks(b3, b4), 1);
  ds->gotoBookmark(b3);
  EXPECT_EQ(ds->fieldByName("id")->asInteger(), 3);
  EXPECT_TRUE(ds->bookmarkValid(b4));
  ds->gotoBookmark(b4);
  ds->deleteRecord();
  EXPECT_FALSE(ds->bookmarkValid(b4));
  // The bookmark of a deleted row must fail instead of leading to a neighbour.
  EXPECT_THROW(ds->gotoBookmark(b4), EKvDatabaseError);
  EXPECT_FALSE(ds->bookmarkValid(KvBookmark("junk")));
}

TEST(KvDataSetNavigation, LocateCaseAndPartialAndSeveralKeys) {
  auto ds = fiveRows();
  struct Case {
    const char* fields;
    QVariant values;
    TLocateOptions options;
    int expectedId;  // 0: not found
  };
  // Without loPartialKey the whole text must match, so ANN finds nothing even without case. ANNA
  // finds row 2 because it comes before row 3. Numbers compare by value: 7.00 matches 7, the
  // double 2.5 matches 2.50, and the text 4 matches the integer. A null key finds the null amount.
  // With several fields the values come as a list in the same order.
  const QList<Case> cases = {
      {"name", "anna", 0, 2},
      {"name", "Anna", 0, 3},
      {"name", "ANNA", loCaseInsensitive, 2},
      {"name", "ANN", loCaseInsensitive, 0},
      {"name", "ANNAB", loCaseInsensitive | loPartialKey, 5},
      {"name", "łuk", loCaseInsensitive | loPartialKey, 1},
      {"name", "Ann", loPartialKey, 3},
      {"id;name", QVariantList{3, "anna"}, loCaseInsensitive, 3},
      {"id;name", QVariantList{2, "Anna"}, 0, 0},
      {"amount", bcd("7.00"), 0, 3},
      {"amount", 2.5, 0, 2},
      {"amount", kvNull(), 0, 4},
      {"born", QDate(2001, 3, 3), 0, 3},
      {"id", "4", 0, 4},
  };
  for (const Case& c : cases) {
    // Each search starts from row 1, which lets the failure branch show that the cursor did not
    // move.
    ds->first();
    const bool found = ds->locate(QString::fromLatin1(c.fields), c.values, c.options);
    EXPECT_EQ(found, c.expectedId != 0) << c.fields << " " << c.values.toString().toStdString();
    if (found) EXPECT_EQ(ds->fieldByName("id")->asInteger(), c.expectedId) << c.fields;
    else EXPECT_EQ(ds->recNo(), 1) << "a failed locate does not move";
  }
}

TEST(KvDataSetNavigation, LookupDoesNotMove) {
  auto ds = fiveRows();
  ds->setRecNo(4);
  EXPECT_EQ(ds->lookup("id", 3, "name"), QVariant(QStringLiteral("Anna")));
  // Several result fields come back as a list in the order asked for; a single one comes as the
  // plain value.
  const QVariantList two = ds->lookup("name", "Zenon", "id;born").toList();
  EXPECT_EQ(two, (QVariantList{qint64(4), QDate(1970, 1, 1)}));
  EXPECT_TRUE(kvIsNull(ds->lookup("id", 99, "name")));
  EXPECT_EQ(ds->recNo(), 4);
}

TEST(KvDataSetNavigation, LocateExByKeysSearchesFromCurrentAndBackward) {
  auto ds = fiveRows();
  // Starts at a value that is no row index, so a call that failed to write it would show.
  int index = -2;
  EXPECT_TRUE(ds->locateEx("name", "ann", lxoCaseInsensitive | lxoPartialKey, &index));
  EXPECT_EQ(index, 1);
  // Searching from the current row begins after it: the cursor is on id 2, which matches too, yet
  // id 3 is found.
  EXPECT_TRUE(ds->locateEx("name", "ann", lxoCaseInsensitive | lxoPartialKey | lxoFromCurrent, &index));
  EXPECT_EQ(ds->fieldByName("id")->asInteger(), 3);
  // Backward without lxoFromCurrent starts at the last row, so annabel is found first although the
  // cursor is on row 3.
  EXPECT_TRUE(ds->locateEx("name", "ann", lxoCaseInsensitive | lxoPartialKey | lxoBackward, &index));
  EXPECT_EQ(ds->fieldByName("id")->asInteger(), 5);
  ds->first();
  EXPECT_TRUE(ds->locateEx("id", 4, lxoCheckOnly, &index));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(ds->recNo(), 1) << "a check does not move";
}

TEST(KvDataSetNavigation, FilterAndSortOverTenThousandRows) {
  KvMemDataSet ds;
  ds.addFieldDef(QStringLiteral("k"), ftInteger);
  ds.addFieldDef(QStringLiteral("g"), ftWideString, 5);
  ds.addFieldDef(QStringLiteral("v"), ftFMTBcd, 2);
  ds.open();
  // A fixed seed gives the same rows in each run.
  QRandomGenerator rng(42);
  ds.disableControls();
  // Values run from -500.5 to 499.5 in whole steps and are never zero, so a value that is not
  // negative is positive in the filter below.
  for (int i = 0; i < 10000; ++i)
    ds.appendRecord({i, QString(QChar('a' + static_cast<int>(rng.bounded(5)))), bcd(QByteArray::number(rng.bounded(1000) - 500).append(".5").constData())});
  ds.enableControls();
  ASSERT_EQ(ds.recordCount(), 10000);

  // Sort by g ascending, then v descending; k repeated is counted once.
  ds.setIndexFieldNames(QStringLiteral("g;v:D;g"));
  ds.first();
  QString prevG;
  KvDecimal prevV;
  int n = 0;
  bool ordered = true;
  for (; !ds.eof(); ds.next(), ++n) {
    const QString g = ds.fieldByName("g")->asString();
    const KvDecimal v = ds.fieldByName("v")->asBCD();
    // Checks neighbours: g may not fall, and within one g the value may not rise, since v sorts
    // downwards.
    if (n > 0 && (g < prevG || (g == prevG && KvDecimal::compare(v, prevV) > 0))) ordered = false;
    prevG = g;
    prevV = v;
  }
  EXPECT_TRUE(ordered);
  EXPECT_EQ(n, 10000);

  // Filter by event: only group "c" with a positive value.
  ds.OnFilterRecord = [](KvDataSet* d, bool& accept) {
    accept = d->fieldByName("g")->asString() == QLatin1String("c") && !d->fieldByName("v")->asBCD().isNegative();
  };
  ds.setFiltered(true);
  int expected = 0;
  {
    // count with the filter off through Lookup-free iteration of the store
    ds.setFiltered(false);
    for (ds.first(); !ds.eof(); ds.next())
      if (ds.fieldByName("g")->asString() == QLatin1String("c") && !ds.fieldByName("v")->asBCD().isNegative()) ++expected;
    ds.setFiltered(true);
  }
  EXPECT_GT(expected, 0);
  EXPECT_EQ(ds.recordCount(), expected);
  ds.first();
  EXPECT_EQ(ds.fieldByName("g")->asString(), QStringLiteral("c"));

  // An edited row that leaves the filter leaves the view; an inserted one that fits joins in order.
  ds.edit();
  // No row had z, so the post takes this one out of group c and out of the view.
  ds.fieldByName("g")->setValue(QStringLiteral("z"));
  ds.post();
  EXPECT_EQ(ds.recordCount(), expected - 1);
  ds.append();
  ds.fieldByName("k")->setValue(-1);
  ds.fieldByName("g")->setValue(QStringLiteral("c"));
  // Larger than the highest generated value, 499.5, so the new row must come first; k = -1 tells
  // it from the generated rows.
  ds.fieldByName("v")->setValue(bcd("100000"));
  ds.post();
  EXPECT_EQ(ds.recordCount(), expected);
  EXPECT_EQ(ds.recNo(), 1) << "the largest v sorts first within c";
  EXPECT_EQ(ds.fieldByName("k")->asInteger(), -1);
}

TEST(KvDataSetNavigation, SortKeepsTheCurrentRowAndIsStable) {
  auto ds = kvPeople({{1, "b", bcd("1"), kvNull()}, {2, "a", bcd("1"), kvNull()}, {3, "b", bcd("0"), kvNull()},
                      {4, "a", bcd("1"), kvNull()}});
  ds->setRecNo(3);
  ds->setIndexFieldNames(QStringLiteral("name"));
  // Sorting moves rows around the cursor: it stays on id 3, now the last row, and not on the third
  // position.
  EXPECT_EQ(ds->fieldByName("id")->asInteger(), 3);
  QList<int> ids;
  for (ds->first(); !ds->eof(); ds->next()) ids << ds->fieldByName("id")->asInteger();
  // Rows with equal names keep the order they were added in: 2 before 4, then 1 before 3.
  EXPECT_EQ(ids, (QList<int>{2, 4, 1, 3}));
  ds->setIndexFieldNames(QStringLiteral("amount:D;id:D"));
  ids.clear();
  for (ds->first(); !ds->eof(); ds->next()) ids << ds->fieldByName("id")->asInteger();
  // Ids 4, 2 and 1 share the amount 1 and are split by the falling id; id 3 with 0 comes last.
  EXPECT_EQ(ids, (QList<int>{4, 2, 1, 3}));
  EXPECT_THROW(ds->setIndexFieldNames(QStringLiteral("nope")), EKvDatabaseError);
}

TEST(KvDataSetNavigation, NamedIndexesAndEmptyDataSet) {
  auto ds = kvPeople({{1, "b", bcd("1"), kvNull()}, {2, "A", bcd("2"), kvNull()}, {3, "a", bcd("3"), kvNull()}});
  // The arguments are the index name, its fields, those sorted downwards and those compared
  // without case. A and a are then equal, so id decides: 3, 2, then b with 1.
  ds->addIndex("byName", "name;id", "id", "name");
  ds->setIndexName("BYNAME");
  // The index is found without case but reported as it was defined.
  EXPECT_EQ(ds->indexName(), QStringLiteral("byName"));
  QList<int> ids;
  for (ds->first(); !ds->eof(); ds->next()) ids << ds->fieldByName("id")->asInteger();
  EXPECT_EQ(ids, (QList<int>{3, 2, 1})) << "name without case, then id descending";
  ds->setIndexFieldNames("id");
  EXPECT_TRUE(ds->indexName().isEmpty()) << "field names replace the named index";
  EXPECT_THROW(ds->setIndexName("nope"), EKvDatabaseError);
  ds->emptyDataSet();
  EXPECT_TRUE(ds->isEmpty());
  EXPECT_EQ(ds->recordCount(), 0);
  // Emptying removes the rows but leaves the dataset open, so it takes new ones at once.
  ds->appendRecord({9, "z", bcd("0"), kvNull()});
  EXPECT_EQ(ds->recordCount(), 1);
}

TEST(KvDataSetNavigation, IndexChosenBeforeOpenSortsRowsAddedLater) {
  KvMemDataSet ds;
  ds.addFieldDef("id", ftInteger);
  ds.addIndex("desc", "id", "id");
  // Chosen while the dataset is closed, so the name has to last through open() and then place each
  // appended row: 2, 5, 1 reads back as 5, 2, 1.
  ds.setIndexName("desc");
  ds.open();
  EXPECT_EQ(ds.indexName(), QStringLiteral("desc"));
  for (int i : {2, 5, 1}) ds.appendRecord({i});
  QList<int> ids;
  for (ds.first(); !ds.eof(); ds.next()) ids << ds.fieldByName("id")->asInteger();
  EXPECT_EQ(ids, (QList<int>{5, 2, 1}));
}
