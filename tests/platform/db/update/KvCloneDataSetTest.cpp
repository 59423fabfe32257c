// A clone shows the rows of its source with a cursor, filter and sort of its own
// and follows the source's changes.

#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvMemDataSet.h"
#include "platform/db/update/KvCloneDataSet.h"

#include <gtest/gtest.h>

namespace {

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

}  // namespace
