// Post and Delete written at once: generated statements by update mode and
// their effect, numbered keys coming back, refresh modes, the count check,
// generators, read-only and disabled requests, custom statements.

#include "KvUpdatePgFixture.h"

#include "platform/db/conn/KvDbError.h"
#include "platform/db/conn/KvCommand.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/update/KvDescribe.h"

namespace {

// Runs the same edit under three update modes, checking first the statement text and then what
// happens when the row changed on the server between reading and posting.
TEST_F(KvUpdatePgTest, GeneratedUpdateByModeTextAndEffect) {
  exec("CREATE TABLE $s.t (id int PRIMARY KEY, name text, qty int, note text)");
  exec("INSERT INTO $s.t VALUES (1, 'a', 10, NULL)");
  struct Case {
    TUpdateMode mode;
    // The expected tail of the statement. A column read as NULL is tested with IS NULL and not
    // with a parameter, since a comparison with NULL matches no row.
    const char* where;
    bool survivesOtherChange;  // another session changed qty meanwhile
  } cases[] = {
      {upWhereKeyOnly, R"( WHERE "id" = :OLD_id)", true},
      {upWhereAll, R"( WHERE "id" = :OLD_id AND "name" = :OLD_name AND "qty" = :OLD_qty AND "note" IS NULL)", false},
      {upWhereChanged, R"( WHERE "id" = :OLD_id AND "name" = :OLD_name)", true},
  };
  // Gives each round a new name, so that every post carries a real change. Round two is refused,
  // so round three reads n1 and writes n3.
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    auto q = query("SELECT id, name, qty, note FROM $s.t");
    key(*q, "id");
    KvTableAdapter a(q.get(), &conn);
    a.options().updateTableName = schema + ".t";
    a.options().updateMode = c.mode;
    // With manual refresh the expected text ends at its WHERE part, with no RETURNING behind it.
    a.options().refreshMode = rmManual;
    q->edit();
    const QString name = QStringLiteral("n%1").arg(++round);
    q->fieldByName("name")->setAsString(name);
    // The text is asked for while the edit is open, because it depends on the pending values: only
    // name has changed, so SET lists name alone.
    EXPECT_EQ(a.statementText(arUpdate).toStdString(),
              QStringLiteral(R"(UPDATE "%1"."t" SET "name" = :NEW_name)").arg(schema).toStdString() + c.where);
    // Must come after the dataset has read the row and before the post. In round two the dataset
    // holds qty 11 and the server then has 12, so a WHERE that compares qty finds nothing; the
    // other two modes do not look at qty.
    exec("UPDATE $s.t SET qty = qty + 1");
    if (c.survivesOtherChange) {
      q->post();
      EXPECT_EQ(scalar("SELECT name FROM $s.t WHERE id = 1").toString(), name);
      EXPECT_EQ(q->updateStatus(), usUnmodified);  // written: nothing pending
      EXPECT_FALSE(a.updatesPending());
    } else {
      // The row as read is gone: the count check refuses the post and the row keeps the edit.
      try {
        q->post();
        ADD_FAILURE() << "post succeeded";
      } catch (const EKvDatabaseError& e) {
        // The message is Polish for "instead of 1": the statement ran without a server error, and
        // only the number of rows it touched gives the conflict away.
        EXPECT_TRUE(e.message().contains("zamiast 1")) << e.message().toStdString();
      }
      EXPECT_EQ(q->state(), dsEdit);
      q->cancel();
    }
  }
}

// Inserts one row per refresh mode and checks which server-made values reach the dataset. The id
// comes back in all three, since later updates need it to find the row.
TEST_F(KvUpdatePgTest, IdentityAndDefaultsComeBackByRefreshMode) {
  exec("CREATE TABLE $s.t (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name text, "
       "kind text DEFAULT 'std', upper_name text GENERATED ALWAYS AS (upper(name)) STORED)");
  struct Case {
    TFDRefreshMode mode;
    // On demand brings back the default marked on its field, but not upper_name, which carries no
    // such mark; rmAll brings back both.
    bool kindBack, upperBack;
  } cases[] = {{rmManual, false, false}, {rmOnDemand, true, false}, {rmAll, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    // WHERE false opens the dataset with its fields but no rows, so the appended row is the only
    // one.
    auto q = query("SELECT id, name, kind, upper_name FROM $s.t WHERE false");
    key(*q, "id");
    // The mark keeps id out of the INSERT. The column is GENERATED ALWAYS, so the server would
    // reject an explicit value.
    q->fieldByName("id")->setAutoGenerateValue(arAutoInc);
    q->fieldByName("kind")->setAutoGenerateValue(arDefault);
    q->fieldByName("upper_name")->setProviderFlags(0);  // never written
    KvTableAdapter a(q.get(), &conn);
    a.options().updateTableName = schema + ".t";
    a.options().refreshMode = c.mode;
    q->append();
    q->fieldByName("name")->setAsString("abc");
    q->post();
    const int id = q->fieldByName("id")->asInteger();
    EXPECT_GT(id, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM %1.t WHERE id = %2").arg(schema).arg(id).toUtf8()).toString(), "abc");
    // A value that was not read back is still null in the dataset and reads as an empty string,
    // although the server row does hold 'std'.
    EXPECT_EQ(q->fieldByName("kind")->asString(), c.kindBack ? "std" : "");
    EXPECT_EQ(q->fieldByName("upper_name")->asString(), c.upperBack ? "ABC" : "");
    // The key that came back finds the row for the next update.
    q->edit();
    q->fieldByName("name")->setAsString("def");
    q->post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM %1.t WHERE id = %2").arg(schema).arg(id).toUtf8()).toString(), "def");
  }
}

TEST_F(KvUpdatePgTest, CountCheckOnDelete) {
  exec("CREATE TABLE $s.t (id int PRIMARY KEY, name text)");
  exec("INSERT INTO $s.t VALUES (1, 'a'), (2, 'b')");
  auto q = query("SELECT * FROM $s.t ORDER BY id");
  key(*q, "id");
  KvTableAdapter a(q.get(), &conn);
  a.options().updateTableName = schema + ".t";
  // Removes both rows behind the dataset's back, so the adapter's DELETE will match 0 rows where 1
  // is expected.
  exec("DELETE FROM $s.t");
  EXPECT_THROW(q->deleteRecord(), EKvDatabaseError);
  EXPECT_EQ(q->recordCount(), 2);  // refused: the row stays
  // Without the count check a DELETE that matches nothing passes as success, and the local row
  // goes: 2 rows become 1.
  a.options().countUpdatedRecords = false;
  q->deleteRecord();
  EXPECT_EQ(q->recordCount(), 1);
}

// Both rounds draw from one sequence that starts at 500, so the second gets a higher number than
// the first. The checks therefore ask for at least 500 and then look for that exact id on the
// server.
TEST_F(KvUpdatePgTest, GeneratorNumbersNewRows) {
  exec("CREATE SEQUENCE $s.gen START 500; CREATE TABLE $s.t (id int PRIMARY KEY, name text)");
  for (TFDFetchGeneratorsPoint point : {gpImmediate, gpDeferred}) {
    SCOPED_TRACE(int(point));
    auto q = query("SELECT * FROM $s.t WHERE false");
    key(*q, "id");
    KvTableAdapter a(q.get(), &conn);
    a.options().updateTableName = schema + ".t";
    a.options().generatorName = schema + ".gen";
    a.options().fetchGeneratorsPoint = point;
    q->append();
    // Immediate: the number is there as soon as the row is new.
    EXPECT_EQ(q->fieldByName("id")->isNull(), point == gpDeferred);
    q->fieldByName("name")->setAsString("x");
    q->post();
    EXPECT_GE(q->fieldByName("id")->asInteger(), 500);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM %1.t WHERE id = %2")
                         .arg(schema)
                         .arg(q->fieldByName("id")->asInteger())
                         .toUtf8())
                  .toInt(),
              1);
  }
}

// Covers two switches: one blocks a single kind of request, the other blocks writing as a whole.
TEST_F(KvUpdatePgTest, ReadOnlyAndDisabledRequests) {
  exec("CREATE TABLE $s.t (id int PRIMARY KEY, name text)");
  exec("INSERT INTO $s.t VALUES (1, 'a')");
  auto q = query("SELECT * FROM $s.t");
  key(*q, "id");
  KvTableAdapter a(q.get(), &conn);
  a.options().updateTableName = schema + ".t";
  a.options().enableDelete = false;
  EXPECT_FALSE(a.canDelete());
  EXPECT_THROW(q->deleteRecord(), EKvDatabaseError);
  // Read-only does not stop edit() or setting a value here; the refusal comes at post(), and the
  // record stays in edit until cancel().
  a.options().readOnly = true;
  q->edit();
  q->fieldByName("name")->setAsString("b");
  EXPECT_THROW(q->post(), EKvDatabaseError);
  q->cancel();
  EXPECT_EQ(scalar("SELECT name FROM $s.t").toString(), "a");
}

// No key field is marked here, because the custom statement brings its own WHERE and does not need
// a generated one.
TEST_F(KvUpdatePgTest, CustomStatementsWithNewOldAndPlainParams) {
  exec("CREATE TABLE $s.t (id int PRIMARY KEY, name text, changed_by text)");
  exec("INSERT INTO $s.t VALUES (1, 'a', NULL)");
  auto q = query("SELECT id, name, changed_by FROM $s.t");
  KvTableAdapter a(q.get(), &conn);
  // sql() has to fill in the schema first, since the adapter gets the text as it stands. With a
  // edited to b, :NEW_name is b and :OLD_name is a, which gives "b!" and "was a"; the plain :id
  // takes the field of that name.
  a.updateSQL().modifySQL =
      sql("UPDATE $s.t SET name = :NEW_name || '!', id = :id, changed_by = 'was ' || :OLD_name WHERE id = :OLD_id "
          "RETURNING name, changed_by");
  q->edit();
  q->fieldByName("name")->setAsString("b");
  q->post();
  EXPECT_EQ(scalar("SELECT name || '/' || changed_by FROM $s.t").toString(), "b!/was a");
  // RETURNING went into the fields of the same names.
  EXPECT_EQ(q->fieldByName("name")->asString(), "b!");
  EXPECT_EQ(q->fieldByName("changed_by")->asString(), "was a");
}

TEST_F(KvUpdatePgTest, PessimisticLockSeesAnotherSessionsLock) {
  exec("CREATE TABLE $s.t (id int PRIMARY KEY, name text)");
  exec("INSERT INTO $s.t VALUES (1, 'a')");
  // Row locks conflict only between transactions, so a second connection has to hold the first
  // lock.
  KvConnection other;
  other.params() = kvUpdateTestDef();
  other.open();
  other.startTransaction();
  // The lock lasts until other.rollback() below.
  other.execSQL(sql("SELECT 1 FROM $s.t WHERE id = 1 FOR UPDATE"));
  auto q = query("SELECT * FROM $s.t");
  key(*q, "id");
  KvTableAdapter a(q.get(), &conn);
  a.options().updateTableName = schema + ".t";
  a.options().lockMode = lmPessimistic;
  try {
    // Has to fail at once instead of waiting: the rollback that frees the row comes later in this
    // same thread, so a waiting lock would hang the test.
    a.lockRow();
    ADD_FAILURE() << "locked";
  } catch (const EKvDatabaseError& e) {
    EXPECT_EQ(e.message(), "Rekord jest zablokowany przez innego użytkownika");
  }
  EXPECT_FALSE(conn.inTransaction());
  other.rollback();
  a.lockRow();
  // The lock's transaction lives on the adapter's own connection, never on the shared one.
  EXPECT_FALSE(conn.inTransaction());
  ASSERT_NE(a.lockConnection(), nullptr);
  EXPECT_TRUE(a.lockConnection()->inTransaction());
  q->edit();
  q->fieldByName("name")->setAsString("b");
  q->post();  // written and the lock's transaction committed
  EXPECT_FALSE(conn.inTransaction());
  EXPECT_FALSE(a.lockConnection()->inTransaction());
  // Read through the other connection, which would not see the new name had the write been left
  // uncommitted.
  EXPECT_EQ(other.execSQLScalar(sql("SELECT name FROM $s.t")).toString(), "b");
}

}  // namespace

namespace {

// Follows the server's description of a joined query into the statements: what each column comes
// from decides whether it is written, returned or left out.
TEST_F(KvUpdatePgTest, DescribedFieldsDriveTheGeneratedStatements) {
  exec("CREATE TABLE $s.k (id int PRIMARY KEY, label text);"
       "CREATE TABLE $s.t (id serial PRIMARY KEY, k_id int REFERENCES $s.k(id), name text NOT NULL, "
       " kind text NOT NULL DEFAULT 'std');"
       "INSERT INTO $s.k VALUES (1, 'one')");
  auto q = query("SELECT t.id, t.k_id, t.name, t.kind, k.label, t.name || '!' AS shout FROM $s.t t "
                 "LEFT JOIN $s.k k ON k.id = t.k_id ORDER BY t.id");
  KvCommand cmd(&conn, q->sql());
  const QList<KvFieldDef> defs = KvDescribe::fieldDefs(KvDescribe::describe(cmd));
  ASSERT_EQ(defs.size(), 6);
  EXPECT_EQ(defs[0].origin, schema + ".t.id");
  // Key and auto-increment are derived from the table definition (serial PRIMARY KEY), not set by
  // hand as key() does in other tests.
  EXPECT_TRUE(defs[0].inKey);
  EXPECT_TRUE(defs[0].autoIncrement);
  // NOT NULL alone makes a field required; kind is NOT NULL too, but its default frees the user
  // from filling it in.
  EXPECT_TRUE(defs[2].required);
  EXPECT_FALSE(defs[3].required);  // the server has a default
  EXPECT_EQ(defs[4].origin, schema + ".k.label");
  // An expression belongs to no table column, so it has no origin and cannot be written.
  EXPECT_TRUE(defs[5].origin.isEmpty());
  KvTableAdapter a(q.get(), &conn);
  // Has to run before the statements are generated, since it gives the fields the marks they are
  // built from.
  a.describeFields();
  EXPECT_TRUE(a.options().updateTableName.isEmpty());  // two tables: the definition must name it
  a.options().updateTableName = schema + ".t";
  q->append();
  q->fieldByName("k_id")->setAsInteger(1);
  q->fieldByName("name")->setAsString("x");
  // Only the two fields that were set are inserted. id and kind were left empty and are made by
  // the server, so they go into RETURNING; label and shout appear in neither list.
  EXPECT_EQ(a.statementText(arInsert).toStdString(),
            QStringLiteral(R"(INSERT INTO "%1"."t" ("k_id", "name") VALUES (:NEW_k_id, :NEW_name) RETURNING "id", "kind")")
                .arg(schema)
                .toStdString());
  q->post();
  EXPECT_EQ(q->fieldByName("kind")->asString(), "std");
  EXPECT_GT(q->fieldByName("id")->asInteger(), 0);
  // The joined table's column and the computed one are not written.
  q->edit();
  q->fieldByName("label")->setAsString("changed");
  q->fieldByName("shout")->setAsString("changed");
  q->fieldByName("name")->setAsString("y");
  q->post();
  EXPECT_EQ(scalar("SELECT name FROM $s.t").toString(), "y");
  EXPECT_EQ(scalar("SELECT label FROM $s.k").toString(), "one");
}

}  // namespace

namespace {

TEST_F(KvUpdatePgTest, RefreshThroughFetchRowAndDuplicate) {
  exec("CREATE TABLE $s.t (id serial PRIMARY KEY, name varchar(20), note text, kind text DEFAULT 'std')");
  exec("INSERT INTO $s.t (name, note) VALUES ('a', 'memo'), ('b', NULL)");
  auto q = query("SELECT id, name, note, kind FROM $s.t ORDER BY id");
  KvTableAdapter a(q.get(), &conn);
  a.describeFields();
  // With a single table in the query the description can name the update table by itself.
  EXPECT_EQ(a.options().updateTableName, schema + ".t");
  // The added '*' shows where the value came from: A* can only be the result of this statement,
  // not of a generated select on the table.
  a.updateSQL().fetchRowSQL = sql("SELECT name || '*' AS name FROM $s.t WHERE id = :OLD_id");
  exec("UPDATE $s.t SET name = 'A' WHERE id = 1");
  EXPECT_TRUE(a.refreshRecord());
  EXPECT_EQ(q->fieldByName("name")->asString(), "A*");
  // Refreshed values count as values read, not as an edit, so nothing becomes pending.
  EXPECT_EQ(q->updateStatus(), usUnmodified);
  // A row the server lost goes away.
  exec("DELETE FROM $s.t WHERE id = 1");
  // No row came back, so the call returns false and the local row is removed, leaving b alone.
  EXPECT_FALSE(a.refreshRecord());
  EXPECT_EQ(q->recordCount(), 1);
  // Duplicate: the name is copied; key, memo and server default are not.
  q->first();
  q->edit();
  // Gives b a note and a kind of its own, so that a field left out of the copy can be told from
  // one that was empty anyway.
  q->fieldByName("note")->setAsString("memo");
  q->fieldByName("kind")->setAsString("own");
  q->post();
  a.duplicateRow();
  EXPECT_EQ(q->state(), dsInsert);
  EXPECT_EQ(q->fieldByName("name")->asString(), "b");
  EXPECT_TRUE(q->fieldByName("id")->isNull());
  EXPECT_TRUE(q->fieldByName("note")->isNull());
  EXPECT_TRUE(q->fieldByName("kind")->isNull());
  // The null kind is left to the server, which fills in 'std'; the null note shows as '-' through
  // coalesce().
  q->post();
  EXPECT_EQ(scalar("SELECT string_agg(name || '/' || coalesce(note, '-') || '/' || kind, ',' ORDER BY id) FROM $s.t").toString(),
            "b/memo/own,b/-/std");
}

}  // namespace
