#pragma once
// The seam between datasets and the expression engine: an expression
// compiled against a dataset's fields, evaluated on rows of its store.
// Filters, LocateEx, constraints, default expressions and aggregates all
// compile through kvCompileDataSetExpr.

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <optional>
#include <vector>

class KvDataSet;

struct KvDataSetExprOptions {
  bool caseInsensitive = false;
  bool partialMatch = false;
  bool allowAggregates = false;
};

class KvDataSetExpr {
 public:
  virtual ~KvDataSetExpr() = default;
  // A condition on store row `row`: True, False or Null (nullopt).
  virtual std::optional<bool> test(int row) const = 0;
  // The value on a row (-1: without a row, for default expressions).
  virtual QVariant evaluate(int row) const = 0;
  // An aggregate over the store rows rows[first .. first+count).
  virtual QVariant aggregate(const std::vector<int>& rows, int first, int count) const = 0;
};

// Raises EKvDatabaseError (with the engine's message) for a bad expression.
std::unique_ptr<KvDataSetExpr> kvCompileDataSetExpr(const KvDataSet& dataSet, const QString& text,
                                                    const KvDataSetExprOptions& options);
// Whether an expression engine is built in.
bool kvDataSetExprAvailable();
