// Hostile or unlucky situations end in a script error, never in a crash.

#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptErrors.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ScriptSafety, EngineDestroyedByItsOwnHandler) {
  auto engine = std::make_unique<KvScriptEngine>();
  KvScriptEngine* raw = engine.get();
  engine->addFunction(QStringLiteral("procedure CloseMe"),
                      [&engine](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                        EXPECT_NE(a.engine(), nullptr);
                        engine.reset();  // the form closes itself from inside its script
                        return QVariant();
                      });
  raw->setText(QStringLiteral(
      "function Run: string; var L: TStringList; s: string;\n"
      "begin L := TStringList.Create; L.Add('still'); CloseMe; s := L[0] + ' here'; L.Free; Result := s; end;\nbegin end."));
  ASSERT_TRUE(raw->compile());
  EXPECT_EQ(raw->callFunction(QStringLiteral("Run")).toString(), QStringLiteral("still here"));
  EXPECT_EQ(engine, nullptr);
}

TEST(ScriptSafety, DestroyedParentEndsTheChain) {
  KvScriptEngine page;
  {
    KvScriptEngine global;
    global.addConst(QStringLiteral("ANSWER"), QStringLiteral("Integer"), 42);
    page.setParent(&global);
    page.setText(QStringLiteral("function F: Integer; begin Result := ANSWER; end;\nbegin end."));
    ASSERT_TRUE(page.compile());
  }
  EXPECT_EQ(page.parent(), nullptr);
  EXPECT_EQ(page.callFunction(QStringLiteral("F")).toInt(), 42);  // compiled code keeps its constant
  EXPECT_FALSE(page.compile());                                     // a new compile no longer finds it
  EXPECT_TRUE(page.errorMessage().contains(QStringLiteral("ANSWER")));
}

TEST(ScriptSafety, ParentLoopIsRefused) {
  KvScriptEngine a, b;
  a.setParent(&b);
  EXPECT_THROW(b.setParent(&a), KvScriptError);
  EXPECT_THROW(a.setParent(&a), KvScriptError);
}

TEST(ScriptSafety, ArithmeticEdges) {
  KvScriptEngine e;
  e.setText(QStringLiteral(
      "function F(a, b: Int64): string; begin Result := IntToStr(a div b) + ' ' + IntToStr(a mod b); end;\nbegin end."));
  ASSERT_TRUE(e.compile());
  QVariantList args{QVariant(std::numeric_limits<qint64>::min()), QVariant(qint64(-1))};
  EXPECT_EQ(e.callFunction(QStringLiteral("F"), args).toString(),
            QStringLiteral("-9223372036854775808 0"));
  EXPECT_THROW(e.callFunction(QStringLiteral("F"), {1, 0}), KvScriptError);
}

TEST(ScriptSafety, HostileTexts) {
  KvScriptEngine e;
  QString deep = QStringLiteral("begin R := ") + QString(5000, QLatin1Char('(')) + QStringLiteral("1") +
                 QString(5000, QLatin1Char(')')) + QStringLiteral("; end.");
  e.addVariable(QStringLiteral("R"), QStringLiteral("Variant"));
  e.setText(deep);
  EXPECT_FALSE(e.compile());
  EXPECT_TRUE(e.errorMessage().contains(QStringLiteral("Zbyt głębokie zagnieżdżenie")));

  e.setText(QStringLiteral("var a: array of Integer; begin SetLength(a, 1000000000000); end."));
  ASSERT_TRUE(e.compile());
  EXPECT_THROW(e.execute(), KvScriptError);

  for (const char* junk : {"", "begin", "end.", "begin end", "procedure", "function F(: Integer; begin end.",
                           "begin R := ; end.", "begin if then; end.", "'", "{", "(*", "#", "begin R := 1 +; end."}) {
    e.setText(QString::fromLatin1(junk));
    e.compile();  // a result either way, and no crash
  }
  e.setText(QString());
  EXPECT_TRUE(e.compile());  // an empty script is a script without a main block
}

TEST(ScriptSafety, RecompileFromInsideTheRunningScript) {
  KvScriptEngine e;
  e.addFunction(QStringLiteral("procedure Replace"),
                [&e](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs&) {
                  e.setText(QStringLiteral("function Run: string; begin Result := 'new'; end;\nbegin end."));
                  EXPECT_TRUE(e.compile());
                  return QVariant();
                });
  e.setText(QStringLiteral(
      "function Helper(n: Integer): string; begin Result := 'old' + IntToStr(n); end;\n"
      "function Run: string; begin Replace; Result := Helper(1) + Helper(2); end;\nbegin end."));
  ASSERT_TRUE(e.compile());
  // The running code finishes on the routines it was compiled with.
  EXPECT_EQ(e.callFunction(QStringLiteral("Run")).toString(), QStringLiteral("old1old2"));
  EXPECT_EQ(e.callFunction(QStringLiteral("Run")).toString(), QStringLiteral("new"));
  EXPECT_FALSE(e.findLocal(QStringLiteral("Helper")).has_value());
}

// A host that runs texts it cannot trust gives them a step budget: endless
// loops end in a script error, also when the script catches it; without a
// budget (the default) long loops run as they always did.
TEST(ScriptSafety, StepBudgetEndsEndlessLoops) {
  const char* endless[] = {
      "begin while True do ; end.",
      "begin repeat until False; end.",
      "var i: Integer; begin for i := 0 to MaxInt do ; end.",
      "begin while True do try raise Exception.Create('x'); except end; end.",
      "begin try while True do ; except end; R := 1; end.",
      "procedure P; begin P; end; begin while True do try P; except end; end.",
      // Work that grows with its size counts by its size.
      "var a: array of Integer; begin SetLength(a, 49673033); R := 1; end.",
      "var s: string; begin s := 'x'; while True do s := s + s; end.",
  };
  for (const char* text : endless) {
    KvScriptEngine e;
    e.addVariable(QStringLiteral("R"), QStringLiteral("Variant"), 0);
    e.setStepBudget(10000);
    e.setText(QString::fromLatin1(text));
    ASSERT_TRUE(e.compile()) << text << ": " << e.errorMessage().toStdString();
    try {
      e.execute();
      ADD_FAILURE() << text << " ran to its end";
    } catch (const KvScriptError& err) {
      EXPECT_EQ(err.className(), QStringLiteral("EOutOfResources")) << text;
    }
    EXPECT_EQ(e.variable(QStringLiteral("R")).toInt(), 0) << text;
  }

  KvScriptEngine e;
  EXPECT_EQ(e.stepBudget(), 0);
  e.setText(QStringLiteral("function Count: Integer; var i: Integer; begin for i := 1 to 200000 do Result := Result + 1; end;\nbegin end."));
  ASSERT_TRUE(e.compile());
  EXPECT_EQ(e.callFunction(QStringLiteral("Count")).toInt(), 200000);
  e.setStepBudget(1000);
  EXPECT_THROW(e.callFunction(QStringLiteral("Count")), KvScriptError);
  e.setStepBudget(1000000);  // each run gets the whole budget
  EXPECT_EQ(e.callFunction(QStringLiteral("Count")).toInt(), 200000);
  EXPECT_EQ(e.callFunction(QStringLiteral("Count")).toInt(), 200000);
}

// A var parameter standing for an array element: the array grown meanwhile
// still holds the element; the array emptied or replaced makes the parameter an
// error, never a write into freed storage.
TEST(ScriptSafety, VarParameterOfAnArrayElement) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"var A: array of Integer;\nprocedure P(var X: Integer); begin SetLength(A, 1000); A[999] := 7; X := 5; end;\n"
       "begin SetLength(A, 3); P(A[1]); R := IntToStr(A[1]) + IntToStr(A[999]); end.",
       "57"},
      {"var A: array of Integer;\nprocedure P(var X: Integer); begin A := nil; X := 5; end;\n"
       "begin SetLength(A, 3); P(A[1]); end.",
       "ERangeError"},
      {"var A, B: array of Integer;\nprocedure P(var X: Integer); begin SetLength(B, 2); A := B; X := 5; end;\n"
       "begin SetLength(A, 3); P(A[1]); end.",
       "ERangeError"},
  };
  for (const Case& c : cases) {
    KvScriptEngine e;
    e.addVariable(QStringLiteral("R"), QStringLiteral("Variant"));
    e.setText(QString::fromLatin1(c.text));
    ASSERT_TRUE(e.compile()) << c.text << ": " << e.errorMessage().toStdString();
    QString got;
    try {
      e.execute();
      got = e.variable(QStringLiteral("R")).toString();
    } catch (const KvScriptError& err) {
      got = err.className();
    }
    EXPECT_EQ(got.toStdString(), std::string(c.expected)) << c.text;
  }
}
