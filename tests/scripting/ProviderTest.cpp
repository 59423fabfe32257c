// Owner providers: when a script is recompiled, what Enabled becomes, legacy
// names, compile errors, and calls by name with their error rules.

#include <QTimer>
#include "ScriptingTestSupport.h"

#include "framework/core/KvExceptions.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptErrors.h"
#include "scripting/TKvScriptingProviders.h"

#include <gtest/gtest.h>

namespace {

class Provider : public ::testing::Test {
 protected:
  // The tick counter is static and outlives a test, so each test starts it from zero.
  void SetUp() override { KvScriptingTestScope::resetTicks(); }
  // Declared before p, so the scope is set up before the provider and is destroyed after it.
  KvScriptingTestScope scope;
  TKvDatasetScriptingProvider p;
};

// The main block runs when the script is loaded and ticks once, so the counter tells how often the
// text was really compiled and run.
const QString kCounted = QStringLiteral("procedure A;\r\nbegin\r\nend;\r\n\r\nbegin\r\n  Tick;\r\nend.");

TEST_F(Provider, LineEndsAndEmptyLinesDoNotRecompile) {
  p.SetScript(kCounted);
  ASSERT_EQ(KvScriptingTestScope::ticks(), 1);
  struct Case {
    const char* what;
    QString text;
    // The expected total since the start of the test, not the increase of this step.
    int ticks;
  } cases[] = {
      {"same text", kCounted, 1},
      {"added empty line", kCounted + QStringLiteral("\r\n\r\n"), 1},
      {"no final line break", QStringLiteral("procedure A;\r\nbegin\r\nend;\r\nbegin\r\n  Tick;\r\nend."), 1},
      {"LF only", QStringLiteral("procedure A;\nbegin\nend;\n\nbegin\n  Tick;\nend.\n"), 1},
      // A comment that swallowed the next line is another program.
      {"joined lines", QStringLiteral("procedure A;\r\nbegin\r\nend;\r\n\r\nbegin  Tick;\r\nend."), 2},
  };
  // The order matters because the texts go to the same provider one after another. The joined text
  // comes last, since it is the one that raises the total to 2.
  for (const Case& c : cases) {
    p.SetScript(c.text);
    EXPECT_EQ(KvScriptingTestScope::ticks(), c.ticks) << c.what;
  }
  EXPECT_EQ(p.Script(), QStringLiteral("procedure A;\r\nbegin\r\nend;\r\n\r\nbegin  Tick;\r\nend."));
}

TEST_F(Provider, TheTemplateCompilesAndDisables) {
  p.SetScript(QStringLiteral("begin\r\n\r\nend."));
  // The template is compiled like other texts; only Enabled stays off.
  EXPECT_TRUE(p.Compiled());
  EXPECT_FALSE(p.Enabled());
  // The same empty program on one line does not count as the template, so the provider is enabled.
  p.SetScript(QStringLiteral("begin end."));
  EXPECT_TRUE(p.Enabled());
  // Enabled is set anew by each text, in both directions: back to false for the template, then
  // true again for a real script.
  p.SetScript(QStringLiteral("begin\r\nend."));
  EXPECT_FALSE(p.Enabled());
  p.SetScript(QStringLiteral("begin Tick; end."));
  EXPECT_TRUE(p.Enabled());
}

TEST_F(Provider, LegacyClassNamesCompileAsTheirNewNamesAndTheTextStays) {
  // The old name appears as a type, as the start of a longer identifier, in a string and in a
  // comment. Only the uses as a type may change.
  const QString text = QStringLiteral(
      "var Q: TADQuery;\r\n"
      "    C: TADConnection;\r\n"
      "    TADQueryCount: Integer;\r\n"
      "function Text: string;\r\n"
      "begin\r\n"
      "  Result := 'TADQuery'; // TADQuery in a comment\r\n"
      "end;\r\n"
      "begin\r\n"
      "end.");
  p.SetScript(text);
  EXPECT_EQ(p.Script(), text);
  // The new name shows in the compiled program only; Script() above still returns the text as it
  // was given.
  EXPECT_EQ(p.ScriptEngine().findLocal(QStringLiteral("Q"))->typeName, QStringLiteral("TFDQuery"));
  EXPECT_EQ(p.ScriptEngine().findLocal(QStringLiteral("C"))->typeName, QStringLiteral("TFDConnection"));
  // Whole identifiers are replaced, so a name that merely begins with TADQuery keeps its spelling.
  EXPECT_TRUE(p.FindLocal(QStringLiteral("TADQueryCount")));
  EXPECT_FALSE(p.FindLocal(QStringLiteral("TFDQueryCount")));
  EXPECT_EQ(p.CallFunction(QStringLiteral("Text")).toString(), QStringLiteral("TADQuery"));
}

TEST_F(Provider, ACompileErrorNamesMessageAndPositionAndKeepsTheOldProgram) {
  // A working program is loaded first, so there is something to keep when the next text fails.
  p.SetScript(QStringLiteral("function F: Integer;\r\nbegin\r\n  Result := 1;\r\nend;\r\nbegin\r\nend."));
  const QString before = p.Script();
  try {
    p.SetScript(QStringLiteral("begin\r\n  x := ;\r\nend."));
    FAIL() << "no compile error";
  } catch (const EKvException& e) {
    const QString msg = QString::fromUtf8(e.what());
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Błędy podczas kompilacji skryptu.\r\nbłąd : "))) << msg.toStdString();
    EXPECT_TRUE(msg.endsWith(QStringLiteral("\r\npozycja : 2:3")) || msg.contains(QStringLiteral("pozycja : 2:")))
        << msg.toStdString();
  }
  EXPECT_EQ(p.Script(), before);
  EXPECT_TRUE(p.Enabled());
  // After the failure the text, the enabled state and the compiled routine all belong to the first
  // script.
  EXPECT_EQ(p.CallFunction(QStringLiteral("F")).toInt(), 1);

  // The designer's check changes nothing.
  const KvScriptCheckResult check = p.CheckCompile(QStringLiteral("begin\r\n  Tick\r\n  Tick;\r\nend."));
  EXPECT_FALSE(check.ok());
  EXPECT_TRUE(check.position.startsWith(QStringLiteral("3:"))) << check.position.toStdString();
  EXPECT_TRUE(p.CheckCompile(QStringLiteral("begin Tick; end.")).ok());
  // Even the text that passed the check did not tick, so checking compiles without running the
  // main block.
  EXPECT_EQ(KvScriptingTestScope::ticks(), 0);
  EXPECT_EQ(p.Script(), before);
}

TEST_F(Provider, CallsByName) {
  // KeyDown overwrites its var parameter to make the write back visible. Two weights its
  // arguments, so a call with 4 alone gives 4 * 10 + 0 = 40, and a swapped pair would show.
  p.SetScript(QStringLiteral(
      "function KeyDown(Sender: TObject; var Key: Integer; Shift: Integer): Integer;\r\n"
      "begin\r\n  Key := 0;\r\n  Result := 5;\r\nend;\r\n"
      "function Two(A, B: Integer): Integer;\r\nbegin\r\n  Result := A * 10 + B;\r\nend;\r\n"
      "function NoArgs: Variant;\r\nbegin\r\n  Result := 'n';\r\nend;\r\n"
      "var V: Integer;\r\n"
      "begin\r\nend."));
  QObject sender;
  const QVariant s = QVariant::fromValue<QObject*>(&sender);
  QVariant params = QVariantList{s, 13, 0};
  // The name is given in lower case, and the routine is still found.
  EXPECT_EQ(p.CallFunction1(QStringLiteral("keydown"), params).toInt(), 5);
  ASSERT_EQ(params.toList().size(), 3);
  EXPECT_EQ(params.toList()[0].value<QObject*>(), &sender);
  // CallFunction1 writes var parameters back into the caller's list: 13 became 0, while the other
  // two entries kept their values.
  EXPECT_EQ(params.toList()[1].toInt(), 0);
  EXPECT_EQ(params.toList()[2].toInt(), 0);

  // CallFunction leaves the caller's list alone.
  const QVariant kept = QVariantList{s, 13, 0};
  p.CallFunction(QStringLiteral("KeyDown"), kept);
  EXPECT_EQ(kept.toList().value(1).toInt(), 13);

  // Missing parameters take the defaults of their types; Null gives none.
  EXPECT_EQ(p.CallFunction(QStringLiteral("Two"), QVariantList{4}).toInt(), 40);
  EXPECT_EQ(p.CallFunction(QStringLiteral("NoArgs"), kvNull()).toString(), QStringLiteral("n"));

  // A missing routine (or a variable) answers Null and leaves the list as it was.
  QVariant untouched = QVariantList{1, 2};
  EXPECT_TRUE(kvIsNull(p.CallFunction1(QStringLiteral("Nope"), untouched)));
  // V exists in the script but is not a routine, so it is answered like an unknown name.
  EXPECT_TRUE(kvIsNull(p.CallFunction1(QStringLiteral("V"), untouched)));
  EXPECT_EQ(untouched.toList(), (QVariantList{1, 2}));

  // Disabled: nothing is called, the result is empty.
  p.SetEnabled(false);
  QVariant list = QVariantList{s, 13, 0};
  // Disabled gives an invalid QVariant, unlike the Null for a missing routine, so callers can tell
  // the two apart.
  EXPECT_FALSE(p.CallFunction1(QStringLiteral("KeyDown"), list).isValid());
  // Still 13: KeyDown would have set it to 0, so it did not run.
  EXPECT_EQ(list.toList().value(1).toInt(), 13);
  EXPECT_TRUE(scope.ui().texts.isEmpty()) << scope.ui().texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(Provider, ErrorsInCalls) {
  // One routine for each way a call can fail: a division by zero, the silent abort, an exception
  // raised by the host, and a wrong number of arguments.
  p.SetScript(QStringLiteral(
      "function Divide(A: Integer): Integer;\r\nbegin\r\n  Result := 10 div A;\r\nend;\r\n"
      "procedure Stop;\r\nbegin\r\n  Abort;\r\nend;\r\n"
      "procedure Refuse;\r\nbegin\r\n  HostRaise('nie wolno');\r\nend;\r\n"
      "procedure One(A: Integer);\r\nbegin\r\nend;\r\n"
      "begin\r\nend."));

  // An ordinary script error: one box naming the routine, then the call returns.
  QVariant result = p.CallFunction(QStringLiteral("Divide"), QVariantList{0});
  EXPECT_FALSE(result.isValid());
  // The message counts in this test are totals, so each later check also shows that nothing was
  // added in between.
  ASSERT_EQ(scope.ui().texts.size(), 1);
  EXPECT_TRUE(scope.ui().texts[0].startsWith(QStringLiteral("W funkcji [Divide] wystąpił błąd\r\n")))
      << scope.ui().texts[0].toStdString();

  // Surplus arguments are such an error too.
  p.CallFunction(QStringLiteral("One"), QVariantList{1, 2});
  ASSERT_EQ(scope.ui().texts.size(), 2);
  EXPECT_TRUE(scope.ui().texts[1].startsWith(QStringLiteral("W funkcji [One] wystąpił błąd")));

  // The silent abort and EKvException pass without a box.
  EXPECT_THROW(p.CallFunction(QStringLiteral("Stop")), KvScriptAbort);
  try {
    p.CallFunction(QStringLiteral("Refuse"));
    FAIL() << "EKvException did not pass";
  } catch (const EKvException& e) {
    EXPECT_STREQ(e.what(), "nie wolno");
  }
  EXPECT_EQ(scope.ui().texts.size(), 2);

  // A veto event: the box, then the silent abort stops the operation.
  EXPECT_THROW(p.CallFunction(QStringLiteral("Divide"), QVariantList{0}, KvScriptCallMode::Veto), EKvAbort);
  // The same division by zero as above. Veto mode still shows the box but then throws, where the
  // normal mode returned an empty result.
  EXPECT_EQ(scope.ui().texts.size(), 3);
  // Without an error Veto changes nothing: 10 div 2 is 5.
  EXPECT_EQ(p.CallFunction(QStringLiteral("Divide"), QVariantList{2}, KvScriptCallMode::Veto).toInt(), 5);
}

TEST_F(Provider, ReentrantCallsKeepTheirLocals) {
  // Ev calls itself through the host, from depth 1 to 3, and uses Mine only after the inner call
  // is back. Trace is global to the script and collects the values.
  p.SetScript(QStringLiteral(
      "var Trace: string;\r\n"
      "procedure Ev(Depth: Integer);\r\n"
      "var Mine: Integer;\r\n"
      "begin\r\n"
      "  Mine := Depth * 100;\r\n"
      "  if Depth < 3 then HostCall('Ev', Depth + 1);\r\n"
      "  Trace := Trace + IntToStr(Mine) + ';';\r\n"
      "end;\r\n"
      "function GetTrace: string;\r\nbegin\r\n  Result := Trace;\r\nend;\r\n"
      "begin\r\nend."));
  kvSetReentryTarget(&p);
  p.CallFunction(QStringLiteral("Ev"), QVariantList{1});
  // The target is a plain pointer to this test's provider, so it is cleared before the provider
  // goes away.
  kvSetReentryTarget(nullptr);
  // The innermost call finishes first, so 300 leads. If the nested calls shared their locals, the
  // outer ones would add 300 as well.
  EXPECT_EQ(p.CallFunction(QStringLiteral("GetTrace")).toString(), QStringLiteral("300;200;100;"));
}

TEST_F(Provider, AScriptThatReplacesItsOwnScriptFinishesItsCall) {
  kvSetReentryTarget(&p);
  // HostAssign replaces the script while F is still running, and Local is read only after that.
  // The old program therefore has to live until the call ends.
  p.SetScript(QStringLiteral(
      "function F: Integer;\r\nvar Local: Integer;\r\nbegin\r\n  Local := 7;\r\n"
      "  HostAssign('function F: Integer; begin Result := 2; end; begin end.');\r\n"
      "  Result := Local;\r\nend;\r\nbegin\r\nend."));
  // The running call returns its own 7; the next call already meets the new program and gets 2.
  EXPECT_EQ(p.CallFunction(QStringLiteral("F")).toInt(), 7);
  EXPECT_EQ(p.CallFunction(QStringLiteral("F")).toInt(), 2);
  kvSetReentryTarget(nullptr);
}

TEST_F(Provider, AFreedObjectIsAScriptErrorNotACrash) {
  auto* query = new QTimer;  // any object with a published property
  query->setInterval(42);
  // The provider does not own the query, so the test may delete it while q is still in use.
  TKvDatasetScriptingProvider q(query);
  q.SetScript(QStringLiteral("function N: string;\r\nbegin\r\n  Result := IntToStr(DS.Interval);\r\nend;\r\nbegin\r\nend."));
  EXPECT_EQ(q.CallFunction(QStringLiteral("N")).toString(), QStringLiteral("42"));
  delete query;
  // The script still names DS after the deletion, so the call ends as an ordinary script error:
  // one box and an invalid result.
  EXPECT_FALSE(q.CallFunction(QStringLiteral("N")).isValid());
  ASSERT_EQ(scope.ui().texts.size(), 1);
  EXPECT_TRUE(scope.ui().texts[0].startsWith(QStringLiteral("W funkcji [N] wystąpił błąd")));
}

TEST_F(Provider, DatasetContextNames) {
  // Without a query DS is a nil TDataSet: dataset scripts compile for the designer.
  p.SetScript(QStringLiteral("function HasDs: Boolean;\r\nbegin\r\n  Result := DS <> nil;\r\nend;\r\nbegin\r\nend."));
  EXPECT_FALSE(p.CallFunction(QStringLiteral("HasDs")).toBool());
  // A plain QObject is enough, because the script only compares DS with nil.
  QObject query;
  TKvDatasetScriptingProvider q(&query);
  // The same text gives the opposite answer, so the difference comes only from the owner passed to
  // the constructor.
  q.SetScript(p.Script());
  EXPECT_TRUE(q.CallFunction(QStringLiteral("HasDs")).toBool());
}

}  // namespace
