// Query datasets against the real server: values of every kind, exact
// numerics, fetch options (all, on demand in batches, manual, exact max,
// RecsMax), record-count modes, parameters, Refresh and RefreshRecord.

#include "support/KvTestConnectionDef.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionDef.h"
#include "platform/db/dataset/KvAggregate.h"
#include "platform/base/KvDecimal.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "support/KvTestPg.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

namespace {

// Runs one query dataset against a live PostgreSQL server and checks which rows it holds, when it
// fetches them and what their values are. SetUp opens the connection and ties the dataset to it,
// so each test starts with a closed dataset of its own. A test then sets the fetch options and the
// statement, fills in parameters and opens; rows arrive at once or in batches, as the mode and the
// navigation ask for them. Statements run directly on the same connection change tables behind the
// dataset's back or look at the cursors of its session.
class KvQueryDataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    KvConnectionDef d = kvTestConnectionDef(QStringLiteral("KVDSTEST"), QStringLiteral("kavrin_test"));
    conn.params() = d;
    conn.open();
    ds.setConnection(&conn);
  }
  // Declared ahead of ds so that the dataset, which is given its address, is destroyed while the
  // connection still exists.
  KvConnection conn;
  KvQueryDataSet ds;
};

}  // namespace

TEST_F(KvQueryDataSetTest, ValuesOfEveryKindAndExactNumerics) {
  ds.fetchOptions().mode = fmAll;
  // The sum in n is computed by the server as numeric, so it is exactly 0.3. The doubled backslash
  // is C++ escaping: the server sees \x000102, the hex form of three bytes, the first of them
  // zero.
  ds.setSQL(
      "SELECT 0.1::numeric + 0.2 AS n, 12345678901234567890.123456789::numeric AS big, 42 AS i, "
      "9000000000::bigint AS l, 'zażółć'::text AS t, 'ab'::varchar(10) AS v, true AS b, 2.5::float8 AS f, "
      "DATE '2024-02-29' AS d, TIMESTAMP '2024-02-29 13:05:06.789' AS ts, TIME '07:08:09' AS tm, "
      "'\\x000102'::bytea AS by, NULL::int AS nul, 12.50::numeric(10,2) AS money2");
  ds.open();
  ASSERT_EQ(ds.recordCount(), 1);
  EXPECT_EQ(ds.fieldByName("n")->asBCD().toString(), QStringLiteral("0.3"));
  EXPECT_EQ(ds.fieldByName("n")->dataType(), ftFMTBcd);
  EXPECT_EQ(ds.fieldByName("big")->asBCD().toString(), QStringLiteral("12345678901234567890.123456789"));
  EXPECT_EQ(ds.fieldByName("i")->asInteger(), 42);
  // Nine billion does not fit into 32 bits, so the value has to travel as a 64-bit integer.
  EXPECT_EQ(ds.fieldByName("l")->asLargeInt(), 9000000000LL);
  EXPECT_EQ(ds.fieldByName("t")->asString(), QStringLiteral("zażółć"));
  // For a varchar the size is the declared length, not that of the two-letter value; for the
  // numeric below it is the number of decimal places.
  EXPECT_EQ(ds.fieldByName("v")->size(), 10);
  EXPECT_TRUE(ds.fieldByName("b")->asBoolean());
  EXPECT_DOUBLE_EQ(ds.fieldByName("f")->asFloat(), 2.5);
  EXPECT_EQ(ds.fieldByName("d")->value(), QVariant(QDate(2024, 2, 29)));
  EXPECT_EQ(ds.fieldByName("ts")->asQDateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 5, 6, 789)));
  EXPECT_EQ(ds.fieldByName("tm")->value(), QVariant(QTime(7, 8, 9)));
  EXPECT_EQ(ds.fieldByName("by")->asBytes(), QByteArray("\x00\x01\x02", 3));
  EXPECT_TRUE(ds.fieldByName("nul")->isNull());
  EXPECT_EQ(ds.fieldByName("money2")->asBCD().toString(), QStringLiteral("12.50"));
  EXPECT_EQ(ds.fieldByName("money2")->size(), 2) << "the scale of a numeric";
  EXPECT_EQ(ds.fieldByName("money2")->precision(), 10);
}

TEST_F(KvQueryDataSetTest, FetchOnDemandInBatches) {
  ds.fetchOptions().mode = fmOnDemand;
  ds.fetchOptions().rowsetSize = 100;
  ds.setSQL("SELECT g AS id, 'r' || g AS name FROM generate_series(1, 1000) g ORDER BY g");
  ds.open();
  // Opening already reads the first batch, so there is a current record without a further call.
  EXPECT_EQ(ds.fetchedCount(), 100);
  EXPECT_FALSE(ds.sourceEof());
  EXPECT_EQ(ds.recordCount(), 100) << "cmVisible counts what the cursor shows";
  // From record 1 the move ends on record 150. That lies beyond the 100 rows held, so one more
  // batch is read and 200 are held.
  ds.moveBy(149);
  EXPECT_EQ(ds.fieldByName("id")->asInteger(), 150);
  EXPECT_EQ(ds.fetchedCount(), 200);
  // The mode is looked at on each call of recordCount, so it can be switched while the dataset is
  // open. Asking for the total leaves the rows held as they are: the fetched count below is still
  // 200.
  ds.fetchOptions().recordCountMode = cmTotal;
  EXPECT_EQ(ds.recordCount(), 1000) << "the server's count while rows are still to come";
  ds.fetchOptions().recordCountMode = cmFetched;
  EXPECT_EQ(ds.recordCount(), 200);
  ds.last();
  EXPECT_EQ(ds.fieldByName("id")->asInteger(), 1000);
  EXPECT_TRUE(ds.sourceEof());
  // Counts the rows on a walk from the first record, which would show a batch lost or added twice.
  int n = 0;
  for (ds.first(); !ds.eof(); ds.next()) ++n;
  EXPECT_EQ(n, 1000);
  // Locate reads on until it finds; a check-only LocateEx without fetching stays within the rows held.
  ds.close();
  ds.open();
  EXPECT_TRUE(ds.locate("name", "R777", loCaseInsensitive));
  EXPECT_EQ(ds.recNo(), 777);
  // Row 777 lies in the eighth batch, yet all 1000 rows are held afterwards, not 800: the search
  // brought in the whole result.
  EXPECT_EQ(ds.fetchedCount(), 1000);
  ds.close();
  ds.open();
  // Starts at 0 so that the -1 checked below must have been written by locateEx as its sign for
  // "not found".
  int index = 0;
  EXPECT_FALSE(ds.locateEx("id", 777, lxoNoFetchAll | lxoCheckOnly, &index));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(ds.fetchedCount(), 100);
  ds.offline();
  // pg_cursors lists the cursors of the asking session only, so the question has to go through
  // conn, the dataset's own connection. The condition on the name leaves out unnamed portals, such
  // as one the counting statement itself may use.
  EXPECT_EQ(conn.execSQLScalar("SELECT count(*) FROM pg_cursors WHERE name <> ''").toInt(), 0);
  // While offline, moving to the end stops at the last row held instead of asking for the other
  // 900.
  ds.last();
  EXPECT_EQ(ds.recordCount(), 100) << "offline keeps the rows read";
  ds.close();
  // The server cursor is gone with the close.
  EXPECT_EQ(conn.execSQLScalar("SELECT count(*) FROM pg_cursors WHERE name <> ''").toInt(), 0);
}

// Rows fetched on demand into a sorted view are merged into their places,
// and the cursor stays on its row.
TEST_F(KvQueryDataSetTest, FetchOnDemandKeepsTheSortOrder) {
  ds.fetchOptions().mode = fmOnDemand;
  ds.fetchOptions().rowsetSize = 50;
  // The formula scatters k over 0 to 100, so rows of later batches belong between rows already
  // shown. With 500 rows each k occurs four or five times, which brings the second sort field into
  // play.
  ds.setSQL("SELECT g AS id, (g * 37) % 101 AS k FROM generate_series(1, 500) g ORDER BY g");
  ds.open();
  // Sorts by k descending, and by id ascending among rows of equal k.
  ds.setIndexFieldNames("k:D;id");
  // Row 20 is within the first batch of 50, so it is found without fetching and the other 450 rows
  // are still to be merged in.
  ds.locateEx("id", 20, lxoNoFetchAll);
  ASSERT_EQ(ds.fieldByName("id")->asInteger(), 20);
  ds.last();  // fetches the rest
  ds.first();
  EXPECT_EQ(ds.recordCount(), 500);
  // The start value 1000 is above the largest possible k, 100, so the first row passes the order
  // check.
  int prevK = 1000, prevId = 0, n = 0;
  for (; !ds.eof(); ds.next(), ++n) {
    const int k = ds.fieldByName("k")->asInteger(), id = ds.fieldByName("id")->asInteger();
    ASSERT_TRUE(k < prevK || (k == prevK && id > prevId)) << "row " << n;
    prevK = k;
    prevId = id;
  }
  EXPECT_EQ(n, 500);
  ds.close();
  ds.open();
  ds.setIndexFieldNames("k");
  ds.locateEx("id", 30, lxoNoFetchAll);
  // Brings in rows 51 to 100. Those with a smaller k go in ahead of the current row and shift its
  // position, but the cursor must stay on id 30.
  ds.fetchNext();
  EXPECT_EQ(ds.fieldByName("id")->asInteger(), 30);
  EXPECT_EQ(ds.fetchedCount(), 100);
}

TEST_F(KvQueryDataSetTest, ManualFetchExactMaxAndRecsMax) {
  ds.fetchOptions().mode = fmManual;
  ds.fetchOptions().rowsetSize = 10;
  ds.setSQL("SELECT g AS id FROM generate_series(1, 25) g ORDER BY g");
  ds.open();
  ds.last();
  EXPECT_EQ(ds.fieldByName("id")->asInteger(), 10) << "manual: navigation fetches nothing";
  EXPECT_EQ(ds.fetchNext(), 10);
  EXPECT_EQ(ds.recordCount(), 20);
  // Two batches of 10 are held by now, so this reads the remaining 5.
  ds.fetchAll();
  EXPECT_EQ(ds.recordCount(), 25);
  ds.close();

  ds.fetchOptions().mode = fmExactRecsMax;
  // The result has 25 rows. In this mode one row above the limit makes open fail and leaves the
  // dataset closed, so the limit can be raised and open called again with no close between; a
  // limit of exactly 25 passes.
  ds.fetchOptions().recsMax = 24;
  EXPECT_THROW(ds.open(), EKvDatabaseError);
  EXPECT_FALSE(ds.active());
  ds.fetchOptions().recsMax = 25;
  ds.open();
  EXPECT_EQ(ds.recordCount(), 25);
  ds.close();

  ds.fetchOptions().mode = fmOnDemand;
  // On demand the same limit cuts the result short without an error: the first batch brings 10
  // rows, the second only 5 more. The total count respects the limit too and gives 15, not 25.
  ds.fetchOptions().recsMax = 15;
  ds.open();
  ds.last();
  EXPECT_EQ(ds.recordCount(), 15);
  ds.fetchOptions().recordCountMode = cmTotal;
  EXPECT_EQ(ds.recordCount(), 15);
}

TEST_F(KvQueryDataSetTest, ParametersAndCountOverTheExpandedStatement) {
  ds.fetchOptions().mode = fmOnDemand;
  ds.fetchOptions().rowsetSize = 5;
  // The lower bound is excluded and the upper one included, so 10 and 50 select the ids 11 to 50,
  // which are 40 rows.
  ds.setSQL("SELECT g AS id FROM generate_series(1, 100) g WHERE g > :LOW AND g <= :HIGH ORDER BY g");
  ds.paramByName("LOW").setAsInteger(10);
  ds.paramByName("HIGH").setAsInteger(50);
  ds.open();
  EXPECT_EQ(ds.fieldByName("id")->asInteger(), 11);
  // The server counts with the same parameter values, before the remaining rows have been fetched.
  EXPECT_EQ(ds.serverRecordCount(), 40);
  ds.fetchAll();
  EXPECT_EQ(ds.recordCount(), 40);
  // A parameter value that tries to change the statement stays a value.
  ds.close();
  // The single colon starts a parameter and the double colon is a PostgreSQL cast; the scan for
  // parameters has to tell them apart.
  ds.setSQL("SELECT :NAME::text AS t");
  ds.paramByName("NAME").setAsString("x'); DROP TABLE nothing; --");
  ds.open();
  EXPECT_EQ(ds.fieldByName("t")->asString(), QStringLiteral("x'); DROP TABLE nothing; --"));
}

TEST_F(KvQueryDataSetTest, RefreshAndRefreshRecord) {
  conn.execSQL("DROP TABLE IF EXISTS kv_ds_refresh");
  conn.execSQL("CREATE TABLE kv_ds_refresh (id int PRIMARY KEY, name text, amount numeric(12,2))");
  conn.execSQL("INSERT INTO kv_ds_refresh SELECT g, 'n' || g, g * 1.5 FROM generate_series(1, 30) g");
  ds.fetchOptions().mode = fmOnDemand;
  ds.fetchOptions().rowsetSize = 10;
  ds.setSQL("SELECT id, name, amount FROM kv_ds_refresh ORDER BY id");
  ds.open();
  ds.locate("id", 7);
  conn.execSQL("UPDATE kv_ds_refresh SET name = 'changed', amount = 0.1 WHERE id = 7");
  // The dataset shows the row as it was read until it is told to refresh, whatever the table holds
  // by now.
  EXPECT_EQ(ds.fieldByName("name")->asString(), QStringLiteral("n7"));
  EXPECT_TRUE(ds.refreshRecord());
  EXPECT_EQ(ds.fieldByName("name")->asString(), QStringLiteral("changed"));
  // The 0.1 written by the update comes back with the two places of the column type.
  EXPECT_EQ(ds.fieldByName("amount")->asBCD().toString(), QStringLiteral("0.10"));
  EXPECT_TRUE(ds.fieldByName("id")->isKey()) << "the key was asked of the server";

  conn.execSQL("DELETE FROM kv_ds_refresh WHERE id = 7");
  const int before = ds.recordCount();
  EXPECT_FALSE(ds.refreshRecord());
  EXPECT_EQ(ds.recordCount(), before - 1) << "a row gone from the server leaves the dataset";

  // A row the filter no longer admits leaves the view; the next row takes its place.
  ds.setFilter("name <> 'gone'");
  ds.setFiltered(true);
  ASSERT_TRUE(ds.locate("id", 8));
  conn.execSQL("UPDATE kv_ds_refresh SET name = 'gone' WHERE id = 8");
  // The result is true because the row still exists on the server, although the filter then drops
  // it from the view. False is for a row that is gone, as with id 7 above.
  EXPECT_TRUE(ds.refreshRecord());
  EXPECT_EQ(ds.fieldByName("id")->asInteger(), 9);
  // Locate searches the filtered view, so the hidden row is not found even though the dataset
  // still has it.
  EXPECT_FALSE(ds.locate("id", 8));
  ds.setFiltered(false);

  // A row the dataset has not read: by its key, added and gone to.
  conn.execSQL("INSERT INTO kv_ds_refresh VALUES (1000, 'late', 5)");
  // Everything is fetched before counting, so the one row more below can come only from
  // refreshUnknownRecord. Row 1000 is not among the fetched rows, because a PostgreSQL cursor does
  // not see rows inserted after it was opened.
  ds.fetchAll();
  const int held = ds.recordCount();
  EXPECT_TRUE(ds.refreshUnknownRecord(1000));
  EXPECT_EQ(ds.recordCount(), held + 1);
  EXPECT_EQ(ds.fieldByName("name")->asString(), QStringLiteral("late"));
  // A key the server does not know gives false and leaves the number of rows unchanged.
  EXPECT_FALSE(ds.refreshUnknownRecord(2000));
  EXPECT_EQ(ds.recordCount(), held + 1);

  ds.locate("id", 9);
  // The new row sorts ahead of the others and shifts their positions, so a refresh that returned
  // to the same record number would land on a different id.
  conn.execSQL("INSERT INTO kv_ds_refresh VALUES (0, 'first', 0)");
  ds.refresh();
  EXPECT_EQ(ds.fieldByName("id")->asInteger(), 9) << "refresh stays on the same key";
  ds.first();
  EXPECT_EQ(ds.fieldByName("id")->asInteger(), 0);
  ds.close();
  conn.execSQL("DROP TABLE kv_ds_refresh");
}

TEST_F(KvQueryDataSetTest, ErrorsOfTheStatementReachTheCaller) {
  ds.setSQL("SELECT * FROM no_such_table_here");
  EXPECT_THROW(ds.open(), EKvError);
  EXPECT_FALSE(ds.active());
  // The failure is repeated with fmAll set. The valid statement that follows shows that a failed
  // open does not keep the same dataset from being opened again.
  ds.fetchOptions().mode = fmAll;
  EXPECT_THROW(ds.open(), EKvError);
  ds.setSQL("SELECT 1 AS a");
  ds.open();
  EXPECT_EQ(ds.fieldByName("a")->asInteger(), 1);
}

TEST_F(KvQueryDataSetTest, FilterAndAggregatesFollowNewFieldsAfterReopen) {
  ds.fetchOptions().mode = fmAll;
  ds.setSQL("SELECT g AS a, g * 10 AS b FROM generate_series(1, 5) g");
  // Filter and aggregate are set up before the first open, when the fields do not exist yet. Of
  // the values 10 to 50 in b the filter admits 30, 40 and 50, whose sum is 120.
  ds.setFilter("b >= 30");
  ds.setFiltered(true);
  ds.setAggregatesActive(true);
  ds.addAggregate("sumB", "SUM(b)")->setActive(true);
  ds.open();
  EXPECT_EQ(ds.recordCount(), 3);
  EXPECT_EQ(ds.findAggregate("sumB")->value().toInt(), 120);
  ds.close();
  // The columns change places. A filter or aggregate still bound to the old position would read a,
  // whose values are 1 to 5, and admit no row.
  ds.setSQL("SELECT g * 10 AS b, g AS a FROM generate_series(1, 5) g");
  ds.open();
  EXPECT_EQ(ds.recordCount(), 3);
  EXPECT_EQ(ds.findAggregate("sumB")->value().toInt(), 120);
}

TEST_F(KvQueryDataSetTest, StatementsThatAreNoQueryAreReadAtOnce) {
  conn.execSQL("DROP TABLE IF EXISTS kv_ds_returning");
  conn.execSQL("CREATE TABLE kv_ds_returning (id serial PRIMARY KEY, name text)");
  ds.fetchOptions().mode = fmOnDemand;
  // With batches of one row, two rows right after open prove that the statement was not read in
  // batches. PostgreSQL declares cursors for queries, not for an INSERT with RETURNING.
  ds.fetchOptions().rowsetSize = 1;
  ds.setSQL("INSERT INTO kv_ds_returning (name) VALUES ('a'), ('b') RETURNING id, name");
  ds.open();
  EXPECT_EQ(ds.recordCount(), 2);
  EXPECT_TRUE(ds.sourceEof());
  ds.close();
  // The leading comment and the parenthesis must not hide that this is a query. Only one of the
  // two rows is held after open, which is the first batch.
  ds.setSQL("/* comment */ ( SELECT name FROM kv_ds_returning ORDER BY id )");
  ds.open();
  EXPECT_EQ(ds.recordCount(), 1) << "a query still goes through the cursor";
  ds.close();
  conn.execSQL("DROP TABLE kv_ds_returning");
}

TEST_F(KvQueryDataSetTest, AServerCursorLostWithTheConnectionIsOpenedAgainAtItsPlace) {
  ds.fetchOptions().mode = fmOnDemand;
  ds.fetchOptions().rowsetSize = 10;
  // The order matters for picking up again: the new cursor continues after a number of rows, and
  // those are the same 10 rows only if the order is fixed.
  ds.setSQL("SELECT g AS n FROM generate_series(1, 35) g ORDER BY g");
  ds.open();
  EXPECT_EQ(ds.fetchedCount(), 10);
  ds.setRecNo(5);
  {
    // The server ends the session: the cursor goes with it.
    KvConnection killer;
    // A separate session is needed because it has to outlive the one it ends. It is not opened
    // explicitly; its first statement connects.
    killer.params() = conn.params();
    const int pid = conn.pid();
    EXPECT_TRUE(killer.execSQLScalar("SELECT pg_terminate_backend(:p)", {pid}).toBool());
    // pg_terminate_backend only sends a signal, so this waits until the process has left
    // pg_stat_activity, for about two seconds at most (100 times 20 ms).
    for (int i = 0; i < 100 && killer.execSQLScalar("SELECT count(*) FROM pg_stat_activity WHERE pid = :p", {pid}).toInt(); ++i)
      QThread::msleep(20);
  }
  // The current row is among those already held, so reading it needs no server.
  EXPECT_EQ(ds.fieldByName("n")->asInteger(), 5);
  ds.last();  // fetches the rest through a cursor opened again past the 10 rows read
  EXPECT_EQ(ds.fetchedCount(), 35);
  EXPECT_EQ(ds.recordCount(), 35);
  int expected = 1;
  // Counting along from 1 shows that no row is missing or repeated where the two cursors meet,
  // between rows 10 and 11.
  for (ds.first(); !ds.eof(); ds.next()) EXPECT_EQ(ds.fieldByName("n")->asInteger(), expected++);
  EXPECT_EQ(expected, 36);
}

// Decimals of four places, of thirty digits and with trailing zeros keep every
// digit from the server through the field, a filter expression, an aggregate
// and a parameter back to the server.
TEST_F(KvQueryDataSetTest, DecimalsKeepEveryDigitThroughExpressionsAndParameters) {
  ds.fetchOptions().mode = fmAll;
  ds.setSQL(
      "SELECT 1 AS id, 12.5000::numeric(20,4) AS four, 123456789012345678901234.567890::numeric(30,6) AS thirty, "
      "1.10::numeric(12,2) AS trailing");
  ds.open();
  const struct {
    const char* field;
    const char* text;
  } fields[] = {{"four", "12.5000"}, {"thirty", "123456789012345678901234.567890"}, {"trailing", "1.10"}};
  for (const auto& f : fields) {
    SCOPED_TRACE(f.field);
    EXPECT_EQ(ds.fieldByName(f.field)->asBCD().toString(), QString::fromLatin1(f.text));
  }

  // The filter compares exactly: one unit in the last of thirty digits differs.
  const struct {
    const char* filter;
    // The statement returns a single row, so 1 means the filter admits it and 0 that it does not.
    int rows;
  } filters[] = {{"thirty = 123456789012345678901234.56789", 1},
                 {"thirty = 123456789012345678901234.567891", 0},
                 {"thirty - 123456789012345678901234 = 0.56789", 1},
                 {"four * 2 = 25", 1},
                 {"trailing = 1.1", 1}};
  for (const auto& f : filters) {
    SCOPED_TRACE(f.filter);
    ds.setFilter(QString::fromLatin1(f.filter));
    ds.setFiltered(true);
    EXPECT_EQ(ds.recordCount(), f.rows);
    // Switched off after each pass, so the aggregate below also sees the row, whichever filter
    // came last.
    ds.setFiltered(false);
  }
  ds.setAggregatesActive(true);
  // Added while the dataset is open, so it has to be computed from the rows already held, without
  // another open.
  ds.addAggregate("total", "SUM(thirty)")->setActive(true);
  // The sum is an exact decimal (shown with the settings' decimal separator).
  const QVariant total = ds.findAggregate("total")->value();
  // Asserted before the conversion below, since value() gives a default-constructed KvDecimal when
  // the variant holds something it cannot convert. The sum drops the trailing zero that the field
  // itself keeps.
  ASSERT_EQ(total.metaType(), QMetaType::fromType<KvDecimal>());
  EXPECT_EQ(total.value<KvDecimal>().toString(), QStringLiteral("123456789012345678901234.56789"));
  // The text follows the settings' decimal separator; turning a comma into a dot lets one expected
  // text serve for either.
  EXPECT_EQ(kvVarToStr(total).replace(QLatin1Char(','), QLatin1Char('.')), QStringLiteral("123456789012345678901234.56789"));

  // Each value as a variant, sent back as a parameter: the server reads the same number and scale.
  QVariantList values;
  // The order of the fields table fixes the indexes used below: 0 is four, 1 is thirty and 2 is
  // trailing.
  for (const auto& f : fields) values << ds.fieldByName(f.field)->value();
  KvQueryDataSet back;
  back.setConnection(&conn);
  back.fetchOptions().mode = fmAll;
  // The casts to text return what the server received, digit by digit. B stands in the statement
  // twice but is one parameter and is set once.
  back.setSQL("SELECT :A::text AS a, :B::text AS b, :C::text AS c, "
              ":B::numeric = 123456789012345678901234.567890 AS same");
  back.paramByName("A").setValue(values[0]);
  back.paramByName("B").setValue(values[1]);
  back.paramByName("C").setValue(values[2]);
  back.open();
  EXPECT_TRUE(back.fieldByName("same")->asBoolean());
  EXPECT_EQ(back.fieldByName("b")->asString(), QStringLiteral("123456789012345678901234.567890"));
  // numeric(12,2) reads as a four-place currency: the value is the same number.
  EXPECT_EQ(KvDecimal::fromString(back.fieldByName("c")->asString())->rounded(2).toString(), QStringLiteral("1.10"));
  // Rounding to four places brings the text to a fixed scale, so the check depends on the number
  // and not on how many trailing zeros were sent.
  EXPECT_EQ(KvDecimal::fromString(back.fieldByName("a")->asString())->rounded(4).toString(), QStringLiteral("12.5000"));
}
