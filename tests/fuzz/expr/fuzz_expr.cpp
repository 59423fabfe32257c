// Filter and other expressions as users and saved queries write them: the
// first byte chooses the options (letter case, partial match, aggregates, a
// compile's own functions, an aggregate hook), the rest is the text. It is compiled against
// rows of every field type (one with extreme values), then evaluated, tested
// and aggregated. The engine's one error type is EKvExprError: any other
// exception escaping is a fault, as is a crash, a hang or a sanitizer report.

#include "KvFuzz.h"

#include "platform/db/expr/KvExprFixture.h"

#include "platform/db/expr/KvExprError.h"
#include "platform/db/expr/KvExprFunctionRegistry.h"
#include "platform/db/expr/KvExprFunctionTable.h"
#include "platform/db/expr/KvExpression.h"

#include <limits>

namespace {

// The fixture's fields, also as fields of the data set DS (DS.ID, DS."OPIS").
class Rows : public KvExprTestTable {
public:
  explicit Rows(KvExprTestTable t) : KvExprTestTable(std::move(t)) {}
  int qualifiedFieldIndex(const QString &qualifier, const QString &name) const override {
    return qualifier.compare(QStringLiteral("DS"), Qt::CaseInsensitive) == 0 ? fieldIndex(name) : -1;
  }
};

const Rows &table() {
  static const Rows t = [] {
    Rows r(kvExprFixture());
    r.add({std::numeric_limits<qlonglong>::min(), "", "-99999999999999999999999.123456789", 1e308,
           QDate(9999, 12, 31), QDateTime(QDate(1, 1, 1), QTime(0, 0)), false, "%_\\'", QString(1000, u'x')});
    return r;
  }();
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  kvFuzzApplication();
  KvExprFunction echo;
  echo.name = QStringLiteral("ECHO");
  echo.argumentKinds = QStringLiteral("s");
  echo.resultType = KvExprType::String;
  echo.call = [](const QVariantList &args) { return args.value(0); };
  KvExprFunctionRegistry::instance().registerFunction(echo);
  KvExprFunction user;
  user.name = QStringLiteral("USERID");
  user.resultType = KvExprType::Integer;
  user.constantPerEvaluation = true;
  user.call = [](const QVariantList &) { return QVariant(7); };
  KvExprFunctionRegistry::instance().registerFunction(user);
  return 0;
}

namespace {

// A compile's own functions, as a report has them.
const KvExprFunctionTable &ownFunctions() {
  static const KvExprFunctionTable t = [] {
    KvExprFunctionTable r;
    KvExprFunction pair;
    pair.name = QStringLiteral("PAIR");
    pair.argumentKinds = QStringLiteral("n*");
    pair.call = [](const QVariantList &args) { return QVariant(args.value(0).toString() + args.value(1).toString()); };
    r.registerFunction(pair);
    return r;
  }();
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  KvExprOptions options;
  options.caseInsensitive = data[0] & 1;
  options.partialMatch = data[0] & 2;
  options.allowAggregates = data[0] & 4;
  if (data[0] & 8) options.functions = &ownFunctions();
  if (data[0] & 16) {
    // Running totals kept by the caller: the call stands for a field.
    options.aggregateHook = [](const KvExprAggregateCall &call) { return call.extra.isEmpty() ? 0 : 2; };
  }
  const KvExprTestTable &rows = table();
  KvExpression e;
  try {
    e = KvExpression::compile(kvFuzzText(data + 1, size - 1), &rows, options);
  } catch (const EKvExprError &) {
    return 0;
  }
  (void)e.resultType();
  if (e.isAggregate()) {
    try {
      (void)e.evaluateAggregate(rows);
    } catch (const EKvExprError &) {
    }
    try {
      (void)e.evaluateAggregate(rows, 1, 0);
    } catch (const EKvExprError &) {
    }
    return 0;
  }
  for (int i = 0; i < rows.rowCount(); ++i) {
    try {
      (void)e.evaluate(rows.row(i));
    } catch (const EKvExprError &) {
    }
    try {
      (void)e.test(rows.row(i));
    } catch (const EKvExprError &) {
    }
  }
  try {
    (void)e.evaluate();
  } catch (const EKvExprError &) {
  }
  return 0;
}
