// What outlives what: a program across failed and successful compiles, page
// code across a recompile of its parent script, objects handed to scripts by
// the host, and the shared standard library.

#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptErrors.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <gtest/gtest.h>

namespace {

QString callText(KvScriptEngine& e, const char* name) { return e.callFunction(QString::fromLatin1(name)).toString(); }

}  // namespace

TEST(ScriptLifetime, FailedCompileKeepsThePreviousProgram) {
  KvScriptEngine e;
  const QString good = QStringLiteral("var N: Integer;\nfunction Get: string; begin Inc(N); Result := 'old' + IntToStr(N); end;\nbegin end.");
  e.setText(good);
  ASSERT_TRUE(e.compile());
  EXPECT_EQ(callText(e, "Get"), QStringLiteral("old1"));
  e.setText(QStringLiteral("function Get: string; begin Result := ; end;\nbegin end."));
  EXPECT_FALSE(e.compile());
  EXPECT_EQ(e.errorPos(), QStringLiteral("1:39"));
  // The program, its globals and its text are the ones that compiled last.
  EXPECT_TRUE(e.isCompiled());
  EXPECT_EQ(e.text(), good);
  EXPECT_EQ(callText(e, "Get"), QStringLiteral("old2"));
  EXPECT_TRUE(e.findLocal(QStringLiteral("N")).has_value());
  e.execute();
  // A script that never compiled has nothing to keep.
  KvScriptEngine fresh;
  fresh.setText(QStringLiteral("begin x end."));
  EXPECT_FALSE(fresh.compile());
  EXPECT_FALSE(fresh.isCompiled());
  EXPECT_THROW(fresh.execute(), KvScriptError);
}

TEST(ScriptLifetime, PageCodeSurvivesARecompileOfTheGlobalScript) {
  KvScriptEngine global;
  global.setText(QStringLiteral(
      "var Counter: Integer;\nconst Tag = 'v1';\n"
      "function Describe(const S: string): string; begin Inc(Counter); Result := Tag + ':' + S; end;\n"
      "procedure Gone; begin end;\nbegin end."));
  ASSERT_TRUE(global.compile());
  KvScriptEngine page;
  page.setParent(&global);
  page.setText(QStringLiteral(
      "function Run: string; begin Result := Describe('x') + '/' + IntToStr(Counter) + '/' + Tag; end;\n"
      "procedure Bump; begin Counter := Counter + 10; end;\n"
      "procedure CallGone; begin Gone; end;\nbegin end."));
  ASSERT_TRUE(page.compile());
  EXPECT_EQ(callText(page, "Run"), QStringLiteral("v1:x/1/v1"));

  // The designer saves the global script: the routine moves, a new global
  // comes first, the constant changes and one routine is dropped.
  global.setText(QStringLiteral(
      "var Other: string; Counter: Integer;\nconst Tag = 'v2';\n"
      "procedure Helper; begin end;\n"
      "function Describe(const S: string): string; begin Counter := Counter + 100; Result := Tag + '=' + S; end;\n"
      "begin end."));
  ASSERT_TRUE(global.compile());
  EXPECT_EQ(callText(page, "Run"), QStringLiteral("v2=x/100/v2"));
  page.callFunction(QStringLiteral("Bump"));
  EXPECT_EQ(global.variable(QStringLiteral("Counter")).toInt(), 110);  // the new global, not a stale copy
  try {
    page.callFunction(QStringLiteral("CallGone"));
    ADD_FAILURE() << "a routine that is gone must be an error";
  } catch (const KvScriptError& err) {
    EXPECT_TRUE(err.message().contains(QStringLiteral("Gone"))) << err.message().toStdString();
    EXPECT_EQ(err.line(), 3);
  }

  // A routine whose parameters no longer fit the compiled call is an error too.
  global.setText(QStringLiteral("var Counter: Integer; const Tag = 1;\nfunction Describe(var S: string): string; begin end;\nbegin end."));
  ASSERT_TRUE(global.compile());
  EXPECT_THROW(page.callFunction(QStringLiteral("Run")), KvScriptError);
  // A failed compile of the parent leaves the page on the program in place.
  global.setText(QStringLiteral("begin oops end."));
  EXPECT_FALSE(global.compile());
  EXPECT_NO_THROW(page.callFunction(QStringLiteral("Bump")));
}

TEST(ScriptLifetime, RegisteredNamesAreReboundWhenReplaced) {
  KvScriptEngine global;
  global.addVariable(QStringLiteral("KLIENT"), QStringLiteral("Integer"), 1);
  global.addFunction(QStringLiteral("function Twice(X: Integer): Integer"),
                     [](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs& a) { return QVariant(a[0].toInt() * 2); });
  KvScriptEngine page;
  page.setParent(&global);
  page.setText(QStringLiteral("function Run: Integer; begin Result := Twice(KLIENT); end;\nbegin end."));
  ASSERT_TRUE(page.compile());
  EXPECT_EQ(page.callFunction(QStringLiteral("Run")).toInt(), 2);
  global.addVariable(QStringLiteral("KLIENT"), QStringLiteral("Integer"), 5);
  global.addFunction(QStringLiteral("function Twice(X: Integer): Integer"),
                     [](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs& a) { return QVariant(a[0].toInt() * 3); });
  EXPECT_EQ(page.callFunction(QStringLiteral("Run")).toInt(), 15);
  global.remove(QStringLiteral("KLIENT"));
  EXPECT_THROW(page.callFunction(QStringLiteral("Run")), KvScriptError);
}

TEST(ScriptLifetime, AdoptedObjectsAreFreedByTheScriptOrTheEngine) {
  QPointer<QObject> freed, leftOver, hostOwned;
  QObject host;
  {
    KvScriptEngine e;
    e.addFunction(QStringLiteral("function GetTable(const Name: string): TObject"),
                  [&](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                    auto* o = new QObject;
                    (a[0].toString() == QLatin1String("a") ? freed : leftOver) = o;
                    return a.adopt(o);
                  });
    auto* owned = new QObject(&host);
    hostOwned = owned;
    EXPECT_FALSE(e.adopt(owned));  // it has an owner
    EXPECT_FALSE(e.adopt(nullptr));
    e.addObject(QStringLiteral("HOSTOBJ"), owned);
    e.setText(QStringLiteral("var Q, R: TObject;\nbegin Q := GetTable('a'); Q.Free; R := GetTable('b'); HOSTOBJ.Free; end."));
    ASSERT_TRUE(e.run()) << e.errorMessage().toStdString();
    EXPECT_TRUE(freed.isNull());
    EXPECT_FALSE(leftOver.isNull());
    EXPECT_FALSE(hostOwned.isNull());  // Free of a host-owned object does nothing

    auto* handed = new QObject;
    QPointer<QObject> handedP = handed;
    EXPECT_TRUE(e.adopt(handed));
    e.addObject(QStringLiteral("HANDED"), handed);
    e.setText(QStringLiteral("begin HANDED.Free; end."));
    ASSERT_TRUE(e.run());
    EXPECT_TRUE(handedP.isNull());
  }
  EXPECT_TRUE(leftOver.isNull());  // the engine's end took what the script left
  EXPECT_FALSE(hostOwned.isNull());
}

TEST(ScriptLifetime, StandardLibraryIsSharedAndFrozen) {
  KvScriptEngine a, b;
  // Read-only through findClass; an engine extends its own copy.
  const KvScriptClass* shared = a.findClass(QStringLiteral("TStringList"));
  ASSERT_NE(shared, nullptr);
  const size_t before = shared->members().size();
  KvScriptClass* mine = a.extendClass(QStringLiteral("tstringlist"));
  ASSERT_NE(mine, nullptr);
  EXPECT_NE(mine, shared);
  EXPECT_EQ(a.extendClass(QStringLiteral("TStringList")), mine);
  mine->addMethod(QStringLiteral("function Shout: string"),
                  [](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs&) { return QVariant(QStringLiteral("HEY")); });
  EXPECT_EQ(shared->members().size(), before);
  EXPECT_EQ(b.findClass(QStringLiteral("TStringList")), shared);
  EXPECT_EQ(a.extendClass(QStringLiteral("TNoSuchClass")), nullptr);

  const QString text = QStringLiteral(
      "function Run: string; var L: TStringList; begin L := TStringList.Create; L.Add('k');\n"
      "Result := L.Shout + IntToStr(L.Count); L.Free; end;\nbegin end.");
  a.setText(text);
  ASSERT_TRUE(a.compile());
  EXPECT_EQ(callText(a, "Run"), QStringLiteral("HEY1"));
  b.setText(text);
  ASSERT_TRUE(b.compile());
  EXPECT_THROW(b.callFunction(QStringLiteral("Run")), KvScriptError);  // b never saw the addition

  // A child engine sees the extension of its parent.
  KvScriptEngine child;
  child.setParent(&a);
  child.setText(text);
  ASSERT_TRUE(child.compile());
  EXPECT_EQ(callText(child, "Run"), QStringLiteral("HEY1"));
  // Registration never reaches the library: a name it has is refused.
  EXPECT_EQ(a.addClass(QStringLiteral("TStringList"), QStringLiteral("TObject")), nullptr);
  EXPECT_FALSE(KvScriptEngine::standardLibrary().find(QStringLiteral("Shout")).has_value());
}
