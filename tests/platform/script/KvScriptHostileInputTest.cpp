// Inputs that once crashed the compiler, escaped it as an exception, or ran
// into undefined behaviour. Each must end in a positioned compile error, a
// positioned run-time script error or a value.

#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptErrors.h"

#include <gtest/gtest.h>

namespace {

// One source text and the verdict expected from the compiler. The name also becomes part of the
// GoogleTest test name, so it has to be unique in the table and made of letters, digits and
// underscores.
struct CompileCase {
  const char* name;
  QString text;
  bool compiles;  // false: a compile error with a position
};

// GoogleTest finds this overload by argument-dependent lookup when it describes a parameter.
// Without it the raw bytes of the struct would be printed.
void PrintTo(const CompileCase& c, std::ostream* os) { *os << c.name; }

class HostileCompile : public ::testing::TestWithParam<CompileCase> {};

TEST_P(HostileCompile, EndsInAResultOrAPositionedError) {
  const CompileCase& c = GetParam();
  KvScriptEngine e;
  e.setText(c.text);
  bool ok = false;
  // The result is assigned inside the macro, so an exception fails the case right here. The checks
  // below would mean nothing after one, hence ASSERT and not EXPECT.
  ASSERT_NO_THROW(ok = e.compile());
  EXPECT_EQ(ok, c.compiles) << e.errorMessage().toStdString();
  if (!ok) {
    // A refused text has to leave a message and a real position behind. Lines and columns count
    // from 1, so 0 would mean that no position was recorded.
    EXPECT_FALSE(e.errorMessage().isEmpty());
    EXPECT_GT(e.errorLine(), 0);
    EXPECT_GT(e.errorCol(), 0);
  }
}

QString repeated(const char* piece, int times) { return QString::fromLatin1(piece).repeated(times); }

// Several of the deep cases are complete programs, such as nested_not and nested_minus, and must
// be refused for their depth alone. moderate_nesting_compiles guards the other side: 100
// parentheses have to be accepted, so a nesting limit may not be set that low. In
// bool_against_huge_float, 8 < 8 gives False and False < 9E88 gives True without a conversion of
// 9E88 to an integer, so it compiles, while not and mod need an integer operand and fail on 1e30.
INSTANTIATE_TEST_SUITE_P(
    Regression, HostileCompile,
    ::testing::Values(
        // A default that names an identifier, read while routines are pre-scanned.
        CompileCase{"default_identifier_unterminated", QStringLiteral("procedure p(a=g"), false},
        CompileCase{"default_constant_name", QStringLiteral("procedure P(a: Integer = MaxInt); begin end; begin end."), true},
        CompileCase{"default_constant_expression", QStringLiteral("procedure P(a: Integer = MaxInt div 2 + 1); begin end; begin end."), true},
        CompileCase{"default_variable", QStringLiteral("var g: Integer;\nprocedure P(a: Integer = g); begin end; begin end."), false},
        CompileCase{"default_call", QStringLiteral("procedure P(a: string = IntToStr(1)); begin end; begin end."), false},
        // Initialisers and defaults that do not convert.
        CompileCase{"object_initialised_with_number", QStringLiteral("var L: TList = 1; begin end."), false},
        CompileCase{"object_default_number", QStringLiteral("procedure P(a: TList = 1); begin end; begin end."), false},
        CompileCase{"integer_initialised_with_text", QStringLiteral("var I: Integer = 'x'; begin end."), false},
        // Float to integer out of range at compile time.
        CompileCase{"bool_against_huge_float", QStringLiteral("const K = 8 < 8 < 9E88; begin end."), true},
        CompileCase{"not_of_huge_float", QStringLiteral("const K = not 1e30; begin end."), false},
        CompileCase{"mod_of_huge_float", QStringLiteral("const K = 1e30 mod 7; begin end."), false},
        // Nesting on every recursive path of the parser.
        CompileCase{"nested_array_types", QStringLiteral("var a: ") + repeated("array of ", 100000) + QStringLiteral("Integer; begin end."), false},
        CompileCase{"nested_routines", repeated("procedure P;\n", 50000) + QStringLiteral("begin end."), false},
        CompileCase{"nested_parentheses", QStringLiteral("begin ") + repeated("(", 100000) + QStringLiteral("1"), false},
        CompileCase{"nested_not", QStringLiteral("const K = ") + repeated("not ", 100000) + QStringLiteral("1; begin end."), false},
        CompileCase{"nested_minus", QStringLiteral("const K = ") + repeated("-", 100000) + QStringLiteral("1; begin end."), false},
        CompileCase{"nested_begin", repeated("begin ", 100000), false},
        CompileCase{"nested_if", QStringLiteral("begin ") + repeated("if True then ", 100000) + QStringLiteral("; end."), false},
        CompileCase{"nested_array_constant", QStringLiteral("const A: array of Integer = ") + repeated("(", 100000), false},
        CompileCase{"nested_set", QStringLiteral("const K = ") + repeated("[", 100000), false},
        CompileCase{"nested_index", QStringLiteral("var a: array of Variant; begin a") + repeated("[a", 100000), false},
        CompileCase{"moderate_nesting_compiles",
                    QStringLiteral("var a: array of array of Integer; x: Integer;\nbegin x := ") + repeated("(", 100) +
                        QStringLiteral("1") + repeated(")", 100) + QStringLiteral("; end."),
                    true}),
    [](const ::testing::TestParamInfo<CompileCase>& i) { return std::string(i.param.name); });

// The expression is pasted into a script at three places, and errorClass names both the script
// class used in the handler and the class expected by the host.
struct RunCase {
  const char* name;
  const char* expression;
  const char* errorClass;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class HostileRun : public ::testing::TestWithParam<RunCase> {};

// Each expression raises a positioned script error of its class out of
// callFunction and execute, and the script can catch it by that class.
TEST_P(HostileRun, GivesAPositionedScriptError) {
  const RunCase& c = GetParam();
  KvScriptEngine e;
  const QString expr = QString::fromUtf8(c.expression);
  e.setText(QStringLiteral("var V: Variant;\nfunction Run: Variant;\nbegin\n  V := 1;\n  Result := %1;\nend;\n"
                           "function Catch: string;\nbegin\n  try\n    V := 1; V := %1;\n    Result := 'none';\n  except\n"
                           "    on E: %2 do Result := 'caught ' + E.Message;\n  end;\nend;\nbegin\n  V := 1; V := %1;\nend.")
                .arg(expr, QString::fromLatin1(c.errorClass)));
  ASSERT_TRUE(e.compile()) << e.errorMessage().toStdString();
  try {
    e.callFunction(QStringLiteral("Run"));
    // This records the failure without leaving the test, so the main block and Catch are still
    // tried.
    ADD_FAILURE() << "no error";
  } catch (const KvScriptError& err) {
    EXPECT_EQ(err.className(), QString::fromLatin1(c.errorClass)) << err.message().toStdString();
    EXPECT_EQ(err.line(), 5);
    EXPECT_FALSE(err.message().isEmpty());
  } catch (const std::exception& other) {
    // Any other C++ exception means that a failure inside a library function was not turned into a
    // script error. Its type and text are reported to help find the source.
    ADD_FAILURE() << "escaped as " << typeid(other).name() << ": " << other.what();
  }
  try {
    e.execute();
    ADD_FAILURE() << "no error";
  } catch (const KvScriptError& err) {
    EXPECT_EQ(err.line(), 17);
  } catch (const std::exception& other) {
    ADD_FAILURE() << "escaped as " << typeid(other).name() << ": " << other.what();
  }
  // Catch returns 'none' if the expression raises nothing. If the error has a class other than the
  // one named in the handler, it leaves callFunction as an exception and fails the test too.
  EXPECT_TRUE(e.callFunction(QStringLiteral("Catch")).toString().startsWith(QStringLiteral("caught ")));
}

// With V equal to 1 the range cases work on 1e30, -1e30 and 1e19, all outside Int64, whose largest
// value is about 9.22e18. They must give ERangeError, while bad dates, times and formats give
// EConvertError.
INSTANTIATE_TEST_SUITE_P(
    Regression, HostileRun,
    ::testing::Values(RunCase{"format_float_empty_sections", "FormatFloat(';;;', 4)", "EConvertError"},
                      RunCase{"format_integer_of_text", "Format('%d', ['x'])", "EConvertError"},
                      RunCase{"encode_date_february_30", "EncodeDate(2023, 2, 30)", "EConvertError"},
                      RunCase{"format_date_time_huge", "FormatDateTime('yyyy', 1e20)", "EConvertError"},
                      RunCase{"date_to_str_huge", "DateToStr(1e20)", "EConvertError"},
                      RunCase{"str_to_date_bad", "StrToDate('32-13-2020')", "EConvertError"},
                      RunCase{"encode_time_bad", "EncodeTime(25, 0, 0, 0)", "EConvertError"},
                      RunCase{"not_of_huge_float", "not (V * 1e30)", "ERangeError"},
                      RunCase{"mod_of_huge_float", "(V * 1e30) mod 7", "ERangeError"},
                      RunCase{"round_of_huge_float", "Round(V * 1e30)", "ERangeError"},
                      RunCase{"trunc_of_huge_float", "Trunc(V * -1e30)", "ERangeError"},
                      RunCase{"integer_of_huge_float", "Integer(V * 1e19) + 1", "ERangeError"}),
    [](const ::testing::TestParamInfo<RunCase>& i) { return std::string(i.param.name); });

}  // namespace

TEST(ScriptHostileInput, OutOfRangeValuesNeverWrap) {
  KvScriptEngine e;
  // The first loop ends at the largest Int64 and must run twice; a counter stepped past the end
  // before the comparison would overflow. The downto loop starts and ends at the smallest Int64
  // and must run once. That value is written as -9223372036854775807 - 1 because
  // 9223372036854775808 does not fit in Int64. Abs of it has no positive counterpart and is
  // expected to return the same value. Last, False < 9E88 holds and adds T, which gives "2 1
  // -9223372036854775808 T".
  e.setText(QStringLiteral(
      "function Run: string; var I, N: Int64; B: Boolean; s: string;\nbegin\n"
      "  N := 0; for I := 9223372036854775806 to 9223372036854775807 do Inc(N);\n"
      "  s := IntToStr(N);\n"
      "  N := 0; for I := -9223372036854775807 - 1 downto -9223372036854775807 - 1 do Inc(N);\n"
      "  s := s + ' ' + IntToStr(N);\n"
      "  s := s + ' ' + IntToStr(Abs(-9223372036854775807 - 1));\n"
      "  B := 8 < 8 < 9E88; if B then s := s + ' T' else s := s + ' F';\n"
      "  Result := s;\nend;\nbegin end."));
  ASSERT_TRUE(e.compile()) << e.errorMessage().toStdString();
  EXPECT_EQ(e.callFunction(QStringLiteral("Run")).toString(), QStringLiteral("2 1 -9223372036854775808 T"));
}
