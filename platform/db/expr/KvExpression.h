#pragma once
// A compiled expression: filters, LocateEx conditions, constraints, default
// expressions and aggregates all go through this one engine. The text is
// parsed once (field names resolved to indexes, constant parts folded, LIKE
// patterns prepared) and then evaluated as often as needed against rows.
//
//   auto e = KvExpression::compile("(A > 10 AND B LIKE 'ab%') OR C IS NULL", &resolver);
//   if (e.accepts(row)) ...
//
// Language: literals ('text' with '' for a quote, 12 and 12.50, NULL, TRUE,
// FALSE, {d 'yyyy-mm-dd'}, {t 'hh:mm:ss'}, {dt 'yyyy-mm-dd hh:mm:ss'}; a text
// compared with a date is read as a date), = <> != < <= > >=, + - * /, || and
// + on texts, AND/OR/NOT with SQL three-valued logic, [NOT] LIKE with % and _
// and ESCAPE, [NOT] IN (...), IS [NOT] NULL, [NOT] BETWEEN, field names bare,
// "quoted" or [bracketed], built-in functions (UPPER, LOWER, TRIM, LTRIM,
// RTRIM, SUBSTRING/SUBSTR, CHAR_LENGTH/LENGTH, IIF, COALESCE/IFNULL, YEAR,
// MONTH, DAY, HOUR, MINUTE, SECOND, ABS, GETDATE, CURRENT_DATE,
// CURRENT_TIMESTAMP, NOW), the registered functions of
// KvExprFunctionRegistry and, when allowed, the aggregates SUM, COUNT, AVG,
// MIN and MAX.
//
// Not thread-safe for concurrent evaluations of one object (constant
// functions keep their per-evaluation value in the compiled tree).

#include "platform/db/expr/KvExprFunctionTable.h"
#include "platform/db/expr/KvExprType.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <optional>

class KvExprRow;
class KvExprRowRange;
class KvExprFieldResolver;
struct KvExprValue;

struct KvExprOptions {
  // Texts compare without regard to letter case (=, <, IN, BETWEEN, LIKE).
  bool caseInsensitive = false;
  // '=' between two texts holds when the left one begins with the right one
  // (partial key match of a locate).
  bool partialMatch = false;
  // SUM, COUNT, AVG, MIN, MAX may be used (aggregate expressions).
  bool allowAggregates = false;
  // Functions of this compile only, consulted before the process-wide
  // registry (a report's functions stay out of dataset filters).
  const KvExprFunctionTable *functions = nullptr;
  // When set, SUM/COUNT/AVG/MIN/MAX calls go to the hook instead (running
  // totals kept by the caller); allowAggregates does not matter then.
  KvExprAggregateHook aggregateHook;
};

class KvExpression {
public:
  KvExpression();
  KvExpression(KvExpression &&) noexcept;
  KvExpression &operator=(KvExpression &&) noexcept;
  ~KvExpression();

  // Raises EKvExprError with the position for a syntax error, an unknown
  // field or function, a wrong argument count or a literal of the wrong kind.
  static KvExpression compile(const QString &text, const KvExprFieldResolver *resolver = nullptr,
                              const KvExprOptions &options = {});

  bool isValid() const { return m_impl != nullptr; }
  QString text() const;
  const KvExprOptions &options() const;
  // The type the expression always yields, Unknown when only evaluation tells.
  KvExprType resultType() const;
  // Whether the expression uses an aggregate function.
  bool isAggregate() const;

  // Value for one row (Null as kvNull(); decimals as KvDecimal).
  QVariant evaluate(const KvExprRow &row) const;
  // Value without a row (default expressions); a field reference raises.
  QVariant evaluate() const;
  KvExprValue evaluateValue(const KvExprRow *row) const;

  // Filter and locate: the row is taken only when the result is True
  // (False and Null reject it). A non-Boolean result raises.
  bool accepts(const KvExprRow &row) const;
  // Constraint: the row fails only when the result is False (Null passes,
  // as a SQL check does). A non-Boolean result raises.
  bool satisfies(const KvExprRow &row) const;
  // The condition's value: True, False or Null (nullopt).
  std::optional<bool> test(const KvExprRow &row) const;

  // Aggregate over rows [first, first + count) of `rows`; field references
  // outside an aggregate function read the first row of the range (the
  // group's key values). An empty range gives Null for SUM, AVG, MIN, MAX and
  // 0 for COUNT.
  QVariant evaluateAggregate(const KvExprRowRange &rows, int first, int count) const;
  QVariant evaluateAggregate(const KvExprRowRange &rows) const;

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  const Impl &impl() const;
};
