// The data functions against the test server after a real login: GetTable
// and its forms, ExecSQL, parameter counts, and the ownership of the
// queries a script receives.

#include "LibraryPgFixture.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/session/TKvConnection.h"
#include "framework/core/session/TUser.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/script/KvScriptEngine.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

namespace {

// Runs the data functions and the members of MAINCONNECTION from small scripts and compares what
// comes back, once for each database flavour. The base fixture logs a user in before every test,
// so the scripts find a main connection. Tests that write use temporary tables with unique names,
// reached again over the same connection. A script that receives a query frees it in a finally
// part, except where the ownership of the query is what is tested.
class DataFunctionsPg : public LibraryPg {};

// The :: casts must not be counted as parameters, or three values would be too few for the first
// statement. With 40 and 2 the sum is 42 and the text column adds x.
TEST_P(DataFunctionsPg, GetTableParameterCounts) {
  const QString decl = QStringLiteral("var Q: TDataSet;");
  // Three values for two parameters: the third is ignored.
  EXPECT_EQ(runTest(QStringLiteral("Q := GetTable('select :a::int + :b::int as s, ''x'' as t', [40, 2, 99]);\n"
                                   "try Result := IntToStr(Q.FieldByName('S').AsInteger) + Q.FieldByName('T').AsString;\n"
                                   "finally Q.Free; end;"),
                    decl)
                .toString(),
            QStringLiteral("42x"));
  // One value for two: the error comes before the server is asked.
  try {
    runTest(QStringLiteral("Q := GetTable('select :a::int + :b::int as s', [40]);"), decl);
    FAIL();
  } catch (const std::exception& e) {
    // The whole text is compared: it ends with the name of the function called, and an error from
    // the server would read differently.
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("[KvUtils] Błędna ilość parametrów w wywołaniu funkcji GetTable"));
  }
  try {
    runTest(QStringLiteral("ExecSQL('select :a::int, :b::int', [1]);"));
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("[KvUtils] Błędna ilość parametrów w wywołaniu funkcji ExecSQL"));
  }
}

TEST_P(DataFunctionsPg, GetTable2AndGetTable3) {
  const QString decl = QStringLiteral("var Q: TDataSet;");
  // Last has to reach the end of the result, so with 5 as the upper bound of the series the
  // current row holds 5.
  EXPECT_EQ(runTest(QStringLiteral("Q := GetTable2('select generate_series(1, :n) as n', [5], amBlocking);\n"
                                   "try Q.Last; Result := Q.FieldByName('N').AsInteger; finally Q.Free; end;"),
                    decl)
                .toInt(),
            5);
  EXPECT_EQ(runTest(QStringLiteral("Q := GetTable3('select current_database() as d', Null, '%1');\n"
                                   "try Result := Q.FieldByName('D').AsString; finally Q.Free; end;")
                        .arg(defName),
                    decl)
                .toString(),
            fx->database());
  // GetTable3 works through a connection of its own, named after the definition with TABLE_ in
  // front. It stays registered after the query is freed.
  EXPECT_NE(KvConnectionManager::instance().find(QStringLiteral("TABLE_") + defName), nullptr);
}

// A temporary table exists only in the session that created it. Reading the row back through
// GetTable therefore shows that both functions use the same connection, and the Polish letters
// show that text survives the trip both ways.
TEST_P(DataFunctionsPg, ExecSQLWritesThroughTheMainConnection) {
  const QString table = KvSessionFixture::uniqueName(QStringLiteral("tmp_lib_")).toLower();
  runTest(QStringLiteral("ExecSQL('create temporary table %1 (id int, txt text)', []);\n"
                         "ExecSQL('insert into %1 values (:id, :txt)', [7, 'zażółć']);")
              .arg(table));
  EXPECT_EQ(runTest(QStringLiteral("Q := GetTable('select txt from %1 where id = :id', [7]);\n"
                                   "try Result := Q.FieldByName('TXT').AsString; finally Q.Free; end;")
                        .arg(table),
                    QStringLiteral("var Q: TDataSet;"))
                .toString(),
            QStringLiteral("zażółć"));
}

TEST_P(DataFunctionsPg, AForgottenQueryGoesWithItsEngine) {
  QPointer<QObject> kept;
  {
    KvScriptEngine e;
    const QVariant r = runTestIn(e, QStringLiteral("Result := GetTable('select 1 as x', Null);"));
    // The pointer clears itself when the object is destroyed. It is first checked to be set, so
    // the null after the block means that the engine deleted the query on its way out.
    kept = r.value<QObject*>();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(qobject_cast<KvQueryDataSet*>(kept.data()));
  }
  EXPECT_TRUE(kept.isNull());
  // Freed by the script: gone at once, and a use after that is a script error.
  KvScriptEngine e;
  EXPECT_ANY_THROW(runTestIn(e, QStringLiteral("Q := GetTable('select 1 as x', Null); Q.Free; Result := Q.Active;"),
                             QStringLiteral("var Q: TDataSet;")));
}

TEST_P(DataFunctionsPg, ConnectionMembers) {
  const QString table = KvSessionFixture::uniqueName(QStringLiteral("tmp_conn_")).toLower();
  const QString r = runTest(
      QStringLiteral(
          "MAINCONNECTION.ExecSQL('create temporary table %1 (id int, txt text)');\n"
          "n := MAINCONNECTION.ExecSQL2('insert into %1 values (:a, :b)', [1, 'jeden']);\n"
          "n := n + MAINCONNECTION.ExecSQL3('insert into %1 values (:a, :b)', [2, 'dwa'], [0, 0]);\n"
          "V := MAINCONNECTION.ExecSQLScalar('select txt from %1 where id = 5');\n"
          "Result := IntToStr(n) + ',' + BoolToStr(VarIsEmpty(V), True) + ',' + "
          "MAINCONNECTION.ExecSQLScalar2('select txt from %1 where id = :id', [2]) + ',' + "
          "VarToStr(MAINCONNECTION.ExecSQLScalar3('select count(*) from %1 where id > :id', [0], [ftInteger]));")
          .arg(table),
      QStringLiteral("var n: Integer; V: Variant;"))
                        .toString();
  // Two inserts of one row each add up to 2. No row has id 5, so the scalar is Empty and prints
  // True; id 2 gives dwa, and two rows have an id above 0.
  EXPECT_EQ(r, QStringLiteral("2,True,dwa,2"));
  const QString cs = runTest(QStringLiteral("Result := MAINCONNECTION.ConnectionString;")).toString();
  EXPECT_FALSE(cs.contains(QStringLiteral("Password"), Qt::CaseInsensitive)) << cs.toStdString();
  EXPECT_EQ(runTest(QStringLiteral("Result := MAINCONNECTION.ConnectionDefName;")).toString(), defName);
}

// Parameterised tests have no instances to run until the suite is instantiated.
KV_LIBRARY_FLAVOURS(DataFunctionsPg);

}  // namespace
