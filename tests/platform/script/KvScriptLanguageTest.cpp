// Programs with their expected result, one per language feature; compile
// errors with their positions; run-time errors.

#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptErrors.h"

#include <gtest/gtest.h>

namespace {

// A script that leaves its answer in R, with that answer as text. The scripts do not declare R
// themselves; runProgram registers it for them.
struct Program {
  const char* name;
  const char* text;
  const char* expected;  // R after the main block, as text
};

// Compiles and runs one script in an engine of its own and turns each handled outcome into a
// string. A compile or run-time error thus shows up as a readable mismatch against the expected
// text, with no separate checks in the test.
QString runProgram(const QString& text) {
  KvScriptEngine e;
  // R has to be registered before compile, or each script that assigns to it would stop with an
  // undeclared identifier. As a Variant it can take a number, a string, a Boolean or Null.
  e.addVariable(QStringLiteral("R"), QStringLiteral("Variant"));
  e.setText(text);
  // The message and position go into the result, so a broken table row shows where the compiler
  // stopped.
  if (!e.compile()) return QStringLiteral("COMPILE ERROR %1 at %2").arg(e.errorMessage(), e.errorPos());
  try {
    e.execute();
  } catch (const KvScriptError& err) {
    // Only errors the script did not catch get here. A row that tests exceptions handles them in
    // the script and reports through R.
    return QStringLiteral("RUNTIME ERROR %1: %2").arg(err.className(), err.message());
  }
  QVariant r = e.variable(QStringLiteral("R"));
  // Null is a valid QVariant holding a null pointer, while an unassigned R is an invalid one. Both
  // would turn into an empty string in toString, so they get marks of their own and cannot pass
  // for an empty text.
  if (r.typeId() == QMetaType::Nullptr) return QStringLiteral("<Null>");
  if (!r.isValid()) return QStringLiteral("<Unassigned>");
  // This is Qt's conversion and not the script's. A Boolean left in R reads "true", whereas
  // BoolToStr(x, True) in a script gives "True", and 7 / 2 reads "3.5" with a point, whereas
  // FloatToStr(1.5) gives "1,5".
  return r.toString();
}

// Many rows encode an order of evaluation in their number. In the left-to-right row x is 1, so x +
// Bump is 1 + 1 = 2 and x becomes 11; then Bump returns 1 and raises x to 21, so R is 2 * 100 + (1
// + 21) = 222. In the index row Grow enlarges the array to 100 before a[50] is looked up, which
// gives 7 + 100 = 107. In the nested row Outer(4) collects four dots, then 24, then the depth 5,
// which gives "....245".
const Program kPrograms[] = {
    {"integer operators", "begin R := 7 div 2 * 10 + 7 mod 3 - (2 shl 3) + (256 shr 4); end.", "31"},
    {"real division", "begin R := 7 / 2; end.", "3.5"},
    {"precedence and unary minus", "begin R := -2 * 3 + 10 - -4; end.", "8"},
    {"strings quotes and chars", "begin R := 'It''s' + #32 + 'ok'#33; end.", "It's ok!"},
    {"bitwise not and xor", "begin R := IntToStr(not 0) + ',' + IntToStr(12 and 10) + ',' + IntToStr(5 xor 3) + ',' + IntToStr(4 or 1); end.", "-1,8,6,5"},
    {"boolean operators",
     "var a, b: Boolean; begin a := True; b := False; R := (a and not b) and (a or b) and (a xor b) and not (a = b); end.", "true"},
    {"short-circuit evaluation",
     "var n: Integer;\nfunction Touch: Boolean; begin n := n + 1; Result := True; end;\n"
     "begin n := 0; if False and Touch then n := 100; if True or Touch then n := n + 10; R := n; end.", "10"},
    {"operands are evaluated left to right",
     "var x: Integer;\nfunction Bump: Integer; begin x := x + 10; Result := 1; end;\n"
     "begin x := 1; R := x + Bump; R := R * 100 + (Bump + x); end.", "222"},
    {"comparisons", "begin R := ('abc' < 'abd') and (2 <= 2) and (3 > 2.5) and ('a' <> 'A') and (1 = 1.0); end.", "true"},
    {"if else chain",
     "var i: Integer; s: string; begin for i := 1 to 4 do if i = 1 then s := s + 'a' else if i = 2 then s := s + 'b' else s := s + 'c'; R := s; end.", "abcc"},
    {"case with lists ranges and else",
     "var i: Integer; s: string; begin for i := 0 to 7 do case i of 1, 3: s := s + 'o'; 4..5: s := s + 'r'; 0: begin s := s + 'z'; end; else s := s + '-'; end; R := s; end.",
     "zo-orr--"},
    {"case on strings", "var s: string; begin s := 'b'; case s of 'a': R := 1; 'b': R := 2; end; end.", "2"},
    {"for downto break continue",
     "var i: Integer; s: string; begin for i := 10 downto 1 do begin if i = 8 then continue; if i = 5 then break; s := s + IntToStr(i); end; R := s; end.",
     "10976"},
    {"for over characters", "var c: Char; s: string; begin for c := 'a' to 'e' do s := s + c; R := s; end.", "abcde"},
    {"while and repeat",
     "var i, j: Integer; begin i := 0; while i < 5 do i := i + 1; j := 0; repeat j := j + 2; until j >= 7; R := i * 100 + j; end.", "508"},
    {"recursion", "function Fib(n: Integer): Integer; begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2); end;\nbegin R := Fib(15); end.", "610"},
    {"function name as result and exit",
     "function F(x: Integer): Integer; begin F := x * 2; if x > 2 then Exit; F := -1; end;\n"
     "function G(x: Integer): string; begin if x = 0 then Exit('zero'); Result := 'other'; end;\n"
     "begin R := IntToStr(F(1)) + ',' + IntToStr(F(3)) + ',' + G(0) + ',' + G(1); end.",
     "-1,6,zero,other"},
    {"var out and const parameters",
     "procedure Swap(var a, b: Integer); var t: Integer; begin t := a; a := b; b := t; end;\n"
     "procedure Get(out v: string; const p: string); begin v := p + '!'; end;\n"
     "procedure Keep(a: Integer); begin a := 99; end;\n"
     "var x, y: Integer; s: string; begin x := 1; y := 2; Swap(x, y); Get(s, 'hi'); Keep(x); R := IntToStr(x) + IntToStr(y) + s; end.",
     "21hi!"},
    {"var parameter into array element and string",
     "procedure AddOne(var v: Integer); begin v := v + 1; end;\nvar a: array[1..3] of Integer; begin AddOne(a[2]); AddOne(a[2]); R := a[1] + a[2] * 10; end.", "20"},
    {"nested routines see the variables of their parents",
     "function Outer(n: Integer): string;\n"
     "var acc: string; depth: Integer;\n"
     "  procedure Add(const s: string); begin acc := acc + s; Inc(depth); end;\n"
     "  function Fact(k: Integer): Integer;\n"
     "    procedure Note; begin Add('.'); end;\n"
     "  begin Note; if k <= 1 then Result := 1 else Result := k * Fact(k - 1); end;\n"
     "begin acc := ''; depth := 0; Add(IntToStr(Fact(n))); Result := acc + IntToStr(depth); end;\n"
     "function Inner: Integer; begin Result := 5; end;\n"
     "begin R := Outer(4) + '/' + Outer(1) + IntToStr(Inner); end.",
     "....245/.125"},
    {"forward call to a routine declared later", "function A: Integer; begin Result := B + 1; end;\nfunction B: Integer; begin Result := 41; end;\nbegin R := A; end.", "42"},
    {"try except on class with message",
     "var a, b: Integer; begin b := 0; try a := 1 div b; R := 'no'; except on E: EDivByZero do R := E.ClassName + ':' + E.Message; end; end.",
     "EDivByZero:Dzielenie przez zero"},
    {"try except catches with the nearest matching class",
     "begin try raise EConvertError.Create('bad'); except on E: EDivByZero do R := 'div'; on E: Exception do R := 'any ' + E.Message; end; end.", "any bad"},
    {"except without on and else part",
     "begin try StrToInt('x1'); except R := 'caught'; end; try raise Exception.Create('q'); except on E: EDivByZero do R := 'no'; else R := R + '+else'; end; end.",
     "caught+else"},
    {"try finally runs on exit and error",
     "var s: string;\nprocedure P; begin try s := s + 'a'; Exit; finally s := s + 'f'; end; end;\n"
     "begin P; try try raise Exception.Create('x'); finally s := s + 'g'; end; except s := s + 'e'; end; R := s; end.",
     "afge"},
    {"re-raise keeps the class",
     "begin try try raise EConvertError.Create('inner'); except on E: Exception do begin R := 'seen'; raise; end; end; except on E: EConvertError do R := R + ',' + E.Message; end; end.",
     "seen,inner"},
    {"raise object in handler", "begin try try raise Exception.CreateFmt('n=%d', [5]); except on E: Exception do raise E; end; except on E: Exception do R := E.Message; end; end.", "n=5"},
    {"abort is an EAbort", "begin try Abort; R := 'no'; except on E: EAbort do R := E.ClassName; end; end.", "EAbort"},
    {"break inside try finally", "var i: Integer; s: string; begin for i := 1 to 3 do try if i = 2 then Break; s := s + IntToStr(i); finally s := s + 'f'; end; R := s; end.", "1ff"},
    {"with statement", "var L: TStringList; begin L := TStringList.Create; with L do begin Add('x'); Add('y'); R := Count; end; L.Free; end.", "2"},
    {"static and dynamic arrays",
     "var a: array[1..3] of Integer; d: array of string; i: Integer; begin for i := Low(a) to High(a) do a[i] := i * i; SetLength(d, 2); d[0] := 'p'; d[1] := 'q'; R := IntToStr(a[1] + a[2] + a[3]) + d[0] + d[High(d)] + IntToStr(Length(d)); end.",
     "14pq2"},
    {"array assignment copies",
     "var a, b: array of Integer; begin SetLength(a, 1); a[0] := 1; b := a; b[0] := 2; R := a[0] * 10 + b[0]; end.", "12"},
    {"variant arrays",
     "var v: Variant; begin v := VarArrayCreate([0, 2], varVariant); v[0] := 'a'; v[2] := 3; R := IntToStr(VarArrayHighBound(v, 1)) + v[0] + IntToStr(v[2]) + IntToStr(VarArrayHighBound(VarArrayOf([1, 2, 3, 4]), 1)); end.",
     "2a33"},
    {"set membership", "var c: string; begin c := 'b'; R := (3 in [1..5, 7]) and not (6 in [1..5, 7]) and (c in ['a'..'c']); end.", "true"},
    {"set variables and flags",
     "var f: TReplaceFlags; begin f := [rfReplaceAll]; f := f + [rfIgnoreCase]; R := StringReplace('aAa', 'a', 'x', f) + StringReplace('aAa', 'a', 'x', [rfReplaceAll]) + BoolToStr(rfIgnoreCase in f, True); end.",
     "xxxxAxTrue"},
    {"string indexing", "var s: string; begin s := 'abc'; s[2] := 'X'; R := s + s[1] + IntToStr(Length(s)); end.", "aXca3"},
    {"inc dec ord chr succ pred",
     "var i: Integer; c: Char; begin i := 5; Inc(i); Inc(i, 10); Dec(i, 2); c := 'a'; Inc(c); R := IntToStr(i) + c + IntToStr(Ord('A')) + Chr(66) + Succ('x') + IntToStr(Pred(10)); end.",
     "14b65By9"},
    {"null and unassigned",
     "var v, w: Variant; begin v := Null; R := BoolToStr(VarIsNull(v), True) + BoolToStr(VarIsNull(v + 1), True) + BoolToStr(VarIsEmpty(w), True) + BoolToStr(v = Null, True) + VarToStr(v) + '.'; end.",
     "TrueTrueTrueTrue."},
    {"variant conversions", "var v: Variant; i: Integer; begin v := '12'; i := v; v := i + 1; R := v + 0.5; end.", "13.5"},
    {"string plus number text is numeric", "var v: Variant; begin v := '2'; R := v + 3; end.", "5"},
    {"global initializers and constants",
     "const K = 6 * 7; S = 'abc'; var G: Integer = 5; begin R := IntToStr(K + G) + S; end.", "47abc"},
    {"typed array constants",
     "const Names: array[1..3] of string = ('a', 'b', 'c'); Grid: array[0..1] of array[0..1] of Integer = ((1, 2), (3, 4));\n"
     "var Days: array of Integer = (31, 28);\n"
     "begin R := Names[1] + Names[3] + IntToStr(Grid[1][0]) + IntToStr(Days[1] + Length(Days)); end.", "ac330"},
    {"enumerations declared in the script", "type TColor = (clRed, clGreen, clBlue); var c: TColor; begin c := clBlue; R := Ord(c) + Ord(clGreen); end.", "3"},
    {"comments of every kind", "begin // line\n { brace } (* star\n *) R := 1; { R := 2; } (* R := 3; *) end.", "1"},
    {"case-insensitive names", "VAR x: integer; BEGIN X := 3; r := x; END.", "3"},
    {"currency is exact", "var c: Currency; begin c := 0.1; c := c + 0.2; R := c = 0.3; end.", "true"},
    {"date arithmetic", "var d: TDateTime; begin d := EncodeDate(2024, 2, 28) + 1; R := FormatDateTime('yyyy-mm-dd', d) + ' ' + FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024, 1, 31), 1)); end.",
     "2024-02-29 2024-02-29"},
    {"string functions",
     "begin R := Copy('abcdef', 2, 3) + IntToStr(Pos('cd', 'abcdef')) + UpperCase('x') + LowerCase('Y') + Trim('  t ') + TrimLeft(' l') + TrimRight('r ') + QuotedStr('it''s') + IntToStr(StrToIntDef('zz', 7)); end.",
     "bcd3Xytlr'it''s'7"},
    {"more library", "begin R := Copy('abc', 2, MaxInt) + BoolToStr(Odd(3), True) + VarToStrDef(Null, '-') + BoolToStr(StrToBool('true'), True) + IntToStr(Round(Pi * 100)); end.",
     "bcTrue-True314"},
    {"delete and insert", "var s: string; begin s := 'abcdef'; Delete(s, 2, 3); Insert('XY', s, 2); R := s; end.", "aXYef"},
    {"format", "begin R := Format('%d-%s-%.2f-%5s|%-3d|%x', [42, 'ab', 3.14159, 'r', 7, 255]); end.", "42-ab-3,14-    r|7  |FF"},
    {"polish number and date texts",
     "begin R := FloatToStr(1.5) + ' ' + FormatFloat('#,##0.00', 1234.5) + ' ' + DateToStr(EncodeDate(2024, 3, 9)) + ' ' + FloatToStr(StrToFloat('2,25') + StrToFloat('0.25')); end.",
     "1,5 1\u00a0234,50 2024-03-09 2,5"},
    {"date parts", "var y, m, d: Word; begin DecodeDate(EncodeDate(2023, 12, 24), y, m, d); R := IntToStr(y) + IntToStr(m) + IntToStr(d) + IntToStr(DayOfWeek(EncodeDate(2023, 12, 24))); end.", "202312241"},
    {"invalid date is an EConvertError", "begin try EncodeDate(2023, 2, 30); except on E: EConvertError do R := 'bad date'; end; end.", "bad date"},
    {"bad format is an EConvertError", "begin try R := Format('%d', ['x']); except on E: EConvertError do R := 'bad format'; end; end.", "bad format"},
    {"math", "begin R := IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Trunc(-2.7)) + FloatToStr(Int(3.7)) + FloatToStr(Frac(1.25)) + FloatToStr(Sqrt(16)) + IntToStr(Abs(-3)); end.",
     "24-230,2543"},
    {"string list",
     "var L: TStringList; begin L := TStringList.Create; try L.Add('b=2'); L.Add('a=1'); L.Sort; R := L[0] + L.Strings[1] + L.Values['b'] + IntToStr(L.IndexOf('b=2')) + L.Names[0] + IntToStr(L.Count); L.CommaText := 'x,\"y z\"'; R := R + L[1]; finally L.Free; end; end.",
     "a=1b=221a2y z"},
    {"one member node meets different classes while it runs",
     "function F(o, p: Variant; n: Integer): Integer; begin if n = 0 then Result := 0 else Result := o.Add(IntToStr(F(p, o, n - 1))); end;\n"
     "var L: TStringList; T: TList; begin L := TStringList.Create; T := TList.Create; R := IntToStr(F(L, T, 3)) + IntToStr(L.Count) + IntToStr(T.Count); L.Free; T.Free; end.",
     "121"},
    {"index expressions run before the element is looked up",
     "var a: array of Integer;\nfunction Grow: Integer; begin SetLength(a, 100); Result := 50; end;\nbegin SetLength(a, 1); a[Grow] := 7; R := a[50] + Length(a); end.", "107"},
    {"list", "var L: TList; begin L := TList.Create; L.Add(5); L.Add('x'); L[0] := L[0] + 1; R := VarToStr(L[0]) + L.Items[1] + IntToStr(L.Count); L.Free; end.", "6x2"},
    {"is as assigned nil",
     "var o: TObject; L: TStringList; begin L := TStringList.Create; o := L; R := BoolToStr(o is TStringList, True) + BoolToStr(o is TList, True) + IntToStr((o as TStringList).Count) + BoolToStr(Assigned(o), True); L.Free; o := nil; R := R + BoolToStr(Assigned(o), True); end.",
     "TrueFalse0TrueFalse"},
    {"typecasts", "var o: TObject; begin o := TStringList.Create; TStringList(o).Add('q'); R := TStringList(o)[0] + IntToStr(Integer('A')) + String(5); o.Free; end.", "q655"},
    {"nil free is harmless", "var L: TStringList; begin L := nil; L.Free; FreeAndNil(L); R := 'ok'; end.", "ok"},
    {"free object access is an error", "var L: TStringList; begin L := TStringList.Create; L.Free; try R := L.Count; except on E: EAccessViolation do R := 'freed'; end; end.", "freed"},
    {"nil object access is an error", "var L: TStringList; begin try R := L.Count; except on E: Exception do R := E.ClassName; end; end.", "EAccessViolation"},
    {"stack overflow is an error", "function F(n: Integer): Integer; begin Result := F(n + 1); end;\nbegin try F(0); except on E: EStackOverflow do R := 'deep'; end; end.", "deep"},
    {"string building", "var s: string; i: Integer; begin for i := 1 to 1000 do s := s + 'ab'; R := Length(s); end.", "2000"},
    {"local variables are fresh per call",
     "function F(n: Integer): string; var s: string; begin s := s + IntToStr(n); Result := s; end;\nbegin R := F(1) + F(2); end.", "12"},
    {"default parameters", "function F(a: Integer; b: Integer = 10): Integer; begin Result := a + b; end;\nbegin R := F(1) + F(1, 2); end.", "14"},
};

// The fixture holds no state, since runProgram builds a new engine for each row and no variable or
// type can leak from one program into the next.
class Programs : public ::testing::TestWithParam<Program> {};

TEST_P(Programs, GiveTheExpectedResult) {
  const Program& p = GetParam();
  // Both sides are compared as UTF-8 std::string, which GoogleTest prints readably on a mismatch.
  // The row's own name is added because the test name has its spaces and signs replaced.
  EXPECT_EQ(runProgram(QString::fromUtf8(p.text)).toStdString(), std::string(p.expected)) << p.name;
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so "short-circuit
// evaluation" becomes "short_circuit_evaluation". Two rows whose names differ only in spaces or
// punctuation would end up with the same test name, which GoogleTest rejects.
std::string programName(const ::testing::TestParamInfo<Program>& info) {
  std::string n = info.param.name;
  // The loop works on a copy and changes it in place. The cast to unsigned char is needed because
  // isalnum is undefined for negative values, which a plain char can hold for non-ASCII bytes.
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

// Each row of kPrograms becomes a separate test, so a new language feature is covered by adding a
// row and nothing else.
INSTANTIATE_TEST_SUITE_P(Language, Programs, ::testing::ValuesIn(kPrograms), programName);

// A script that must not compile. The message is matched as a fragment, so the wording around it
// may change, but the position has to match exactly.
struct BadProgram {
  const char* name;
  const char* text;
  const char* message;  // a part of the message
  // Written as line:column, both counted from 1, in the form that errorPos returns.
  const char* pos;
};

const BadProgram kBadPrograms[] = {
    {"undeclared identifier", "begin\n  x := 1;\nend.", "Niezadeklarowany identyfikator: 'x'", "2:3"},
    {"missing semicolon", "var a: Integer\nbegin end.", "Oczekiwano ';'", "2:1"},
    {"unterminated string", "begin\n  R := 'abc;\nend.", "Niezakończony tekst", "2:8"},
    {"unknown type", "var a: TNoSuchType;\nbegin end.", "Nieznany typ: 'TNoSuchType'", "1:8"},
    {"too many arguments", "procedure P(a: Integer); begin end;\nbegin P(1, 2); end.", "Zbyt wiele parametrów", "2:7"},
    {"var parameter needs a variable", "procedure P(var a: Integer); begin end;\nbegin P(5); end.", "wymaga zmiennej", "2:7"},
    {"nested routine is not visible outside", "procedure P; procedure Q; begin end; begin Q; end;\nbegin Q; end.", "Niezadeklarowany identyfikator: 'Q'", "2:7"},
    {"break outside a loop", "begin\n Break;\nend.", "poza pętlą", "2:2"},
    {"text after the end", "begin end. x", "po końcu skryptu", "1:12"},
    {"unknown exception class", "begin try except on E: ENoSuch do ; end; end.", "Nieznana klasa wyjątku", "1:24"},
    {"unterminated comment", "begin { never closed\nend.", "Niezakończony komentarz", "1:7"},
    {"array constant of the wrong size", "const A: array[0..2] of Integer = (1, 2);\nbegin end.", "Liczba elementów (2) różni się", "1:35"},
    {"initializer that calls a function", "var G: string = UpperCase('x');\nbegin end.", "Oczekiwano wyrażenia stałego", "1:17"},
    {"constant that reads a variable", "var V: Integer;\nconst C = V + 1;\nbegin end.", "Oczekiwano wyrażenia stałego", "2:11"},
};

// A fixture type of its own is needed because the parameter type differs from that of Programs; it
// holds no state either.
class BadPrograms : public ::testing::TestWithParam<BadProgram> {};

TEST_P(BadPrograms, ReportMessageAndPosition) {
  const BadProgram& p = GetParam();
  KvScriptEngine e;
  // Without R the unterminated string row, which assigns to R, could fail on an undeclared name at
  // 2:3 before the string at 2:8 is reached.
  e.addVariable(QStringLiteral("R"), QStringLiteral("Variant"));
  // The table is read as UTF-8 on both sides. The expected messages contain Polish letters, which
  // a Latin-1 conversion would garble so that contains would find nothing.
  e.setText(QString::fromUtf8(p.text));
  // The check does not end the test, so the message and position are still compared and shown if a
  // bad program is accepted.
  EXPECT_FALSE(e.compile());
  EXPECT_TRUE(e.errorMessage().contains(QString::fromUtf8(p.message))) << e.errorMessage().toStdString();
  EXPECT_EQ(e.errorPos().toStdString(), std::string(p.pos)) << e.errorMessage().toStdString();
  // A failed compile must not leave the engine looking ready to execute.
  EXPECT_FALSE(e.isCompiled());
}

// Does the same as programName for the other table. A second function is needed because
// TestParamInfo is a template on the parameter type, so "break outside a loop" becomes
// "break_outside_a_loop" only through an overload that takes BadProgram.
std::string badName(const ::testing::TestParamInfo<BadProgram>& info) {
  std::string n = info.param.name;
  // Spaces, hyphens and other signs become underscores one for one, so the length of the name
  // stays the same. The cast protects isalnum from negative char values.
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

// The table and its name function are bound here; each row then runs ReportMessageAndPosition
// once.
INSTANTIATE_TEST_SUITE_P(Language, BadPrograms, ::testing::ValuesIn(kBadPrograms), badName);

TEST(ScriptRuntimeErrors, CarryClassAndPosition) {
  KvScriptEngine e;
  // The divisor is a variable that becomes 0 only at run time, so the script compiles and the
  // error has to come from execution.
  e.setText(QStringLiteral("var a: Integer;\nbegin\n  a := 0;\n  a := 10 div a;\nend."));
  ASSERT_TRUE(e.compile());
  try {
    e.execute();
    FAIL() << "no error";
  } catch (const KvScriptError& err) {
    EXPECT_EQ(err.className().toStdString(), "EDivByZero");
    EXPECT_EQ(err.line(), 4);
    // The column is that of the statement, where the assignment to a begins, and not that of the
    // div operator at column 11.
    EXPECT_EQ(err.col(), 3);
  }
}

// An exception the script raises itself and does not catch must arrive in C++ with its class,
// message and line intact, just like an error found by the engine.
TEST(ScriptRuntimeErrors, UnhandledScriptExceptionReachesTheHost) {
  KvScriptEngine e;
  e.setText(QStringLiteral("begin\n  raise EConvertError.Create('zły format');\nend."));
  try {
    // There is no call to compile before this one, so run has to prepare the text itself as well
    // as execute it. Execute, used in the test above, is called after a separate compile.
    e.run();
    FAIL() << "no error";
  } catch (const KvScriptError& err) {
    EXPECT_EQ(err.className().toStdString(), "EConvertError");
    // The letter ł is outside ASCII and Latin-1, so the comparison also shows that the message
    // keeps its Unicode text on the way from the script literal to the host.
    EXPECT_EQ(err.message(), QStringLiteral("zły format"));
    EXPECT_EQ(err.line(), 2);
  }
}

// The host has to be able to tell a deliberate stop from a failure, so an abort that leaves the
// script is thrown as KvScriptAbort. One engine is used for all three scripts, which also requires
// setText followed by run to work on the new text each time.
TEST(ScriptRuntimeErrors, AbortIsItsOwnKind) {
  KvScriptEngine e;
  e.setText(QStringLiteral("begin Abort; end."));
  EXPECT_THROW(e.run(), KvScriptAbort);
  // Raising the class by name must have the same effect in C++ as calling Abort, even though this
  // one carries a message.
  e.setText(QStringLiteral("begin raise EAbort.Create('quiet'); end."));
  EXPECT_THROW(e.run(), KvScriptAbort);
  // The bare except does catch the abort, and raise with no operand then passes the same exception
  // on. If the handler rebuilt it as an ordinary script error, the host would see a failure where
  // the script only wanted to stop.
  e.setText(QStringLiteral("begin try Abort; except raise; end; end."));
  EXPECT_THROW(e.run(), KvScriptAbort);
}

}  // namespace
