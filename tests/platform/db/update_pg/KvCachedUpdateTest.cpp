// Cached updates: the change log, undo and revert, cancel, apply with errors
// kept on their rows, events of the apply.

#include "KvUpdatePgFixture.h"

#include "platform/db/conn/KvDbError.h"
#include "platform/db/dataset/KvDataSetError.h"

namespace {

// Each test starts with rows a, b and c both on the server and in the dataset, and with the
// adapter already caching, so a post or delete changes only the local rows until applyUpdates().
class KvCachedUpdateTest : public KvUpdatePgTest {
 protected:
  void SetUp() override {
    KvUpdatePgTest::SetUp();
    if (HasFatalFailure()) return;
    // The CHECK gives the tests one value the server refuses: writing 'bad' fails with SQLSTATE
    // 23514, while the other rows can still be written.
    exec("CREATE TABLE $s.t (id int PRIMARY KEY, name text NOT NULL CHECK (name <> 'bad'))");
    exec("INSERT INTO $s.t VALUES (1, 'a'), (2, 'b'), (3, 'c')");
    q = query("SELECT * FROM $s.t ORDER BY id");
    key(*q, "id");
    a = std::make_unique<KvTableAdapter>(q.get(), &conn);
    a->options().updateTableName = schema + ".t";
    a->setCachedUpdates(true);
  }
  void TearDown() override {
    // The adapter was built on q's raw pointer and on conn, so it goes before the dataset, and
    // both go before the base class drops the schema.
    a.reset();
    q.reset();
    KvUpdatePgTest::TearDown();
  }
  // Walks the dataset itself, so the cursor ends behind the last row; a caller that needs a
  // current row has to position again afterwards.
  QString names() {
    QStringList out;
    for (q->first(); !q->eof(); q->next()) out << q->fieldByName("name")->asString();
    return out.join(',');
  }
  QString serverNames() { return scalar("SELECT string_agg(name, ',' ORDER BY id) FROM $s.t").toString(); }
  // Leaves three log entries in a fixed order: insert, update, delete. The local names become
  // A,c,d while the server keeps a,b,c. Undo and the order of update requests depend on this
  // sequence.
  void change() {
    q->appendRecord({4, "d"});  // insert
    q->first();
    q->edit();
    q->fieldByName("name")->setAsString("A");
    q->post();  // update
    q->next();
    q->deleteRecord();  // delete of b
  }
  std::unique_ptr<KvQueryDataSet> q;
  std::unique_ptr<KvTableAdapter> a;
};

TEST_F(KvCachedUpdateTest, NothingWrittenUntilApply) {
  change();
  EXPECT_TRUE(a->updatesPending());
  EXPECT_EQ(a->changeCount(), 3);
  EXPECT_EQ(serverNames(), "a,b,c");
  EXPECT_EQ(a->applyUpdates(), 0);
  EXPECT_EQ(serverNames(), "A,c,d");
  EXPECT_FALSE(a->updatesPending());
  EXPECT_EQ(a->changeCount(), 0);
  // Applied rows are unchanged now: a second apply writes nothing again.
  EXPECT_EQ(a->applyUpdates(), 0);
  EXPECT_EQ(serverNames(), "A,c,d");
}

TEST_F(KvCachedUpdateTest, UndoRevertAndCancel) {
  change();
  EXPECT_EQ(names(), "A,c,d");
  // Undo takes back the newest log entry, whichever row it belongs to. The delete came last, so b
  // returns and the insert and the update remain.
  EXPECT_TRUE(a->undoLastChange(true));  // the delete
  EXPECT_EQ(names(), "A,b,c,d");
  EXPECT_EQ(a->changeCount(), 2);
  // Revert the current row (the edited one).
  q->first();
  // Unlike undo, this drops the change of one chosen row wherever it stands in the log: A becomes
  // a again and only the insert of d is left.
  a->revertRecord();
  EXPECT_EQ(names(), "a,b,c,d");
  EXPECT_EQ(a->changeCount(), 1);
  q->last();
  q->edit();
  q->fieldByName("name")->setAsString("D");
  q->post();
  q->first();
  q->edit();
  q->fieldByName("name")->setAsString("x");
  q->post();
  // Cancels an edited insert (d to D) and an edited row (a to x) together; the inserted row
  // disappears altogether instead of returning to d.
  a->cancelUpdates();
  EXPECT_EQ(names(), "a,b,c");
  EXPECT_FALSE(a->updatesPending());
  EXPECT_FALSE(a->undoLastChange());
  EXPECT_EQ(serverNames(), "a,b,c");
}

TEST_F(KvCachedUpdateTest, FailedRowsKeepTheirErrorsAndChanges) {
  change();
  // Adds a fourth change, which the server will refuse, behind the three good ones.
  q->locate("id", 3);
  q->edit();
  q->fieldByName("name")->setAsString("bad");
  q->post();
  int before = 0, after = -1;
  a->BeforeApplyUpdates = [&](KvDataSet*) { ++before; };
  a->AfterApplyUpdates = [&](KvDataSet*, int errors) { after = errors; };
  // Stopping at the first error writes nothing.
  EXPECT_EQ(a->applyUpdates(0), 1);
  // The insert stands ahead of the failing update in the log, yet it is not on the server either,
  // and all four changes stay pending.
  EXPECT_EQ(serverNames(), "a,b,c");
  EXPECT_EQ(a->changeCount(), 4);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  ASSERT_TRUE(q->locate("id", 3));
  // The error is looked up for the current row, hence the locate() before it.
  const KvRowError* e = a->currentRowError();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->sqlState, "23514");
  EXPECT_EQ(e->request, arUpdate);
  EXPECT_TRUE(a->lastErrors().startsWith("\r\n"));
  // Tolerating errors writes the rest; the failing row keeps its change and error.
  EXPECT_EQ(a->applyUpdates(-1), 1);
  EXPECT_EQ(serverNames(), "A,c,d");
  EXPECT_EQ(a->changeCount(), 1);
  ASSERT_TRUE(q->locate("id", 3));
  EXPECT_EQ(q->fieldByName("name")->asString(), "bad");
  EXPECT_NE(a->currentRowError(), nullptr);
  // Corrected and applied: the error goes.
  q->edit();
  q->fieldByName("name")->setAsString("C");
  q->post();
  // Posting the corrected value already clears the row's old error, before the next apply has
  // tried it.
  EXPECT_EQ(a->currentRowError(), nullptr);
  EXPECT_EQ(a->applyUpdates(0), 0);
  EXPECT_EQ(serverNames(), "A,C,d");
  EXPECT_TRUE(a->rowErrors().isEmpty());
}

TEST_F(KvCachedUpdateTest, UpdateRecordAndReconcileEvents) {
  change();
  QList<int> requests;
  a->OnUpdateRecord = [&](KvDataSet*, TFDUpdateRequest r, TFDErrorAction& action, TFDUpdateRowOptions) {
    requests << int(r);
    // With eaApplied the delete counts as done without a statement being sent: the apply reports
    // no errors, but b is still on the server.
    if (r == arDelete) action = eaApplied;  // the handler did it (here: nothing)
  };
  EXPECT_EQ(a->applyUpdates(), 0);
  EXPECT_EQ(requests, (QList<int>{arInsert, arUpdate, arDelete}));
  EXPECT_EQ(serverNames(), "A,b,c,d");
  // A reconcile handler may give up a failing row's change.
  a->OnUpdateRecord = nullptr;
  q->locate("id", 3);
  q->edit();
  q->fieldByName("name")->setAsString("bad");
  q->post();
  a->OnReconcileError = [](KvDataSet*, const KvRowError& e, TFDDAptReconcileAction& action) {
    EXPECT_EQ(e.sqlState, "23514");
    // raCancel puts the row back to its last applied value, c, and empties the log. The apply
    // still returns 1, because the failure is counted even when the handler settles it.
    action = raCancel;
  };
  EXPECT_EQ(a->applyUpdates(), 1);
  EXPECT_FALSE(a->updatesPending());
  ASSERT_TRUE(q->locate("id", 3));
  EXPECT_EQ(q->fieldByName("name")->asString(), "c");
}

TEST_F(KvCachedUpdateTest, EmptyOfflineAndOnline) {
  a->offline();
  EXPECT_TRUE(a->isOffline());
  q->edit();
  q->fieldByName("name")->setAsString("z");
  q->post();
  EXPECT_EQ(a->applyUpdates(), 0);  // back online for the apply
  EXPECT_FALSE(a->isOffline());
  EXPECT_EQ(serverNames(), "z,b,c");
  // Clears the local rows without logging deletes, so nothing is pending and the server keeps all
  // three rows.
  a->emptyDataSet();
  EXPECT_TRUE(q->isEmpty());
  EXPECT_FALSE(a->updatesPending());
  EXPECT_EQ(serverNames(), "z,b,c");
}

}  // namespace
