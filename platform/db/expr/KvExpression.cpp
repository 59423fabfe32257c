/*
 * Compiles an expression text once into a node tree and then runs that tree against one row, no
 * row or a range of rows. Compiling stores the text, the options, the root node and an aggregate
 * flag together; each run builds a fresh context, takes the next evaluation number and hands both
 * to the root. The filter and constraint checks share one three-valued test and differ in how they
 * read Null. Conversion and variant errors from below are rethrown as expression errors.
 */
#include "platform/db/expr/KvExpression.h"

#include "platform/db/expr/KvExprConvert.h"
#include "platform/db/expr/KvExprError.h"
#include "platform/db/expr/KvExprParser.h"
#include "platform/db/expr/KvExprRow.h"

#include "platform/base/KvError.h"

#include <atomic>

struct KvExpression::Impl {
  QString text;
  KvExprOptions options;
  KvExprNodePtr root;
  bool aggregate = false;
  // Mutable because a const evaluation must still advance it. The increment comes first, so the
  // first run gets 1.
  mutable std::atomic<quint64> evaluations{0};

  quint64 nextEvaluation() const { return ++evaluations; }
};

KvExpression::KvExpression() = default;
KvExpression::KvExpression(KvExpression &&) noexcept = default;
KvExpression &KvExpression::operator=(KvExpression &&) noexcept = default;
KvExpression::~KvExpression() = default;

namespace {

// The engine's errors are expression errors: a platform conversion error that
// slips through (a value the formatter cannot show) keeps its message.
template <typename F>
auto asExprError(F &&f) {
  try {
    return f();
  } catch (const EKvConvertError &e) {
    throw EKvExprError(e.message());
  } catch (const EKvVariantError &e) {
    throw EKvExprError(e.message());
  }
}

}  // namespace

KvExpression KvExpression::compile(const QString &text, const KvExprFieldResolver *resolver,
                                   const KvExprOptions &options) {
  // Parsing comes before the object is built, so a bad text throws without leaving a half-filled
  // expression.
  KvExprParseResult parsed = asExprError([&] { return kvExprParse(text, resolver, options); });
  KvExpression e;
  e.m_impl = std::make_unique<Impl>();
  e.m_impl->text = text;
  // This copies the pointer to the function table, not the table, and takes no ownership of it.
  e.m_impl->options = options;
  e.m_impl->root = std::move(parsed.root);
  e.m_impl->aggregate = parsed.hasAggregate;
  return e;
}

// Gate for the calls that need a compiled tree. text() and isAggregate() test the pointer
// themselves and answer with an empty text or false.
const KvExpression::Impl &KvExpression::impl() const {
  if (!m_impl) throw EKvExprError(QStringLiteral("Wyrażenie nie zostało skompilowane"));
  return *m_impl;
}

QString KvExpression::text() const { return m_impl ? m_impl->text : QString(); }

const KvExprOptions &KvExpression::options() const { return impl().options; }

KvExprType KvExpression::resultType() const { return impl().root->type(); }

bool KvExpression::isAggregate() const { return m_impl && m_impl->aggregate; }

KvExprValue KvExpression::evaluateValue(const KvExprRow *row) const {
  const Impl &i = impl();
  // An aggregate reads the row range from the context, and this path sets none.
  if (i.aggregate) {
    throw EKvExprError::evaluation(QStringLiteral("wyrażenie agregujące wymaga zbioru wierszy"));
  }
  KvExprContext c;
  c.row = row;
  c.evaluation = i.nextEvaluation();
  return asExprError([&] { return i.root->eval(c); });
}

QVariant KvExpression::evaluate(const KvExprRow &row) const { return kvExprToVariant(evaluateValue(&row)); }

QVariant KvExpression::evaluate() const { return kvExprToVariant(evaluateValue(nullptr)); }

namespace {

std::optional<bool> condition(const KvExprValue &v) {
  if (v.isNull()) return std::nullopt;
  if (v.type != KvExprType::Boolean)
    throw EKvExprError::evaluation(
        QStringLiteral("wynik warunku nie jest wartością logiczną (%1)").arg(kvExprTypeName(v.type)));
  return v.b;
}

}  // namespace

std::optional<bool> KvExpression::test(const KvExprRow &row) const {
  const Impl &i = impl();
  // The short path needs a root known to be Boolean at compile time. Other roots are checked by
  // value in condition(), and aggregates go the same way so that evaluateValue() raises for them.
  if (i.root->type() != KvExprType::Boolean || i.aggregate) return condition(evaluateValue(&row));
  // A condition tree answers without building values for its own results.
  KvExprContext c;
  c.row = &row;
  c.evaluation = i.nextEvaluation();
  return asExprError([&] { return i.root->test(c); });
}

bool KvExpression::accepts(const KvExprRow &row) const {
  const std::optional<bool> r = test(row);
  return r && *r;
}

bool KvExpression::satisfies(const KvExprRow &row) const {
  const std::optional<bool> r = test(row);
  return !r || *r;
}

QVariant KvExpression::evaluateAggregate(const KvExprRowRange &rows, int first, int count) const {
  const Impl &i = impl();
  // The range end is exclusive: first 8 and count 5 over 10 rows gives 13 > 10, and the message
  // names rows 8..12.
  if (first < 0 || count < 0 || first + count > rows.rowCount())
    throw EKvExprError(QStringLiteral("Zakres wierszy %1..%2 poza zbiorem %3 wierszy")
                           .arg(first)
                           .arg(first + count - 1)
                           .arg(rows.rowCount()));
  KvExprContext c;
  c.range = &rows;
  c.first = first;
  c.count = count;
  // With a count of 0 no row may be fetched, as first can then equal rowCount().
  c.row = count > 0 ? &rows.row(first) : nullptr;
  c.evaluation = i.nextEvaluation();
  return kvExprToVariant(asExprError([&] { return i.root->eval(c); }));
}

QVariant KvExpression::evaluateAggregate(const KvExprRowRange &rows) const {
  return evaluateAggregate(rows, 0, rows.rowCount());
}
