// Filters 1,000,000 rows with (A > 10 AND B LIKE 'ab%') OR C IS NULL:
// the expression compiled once and evaluated per row, against the same
// condition written in C++ (over the raw records, and over the same row
// accessor the engine reads through). The engine reads rows through QVariant
// values or, where the row offers them, engine values directly.

#include "bench/support/KvBenchMain.h"
#include "platform/db/expr/KvExprRow.h"
#include "platform/db/expr/KvExprValue.h"
#include "platform/db/expr/KvExpression.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

namespace {

// Measures what the expression engine costs per row by running one filter several ways over the
// same million records. A cursor stands on one record at a time and plays two parts: it resolves
// field names when the filter is compiled and supplies values when it is evaluated. Each filtering
// benchmark reports its number of matches, so runs with the same case rule can be checked against
// each other. An empty optional in a record stands for NULL.
struct Record {
  qint64 a;
  QString b;
  std::optional<qint64> c;
};

// Built once, on the first call, before the caller's timed loop; cursors may keep references
// because the vector lives until exit. Row 0 has A 0, B "abc0" and no C, so it matches by the NULL
// test. Row 1 has A 7, B "abecadło1" and C 1, and fails because 7 is not above 10. Row 2 has A 14,
// B "abd2" and C 2, and matches on A and B.
const std::vector<Record> &records() {
  static const std::vector<Record> rows = [] {
    static const char *const words[] = {"abc", "xyz", "abd", "ab", "ba", "abecadło", "Ab", "zzab"};
    std::vector<Record> r;
    r.reserve(1000000);
    for (int i = 0; i < 1000000; ++i) {
      Record rec;
      rec.a = (i * 7) % 23;
      rec.b = QString::fromUtf8(words[(i * 13) % 8]) + QString::number(i % 100);
      if (i % 9 != 0) rec.c = i;
      r.push_back(std::move(rec));
    }
    return r;
  }();
  return rows;
}

// A cursor over the records, as a dataset exposes its current record.
class Cursor : public KvExprRow, public KvExprFieldResolver {
public:
  // Holds a reference, not a copy, so the rows must outlive the cursor. moveTo checks no bounds;
  // callers keep the index below the row count.
  explicit Cursor(const std::vector<Record> &rows) : m_rows(rows) {}
  void moveTo(size_t i) { m_i = i; }
  const Record &record() const { return m_rows[m_i]; }

  // A missing C comes back as an invalid QVariant, whose isNull() is true. The default branch also
  // answers for any index beyond 2.
  QVariant value(int field) const override {
    const Record &r = m_rows[m_i];
    switch (field) {
      case 0: return QVariant(qlonglong(r.a));
      case 1: return QVariant(r.b);
      default: return r.c ? QVariant(qlonglong(*r.c)) : QVariant();
    }
  }
  // These indexes must agree with the switches in value() and exprValue() and with fieldType(). An
  // unknown name gives -1.
  int fieldIndex(const QString &name) const override {
    if (name.compare(u"A", Qt::CaseInsensitive) == 0) return 0;
    if (name.compare(u"B", Qt::CaseInsensitive) == 0) return 1;
    if (name.compare(u"C", Qt::CaseInsensitive) == 0) return 2;
    return -1;
  }
  KvExprType fieldType(int field) const override {
    return field == 1 ? KvExprType::String : KvExprType::Integer;
  }

private:
  const std::vector<Record> &m_rows;
  size_t m_i = 0;
};

// The same cursor handing values to the engine directly, as a dataset over
// its own row storage can.
class DirectCursor : public Cursor {
public:
  using Cursor::Cursor;
  // Must return the same values as value(), or the two compiled runs would no longer filter the
  // same data. The requested type is ignored, since each field has one fixed type.
  KvExprValue exprValue(int field, KvExprType) const override {
    const Record &r = record();
    switch (field) {
      case 0: return KvExprValue::integer(r.a);
      case 1: return KvExprValue::string(r.b);
      default: return r.c ? KvExprValue::integer(*r.c) : KvExprValue::null();
    }
  }
};

const QString filterText = QStringLiteral("(A > 10 AND B LIKE 'ab%') OR C IS NULL");

void BM_HandWrittenRaw(benchmark::State &state) {
  const auto &rows = records();
  for (auto _ : state) {
    qint64 n = 0;
    for (const Record &r : rows) {
      if ((r.a > 10 && r.b.startsWith(u"ab")) || !r.c) ++n;
    }
    benchmark::DoNotOptimize(n);
    // Overwritten on each iteration rather than added up, so it ends as the matches of a single
    // pass.
    state.counters["matched"] = double(n);
  }
  // Counts rows as items, so the reported rate is rows per second.
  state.SetItemsProcessed(state.iterations() * qint64(rows.size()));
}

void BM_HandWrittenViaRow(benchmark::State &state) {
  const auto &rows = records();
  Cursor cursor(rows);
  for (auto _ : state) {
    qint64 n = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      cursor.moveTo(i);
      // Reads go through the base interface the engine also uses, so this run pays for QVariant
      // values but not for expression evaluation.
      const KvExprRow &row = cursor;
      const QVariant a = row.value(0);
      bool take = false;
      if (!a.isNull() && a.toLongLong() > 10) {
        const QVariant b = row.value(1);
        take = !b.isNull() && b.toString().startsWith(u"ab");
      }
      // C is read only when the first half failed, the same short circuit as the || in the raw
      // version.
      if (!take) take = row.value(2).isNull();
      if (take) ++n;
    }
    benchmark::DoNotOptimize(n);
    state.counters["matched"] = double(n);
  }
  state.SetItemsProcessed(state.iterations() * qint64(rows.size()));
}

void BM_Compiled(benchmark::State &state) {
  const auto &rows = records();
  Cursor cursor(rows);
  // Compiled outside the loop, so only evaluation is timed. The cursor serves here as the field
  // resolver and below as the row.
  const KvExpression filter = KvExpression::compile(filterText, &cursor);
  for (auto _ : state) {
    qint64 n = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      cursor.moveTo(i);
      if (filter.accepts(cursor)) ++n;
    }
    benchmark::DoNotOptimize(n);
    state.counters["matched"] = double(n);
  }
  state.SetItemsProcessed(state.iterations() * qint64(rows.size()));
}

void BM_CompiledDirectRow(benchmark::State &state) {
  const auto &rows = records();
  // The cursor type is the only difference from BM_Compiled, so the gap between the two shows what
  // direct engine values save.
  DirectCursor cursor(rows);
  const KvExpression filter = KvExpression::compile(filterText, &cursor);
  for (auto _ : state) {
    qint64 n = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      cursor.moveTo(i);
      if (filter.accepts(cursor)) ++n;
    }
    benchmark::DoNotOptimize(n);
    state.counters["matched"] = double(n);
  }
  state.SetItemsProcessed(state.iterations() * qint64(rows.size()));
}

void BM_CompiledCaseInsensitive(benchmark::State &state) {
  const auto &rows = records();
  Cursor cursor(rows);
  KvExprOptions options;
  // Row 6 has A 19, B "Ab6" and C 6, so its match depends on case alone; expect a different count
  // from the case-sensitive runs.
  options.caseInsensitive = true;
  const KvExpression filter = KvExpression::compile(filterText, &cursor, options);
  for (auto _ : state) {
    qint64 n = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      cursor.moveTo(i);
      if (filter.accepts(cursor)) ++n;
    }
    benchmark::DoNotOptimize(n);
    state.counters["matched"] = double(n);
  }
  state.SetItemsProcessed(state.iterations() * qint64(rows.size()));
}

void BM_Compile(benchmark::State &state) {
  // The cursor only resolves names here; the timed loop reads no row.
  Cursor cursor(records());
  for (auto _ : state) {
    KvExpression e = KvExpression::compile(filterText, &cursor);
    benchmark::DoNotOptimize(e);
  }
}

}  // namespace

BENCHMARK(BM_HandWrittenRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandWrittenViaRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compiled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompiledDirectRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompiledCaseInsensitive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compile)->Unit(benchmark::kMicrosecond);
KV_BENCHMARK_MAIN();
