// Programs whose output a Pascal compiler (Delphi mode, Polish settings) gives
// as shown: parameters by reference, nested routines and the function result,
// open arrays, Currency text, letter case. One table per subject.

#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptErrors.h"

#include <gtest/gtest.h>

namespace {

// Runs short script programs through KvScriptEngine and compares the text left in the variable R
// with the expected output. Tables of Case rows feed the parameterised Dialect suite, whose test
// body hands the program to runProgram; a new engine is built per row, so no row sees globals left
// by another. Script errors at compile time or run time come back as text too and show up as an
// ordinary mismatch. A second suite, DialectRefuses, takes BadCase rows and expects compilation to
// fail with a given message fragment at a given position.
struct Case {
  // Becomes the test name through caseName, so two rows of one table must still differ once spaces
  // and punctuation have turned into '_': "a-b" and "a b" would collide.
  const char* name;
  // Read as UTF-8; the letter case rows depend on it for their Polish literals.
  const char* text;
  const char* expected;  // R after the main block, as text
};

QString runProgram(const QString& text) {
  KvScriptEngine e;
  // Registered before compile because the programs assign R without declaring it. As a Variant it
  // takes an Integer in one row and a string in the next, and toString below turns 20 into "20".
  e.addVariable(QStringLiteral("R"), QStringLiteral("Variant"));
  e.setText(text);
  if (!e.compile()) return QStringLiteral("COMPILE ERROR %1 at %2").arg(e.errorMessage(), e.errorPos());
  try {
    // A script error leaves execute as an exception, not as a return value. Only KvScriptError is
    // turned into text here; another exception type would reach gtest and fail the row there.
    e.execute();
  } catch (const KvScriptError& err) {
    return QStringLiteral("RUNTIME ERROR %1: %2").arg(err.className(), err.message());
  }
  return e.variable(QStringLiteral("R")).toString();
}

// gtest accepts only ASCII letters, digits and '_' in a parameter name, so "two levels down" is
// listed as two_levels_down.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  std::string n = info.param.name;
  // The cast in the loop matters where char is signed: bytes of non-ASCII letters would be
  // negative, and isalnum is undefined for such values.
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

class Dialect : public ::testing::TestWithParam<Case> {};

TEST_P(Dialect, PrintsWhatPascalPrints) {
  const Case& c = GetParam();
  // Both sides are compared as UTF-8 bytes, so a wrong Polish letter or a comma in place of a
  // point fails the row.
  EXPECT_EQ(runProgram(QString::fromUtf8(c.text)).toStdString(), std::string(c.expected)) << c.name;
}

// var and out parameters stand for the caller's variable: every write is seen
// at once, also through another name, and stays when the routine raises.
const Case kReferenceParameters[] = {
    {"same variable passed twice",
     "var X: Integer;\n"
     "procedure Both(var A, B: Integer); begin A := A + 1; B := B * 10; end;\n"
     "begin X := 1; Both(X, X); R := X; end.",
     "20"},
    {"routine changes the global it was given",
     "var G: Integer; S: string;\n"
     "procedure P(var A: Integer); begin A := 5; S := IntToStr(G); G := 7; S := S + ',' + IntToStr(A); end;\n"
     "begin G := 1; P(G); R := S + ',' + IntToStr(G); end.",
     "5,7,7"},
    {"write survives an exception",
     "var X: Integer;\n"
     "procedure P(var A: Integer); begin A := 42; raise Exception.Create('x'); end;\n"
     "begin X := 1; try P(X); except end; R := X; end.",
     "42"},
    {"out and var alias one variable",
     "var X: Integer;\n"
     "procedure P(out A: Integer; var B: Integer); begin A := 3; B := B + A; end;\n"
     "begin X := 1; P(X, X); R := X; end.",
     "6"},
    {"out clears a text, not an integer",
     "var X: Integer; S: string;\n"
     "procedure P(out A: Integer; out T: string); begin R := IntToStr(A) + '[' + T + ']'; A := 1; T := 'n'; end;\n"
     "begin X := 5; S := 'old'; P(X, S); R := R + ' ' + IntToStr(X) + S; end.",
     "5[] 1n"},
    {"array element passed twice",
     "var A: array[0..2] of Integer;\n"
     "procedure Both(var X, Y: Integer); begin X := X + 1; Y := Y * 10; end;\n"
     "begin A[1] := 1; Both(A[1], A[1]); R := IntToStr(A[0]) + ',' + IntToStr(A[1]) + ',' + IntToStr(A[2]); end.",
     "0,20,0"},
    {"var parameter passed on and read by a nested routine",
     "var X: Integer;\n"
     "procedure Twice(var Z: Integer); begin Z := Z * 2; end;\n"
     "procedure Outer(var Y: Integer);\n"
     "  procedure Bump; begin Y := Y + 1; end;\n"
     "begin Twice(Y); Bump; Twice(Y); end;\n"
     "begin X := 5; Outer(X); R := X; end.",
     "22"},
    {"strings appended through a var parameter",
     "var S: string;\n"
     "procedure Add(var T: string; const U: string); begin T := T + U; T := T + '.'; end;\n"
     "begin S := 'ab'; Add(S, S); R := S; end.",
     "abab."},
    {"value parameters are copies",
     "var X: Integer; S: string;\n"
     "procedure P(A: Integer; B: string); begin A := 9; B := B + 'z'; S := B; end;\n"
     "begin X := 1; S := 'q'; P(X, S); R := IntToStr(X) + S; end.",
     "1qz"},
    {"local variable by reference",
     "var S: string;\n"
     "procedure Run; var L: Integer;\n"
     "  procedure Add(var V: Integer; N: Integer); begin V := V + N; S := S + IntToStr(L); end;\n"
     "begin L := 1; Add(L, 2); Add(L, 3); end;\n"
     "begin Run; R := S; end.",
     "36"},
    {"dynamic array var parameter resized",
     "type TIntArr = array of Integer;\n"
     "var D: TIntArr;\n"
     "procedure Grow(var E: TIntArr); begin SetLength(E, 3); E[2] := 7; end;\n"
     "begin Grow(D); R := IntToStr(Length(D)) + IntToStr(D[2]); end.",
     "37"},
};
// In the first row A and B both name X: 1 + 1 stores 2, then B reads that 2 and stores 20. Copying
// in and out would leave 2 or 10 instead. In the nested row 5 is doubled to 10, bumped to 11 and
// doubled to 22, so Bump must see what Twice wrote.
INSTANTIATE_TEST_SUITE_P(ReferenceParameters, Dialect, ::testing::ValuesIn(kReferenceParameters), caseName);

// A routine nested in a function reaches its result, by Result or by the
// function's name.
const Case kNestedResult[] = {
    {"nested procedure writes Result",
     "function F: Integer;\n"
     "  procedure SetIt; begin Result := 42; end;\n"
     "begin Result := 1; SetIt; end;\n"
     "begin R := F; end.",
     "42"},
    {"nested procedure assigns the function name",
     "function G: string;\n"
     "  procedure Inner; begin G := 'n'; end;\n"
     "begin Inner; end;\n"
     "begin R := G; end.",
     "n"},
    {"two levels down",
     "function F(N: Integer): Integer;\n"
     "  procedure A;\n"
     "    procedure B; begin Result := Result + N; end;\n"
     "  begin B; B; end;\n"
     "begin Result := 1; A; end;\n"
     "begin R := F(20); end.",
     "41"},
    {"nested function keeps its own Result",
     "function F: Integer;\n"
     "  function Inner: Integer; begin Result := 1; end;\n"
     "begin Result := Inner + 10; end;\n"
     "begin R := F; end.",
     "11"},
};
// Two levels down, B adds N to the Result of F twice: 1 + 20 + 20 = 41. In the last row Inner is
// itself a function, so Result inside it is its own and the outer one becomes 1 + 10.
INSTANTIATE_TEST_SUITE_P(NestedResult, Dialect, ::testing::ValuesIn(kNestedResult), caseName);

// Open-array parameters count from 0 whatever the bounds of the array
// passed; nil and Copy on dynamic arrays.
const Case kOpenArrays[] = {
    {"open array starts at zero",
     "function Sum(const A: array of Integer): string; var i: Integer; begin Result := IntToStr(Low(A)) + '..' + IntToStr(High(A)) + ':'; for i := Low(A) to High(A) do Result := Result + IntToStr(A[i]); end;\n"
     "var S: array[1..4] of Integer;\n"
     "begin S[1] := 1; S[2] := 2; S[3] := 3; S[4] := 4; R := Sum(S) + ' ' + Sum([5, 6]) + ' ' + IntToStr(Length(S)); end.",
     "0..3:1234 0..1:56 4"},
    {"var open array writes through",
     "procedure Twice(var A: array of Integer); var i: Integer; begin for i := 0 to High(A) do A[i] := A[i] * 2; end;\n"
     "var S: array[1..3] of Integer;\n"
     "begin S[1] := 1; S[2] := 2; S[3] := 3; Twice(S); R := IntToStr(S[1]) + IntToStr(S[2]) + IntToStr(S[3]); end.",
     "246"},
    {"nil empties a dynamic array",
     "var D: array of Integer;\n"
     "begin SetLength(D, 3); D := nil; R := Length(D); end.",
     "0"},
    {"Copy of a dynamic array",
     "var D, E: array of Integer; i: Integer;\n"
     "begin SetLength(D, 5); for i := 0 to 4 do D[i] := i * 10; E := Copy(D, 1, 3); R := IntToStr(Length(E)) + ':' + IntToStr(E[0]) + ',' + IntToStr(E[2]); E := Copy(D, 3, 10); R := R + ' ' + IntToStr(Length(E)) + ':' + IntToStr(E[1]); E[0] := 99; R := R + ' ' + IntToStr(D[3]); end.",
     "3:10,30 2:40 30"},
};
// S runs from 1 to 4 but is seen as 0..3 inside Sum. Copy(D, 3, 10) asks for ten elements where
// two remain, so E holds 30 and 40; setting E[0] to 99 then leaves D[3] at 30, which shows that
// Copy shares no storage.
INSTANTIATE_TEST_SUITE_P(OpenArrays, Dialect, ::testing::ValuesIn(kOpenArrays), caseName);

// A Currency rounds from its exact decimal, half away from zero.
const Case kCurrencyText[] = {
    {"FormatFloat of a Currency",
     "var C: Currency;\n"
     "begin C := 2.675; R := FormatFloat('0.00', C); C := 600.275; R := R + ' ' + FormatFloat('0.00', C); C := -2.675; R := R + ' ' + FormatFloat('0.00', C) + ' ' + FormatFloat('0.00;(0.00)', C) + ' ' + FormatFloat('0', 2.5 + C * 0); end.",
     "2,68 600,28 -2,68 (2,68) 3"},
    {"Format of a Currency",
     "var C: Currency;\n"
     "begin C := 2.675; R := Format('%.2f|%.1f|%n', [C, C, C]); C := 600.275; R := R + ' ' + Format('%.2f', [C]); end.",
     "2,68|2,7|2,68 600,28"},
    {"CurrToStr and FloatToStrF of a Currency",
     "var C: Currency;\n"
     "begin C := 2.675; R := CurrToStr(C) + ' ' + FloatToStrF(C, ffFixed, 15, 2) + ' ' + FloatToStrF(C, ffNumber, 15, 2); end.",
     "2,675 2,68 2,68"},
    {"Currency mixed with Integer",
     "var C, D: Currency; I: Integer;\n"
     "begin C := 1.3375; I := 2; D := C * I; R := FormatFloat('0.00', D) + ' ' + FormatFloat('0.00', C * 2) + ' ' + FormatFloat('0.00', C + 1.3375); C := 0.1; R := R + ' ' + CurrToStr(C * 3 - 0.3) + ' ' + CurrToStr(C + I); end.",
     "2,68 2,68 2,68 0 2,1"},
};
// The nearest double to 2.675 lies slightly below it and would round to 2,67; the exact decimal
// gives 2,68. In the same way C * 3 - 0.3 with C = 0.1 is exactly 0, where doubles leave a tiny
// remainder.
INSTANTIATE_TEST_SUITE_P(CurrencyText, Dialect, ::testing::ValuesIn(kCurrencyText), caseName);

// SameText, CompareText, UpperCase and LowerCase know the case of A to Z only;
// the Ansi forms change every letter.
const Case kLetterCase[] = {
    {"SameText compares only A to Z without case",
     "begin R := BoolToStr(SameText('Łódź', 'łódź'), True) + ' ' + BoolToStr(SameText('Łódź', 'ŁÓDŹ'), True) + ' ' + BoolToStr(SameText('Łódź', 'ŁóDź'), True) + ' ' + BoolToStr(SameText('abc', 'ABC'), True) + ' ' + IntToStr(CompareText('ab', 'AB')); end.",
     "False False True True 0"},
    {"UpperCase and LowerCase change only A to Z",
     "begin R := UpperCase('zażółć gęślą') + '|' + LowerCase('ZAŻÓŁĆ GĘŚLĄ'); end.",
     "ZAżółć GęśLą|zaŻÓŁĆ gĘŚlĄ"},
    {"AnsiUpperCase and AnsiLowerCase change every letter",
     "begin R := AnsiUpperCase('zażółć gęślą') + '|' + AnsiLowerCase('ZAŻÓŁĆ GĘŚLĄ'); end.",
     "ZAŻÓŁĆ GĘŚLĄ|zażółć gęślą"},
};
// 'Łódź' and 'ŁóDź' differ only in d and D, so SameText accepts them; 'łódź' differs in its first
// letter, which lies outside A to Z, and is refused.
INSTANTIATE_TEST_SUITE_P(LetterCase, Dialect, ::testing::ValuesIn(kLetterCase), caseName);

// CommaText writes an empty item as nothing between commas; a list of one
// empty item as "".
const Case kStringLists[] = {
    {"CommaText of empty items",
     "var L: TStringList;\n"
     "begin L := TStringList.Create; L.Add('a'); L.Add(''); L.Add('b'); R := L.CommaText; L.Clear; L.Add(''); R := R + ' ' + L.CommaText; L.Add(''); R := R + ' ' + L.CommaText; L.Clear; R := R + ' [' + L.CommaText + '] '; L.Add('a b'); L.Add('c'); R := R + L.CommaText; L.Free; end.",
     "a,,b \"\" , [] \"a b\",c"},
};
// The quotes keep a list of one empty item apart from an empty list, which prints nothing between
// the brackets. With a second empty item the comma alone is enough. 'a b' is quoted because of its
// space.
INSTANTIATE_TEST_SUITE_P(StringLists, Dialect, ::testing::ValuesIn(kStringLists), caseName);

// A row whose program must be refused by the compiler; it is never executed.
struct BadCase {
  const char* name;
  const char* text;
  const char* message;  // a part of the message
  // Line and column, both counted from 1. In "begin A := 1" the A stands in column 7. For a bad
  // argument the position is that of the routine's name, so Q(A) also reports column 7, not the
  // column of A.
  const char* pos;
};

// A fixture has one parameter type, so rows of BadCase need a class apart from Dialect.
class DialectRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(DialectRefuses, AtCompileTime) {
  const BadCase& c = GetParam();
  KvScriptEngine e;
  e.addVariable(QStringLiteral("R"), QStringLiteral("Variant"));
  e.setText(QString::fromUtf8(c.text));
  // The three checks are non-fatal, so a wrong message and a wrong position are reported together
  // in one run.
  EXPECT_FALSE(e.compile());
  EXPECT_TRUE(e.errorMessage().contains(QString::fromUtf8(c.message))) << e.errorMessage().toStdString();
  EXPECT_EQ(e.errorPos().toStdString(), std::string(c.pos)) << e.errorMessage().toStdString();
}

// Same mapping as caseName; the generator's argument type is tied to the row type.
std::string badCaseName(const ::testing::TestParamInfo<BadCase>& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

// const parameters are read-only.
const BadCase kReadOnly[] = {
    {"assignment to a const parameter", "procedure P(const A: Integer);\nbegin A := 1; end;\nbegin end.",
     "Nie można przypisać wartości do parametru const 'A'", "2:7"},
    {"const parameter passed as var", "procedure Q(var B: Integer); begin end;\nprocedure P(const A: Integer);\nbegin Q(A); end;\nbegin end.",
     "Parametr 'B' wymaga zmiennej", "3:7"},
    {"Inc of a const parameter", "procedure P(const A: Integer);\nbegin Inc(A); end;\nbegin end.", "Wymagana zmienna", "2:7"},
};
// When a const is passed as var, the message names the callee's parameter B, not the A that was
// passed. Inc gives a message without a parameter name.
INSTANTIATE_TEST_SUITE_P(ReadOnly, DialectRefuses, ::testing::ValuesIn(kReadOnly), badCaseName);

}  // namespace
