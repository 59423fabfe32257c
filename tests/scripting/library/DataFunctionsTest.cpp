// The data functions that need no server: schema variables with their
// scripts, styles, and the errors before a login.

#include "LibraryTestSupport.h"

#include "framework/core/IKvScriptingProvider.h"
#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/core/variables/TKvVariable.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/TcxStyle.h"

#include <gtest/gtest.h>

namespace {

// Follows one variable through its script: the default, the change handler and the stored value.
// The handler counts in a script variable, so the script's state has to survive between separate
// calls.
TEST(DataFunctions, VariablesRunTheirScripts) {
  LibraryScope scope;
  TKvVariable* v = KvSchemaVariables()->Add();
  v->SetName(QStringLiteral("ZMIENNA_TESTOWA"));
  v->SetVarType(QStringLiteral("varInteger"));
  v->SetScript(QStringLiteral(
      "var Changes: Integer;\r\n"
      "function GETDEFAULTVALUE: Variant;\r\nbegin\r\n  Result := 41 + 1;\r\nend;\r\n"
      "procedure ONCHANGE(V: TKvVariable);\r\nbegin\r\n  Changes := Changes + 1;\r\nend;\r\n"
      "function Count: Integer;\r\nbegin\r\n  Result := Changes;\r\nend;\r\n"
      "begin\r\nend."));
  // Read: the default comes from GETDEFAULTVALUE (names compare without case).
  EXPECT_EQ(runTest(QStringLiteral("Result := GetVariable('zmienna_testowa');")).toInt(), 42);
  // The count is taken as a starting point instead of assuming zero, so the check holds even if
  // ONCHANGE has already run. One assignment must then add exactly one.
  const int before = v->GetScriptingProvider()->CallFunction(QStringLiteral("Count")).toInt();
  runTest(QStringLiteral("SetVariable('ZMIENNA_TESTOWA', 7);"));
  EXPECT_EQ(v->GetScriptingProvider()->CallFunction(QStringLiteral("Count")).toInt(), before + 1);
  // Once assigned, the stored 7 takes precedence over the 42 from GETDEFAULTVALUE.
  EXPECT_EQ(runTest(QStringLiteral("Result := GetVariable('ZMIENNA_TESTOWA');")).toInt(), 7);
  try {
    runTest(QStringLiteral("Result := GetVariable('NIE_MA_TAKIEJ_ZMIENNEJ_X');"));
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Nie znaleziono zmiennej [NIE_MA_TAKIEJ_ZMIENNEJ_X]"));
  }
  delete v;
}

TEST(DataFunctions, GetStyleGivesTheDisplayStyleOfTheNamedStyle) {
  LibraryScope scope;
  TKvStyle* s = StyleManager()->Styles()->Add();
  s->SetName(QStringLiteral("STYL_TESTOWY"));
  s->SetColor(0x00FF00);
  // The body comes first and the declarations second. The script reads the colour set from C++ and
  // writes TextColor, which must then show on s: both objects present the same data.
  EXPECT_EQ(runTest(QStringLiteral("S := GetStyle('STYL_TESTOWY'); Result := S.Color; S.TextColor := 255;"),
                    QStringLiteral("var S: TcxStyle;"))
                .toInt(),
            0x00FF00);
  EXPECT_EQ(s->TextColor(), 255);
  // The same display object each time, owned by the style.
  EXPECT_EQ(TcxStyle::of(s), TcxStyle::of(s));
  EXPECT_EQ(TcxStyle::of(s)->parent(), s);
  // Qt deletes children with their parent, so the display object goes too and a pointer from
  // TcxStyle::of(s) must not be used after this.
  delete s;
}

TEST(CoreMembers, AppendFindByNameValueAndStyle) {
  LibraryScope scope;
  // Result takes the text before L.Free, because the list is gone afterwards.
  EXPECT_EQ(runTest(QStringLiteral("L := TStringList.Create; L.Append('a'); L.Append('b'); Result := L.CommaText; L.Free;"),
                    QStringLiteral("var L: TStringList;"))
                .toString(),
            QStringLiteral("a,b"));
  TKvVariable* v = KvSchemaVariables()->Add();
  v->SetName(QStringLiteral("ZMIENNA_CZLONKOW"));
  v->SetVarType(QStringLiteral("varString"));
  v->SetValue(QStringLiteral("abc"));
  TKvStyle* s = StyleManager()->Styles()->Add();
  s->SetName(QStringLiteral("STYL_CZLONKOW"));
  s->SetColor(0x123456);
  KvScriptEngine e;
  e.addObject(QStringLiteral("VARS"), KvSchemaVariables());
  e.addObject(QStringLiteral("STYLES"), StyleManager()->Styles());
  e.addObject(QStringLiteral("ONE"), s);
  // Result copies the old value before V.Value is overwritten, so 'abc' comes back while v ends up
  // as 'xyz'. The colour is appended in decimal, so 0x123456 is expected as 1193046.
  EXPECT_EQ(runTestIn(e, QStringLiteral(
                             "V := TKvVariable(VARS.FindByName('zmienna_czlonkow'));\n"
                             "Result := V.Value; V.Value := 'xyz';\n"
                             "Result := Result + ',' + IntToStr(TKvStyle(STYLES.FindByName('STYL_CZLONKOW')).Style.Color);"),
                      QStringLiteral("var V: TKvVariable;"))
                .toString(),
            QStringLiteral("abc,%1").arg(0x123456));
  EXPECT_EQ(v->Value().toString(), QStringLiteral("xyz"));
  // A typecast that lies: a style is no variable.
  KvScriptEngine wrong;
  wrong.addObject(QStringLiteral("ONE"), s);
  // The cast must be refused, or Value would be read from an object of an unrelated type.
  EXPECT_ANY_THROW(runTestIn(wrong, QStringLiteral("Result := TKvVariable(ONE).Value;")));
  delete v;
  delete s;
}

TEST(DataFunctions, BeforeALoginThereIsNoConnection) {
  LibraryScope scope;
  for (const char* body : {"Result := GetTable('select 1', Null);", "ExecSQL('select 1', []);"}) {
    try {
      runTest(QLatin1String(body));
      // Reached only if nothing was thrown. ADD_FAILURE, unlike FAIL, does not leave the test, so
      // the other body is still tried.
      ADD_FAILURE() << body;
    } catch (const EKvError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Brak połączenia z bazą danych")) << body;
    }
  }
}

}  // namespace
