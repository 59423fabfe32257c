// The global functions of the script library: registration (names,
// signatures, categories, shadowing), texts, dates, variants, files.

#include "LibraryTestSupport.h"

#include "framework/core/KvExceptions.h"
#include "platform/base/KvDateTime.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptErrors.h"
#include "scripting/KvScriptLibrary.h"
#include "scripting/library/KvDateFunctions.h"
#include "scripting/library/KvLibraryArgs.h"
#include "scripting/library/KvSystemFunctions.h"
#include "scripting/library/KvTextFunctions.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Kind = KvScriptEngine::ItemKind;

// The name and category are compared exactly with what the library engine reports in items(), so
// moving a function to another category fails its row. Rows need no particular order for the test
// to pass, since the lookup goes by name.
struct Registered {
  const char* name;
  const char* category;
};

// All 75, in the order of the function table, with their categories.
const Registered kFunctions[] = {
    {"Abort", ""}, {"AcquireConnection", ""}, {"ADFormatErrorMessage", ""}, {"DeleteFile", "ctOther"},
    {"DesignReport", ""}, {"FileExists", "ctOther"}, {"GetDetailDataset", ""}, {"GetDefaultPrinterName", ""},
    {"GetMasterDataset", ""}, {"GetVariable", ""}, {"GetTable", ""}, {"ExecSQL", ""}, {"GetTable2", ""},
    {"GetTable3", ""}, {"MessageBox", "ctOther"}, {"NewGUID", ""}, {"PreviewReport", ""}, {"RaiseError", ""},
    {"SameText", ""}, {"Sleep", ""}, {"ShellExecute", ""}, {"SetVariable", ""}, {"StartWait", ""},
    {"StopWait", ""}, {"WydrukRysunekNadruk", ""}, {"InputDate", ""}, {"GetStyle", ""}, {"ExtractStrings", ""},
    {"CompareDateTime", "ctDate"}, {"DaysBetween", "ctDate"}, {"EndOfTheMonth", "ctDate"},
    {"EndOfTheYear", "ctDate"}, {"IncDay", "ctDate"}, {"IncMonth", "ctDate"}, {"IncYear", "ctDate"},
    {"MinutesBetween", ""}, {"MonthOf", "ctDate"}, {"StartOfTheDay", "ctDate"}, {"StartOfTheMonth", "ctDate"},
    {"StartOfTheYear", "ctDate"}, {"DragQueryFile", ""}, {"Ceil", "ctMath"}, {"GetEnvironmentVariable", ""},
    {"ExtractFileExt", ""}, {"ExtractFileName", ""}, {"QuotedStr", ""}, {"StrPos", ""}, {"StrToIntDef", ""},
    {"TryStrToDate", ""}, {"PromptForFileName", ""}, {"ShowMessage", ""}, {"MessageDlg", "ctOther"},
    {"SelectDirectory", ""}, {"WinSelectDirectory", ""}, {"GetComputerName", ""}, {"CreateDirectory", ""},
    {"SendMail", ""}, {"SendMail2", ""}, {"StringReplace", ""}, {"StringToMD5", ""}, {"Trim", ""},
    {"TrimLeft", ""}, {"TrimRight", ""}, {"UIntToStr", ""}, {"VarAsType", ""}, {"VarIsEmpty", ""},
    {"VarIsNull", ""}, {"VarIsSoftNull", ""}, {"VarToDateTime", ""}, {"YearOf", ""},
    {"WinExecAndWait32V2", ""}, {"SNMPGet", "SNMP"}, {"GetProvider", ""}, {"GetProviderByName", ""},
    {"GetProviderByDataSet", ""},
};

// Takes one copy of items() and looks up the table's rows in it by name. An item the engine has
// but the table lacks goes unnoticed, so a new library function needs its own row here.
TEST(GlobalFunctions, AllRegisteredWithTheirCategoriesInTheLibrary) {
  LibraryScope scope;
  KvScriptEngine& lib = KvScriptLibrary::engine();
  // Counts the rows of the table above, not the engine's items: adding or dropping a row has to be
  // matched by changing this number.
  EXPECT_EQ(std::size(kFunctions), 75u);
  const QList<KvScriptEngine::ItemInfo> items = lib.items();
  for (const Registered& f : kFunctions) {
    const QString name = QLatin1String(f.name);
    // Our own, not the standard library's: registered in the library engine itself.
    const auto own = std::find_if(items.begin(), items.end(),
                                  [&](const KvScriptEngine::ItemInfo& i) { return i.name == name; });
    // Must be an ASSERT: the lines below dereference own, which would be the end iterator for a
    // missing name. It leaves the whole test, so the rows after the first missing name are not
    // looked at.
    ASSERT_NE(own, items.end()) << f.name;
    EXPECT_EQ(own->kind, Kind::Function) << f.name;
    // YearOf is registered with ctDate in the table's list of dates.
    const QString category = name == QLatin1String("YearOf") ? QStringLiteral("ctDate") : QLatin1String(f.category);
    EXPECT_EQ(own->category, category) << f.name;
    EXPECT_TRUE(own->description.isEmpty()) << f.name;
  }
}

// The syntax is compared character by character. The unbalanced quotes in defaults such as "= ')"
// belong to the registered text, so tidying them in the library changes what these checks see.
TEST(GlobalFunctions, SignaturesKeepTheirRegisteredText) {
  LibraryScope scope;
  KvScriptEngine& lib = KvScriptLibrary::engine();
  EXPECT_EQ(lib.find(QStringLiteral("AcquireConnection"))->syntax,
            QStringLiteral("function AcquireConnection(const AName, ADataBase : string; const ATableType : string = "
                           "'NTX'; const ACharacterSet : string = ') : TFDCustomConnection; overload"));
  EXPECT_EQ(lib.find(QStringLiteral("PromptForFileName"))->syntax,
            QStringLiteral("function PromptForFileName(var AFileName: string; const AFilter: string = '; const "
                           "ADefaultExt: string = '; const ATitle: string = '; const AInitialDir: string = '; "
                           "SaveDialog: Boolean = False): Boolean"));
  EXPECT_EQ(lib.find(QStringLiteral("StrToIntDef"))->syntax,
            QStringLiteral("function StrToIntDef(const S : string, Default : Integer): Integer"));
}

// The first sum shows both paths of StrToIntDef: '12' converts to 12, 'x' does not convert and
// yields the default 5, and 12 + 5 = 17.
TEST(GlobalFunctions, DefaultsOfTheOddSignaturesWork) {
  LibraryScope scope;
  // "= ')" reads as an empty default: the call with two arguments compiles.
  EXPECT_EQ(runTest(QStringLiteral("Result := StrToIntDef('12', 5) + StrToIntDef('x', 5);")).toInt(), 17);
  // The script literal 'O''Brien' holds a single apostrophe. QuotedStr wraps the text in quotes
  // and doubles the inner one, which gives back the same spelling as the literal in the source.
  EXPECT_EQ(runTest(QStringLiteral("Result := QuotedStr('O''Brien');")).toString(), QStringLiteral("'O''Brien'"));
}

// Runs each body as the function Test and compares the result as text. Some rows pin less obvious
// rules. SameText folds the case of ASCII letters, so 'Ł' and 'ł' differ. UIntToStr(-1) reads the
// number as unsigned 32-bit, 2^32 - 1 = 4294967295. StrToIntDef ignores blanks around the digits
// and takes the default for 99999999999, which is above the Integer limit of 2147483647.
TEST(GlobalFunctions, TextTable) {
  LibraryScope scope;
  // The replace flags may come as a set or as a plain number: 3 has bits 1 and 2 set and gives the
  // same 'a-b-c' as the set with both members. With the empty set just the first match changes, so
  // 'xxx' becomes '-xx'. A GUID text has 38 characters: 32 hex digits, 4 hyphens and 2 braces,
  // which is why the brace check copies characters 1 and 38.
  struct Case {
    const char* body;
    QVariant expected;
  } cases[] = {
      // One upper and one lower x: the replace-all member alone changes the lower one.
      {"Result := StringReplace('aXbxc', 'x', '-', [rfReplaceAll]);", QStringLiteral("aXb-c")},
      {"Result := StringReplace('aXbxc', 'x', '-', [rfReplaceAll, rfIgnoreCasef]);", QStringLiteral("a-b-c")},
      {"Result := StringReplace('xxx', 'x', '-', []);", QStringLiteral("-xx")},
      {"Result := StringReplace('aXbxc', 'x', '-', 3);", QStringLiteral("a-b-c")},
      {"Result := SameText('Abc', 'aBC');", true},
      {"Result := SameText('', '');", true},
      {"Result := SameText('Łódź', 'łódź');", false},
      {"Result := SameText('żółw', 'żółw');", true},
      {"Result := SameText('ab', 'abc');", false},
      {"Result := StrPos('abcdef', 'cd') <> 0;", true},
      {"Result := StrPos('abcdef', 'xy') <> 0;", false},
      {"Result := StrPos('abcdef', 'xy') = 0;", true},
      {"Result := UIntToStr(-1);", QStringLiteral("4294967295")},
      {"Result := UIntToStr(7);", QStringLiteral("7")},
      {"Result := Trim(#9'  a b '#13#10);", QStringLiteral("a b")},
      {"Result := TrimLeft('  a ');", QStringLiteral("a ")},
      {"Result := TrimRight('  a ');", QStringLiteral("  a")},
      {"Result := StringToMD5('abc');", QStringLiteral("900150983cd24fb0d6963f7d28e17f72")},
      {"Result := Length(NewGUID);", 38},
      {"Result := Copy(NewGUID, 1, 1) + Copy(NewGUID, 38, 1);", QStringLiteral("{}")},
      {"Result := ADFormatErrorMessage('[FireDAC][Phys][PG]ERROR: zły wiersz');", QStringLiteral("zły wiersz")},
      {"Result := StrToIntDef(' 42 ', 0);", 42},
      {"Result := StrToIntDef('99999999999', -1);", -1},
  };
  for (const Case& c : cases) {
    // The bodies hold Polish letters in UTF-8. Reading them as Latin-1 would turn 'Ł' into two
    // characters and change what SameText compares.
    const QVariant r = runTest(QString::fromUtf8(c.body));
    // Both sides go through toString(), so true matches "true" and 38 matches "38". The type of
    // the script's result is therefore not pinned by this table, just its text.
    EXPECT_EQ(r.toString(), c.expected.toString()) << c.body;
  }
  // G keeps the first GUID. Comparing it with its own upper case shows that the hex digits come in
  // capitals, and the second NewGUID call has to give a different value.
  EXPECT_EQ(runTest(QStringLiteral("G := NewGUID; Result := (G = UpperCase(G)) and (G <> NewGUID);"),
                    QStringLiteral("var G: string;"))
                .toBool(),
            true);
}

// StrPos in Delphi returns a pointer, so scripts test it against nil as well as against 0. The
// text table covers the comparison with 0; here a hit must differ from nil and a miss must equal
// it.
TEST(GlobalFunctions, StrPosAgainstNil) {
  LibraryScope scope;
  EXPECT_TRUE(runTest(QStringLiteral("Result := StrPos('abc', 'b') <> nil;")).toBool());
  EXPECT_FALSE(runTest(QStringLiteral("Result := StrPos('abc', 'x') <> nil;")).toBool());
}

// Calls the splitter directly, so no engine or LibraryScope is needed. Empty pieces are dropped:
// "a, b,,c" gives three. White characters are skipped at the start of a piece but kept at its end,
// hence "dwa " with its blank. A part in single or double quotes hides the separators inside it
// and keeps its quotes. A line break ends a piece although it is not among the separators.
TEST(GlobalFunctions, ExtractStringsTable) {
  struct Case {
    const char* separators;
    const char* white;
    const char* content;
    QStringList pieces;
  } cases[] = {
      {",", " ", "a, b,,c", {"a", "b", "c"}},
      {",", " ", "", {}},
      {",", " ", "'x, y',z", {"'x, y'", "z"}},
      {";", "", "\"a;b\";c", {"\"a;b\"", "c"}},
      {"ł", " ", "jedenłdwa ł trzy", {"jeden", "dwa ", "trzy"}},
      {",", " ", "a\r\nb", {"a", "b"}},
  };
  for (const Case& c : cases) {
    QStringList out;
    // The pieces are delivered through out, and the returned number has to agree with the length
    // of that list. out is created anew for each row, so no pieces carry over from the row before.
    const int n = KvTextFunctions::extractStrings(QString::fromUtf8(c.separators), QString::fromUtf8(c.white),
                                                  QString::fromUtf8(c.content), &out);
    EXPECT_EQ(out, c.pieces) << c.content;
    EXPECT_EQ(n, c.pieces.size()) << c.content;
  }
}

// The separator 'ł' is U+0142, above the 255 that a byte-sized character set can hold. The test
// takes it through a script's set constant to the splitter, which the direct calls above do not
// cover.
TEST(GlobalFunctions, ExtractStringsFromAScriptWithAPolishSeparator) {
  LibraryScope scope;
  const QVariant r = runTest(QStringLiteral("L := TStringList.Create;\n"
                                            "try\n"
                                            "  n := ExtractStrings(['ł', ';'], [' '], 'aaał bbb;''c;d''', L);\n"
                                            "  Result := IntToStr(n) + ':' + L.CommaText;\n"
                                            "finally L.Free; end;"),
                             QStringLiteral("var L: TStringList; n: Integer;"));
  // The script literal reads aaał bbb;'c;d'. It is cut at ł, the blank before bbb is skipped, the
  // next cut is at the first semicolon, and the quoted 'c;d' stays in one piece. That makes three
  // pieces, which CommaText joins with commas.
  EXPECT_EQ(r.toString(), QStringLiteral("3:aaa,bbb,'c;d'"));
}

TEST(GlobalFunctions, ExtractStringsRefusesAnObjectThatIsNoList) {
  LibraryScope scope;
  KvScriptEngine e;
  e.setParent(nullptr);
  // CLIPBOARD is a real object but no string list, so the call has to refuse it. runTest reports a
  // compile error as a test failure without throwing, so the expected exception has to come from
  // the running call.
  EXPECT_THROW(runTest(QStringLiteral("Result := ExtractStrings([','], [], 'a,b', CLIPBOARD);")), KvScriptError);
}

// Builds the date number used by scripts: whole days counted from 1899-12-30 and the time as a
// fraction of a day. For example, noon on 1899-12-31 is 1.5.
double d(int y, int m, int day, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return kvEncodeDateTime(QDate(y, m, day), QTime(h, mi, s, ms));
}

// Checks the date functions directly on numbers. Before 1899-12-30 the whole part is negative
// while the fraction still counts forward from midnight: -1.25 is day -1 at 06:00, not six hours
// before day -1. Plain subtraction or addition of such numbers gives wrong spans, which is what
// the negative rows guard.
TEST(GlobalFunctions, DateTable) {
  using namespace KvDateFunctions;
  // 36 hours either way is one day.
  EXPECT_EQ(daysBetween(d(2024, 3, 1, 0), d(2024, 3, 2, 12)), 1);
  // The arguments are swapped compared with the line above. The result stays 1, so the order does
  // not matter, and the half day left over from 1.5 days is dropped rather than rounded up.
  EXPECT_EQ(daysBetween(d(2024, 3, 2, 12), d(2024, 3, 1, 0)), 1);
  EXPECT_EQ(minutesBetween(d(2024, 3, 1, 10, 0), d(2024, 3, 1, 11, 30)), 90);
  EXPECT_EQ(minutesBetween(d(2024, 3, 1, 11, 30), d(2024, 3, 1, 10, 0)), 90);
  // A negative date: 1899-12-29 06:00 and 1899-12-30 18:00 are 36 hours apart.
  EXPECT_DOUBLE_EQ(d(1899, 12, 29, 6), -1.25);
  // -1.25 is 06:00 on 29 December and 0.75 is 18:00 on 30 December, so the span is 1.5 days and
  // counts as 1. Subtracting the raw numbers would give 0.75 - (-1.25) = 2.
  EXPECT_EQ(daysBetween(-1.25, 0.75), 1);
  EXPECT_EQ(minutesBetween(-1.25, 0.75), 36 * 60);
  // 06:00 on 29 December plus one day is 06:00 on 30 December, written 0.25. Adding 1 to the raw
  // number would give -0.25.
  EXPECT_DOUBLE_EQ(incDay(-1.25, 1), 0.25);
  // Crossing zero downwards: 06:00 on 30 December minus two days is 06:00 on 28 December, -2.25.
  // Raw subtraction would give -1.75, which reads as 18:00 on 29 December.
  EXPECT_DOUBLE_EQ(incDay(0.25, -2), -2.25);
  // At noon the fraction is one half, so here the raw sum and the calendar result agree on -1.5.
  EXPECT_DOUBLE_EQ(incDay(-2.5, 1), -1.5);
  // 31 January + 1 month, in a leap and a common year; 29 February + 1 year.
  EXPECT_EQ(kvDateOf(incMonth(d(2024, 1, 31), 1)), QDate(2024, 2, 29));
  // A day that the target month does not have is cut to that month's last day, and does not spill
  // into March.
  EXPECT_EQ(kvDateOf(incMonth(d(2023, 1, 31), 1)), QDate(2023, 2, 28));
  EXPECT_EQ(kvDateOf(incMonth(d(2024, 2, 29), 12)), QDate(2025, 2, 28));
  // The same cut applies when going backwards: 31 March 2024 minus one month lands on 29 February.
  EXPECT_EQ(kvDateOf(incMonth(d(2024, 3, 31), -1)), QDate(2024, 2, 29));
  // The month step changes the date part alone, and the time of day is carried over unchanged.
  EXPECT_EQ(kvTimeOf(incMonth(d(2024, 1, 31, 13, 45), 1)), QTime(13, 45));
  // The last millisecond of the month and of the year.
  EXPECT_DOUBLE_EQ(endOfTheMonth(d(2024, 2, 10, 8)), d(2024, 2, 29, 23, 59, 59, 999));
  EXPECT_DOUBLE_EQ(endOfTheYear(d(2023, 5, 1)), d(2023, 12, 31, 23, 59, 59, 999));
  EXPECT_DOUBLE_EQ(startOfTheMonth(d(2023, 5, 17, 9)), d(2023, 5, 1));
  EXPECT_DOUBLE_EQ(startOfTheYear(d(2023, 5, 17, 9)), d(2023, 1, 1));
  EXPECT_EQ(compareDateTime(d(2023, 1, 1), d(2023, 1, 2)), -1);
  EXPECT_EQ(compareDateTime(d(2023, 1, 2), d(2023, 1, 1)), 1);
  // The second value is a tenth of a millisecond later. The two doubles differ, yet they compare
  // as equal, so times that fall within the same millisecond are not ordered.
  EXPECT_EQ(compareDateTime(d(2023, 1, 1), d(2023, 1, 1) + 0.1 / kvMSecsPerDay), 0);
  EXPECT_EQ(compareDateTime(-1.25, -0.5), -1);  // 06:00 of the day before comes first
}

// Repeats the main date rules through the script engine and adds the variant helpers. Worked rows:
// MonthOf * 10000 + YearOf is 7 * 10000 + 2024 = 72024. Ceil rounds towards plus infinity, so
// Ceil(-1.5) is -1 and the sum is 200 - 10 + 3 = 193. StartOfTheDay(-1.25) is -1, the midnight of
// the same day, whereas rounding down would give -2, the day before.
TEST(GlobalFunctions, DatesFromScripts) {
  LibraryScope scope;
  // VarIsSoftNull counts an empty string as null as well as Null itself. TryStrToDate reads
  // '06.05.2024' with the day first, giving 6 May, and reports text that is no date by returning
  // False rather than by raising an error.
  struct Case {
    const char* body;
    QVariant expected;
  } cases[] = {
      {"Result := DaysBetween(EncodeDate(2024,3,1), EncodeDate(2024,3,2) + 0.5);", 1},
      {"Result := FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024,1,31), 1));", QStringLiteral("2024-02-29")},
      {"Result := FormatDateTime('yyyy-mm-dd', IncYear(EncodeDate(2024,2,29), 1));", QStringLiteral("2025-02-28")},
      {"Result := FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', EndOfTheMonth(EncodeDate(2023,2,3)));",
       QStringLiteral("2023-02-28 23:59:59.999")},
      {"Result := FormatDateTime('yyyy-mm-dd hh:nn', IncDay(EncodeDate(2024,3,30) + 0.5, 2));",
       QStringLiteral("2024-04-01 12:00")},
      {"Result := MonthOf(EncodeDate(2024,7,4)) * 10000 + YearOf(EncodeDate(2024,7,4));", 72024},
      {"Result := StartOfTheDay(-1.25) = -1;", true},
      {"Result := StartOfTheDay(45000.75) = 45000;", true},
      {"Result := CompareDateTime(EncodeDate(2020,1,1), EncodeDate(2021,1,1));", -1},
      {"Result := Ceil(1.2) * 100 + Ceil(-1.5) * 10 + Ceil(3);", 100 * 2 - 10 + 3},
      {"Result := VarIsEmpty(Unassigned);", true},
      {"Result := VarIsNull(Null);", true},
      {"Result := VarIsSoftNull('') and VarIsSoftNull(Null) and not VarIsSoftNull('a');", true},
      {"Result := VarAsType('12', varInteger) + 1;", 13},
      {"Result := FormatDateTime('yyyy-mm-dd', VarToDateTime('2024-05-06'));", QStringLiteral("2024-05-06")},
      {"if TryStrToDate('06.05.2024', D, nil) then Result := FormatDateTime('yyyy-mm-dd', D) else Result := 'no';",
       QStringLiteral("2024-05-06")},
      {"if TryStrToDate('nie data', D, nil) then Result := 'yes' else Result := 'no';", QStringLiteral("no")},
  };
  for (const Case& c : cases) {
    // D is declared for the whole table because the TryStrToDate rows need a variable to receive
    // the date. The other bodies leave it unused.
    const QVariant r = runTest(QString::fromUtf8(c.body), QStringLiteral("var D: TDateTime;"));
    if (c.expected.typeId() == QMetaType::Double)
      EXPECT_DOUBLE_EQ(r.toDouble(), c.expected.toDouble()) << c.body;
    else
      EXPECT_EQ(r.toString(), c.expected.toString()) << c.body;
  }
}

// The script returns V after the conversion. If VarToDateTime converted its argument in place, V
// would hold a date and its text would no longer be the '2024-05-06' that was assigned.
TEST(GlobalFunctions, VarToDateTimeLeavesItsArgumentAlone) {
  LibraryScope scope;
  EXPECT_EQ(runTest(QStringLiteral("V := '2024-05-06'; D := VarToDateTime(V); Result := V;"),
                    QStringLiteral("var V: Variant; D: TDateTime;"))
                .toString(),
            QStringLiteral("2024-05-06"));
}

TEST(GlobalFunctions, RaiseErrorFormatsWithoutPrintf) {
  LibraryScope scope;
  try {
    // The square brackets around %s belong to the message pattern and have to survive formatting.
    // The values come from the script's open array, a string for %s and an integer for %d.
    runTest(QStringLiteral("RaiseError('Brak pozycji [%s] w %d', ['A', 3]);"));
    // Reached just when the script raised nothing. Without it a RaiseError that does nothing would
    // let the test pass.
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Brak pozycji [A] w 3"));
  }
  // A pattern that does not fit its arguments is a clear error, not garbage:
  // the conversion error, not the error the script meant to raise.
  try {
    // One argument for three conversions: 'A' serves the first %s and the second %s finds nothing.
    // The formatting fails before RaiseError can raise its own exception.
    runTest(QStringLiteral("RaiseError('%s %s %n', ['A']);"));
    FAIL() << "no error";
  } catch (const KvScriptError& e) {
    // className() carries the name of the exception class, so the check tells a conversion error
    // from other script errors of the same C++ type.
    EXPECT_EQ(e.className(), QStringLiteral("EConvertError"));
    EXPECT_EQ(e.message(), QStringLiteral("Brak argumentu dla formatu '%s %s %n'"));
  }
  // Caught by the script as an exception.
  EXPECT_EQ(runTest(QStringLiteral("try RaiseError('x%d', [1]); except on E: Exception do Result := E.Message; end;")).toString(),
            QStringLiteral("x1"));
}

// Abort surfaces as its own C++ type, so a caller can catch it apart from errors that carry a
// message for the user.
TEST(GlobalFunctions, AbortIsSilent) {
  LibraryScope scope;
  EXPECT_THROW(runTest(QStringLiteral("Abort;")), KvScriptAbort);
}

// Works inside a temporary folder that QTemporaryDir deletes at the end of the test. The steps
// depend on each other: the file has to exist for the first FileExists and still be there after
// the refused delete of its folder.
TEST(GlobalFunctions, FilesAndFolders) {
  LibraryScope scope;
  QTemporaryDir tmp;
  const QString dir = tmp.path();
  QFile f(dir + QStringLiteral("/plik.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Opening for writing already created the empty file. It is closed before the scripts run,
  // because Windows may refuse to delete a file that is still open.
  f.close();
  // Wraps the path as a script string literal for the %1 in the bodies. An apostrophe in the path
  // would end that literal early.
  const QString q = QLatin1Char('\'') + dir + QLatin1Char('\'');
  EXPECT_TRUE(runTest(QStringLiteral("Result := FileExists(%1 + '/plik.txt');").arg(q)).toBool());
  // A folder is no file: FileExists and DeleteFile both refuse it.
  EXPECT_FALSE(runTest(QStringLiteral("Result := FileExists(%1);").arg(q)).toBool());
  EXPECT_FALSE(runTest(QStringLiteral("Result := DeleteFile(%1);").arg(q)).toBool());
  EXPECT_TRUE(runTest(QStringLiteral("Result := DeleteFile(%1 + '/plik.txt');").arg(q)).toBool());
  EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/plik.txt")));
  // None of a, b and c exists yet, so the one call has to create the missing parents too.
  runTest(QStringLiteral("CreateDirectory(%1 + '/a/b/c');").arg(q));
  EXPECT_TRUE(QDir(dir + QStringLiteral("/a/b/c")).exists());
  // A plain file takes the name that the next call needs as a folder. Creating zajete/x then fails
  // whatever rights the user has.
  QFile blocker(dir + QStringLiteral("/zajete"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  try {
    runTest(QStringLiteral("CreateDirectory(%1 + '/zajete/x');").arg(q));
    FAIL();
  } catch (const EKvException& e) {
    // The message has to name the full path that was asked for, not just the part that could not
    // be made.
    EXPECT_EQ(e.message(), QStringLiteral("Nie można utworzyć katalogu [%1/zajete/x]").arg(dir));
  }
}

// Both separators are accepted on whatever platform the test runs. The extension is taken from the
// file name alone, starting at its last dot: 'raport.2024.xlsx' gives '.xlsx', and the dot in the
// folder 'Dane.d' does not give 'plik' an extension.
TEST(GlobalFunctions, FileNamesWithEitherSeparator) {
  struct Case {
    const char* path;
    const char* name;
    const char* ext;
  } cases[] = {
      {"/home/u/raport.pdf", "raport.pdf", ".pdf"},
      {"C:\\Dane\\raport.2024.xlsx", "raport.2024.xlsx", ".xlsx"},
      {"C:\\Dane.d\\plik", "plik", ""},
      {"bez", "bez", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KvSystemFunctions::extractFileName(QLatin1String(c.path)), QLatin1String(c.name)) << c.path;
    EXPECT_EQ(KvSystemFunctions::extractFileExt(QLatin1String(c.path)), QLatin1String(c.ext)) << c.path;
  }
}

TEST(GlobalFunctions, SystemValues) {
  LibraryScope scope;
  // The value holds letters outside ASCII, so the check also covers how the bytes of the
  // environment are decoded into script text.
  qputenv("KAVRIN_TEST_ENV", "wartość");
  EXPECT_EQ(runTest(QStringLiteral("Result := GetEnvironmentVariable('KAVRIN_TEST_ENV');")).toString(),
            QStringLiteral("wartość"));
  // An unset variable gives an empty text and no error. QString() compares equal to an empty
  // string, so either form passes.
  EXPECT_EQ(runTest(QStringLiteral("Result := GetEnvironmentVariable('KAVRIN_TEST_UNSET_X');")).toString(), QString());
  const QString name = runTest(QStringLiteral("Result := GetComputerName;")).toString();
  // The machine's name is not known in advance, so its form is checked instead: capitals, and no
  // dot, which means no domain part.
  EXPECT_EQ(name, name.toUpper());
  EXPECT_FALSE(name.contains(QLatin1Char('.')));
  // These calls just have to be accepted and return. The final assignment of 1 shows that the
  // script ran past them to its end.
  EXPECT_EQ(runTest(QStringLiteral("Sleep(1); StartWait; StopWait; "
                                   "WydrukRysunekNadruk(1.5, 2024, 'p', 'a', 'b', 9); Result := 1;"))
                .toInt(),
            1);
  // SNMPGet reports failure through its result: the script gets False and no exception.
  EXPECT_FALSE(runTest(QStringLiteral("Result := SNMPGet('1.3', 'public', 'host', S);"),
                       QStringLiteral("var S: string;"))
                   .toBool());
  try {
    // This call raises an error that carries the function's name, so a script that depends on it
    // stops instead of going on with a made-up exit code.
    runTest(QStringLiteral("Result := WinExecAndWait32V2('ls', '/', 1);"));
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Nieobsługiwana funkcja [WinExecAndWait32V2]"));
  }
}

// Pins two ways of reporting a miss, with no provider registered by the test: GetProvider returns
// nil, while GetProviderByName and GetProviderByDataSet raise an error. Scripts test the first
// against nil, so turning it into an error would break them.
TEST(GlobalFunctions, ProvidersWithoutAFactoryAreNotFound) {
  LibraryScope scope;
  EXPECT_TRUE(runTest(QStringLiteral("Result := GetProvider('{00}') = nil;")).toBool());
  try {
    runTest(QStringLiteral("Result := GetProviderByName('KLIENCI');"));
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Nie znaleziono Providera [KLIENCI]"));
  }
  try {
    // CLIPBOARD is no dataset. The exact text between the brackets is left open, but it must not
    // be empty, so that the message still points at an object.
    runTest(QStringLiteral("Result := GetProviderByDataSet(CLIPBOARD);"));
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nie znaleziono Providera [")));
    EXPECT_NE(e.message(), QStringLiteral("Nie znaleziono Providera []"));
  }
  // A nil argument is answered differently by the two lookups: the detail lookup returns nil, the
  // master lookup on the next line raises EKvError.
  EXPECT_TRUE(runTest(QStringLiteral("Result := GetDetailDataset(nil, 'X') = nil;")).toBool());
  EXPECT_THROW(runTest(QStringLiteral("Result := GetMasterDataset(nil);")), EKvError);
  EXPECT_TRUE(runTest(QStringLiteral("Result := GetStyle('nie ma takiego') = nil;")).toBool());
}

}  // namespace
