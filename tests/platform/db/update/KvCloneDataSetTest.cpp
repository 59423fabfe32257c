// A clone shows the rows of its source with a cursor, filter and sort of its own
// and follows the source's changes. It reads the source's rows where they are
// (no copy), keeps fields of its own beside them and never reads a row the
// source let go of.

#include "platform/base/KvError.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvMemDataSet.h"
#include "platform/db/dataset/KvRowStore.h"
#include "platform/db/update/KvCloneDataSet.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A dataset whose refresh reads its rows anew from a list (as a query does
// from the server): the rows it had are let go.
class KvReloadingDataSet : public KvDataSet {
 public:
  std::vector<std::pair<int, QString>> source;
  int reads = 0;

 protected:
  // The fields are bound before load() runs, because load() writes its cells by column number and
  // needs the columns to exist. Here id becomes column 0 and name column 1, and id is marked as
  // the key, which lets a reader find a row again after a refresh.
  void openCursor() override {
    KvFieldDef id;
    id.name = QStringLiteral("id");
    id.dataType = ftInteger;
    id.inKey = true;
    KvFieldDef name;
    name.name = QStringLiteral("name");
    name.dataType = ftString;
    name.size = 20;
    bindFieldDefs({id, name});
    load();
  }
  // Clearing first makes each refresh start from an empty store, so the list's rows replace the
  // old ones instead of being added after them.
  void refreshRows() override {
    clearRows();
    load();
  }

 private:
  // Fills the store directly, without going through fields or edit states. appendFetchedRows()
  // returns the number of the first added row and every index is offset from it.
  // finishFetchedRows() is called only once all cells are set. The count in reads lets a test tell
  // how many times the rows were fetched.
  void load() {
    ++reads;
    const int first = appendFetchedRows(static_cast<int>(source.size()));
    for (size_t i = 0; i < source.size(); ++i) {
      storeRef().setValue(first + static_cast<int>(i), 0, source[i].first);
      storeRef().setValue(first + static_cast<int>(i), 1, source[i].second);
    }
    finishFetchedRows(first);
  }
};

// Gives an open dataset with ids 1 to count and names n1, n2 and so on, its cursor on the first
// row. The caller owns it, so a test can free the source while a clone still exists.
std::unique_ptr<KvMemDataSet> people(int count) {
  auto src = std::make_unique<KvMemDataSet>();
  src->addFieldDef("id", ftInteger);
  src->addFieldDef("name", ftString, 20);
  src->open();
  src->fieldByName("id")->setProviderFlags(pfInUpdate | pfInWhere | pfInKey);
  for (int i = 1; i <= count; ++i) src->appendRecord({i, QStringLiteral("n%1").arg(i)});
  src->first();
  return src;
}

TEST(KvCloneDataSetTest, SharesRowsWithItsOwnCursorFilterAndSort) {
  KvMemDataSet src;
  src.addFieldDef("id", ftInteger);
  src.addFieldDef("name", ftString, 10);
  src.open();
  src.fieldByName("id")->setProviderFlags(pfInUpdate | pfInWhere | pfInKey);
  for (int i = 1; i <= 5; ++i) src.appendRecord({i, QStringLiteral("n%1").arg(i)});
  src.first();
  KvCloneDataSet clone;
  clone.cloneCursor(&src);
  EXPECT_EQ(clone.recordCount(), 5);
  // Of the ids 1 to 5 the filter leaves 3, 4 and 5, and the descending index puts them in the
  // order 5, 4, 3.
  clone.setIndexFieldNames("id:D");
  clone.setFilter("id > 2");
  clone.setFiltered(true);
  EXPECT_EQ(clone.recordCount(), 3);
  clone.first();
  EXPECT_EQ(clone.fieldByName("id")->asInteger(), 5);
  clone.next();
  EXPECT_EQ(clone.fieldByName("id")->asInteger(), 4);
  // Moving the clone does not move the source, and the source keeps no filter.
  EXPECT_EQ(src.fieldByName("id")->asInteger(), 1);
  EXPECT_EQ(src.recordCount(), 5);
  // Changes of the source show in the clone, which keeps its row.
  src.appendRecord({6, "n6"});
  // Id 1 was outside the clone's filter. Posted as 10 it passes id > 2, so with the appended 6 the
  // clone now holds 10, 6, 5, 4, 3: five rows, with the cursor still on 4.
  src.first();
  src.edit();
  src.fieldByName("id")->setAsInteger(10);
  src.post();
  EXPECT_EQ(clone.recordCount(), 5);
  EXPECT_EQ(clone.fieldByName("id")->asInteger(), 4);
  clone.first();
  EXPECT_EQ(clone.fieldByName("id")->asInteger(), 10);
  src.locate("id", 6);
  src.deleteRecord();
  EXPECT_EQ(clone.recordCount(), 4);
  EXPECT_FALSE(clone.canModify());
  // Moving the source's cursor does not make the clone read the rows again.
  int reads = 0;
  // AfterRefresh fires when the clone takes its rows again, so the counter separates plain cursor
  // moves in the source, which must leave it at 0, from a post, which must raise it by exactly
  // one.
  clone.AfterRefresh = [&](KvDataSet*) { ++reads; };
  src.first();
  src.last();
  src.locate("id", 3);
  EXPECT_EQ(reads, 0);
  src.edit();
  src.fieldByName("name")->setAsString("m3");
  src.post();
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(clone.lookup("id", 3, "name").toString() == "m3");
  EXPECT_TRUE(clone.lookup("id", 4, "name").toString() == "n4");
}

TEST(KvCloneDataSetTest, ReadsTheSourcesCellsWithoutACopy) {
  auto src = people(2000);
  KvCloneDataSet clone;
  clone.cloneCursor(src.get());
  ASSERT_EQ(clone.recordCount(), 2000);
  // The clone's data columns are the source's; what it holds of its own is its view.
  for (int c = 0; c < clone.store().columnCount(); ++c) EXPECT_TRUE(clone.store().isLinked(c));
  // The limit allows one int for each row, the size of a list of row numbers, plus 64 bytes. With
  // a four-byte int that is 8064 bytes for 2000 rows, too little to hide a copy of the names.
  EXPECT_LE(clone.bytesUsed(), 2000 * static_cast<qint64>(sizeof(int)) + 64);
  EXPECT_GT(src->bytesUsed(), 4 * clone.bytesUsed());
  // Names sort as text, so n999 comes before n2000 in descending order because 9 is greater than
  // 2. A numeric order would have put n2000 first.
  clone.setIndexFieldNames("name:D");
  clone.first();
  EXPECT_EQ(clone.fieldByName("name")->asString(), QStringLiteral("n999"));
  EXPECT_LE(clone.bytesUsed(), 2000 * static_cast<qint64>(sizeof(int)) + 64) << "sorting copies no cell";
}

TEST(KvCloneDataSetTest, TheSourcesEditBufferDoesNotShowItsPostDoes) {
  auto src = people(3);
  KvCloneDataSet clone;
  clone.cloneCursor(src.get());
  // The filter accepts all three rows at first. It is chosen so that the value typed into the
  // source below would drop a row, which makes a leak of the unposted value visible in the count
  // as well as in the field.
  clone.setFilter("name <> 'x'");
  clone.setFiltered(true);
  clone.locate("id", 2);
  src->locate("id", 2);
  src->edit();
  src->fieldByName("name")->setAsString("x");
  EXPECT_EQ(clone.fieldByName("name")->asString(), QStringLiteral("n2")) << "still the row as posted";
  EXPECT_EQ(clone.recordCount(), 3);
  src->post();
  EXPECT_EQ(clone.recordCount(), 2) << "the posted value meets the clone's own filter";
  // A lookup searches the clone's own view, so the row with id 2, now filtered out, is not found
  // and the result is null, though the source still has it.
  EXPECT_EQ(clone.lookup("id", 2, "name"), kvNull());
  // The clone stays on a row of its view.
  EXPECT_GE(clone.recNo(), 1);
  // The source is still on id 2, whose posted name is x. Had the unposted text reached the clone,
  // the row would pass the filter again and the count would be 3, so 2 after the cancel shows that
  // nothing leaked.
  src->edit();
  src->fieldByName("name")->setAsString("back");
  src->cancel();
  EXPECT_EQ(clone.recordCount(), 2);
}

TEST(KvCloneDataSetTest, OwnCalculatedAndLookupFieldsBesideSharedRows) {
  auto towns = std::make_unique<KvMemDataSet>();
  towns->addFieldDef("tid", ftInteger);
  towns->addFieldDef("town", ftString, 20);
  towns->open();
  towns->appendRecord({1, "Kraków"});
  towns->appendRecord({2, "Gdańsk"});
  KvMemDataSet src;
  src.addFieldDef("id", ftInteger);
  src.addFieldDef("tid", ftInteger);
  src.open();
  // The remainder gives ids 1 and 3 the town 2, and ids 2 and 4 the town 1.
  for (int i = 1; i <= 4; ++i) src.appendRecord({i, i % 2 + 1});

  KvCloneDataSet clone;
  // The clone's fields are created before cloneCursor(), so it opens with this set instead of one
  // taken from the source. Fields named as in the source read its columns; the two below have no
  // counterpart there.
  for (const char* name : {"id", "tid"}) {
    KvField* f = KvField::create(ftInteger);
    f->setFieldName(QString::fromLatin1(name));
    f->setDataSet(&clone);
  }
  KvField* twice = KvField::create(ftInteger);
  twice->setFieldName("twice");
  twice->setFieldKind(fkCalculated);
  twice->setDataSet(&clone);
  KvField* town = KvField::create(ftString);
  town->setFieldName("town");
  town->setFieldKind(fkLookup);
  town->setSize(20);
  town->setKeyFields("tid");
  town->setLookupDataSet(towns.get());
  town->setLookupKeyFields("tid");
  town->setLookupResultField("town");
  town->setDataSet(&clone);
  clone.OnCalcFields = [](KvDataSet* d) { d->fieldByName("twice")->setAsInteger(d->fieldByName("id")->asInteger() * 2); };
  clone.cloneCursor(&src);
  // The filter and the index work on values that exist only in the clone. Town 1 leaves ids 2 and
  // 4, and ordering by the doubled id, 8 before 4, puts id 4 first.
  clone.setFilter("town = 'Kraków'");
  clone.setFiltered(true);
  clone.setIndexFieldNames("twice:D");
  ASSERT_EQ(clone.recordCount(), 2);
  clone.first();
  EXPECT_EQ(clone.fieldByName("id")->asInteger(), 4);
  EXPECT_EQ(twice->asInteger(), 8);
  EXPECT_EQ(town->asString(), QStringLiteral("Kraków"));
  EXPECT_TRUE(clone.store().isLinked(clone.fieldByName("id")->storeColumn()));
  EXPECT_FALSE(clone.store().isLinked(twice->storeColumn()));
  EXPECT_EQ(src.fieldCount(), 2) << "the source gets none of the clone's fields";
  // A post in the source is computed again in the clone.
  src.locate("id", 1);
  src.edit();
  src.fieldByName("tid")->setAsInteger(1);
  // The one post changes both inputs: tid 1 brings the row under the town filter, giving three
  // rows, and id 10 makes the calculated value 20, which sorts first.
  src.fieldByName("id")->setAsInteger(10);
  src.post();
  ASSERT_EQ(clone.recordCount(), 3);
  clone.first();
  EXPECT_EQ(twice->asInteger(), 20);
  EXPECT_EQ(town->asString(), QStringLiteral("Kraków"));
}

TEST(KvCloneDataSetTest, AFieldOfAnotherKindIsConvertedNotShared) {
  auto src = people(3);
  KvCloneDataSet clone;
  // The source stores id as an integer, so a float field cannot read that column in place and the
  // clone keeps converted values in a column of its own. The name field has the source's type and
  // stays linked.
  KvField* id = KvField::create(ftFloat);
  id->setFieldName("id");
  id->setDataSet(&clone);
  KvField* name = KvField::create(ftString);
  name->setFieldName("name");
  name->setSize(20);
  name->setDataSet(&clone);
  clone.cloneCursor(src.get());
  EXPECT_FALSE(clone.store().isLinked(id->storeColumn()));
  EXPECT_TRUE(clone.store().isLinked(name->storeColumn()));
  clone.last();
  EXPECT_DOUBLE_EQ(id->asFloat(), 3.0);
  src->last();
  src->edit();
  src->fieldByName("id")->setAsInteger(7);
  src->post();
  // A converted column does not see the source's writes by itself, so this checks that the post
  // made the clone convert the value again, from 3.0 to 7.0.
  EXPECT_DOUBLE_EQ(clone.lookup("name", "n3", "id").toDouble(), 7.0);
}

TEST(KvCloneDataSetTest, FollowsARefreshThatReadsNewRowsKeepingItsRow) {
  KvReloadingDataSet src;
  for (int i = 1; i <= 5; ++i) src.source.emplace_back(i, QStringLiteral("n%1").arg(i));
  src.open();
  KvCloneDataSet clone;
  clone.cloneCursor(&src);
  clone.setIndexFieldNames("id:D");
  clone.setFilter("id >= 2");
  clone.setFiltered(true);
  clone.locate("id", 3);
  // Holding the old set also keeps its address in use, so the comparison after the refresh cannot
  // be fooled by a new set allocated at the same place.
  const std::shared_ptr<const KvRowSet> before = src.sharedRows();
  src.source.erase(src.source.begin() + 3);  // id 4 goes
  src.source.emplace_back(9, "n9");
  src.refresh();
  EXPECT_NE(src.sharedRows(), before) << "rows read anew come in a new set";
  EXPECT_EQ(clone.recordCount(), 4);  // 9, 5, 3, 2
  EXPECT_EQ(clone.fieldByName("id")->asInteger(), 3) << "kept on its row by key";
  clone.first();
  EXPECT_EQ(clone.fieldByName("name")->asString(), QStringLiteral("n9"));
  // Refreshing the clone refreshes the source.
  const int reads = src.reads;
  clone.refresh();
  EXPECT_EQ(src.reads, reads + 1);
  EXPECT_EQ(clone.recordCount(), 4);
}

TEST(KvCloneDataSetTest, SurvivesTheSourcesCloseAndFree) {
  auto src = people(50);
  auto clone = std::make_unique<KvCloneDataSet>();
  clone->cloneCursor(src.get());
  clone->locate("id", 20);
  src->close();
  EXPECT_FALSE(clone->active()) << "the clone closes with its source";
  src->open();
  for (int i = 1; i <= 5; ++i) src->appendRecord({i, QStringLiteral("m%1").arg(i)});
  // Reopening the source does not reopen the clone, so the cursor is cloned again. The new rows
  // are named m1 to m5, so a value left over from the earlier n rows would show.
  clone->cloneCursor(src.get());
  clone->last();
  EXPECT_EQ(clone->fieldByName("name")->asString(), QStringLiteral("m5"));
  src.reset();
  EXPECT_FALSE(clone->active());
  // When the source is freed the clone drops its pointer to it, so a later open() fails with an
  // exception instead of reaching into a destroyed object.
  EXPECT_EQ(clone->cloneSource(), nullptr);
  EXPECT_THROW(clone->open(), EKvDatabaseError);
  clone.reset();
}

TEST(KvCloneDataSetTest, AClonesReadsOutliveTheRowsItsSourceDropped) {
  // Whoever holds a set of rows keeps them, whatever the dataset does next.
  auto src = people(10);
  std::shared_ptr<const KvRowSet> held = src->sharedRows();
  // The column number is read while the field still exists. After that the lambda uses only the
  // held set, so it can still run once the dataset is gone.
  const int name = src->fieldByName("name")->storeColumn();
  const auto names = [&] {
    QStringList out;
    // The set's row numbers include hidden rows, so the loop runs over all of them and skips
    // those.
    for (int r = 0; r < held->rowCount(); ++r)
      if (!held->hidden(r)) out << held->store().value(r, name).toString();
    return out;
  };
  const QStringList before = names();
  ASSERT_EQ(before.size(), 10);
  src->emptyDataSet();
  EXPECT_EQ(src->recordCount(), 0);
  EXPECT_EQ(names(), before);
  src->close();
  src.reset();
  EXPECT_EQ(names(), before);
}

TEST(KvRowStoreTest, LinkedColumnsAreReadOnlyAndKeepTheirRows) {
  KvRowStore base;
  const int c = base.addColumn(KvStoreKind::String);
  base.appendRows(2);
  base.setValue(0, c, "a");
  base.setValue(1, c, "b");
  KvRowStore view;
  // The view mixes a column read from base with one it stores itself, and the same row number
  // addresses both.
  const int l = view.linkColumn(base, c);
  const int own = view.addColumn(KvStoreKind::Integer);
  view.appendRows(2);
  EXPECT_EQ(view.value(1, l).toString(), QStringLiteral("b"));
  EXPECT_THROW(view.setValue(0, l, "x"), EKvError);
  EXPECT_THROW(view.setNull(0, l), EKvError);
  view.setValue(0, own, 5);
  base.setValue(1, c, "changed");  // written in place: the reader sees it
  EXPECT_EQ(view.value(1, l).toString(), QStringLiteral("changed"));
  // Clearing base gives up its hold on the rows without wiping them, since the view still reads
  // them.
  base.clearRows();  // the reader keeps the rows
  EXPECT_EQ(base.rowCount(), 0);
  EXPECT_EQ(view.value(0, l).toString(), QStringLiteral("a"));
  EXPECT_EQ(view.value(1, l).toString(), QStringLiteral("changed"));
  // The new row is number 0 in base again, yet row 0 of the view stays a. Base therefore writes to
  // fresh storage and not over the cells that the view holds.
  base.appendRows(1);
  base.setValue(0, c, "new");
  EXPECT_EQ(view.value(0, l).toString(), QStringLiteral("a"));
  EXPECT_EQ(view.value(0, own).toInt(), 5);
}

}  // namespace
