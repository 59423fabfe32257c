/*
 * Exercises the layer that turns dataset records into grid rows, without a view. Data runs from an
 * in-memory dataset through a data source to the controller, and in some tests on to an item
 * model; focus and edits travel back the same way. In full mode the controller sorts, filters and
 * groups the rows itself and leaves the dataset's order alone. In grid mode it loads rows in
 * batches and passes sort and filter texts to callbacks. Grid rows count from 0 and dataset record
 * numbers from 1, so record 3 is row 2 as long as nothing is sorted or grouped.
 */
#include "KvGridFixture.h"

#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridModel.h"

#include <gtest/gtest.h>

namespace {

// Member order matters: destruction runs backwards, so the controller goes before the source and
// the source before the dataset. The mode is set before the source is attached, and the columns
// are created last, from the attached dataset's fields.
struct Grid {
  std::unique_ptr<KvMemDataSet> ds = kvTowns();
  KvDataSource src;
  KvGridDataController c;
  explicit Grid(bool gridMode = false) {
    src.setDataSet(ds.get());
    c.setGridMode(gridMode);
    c.setDataSource(&src);
    c.createDefaultColumns(QStringLiteral("Towns"));
  }
  int col(const char* field) const { return c.indexOf(c.columnByField(QString::fromLatin1(field))); }
  // The texts of one column over the rows as the grid shows them. Group rows appear in brackets,
  // and a Null cell gives an empty string.
  QStringList column(const char* field) const {
    QStringList l;
    for (int r = 0; r < c.rowCount(); ++r) l << (c.isGroupRow(r) ? QStringLiteral("[%1]").arg(c.groupRowText(r)) : c.displayText(r, col(field)));
    return l;
  }
};

TEST(KvGridDataController, ReadsCellsByRowWithoutMovingTheCursor) {
  Grid g;
  // Parks the cursor on a known record; the later recNo checks prove that reading other rows
  // leaves it there.
  g.ds->setRecNo(3);
  EXPECT_EQ(g.c.rowCount(), 7);
  EXPECT_EQ(g.c.displayText(1, g.col("NAZWA")), QStringLiteral("Łódź"));
  EXPECT_EQ(g.c.value(4, g.col("LUDNOSC")).toInt(), 27000);
  EXPECT_EQ(g.ds->recNo(), 3);
  // Null is not an empty text.
  EXPECT_TRUE(g.c.isNull(6, g.col("NAZWA")));
  EXPECT_FALSE(g.c.isNull(0, g.col("NAZWA")));
  // OnGetText is used for every row.
  g.ds->findField(QStringLiteral("REGION"))->OnGetText = [](KvField* f, QString& text, bool display) {
    // The flag tells display text from edit text. The handler reads the field itself, so the field
    // must present the requested row while it runs: row 0 below is not the cursor's record.
    text = (display ? QStringLiteral("R:") : QStringLiteral("E:")) + f->asString();
  };
  EXPECT_EQ(g.c.displayText(2, g.col("REGION")), QStringLiteral("R:Wschód"));
  EXPECT_EQ(g.c.editText(0, g.col("REGION")), QStringLiteral("E:Północ"));
  EXPECT_EQ(g.ds->recNo(), 3);
  EXPECT_EQ(g.ds->state(), dsBrowse);
}

// A record being inserted or appended shows (focused) where the dataset will
// put it; what is typed into it shows there; post keeps it, cancel drops it.
TEST(KvGridDataController, TheRecordBeingInsertedIsShownAndFocused) {
  struct Case {
    const char* what;
    bool gridMode, append, post;
    // An insert goes before the current record, so with the cursor on record 3 it shows at row 2.
    // An append goes after the seven existing rows, at row 7.
    int row;  // where the new record shows
  };
  const Case cases[] = {{"insert, posted", false, false, true, 2},
                        {"insert, cancelled", false, false, false, 2},
                        {"append, posted (grid mode)", true, true, true, 7},
                        {"append, cancelled (grid mode)", true, true, false, 7}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Grid g(k.gridMode);
    KvGridModel model(&g.c);
    model.setEditable(true);
    // Loads all rows first, so that in grid mode too the end of the grid is the end of the
    // dataset.
    g.c.fetchAll();
    g.ds->setRecNo(3);
    if (k.append) g.ds->append();
    else g.ds->insert();
    ASSERT_EQ(g.c.rowCount(), 8);
    EXPECT_EQ(g.c.focusedRow(), k.row);
    EXPECT_TRUE(g.c.isNull(k.row, g.col("NAZWA")));
    ASSERT_TRUE(model.setData(model.index(k.row, g.col("NAZWA")), QStringLiteral("Nowe Miasto"), Qt::EditRole));
    // Writing through the model only fills the insert buffer; the record is not posted yet.
    EXPECT_EQ(g.ds->state(), dsInsert);
    EXPECT_EQ(g.c.displayText(k.row, g.col("NAZWA")), QStringLiteral("Nowe Miasto"));
    if (k.post) g.ds->post();
    else g.ds->cancel();
    EXPECT_EQ(g.c.rowCount(), k.post ? 8 : 7);
    EXPECT_EQ(g.column("NAZWA").contains(QStringLiteral("Nowe Miasto")), k.post);
    // After post and after cancel alike, the focused row must lead to the same stored record as
    // the dataset's cursor. The view is indexed from 0, hence the minus one.
    EXPECT_EQ(g.c.storeRow(g.c.focusedRow()), g.ds->view()[static_cast<size_t>(g.ds->recNo() - 1)]);
  }
}

TEST(KvGridDataController, FocusAndCursorFollowEachOther) {
  Grid g;
  g.ds->setRecNo(4);
  EXPECT_EQ(g.c.focusedRow(), 3);
  g.c.setFocusedRow(5);
  EXPECT_EQ(g.ds->recNo(), 6);
  // Paused between beginLocate and endLocate.
  g.c.beginLocate();
  g.ds->setRecNo(1);
  // While paused, the cursor moves and the focus stays; endLocate then catches up with the
  // cursor's final place, not with each step on the way.
  EXPECT_EQ(g.c.focusedRow(), 5);
  g.c.endLocate();
  EXPECT_EQ(g.c.focusedRow(), 0);
}

TEST(KvGridDataController, AChangedRecordUpdatesItsRowWithoutAReset) {
  Grid g;
  KvGridModel model(&g.c);
  int resets = 0;
  QList<int> changed;
  // A reset makes attached views drop their selection and current index, so a change to one record
  // must be reported by dataChanged alone.
  QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
  QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& a, const QModelIndex&) { changed << a.row(); });
  g.ds->setRecNo(2);
  g.ds->edit();
  g.ds->findField(QStringLiteral("NAZWA"))->setAsString(QStringLiteral("Łódź Kaliska"));
  EXPECT_EQ(g.c.displayText(1, g.col("NAZWA")), QStringLiteral("Łódź Kaliska"));  // the edit buffer
  g.ds->post();
  EXPECT_EQ(g.c.displayText(1, g.col("NAZWA")), QStringLiteral("Łódź Kaliska"));
  ASSERT_FALSE(changed.isEmpty());
  // Editing and posting may each send a signal, so only the last one is compared: record 2 is row
  // 1.
  EXPECT_EQ(changed.last(), 1);
  EXPECT_EQ(resets, 0);
}

TEST(KvGridDataController, RecordIdFromOneOrSeveralKeyFields) {
  Grid g;
  g.c.setKeyFieldNames(QStringLiteral("ID"));
  // One key field gives its plain value. Several, separated by semicolons, give a list in the
  // order they are named.
  EXPECT_EQ(g.c.recordId(2).toInt(), 3);
  g.c.setKeyFieldNames(QStringLiteral("ID;REGION"));
  EXPECT_EQ(g.c.recordId(2).toList(), (QVariantList{3, QStringLiteral("Wschód")}));
}

TEST(KvGridDataController, FullModeSortsByPolishCollationAndLeavesTheDatasetAlone) {
  Grid g;
  g.c.setSorting(g.c.columnByField(QStringLiteral("NAZWA")), KvGridSortOrder::Ascending);
  // Null comes first. In Polish ł is a letter after l, so Lublin precedes Łódź, and ą follows a,
  // so Zakopane precedes Ząbki. Comparing base letters alone would swap both pairs.
  EXPECT_EQ(g.column("NAZWA"), (QStringList{QString(), QStringLiteral("Lublin"), QStringLiteral("Łódź"), QStringLiteral("Mazury"),
                                            QStringLiteral("O'Brien"), QStringLiteral("Zakopane"), QStringLiteral("Ząbki")}));
  EXPECT_TRUE(g.ds->indexFieldNames().isEmpty());
  // Several columns: REGION ascending, then LUDNOSC descending.
  g.c.setSorting(g.c.columnByField(QStringLiteral("REGION")), KvGridSortOrder::Ascending);
  // Add keeps the existing sort and appends this column as the next key. Without it the REGION
  // call above replaced the sort by NAZWA, which is why NAZWA is missing from the sort text.
  g.c.setSorting(g.c.columnByField(QStringLiteral("LUDNOSC")), KvGridSortOrder::Descending, KvGridDataController::SortMode::Add);
  EXPECT_EQ(g.column("NAZWA").mid(0, 3), (QStringList{QStringLiteral("Łódź"), QStringLiteral("Ząbki"), QStringLiteral("O'Brien")}));
  EXPECT_EQ(g.c.sortText(), QStringLiteral("REGION:A; LUDNOSC:D"));
  g.c.clearSorting();
  EXPECT_EQ(g.c.sortText(), QString());
}

TEST(KvGridDataController, GridModeHandsFilterAndSortToTheProvider) {
  auto ds = std::make_unique<KvBatchDataSet>(1000, 100);
  ds->open();
  KvDataSource src;
  src.setDataSet(ds.get());
  KvGridDataController c;
  QStringList filters, sorts;
  // The callbacks only record the text they receive and change no rows, so any reordering or
  // filtering seen below would be the controller's own doing.
  c.OnGridFilterChanging = [&](const QString& t) { filters << t; };
  c.OnSortChanged = [&](const QString& t) { sorts << t; };
  c.setDataSource(&src);
  c.createDefaultColumns();
  EXPECT_EQ(c.rowCount(), 100);  // only the first batch
  // Fetched on demand as the view nears the end.
  c.fetchMore();
  EXPECT_EQ(c.rowCount(), 200);
  // A filter drop-down needs every row first.
  {
    // A separate dataset keeps the first controller at 200 rows, so the sort after this block
    // still has rows to fetch.
    auto fresh = std::make_unique<KvBatchDataSet>(1000, 100);
    fresh->open();
    KvDataSource freshSource;
    freshSource.setDataSet(fresh.get());
    KvGridDataController other;
    other.OnGridFilterChanging = [](const QString&) {};
    other.setDataSource(&freshSource);
    other.createDefaultColumns();
    EXPECT_EQ(other.filterValues(2, false).size(), 7);
    EXPECT_TRUE(fresh->sourceEof());
    EXPECT_EQ(other.rowCount(), 1000);
  }
  // The provider sorts the rows it holds: the grid fetches every row first.
  c.setSorting(c.columnByField(QStringLiteral("NAZWA")), KvGridSortOrder::Ascending);
  EXPECT_TRUE(ds->sourceEof());
  EXPECT_EQ(c.rowCount(), 1000);
  c.setSorting(c.columnByField(QStringLiteral("KWOTA")), KvGridSortOrder::Descending, KvGridDataController::SortMode::Add);
  EXPECT_EQ(sorts.last(), QStringLiteral("NAZWA:A; KWOTA:D"));
  EXPECT_EQ(c.displayText(0, 1), QStringLiteral("Wiersz 1"));  // order stays the provider's
  c.clearSorting();
  // Clearing is reported too, with an empty text, so the provider learns that it has to drop its
  // order.
  EXPECT_EQ(sorts.last(), QString());
  KvGridFilterCriteria f;
  KvGridFilterCondition cond;
  cond.op = KvGridFilterOp::Greater;
  cond.value = 5;
  f.setColumnFilter(QStringLiteral("GRUPA"), {cond});
  c.setFilter(f);
  // The condition arrives as text, with the field name in double quotes.
  EXPECT_EQ(filters.last(), QStringLiteral("\"GRUPA\" > 5"));
  EXPECT_EQ(c.rowCount(), 1000);  // filtering is the provider's
  c.clearFilter();
  EXPECT_EQ(filters.last(), QString());
}

TEST(KvGridDataController, GroupingFetchesEverythingGroupsAndSums) {
  auto ds = std::make_unique<KvBatchDataSet>(70, 10);
  ds->open();
  KvDataSource src;
  src.setDataSet(ds.get());
  KvGridDataController c;
  c.OnSortChanged = [](const QString&) {};
  c.setDataSource(&src);
  c.createDefaultColumns();
  KvGridColumn* grupa = c.columnByField(QStringLiteral("GRUPA"));
  KvGridColumn* kwota = c.columnByField(QStringLiteral("KWOTA"));
  kwota->groupSummaryKind = KvGridSummaryKind::Sum;
  kwota->groupSummaryFormat = QStringLiteral("0.00");
  c.setGrouping(grupa, 0);
  // Counts and sums need every record, so grouping reads past the first batch of 10 to the end of
  // the source.
  EXPECT_TRUE(ds->sourceEof());
  ASSERT_EQ(c.rowCount(), 7);  // collapsed groups
  // group 0: ids 7,14,...,70 -> sum of id*10 = 10*(7+14+...+70) = 3850
  EXPECT_EQ(c.groupRowText(0), QStringLiteral("GRUPA: 0 (10)  KWOTA: 3850,00"));
  c.setGroupExpanded(0, true);
  // Seven group rows plus the ten records of the opened group. Its first record follows directly
  // at row 1.
  EXPECT_EQ(c.rowCount(), 17);
  EXPECT_EQ(c.displayText(1, 0), QStringLiteral("7"));
  // Groups ordered by their summary, largest first: group 6 (ids 6..69) sums 3750, group 0 3850.
  c.setGroupSortBySummary(kwota, KvGridSortOrder::Descending);
  EXPECT_TRUE(c.groupRowText(0).startsWith(QStringLiteral("GRUPA: 0 (10)")));
  c.setGroupSortBySummary(kwota, KvGridSortOrder::Ascending);
  // Group 1 holds ids 1, 8, ..., 64, which add up to 325, so its sum of 3250 is the smallest.
  EXPECT_TRUE(c.groupRowText(0).startsWith(QStringLiteral("GRUPA: 1 (10)")));
  // Another summary kind over the same column: equal counts keep the groups' own order.
  c.setGroupSortBySummary(kwota, KvGridSortOrder::Ascending, KvGridSummaryKind::Count);
  EXPECT_TRUE(c.groupRowText(0).startsWith(QStringLiteral("GRUPA: 0 (10)")));
  // Removing the column that ordered the groups leaves them in their own order.
  c.setGroupSortBySummary(kwota, KvGridSortOrder::Descending);
  c.removeColumn(c.indexOf(kwota));
  EXPECT_TRUE(c.groupRowText(0).startsWith(QStringLiteral("GRUPA: 0 (10)")));
  c.setGroupSortBySummary(nullptr, KvGridSortOrder::None);
  c.collapseAll();
  c.expandAll();
  // Seven group rows and all 70 records.
  EXPECT_EQ(c.rowCount(), 77);
}

TEST(KvGridDataController, FooterShowsExactlyWhenASummaryExists) {
  Grid g;
  EXPECT_FALSE(g.c.hasFooter());
  KvGridColumn* l = g.c.columnByField(QStringLiteral("LUDNOSC"));
  // There are seven rows but the count is 6, so one row takes no part, and the average divides by
  // 6 as well: 1077600 / 6 = 179600.
  const struct {
    KvGridSummaryKind kind;
    QString format;
    QString text;
  } cases[] = {
      {KvGridSummaryKind::Sum, QStringLiteral("#,##0"), QStringLiteral("1 077 600")},
      {KvGridSummaryKind::Min, QString(), QStringLiteral("100")},
      {KvGridSummaryKind::Max, QString(), QStringLiteral("670000")},
      {KvGridSummaryKind::Count, QString(), QStringLiteral("6")},
      {KvGridSummaryKind::Average, QStringLiteral("0.0"), QStringLiteral("179600,0")},
  };
  for (const auto& c : cases) {
    l->footerKind = c.kind;
    l->footerFormat = c.format;
    // The kind and format are plain fields, so the controller is told to rebuild before its totals
    // are read.
    g.c.rebuild();
    EXPECT_TRUE(g.c.hasFooter());
    // Non-breaking spaces between the thousands become ordinary ones, so the table can be written
    // with plain spaces.
    EXPECT_EQ(g.c.footerText(g.col("LUDNOSC")).replace(QChar(0xa0), u' '), c.text);
  }
  l->footerKind = KvGridSummaryKind::None;
  // Holds without a rebuild: the answer follows the columns' current kinds.
  EXPECT_FALSE(g.c.hasFooter());
}

TEST(KvGridDataController, FindTextNeedsEveryWordPhrasesAndExclusions) {
  Grid g;
  QStringList excluded;
  // A quoted phrase stays one term, and a word with a leading minus goes to the excluded list
  // without its sign.
  EXPECT_EQ(KvGridDataController::findTerms(QStringLiteral("a \"b c\" -d"), &excluded), (QStringList{"a", "b c"}));
  EXPECT_EQ(excluded, QStringList{"d"});
  g.c.setFindText(QStringLiteral("centrum"));
  // The search ignores case: the stored region is "Centrum".
  EXPECT_EQ(g.c.rowCount(), 3);
  g.c.setFindText(QStringLiteral("centrum -ząbki"));
  EXPECT_EQ(g.c.rowCount(), 2);
  g.c.setFindText(QStringLiteral("\"o'brien\" centrum"));
  // The terms may match in different columns of a row: here the phrase is in the name and the word
  // in the region.
  EXPECT_EQ(g.c.rowCount(), 1);
  g.c.setFindMode(KvGridFindMode::Highlight);
  // Highlighting hides no rows. The search text stays in force, and rowMatchesFind tells which
  // rows it hits.
  EXPECT_EQ(g.c.rowCount(), 7);
  EXPECT_TRUE(g.c.rowMatchesFind(5));
  EXPECT_FALSE(g.c.rowMatchesFind(0));
}

TEST(KvGridDataController, FilterValuesOfFilteredOrOfAllRows) {
  Grid g;
  KvGridFilterCriteria f;
  KvGridFilterCondition cond;
  cond.op = KvGridFilterOp::Equal;
  cond.value = QStringLiteral("Centrum");
  f.setColumnFilter(QStringLiteral("REGION"), {cond});
  g.c.setFilter(f);
  auto names = [](const QList<QPair<QString, QVariant>>& l) {
    QStringList s;
    for (const auto& p : l) s << p.first;
    return s;
  };
  // With true, only rows that pass the current filter supply values. With false all seven rows do,
  // yet six names come back, because the Null name is not listed.
  EXPECT_EQ(names(g.c.filterValues(g.col("NAZWA"), true)), (QStringList{"Łódź", "O'Brien", "Ząbki"}));
  EXPECT_EQ(names(g.c.filterValues(g.col("NAZWA"), false)).size(), 6);
  // The handler gets the list by reference and may replace it entirely; each pair holds the text
  // shown and the value behind it.
  g.c.OnGetFilterValues = [](int, QList<QPair<QString, QVariant>>& l) {
    l.clear();
    l.append({QStringLiteral("a"), QStringLiteral("a")});
  };
  EXPECT_EQ(names(g.c.filterValues(g.col("NAZWA"), true)), QStringList{"a"});
}

}  // namespace
