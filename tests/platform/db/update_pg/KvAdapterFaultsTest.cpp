// The write half where it meets transactions, locks and lost connections:
// an apply inside a caller's transaction, lock modes in immediate and cached
// mode against a second session, locks that never touch the shared
// connection's work, a lock lost with its connection, and an error handler
// after a lost connection.

#include "KvUpdatePgFixture.h"

#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/db/dataset/KvDataSetError.h"

#include <QtCore/QThread>

namespace {

class KvAdapterFaultsTest : public KvUpdatePgTest {
 protected:
  void SetUp() override {
    KvUpdatePgTest::SetUp();
    if (HasFatalFailure()) return;
    exec("CREATE TABLE $s.t (id int PRIMARY KEY, name text NOT NULL)");
    exec("INSERT INTO $s.t VALUES (1, 'a'), (2, 'b')");
    other.params() = kvUpdateTestDef();
    other.open();
  }
  void TearDown() override {
    if (other.inTransaction()) other.rollback();
    KvUpdatePgTest::TearDown();
  }
  std::unique_ptr<KvTableAdapter> adapter(KvQueryDataSet* q, TFDLockMode mode = lmNone, bool cached = false) {
    key(*q, "id");
    auto a = std::make_unique<KvTableAdapter>(q, &conn);
    a->options().updateTableName = schema + ".t";
    a->options().lockMode = mode;
    a->setCachedUpdates(cached);
    return a;
  }
  QString serverNames() { return scalar("SELECT string_agg(name, ',' ORDER BY id) FROM $s.t").toString(); }
  void otherSets(int id, const char* name) {
    other.execSQL(sql("UPDATE $s.t SET name = :n WHERE id = :i"), {QString::fromUtf8(name), id});
  }
  // Ends every other backend of the test role (the adapters' and `conn`).
  void dropConnections() {
    other.execSQL(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = current_user AND pid <> "
        "pg_backend_pid() AND datname = current_database()",
        QVariantList{});
    for (int i = 0; i < 100; ++i) {
      if (other.execSQLScalar("SELECT count(*) FROM pg_stat_activity WHERE usename = current_user AND pid <> "
                              "pg_backend_pid() AND datname = current_database()")
              .toInt() == 0)
        return;
      QThread::msleep(20);
    }
  }
  KvConnection other;
};

TEST_F(KvAdapterFaultsTest, AnApplyInsideACallersTransactionCountsOnlyWhenItCommits) {
  exec("CREATE TABLE $s.m (id serial PRIMARY KEY, name text);"
       "CREATE TABLE $s.d (id serial PRIMARY KEY, m_id int REFERENCES $s.m(id) DEFERRABLE INITIALLY DEFERRED, x text)");
  auto q = query("SELECT * FROM $s.m ORDER BY id");
  key(*q, "id");
  KvTableAdapter a(q.get(), &conn);
  a.options().updateTableName = schema + ".m";
  a.options().generatorName = schema + ".m_id_seq";
  a.setCachedUpdates(true);
  q->append();
  q->fieldByName("name")->setAsString("x");
  q->post();
  const QVariant temp = q->fieldByName("id")->value();
  EXPECT_LT(temp.toInt(), 0);  // a temporary key until the server numbers the row

  // The caller's transaction fails at its COMMIT (a deferred foreign key).
  conn.startTransaction();
  EXPECT_EQ(a.applyUpdates(0), 0);
  EXPECT_TRUE(a.updatesPending());  // not yet: the outer transaction decides
  EXPECT_EQ(a.applyUpdates(0), 0);  // and not applied twice meanwhile
  EXPECT_EQ(scalar("SELECT count(*) FROM $s.m").toInt(), 1);
  conn.execSQL(sql("INSERT INTO $s.d (m_id, x) VALUES (999, 'orphan')"));
  EXPECT_THROW(conn.commit(), KvDbError);
  EXPECT_EQ(scalar("SELECT count(*) FROM $s.m").toInt(), 0);
  EXPECT_TRUE(a.updatesPending());
  EXPECT_EQ(a.changeCount(), 1);
  EXPECT_EQ(q->fieldByName("id")->value(), temp);  // the temporary key is back

  // A rollback leaves it pending too; a commit makes it saved.
  conn.startTransaction();
  a.applyUpdates(0);
  conn.rollback();
  EXPECT_TRUE(a.updatesPending());
  conn.startTransaction();
  a.applyUpdates(0);
  conn.commit();
  EXPECT_FALSE(a.updatesPending());
  EXPECT_EQ(scalar("SELECT string_agg(name, ',') FROM $s.m").toString(), "x");
  EXPECT_GT(q->fieldByName("id")->asInteger(), 0);
  // Without an outer transaction the apply commits and accepts at once (as before).
  q->edit();
  q->fieldByName("name")->setAsString("y");
  q->post();
  EXPECT_EQ(a.applyUpdates(0), 0);
  EXPECT_FALSE(a.updatesPending());
  EXPECT_EQ(scalar("SELECT name FROM $s.m").toString(), "y");
}

TEST_F(KvAdapterFaultsTest, OptimisticModeRefusesALostUpdateAlsoWhenWritingAtOnce) {
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "immediate");
    exec("UPDATE $s.t SET name = CASE id WHEN 1 THEN 'a' ELSE 'b' END");
    auto q = query("SELECT * FROM $s.t ORDER BY id");
    auto a = adapter(q.get(), lmOptimistic, cached);
    q->edit();
    q->fieldByName("name")->setAsString("mine");
    otherSets(1, "theirs");  // another session changes the row meanwhile
    if (cached) {
      q->post();
      EXPECT_EQ(a->applyUpdates(0), 1);
      EXPECT_NE(a->lastErrors().indexOf("Rekord został zmieniony lub usunięty przez innego użytkownika"), -1);
    } else {
      try {
        q->post();
        ADD_FAILURE() << "their change was overwritten";
      } catch (const EKvDatabaseError& e) {
        EXPECT_EQ(e.message(), "Rekord został zmieniony lub usunięty przez innego użytkownika");
      }
    }
    EXPECT_EQ(serverNames(), "theirs,b");
    EXPECT_FALSE(conn.inTransaction());
    // A row nobody touched is written.
    q->cancel();
    if (cached) a->cancelUpdates();
    q->last();
    q->edit();
    q->fieldByName("name")->setAsString("B");
    q->post();
    if (cached) EXPECT_EQ(a->applyUpdates(0), 0);
    EXPECT_EQ(serverNames(), "theirs,B");
  }
}

TEST_F(KvAdapterFaultsTest, PessimisticModeLocksOnEditAndAnotherSessionWaitsOrIsRefused) {
  auto q = query("SELECT * FROM $s.t ORDER BY id");
  auto a = adapter(q.get(), lmPessimistic);
  q->edit();  // locks row 1
  EXPECT_TRUE(a->rowLocked());
  EXPECT_FALSE(conn.inTransaction());  // the shared connection is untouched
  // The other session cannot take the row.
  EXPECT_THROW(other.execSQL(sql("SELECT 1 FROM $s.t WHERE id = 1 FOR UPDATE NOWAIT"), QVariantList{}), KvDbError);
  q->fieldByName("name")->setAsString("A");
  q->post();
  EXPECT_FALSE(a->rowLocked());
  EXPECT_EQ(other.execSQLScalar(sql("SELECT name FROM $s.t WHERE id = 1")).toString(), "A");
  // Cancel releases the lock.
  q->edit();
  q->cancel();
  EXPECT_FALSE(a->rowLocked());
  other.execSQL(sql("SELECT 1 FROM $s.t WHERE id = 1 FOR UPDATE NOWAIT"), QVariantList{});
  // A row held by another session: Edit is refused, the dataset stays browsing.
  other.startTransaction();
  other.execSQL(sql("SELECT 1 FROM $s.t WHERE id = 1 FOR UPDATE"), QVariantList{});
  try {
    q->edit();
    ADD_FAILURE() << "edited a row locked by another session";
  } catch (const EKvDatabaseError& e) {
    EXPECT_EQ(e.message(), "Rekord jest zablokowany przez innego użytkownika");
  }
  EXPECT_EQ(q->state(), dsBrowse);
  EXPECT_THROW(q->deleteRecord(), EKvDatabaseError);  // Delete locks too
  other.rollback();
  EXPECT_EQ(serverNames(), "A,b");

  // Cached mode: Edit checks that nobody holds the row; the apply locks it.
  auto q2 = query("SELECT * FROM $s.t ORDER BY id");
  auto c = adapter(q2.get(), lmPessimistic, true);
  other.startTransaction();
  other.execSQL(sql("SELECT 1 FROM $s.t WHERE id = 2 FOR UPDATE"), QVariantList{});
  q2->last();
  EXPECT_THROW(q2->edit(), EKvDatabaseError);
  q2->first();
  q2->edit();
  q2->fieldByName("name")->setAsString("A2");
  q2->post();
  EXPECT_FALSE(c->rowLocked());
  other.execSQL(sql("SELECT 1 FROM $s.t WHERE id = 1 FOR UPDATE NOWAIT"), QVariantList{});  // not held after the edit
  EXPECT_EQ(c->applyUpdates(0), 1);  // the other session holds row 1 now
  EXPECT_NE(c->lastErrors().indexOf("zablokowany"), -1);
  other.rollback();
  EXPECT_EQ(c->applyUpdates(0), 0);
  EXPECT_EQ(serverNames(), "A2,b");
}

TEST_F(KvAdapterFaultsTest, UnlockingNeverUndoesAnotherDatasetsSavedRow) {
  auto locked = query("SELECT * FROM $s.t ORDER BY id");
  auto la = adapter(locked.get(), lmPessimistic);
  auto plain = query("SELECT * FROM $s.t ORDER BY id");
  auto pa = adapter(plain.get());
  la->lockRow();  // as a caller may, outside Edit
  locked->edit();
  plain->last();
  plain->edit();
  plain->fieldByName("name")->setAsString("saved");
  plain->post();  // immediate, on the shared connection
  la->unlockRow();
  locked->cancel();
  EXPECT_EQ(other.execSQLScalar(sql("SELECT name FROM $s.t WHERE id = 2")).toString(), "saved");
  EXPECT_EQ(serverNames(), "a,saved");
}

TEST_F(KvAdapterFaultsTest, ALockLostWithItsConnectionIsSaidBeforeTheRowIsWritten) {
  auto q = query("SELECT * FROM $s.t ORDER BY id");
  auto a = adapter(q.get(), lmPessimistic);
  q->edit();
  ASSERT_TRUE(a->rowLocked());
  dropConnections();  // the server ends every session: the lock is gone
  otherSets(1, "theirs");  // someone else may now change the row
  q->fieldByName("name")->setAsString("mine");
  try {
    q->post();
    ADD_FAILURE() << "written without the lock";
  } catch (const EKvDatabaseError& e) {
    EXPECT_NE(e.message().indexOf("Blokada rekordu została utracona"), -1) << e.message().toStdString();
  }
  EXPECT_EQ(serverNames(), "theirs,b");
  EXPECT_EQ(q->state(), dsEdit);
  q->cancel();
  // A new edit locks again on a new connection.
  q->refresh();
  q->edit();
  EXPECT_TRUE(a->rowLocked());
  q->fieldByName("name")->setAsString("again");
  q->post();
  EXPECT_EQ(serverNames(), "again,b");
}

TEST_F(KvAdapterFaultsTest, AnErrorHandlerCannotRetryPastALostConnection) {
  auto q = query("SELECT * FROM $s.t ORDER BY id");
  auto a = adapter(q.get(), lmNone, true);
  q->appendRecord({3, "c"});
  q->appendRecord({4, "d"});
  q->first();
  q->edit();
  q->fieldByName("name")->setAsString("A");
  q->post();
  int asked = 0;
  bool dropped = false;
  a->OnUpdateRecord = [&](KvDataSet*, TFDUpdateRequest, TFDErrorAction&, TFDUpdateRowOptions) {
    if (!dropped) {
      dropped = true;
      dropConnections();
    }
  };
  a->OnUpdateError = [&](KvDataSet*, const std::exception_ptr&, TFDUpdateRequest, TFDErrorAction& action) {
    ++asked;
    action = eaRetry;
  };
  EXPECT_THROW(a->applyUpdates(0), KvDbError);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(a->changeCount(), 3);  // everything pending
  EXPECT_EQ(serverNames(), "a,b");
  a->OnUpdateRecord = {};
  EXPECT_EQ(a->applyUpdates(0), 0);
  EXPECT_EQ(serverNames(), "A,b,c,d");  // once each, nothing duplicated
  EXPECT_FALSE(a->updatesPending());
}

}  // namespace

namespace {

TEST_F(KvAdapterFaultsTest, AnAllOrNothingApplyStreamsItsRowsAndStopsAtTheFirstRefusal) {
  exec("CREATE TABLE $s.n (id serial PRIMARY KEY, name text NOT NULL CHECK (name <> 'bad'))");
  auto q = query("SELECT * FROM $s.n ORDER BY id");
  key(*q, "id");
  KvTableAdapter a(q.get(), &conn);
  a.options().updateTableName = schema + ".n";
  a.describeFields();  // id is numbered by the server
  a.setCachedUpdates(true);
  for (const char* name : {"a", "b", "bad", "d"}) {
    q->append();
    q->fieldByName("name")->setAsString(name);
    q->post();
  }
  EXPECT_EQ(a.applyUpdates(0), 1);
  EXPECT_EQ(scalar("SELECT count(*) FROM $s.n").toInt(), 0);  // nothing written
  EXPECT_EQ(a.changeCount(), 4);
  ASSERT_EQ(a.rowErrors().size(), 1);
  EXPECT_EQ(a.rowErrors().begin().value().sqlState.toStdString(), "23514");
  for (q->first(); !q->eof(); q->next()) EXPECT_LT(q->fieldByName("id")->asInteger(), 0);  // temporary keys back
  // Put right, the whole stream goes in and the server's keys come back.
  q->locate("name", "bad");
  q->edit();
  q->fieldByName("name")->setAsString("c");
  q->post();
  EXPECT_EQ(a.applyUpdates(0), 0);
  EXPECT_EQ(scalar("SELECT string_agg(name, ',' ORDER BY id) FROM $s.n").toString(), "a,b,c,d");
  for (q->first(); !q->eof(); q->next()) EXPECT_GT(q->fieldByName("id")->asInteger(), 0);
  EXPECT_FALSE(a.updatesPending());
  // Updates and deletes too; a row the server no longer has is an error, not a silent success.
  q->first();
  q->edit();
  q->fieldByName("name")->setAsString("A");
  q->post();
  q->last();
  q->deleteRecord();
  other.execSQL(sql("DELETE FROM $s.n WHERE name = 'a'"), QVariantList{});
  EXPECT_EQ(a.applyUpdates(0), 1);
  EXPECT_NE(a.lastErrors().indexOf("objął 0 wierszy zamiast 1"), -1) << a.lastErrors().toStdString();
  EXPECT_EQ(scalar("SELECT string_agg(name, ',' ORDER BY id) FROM $s.n").toString(), "b,c,d");
}

}  // namespace
