/*
 * Runs the connection, command, manager and trace classes against a real PostgreSQL server; one
 * check of the connection string needs none. The fixture opens a hooked connection per test, whose
 * callbacks and counters show what happens when it opens, is lost or is restored. Connections are
 * lost for real: a second session ends the server process behind the first, and the test then
 * watches which statements are repeated, which are refused and what becomes of an open
 * transaction. Tests that use permanent tables drop and create them first, so leftovers of an
 * earlier run do not matter.
 */
#include "KvDbTestSupport.h"

#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/conn/KvDbTrace.h"
#include "platform/base/KvFormatSettings.h"
#include "platform/base/KvVariant.h"
#include "platform/base/KvDecimal.h"

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <thread>

namespace {

// Googletest builds a new fixture for each test, so conn starts with fresh counters and a session
// of its own.
class KvConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    conn.params() = kvTestDef();
    conn.setConnectionName("TEST");
    conn.open();
  }
  // Goes through the one-argument execSQL, the script form, which accepts several statements
  // separated by semicolons but no parameters.
  void exec(const char* sql) { conn.execSQL(QString::fromUtf8(sql)); }
  KvHookedConnection conn;
};

// Waits until the server has ended the backend.
void waitGone(KvConnection& other, int pid) {
  // pg_terminate_backend only signals the process and returns, so its end is polled for: up to 100
  // rounds with 20 ms pauses, a little over two seconds. After that the function returns without
  // reporting anything.
  for (int i = 0; i < 100; ++i) {
    if (!other.execSQLScalar("SELECT EXISTS(SELECT 1 FROM pg_stat_activity WHERE pid = :p)", {pid}).toBool()) return;
    QThread::msleep(20);
  }
}

// Ends the backend from a separate session, leaving the connection under test to find out by
// itself. Waiting for the process to go matters: a statement sent too early could still reach the
// dying session and count as interrupted instead of never sent. The killer connects on its first
// statement, without a call to open.
void terminate(int pid) {
  KvConnection killer;
  killer.params() = kvTestDef();
  EXPECT_TRUE(killer.execSQLScalar("SELECT pg_terminate_backend(:p)", {pid}).toBool());
  waitGone(killer, pid);
}

}  // namespace

TEST_F(KvConnectionTest, IdentifiesItselfAsKavrinAndRunsHooksOnConnect) {
  EXPECT_EQ(conn.execSQLScalar("SELECT current_setting('application_name')").toString(), "Kavrin");
  EXPECT_EQ(conn.database(), "kavrin_test");
  EXPECT_GT(conn.pid(), 0);
  EXPECT_EQ(conn.beforeCount, 1);
  EXPECT_EQ(conn.physicalCount, 1);
  EXPECT_EQ(conn.afterCount, 1);
}

// open succeeds only if the before hook runs ahead of the connect, because the password set first
// is wrong and the hook puts in the right one. A physical hook that throws makes open fail and
// leaves the connection closed, so no caller gets a half-prepared session.
TEST(KvConnectionHooks, BeforeConnectMayChangeParametersAndAFailingPhysicalHookCloses) {
  KV_REQUIRE_PG();
  KvHookedConnection c;
  c.params() = kvTestDef();
  c.params().setPassword("wrong-password-xyz");
  c.before = [](KvConnectionDef& d) { d.setPassword(QString::fromStdString(kvTestPg().password)); };
  c.open();
  EXPECT_TRUE(c.connected());
  c.close();

  KvHookedConnection failing;
  failing.params() = kvTestDef();
  failing.physical = [&failing] {
    failing.execSQL("SELECT 1");  // hooks may use the connection
    throw KvDbError(KvDbError::Kind::Usage, "no user");
  };
  EXPECT_THROW(failing.open(), KvDbError);
  EXPECT_FALSE(failing.connected());
}

TEST(KvConnectionHooks, AWrongPasswordNeverShowsUpInTheErrorOrTheTrace) {
  KV_REQUIRE_PG();
  QStringList lines;
  // The sink refers to the local list, so it is replaced by an empty one before the list goes out
  // of scope.
  KvDbTrace::setSink([&lines](const QString& l) { lines << l; });
  KvConnection c;
  c.setTracing(true);
  c.params() = kvTestDef();
  c.params().setPassword("Wr0ng-Pa55word");
  try {
    c.open();
    FAIL() << "connected with a wrong password";
  } catch (const KvDbError& e) {
    EXPECT_EQ(e.kind(), KvDbError::Kind::Connection);
    EXPECT_FALSE(QString::fromUtf8(e.what()).contains("Wr0ng-Pa55word"));
    EXPECT_FALSE(e.detail().contains("Wr0ng-Pa55word"));
    EXPECT_TRUE(e.text().contains("password authentication failed")) << e.text().toStdString();
  }
  // Tracing a statement writes its text and parameter types, never values.
  c.params().setPassword(QString::fromStdString(kvTestPg().password));
  // This statement connects by itself, now with the right password, and that connect is traced
  // too. The trace shows :secret as $1, the form sent to the server.
  c.execSQLScalar("SELECT :secret::text", {"VALUE-NOT-TRACED"});
  c.setTracing(false);
  KvDbTrace::setSink({});
  const QString all = lines.join('\n');
  EXPECT_TRUE(all.contains("SELECT $1::text"));
  EXPECT_FALSE(all.contains("VALUE-NOT-TRACED"));
  EXPECT_FALSE(all.contains("Wr0ng-Pa55word"));
  EXPECT_FALSE(all.contains(QString::fromStdString(kvTestPg().password)));
}

// Connections are counted by name. The second acquire uses other letter case and no definition
// name, yet gets the same object, so the count is 2 and the factory has run only once for that
// name. TABLE_KVTEST uses the same definition under another name and gets its own object and
// server session.
TEST(KvConnectionManagerTest, NamedConnectionsAreSharedAndReleased) {
  KV_REQUIRE_PG();
  auto& m = KvConnectionManager::instance();
  m.definitions().add(kvTestDef("KVTEST"));
  int created = 0;
  m.setConnectionFactory([&created](const QString&) {
    ++created;
    return std::make_unique<KvHookedConnection>();
  });
  KvConnection* a = m.acquire("KVMAINCONNECTION_KVTEST", "KVTEST");
  KvConnection* b = m.acquire("kvmainconnection_kvtest");
  KvConnection* t = m.acquire("TABLE_KVTEST", "KVTEST");
  EXPECT_EQ(a, b);
  EXPECT_NE(a, t);
  EXPECT_EQ(created, 2);
  EXPECT_NE(dynamic_cast<KvHookedConnection*>(a), nullptr);
  EXPECT_EQ(m.useCount("KVMAINCONNECTION_KVTEST"), 2);
  EXPECT_EQ(a->connectionName(), "KVMAINCONNECTION_KVTEST");
  a->open();
  t->open();
  EXPECT_NE(a->pid(), t->pid());
  EXPECT_EQ(a->execSQLScalar("SELECT current_database()").toString(), "kavrin_test");
  // a and b are one object: the first release lowers the count from 2 to 1, the second to 0, and
  // only then does the manager forget the name.
  m.release(b);
  EXPECT_EQ(m.find("KVMAINCONNECTION_KVTEST"), a);
  m.release(a);
  EXPECT_EQ(m.find("KVMAINCONNECTION_KVTEST"), nullptr);
  {
    // Takes one more use of the connection and gives it back at the end of the block: the count
    // goes 1, 2, 1.
    KvAcquiredConnection again("TABLE_KVTEST");
    EXPECT_EQ(again.get(), t);
    EXPECT_EQ(m.useCount("TABLE_KVTEST"), 2);
  }
  EXPECT_EQ(m.useCount("TABLE_KVTEST"), 1);
  // Drops the connection of t although its one use was not released.
  m.closeAll();
  EXPECT_TRUE(m.connectionNames().isEmpty());
  // The manager outlives this test, while the factory refers to the local counter, so the factory
  // has to go.
  m.setConnectionFactory({});
}

TEST_F(KvConnectionTest, ParameterTextsTheServerAccepts) {
  struct Case {
    const char* sql;
    QVariantList values;
    const char* expected;
  };
  // The first case has one value for :a and :A, so names ignore case and one parameter serves both
  // places: 2 + 2 = 4. In the others, a colon inside quotes, dollar quotes, comments (nested ones
  // too), quoted identifiers or an array slice is left alone, and only the real parameter takes
  // the value. In E'\':z' the backslash keeps the quote from ending the literal. {s it's} becomes
  // a string literal with its quote intact, so the parts join to "Tit's?".
  const Case cases[] = {
      {"SELECT :a::int + :A::int", {2}, "4"},
      {"SELECT ':x' || :y", {"!"}, ":x!"},
      {"SELECT E'\\':z' || :y", {"1"}, "':z1"},
      {"SELECT $$ :q $$ || :y", {"2"}, " :q 2"},
      {"SELECT $t$:q$t$ || :y", {"2"}, ":q2"},
      {"SELECT 1 /* :c /* :n */ */ + :y::int -- :d\n", {2}, "3"},
      {"SELECT \"x:y\" FROM (SELECT :v::text AS \"x:y\") s", {"v"}, "v"},
      {"SELECT (ARRAY[1,2,3])[2:3]::text || :s", {"!"}, "{2,3}!"},
      {"SELECT {s T} || {s it's} || :p", {"?"}, "Tit's?"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(conn.execSQLScalar(QString::fromUtf8(c.sql), c.values).toString(), QString::fromUtf8(c.expected))
        << c.sql;
}

TEST_F(KvConnectionTest, MacrosOfEveryDataType) {
  // The table name holds a blank and quotes, which SQL writes doubled. The identifier macro later
  // gets the bare name and must do that quoting itself, with the dot still separating the schema.
  exec("DROP TABLE IF EXISTS \"kv \"\"macro\"\"\"; "
       "CREATE TABLE \"kv \"\"macro\"\"\" (id int, name text, flag boolean, f float8, d date, t time, ts timestamp)");
  exec("INSERT INTO \"kv \"\"macro\"\"\" VALUES (7, 'it''s', true, 1.5, '2024-02-29', '10:11:12', '2024-01-02 03:04:05')");
  KvCommand cmd(&conn,
                "SELECT &COLS FROM !TAB WHERE id = &ID AND name = &NAME AND flag = &FLAG AND f = &F AND d = &D "
                "AND t = &T AND ts = &TS &MORE");
  EXPECT_EQ(cmd.macros().count(), 10);
  cmd.macroByName("COLS").setAsRaw("count(*)");
  cmd.macroByName("TAB").setAsIdentifier("public.kv \"macro\"");
  cmd.macroByName("ID").setAsInteger(7);
  cmd.macroByName("NAME").setAsString("it's");
  cmd.macroByName("FLAG").setDataType(mdBoolean);
  cmd.macroByName("FLAG").setValue(true);
  cmd.macroByName("F").setDataType(mdFloat);
  cmd.macroByName("F").setValue(1.5);
  cmd.macroByName("D").setDataType(mdDate);
  cmd.macroByName("D").setValue(QDate(2024, 2, 29));
  cmd.macroByName("T").setDataType(mdTime);
  cmd.macroByName("T").setValue(QTime(10, 11, 12));
  cmd.macroByName("TS").setDataType(mdDateTime);
  cmd.macroByName("TS").setValue(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
  EXPECT_EQ(cmd.executeScalar().toLongLong(), 1);  // MORE has no value: writes nothing
  // minId exists as a parameter only once this macro is set, so the order of these two lines
  // matters. The row has id 7, and 7 > 100 is false, which gives 0.
  cmd.macroByName("MORE").setAsRaw("AND id > :minId");
  cmd.paramByName("minId").setAsInteger(100);  // a raw macro may bring parameters
  EXPECT_EQ(cmd.executeScalar().toLongLong(), 0);
  cmd.macroByName("MORE").clear();
  // Put in unquoted, the text would close the literal and add an OR that holds for the row, giving
  // 1. The 0 shows that its quotes were doubled.
  cmd.macroByName("NAME").setAsString("x' OR '1'='1");
  EXPECT_EQ(cmd.executeScalar().toLongLong(), 0);  // a string value stays a string
}

TEST_F(KvConnectionTest, TypedParametersAndNullRoundTrip) {
  // pg_typeof shows which type the server saw for the parameter, something the value alone would
  // not reveal. Both places share one parameter.
  KvCommand cmd(&conn, "SELECT :v, pg_typeof(:v)::text");
  struct Case {
    std::function<void(KvParam&)> set;
    QVariant expected;
    const char* type;
  };
  // 2 to the power of 50 does not fit in 32 bits, so it really needs bigint. The last case sets
  // the type back to unknown, because the command is reused and would otherwise keep the timestamp
  // type of the case before.
  const Case cases[] = {
      {[](KvParam& p) { p.setAsInteger(-42); }, -42, "integer"},
      {[](KvParam& p) { p.setAsLargeInt(qint64(1) << 50); }, qlonglong(1) << 50, "bigint"},
      {[](KvParam& p) { p.setAsFloat(0.1); }, 0.1, "double precision"},
      {[](KvParam& p) { p.setAsBoolean(true); }, true, "boolean"},
      {[](KvParam& p) { p.setAsDate(QDate(1999, 12, 31)); }, QDate(1999, 12, 31), "date"},
      {[](KvParam& p) { p.setAsTime(QTime(23, 59, 58, 125)); }, QTime(23, 59, 58, 125), "time without time zone"},
      {[](KvParam& p) { p.setAsDateTime(QDateTime(QDate(2024, 3, 30), QTime(2, 30, 0, 5))); },
       QDateTime(QDate(2024, 3, 30), QTime(2, 30, 0, 5)), "timestamp without time zone"},
      {[](KvParam& p) {
         p.setDataType(ftUnknown);
         p.setValue(7);
       },
       7, "integer"},  // type from the value
  };
  for (const auto& c : cases) {
    c.set(cmd.paramByName("V"));
    const KvResult r = cmd.open();
    EXPECT_EQ(r.value(0, 0), c.expected) << c.type;
    EXPECT_EQ(r.text(0, 1), c.type);
  }
  // A string goes untyped: the server takes it as whatever the statement needs.
  KvCommand text(&conn, "SELECT 1, :s::date");
  text.paramByName("s").setAsString("2024-05-06");
  EXPECT_EQ(text.open().value(0, 1), QVariant(QDate(2024, 5, 6)));
  text.setSQL("SELECT :s");
  text.paramByName("s").setAsString("Zażółć 'gęślą' \\ jaźń");
  EXPECT_EQ(text.executeScalar(), QVariant(QString("Zażółć 'gęślą' \\ jaźń")));
  // Null keeps the parameter's type; an untyped Null lets the server decide.
  KvParam& v = cmd.paramByName("v");
  // The type is set before clear, and clear drops only the value, so pg_typeof still reports
  // integer for the NULL.
  v.setDataType(ftInteger);
  v.clear();
  KvResult r = cmd.open();
  EXPECT_TRUE(kvIsNull(r.value(0, 0)));
  EXPECT_EQ(r.text(0, 1), "integer");
  KvCommand untyped(&conn, "SELECT :n::date IS NULL");
  untyped.paramByName("n").setValue(kvNull());
  EXPECT_EQ(untyped.executeScalar(), QVariant(true));
  // A zone-aware timestamp comes back as the same instant.
  EXPECT_EQ(conn.execSQLScalar("SELECT timestamptz '2024-06-01 12:00:00+02'").toDateTime().toUTC(),
            QDateTime(QDate(2024, 6, 1), QTime(10, 0), Qt::UTC));
  // A zone-aware parameter goes with its offset: the session's own zone does not shift it.
  conn.execSQL("SET TIME ZONE 'Asia/Tokyo'");
  KvCommand tz(&conn, "SELECT :t = timestamptz '2024-06-01 10:00:00+00'");
  tz.paramByName("t").setDataType(ftTimeStampOffset);
  // The value is the instant 10:00 UTC expressed in the client's zone. Sent without its offset,
  // the wall-clock time would be read as Tokyo time: on a client running in UTC, 10:00 would
  // become 01:00 UTC and the comparison would be false.
  tz.paramByName("t").setValue(QDateTime(QDate(2024, 6, 1), QTime(10, 0), Qt::UTC).toLocalTime());
  EXPECT_EQ(tz.executeScalar(), QVariant(true));
  conn.execSQL("RESET TIME ZONE");
  // Decimal text keeps every digit.
  KvCommand dec(&conn, "SELECT (:n)::text");
  dec.paramByName("n").setDataType(ftFMTBcd);
  // 22 digits are more than a double can keep, so the text must not pass through floating point.
  dec.paramByName("n").setValue(QString("12345678901234567890.12"));
  EXPECT_EQ(dec.executeScalar().toString(), "12345678901234567890.12");
}

TEST_F(KvConnectionTest, ByteaIsByteExactBothWays) {
  exec("DROP TABLE IF EXISTS kv_blob; CREATE TABLE kv_blob (id int PRIMARY KEY, b bytea)");
  QByteArray bytes;
  // 7 is odd, so i * 7 modulo 256 takes each byte value once per round, and round only shifts the
  // values. The 40 rounds give 10240 bytes, with zeros, quotes and backslashes among them.
  for (int round = 0; round < 40; ++round)
    for (int i = 0; i < 256; ++i) bytes.append(static_cast<char>((i * 7 + round) & 0xff));
  KvCommand ins(&conn, "INSERT INTO kv_blob VALUES (1, :b)");
  ins.paramByName("b").setAsBlob(bytes);
  EXPECT_EQ(ins.execute(), 1);
  // The server's own hash checks the stored bytes apart from the read path. Comparing only what
  // comes back could miss two conversions that cancel each other out.
  EXPECT_EQ(conn.execSQLScalar("SELECT md5(b) FROM kv_blob WHERE id = 1").toString(),
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
  EXPECT_EQ(conn.execSQLScalar("SELECT b FROM kv_blob WHERE id = 1").toByteArray(), bytes);
  // A byte array value without a type is a blob too.
  EXPECT_EQ(conn.execSQLScalar("SELECT length(:b)", {QByteArray("\0\0\x01", 3)}).toInt(), 3);
}

TEST_F(KvConnectionTest, ReturningScalarExecAndOpen) {
  exec("DROP TABLE IF EXISTS kv_ret; CREATE TABLE kv_ret (id serial PRIMARY KEY, name text UNIQUE, n int)");
  // P7 stands before P1, so the values can only land correctly if parameters are matched by name.
  // The server folds the unquoted alias to lower case, which is why the column is read as
  // obiekt_id.
  KvCommand ins(&conn, "INSERT INTO kv_ret(name, n) VALUES (:P7, :P1) RETURNING id AS OBIEKT_ID");
  ins.paramByName("P7").setAsString("a");
  ins.paramByName("P1").setAsInteger(1);
  const KvResult r = ins.open();
  ASSERT_EQ(r.rowCount(), 1);
  const int first = r.value(0, "obiekt_id").toInt();
  EXPECT_GT(first, 0);
  ins.paramByName("P7").setAsString("b");
  // Runs the INSERT a second time, and the sequence of the fresh table hands out the next number.
  EXPECT_EQ(ins.executeScalar().toInt(), first + 1);
  EXPECT_EQ(conn.execSQL("UPDATE kv_ret SET n = n + 1"), 2);
  EXPECT_FALSE(conn.execSQLScalar("SELECT id FROM kv_ret WHERE false").isValid());  // no row: unassigned
  // A NULL in a row is a value of its own, unlike the missing row above.
  EXPECT_TRUE(kvIsNull(conn.execSQLScalar("SELECT NULL")));
  KvCommand sel(&conn, "SELECT id, name FROM kv_ret ORDER BY id");
  const KvResult rows = sel.open();
  EXPECT_EQ(rows.rowCount(), 2);
  EXPECT_EQ(rows.columnName(1), "name");
  EXPECT_EQ(rows.value(1, 1).toString(), "b");
}

// An inner startTransaction sets a savepoint, and the inner rollback or commit ends only that
// level. Row 1 goes with the first rollback and row 3 with the inner one; row 4 survives its
// savepoint and is written with row 2 by the outer commit, which gives 2,4.
TEST_F(KvConnectionTest, TransactionsNestWithSavepoints) {
  exec("DROP TABLE IF EXISTS kv_tx; CREATE TABLE kv_tx (v int)");
  conn.startTransaction();
  EXPECT_TRUE(conn.inTransaction());
  exec("INSERT INTO kv_tx VALUES (1)");
  conn.rollback();
  EXPECT_FALSE(conn.inTransaction());
  conn.startTransaction();
  exec("INSERT INTO kv_tx VALUES (2)");
  conn.startTransaction();
  exec("INSERT INTO kv_tx VALUES (3)");
  conn.rollback();
  conn.startTransaction();
  exec("INSERT INTO kv_tx VALUES (4)");
  conn.commit();
  EXPECT_EQ(conn.transactionDepth(), 1);
  conn.commit();
  EXPECT_EQ(conn.execSQLScalar("SELECT string_agg(v::text, ',' ORDER BY v) FROM kv_tx").toString(), "2,4");
  // With no transaction open, commit is an error and not a silent no-op.
  EXPECT_THROW(conn.commit(), KvDbError);
}

TEST_F(KvConnectionTest, ErrorsCarrySqlStateConstraintAndCleanText) {
  // The child goes first, because its foreign key would block dropping the parent.
  exec("DROP TABLE IF EXISTS kv_child; DROP TABLE IF EXISTS kv_parent;"
       "CREATE TABLE kv_parent (id int PRIMARY KEY, name text CONSTRAINT kv_parent_name_uq UNIQUE);"
       "CREATE TABLE kv_child (id int, parent_id int CONSTRAINT kv_child_parent_fk REFERENCES kv_parent(id));"
       "INSERT INTO kv_parent VALUES (1, 'a')");
  try {
    // The id 2 is free and the name 'a' is taken, so the error must name the constraint on name
    // and not the primary key.
    conn.execSQL("INSERT INTO kv_parent VALUES (:id, :name)", {2, "a"});
    FAIL();
  } catch (const KvDbError& e) {
    EXPECT_EQ(e.sqlState(), "23505");
    EXPECT_TRUE(e.isUniqueViolation());
    EXPECT_EQ(e.constraint(), "kv_parent_name_uq");
    EXPECT_EQ(e.table(), "kv_parent");
    EXPECT_EQ(e.schema(), "public");
    EXPECT_TRUE(e.text().startsWith("duplicate key value violates unique constraint")) << e.text().toStdString();
    EXPECT_TRUE(e.detail().contains("already exists"));
  }
  try {
    conn.execSQL("INSERT INTO kv_child VALUES (1, :p)", {99});
    FAIL();
  } catch (const KvDbError& e) {
    EXPECT_EQ(e.sqlState(), "23503");
    EXPECT_TRUE(e.isForeignKeyViolation());
    EXPECT_EQ(e.constraint(), "kv_child_parent_fk");
  }
  try {
    exec("SELEC 1");
    FAIL();
  } catch (const KvDbError& e) {
    EXPECT_EQ(e.sqlState(), "42601");
    EXPECT_FALSE(e.text().contains("ERROR"));
    EXPECT_EQ(e.kind(), KvDbError::Kind::Server);
  }
  EXPECT_EQ(conn.execSQLScalar("SELECT 1").toInt(), 1);  // still usable
}

TEST_F(KvConnectionTest, CancelDialogModeAbortsOnTheUsersRequest) {
  KvScopedUi ui;
  QElapsedTimer t;
  t.start();
  // The return value stands for the user's request to cancel, here once 300 ms have passed.
  ui->onPump = [&t] { return t.elapsed() > 300; };
  KvCommand cmd(&conn, "SELECT pg_sleep(10)");
  cmd.setExecMode(amCancelDialog);
  try {
    cmd.open();
    FAIL() << "not cancelled";
  } catch (const KvDbError& e) {
    EXPECT_TRUE(e.isCancelled()) << e.text().toStdString();
    EXPECT_EQ(e.sqlState(), "57014");
  }
  // Well below the 10 seconds of the sleep, so the statement was stopped and did not simply
  // finish.
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_EQ(ui->begins, 1);
  EXPECT_EQ(ui->ends, 1);
  EXPECT_TRUE(ui->lastAbortable);
  EXPECT_EQ(conn.execSQLScalar("SELECT 5").toInt(), 5);

  // Without the cancel dialog the same request does not abort.
  KvCommand plain(&conn, "SELECT pg_sleep(0.3), 1");
  // The clock is already past 300 ms, so each pump still asks for cancellation. amNonBlocking
  // ignores that, and the statement finishes.
  plain.setExecMode(amNonBlocking);
  EXPECT_EQ(plain.open().value(0, 1).toInt(), 1);
  EXPECT_FALSE(ui->lastAbortable);
  EXPECT_GT(ui->pumps, 2);
}

TEST_F(KvConnectionTest, ASecondCommandOnABusyConnectionIsRefused) {
  KvScopedUi ui;
  QString refused;
  bool tried = false;
  // Runs inside the wait of cmd.open. tried limits the nested statement to the first pump, the
  // error is caught here so that it does not reach the outer wait, and false lets the outer
  // statement run on to its result.
  ui->onPump = [&] {
    if (!tried) {
      tried = true;  // what a timer firing during the wait would do
      try {
        conn.execSQLScalar("SELECT 2");
      } catch (const KvDbError& e) {
        refused = e.text();
        EXPECT_EQ(e.kind(), KvDbError::Kind::Usage);
      }
    }
    return false;
  };
  KvCommand cmd(&conn, "SELECT pg_sleep(0.2), 1");
  cmd.setExecMode(amNonBlocking);
  EXPECT_EQ(cmd.open().value(0, 1).toInt(), 1);
  EXPECT_TRUE(refused.contains("zajęte")) << refused.toStdString();

  // A layer working on the handle directly holds the same guard.
  {
    KvConnection::InUse held(conn);
    EXPECT_THROW(conn.execSQL("SELECT 1"), KvDbError);
    EXPECT_TRUE(conn.busy());
  }
  EXPECT_FALSE(conn.busy());

  // Another thread meets the same guard.
  std::thread worker([this] { conn.execSQL("SELECT pg_sleep(0.5)"); });
  // The worker's statement lasts 500 ms, so after 150 ms it should be in the middle of it. The
  // second statement is then refused and does not queue up behind the first.
  QThread::msleep(150);
  EXPECT_THROW(conn.execSQL("SELECT 1"), KvDbError);
  worker.join();
  EXPECT_EQ(conn.execSQLScalar("SELECT 3").toInt(), 3);
}

// A worker thread waits without the wait window even when it asks for the cancel dialog. The
// counters are read after join, when the worker can no longer change them.
TEST_F(KvConnectionTest, WaitsOffTheGuiThreadAreSilent) {
  KvScopedUi ui;
  std::thread worker([this] {
    KvCommand cmd(&conn, "SELECT pg_sleep(0.1), 1");
    cmd.setExecMode(amCancelDialog);
    EXPECT_EQ(cmd.open().value(0, 1).toInt(), 1);
  });
  worker.join();
  EXPECT_EQ(ui->begins, 0);
  EXPECT_EQ(ui->pumps, 0);
}

TEST_F(KvConnectionTest, ALostConnectionIsRestoredAndTheStatementRetried) {
  conn.restored = [this] { conn.execSQL("SET application_name = 'Kavrin'"); };  // hooks may run statements
  bool refusedDuringQuestion = false;
  // The connection stays marked as in use while this hook runs. A statement from here therefore
  // gets the usage error, and only the returned Retry starts the reconnect.
  conn.lost = [&](const KvDbError& e) {
    EXPECT_TRUE(e.isConnectionLost());
    // While the user is asked, a timer's statement must not touch the connection.
    try {
      conn.execSQL("SELECT 1");
    } catch (const KvDbError& busy) {
      refusedDuringQuestion = busy.kind() == KvDbError::Kind::Usage;
    }
    return KvRecoverAction::Retry;
  };
  const int before = conn.pid();
  terminate(before);
  // The caller sees just the answer, 41 + 1 = 42: the loss, the reconnect and the second attempt
  // happen inside this call.
  EXPECT_EQ(conn.execSQLScalar("SELECT 41 + :one", {1}).toInt(), 42);
  EXPECT_TRUE(refusedDuringQuestion);
  EXPECT_EQ(conn.lostCount, 1);
  EXPECT_EQ(conn.restoredCount, 1);
  EXPECT_NE(conn.pid(), before);
  EXPECT_TRUE(conn.connected());

  // Also while the wait window pumps, and with the default answer (one reconnect).
  conn.lost = {};
  {
    KvScopedUi ui;
    terminate(conn.pid());
    KvCommand cmd(&conn, "SELECT 6 * :seven");
    cmd.setExecMode(amCancelDialog);
    cmd.paramByName("seven").setAsInteger(7);
    EXPECT_EQ(cmd.executeScalar().toInt(), 42);
    // The counter adds up over the whole test, so 2 means one restore in this block.
    EXPECT_EQ(conn.restoredCount, 2);
  }

  // Inside a transaction the statement is not retried: the work before it is gone.
  conn.startTransaction();
  // Repeating only this statement in the new session would quietly lose what the transaction did
  // before. The session is restored, for the third time, but the depth falls to 0 and the caller
  // gets the error.
  terminate(conn.pid());
  try {
    conn.execSQL("SELECT 1");
    FAIL() << "retried inside a lost transaction";
  } catch (const KvDbError& e) {
    EXPECT_TRUE(e.isConnectionLost());
    EXPECT_TRUE(e.text().contains("transakcja"));
  }
  EXPECT_EQ(conn.transactionDepth(), 0);
  EXPECT_TRUE(conn.connected());
  EXPECT_EQ(conn.restoredCount, 3);

  // The hook may give up: the connection closes and the error reaches the caller.
  conn.lost = [](const KvDbError&) { return KvRecoverAction::Abort; };
  terminate(conn.pid());
  EXPECT_THROW(conn.execSQL("SELECT 1"), KvDbError);
  EXPECT_FALSE(conn.connected());
  EXPECT_EQ(conn.restoredCount, 3);
}

TEST_F(KvConnectionTest, DescribesParametersAndColumnsWithoutRunning) {
  exec("DROP TABLE IF EXISTS kv_desc; CREATE TABLE kv_desc (id serial PRIMARY KEY, "
       "name varchar(40) NOT NULL DEFAULT 'x', amount numeric(12,2), created timestamp(3))");
  KvCommand cmd(&conn, "SELECT id, name, amount, created, 1 + :p AS calc FROM kv_desc WHERE id = :id");
  // The server works out the types from the statement text: 1 + :p makes p an integer although no
  // type was set.
  const KvStatementInfo info = cmd.describe();
  ASSERT_EQ(info.paramTypes.size(), 2);
  EXPECT_EQ(info.paramFieldTypes[0], ftInteger);
  ASSERT_EQ(info.columns.size(), 5);
  const KvColumnInfo& id = info.columns[0];
  EXPECT_TRUE(id.inPrimaryKey);
  EXPECT_TRUE(id.autoIncrement);
  EXPECT_FALSE(id.nullable);
  EXPECT_EQ(id.originTable, "kv_desc");
  EXPECT_EQ(id.originSchema, "public");
  const KvColumnInfo& name = info.columns[1];
  EXPECT_EQ(name.size, 40);
  EXPECT_EQ(name.fieldType, ftWideString);
  EXPECT_FALSE(name.nullable);
  EXPECT_FALSE(name.inPrimaryKey);
  EXPECT_TRUE(name.defaultExpression.startsWith("'x'"));
  EXPECT_EQ(info.columns[2].precision, 12);
  EXPECT_EQ(info.columns[2].scale, 2);
  EXPECT_EQ(info.columns[2].typeName, "numeric(12,2)");
  EXPECT_EQ(info.columns[3].precision, 3);
  // An expression comes from no table, and the server gives no promise that it is not NULL, so it
  // counts as nullable.
  EXPECT_EQ(info.columns[4].originTable, "");
  EXPECT_TRUE(info.columns[4].nullable);
  EXPECT_EQ(conn.execSQLScalar("SELECT count(*) FROM kv_desc").toInt(), 0);
}

TEST(KvConnectionString, ReadsWithoutPasswordAndSets) {
  KV_REQUIRE_PG();
  KvConnection c;
  c.params() = kvTestDef();
  const QString text = c.connectionString();
  EXPECT_TRUE(text.contains("Database=kavrin_test"));
  EXPECT_FALSE(text.contains("Password"));
  KvConnection d;
  // A key given again replaces the earlier one, so vdq wins over the database already in text. The
  // password has to be added because the text read from c leaves it out.
  d.setConnectionString(text + ";Password=" + QString::fromStdString(kvTestPg().password) + ";Database=vdq");
  EXPECT_EQ(d.execSQLScalar("SELECT current_database()").toString(), "vdq");
  // The result is the row count of the last statement, the INSERT with its two rows. The {s ...}
  // escapes become string literals.
  EXPECT_EQ(d.execSQL("CREATE TEMP TABLE kv_s (v text); INSERT INTO kv_s VALUES ({s T}), ({s N})"), 2);
  EXPECT_EQ(d.execSQLScalar("SELECT string_agg(v, '') FROM kv_s").toString(), "TN");
  KvConnection odd;
  odd.setConnectionString("DriverID=Ora;Database=x");
  // An unknown driver is accepted in the text and reported only by open.
  EXPECT_THROW(odd.open(), KvDbError);
}

TEST_F(KvConnectionTest, ResultValuesByServerType) {
  const KvResult r = KvCommand(&conn,
                               "SELECT true, 2::int2, 3::int4, 9000000000::int8, 1.5::float4, 0.1::float8, "
                               "123.45::numeric(10,2), 'NaN'::numeric, date '2024-02-29', time '13:14:15.5', "
                               "timestamp '2024-01-02 03:04:05.678', timestamp 'infinity', '\\x00ff10'::bytea, "
                               "'żółw'::text, NULL::int, '6f9619ff-8b86-d011-b42d-00c04fc964ff'::uuid, "
                               "date '0044-03-15 BC', timestamp '0044-03-15 10:00 BC'")
                         .open();
  ASSERT_EQ(r.rowCount(), 1);
  EXPECT_EQ(r.value(0, 0), QVariant(true));
  EXPECT_EQ(r.value(0, 1), QVariant(2));
  EXPECT_EQ(r.value(0, 2), QVariant(3));
  EXPECT_EQ(r.value(0, 3), QVariant(qlonglong(9000000000)));
  EXPECT_EQ(r.value(0, 4), QVariant(1.5));
  EXPECT_EQ(r.value(0, 5), QVariant(0.1));
  ASSERT_TRUE(kvVarIsCurrency(r.value(0, 6)));
  // A currency counts ten-thousandths: 123.45 * 10000 = 1234500.
  EXPECT_EQ(r.value(0, 6).value<KvDecimal>().currencyRaw(), 1234500);
  EXPECT_EQ(r.text(0, 6), "123.45");
  EXPECT_TRUE(qIsNaN(r.value(0, 7).toDouble()));
  EXPECT_EQ(r.value(0, 8), QVariant(QDate(2024, 2, 29)));
  EXPECT_EQ(r.value(0, 9), QVariant(QTime(13, 14, 15, 500)));
  EXPECT_EQ(r.value(0, 10).toDateTime().date(), QDate(2024, 1, 2));
  EXPECT_EQ(r.value(0, 10).toDateTime().time(), QTime(3, 4, 5, 678));
  EXPECT_EQ(r.value(0, 10).toDateTime(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678)));  // the local instant
  EXPECT_EQ(r.value(0, 11), QVariant(QString("infinity")));  // no date can hold it
  // The length is given because the first byte is zero and would end a C string.
  EXPECT_EQ(r.value(0, 12), QVariant(QByteArray("\0\xff\x10", 3)));
  EXPECT_EQ(r.value(0, 13), QVariant(QString("żółw")));
  EXPECT_TRUE(kvIsNull(r.value(0, 14)));
  EXPECT_TRUE(r.isNull(0, 14));
  EXPECT_EQ(r.value(0, 15).toString(), "6f9619ff-8b86-d011-b42d-00c04fc964ff");
  EXPECT_EQ(r.value(0, 16), QVariant(QString("0044-03-15 BC")));  // not the year 44 after Christ
  EXPECT_EQ(r.value(0, 17), QVariant(QString("0044-03-15 10:00:00 BC")));
}

TEST_F(KvConnectionTest, NumericsKeepEveryDigitThereAndBack) {
  // Values a double cannot hold: more than 15 significant digits, and 0.1 + 0.2.
  exec("DROP TABLE IF EXISTS kv_num; CREATE TABLE kv_num (id int, v numeric)");
  // The first number has 29 digits, "100.50" ends in a zero that a double would not remember, and
  // "0.3" is compared on the server with 0.1 + 0.2, which is exact in numeric but not in binary
  // floating point.
  const char* texts[] = {"12345678901234567890.123456789", "0.3", "-0.0001", "100.50", "-2.75"};
  KvCommand ins(&conn, "INSERT INTO kv_num VALUES (:id, :v)");
  for (int i = 0; i < 5; ++i) {
    ins.paramByName("id").setAsInteger(i);
    ins.paramByName("v").setValue(QVariant::fromValue(*KvDecimal::fromString(texts[i])));
    EXPECT_EQ(ins.execute(), 1);
  }
  const KvResult r = KvCommand(&conn, "SELECT v, v = 0.1 + 0.2 FROM kv_num ORDER BY id").open();
  ASSERT_EQ(r.rowCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(r.value(i, 0).value<KvDecimal>().toString(), texts[i]);
  EXPECT_EQ(r.value(1, 1), QVariant(true));
  // A value read goes back as a parameter unchanged.
  KvCommand same(&conn, "SELECT count(*) FROM kv_num WHERE v = :v");
  same.paramByName("v").setValue(r.value(0, 0));
  EXPECT_EQ(same.open().value(0, 0), QVariant(qlonglong(1)));
  // The variant rules read it as a number and write its own digits.
  KvFormatSettings pl = kvFormatSettings();
  pl.decimalSeparator = QLatin1Char(',');
  EXPECT_EQ(kvVarToStr(r.value(3, 0), pl), "100,50");
  EXPECT_DOUBLE_EQ(kvVarToFloat(r.value(3, 0)), 100.5);
  // -2.75 is rounded to the nearest whole number, not cut to -2.
  EXPECT_EQ(kvVarToInt(r.value(4, 0)), -3);
  EXPECT_EQ(kvVarType(r.value(3, 0)), varDouble);
  EXPECT_DOUBLE_EQ(r.value(2, 0).toDouble(), -0.0001);
  // A column of a small enough precision and scale reads as a currency.
  // numeric(18,0) holds more than a Currency can: it stays an exact decimal.
  const KvResult c = KvCommand(&conn, "SELECT 0.1::numeric(18,4) + 0.2, 99999999999999.9999::numeric(18,4), "
                                      "1.23456::numeric(18,5), 1::numeric(19,4), "
                                      "999999999999999999::numeric(18,0)").open();
  EXPECT_EQ(c.value(0, 0).metaType(), QMetaType::fromType<KvDecimal>());
  EXPECT_FALSE(kvVarIsCurrency(c.value(0, 0))) << "an expression has no scale";
  ASSERT_TRUE(kvVarIsCurrency(c.value(0, 1)));
  EXPECT_EQ(c.value(0, 1).value<KvDecimal>().currencyRaw(), 999999999999999999LL);
  EXPECT_EQ(c.value(0, 2).value<KvDecimal>().toString(), "1.23456");
  EXPECT_EQ(c.value(0, 3).value<KvDecimal>().toString(), "1.0000");
  // A currency would need this number times 10000, about 1e22, while a signed 64-bit count ends
  // near 9.2e18.
  EXPECT_EQ(kvVarType(c.value(0, 4)), varDouble);
  EXPECT_EQ(c.value(0, 4).value<KvDecimal>().toString(), "999999999999999999");
  EXPECT_EQ(r.value(4, 0).toInt(), -3);
  EXPECT_EQ(r.value(3, 0).toLongLong(), 101);
}

TEST_F(KvConnectionTest, PreparedCommandsArePreparedOncePerSessionAndTypes) {
  exec("DROP TABLE IF EXISTS kv_prep; CREATE TABLE kv_prep (id int, v text)");
  KvCommand ins(&conn, "INSERT INTO kv_prep VALUES (:id, :v)");
  ins.setPrepared(true);
  for (int i = 1; i <= 5; ++i) {
    ins.paramByName("id").setAsInteger(i);
    ins.paramByName("v").setAsString(QString("v%1").arg(i));
    EXPECT_EQ(ins.execute(), 1);
  }
  // Five runs with the same parameter types share one prepared statement, whatever the values.
  EXPECT_EQ(conn.preparedCount(), 1);
  ins.paramByName("v").setDataType(ftInteger);  // other types: another prepared statement
  ins.paramByName("v").setAsInteger(6);
  // id still holds 5 from the loop, so this adds a second row with that id. The rows above 4 at
  // the end are therefore 5, 5, 7 and 8.
  EXPECT_EQ(ins.execute(), 1);
  EXPECT_EQ(conn.preparedCount(), 2);
  EXPECT_EQ(conn.execSQLScalar("SELECT count(*) FROM pg_prepared_statements").toInt(), 2);
  // A new server session prepares again.
  terminate(conn.pid());
  ins.paramByName("id").setAsInteger(7);
  EXPECT_EQ(ins.execute(), 1);
  // Statements prepared in the old session are gone with it, so the count starts again at 1.
  EXPECT_EQ(conn.preparedCount(), 1);
  // Removes the prepared statements on the server behind the command's back; its next run has to
  // succeed all the same.
  exec("DEALLOCATE ALL");
  ins.paramByName("id").setAsInteger(8);
  EXPECT_EQ(ins.execute(), 1);
  KvCommand sel(&conn, "SELECT string_agg(v, ',' ORDER BY id) FROM kv_prep WHERE id > :min");
  sel.setPrepared(true);
  sel.setExecMode(amNonBlocking);
  sel.paramByName("min").setAsInteger(4);
  EXPECT_EQ(sel.executeScalar().toString(), "v5,6,6,6");
}

// --- faults: what a lost connection may and may not do again ------------------

TEST_F(KvConnectionTest, AfterAReconnectOnlyReadingStatementsAreSentAgain) {
  exec("DROP TABLE IF EXISTS kv_retry; CREATE TABLE kv_retry (id serial PRIMARY KEY, v int)");
  conn.lost = [](const KvDbError&) { return KvRecoverAction::Retry; };
  // The connection breaks while a write runs: it is not repeated blindly, its
  // outcome is unknown and the error says so.
  auto breakSoon = [this] {
    // The pid is read here, on the test's thread, so the killing thread does not touch conn, which
    // is busy with the statement by then. The kill is also aimed at the old session alone, so a
    // statement repeated in the new one runs undisturbed.
    const int pid = conn.pid();
    return std::thread([pid] {
      QThread::msleep(300);
      terminate(pid);
    });
  };
  std::thread killer = breakSoon();
  try {
    // The empty list picks the form that runs a single command instead of a script. pg_sleep(3)
    // keeps the INSERT running when the kill arrives after 300 ms.
    conn.execSQL("INSERT INTO kv_retry (v) SELECT 1 FROM pg_sleep(3)", QVariantList{});
    // ADD_FAILURE lets the test go on to join. FAIL would return at once, and destroying a thread
    // that is still joinable ends the program.
    ADD_FAILURE() << "a write was sent again after the reconnect";
  } catch (const KvDbError& e) {
    EXPECT_TRUE(e.isConnectionLost());
    EXPECT_TRUE(e.text().contains("Nie wiadomo, czy zmiana została zapisana")) << e.text().toStdString();
  }
  killer.join();
  EXPECT_TRUE(conn.connected());
  EXPECT_EQ(conn.restoredCount, 1);
  EXPECT_EQ(conn.execSQLScalar("SELECT count(*) FROM kv_retry").toInt(), 0);
  // A SELECT calling a function of our own may have written: not sent again either.
  exec("CREATE OR REPLACE FUNCTION kv_retry_log() RETURNS int LANGUAGE plpgsql AS "
       "$$ BEGIN INSERT INTO kv_retry (v) VALUES (7); PERFORM pg_sleep(1); RETURN 1; END $$");
  // killer must have been joined before this assignment, otherwise it would end the program.
  killer = breakSoon();
  try {
    conn.execSQLScalar("SELECT kv_retry_log()");
    ADD_FAILURE() << "a SELECT calling a writing function was sent again after the reconnect";
  } catch (const KvDbError& e) {
    EXPECT_TRUE(e.text().contains("Nie wiadomo, czy zmiana została zapisana")) << e.text().toStdString();
  }
  killer.join();
  exec("DROP FUNCTION kv_retry_log()");
  EXPECT_EQ(conn.restoredCount, 2);
  EXPECT_EQ(conn.execSQLScalar("SELECT count(*) FROM kv_retry").toInt(), 0);
  // A read that breaks the same way is run again.
  killer = breakSoon();
  EXPECT_EQ(conn.execSQLScalar("SELECT count(*) FROM kv_retry, pg_sleep(1)").toInt(), 0);
  killer.join();
  EXPECT_EQ(conn.restoredCount, 3);
  // A write on a session the server had ended before was never sent: it runs after the reconnect.
  terminate(conn.pid());
  // One affected row here and one row in the table below show that the INSERT ran exactly once.
  EXPECT_EQ(conn.execSQL("INSERT INTO kv_retry (v) VALUES (:v)", {2}), 1);
  EXPECT_EQ(conn.execSQLScalar("SELECT count(*) FROM kv_retry").toInt(), 1);

  struct Case {
    const char* sql;
    bool readOnly;
  };
  // The answer leans towards false, because a wrong true would repeat a write. INTO, FOR UPDATE,
  // nextval and a DELETE inside WITH all turn a statement that looks like a read into false. A
  // name before a bracket counts as a call unless it is SQL syntax such as IN, EXISTS or a type in
  // CAST; unknown, quoted and schema-qualified functions give false, even pg_catalog.count.
  // Keywords and brackets inside string literals do not count.
  const Case cases[] = {
      {"SELECT 1", true},
      {"  /* c */ -- x\n select * from t where a = 'INSERT'", true},
      {"WITH a AS (SELECT 1) SELECT * FROM a", true},
      {"VALUES (1)", true},
      {"SHOW search_path", true},
      {"WITH a AS (DELETE FROM t RETURNING *) SELECT * FROM a", false},
      {"SELECT * INTO t2 FROM t", false},
      {"SELECT * FROM t FOR UPDATE", false},
      {"SELECT nextval('s')", false},
      {"SELECT 1; DELETE FROM t", false},
      {"INSERT INTO t VALUES (1)", false},
      {"update t set a = 1", false},
      {"FETCH FORWARD 5 FROM c", false},
      {"", false},
      // Functions: the server's reading ones only; any other may write.
      {"SELECT count(*), max(a), CAST(b AS numeric(10,2)) FROM t WHERE a IN (1, 2) AND EXISTS (SELECT 1)", true},
      {"SELECT lower(nazwa) FROM t WHERE date_trunc('day', d) = now()", true},
      {"SELECT zapisz_log(1)", false},
      {"SELECT * FROM t WHERE a = public.licz(2)", false},
      {"SELECT pg_catalog.count(*) FROM t", false},
      {"SELECT \"Zapisz\"(1)", false},
      {"SELECT x FROM moja_funkcja ()", false},
      {"SELECT pg_try_advisory_lock(1, 2)", false},
      {"SELECT 'f(1)' FROM t", true},
  };
  for (const Case& c : cases) EXPECT_EQ(KvConnection::isReadOnlyStatement(c.sql), c.readOnly) << c.sql;
}

// A connection lost while COMMIT runs: the new session asks the server what
// became of the transaction. Here the server ends the session at COMMIT (a
// deferred trigger), so it rolled back: the error is the loss, the
// end-of-transaction handlers hear "not committed", and nothing was written.
TEST_F(KvConnectionTest, ACommitWhoseConnectionIsLostAsksTheServerWhatHappened) {
  exec("DROP TABLE IF EXISTS kv_commit_lost; CREATE TABLE kv_commit_lost (v int)");
  // Ends its own session from inside the trigger. The sleep gives the signal time to take effect
  // before the function could return and let the COMMIT finish.
  exec("CREATE OR REPLACE FUNCTION kv_commit_lost_kill() RETURNS trigger LANGUAGE plpgsql AS "
       "$$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(1); RETURN NULL; END $$");
  // Initially deferred moves the trigger from the INSERT to the COMMIT, so the connection breaks
  // there and not earlier.
  exec("CREATE CONSTRAINT TRIGGER kv_commit_lost_t AFTER INSERT ON kv_commit_lost DEFERRABLE INITIALLY DEFERRED "
       "FOR EACH ROW EXECUTE FUNCTION kv_commit_lost_kill()");
  conn.lost = [](const KvDbError&) { return KvRecoverAction::Retry; };
  int ends = 0;
  // Starts as true, so the false checked below must come from the handler.
  bool committed = true;
  conn.startTransaction();
  conn.whenTransactionEnds([&](bool c) {
    ++ends;
    committed = c;
  });
  conn.execSQL("INSERT INTO kv_commit_lost VALUES (:v)", {1});
  try {
    conn.commit();
    ADD_FAILURE() << "the COMMIT did not fail";
  } catch (const KvDbError& e) {
    EXPECT_TRUE(e.isConnectionLost()) << e.text().toStdString();
  }
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(committed);
  EXPECT_EQ(conn.transactionDepth(), 0);
  EXPECT_EQ(conn.execSQLScalar("SELECT count(*) FROM kv_commit_lost").toInt(), 0);
  exec("DROP TABLE kv_commit_lost; DROP FUNCTION kv_commit_lost_kill()");
}

// A connection lost while a transaction waits for its COMMIT (the server
// ended the session while it was idle): the commit reports the loss and
// sends no COMMIT into the new session, where it would end no transaction and
// pass for a success while the rows went with the old session.
TEST_F(KvConnectionTest, ACommitAfterTheSessionEndedReportsTheLoss) {
  exec("DROP TABLE IF EXISTS kv_idle_lost; CREATE TABLE kv_idle_lost (v int)");
  conn.lost = [](const KvDbError&) { return KvRecoverAction::Retry; };
  bool committed = true;
  conn.startTransaction();
  conn.whenTransactionEnds([&](bool c) { committed = c; });
  conn.execSQL("INSERT INTO kv_idle_lost VALUES (:v)", {1});
  // The loss happens between two statements, so commit is the first call to meet it.
  terminate(conn.pid());
  try {
    conn.commit();
    ADD_FAILURE() << "the commit passed for a success";
  } catch (const KvDbError& e) {
    EXPECT_TRUE(e.isConnectionLost()) << e.text().toStdString();
    // Unlike a write cut off midway, the outcome is certain: no COMMIT was sent, so the server
    // rolled back.
    EXPECT_TRUE(e.text().contains("transakcja została wycofana")) << e.text().toStdString();
  }
  EXPECT_FALSE(committed);
  EXPECT_EQ(conn.transactionDepth(), 0);
  EXPECT_TRUE(conn.connected());
  EXPECT_EQ(conn.execSQLScalar("SELECT count(*) FROM kv_idle_lost").toInt(), 0);
  exec("DROP TABLE kv_idle_lost");
}

TEST_F(KvConnectionTest, RetriesOfAReconnectAreBounded) {
  // While the server refuses every connect, "Retry" is answered each time.
  int asked = 0;
  conn.lost = [&](const KvDbError&) {
    ++asked;
    return KvRecoverAction::Retry;
  };
  conn.restored = [] { ADD_FAILURE() << "restored without a server"; };
  // Connected before the revoke, because a new connection would be refused afterwards.
  KvConnection admin;
  admin.params() = kvTestDef();
  admin.open();
  // Takes the connect right away for one block. The destructor gives it back even if the block is
  // left by an exception, so later tests can connect again.
  struct Refuse {
    KvConnection& admin;
    explicit Refuse(KvConnection& a) : admin(a) {
      admin.execSQL("REVOKE CONNECT ON DATABASE kavrin_test FROM PUBLIC, CURRENT_USER");
    }
    ~Refuse() { admin.execSQL("GRANT CONNECT ON DATABASE kavrin_test TO PUBLIC, CURRENT_USER"); }
  };
  {
    Refuse refuse(admin);
    const int pid = conn.pid();
    // terminate is no help here: it opens a new connection, and the server refuses that now. So
    // the open admin session does the work.
    admin.execSQL("SELECT pg_terminate_backend(:p)", {pid});
    waitGone(admin, pid);
    try {
      conn.execSQLScalar("SELECT 1");
      ADD_FAILURE() << "no error";
    } catch (const KvDbError& e) {
      EXPECT_TRUE(e.isConnectionLost());
      EXPECT_TRUE(e.text().contains("Nie udało się odnowić połączenia")) << e.text().toStdString();
    }
  }
  // Retry is answered every time, so only the limit in the connection ends the attempts.
  EXPECT_EQ(asked, KvConnection::maxReconnectAttempts);
  EXPECT_FALSE(conn.connected());
  // The next statement reconnects and would run the hook, which reports a test failure when
  // called.
  conn.restored = {};
  EXPECT_EQ(conn.execSQLScalar("SELECT 5").toInt(), 5);
}

TEST_F(KvConnectionTest, AReconnectAfterAnAbortRunsTheRestoredHook) {
  conn.lost = [](const KvDbError&) { return KvRecoverAction::Abort; };
  const quint64 epoch = conn.sessionEpoch();
  terminate(conn.pid());
  EXPECT_THROW(conn.execSQL("SELECT 1"), KvDbError);
  EXPECT_FALSE(conn.connected());
  EXPECT_EQ(conn.restoredCount, 0);
  // The next statement connects again as a reconnect: the restored hook runs.
  EXPECT_EQ(conn.execSQLScalar("SELECT 2").toInt(), 2);
  EXPECT_EQ(conn.restoredCount, 1);
  EXPECT_GT(conn.sessionEpoch(), epoch);
  // A restored hook that fails leaves the connection closed with its error.
  terminate(conn.pid());
  conn.restored = [] { throw KvDbError(KvDbError::Kind::Connection, "Nie dodano sesji"); };
  // This statement meets the dead session and the Abort answer. The next one reconnects, runs the
  // failing hook and gets its error, so nothing runs in a session that was not set up.
  EXPECT_THROW(conn.execSQL("SELECT 1"), KvDbError);
  try {
    conn.execSQLScalar("SELECT 3");
    FAIL() << "used without its session set up";
  } catch (const KvDbError& e) {
    EXPECT_EQ(e.text(), "Nie dodano sesji");
  }
  EXPECT_FALSE(conn.connected());
  conn.restored = {};
  EXPECT_EQ(conn.execSQLScalar("SELECT 4").toInt(), 4);
  // An explicit close and open is a new start, not a reconnect.
  const int restored = conn.restoredCount;
  conn.close();
  conn.open();
  EXPECT_EQ(conn.restoredCount, restored);
}

TEST_F(KvConnectionTest, CommandsRunOneStatementOnlyAndScriptsSeveral) {
  exec("DROP TABLE IF EXISTS kv_one; CREATE TABLE kv_one (v int)");
  KvCommand stacked(&conn, "SELECT 1; DELETE FROM kv_one");
  EXPECT_THROW(stacked.open(), KvDbError);
  // The parameter list, though empty, picks the single-command form; without it the same text runs
  // as a script below.
  EXPECT_THROW(conn.execSQL("INSERT INTO kv_one VALUES (1); INSERT INTO kv_one VALUES (2)", QVariantList{}),
               KvDbError);
  EXPECT_EQ(conn.execSQLScalar("SELECT count(*) FROM kv_one").toInt(), 0);
  // The script form is the one way to run several.
  EXPECT_EQ(conn.execSQL("INSERT INTO kv_one VALUES (1); INSERT INTO kv_one VALUES (2)"), 1);
  // Both rows are there although the script reported 1: it returns the count of its last
  // statement, not the sum.
  EXPECT_EQ(conn.execSQLScalar("SELECT count(*) FROM kv_one").toInt(), 2);
}

TEST_F(KvConnectionTest, WorkWaitsForTheOutermostTransactionsEnd) {
  // ends grows to five entries: true at once outside a transaction, true for the outer commit,
  // then false for the rollback, the refused COMMIT and the lost connection. The inner commit adds
  // none, because the outer transaction could still undo its work.
  std::vector<bool> ends;
  auto note = [&ends](bool ok) { ends.push_back(ok); };
  conn.whenTransactionEnds(note);  // outside a transaction: at once
  conn.startTransaction();
  conn.startTransaction();
  conn.whenTransactionEnds(note);
  conn.commit();  // a savepoint only
  EXPECT_EQ(ends, std::vector<bool>({true}));
  conn.commit();
  EXPECT_EQ(ends, std::vector<bool>({true, true}));
  conn.startTransaction();
  conn.whenTransactionEnds(note);
  conn.rollback();
  EXPECT_EQ(ends.back(), false);
  // A COMMIT the server refuses (a deferred check) ends it as not committed.
  exec("DROP TABLE IF EXISTS kv_def; CREATE TABLE kv_def (id int PRIMARY KEY, p int REFERENCES kv_def (id) "
       "DEFERRABLE INITIALLY DEFERRED)");
  conn.startTransaction();
  // No row 99 exists, but the check is deferred, so the INSERT passes and the COMMIT fails.
  conn.execSQL("INSERT INTO kv_def VALUES (1, 99)", QVariantList{});
  conn.whenTransactionEnds(note);
  EXPECT_THROW(conn.commit(), KvDbError);
  EXPECT_EQ(ends.size(), 4u);
  EXPECT_EQ(ends.back(), false);
  // A lost connection ends it too.
  conn.lost = [](const KvDbError&) { return KvRecoverAction::Retry; };
  conn.startTransaction();
  conn.whenTransactionEnds(note);
  terminate(conn.pid());
  EXPECT_THROW(conn.execSQL("SELECT 1"), KvDbError);
  EXPECT_EQ(ends.size(), 5u);
  EXPECT_EQ(ends.back(), false);
}

TEST(KvConnectionString, APasswordInsideTheAdvancedOptionsIsNotShown) {
  KvConnection c;
  c.setConnectionString("Server=h;PGAdvanced=sslmode=require");
  // Replaces the options given in the string above. Both password entries have to disappear while
  // their neighbours stay, so dropping the whole value would not do, and neither would looking for
  // a single key.
  c.params().setValue("PGAdvanced", "sslmode=require;password=Tajne1;connect_timeout=5;sslpassword=Tajne2");
  const QString text = c.connectionString();
  EXPECT_FALSE(text.contains("Tajne1")) << text.toStdString();
  EXPECT_FALSE(text.contains("Tajne2")) << text.toStdString();
  EXPECT_TRUE(text.contains("sslmode=require"));
  EXPECT_TRUE(text.contains("connect_timeout=5"));
}
