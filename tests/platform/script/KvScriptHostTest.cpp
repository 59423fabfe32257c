// The host side: registration of every kind, member dispatch on a fake class,
// the parent chain, calls by name with write-back, re-entrancy, weak handles
// and the way exceptions cross the boundary.

#include "platform/base/KvDecimal.h"
#include "platform/base/KvScriptedUiService.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptErrors.h"
#include "platform/base/KvVariant.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <stdexcept>

// Drives the script engine from C++: classes, functions, variables and constants are registered, a
// script is compiled, and its routines are called by name with QVariant arguments. FakeItem offers
// published Qt properties and plain members, and registerFake lays constructors, methods and
// properties over them, so a script name may resolve by either route. Host callbacks read
// arguments through KvScriptCallArgs, may write them back, and answer with a QVariant or throw.
// The tests follow these results through the script to the caller. Names must be registered, and a
// parent engine set, before the script that uses them is compiled.
class FakeItem : public QObject {
  Q_OBJECT
 public:
  // The order counts: ObjectAndEnumerationProperties registers the same names as a script
  // enumeration and expects alBottom to be 2 on both sides.
  enum Align { alNone, alTop, alBottom };
  Q_ENUM(Align)

 private:
  // These properties reach scripts through staticMetaObject alone; registerFake does not repeat
  // them. The private section does not hide them from the meta-object.
  Q_PROPERTY(QString Caption READ caption WRITE setCaption)
  Q_PROPERTY(FakeItem* Buddy READ buddy WRITE setBuddy)
  Q_PROPERTY(Align Alignment READ alignment WRITE setAlignment)
  Q_PROPERTY(int Size READ size WRITE setSize)
  Q_PROPERTY(int Twice READ twice)
 public:
  QString caption() const { return m_caption; }
  void setCaption(const QString& c) { m_caption = c; }
  int size() const { return m_size; }
  void setSize(int s) { m_size = s; }
  int twice() const { return -1; }  // hides the added member of the same name
  FakeItem* buddy() const { return m_buddy; }
  void setBuddy(FakeItem* b) { m_buddy = b; }
  Align alignment() const { return m_align; }
  void setAlignment(Align a) { m_align = a; }
  // Callable from a script without registration, since the meta-object lists it. Adding m_size
  // shows that the call reached the right instance: with Size at 3, Area(3, 4) gives 12 + 3 = 15.
  Q_INVOKABLE int area(int w, int h) const { return w * h + m_size; }

  // Not known to the meta-object, so scripts get at cells and note only through the callbacks in
  // registerFake.
  QStringList cells{QStringLiteral("c0"), QStringLiteral("c1"), QStringLiteral("c2")};
  QString note;

 private:
  QString m_caption;
  int m_size = 0;
  // Turns null when the buddy is destroyed, so the getter then returns null and not a dangling
  // pointer.
  QPointer<FakeItem> m_buddy;
  Align m_align = alNone;
};

// Adds no members. Its own meta-object lets the tests tell which C++ class a constructor call
// produced, because ClassName in a script returns FakeChild for it.
class FakeChild : public FakeItem {
  Q_OBJECT
};

// A type of its own, so that the tests can tell whether the original C++ exception came through
// the script or was replaced by a script error.
struct HostError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace {

// Stores the pointer as QObject* whatever the derived class, so the engine receives one variant
// type for objects.
QVariant obj(QObject* o) { return QVariant::fromValue(o); }

// The fake class with one member of every kind.
void registerFake(KvScriptEngine& e) {
  KvScriptClass* c = e.addClass(QStringLiteral("TFakeItem"), QStringLiteral("TComponent"), &FakeItem::staticMetaObject);
  // A fatal assertion needs a function that returns void; on failure it leaves this helper, not
  // the test that called it.
  ASSERT_NE(c, nullptr);
  c->addConstructor(QStringLiteral("constructor Create(const ACaption: string)"),
                    [](QObject*, const KvScriptClass* cls, const QString& name, KvScriptCallArgs& a) {
                      // For a constructor, cls is the class the script named, even when the
                      // constructor is inherited. TFakeChild.Create arrives here with cls named
                      // TFakeChild and gets a FakeChild.
                      auto* f = cls->name() == QLatin1String("TFakeChild") ? new FakeChild : new FakeItem;
                      // The member name arrives in upper case whatever the script wrote, so
                      // Create('one') gives the caption "one/CREATE".
                      f->setCaption(a.value(0).toString() + QLatin1Char('/') + name);
                      return obj(f);
                    });
  // Would double its argument, but ITEM.Twice finds the published property first and reads -1.
  c->addMethod(QStringLiteral("function Twice(X: Integer): Integer"),
               [](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs& a) { return QVariant(a.value(0).toInt() * 2); });
  // The engine fills in the default, so value(1) is '!' when the script passes a prefix only. Here
  // cls is the class that registered the method: called on a TFakeChild it still reports
  // TFakeItem, unlike the constructor above.
  c->addMethod(QStringLiteral("function Describe(const APrefix: string; ASuffix: string = '!') : string"),
               [](QObject* o, const KvScriptClass* cls, const QString& name, KvScriptCallArgs& a) {
                 auto* f = static_cast<FakeItem*>(o);
                 return QVariant(a.value(0).toString() + f->caption() + QLatin1Char('|') + cls->name() + QLatin1Char('|') +
                                 name + a.value(1).toString());
               });
  c->addMethod(QStringLiteral("procedure Fill(var AText: string; out ACount: Integer)"),
               [](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                 // setValue reaches the script's own variables for var and out parameters: s goes
                 // from 'a' to 'a+filled' and n becomes 3.
                 a.setValue(0, a.value(0).toString() + QStringLiteral("+filled"));
                 a.setValue(1, 3);
                 return QVariant();
               });
  // The return type is spelled out because the body only throws; it would be deduced as void and
  // not fit the other callbacks.
  c->addMethod(QStringLiteral("procedure Fail(const AWhat: string)"),
               [](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs& a) -> QVariant {
                 throw HostError(a.value(0).toString().toStdString());
               });
  c->addProperty(QStringLiteral("Note"), QStringLiteral("string"),
                 [](QObject* o, const KvScriptClass*, const QString&) { return QVariant(static_cast<FakeItem*>(o)->note); },
                 [](QObject* o, const KvScriptClass*, const QString& name, const QVariant& v) {
                   // Keeps the name next to the value, so reading Note back as "NOTE=x" shows that
                   // the setter ran and which name it was given.
                   static_cast<FakeItem*>(o)->note = name + QLatin1Char('=') + v.toString();
                 });
  c->addProperty(QStringLiteral("Fixed"), QStringLiteral("Integer"),
                 [](QObject*, const KvScriptClass*, const QString&) { return QVariant(7); });
  // One callback serves both directions. A read passes the index alone; a write comes under the
  // name CELLS.SET with the index as argument 0 and the new text as argument 1.
  c->addIndexedProperty(QStringLiteral("Cells"), QStringLiteral("Integer"), QStringLiteral("string"),
                        [](QObject* o, const KvScriptClass*, const QString& name, KvScriptCallArgs& a) {
                          auto* f = static_cast<FakeItem*>(o);
                          int i = a.value(0).toInt();
                          if (name == QLatin1String("CELLS.SET")) {
                            // The index must lie within the existing cells, 0 to 2 here, because
                            // operator[] does not grow the list. The read below uses value(i),
                            // which gives an empty string out of range.
                            f->cells[i] = a.value(1).toString();
                            return QVariant();
                          }
                          return QVariant(f->cells.value(i));
                        });
  // Lets ITEM[2] stand for ITEM.Cells[2].
  c->setDefaultProperty(QStringLiteral("Cells"));
  // Registers no members of its own, so Create and Describe on a TFakeChild are found in its
  // parent.
  e.addClass(QStringLiteral("TFakeChild"), QStringLiteral("TFakeItem"), &FakeChild::staticMetaObject);
}

// Compiles the text and calls its function Test. The main block is not executed, so setup placed
// there would have no effect. A compile error is recorded as a failure and gives an invalid
// QVariant.
QVariant run(KvScriptEngine& e, const QString& text) {
  e.setText(text);
  if (!e.compile()) {
    ADD_FAILURE() << e.errorMessage().toStdString() << " at " << e.errorPos().toStdString();
    return {};
  }
  QVariantList none;
  return e.callFunction(QStringLiteral("Test"), none);
}

}  // namespace

TEST(ScriptHost, MembersOfARegisteredClass) {
  KvScriptEngine e;
  registerFake(e);
  // Declared after the engine and so destroyed before it; the engine holds only a weak handle to
  // the object.
  FakeItem item;
  item.setCaption(QStringLiteral("cap"));
  item.setSize(2);
  e.addObject(QStringLiteral("ITEM"), &item);
  QVariant r = run(e, QStringLiteral(
                          "function Test: string;\n"
                          "var s: string; n: Integer;\n"
                          "begin\n"
                          "  ITEM.Size := ITEM.Size + 1;\n"
                          "  ITEM.Note := 'x';\n"
                          "  s := 'a';\n"
                          "  ITEM.Fill(s, n);\n"
                          "  ITEM.Cells[1] := 'C1';\n"
                          "  ITEM[2] := ITEM[0] + '!';\n"
                          "  Result := ITEM.Caption + ',' + IntToStr(ITEM.Size) + ',' + ITEM.Note + ',' + s + IntToStr(n) + ','\n"
                          "    + ITEM.Cells[1] + ITEM[2] + ',' + IntToStr(ITEM.Fixed) + ',' + ITEM.Describe('<') + ','\n"
                          "    + IntToStr(ITEM.Area(3, 4)) + ',' + IntToStr(ITEM.Twice);\n"
                          "end;\nbegin end."));
  // From left to right: Size 2 + 1 = 3, the note with its setter name, 'a+filled' followed by the
  // out value 3, the two cells written by the script, the fixed 7, Describe with its default
  // suffix, 12 + 3 from the invokable method, and the published Twice.
  EXPECT_EQ(r.toString(), QStringLiteral("cap,3,NOTE=x,a+filled3,C1c0!,7,<cap|TFakeItem|DESCRIBE!,15,-1"));
  EXPECT_EQ(item.size(), 3);
}

// A property registered on the class, or on an ancestor, decides over a
// published property of the same name; a registered method does not (Twice above).
TEST(ScriptHost, ARegisteredPropertyWinsOverAPublishedOne) {
  KvScriptEngine e;
  registerFake(e);
  // Nothing in this test registers TComponent, so extendClass must return a class the engine
  // already knows. It is the parent that registerFake gave to TFakeItem.
  KvScriptClass* base = e.extendClass(QStringLiteral("TComponent"));
  ASSERT_NE(base, nullptr);
  base->addProperty(QStringLiteral("Size"), QStringLiteral("Integer"),
                    [](QObject*, const KvScriptClass*, const QString&) -> QVariant { return 40; })
      .readOnly = true;
  FakeItem item;
  item.setSize(2);
  e.addObject(QStringLiteral("ITEM"), &item);
  // The getter gives 40, hence 42; the published Size of the item would have given 2 + 2 = 4.
  EXPECT_EQ(run(e, QStringLiteral("function Test: Integer;\nbegin\n  Result := ITEM.Size + 2;\nend;\nbegin end."))
                .toInt(),
            42);
  e.setText(QStringLiteral("function Test: Integer;\nbegin\n  ITEM.Size := 5;\n  Result := 0;\nend;\nbegin end."));
  // The assignment compiles. The refusal comes only when the statement runs, so the test has to
  // call the function.
  ASSERT_TRUE(e.compile());
  QVariantList none;
  try {
    e.callFunction(QStringLiteral("Test"), none);
    ADD_FAILURE() << "a read-only property was written";
  } catch (const std::exception& ex) {
    EXPECT_NE(std::string(ex.what()).find("Właściwość Size jest tylko do odczytu"), std::string::npos) << ex.what();
  }
  // The write did not fall through to the published setter either: the item keeps its 2.
  EXPECT_EQ(item.size(), 2);
}

TEST(ScriptHost, ConstructorsGetTheClassTheScriptNamed) {
  KvScriptEngine e;
  registerFake(e);
  QVariant r = run(e, QStringLiteral(
                          "function Test: string;\n"
                          "var a: TFakeItem; b: TFakeChild;\n"
                          "begin\n"
                          "  a := TFakeItem.Create('one'); b := TFakeChild.Create('two');\n"
                          "  Result := a.Caption + ' ' + b.Caption + ' ' + b.Describe('') + ' ' + BoolToStr(b is TFakeItem, True)"
                          " + BoolToStr(a is TFakeChild, True) + ' ' + b.ClassName;\n"
                          "  a.Free; b.Free;\n"
                          "end;\nbegin end."));
  // Both objects come from the one constructor registered on TFakeItem. The is tests follow the
  // registered script classes, while ClassName returns the C++ name FakeChild without the T.
  EXPECT_EQ(r.toString(), QStringLiteral("one/CREATE two/CREATE two/CREATE|TFakeItem|DESCRIBE! TrueFalse FakeChild"));
}

TEST(ScriptHost, ObjectsAreWeakHandles) {
  KvScriptEngine e;
  registerFake(e);
  // On the heap, so that the test can delete it while the engine still knows it as ITEM.
  auto* item = new FakeItem;
  e.addObject(QStringLiteral("ITEM"), item);
  e.setText(QStringLiteral("function Test: Integer; begin Result := ITEM.Size; end;\n"
                           "function Safe: string; begin try Result := IntToStr(ITEM.Size); except on E: Exception do Result := E.ClassName; end; end;\n"
                           "function Take(AObj: TFakeItem): Integer; begin Result := AObj.Size; end;\nbegin end."));
  ASSERT_TRUE(e.compile());
  EXPECT_EQ(e.callFunction(QStringLiteral("Test")).toInt(), 0);
  delete item;
  // The call notices that the object is gone and throws a script error before any member of it is
  // touched.
  EXPECT_THROW(e.callFunction(QStringLiteral("Test")), KvScriptError);
  // The same failure can be caught inside the script, where it appears as EAccessViolation.
  EXPECT_EQ(e.callFunction(QStringLiteral("Safe")).toString(), QStringLiteral("EAccessViolation"));
  // A number where an object is expected is no object: no cast of a forged reference.
  EXPECT_THROW(e.callFunction(QStringLiteral("Take"), {QVariant(qlonglong(0x7fff1234))}), KvScriptError);
  EXPECT_THROW(e.callFunction(QStringLiteral("Take"), {QVariant(qlonglong(0))}), KvScriptError);  // nil
}

TEST(ScriptHost, ScriptCreatedObjectsBelongToTheEngine) {
  // Watches the object without owning it, so it can tell after the inner block whether the engine
  // deleted the list.
  QPointer<QObject> kept;
  {
    KvScriptEngine e;
    e.setText(QStringLiteral("var L: TStringList;\nbegin L := TStringList.Create; L.Add('x'); end."));
    ASSERT_TRUE(e.run());
    // Has to be read inside the block, as the variable goes away with its engine. The script never
    // frees L, so its deletion is left to the engine.
    kept = e.variable(QStringLiteral("L")).value<QObject*>();
    ASSERT_FALSE(kept.isNull());
  }
  EXPECT_TRUE(kept.isNull());  // freed with its engine
}

TEST(ScriptHost, FreeLeavesHostObjectsAlone) {
  KvScriptEngine e;
  // A stack object: if Free deleted it, the program would have undefined behaviour and not just a
  // failed check.
  FakeItem item;
  e.addObject(QStringLiteral("ITEM"), &item);
  e.setText(QStringLiteral("begin ITEM.Free; end."));
  ASSERT_TRUE(e.run());
  // still alive: the script never owned it
  EXPECT_EQ(item.size(), 0);
}

TEST(ScriptHost, CallByNameWritesEveryArgumentBack) {
  KvScriptEngine e;
  FakeItem sender;
  e.setText(QStringLiteral(
      "procedure Form_OnKeyDown(Sender: TObject; var Key: Integer; Shift: Integer);\n"
      "begin if Key = 13 then Key := 0; Shift := Shift + 1; end;\n"
      "function Sum(a, b: Integer): Integer; begin Result := a + b; a := 100; end;\nbegin end."));
  ASSERT_TRUE(e.compile());
  QVariantList args{QVariant::fromValue<QObject*>(&sender), 13, 0};
  // Routine names are matched without regard to case. The list is passed by reference, and the
  // routine's final parameter values replace its elements.
  QVariant r = e.callFunction(QStringLiteral("form_onkeydown"), args);
  ASSERT_EQ(args.size(), 3);
  EXPECT_EQ(args[0].value<QObject*>(), &sender);
  EXPECT_EQ(args[1].toInt(), 0);
  EXPECT_EQ(args[2].toInt(), 1);  // every parameter is written back, var or not
  QVariantList sum{2, 3};
  // The result is computed from 2 and 3 before a is set to 100, so the sum is 5 while the first
  // argument comes back as 100.
  EXPECT_EQ(e.callFunction(QStringLiteral("Sum"), sum).toInt(), 5);
  EXPECT_EQ(sum[0].toInt(), 100);

  QVariantList untouched{1, 2};
  QVariant missing = e.callFunction(QStringLiteral("NoSuchRoutine"), untouched);
  // An unknown routine is no error: the caller gets a variant of type Nullptr and its argument
  // list stays as it was. This lets a host call an optional event handler without looking it up
  // first.
  EXPECT_EQ(missing.typeId(), QMetaType::Nullptr);
  EXPECT_EQ(untouched, (QVariantList{1, 2}));

  QVariantList tooMany{1, 2, 3};
  // Surplus arguments are refused with an exception, not dropped.
  EXPECT_THROW(e.callFunction(QStringLiteral("Sum"), tooMany), KvScriptError);
}

// A freed object handed to the host is the freed-object error, not a nil the
// host would take for "no object".
TEST(ScriptHost, AFreedObjectIsNoNilForTheHost) {
  KvScriptEngine e;
  int calls = 0;
  e.addFunction(QStringLiteral("function IsNil(O: TObject): Boolean"),
                [&calls](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                  ++calls;
                  return QVariant(a.object(0) == nullptr);
                });
  e.addVariable(QStringLiteral("R"), QStringLiteral("Variant"));
  // The first call passes a true nil, which is allowed. After L.Free the variable still refers to
  // the freed list, so the second call passes something other than nil.
  e.setText(QStringLiteral("var L: TStringList;\nbegin R := IsNil(nil); L := TStringList.Create; L.Free;\nR := IsNil(L); end."));
  ASSERT_TRUE(e.compile()) << e.errorMessage().toStdString();
  try {
    e.execute();
    ADD_FAILURE() << "a freed object reached the host";
  } catch (const KvScriptError& err) {
    EXPECT_EQ(err.className(), QStringLiteral("EAccessViolation"));
    EXPECT_EQ(err.message(), QStringLiteral("Odwołanie do zwolnionego obiektu"));
  }
  // The callback raises the counter before it reads the object, so 1 shows that the second call
  // was refused before the callback was entered.
  EXPECT_EQ(calls, 1);
  // Still True from the first call, because the second assignment to R never took place.
  EXPECT_TRUE(e.variable(QStringLiteral("R")).toBool());
}

TEST(ScriptHost, GlobalsKeepTheirValuesBetweenCalls) {
  KvScriptEngine e;
  e.setText(QStringLiteral("var Count: Integer;\nfunction Next: Integer; begin Inc(Count); Result := Count; end;\nbegin Count := 10; end."));
  // The main block sets Count to 10 once. Calls by name do not run it again, or both calls below
  // would give 11.
  ASSERT_TRUE(e.run());
  EXPECT_EQ(e.callFunction(QStringLiteral("Next")).toInt(), 11);
  EXPECT_EQ(e.callFunction(QStringLiteral("Next")).toInt(), 12);
  EXPECT_EQ(e.variable(QStringLiteral("count")).toInt(), 12);
}

TEST(ScriptHost, ParentChainAndFindLocal) {
  KvScriptEngine library;
  library.addConst(QStringLiteral("SYSNAME"), QStringLiteral("string"), QStringLiteral("Kavrin"));
  KvScriptEngine global;
  // Lookup goes upwards: page, then global, then library.
  global.setParent(&library);
  global.addVariable(QStringLiteral("KLIENTID"), QStringLiteral("Integer"), 7);
  global.setText(QStringLiteral("var Shared: string;\nprocedure Mark(const S: string); begin Shared := Shared + S; end;\nbegin Shared := 'never run'; end."));
  ASSERT_TRUE(global.compile());  // the main block of the global script is not run
  KvScriptEngine page;
  // Set before the page is compiled, because its text uses Mark, KLIENTID and SYSNAME, none of
  // which it declares.
  page.setParent(&global);
  page.setText(QStringLiteral("procedure btnOK_OnClick; begin Mark(SYSNAME + IntToStr(KLIENTID)); end;\nbegin Mark('+'); end."));
  ASSERT_TRUE(page.run()) << page.errorMessage().toStdString();
  page.callFunction(QStringLiteral("BTNOK_ONCLICK"));
  // The '+' comes from the main block of the page and "Kavrin7" from the button handler. Both went
  // through Mark into the one Shared variable of the global engine, which began empty.
  EXPECT_EQ(global.variable(QStringLiteral("Shared")).toString(), QStringLiteral("+Kavrin7"));
  EXPECT_TRUE(page.findLocal(QStringLiteral("btnok_onclick")).has_value());
  EXPECT_EQ(global.findLocal(QStringLiteral("mark"))->syntax, QStringLiteral("procedure Mark(const S: string)"));
  // findLocal stops at the engine's own names, whereas find also climbs to the parents.
  EXPECT_FALSE(page.findLocal(QStringLiteral("Mark")).has_value());
  EXPECT_TRUE(page.find(QStringLiteral("Mark")).has_value());
  // The parameters a routine of the engine's own script declares.
  EXPECT_EQ(page.paramCount(QStringLiteral("BTNOK_ONCLICK")), 0);
  EXPECT_EQ(global.paramCount(QStringLiteral("mark")), 1);
  // -1 stands for "no routine of this engine's script": Mark belongs to the parent, and Shared in
  // the next check is a variable. 0 is kept for a routine without parameters.
  EXPECT_EQ(page.paramCount(QStringLiteral("Mark")), -1);
  EXPECT_EQ(global.paramCount(QStringLiteral("Shared")), -1);
  // callFunction does not climb to the parent either, although compiled page code can call Mark.
  EXPECT_EQ(page.callFunction(QStringLiteral("Mark"), {QStringLiteral("x")}).typeId(), QMetaType::Nullptr);
  EXPECT_TRUE(global.findLocal(QStringLiteral("Shared")).has_value());

  // Recompiling the global script leaves compiled page code safe to run.
  global.clear();
  // The page is not recompiled, so its handler still refers to the Mark that has just been
  // removed.
  global.setText(QStringLiteral("begin end."));
  ASSERT_TRUE(global.compile());
  // A routine of the replaced global script is gone: a script error, no stale code.
  EXPECT_THROW(page.callFunction(QStringLiteral("btnOK_OnClick")), KvScriptError);
  EXPECT_FALSE(global.find(QStringLiteral("Mark")).has_value());
}

TEST(ScriptHost, ReentrantCallsKeepTheirOwnLocals) {
  KvScriptEngine e;
  e.addFunction(QStringLiteral("function CallBack(N: Integer): string"),
                [](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                  QVariantList args{a.value(0).toInt() - 1};
                  // a.engine() is the engine that made the call, so Rec is entered again on the
                  // same instance while the outer Rec is still waiting for its result.
                  return a.engine()->callFunction(QStringLiteral("Rec"), args);
                });
  e.setText(QStringLiteral(
      "var Depth: Integer;\n"
      "function Rec(N: Integer): string;\n"
      "var Mine: string;\n"
      "begin\n"
      "  Mine := 'n' + IntToStr(N);\n"
      "  Inc(Depth);\n"
      "  if N > 0 then Result := CallBack(N) + ',' + Mine else Result := Mine;\n"
      "end;\nbegin end."));
  ASSERT_TRUE(e.compile());
  // Rec(3) sets Mine to 'n3' and calls down to Rec(0), which returns 'n0'; on the way back each
  // level appends its own Mine. With one shared Mine the text would be n0 four times.
  EXPECT_EQ(e.callFunction(QStringLiteral("Rec"), {3}).toString(), QStringLiteral("n0,n1,n2,n3"));
  // Depth is a global, so all four nested calls count in the same variable.
  EXPECT_EQ(e.variable(QStringLiteral("Depth")).toInt(), 4);
}

TEST(ScriptHost, ExceptionsCrossingTheBoundary) {
  KvScriptEngine e;
  registerFake(e);
  FakeItem item;
  e.addObject(QStringLiteral("ITEM"), &item);
  // Maps a C++ exception to the script class that an "on" clause can match. An empty name is
  // returned for types this test does not map.
  e.setExceptionClassifier([](const std::exception& ex) {
    return dynamic_cast<const HostError*>(&ex) ? QStringLiteral("EHostError") : QString();
  });
  // The script names EHostError in its handler, so the class is registered before the text is
  // compiled.
  e.addClass(QStringLiteral("EHostError"), QStringLiteral("Exception"));
  e.setText(QStringLiteral(
      "procedure Unhandled; begin ITEM.Fail('boom'); end;\n"
      "function Handled: string; begin try ITEM.Fail('bang'); except on E: EHostError do Result := E.ClassName + ':' + E.Message; end; end;\n"
      "procedure Rethrown; begin try ITEM.Fail('again'); except raise; end; end;\n"
      "procedure Stop; begin Abort; end;\nbegin end."));
  ASSERT_TRUE(e.compile());
  EXPECT_THROW(e.callFunction(QStringLiteral("Unhandled")), HostError);  // unchanged
  // E.Message carries the what() text of the C++ exception.
  EXPECT_EQ(e.callFunction(QStringLiteral("Handled")).toString(), QStringLiteral("EHostError:bang"));
  // A bare raise passes on the original C++ exception, not a script error made from it.
  EXPECT_THROW(e.callFunction(QStringLiteral("Rethrown")), HostError);
  // Abort has an exception type of its own, so the host can tell a deliberate stop from an error.
  EXPECT_THROW(e.callFunction(QStringLiteral("Stop")), KvScriptAbort);
}

TEST(ScriptHost, RegistrationKinds) {
  KvScriptEngine e;
  EXPECT_TRUE(e.addType(QStringLiteral("TCaption"), KvScriptEngine::BaseKind::String));
  // Names clash without regard to case, and the later registration is refused with false.
  EXPECT_FALSE(e.addType(QStringLiteral("tcaption"), KvScriptEngine::BaseKind::Integer));
  EXPECT_TRUE(e.addConst(QStringLiteral("SW_NORMAL"), QStringLiteral("Longint"), 1));
  EXPECT_FALSE(e.addConst(QStringLiteral("SW_NORMAL"), QStringLiteral("Longint"), 5));  // the first one stays
  // Values count from 0 in list order, so atEdit is 2; the uneven spaces after the commas do not
  // matter.
  e.addEnum(QStringLiteral("TKvActionType"), QStringLiteral("atInsert, atAppend,atEdit"));
  // Elements of a set are bits: 1, 2, 4 and 8. rtDeleted + rtUnmodified is therefore 4 + 8 = 12.
  e.addSet(QStringLiteral("TUpdateRecordTypes"), QStringLiteral("rtModified, rtInserted, rtDeleted, rtUnmodified"));
  e.addFunction(QStringLiteral("function Twice(X: Integer): Integer"),
                [](QObject*, const KvScriptClass*, const QString& name, KvScriptCallArgs& a) {
                  return QVariant(name == QLatin1String("TWICE") ? a.value(0).toInt() * 2 : -1);
                },
                QStringLiteral("ctMath"), QStringLiteral("Doubles a number"));
  e.addVariable(QStringLiteral("Counter"), QStringLiteral("Integer"), 4);
  e.setText(QStringLiteral(
      "var c: TCaption;\nbegin c := 'cap'; Counter := Counter + Twice(SW_NORMAL) + atEdit * 100 + (rtDeleted + rtUnmodified) * 1000; end."));
  ASSERT_TRUE(e.run()) << e.errorMessage().toStdString();
  // The start value 4, Twice(1) = 2, atEdit * 100 = 200 and 12 * 1000. A callback given a name
  // other than TWICE would have returned -1.
  EXPECT_EQ(e.variable(QStringLiteral("Counter")).toInt(), 4 + 2 + 200 + 12000);
  EXPECT_EQ(e.variable(QStringLiteral("SW_NORMAL")).toInt(), 1);
  EXPECT_FALSE(e.setVariable(QStringLiteral("SW_NORMAL"), 3));  // constants are read-only

  auto twice = e.find(QStringLiteral("TWICE"));
  ASSERT_TRUE(twice.has_value());
  EXPECT_EQ(twice->kind, KvScriptEngine::ItemKind::Function);
  EXPECT_EQ(twice->category, QStringLiteral("ctMath"));
  EXPECT_EQ(twice->description, QStringLiteral("Doubles a number"));
  bool sawEnum = false;
  // items() keeps the spelling used at registration, so a plain comparison finds the entry.
  for (const auto& item : e.items())
    if (item.name == QLatin1String("TKvActionType")) sawEnum = item.kind == KvScriptEngine::ItemKind::Enumeration;
  EXPECT_TRUE(sawEnum);
  EXPECT_TRUE(e.remove(QStringLiteral("Twice")));
  EXPECT_FALSE(e.find(QStringLiteral("Twice")).has_value());
  EXPECT_EQ(e.addClass(QStringLiteral("TStringList"), QStringLiteral("TObject")), nullptr);  // known already
}

TEST(ScriptHost, ToleratesTheRegistrationTexts) {
  KvScriptEngine e;
  QStringList seen;
  // Writes each call down as NAME(arguments). count() includes the parameters filled from
  // defaults, so the expected list below shows how the declarations were parsed.
  auto record = [&seen](QObject*, const KvScriptClass*, const QString& name, KvScriptCallArgs& a) {
    QStringList parts;
    for (int i = 0; i < a.count(); ++i) parts << a.value(i).toString();
    seen << name + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    return QVariant(0);
  };
  // The last default is a single quote without a partner. It is taken as empty text, and the
  // closing parenthesis and result type after it are still recognised.
  e.addFunction(QStringLiteral("function AcquireConnection(const AName, ADataBase : string; const ATableType : string = 'NTX'; "
                               "const ACharacterSet : string = ') : TFDCustomConnection; overload"),
                record);
  // Several such defaults in a row: each must end at its semicolon and not swallow the parameters
  // that follow.
  e.addFunction(QStringLiteral("function PromptForFileName(var AFileName: string; const AFilter: string = '; const ADefaultExt: string = '; "
                               "const ATitle: string = '; const AInitialDir: string = '; SaveDialog: Boolean = False): Boolean"),
                record);
  e.addFunction(QStringLiteral("function StrToIntDef2(const S : string, Default : Integer): Integer"), record);
  // Declared as a procedure yet with a result type; the text is accepted and can be called as a
  // statement.
  e.addFunction(QStringLiteral("procedure ExtractStrings2(Separators, WhiteSpace: TSysCharSet; Content: string; Strings: TStrings): Integer"),
                record);
  e.addFunction(QStringLiteral("function MonthOf2(const AValue: TDateTime): Word;"), record);
  // The default is a named constant, not a literal; it arrives as 4294967295, the largest 32-bit
  // unsigned value.
  e.addFunction(QStringLiteral("function WinExecAndWait32V2( const FileName, CurrDir: string; Visibility: integer; AMiliseconds : Cardinal = INFINITE) : Cardinal;"),
                record);
  e.setText(QStringLiteral(
      "var f: string;\nbegin AcquireConnection('a', 'b'); f := 'x'; PromptForFileName(f, 'flt'); StrToIntDef2('1', 2); "
      "ExtractStrings2(1, 2, 'c', nil); MonthOf2(5); WinExecAndWait32V2('f', 'd', 1); end."));
  ASSERT_TRUE(e.run()) << e.errorMessage().toStdString() << " " << e.errorPos().toStdString();
  // Omitted arguments appear as their defaults. The 5 given to MonthOf2 is converted to its
  // TDateTime parameter: five days after 30 December 1899 is 4 January 1900.
  EXPECT_EQ(seen, (QStringList{QStringLiteral("ACQUIRECONNECTION(a,b,NTX,)"),
                               QStringLiteral("PROMPTFORFILENAME(x,flt,,,,false)"), QStringLiteral("STRTOINTDEF2(1,2)"),
                               QStringLiteral("EXTRACTSTRINGS2(1,2,c,)"), QStringLiteral("MONTHOF2(1900-01-04T00:00:00.000)"),
                               QStringLiteral("WINEXECANDWAIT32V2(f,d,1,4294967295)")}));
  EXPECT_EQ(e.find(QStringLiteral("AcquireConnection"))->typeName, QStringLiteral("TFDCustomConnection"));
}

TEST(ScriptHost, ClassRegisteredAsItsOwnParentEndsTheSearch) {
  KvScriptEngine e;
  // A search that simply followed the parents would go round for ever on a missing member.
  KvScriptClass* c = e.addClass(QStringLiteral("TcxTabSheet"), QStringLiteral("TcxTabSheet"), &FakeItem::staticMetaObject);
  ASSERT_NE(c, nullptr);
  FakeItem item;
  e.addObject(QStringLiteral("SHEET"), &item);
  e.setText(QStringLiteral("function Test: string; begin try SHEET.NoSuchMember; except on E: Exception do Result := E.Message; end; end;\nbegin end."));
  ASSERT_TRUE(e.compile());
  // The error text names the member, so the lookup ended as a normal "not found" that the script
  // could catch.
  EXPECT_TRUE(e.callFunction(QStringLiteral("Test")).toString().contains(QStringLiteral("NoSuchMember")));
}

TEST(ScriptHost, ObjectAndEnumerationProperties) {
  KvScriptEngine e;
  registerFake(e);
  FakeItem a, b;
  b.setCaption(QStringLiteral("bee"));
  e.addObject(QStringLiteral("A"), &a);
  e.addObject(QStringLiteral("B"), &b);
  // Gives the script the name alBottom; the property itself takes its type from the Qt
  // meta-object.
  e.addEnum(QStringLiteral("TAlign"), QStringLiteral("alNone, alTop, alBottom"));
  QVariant r = run(e, QStringLiteral(
                          "function Test: string;\n"
                          "begin A.Buddy := B; A.Alignment := alBottom;\n"
                          "  Result := A.Buddy.Caption + IntToStr(A.Alignment) + BoolToStr(A.Buddy = B, True);\n"
                          "  A.Buddy := nil; Result := Result + BoolToStr(Assigned(A.Buddy), True);\n"
                          "end;\nbegin end."));
  // A.Buddy = B holds because both are the same object, and assigning nil stores a null pointer
  // that Assigned reports as False.
  EXPECT_EQ(r.toString(), QStringLiteral("bee2TrueFalse"));
  EXPECT_EQ(a.alignment(), FakeItem::alBottom);
}

TEST(ScriptHost, ShowMessageGoesThroughTheUiService) {
  // The UI service is shared by the whole process, so the current one is kept here and put back at
  // the end for the other tests.
  auto previous = KvUiService::uninstall();
  KvUiService::install(std::make_unique<KvScriptedUiService>());
  // The cast is valid because the line above has just installed this very type.
  auto& ui = static_cast<KvScriptedUiService&>(KvUiService::instance());
  KvScriptEngine e;
  e.setText(QStringLiteral("begin ShowMessage('Zapisano ' + IntToStr(3)); ShowMessage(Null); end."));
  EXPECT_TRUE(e.run());
  // ShowMessage(Null) shows an empty text and raises no error.
  EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("Zapisano 3"), QString()}));
  // Destroys the scripted service, so ui must not be used from here on.
  KvUiService::uninstall();
  if (previous) KvUiService::install(std::move(previous));
}

#include "KvScriptHostTest.moc"

// An exact decimal (as a database numeric arrives) is a number to scripts,
// seen as a Double that keeps its digits, never text.
TEST(ScriptHost, ExactDecimalsArriveAsNumbers) {
  KvScriptEngine e;
  e.setText(QStringLiteral("function Add(X: Variant): Variant; begin Result := X + 1; end;\n"
                           "function Kind(X: Variant): Integer; begin Result := VarType(X); end;\nbegin end."));
  ASSERT_TRUE(e.compile());
  // fromString returns something that must be dereferenced; the literal is a valid decimal, so
  // there is a value.
  const QVariant money = QVariant::fromValue(*KvDecimal::fromString(QStringLiteral("12.35")));
  EXPECT_EQ(e.callFunction(QStringLiteral("Kind"), {money}).toInt(), 5);  // varDouble
  // 12.35 + 1 is a numeric sum; as text the argument would not have had the type checked above.
  // The result is written with a decimal comma.
  EXPECT_EQ(kvVarToStr(e.callFunction(QStringLiteral("Add"), {money})), QStringLiteral("13,35"));
  const QVariant fine = QVariant::fromValue(*KvDecimal::fromString(QStringLiteral("0.123456")));
  EXPECT_EQ(e.callFunction(QStringLiteral("Kind"), {fine}).toInt(), 5);  // varDouble
  // Six decimals survive the call. A Currency holds four and would have cut the value to 0.1235.
  EXPECT_DOUBLE_EQ(e.callFunction(QStringLiteral("Add"), {fine}).toDouble(), 1.123456);
}
