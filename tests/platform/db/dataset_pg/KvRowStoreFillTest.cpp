// The column-wise fill of the row store from the server's results: every
// value kind read in the text and in the binary format gives the same exact
// value (decimals with every digit, dates and times to the millisecond,
// Null for what a column cannot hold); and a dataset reads the same rows
// fetched at once or on demand (later batches binary), blocking or waiting.

#include "support/KvTestConnectionDef.h"
#include "support/KvTestPg.h"
#include "platform/base/KvDecimal.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvColumnInfo.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/db/dataset/KvRowStore.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QtCore/QDateTime>
#include <QtCore/QStringDecoder>

#include <memory>

namespace {

// A value as a test compares it: its kind's exact text, "NULL" for Null.
QString shown(const QVariant& v) {
  if (kvIsEmptyOrNull(v)) return QStringLiteral("NULL");
  if (v.metaType() == QMetaType::fromType<KvDecimal>()) return v.value<KvDecimal>().toString();
  switch (v.metaType().id()) {
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QByteArray: return QString::fromLatin1(v.toByteArray().toHex());
    default: return v.toString();
  }
}

struct PgResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};

class KvRowStoreFillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    conn.params() = kvTestConnectionDef(QStringLiteral("KVFILLTEST"), QStringLiteral("kavrin_test"));
    conn.open();
  }
  // `sql` run in one format and its first column read into a new store.
  QStringList readColumn(const QByteArray& sql, int format) {
    std::unique_ptr<PGresult, PgResultDeleter> r(
        PQexecParams(conn.handle(), sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, format));
    EXPECT_EQ(PQresultStatus(r.get()), PGRES_TUPLES_OK) << PQresultErrorMessage(r.get());
    const unsigned type = PQftype(r.get(), 0);
    KvRowStore store;
    const int col = store.addColumn(kvStoreKindOf(KvPgTypes::fieldTypeOf(type)));
    if (format == 1 && !KvRowStore::readsBinary(store.kind(col), type)) return {QStringLiteral("text only")};
    const int rows = PQntuples(r.get());
    // In two pieces, as a dataset fills slices of its rows.
    const int first = store.appendRows(rows), half = rows / 2;
    store.fillColumn(col, first, r.get(), 0, 0, half);
    store.fillColumn(col, first + half, r.get(), 0, half, rows - half);
    QStringList out;
    for (int i = 0; i < rows; ++i) out << shown(store.value(i, col));
    return out;
  }
  KvConnection conn;
};

}  // namespace

TEST_F(KvRowStoreFillTest, TextAndBinaryFormatsReadTheSameExactValues) {
  const struct {
    const char* expr;
    const char* want;
  } cases[] = {
      {"42::int2", "42"},
      {"-7::int4", "-7"},
      {"9000000000::int8", "9000000000"},
      {"-123456789012345678::int8", "-123456789012345678"},
      {"(-9223372036854775808)::int8", "-9223372036854775808"},
      {"4000000000::oid", "4000000000"},
      {"true", "true"},
      {"2.5::float8", "2.5"},
      {"0.1::float4", "0.10000000000000001"},  // the real's shortest text, read as a double
      {"'NaN'::float8", "nan"},
      {"12.50::numeric(10,2)", "12.50"},
      {"-0.00005::numeric", "-0.00005"},
      {"0::numeric", "0"},
      {"0::numeric(5,2)", "0.00"},
      {"10000.0001::numeric", "10000.0001"},
      {"1e30::numeric", "1000000000000000000000000000000"},
      {"-12345678901234567890.123456789::numeric", "-12345678901234567890.123456789"},
      {"'NaN'::numeric", "NULL"},
      {"'-Infinity'::numeric", "NULL"},
      {"date '2024-02-29'", "2024-02-29"},
      {"date '0001-01-01'", "0001-01-01"},
      {"date 'infinity'", "NULL"},
      {"date '0044-03-15 BC'", "NULL"},
      {"date '10000-01-01'", "NULL"},
      {"time '07:08:09.123456'", "07:08:09.123"},
      {"timestamp '2024-02-29 13:05:06.789'", "2024-02-29 13:05:06.789"},
      {"timestamp '1999-12-31 23:59:59.9995'", "1999-12-31 23:59:59.999"},
      {"timestamp '1900-01-01 00:00:00'", "1900-01-01 00:00:00.000"},
      {"timestamp '-infinity'", "NULL"},
      {"'zażółć'::text", "zażółć"},
      {"E'\\uFEFFbom'::text", "\xEF\xBB\xBF" "bom"},  // a leading byte-order mark stays
      {"repeat('a', 33)", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      {"repeat('a', 20) || 'ż'", "aaaaaaaaaaaaaaaaaaaaż"},  // past a run of plain ASCII
      {"''::varchar(5)", ""},
      {"'ab'::char(4)", "ab  "},
      {"'pg_class'::name", "pg_class"},
      {"'\\x000102'::bytea", "000102"},
      {"NULL::int", "NULL"},
      {"NULL::text", "NULL"},
      {"NULL::numeric", "NULL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    const QByteArray sql = QByteArray("SELECT ") + c.expr;
    const QStringList text = readColumn(sql, 0);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    EXPECT_EQ(text, QStringList{utf8.decode(QByteArray(c.want))});
    EXPECT_EQ(readColumn(sql, 1), text);
  }
  // An instant: its local wall time, in both formats.
  const QByteArray tz("SELECT timestamptz '2024-07-01 12:00:00.250+00'");
  const QString local = QDateTime(QDate(2024, 7, 1), QTime(12, 0, 0, 250), Qt::UTC)
                            .toLocalTime()
                            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  EXPECT_EQ(readColumn(tz, 0), QStringList{local});
  EXPECT_EQ(readColumn(tz, 1), QStringList{local});
}

TEST_F(KvRowStoreFillTest, ManyRowsWithNullsAndBatchesKeepTheirPlaces) {
  // Texts of mixed widths between Nulls, then the rows' values read back.
  const QByteArray sql =
      "SELECT CASE WHEN g % 3 = 0 THEN NULL WHEN g % 3 = 1 THEN 'ä' || g ELSE repeat('x', g) END "
      "FROM generate_series(1, 12) g";
  QStringList want;
  for (int g = 1; g <= 12; ++g)
    want << (g % 3 == 0 ? QStringLiteral("NULL") : g % 3 == 1 ? QStringLiteral("ä%1").arg(g) : QString(g, QLatin1Char('x')));
  EXPECT_EQ(readColumn(sql, 0), want);
  EXPECT_EQ(readColumn(sql, 1), want);
}

TEST_F(KvRowStoreFillTest, RowsSharingADayKeepTheirOwnDates) {
  // Rows in order often share their day: each row still reads its own value,
  // and a day's text with more after it (time, era) is not taken for the day.
  const QByteArray ts =
      "SELECT v FROM (VALUES (1, timestamp '2024-03-05 10:00'), (2, timestamp '2024-03-05 23:59:59.999'), "
      "(3, timestamp '2024-03-05 08:00 BC'), (4, timestamp '2024-03-05 00:00'), (5, timestamp '2024-03-06 00:00'), "
      "(6, NULL), (7, timestamp '2024-03-06 00:00:01')) t(i, v) ORDER BY i";
  const QStringList wantTs{"2024-03-05 10:00:00.000", "2024-03-05 23:59:59.999", "NULL", "2024-03-05 00:00:00.000",
                           "2024-03-06 00:00:00.000", "NULL", "2024-03-06 00:00:01.000"};
  const QByteArray dates =
      "SELECT v FROM (VALUES (1, date '2024-03-05'), (2, date '2024-03-05'), (3, date '2024-03-05 BC'), "
      "(4, date '2024-03-05'), (5, date '2023-03-05')) t(i, v) ORDER BY i";
  const QStringList wantDates{"2024-03-05", "2024-03-05", "NULL", "2024-03-05", "2023-03-05"};
  for (int format : {0, 1}) {
    EXPECT_EQ(readColumn(ts, format), wantTs) << "format " << format;
    EXPECT_EQ(readColumn(dates, format), wantDates) << "format " << format;
  }
}

TEST_F(KvRowStoreFillTest, ALargeResultOfTextsKeepsEveryTextInLittleMoreRoomThanItTakes) {
  // The room for a text column is judged from some of its rows: texts that
  // grow along the result (more room needed) or shrink (room given back)
  // are read whole, and the column holds them in little more than they take.
  struct Case {
    const char* name;
    const char* text;  // of g
  };
  const Case cases[] = {
      {"growing", "repeat('ab', g / 50) || 'ż' || g"},
      {"shrinking", "repeat('xyz', (4000 - g) / 40) || g"},
      {"one long in the middle", "CASE WHEN g = 2000 THEN repeat('q', 100000) ELSE g::text END"},
  };
  for (const Case& c : cases) {
    KvQueryDataSet ds;
    ds.setConnection(&conn);
    ds.fetchOptions().mode = fmAll;
    ds.setSQL(QStringLiteral("SELECT %1 AS t FROM generate_series(1, 4000) g ORDER BY g").arg(QLatin1String(c.text)));
    ds.open();
    KvQueryDataSet want;
    want.setConnection(&conn);
    want.fetchOptions().mode = fmOnDemand;
    want.fetchOptions().rowsetSize = 100;  // batches of known texts, each reserved exactly
    want.setSQL(ds.sql());
    want.open();
    qint64 units = 0;
    int row = 0;
    for (ds.first(), want.first(); !ds.eof(); ds.next(), want.next(), ++row) {
      ASSERT_FALSE(want.eof()) << c.name;
      const QString t = ds.fields().front()->asString();
      ASSERT_EQ(t, want.fields().front()->asString()) << c.name << " row " << row;
      units += t.size();
    }
    EXPECT_EQ(row, 4000) << c.name;
    // The texts' own bytes and a few per row for their places and Nulls (the
    // store's and the dataset's): half again as much would fail.
    EXPECT_LE(ds.bytesUsed(), units * 2 * 9 / 8 + qint64(row) * 24 + 8192) << c.name << ": " << units << " units";
  }
}

TEST_F(KvRowStoreFillTest, ADataSetReadsTheSameRowsAtOnceAndOnDemand) {
  const QString sql = QStringLiteral(
      "SELECT g AS id, 'naz ' || g || ' ż' AS name, (g * 1.25)::numeric(12,2) AS amount, "
      "(g * 12345678901.123456789)::numeric AS wide, timestamp '1999-12-31 23:00' + g * interval '17 minutes 0.5 s' AS ts, "
      "date '2024-01-01' + g AS d, g % 2 = 0 AS flag, g / 3.0::float8 AS ratio, "
      "CASE WHEN g % 4 = 0 THEN NULL ELSE g END AS maybe FROM generate_series(1, 23) g ORDER BY g");
  const auto rows = [&](TFDFetchMode mode, TFDStanAsyncMode wait) {
    conn.setExecMode(wait);
    KvQueryDataSet ds;
    ds.setConnection(&conn);
    ds.fetchOptions().mode = mode;
    ds.fetchOptions().rowsetSize = 5;
    ds.setSQL(sql);
    ds.open();
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next()) {
      QStringList row;
      for (KvField* f : ds.fields()) row << shown(f->value());
      out << row.join(QLatin1Char('|'));
    }
    return out;
  };
  const QStringList all = rows(fmAll, amBlocking);
  ASSERT_EQ(all.size(), 23);
  EXPECT_EQ(all[3], QStringLiteral(
                        "4|naz 4 ż|5.00|49382715604.493827156|2000-01-01 00:08:02.000|2024-01-05|true|1.3333333333333333|NULL"));
  EXPECT_EQ(rows(fmOnDemand, amBlocking), all);
  EXPECT_EQ(rows(fmOnDemand, amNonBlocking), all);
  EXPECT_EQ(rows(fmAll, amNonBlocking), all);
}
