// Results that once were wrong or crashed: receivers freed during their own
// call, host objects reachable beyond what is published, sets, ordinal loops
// and bounds, Pos of an empty text, `with` on objects known only at run time.

#include "platform/base/KvDecimal.h"
#include "platform/base/KvError.h"
#include "platform/base/KvVariant.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptErrors.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <gtest/gtest.h>

// Runs short Pascal scripts through the engine and checks what they return, which error they raise
// on which line, or what they do to a Qt object given to them. This class is that object: it mixes
// members a script may use with others that must stay out of its reach. A script is set, compiled
// and then called by function name, and setting a new text replaces the program while added
// objects and variables stay. The last test takes its expected values from the platform's variant
// functions instead of from literals.
class HostPage : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ caption WRITE setCaption)
  Q_PROPERTY(bool Visible READ visible WRITE setVisible)
  Q_PROPERTY(int Hidden READ hidden SCRIPTABLE false)
 public:
  enum Style { fsBold, fsItalic, fsUnderline };
  Q_ENUM(Style)
  Q_DECLARE_FLAGS(Styles, Style)
  Q_FLAG(Styles)

 private:
  // The private section does not hide a property from the meta-object, which is how a script
  // reaches it. The set test assigns a set here and reads it back as an integer.
  Q_PROPERTY(int StyleBits READ styleBits WRITE setStyleBits)

 public:
  QString caption() const { return m_caption; }
  void setCaption(const QString& c) { m_caption = c; }
  bool visible() const { return m_visible; }
  void setVisible(bool v) { m_visible = v; }
  // Readable from C++, but the property is marked as not scriptable, so a script that names it
  // must fail.
  int hidden() const { return 42; }
  int styleBits() const { return m_styleBits; }
  void setStyleBits(int b) { m_styleBits = b; }
  // Gives null when no child has the name; the scripts use that to obtain a nil object. The
  // declared result is a plain QObject, so the real class shows only at run time.
  Q_INVOKABLE QObject* findElementByName(const QString& name) const { return findChild<QObject*>(name); }

 public slots:
  // A public slot is callable through the meta-object, yet a script must not get to it. The flag
  // records whether one did.
  void dangerous() { m_dangerousCalled = true; }

 public:
  bool m_dangerousCalled = false;

 private:
  QString m_caption;
  bool m_visible = true;
  int m_styleBits = 0;
};

namespace {

// A compile error is recorded as a failure and gives an empty string, so the test goes on instead
// of calling a program that does not exist. Script errors raised by the call are not caught here.
std::string run(KvScriptEngine& e, const QString& text, const char* fn = "Run") {
  e.setText(text);
  if (!e.compile()) {
    ADD_FAILURE() << e.errorMessage().toStdString() << " at " << e.errorPos().toStdString();
    return {};
  }
  return e.callFunction(QString::fromLatin1(fn)).toString().toStdString();
}

// Needs a script that is already compiled. The result joins error class and line, as in
// EAccessViolation:5; other exception types pass through to the test.
QString errorOf(KvScriptEngine& e, const char* fn = "Run") {
  try {
    e.callFunction(QString::fromLatin1(fn));
  } catch (const KvScriptError& err) {
    return err.className() + QLatin1Char(':') + QString::number(err.line());
  }
  return QStringLiteral("no error");
}

}  // namespace

// In each routine the list is picked as receiver first, then evaluating the argument or index
// frees it. The engine must notice this before it uses the list, for a method call, an indexed
// write, an indexed read and the default property.
TEST(ScriptCorrectness, ReceiverFreedWhileItsArgumentsAreEvaluated) {
  KvScriptEngine e;
  e.setText(QStringLiteral(
      "var L: TStringList;\n"
      "function Kill: string; begin L.Free; Result := 'x'; end;\n"
      "function KillIdx: Integer; begin L.Free; Result := 0; end;\n"
      "procedure Run; begin L := TStringList.Create; L.Add('a');\n  L.Add(Kill); end;\n"
      "procedure RunIdx; begin L := TStringList.Create; L.Add('a');\n  L.Strings[KillIdx] := 'b'; end;\n"
      "function RunRead: string; begin L := TStringList.Create; L.Add('a');\n  Result := L.Strings[KillIdx]; end;\n"
      "function RunDefault: string; begin L := TStringList.Create; L.Add('a');\n  Result := L[KillIdx]; end;\n"
      "begin end."));
  ASSERT_TRUE(e.compile()) << e.errorMessage().toStdString();
  EXPECT_EQ(errorOf(e, "Run"), QStringLiteral("EAccessViolation:5"));
  EXPECT_EQ(errorOf(e, "RunIdx"), QStringLiteral("EAccessViolation:7"));
  EXPECT_EQ(errorOf(e, "RunRead"), QStringLiteral("EAccessViolation:9"));
  EXPECT_EQ(errorOf(e, "RunDefault"), QStringLiteral("EAccessViolation:11"));
}

TEST(ScriptCorrectness, OnlyPublishedMembersOfHostObjects) {
  KvScriptEngine e;
  HostPage page;
  // Becomes null if the page is destroyed, which lets the loop detect a deletion without touching
  // the object.
  QPointer<HostPage> alive(&page);
  page.setObjectName(QStringLiteral("page"));
  e.addObject(QStringLiteral("PAGE"), &page);
  struct Case {
    const char* body;
    bool ok;
  };
  // Order matters for the final caption: the case that copies the object name sets it to page, and
  // the next one sets it to ok. Reading the object name is allowed while writing it is not, and
  // Free must return without error yet leave the host's object alive.
  for (const Case& c : {Case{"PAGE.deleteLater", false}, Case{"PAGE.dangerous", false},
                        Case{"PAGE.objectName := 'x'", false}, Case{"PAGE.Hidden", false},
                        Case{"PAGE.Caption := PAGE.objectName", true}, Case{"PAGE.Caption := 'ok'", true}, Case{"PAGE.Free", true},
                        Case{"PAGE.FindElementByName('none')", true}}) {
    e.setText(QStringLiteral("procedure Run; begin %1; end;\nbegin end.").arg(QString::fromLatin1(c.body)));
    // Even the forbidden members compile; the refusal comes when the script runs.
    ASSERT_TRUE(e.compile()) << c.body;
    if (c.ok) EXPECT_NO_THROW(e.callFunction(QStringLiteral("Run"))) << c.body;
    else EXPECT_THROW(e.callFunction(QStringLiteral("Run")), KvScriptError) << c.body;
    // A deletion requested through deleteLater would wait for the event loop. Delivering it now
    // ties the loss of the page to the case that caused it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull()) << c.body;
  }
  EXPECT_FALSE(page.m_dangerousCalled);
  EXPECT_EQ(page.objectName(), QStringLiteral("page"));
  EXPECT_EQ(page.caption(), QStringLiteral("ok"));
}

TEST(ScriptCorrectness, Sets) {
  KvScriptEngine e;
  // Registers a set type from the host by its element names; the script declares its own sets
  // beside it, and both must behave alike.
  e.addSet(QStringLiteral("TFontStyles"), QStringLiteral("fsBold, fsItalic, fsUnderline"));
  HostPage page;
  e.addObject(QStringLiteral("PAGE"), &page);
  const QString text = QStringLiteral(
      "type TDay = (Mon, Tue, Wed, Thu);\n  TDays = set of TDay;\n"
      "function B(x: Boolean): string; begin if x then Result := '1' else Result := '0'; end;\n"
      "function Run: string; var S, T: TDays; C: set of Char; F: TFontStyles; W: set of TDay;\n"
      "begin\n"
      "  S := [Mon]; Result := B(Mon in S) + B(Tue in S);\n"
      "  Include(S, Wed); Result := Result + B(Wed in S);\n"
      "  Exclude(S, Mon); Result := Result + B(Mon in S) + ' ';\n"
      "  T := [Tue, Wed]; Result := Result + B(S = [Wed]) + B(S <= T) + B(T <= S) + B(T >= S) + B(S <> T);\n"
      "  S := S + [Thu, Mon]; Result := Result + B(S = [Thu, Wed, Mon]) + B((S * T) = [Wed]) + B((S - T) = [Mon, Thu]) + ' ';\n"
      "  C := ['a'..'z', '_']; Result := Result + B('q' in C) + B('Q' in C) + B('_' in C);\n"
      "  Include(C, 'Q'); Result := Result + B('Q' in C) + ' ';\n"
      "  F := [fsBold, fsUnderline]; Result := Result + B(fsBold in F) + B(fsItalic in F);\n"
      "  Include(F, fsItalic); Exclude(F, fsBold); Result := Result + B(F = [fsItalic, fsUnderline]) + B([fsItalic] <= F) + ' ';\n"
      "  W := [Tue, Thu]; PAGE.StyleBits := W; Result := Result + IntToStr(PAGE.StyleBits);\n"
      "  W := []; Result := Result + B(Tue in W) + B(W = []);\n"
      "end;\nbegin end.");
  // One digit for each test, in script order. In the second group S is [Wed] and T is [Tue, Wed],
  // so equality, S <= T, T <= S, T >= S and S <> T give 11011, and the three operator checks add
  // 111. In the last group Tue and Thu have ordinals 1 and 3, so StyleBits becomes 2 + 8 = 10,
  // followed by 0 and 1 for the emptied set.
  EXPECT_EQ(run(e, text), std::string("1010 11011111 1011 1011 1001"));
}

TEST(ScriptCorrectness, OrdinalLoopsAndBounds) {
  KvScriptEngine e;
  e.addEnum(QStringLiteral("THostKind"), QStringLiteral("hkA, hkB, hkC"));
  // Several loops end on the highest or lowest value of their type, so they must stop after that
  // value without needing one beyond it.
  const QString text = QStringLiteral(
      "type TColour = (Red, Green, Blue);\n"
      "function Run: string; var B: Boolean; C: TColour; Ch: Char; n: Integer; K: THostKind;\n"
      "begin\n"
      "  n := 0; for B := False to True do Inc(n); Result := IntToStr(n);\n"
      "  n := 0; for B := True downto False do if B then n := n + 10 else n := n + 1; Result := Result + ' ' + IntToStr(n);\n"
      "  n := 0; for C := Low(TColour) to High(TColour) do Inc(n); Result := Result + ' ' + IntToStr(n);\n"
      "  Result := Result + ' ' + IntToStr(Ord(High(TColour))) + IntToStr(Ord(Low(TColour))) + IntToStr(Ord(Succ(Red))) + IntToStr(Ord(Pred(Blue)));\n"
      "  n := 0; for Ch := 'a' to 'e' do Inc(n); Result := Result + ' ' + IntToStr(n);\n"
      "  n := 0; for K := Low(THostKind) to High(THostKind) do Inc(n); Result := Result + ' ' + IntToStr(n);\n"
      "  Result := Result + ' ' + IntToStr(High(Byte)) + ' ' + IntToStr(Low(Integer)) + ' ' + IntToStr(High(Word));\n"
      "  B := High(Boolean); if B and not Low(Boolean) then Result := Result + ' T';\n"
      "  if Succ(False) then Result := Result + 'S';\n"
      "  Result := Result + ' ' + IntToStr(Ord(High(Char))) + ' ' + IntToStr(Ord(High(C))) + IntToStr(Ord(True));\n"
      "end;\nbegin end.");
  // The downward Boolean loop adds 10 for True and 1 for False, giving 11. The group 2011 is made
  // of the ordinals of High, Low, Succ(Red) and Pred(Blue). Char is 16 bits wide, hence 65535, and
  // the closing 21 is High of the variable C, which stands for its type, followed by Ord(True).
  EXPECT_EQ(run(e, text), std::string("2 11 3 2011 5 3 255 -2147483648 65535 TS 65535 21"));
}

TEST(ScriptCorrectness, PosOfAnEmptyText) {
  KvScriptEngine e;
  // Positions count from 1 and 0 means not found. An empty text counts as not found, although a
  // plain Qt search would find it at the start.
  EXPECT_EQ(run(e, QStringLiteral("function Run: string; begin Result := IntToStr(Pos('', 'abc')) + IntToStr(Pos('b', 'abc')) + IntToStr(Pos('x', '')); end;\nbegin end.")), std::string("020"));
}


TEST(ScriptCorrectness, WithOnAnObjectKnownOnlyAtRunTime) {
  KvScriptEngine e;
  HostPage page;
  auto* child = new HostPage;
  // The parent makes the child findable by name and also owns it, so the page deletes it.
  child->setParent(&page);
  child->setObjectName(QStringLiteral("x"));
  e.addObject(QStringLiteral("PAGE"), &page);
  // Shares its name with a property of the page, so the test can tell which of the two a bare
  // Caption inside a with block reaches.
  e.addVariable(QStringLiteral("Caption"), QStringLiteral("string"), QStringLiteral("outside"));
  std::string r = run(e, QStringLiteral(
      "function Run: string; var n: Integer;\nbegin\n  n := 7;\n"
      "  with PAGE.FindElementByName('x') do begin Visible := False; Caption := 'c' + IntToStr(n); Result := Caption + IntToStr(Length('abc')); end;\n"
      "  with PAGE.FindElementByName('none') do Result := Result + ' ' + IntToStr(n);\n"
      "end;\nbegin end."));
  // Inside the block Caption is the child's property, while n and Length are still found outside
  // it: c7 followed by 3. The second block has a nil object, but its body uses only the local n
  // and therefore adds 7.
  EXPECT_EQ(r, "c73 7");
  EXPECT_FALSE(child->visible());
  EXPECT_EQ(child->caption(), QStringLiteral("c7"));
  e.setText(QStringLiteral("procedure Run; begin with PAGE.FindElementByName('x') do NoSuchMember := 1; end;\nbegin end."));
  ASSERT_TRUE(e.compile()) << e.errorMessage().toStdString();
  // The object's class is unknown to the compiler, so the unknown name passes compilation and
  // fails when the statement runs.
  EXPECT_EQ(errorOf(e), QStringLiteral("Exception:1"));
  // A nil object: a variable outside of the member's name is neither read nor
  // written in its place; the access to nil is the error.
  e.setText(QStringLiteral("procedure Run; begin\n with PAGE.FindElementByName('none') do\n  Caption := 'x';\nend;\nbegin end."));
  ASSERT_TRUE(e.compile()) << e.errorMessage().toStdString();
  EXPECT_EQ(errorOf(e), QStringLiteral("EAccessViolation:3"));
  e.setText(QStringLiteral("function Run: string; begin\n with PAGE.FindElementByName('none') do\n  Result := Caption;\nend;\nbegin end."));
  ASSERT_TRUE(e.compile()) << e.errorMessage().toStdString();
  EXPECT_EQ(errorOf(e), QStringLiteral("EAccessViolation:3"));
  EXPECT_EQ(e.variable(QStringLiteral("Caption")).toString(), QStringLiteral("outside"));
}

namespace {

// One table of operands and operators, run through a script and through the
// platform's variant rules: both give the same value or both an error.
struct RuleCase {
  // Appears only in failure messages, to tell which row of the table broke.
  const char* name;
  QVariant a, b;
};

// An operator not matched above the last line is taken as division. For less-than, any relation
// other than LessThan counts as False, and errors are left for the caller to catch.
QVariant platformResult(const QString& op, const QVariant& a, const QVariant& b) {
  if (op == QLatin1String("=")) return kvVarEquals(a, b);
  if (op == QLatin1String("<")) return kvVarCompare(a, b) == KvVarRelation::LessThan;
  if (op == QLatin1String("+")) return kvVarAdd(a, b);
  if (op == QLatin1String("-")) return kvVarSub(a, b);
  if (op == QLatin1String("*")) return kvVarMul(a, b);
  return kvVarDiv(a, b);
}

}  // namespace

TEST(ScriptCorrectness, OneSetOfVariantRules) {
  // Noon on this day is 45418.5 as a date number, counted in days from 30 December 1899, so the
  // date can be compared with an equal double below.
  const QDateTime day(QDate(2024, 5, 6), QTime(12, 0));
  // The rows hold operands and no results. With six operators each, the 13 rows make 78
  // comparisons, among them the largest 64-bit integer plus 1 and a text that is not a number.
  const std::vector<RuleCase> cases = {
      {"text_true_vs_bool", QStringLiteral("True"), true},
      {"text_number_vs_int", QStringLiteral("12"), 12},
      {"text_vs_text", QStringLiteral("abc"), QStringLiteral("abd")},
      {"int_vs_double", 3, 2.5},
      {"currency_vs_int", QVariant::fromValue(KvDecimal::currency(15000)), 2},
      {"date_vs_double", day, 45418.5},
      {"date_vs_text", day, QStringLiteral("2024-05-06 12:00:00")},
      {"empty_vs_zero", QVariant(), 0},
      {"empty_vs_text", QVariant(), QStringLiteral("")},
      {"bool_vs_int", true, -1},
      {"int_overflow", QVariant(qint64(9223372036854775807LL)), 1},
      {"null_vs_int", kvNull(), 1},
      {"text_not_number_vs_int", QStringLiteral("x"), 1},
  };
  KvScriptEngine e;
  // Parameters and results are Variant, so the operand types are known only during the call and
  // the variant rules have to decide. The last function is not called Div because that is an
  // operator word in Pascal.
  e.setText(QStringLiteral(
      "function Eq(A, B: Variant): Variant; begin Result := A = B; end;\n"
      "function Lt(A, B: Variant): Variant; begin Result := A < B; end;\n"
      "function Add(A, B: Variant): Variant; begin Result := A + B; end;\n"
      "function Sub(A, B: Variant): Variant; begin Result := A - B; end;\n"
      "function Mul(A, B: Variant): Variant; begin Result := A * B; end;\n"
      "function Dvd(A, B: Variant): Variant; begin Result := A / B; end;\nbegin end."));
  ASSERT_TRUE(e.compile()) << e.errorMessage().toStdString();
  const std::pair<const char*, const char*> ops[] = {{"=", "Eq"}, {"<", "Lt"}, {"+", "Add"},
                                                     {"-", "Sub"}, {"*", "Mul"}, {"/", "Dvd"}};
  for (const RuleCase& c : cases) {
    for (const auto& [op, fn] : ops) {
      QVariant expected;
      bool expectedError = false;
      try {
        expected = platformResult(QLatin1String(op), c.a, c.b);
      } catch (const EKvError&) {
        // An error is a legitimate outcome here and is only noted, so it can be matched with the
        // script's own.
        expectedError = true;
      }
      QVariant got;
      bool gotError = false;
      try {
        got = e.callFunction(QLatin1String(fn), {c.a, c.b});
      } catch (const KvScriptError&) {
        gotError = true;
      }
      EXPECT_EQ(gotError, expectedError) << c.name << " " << op;
      // Without a value on both sides there is nothing left to compare; a mismatch in errors has
      // already been reported.
      if (gotError || expectedError) continue;
      // Null is settled before equality is asked for: two nulls agree, a single null fails, and
      // kvVarEquals sees only values that are not null.
      EXPECT_TRUE(kvIsNull(got) == kvIsNull(expected) && (kvIsNull(got) || kvVarEquals(got, expected)))
          << c.name << " " << op << ": script " << got.toString().toStdString() << ", platform "
          << expected.toString().toStdString();
    }
  }
}

#include "KvScriptCorrectnessTest.moc"
