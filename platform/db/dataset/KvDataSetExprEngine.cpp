// Glue between datasets and the expression engine of platform/db/expr: field
// names resolve to field indexes, rows are read in place from the store, and
// exact decimals cross as the engine's decimal type.

#include "platform/db/dataset/KvDataSetExpr.h"

#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvField.h"

#include "platform/base/KvDecimal.h"
#include "platform/db/expr/KvExprError.h"
#include "platform/db/expr/KvExprRow.h"
#include "platform/db/expr/KvExpression.h"

namespace {

// The type follows from how the field is stored, not from its declared type, so field types that
// share a store kind look the same to the engine. A store kind with no counterpart becomes
// Unknown.
KvExprType exprTypeOf(TFieldType t) {
  switch (kvStoreKindOf(t)) {
    case KvStoreKind::Integer: return KvExprType::Integer;
    case KvStoreKind::Boolean: return KvExprType::Boolean;
    case KvStoreKind::Float: return KvExprType::Float;
    case KvStoreKind::Currency: case KvStoreKind::Bcd: return KvExprType::Decimal;
    case KvStoreKind::Date: return KvExprType::Date;
    case KvStoreKind::Time: return KvExprType::Time;
    case KvStoreKind::DateTime: return KvExprType::DateTime;
    case KvStoreKind::String: return KvExprType::String;
    default: return KvExprType::Unknown;
  }
}

class Resolver : public KvExprFieldResolver {
 public:
  explicit Resolver(const KvDataSet& ds) : m_ds(ds) {}
  int fieldIndex(const QString& name) const override {
    // A name the dataset doesn't know gives -1. A found index comes back later in fieldType and
    // Row::value, so it has to mean the same field for as long as the compiled expression is used.
    const KvField* f = m_ds.findField(name);
    return f ? f->index() : -1;
  }
  KvExprType fieldType(int i) const override { return exprTypeOf(m_ds.field(i)->dataType()); }

 private:
  const KvDataSet& m_ds;
};

// One store row as the engine reads it.
class Row : public KvExprRow {
 public:
  Row(const KvDataSet& ds, int row) : m_ds(ds), m_row(row) {}
  void setRow(int r) { m_row = r; }
  QVariant value(int fieldIndex) const override {
    const KvField* f = m_ds.field(fieldIndex);
    // An aggregate field, a field without a store column and a negative row all read as an invalid
    // variant. This has to be settled first, because the store calls below need a real row and
    // column.
    if (f->fieldKind() == fkAggregate || f->storeColumn() < 0 || m_row < 0) return {};
    const KvRowStore& st = m_ds.store();
    if (st.isNull(m_row, f->storeColumn())) return {};
    // Bcd cells are rebuilt from their scaled integer, so the digits stay exact. If scaledAt
    // returns false, the general read below supplies the value.
    if (st.kind(f->storeColumn()) == KvStoreKind::Bcd) {
      qint64 m = 0;
      int scale = 0;
      if (st.scaledAt(m_row, f->storeColumn(), &m, &scale)) return QVariant::fromValue(KvDecimal::fromScaled(m, scale));
    }
    const QVariant v = m_ds.store().value(m_row, f->storeColumn());
    // The currency variant holds a KvDecimal too; the engine gets its toPlain form instead of the
    // variant as stored.
    if (kvVarIsCurrency(v)) return QVariant::fromValue(v.value<KvDecimal>().toPlain());
    return v;
  }

 private:
  const KvDataSet& m_ds;
  int m_row;
};

// A slice of a row list, renumbered from zero: with first 3 and count 2, rows[3] and rows[4]
// become row(0) and row(1). The list must hold at least first + count entries, as nothing checks
// the bounds.
class Range : public KvExprRowRange {
 public:
  Range(const KvDataSet& ds, const std::vector<int>& rows, int first, int count) : m_first(first), m_count(count) {
    m_rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) m_rows.emplace_back(ds, rows[static_cast<size_t>(first + i)]);
  }
  int rowCount() const override { return m_count; }
  const KvExprRow& row(int index) const override { return m_rows[static_cast<size_t>(index)]; }

 private:
  std::vector<Row> m_rows;
  int m_first, m_count;
};

QVariant fromEngine(const QVariant& v) {
  // The engine's empty result is an invalid variant, while callers on the dataset side get
  // kvNull().
  if (!v.isValid()) return kvNull();
  return v;
}

// Keeps a reference to the dataset, not a copy, so the dataset must outlive it. Each call reads
// the store as it is at that moment, and engine errors leave as EKvDatabaseError, so callers need
// to handle only that type.
class EngineExpr : public KvDataSetExpr {
 public:
  EngineExpr(const KvDataSet& ds, KvExpression e) : m_ds(ds), m_expr(std::move(e)) {}
  std::optional<bool> test(int row) const override {
    try {
      return m_expr.test(Row(m_ds, row));
    } catch (const EKvExprError& e) {
      throw EKvDatabaseError(e.message());
    }
  }
  QVariant evaluate(int row) const override {
    try {
      // A negative row selects the overload without a row, as a default expression has no record
      // to read.
      return fromEngine(row < 0 ? m_expr.evaluate() : m_expr.evaluate(Row(m_ds, row)));
    } catch (const EKvExprError& e) {
      throw EKvDatabaseError(e.message());
    }
  }
  QVariant aggregate(const std::vector<int>& rows, int first, int count) const override {
    try {
      const Range range(m_ds, rows, first, count);
      // The start is 0 and not first, because Range has already applied that offset; passing it
      // again would shift the rows twice.
      return fromEngine(m_expr.evaluateAggregate(range, 0, count));
    } catch (const EKvExprError& e) {
      throw EKvDatabaseError(e.message());
    }
  }

 private:
  const KvDataSet& m_ds;
  KvExpression m_expr;
};

}  // namespace

std::unique_ptr<KvDataSetExpr> kvCompileDataSetExpr(const KvDataSet& ds, const QString& text,
                                                    const KvDataSetExprOptions& options) {
  KvExprOptions o;
  o.caseInsensitive = options.caseInsensitive;
  o.partialMatch = options.partialMatch;
  o.allowAggregates = options.allowAggregates;
  const Resolver resolver(ds);
  try {
    // Field names are resolved here through the resolver, so a bad expression fails now, before a
    // row is read.
    return std::make_unique<EngineExpr>(ds, KvExpression::compile(text, &resolver, o));
  } catch (const EKvExprError& e) {
    throw EKvDatabaseError(e.message());
  }
}

bool kvDataSetExprAvailable() { return true; }
