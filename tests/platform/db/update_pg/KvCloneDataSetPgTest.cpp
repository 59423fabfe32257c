// A clone of a query dataset on the real server: its own filter, sort and
// position while the source posts and deletes through its table adapter,
// refreshes (another session's row comes in, a deleted one goes) and is
// closed or freed under it.

#include "KvUpdatePgFixture.h"

#include "platform/base/KvDecimal.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/update/KvCloneDataSet.h"

namespace {

class KvClonePgTest : public KvUpdatePgTest {
 protected:
  void SetUp() override {
    KvUpdatePgTest::SetUp();
    if (IsSkipped()) return;
    exec("CREATE TABLE $s.t (id int PRIMARY KEY, name text, amount numeric(12,2), at timestamp)");
    exec("INSERT INTO $s.t SELECT g, 'n' || g, g * 1.5, timestamp '2024-01-01' + g * interval '1 hour' "
         "FROM generate_series(1, 200) g");
    src = query("SELECT id, name, amount, at FROM $s.t ORDER BY id");
    key(*src, "id");
    adapter = std::make_unique<KvTableAdapter>(src.get(), &conn);
    adapter->options().updateTableName = schema + ".t";
  }
  std::unique_ptr<KvQueryDataSet> src;
  std::unique_ptr<KvTableAdapter> adapter;
};

TEST_F(KvClonePgTest, FollowsPostDeleteAndRefreshWithItsOwnFilterSortAndPosition) {
  KvCloneDataSet clone;
  clone.setFilter("amount > 150");  // ids 101..200
  clone.setFiltered(true);
  clone.setIndexFieldNames("id:D");
  clone.cloneCursor(src.get());
  ASSERT_EQ(clone.recordCount(), 100);
  clone.first();
  EXPECT_EQ(clone.fieldByName("id")->asInteger(), 200);
  clone.locate("id", 150);
  ASSERT_EQ(clone.recNo(), 51);
  EXPECT_EQ(clone.fieldByName("at")->asQDateTime(), QDateTime(QDate(2024, 1, 7), QTime(6, 0)));
  EXPECT_EQ(src->recNo(), 1) << "the source keeps its own position";

  // A post that brings a row into the clone's filter, written to the server.
  src->locate("id", 10);
  src->edit();
  src->fieldByName("amount")->setValue(QVariant::fromValue(KvDecimal::parse("999.99")));
  src->post();
  EXPECT_EQ(scalar("SELECT amount::text FROM $s.t WHERE id = 10").toString(), QStringLiteral("999.99"));
  EXPECT_EQ(clone.recordCount(), 101);
  EXPECT_EQ(clone.fieldByName("id")->asInteger(), 150) << "the clone stays on its row";

  // A delete of the clone's current row: the clone moves to a row it shows.
  src->locate("id", 150);
  src->deleteRecord();
  EXPECT_EQ(scalar("SELECT count(*) FROM $s.t WHERE id = 150").toInt(), 0);
  EXPECT_EQ(clone.recordCount(), 100);
  EXPECT_FALSE(clone.locate("id", 150));
  EXPECT_GE(clone.recNo(), 1);

  // Another session inserts and deletes; the source's refresh reads the rows anew.
  clone.locate("id", 120);
  exec("INSERT INTO $s.t VALUES (500, 'n500', 750, NULL)");
  exec("DELETE FROM $s.t WHERE id = 200");
  src->refresh();
  EXPECT_EQ(clone.recordCount(), 100);  // +500, -200
  EXPECT_EQ(clone.fieldByName("id")->asInteger(), 120);
  clone.first();
  EXPECT_EQ(clone.fieldByName("id")->asInteger(), 500);
  EXPECT_TRUE(clone.fieldByName("at")->isNull());

  // Refreshing the clone refreshes the source.
  exec("UPDATE $s.t SET name = 'changed' WHERE id = 120");
  clone.refresh();
  EXPECT_EQ(clone.lookup("id", 120, "name").toString(), QStringLiteral("changed"));
  src->locate("id", 120);
  EXPECT_EQ(src->fieldByName("name")->asString(), QStringLiteral("changed"));
  EXPECT_LT(clone.bytesUsed(), src->bytesUsed() / 5) << "the clone holds its view, not the rows";
}

TEST_F(KvClonePgTest, SurvivesTheSourcesCloseAndFree) {
  auto clone = std::make_unique<KvCloneDataSet>();
  clone->setIndexFieldNames("name");
  clone->cloneCursor(src.get());
  clone->last();
  EXPECT_EQ(clone->fieldByName("name")->asString(), QStringLiteral("n99"));
  src->close();
  EXPECT_FALSE(clone->active());
  clone->cloneCursor(src.get());  // opens the source again
  EXPECT_TRUE(src->active());
  EXPECT_EQ(clone->recordCount(), 200);
  clone->locate("id", 7);
  adapter.reset();
  src.reset();
  EXPECT_FALSE(clone->active());
  EXPECT_EQ(clone->cloneSource(), nullptr);
  EXPECT_THROW(clone->refresh(), EKvDatabaseError);
}

}  // namespace
