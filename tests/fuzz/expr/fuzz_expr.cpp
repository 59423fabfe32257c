// Filter and other expressions as users and saved queries write them: the
// first byte chooses the options, the rest is the text. It is compiled against
// rows of every field type (one with extreme values), then evaluated, tested
// and aggregated. The engine's one error type is EKvExprError: any other
// exception escaping is a fault, as is a crash, a hang or a sanitizer report.

#include "KvFuzz.h"

#include "platform/db/expr/KvExprFixture.h"

#include "platform/db/expr/KvExprError.h"
#include "platform/db/expr/KvExprFunctionRegistry.h"
#include "platform/db/expr/KvExpression.h"

#include <limits>

namespace {

const KvExprTestTable &table() {
  static const KvExprTestTable t = [] {
    KvExprTestTable r = kvExprFixture();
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  KvExprOptions options;
  options.caseInsensitive = data[0] & 1;
  options.partialMatch = data[0] & 2;
  options.allowAggregates = data[0] & 4;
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
