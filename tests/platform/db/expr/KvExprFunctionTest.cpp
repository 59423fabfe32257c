// Registered functions: the current user's id and schema variables, as the
// session registers them.

#include "KvExprFixture.h"

#include "platform/db/expr/KvExprError.h"
#include "platform/db/expr/KvExprFunctionRegistry.h"
#include "platform/db/expr/KvExpression.h"

#include "platform/base/KvVariant.h"

#include <gtest/gtest.h>

#include <QtCore/QMap>

namespace {

// Registers USERID and GETVARIABLE before each test and removes them afterwards, because the
// registry is one shared instance that outlives the test. Both callbacks capture this, so they
// have to be gone before the fixture object is destroyed.
class RegisteredFunctions : public ::testing::Test {
protected:
  void SetUp() override {
    KvExprFunction userId;
    userId.name = "USERID";
    userId.resultType = KvExprType::Integer;
    // Lets one evaluation reuse the first result, which userIdCalls makes countable. The next
    // evaluation calls again and so sees a changed currentUser.
    userId.constantPerEvaluation = true;
    userId.call = [this](const QVariantList &) {
      ++userIdCalls;
      return QVariant(currentUser);
    };
    KvExprFunctionRegistry::instance().registerFunction(userId);

    KvExprFunction getVariable;
    getVariable.name = "GETVARIABLE";
    // One letter stands for one argument, so compile can refuse a call with none or with two.
    getVariable.argumentKinds = "s";
    getVariable.call = [this](const QVariantList &args) -> QVariant {
      // Stored before the lookup and unconverted, so a test can check the type the engine passed
      // in.
      lastArgument = args.value(0);
      // A plain QMap lookup would respect letter case; the scan lets 'rok' and 'ROK' both find the
      // key Rok.
      for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        if (it.key().compare(args.value(0).toString(), Qt::CaseInsensitive) == 0) return it.value();
      }
      // Nothing is returned after this line, so the lambda counts on kvExprRaise not coming back.
      // An unknown variable thus stops the evaluation instead of passing for Null.
      kvExprRaise(QStringLiteral("brak zmiennej [%1]").arg(args.value(0).toString()));
    };
    KvExprFunctionRegistry::instance().registerFunction(getVariable);
  }
  void TearDown() override {
    KvExprFunctionRegistry::instance().unregisterFunction("USERID");
    KvExprFunctionRegistry::instance().unregisterFunction("GETVARIABLE");
  }

  int currentUser = 2;
  int userIdCalls = 0;
  QVariant lastArgument;
  QMap<QString, QVariant> variables{{"Rok", 2024}, {"Miasto", "Kraków"}};
};

TEST_F(RegisteredFunctions, UserIdFiltersRowsOfTheUser) {
  const KvExprTestTable table = kvExprFixture();
  // USERID() gives 2 at first, so the row with ID 2, index 1, is the one that passes.
  const KvExpression e = KvExpression::compile("ID = USERID()", &table);
  EXPECT_EQ(e.resultType(), KvExprType::Boolean);
  QList<int> rows;
  for (int i = 0; i < table.rowCount(); ++i) {
    if (e.accepts(table.row(i))) rows << i;
  }
  EXPECT_EQ(rows, QList<int>({1}));
  // A later login is seen by the same compiled filter.
  currentUser = 15;
  EXPECT_TRUE(e.accepts(table.row(2)));
  // Written without parentheses too, and any letter case.
  EXPECT_TRUE(KvExpression::compile("id = userid", &table).accepts(table.row(2)));
}

TEST_F(RegisteredFunctions, ConstantFunctionRunsOncePerEvaluation) {
  const KvExprTestTable table = kvExprFixture();
  const KvExpression e = KvExpression::compile("USERID() + USERID() * 10 + ID - ID + USERID()", &table);
  // Reset after the compile, so the count covers evaluation alone. For user 2 on row 0 the sum is
  // 2 + 2 * 10 + 1 - 1 + 2 = 24, with three mentions of USERID but one call.
  userIdCalls = 0;
  EXPECT_EQ(e.evaluate(table.row(0)), QVariant(qlonglong(24)));
  EXPECT_EQ(userIdCalls, 1);
  e.evaluate(table.row(1));
  EXPECT_EQ(userIdCalls, 2);

  KvExprOptions o;
  o.allowAggregates = true;
  // Reset before the compile this time: the single call counted below covers compiling and the
  // whole aggregate over three rows.
  userIdCalls = 0;
  const KvExpression sum = KvExpression::compile("SUM(ID * USERID())", &table, o);
  EXPECT_EQ(sum.evaluateAggregate(table), QVariant(qlonglong((1 + 2 + 15) * 2)));
  EXPECT_EQ(userIdCalls, 1);
}

TEST_F(RegisteredFunctions, GetVariable) {
  const KvExprTestTable table = kvExprFixture();
  EXPECT_EQ(KvExpression::compile("GETVARIABLE('rok')").evaluate(), QVariant(2024));
  EXPECT_TRUE(KvExpression::compile("YEAR(DATA) = GETVARIABLE('ROK')", &table).accepts(table.row(0)));
  EXPECT_EQ(KvExpression::compile("GetVariable('Miasto') || '!'").evaluate(), QVariant(QString("Kraków!")));
  // The argument kind "s" hands a number over as text.
  variables.insert("12", true);
  EXPECT_EQ(KvExpression::compile("GETVARIABLE(12)").evaluate(), QVariant(true));
  EXPECT_EQ(lastArgument, QVariant(QString("12")));

  // Compiling has to succeed, as it stands outside the try block. The absent variable shows up
  // when evaluate calls the function.
  const KvExpression missing = KvExpression::compile("GETVARIABLE('Brak') = 1");
  try {
    missing.evaluate();
    FAIL();
  } catch (const EKvExprError &e) {
    EXPECT_EQ(e.message(), "brak zmiennej [Brak]");
  }
}

TEST_F(RegisteredFunctions, CompileChecksAndReplacement) {
  EXPECT_THROW(KvExpression::compile("GETVARIABLE()"), EKvExprError);
  EXPECT_THROW(KvExpression::compile("GETVARIABLE('a', 'b')"), EKvExprError);
  EXPECT_THROW(KvExpression::compile("USERID(1)"), EKvExprError);

  const KvExpression before = KvExpression::compile("USERID()");
  KvExprFunction replacement;
  // Names clash whatever their letter case, so this entry takes the place of USERID for
  // expressions compiled from here on.
  replacement.name = "userid";
  replacement.resultType = KvExprType::Integer;
  replacement.call = [](const QVariantList &) { return QVariant(99); };
  KvExprFunctionRegistry::instance().registerFunction(replacement);
  EXPECT_EQ(KvExpression::compile("USERID()").evaluate(), QVariant(qlonglong(99)));
  EXPECT_EQ(before.evaluate(), QVariant(qlonglong(2)));  // compiled with the old one

  KvExprFunction bad;
  bad.name = "X";
  // The registry does not know this argument kind, so registration itself throws and no expression
  // has to be compiled to find out.
  bad.argumentKinds = "q";
  bad.call = [](const QVariantList &) { return QVariant(); };
  EXPECT_THROW(KvExprFunctionRegistry::instance().registerFunction(bad), EKvExprError);
  KvExprFunction noCall;
  // A function without a callback is refused at registration too, before an expression could try
  // to call it.
  noCall.name = "Y";
  EXPECT_THROW(KvExprFunctionRegistry::instance().registerFunction(noCall), EKvExprError);
}

TEST_F(RegisteredFunctions, ResultTypeIsEnforced) {
  variables.insert("Tekst", "7");
  KvExprFunction f;
  f.name = "LICZBA";
  f.argumentKinds = "s";
  f.resultType = KvExprType::Integer;
  // Yields the text "7" for Tekst and an invalid QVariant for an unknown name. The declared
  // Integer type turns the text into a number, so adding 1 gives 8, while the missing value stays
  // Null.
  f.call = [this](const QVariantList &a) { return variables.value(a.value(0).toString()); };
  KvExprFunctionRegistry::instance().registerFunction(f);
  EXPECT_EQ(KvExpression::compile("LICZBA('Tekst') + 1").evaluate(), QVariant(qlonglong(8)));
  EXPECT_TRUE(kvIsNull(KvExpression::compile("LICZBA('nic')").evaluate()));
  // TearDown does not remove this name, and its callback captures the fixture, so the test has to
  // unregister it.
  KvExprFunctionRegistry::instance().unregisterFunction("LICZBA");
}

}  // namespace

namespace {

// constantPerEvaluation permits reuse of a result when the arguments are constant as well; an
// argument read from a row requires a call for each row.
TEST(RegisteredFunctionCache, ArgumentsFromRowsAreNotCached) {
  int calls = 0;
  KvExprFunction twice;
  twice.name = "DWA_RAZY";
  twice.argumentKinds = "i";
  twice.resultType = KvExprType::Integer;
  twice.constantPerEvaluation = true;
  // Holds a reference to the local counter, so the function must be unregistered before this test
  // returns.
  twice.call = [&calls](const QVariantList &a) {
    ++calls;
    return QVariant(a.value(0).toLongLong() * 2);
  };
  KvExprFunctionRegistry::instance().registerFunction(twice);
  const KvExprTestTable table = kvExprFixture();
  KvExprOptions o;
  o.allowAggregates = true;
  // The doubled IDs are 2, 4 and 30, which makes 36 with one call per row.
  EXPECT_EQ(KvExpression::compile("SUM(DWA_RAZY(ID))", &table, o).evaluateAggregate(table), QVariant(qlonglong(36)));
  EXPECT_EQ(calls, 3);
  calls = 0;
  // The argument 5 is the same for each row, so one call yields 10 and the sum is 10 + 20 + 150 =
  // 180.
  EXPECT_EQ(KvExpression::compile("SUM(ID * DWA_RAZY(5))", &table, o).evaluateAggregate(table),
            QVariant(qlonglong(180)));
  EXPECT_EQ(calls, 1);
  KvExprFunctionRegistry::instance().unregisterFunction("DWA_RAZY");
}

}  // namespace
