/*
 * Exercises script-backed variables: how a value is converted, stored, announced and, while
 * unassigned, replaced by a default. The fixture swaps the provider factory for one that gives
 * each new variable a fake provider, so a test can plant C++ lambdas as script routines and count
 * the calls afterwards. Reading an unassigned variable runs GETDEFAULTVALUE and stores the result;
 * storing a changed value runs ONCHANGE, and bound parameters get what is stored once that handler
 * is done. The factory must be in place before a variable is added, because the tests find a
 * variable's provider through the map the factory fills.
 */
#include "framework/core/IKvScriptingProvider.h"
#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/variables/IKvVariableListeners.h"
#include "framework/core/variables/KvVariableRoutines.h"
#include "framework/core/variables/TKvVariable.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "platform/base/KvVariant.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// A script provider whose routines are C++ functions the test sets.
class FakeProvider : public IKvScriptingProvider {
 public:
  using Routine = std::function<QVariant(const QVariant&)>;
  // Keyed by the exact, case-sensitive routine name. A missing name is not an error: the call
  // gives an empty QVariant, as a script without that routine would in these tests.
  std::map<QString, Routine> routines;
  // Holds one entry per call in call order, including calls for which no routine is set, so
  // ONCHANGE can be counted without planting a handler.
  QStringList calls;
  QString script;
  QString Script() const override { return script; }
  void SetScript(const QString& s) override { script = s; }
  bool Enabled() const override { return true; }
  void SetEnabled(bool) override {}
  bool FindLocal(const QString& name) const override { return routines.count(name) > 0; }
  // The name is logged before the lookup and before the routine runs, so a call whose routine
  // throws still counts. FailingHandlerClearsTheLock relies on this.
  QVariant CallFunction(const QString& name, const QVariant& params, KvScriptCallMode) override {
    calls << name;
    auto it = routines.find(name);
    return it == routines.end() ? QVariant() : it->second(params);
  }
  // Forwards by const reference, so params is never written back, and the call is logged once, by
  // CallFunction.
  QVariant CallFunction1(const QString& name, QVariant& params, KvScriptCallMode mode) override {
    return CallFunction(name, params, mode);
  }
  int count(const char* name) const { return static_cast<int>(calls.count(QLatin1String(name))); }
};

// The providers map holds plain pointers; the unique_ptr goes to whoever asked the factory. A
// pointer from fake() is therefore good only as long as its variable keeps the provider. Because
// list is declared last, it is destroyed before the map.
class Variables : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda captures this fixture, so it must not stay installed after the test. TearDown
    // puts the previous factory back, also when a test has installed another one in between.
    previous = KvSetVariableScriptingProviderFactory([this](QObject* v) {
      auto p = std::make_unique<FakeProvider>();
      // The raw pointer is recorded before the move on the next line, which leaves p empty.
      providers[static_cast<TKvVariable*>(v)] = p.get();
      return std::unique_ptr<IKvScriptingProvider>(std::move(p));
    });
  }
  void TearDown() override { KvSetVariableScriptingProviderFactory(previous); }

  // A new variable whose provider answers "GETDEFAULTVALUE" with `defaultValue`.
  TKvVariable* withDefault(const QVariant& defaultValue) {
    TKvVariable* v = list.Add();
    // The default is captured by value because the routine runs later, on a read, when the
    // parameter of withDefault no longer exists.
    fake(v)->routines[QStringLiteral("GETDEFAULTVALUE")] = [defaultValue](const QVariant& params) {
      // No arguments: Null, not a list, so a parameterless function fits.
      EXPECT_TRUE(kvIsNull(params));
      return defaultValue;
    };
    return v;
  }
  // at() throws for a variable that did not come through the factory, where operator[] would add a
  // null entry and hand it out.
  FakeProvider* fake(TKvVariable* v) { return providers.at(v); }

  KvScriptingProviderFactory previous;
  std::map<TKvVariable*, FakeProvider*> providers;
  TKvVariables list;
};

// Appends instead of overwriting, so a test can check how often a parameter was set as well as the
// last value.
struct RecordingParam : IKvVariableBoundParam {
  QVariantList values;
  void SetValue(const QVariant& v) override { values << v; }
};

// Several listeners can share one log, which makes the order between them visible.
struct RecordingListener : IKvVariableChangeListener {
  RecordingListener(QStringList* l, const QString& t) : log(l), tag(t) {}
  QStringList* log;
  QString tag;
  void VariableChanged(TKvVariable*) override { *log << tag; }
};

TEST_F(Variables, DefaultFromScriptRunsOnChangeOnce) {
  TKvVariable* v = withDefault(5);
  v->SetVarType(QStringLiteral("varInteger"));
  EXPECT_EQ(v->Value().toInt(), 5);
  EXPECT_EQ(v->Value().toInt(), 5);
  // The first read stores the default, so the second finds a value and does not ask the script.
  // Storing it counts as a change, hence the single ONCHANGE.
  EXPECT_EQ(fake(v)->count("GETDEFAULTVALUE"), 1);
  EXPECT_EQ(fake(v)->count("ONCHANGE"), 1);
}

TEST_F(Variables, AssignedEmptyValuesAreKept) {
  TKvVariable* flag = withDefault(true);
  flag->SetVarType(QStringLiteral("varBoolean"));
  EXPECT_TRUE(flag->Value().toBool());
  flag->SetValue(false);
  EXPECT_FALSE(flag->Value().toBool());  // not the default again
  EXPECT_FALSE(flag->Value().toBool());
  EXPECT_EQ(fake(flag)->count("GETDEFAULTVALUE"), 1);
  // One call for the default true being stored by the first read, one for the assigned false.
  EXPECT_EQ(fake(flag)->count("ONCHANGE"), 2);

  TKvVariable* zero = withDefault(0);
  zero->SetVarType(QStringLiteral("varInteger"));
  EXPECT_EQ(zero->Value().toInt(), 0);
  EXPECT_EQ(zero->Value().toInt(), 0);
  EXPECT_EQ(fake(zero)->count("GETDEFAULTVALUE"), 1);
  // A default of 0 still counts as a change from the unassigned state, although it looks empty.
  EXPECT_EQ(fake(zero)->count("ONCHANGE"), 1);

  // Null is a value too: it stays, the default is not asked for again.
  zero->SetValue(kvNull());
  EXPECT_TRUE(kvIsNull(zero->Value()));
  EXPECT_EQ(fake(zero)->count("GETDEFAULTVALUE"), 1);
  // Only Unassigned brings the default back.
  zero->SetValue(QVariant());
  EXPECT_EQ(zero->Value().toInt(), 0);
  // The count goes from 1 to 2 on the read above, not on the assignment of the empty QVariant
  // alone: Value() is what fetches the default.
  EXPECT_EQ(fake(zero)->count("GETDEFAULTVALUE"), 2);
}

TEST_F(Variables, NullClearsAVariableWithADefault) {
  // A filter variable whose default is 5, cleared to Null by a script: the
  // bound parameter and every later read see Null, not the default.
  TKvVariable* v = withDefault(5);
  v->SetVarType(QStringLiteral("varInteger"));
  RecordingParam p;
  v->RegisterParam(&p);
  EXPECT_EQ(v->Value().toInt(), 5);
  v->SetValue(kvNull());
  // The parameter got 5 when the first read stored the default, then the Null.
  ASSERT_EQ(p.values.size(), 2);
  EXPECT_TRUE(kvIsNull(p.values.last()));
  EXPECT_TRUE(kvIsNull(v->Value()));
  EXPECT_TRUE(kvIsNull(v->Value()));
  EXPECT_EQ(fake(v)->count("GETDEFAULTVALUE"), 1);

  // Null before the first read: assigned as well, the default never runs.
  TKvVariable* fresh = withDefault(5);
  fresh->SetVarType(QStringLiteral("varInteger"));
  fresh->SetValue(kvNull());
  EXPECT_TRUE(kvIsNull(fresh->Value()));
  EXPECT_EQ(fake(fresh)->count("GETDEFAULTVALUE"), 0);
  EXPECT_TRUE(fresh->Assigned());

  // By name, as scripts and expressions do.
  TKvVariable* named = KvSchemaVariables()->Add();
  named->SetName(QStringLiteral("FiltrKlienta"));
  named->SetVarType(QStringLiteral("varInteger"));
  SetVariableValue(QStringLiteral("FiltrKlienta"), 12);
  SetVariableValue(QStringLiteral("FiltrKlienta"), kvNull());
  EXPECT_TRUE(kvIsNull(GetVariableValue(QStringLiteral("FiltrKlienta"))));
  delete named;
}

TEST_F(Variables, AValueThatDoesNotConvertIsRefusedBeforeAnythingHappens) {
  // Each bad text is one its type cannot read. The good value is set first, so there is something
  // that could be lost.
  const struct {
    const char* varType;
    QVariant good;
    QVariant bad;
  } cases[] = {{"varInteger", 7, QStringLiteral("abc")},
               {"varDouble", 2.5, QStringLiteral("dwa i pół")},
               {"varBoolean", true, QStringLiteral("może")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.varType);
    TKvVariable* v = list.Add();
    v->SetVarType(QLatin1String(c.varType));
    RecordingParam p;
    v->RegisterParam(&p);
    QStringList log;
    RecordingListener listener(&log, "told");
    v->AddVariableListener(&listener);
    v->SetValue(c.good);
    // Baseline taken after the good value, so the check below measures just the refused
    // assignment.
    const int changes = fake(v)->count("ONCHANGE");
    try {
      // The conversion has to fail before the store, the handler, the parameters and the
      // listeners. If it came later, a refused value would leave some of them changed and others
      // not.
      v->SetValue(c.bad);
      ADD_FAILURE() << "accepted";
    } catch (const EKvException& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Błędna wartość zmiennej dla typu ") + QLatin1String(c.varType));
    }
    EXPECT_EQ(fake(v)->count("ONCHANGE"), changes);
    EXPECT_EQ(log, QStringList{"told"});
    EXPECT_EQ(p.values.size(), 1);
    EXPECT_TRUE(kvVarEquals(v->StoredValue(), c.good));
    EXPECT_TRUE(kvVarEquals(v->Value(), c.good));  // still readable
    // The variable stays in the fixture's list after this pass, while p and listener end with it,
    // so both must be detached here.
    v->RemoveVariableListener(&listener);
    v->UnregisterParam(&p);
  }
}

TEST_F(Variables, SameValueTwiceRunsOnChangeOnce) {
  TKvVariable* v = list.Add();
  v->SetValue(QStringLiteral("a"));
  v->SetValue(QStringLiteral("a"));
  // The second assignment equals the stored text and stops there. The first is a change from
  // unassigned to "a".
  EXPECT_EQ(fake(v)->count("ONCHANGE"), 1);
  EXPECT_TRUE(v->Assigned());
}

TEST_F(Variables, OnChangeReentranceIsLockedAndParamsGetTheHandlersValue) {
  TKvVariable* v = list.Add();
  v->SetVarType(QStringLiteral("varInteger"));
  QVariant handlerArgument;
  fake(v)->routines[QStringLiteral("ONCHANGE")] = [v, &handlerArgument](const QVariant& params) {
    handlerArgument = params.toList().value(0);
    // Runs inside the ONCHANGE of the assignment of 10. The lock lets the value through but blocks
    // a nested handler call, which would otherwise recurse.
    v->SetValue(20);  // stored, but no second ONCHANGE
    return QVariant();
  };
  RecordingParam p1, p2;
  v->RegisterParam(&p1);
  v->RegisterParam(&p2);
  v->RegisterParam(&p1);
  // Registering p1 a second time adds nothing; a duplicate entry would give it each value twice.
  EXPECT_EQ(v->ParamCount(), 2);
  QStringList log;
  RecordingListener first(&log, "first"), second(&log, "second");
  v->AddVariableListener(&first);
  v->AddVariableListener(&second);

  v->SetValue(10);
  EXPECT_EQ(fake(v)->count("ONCHANGE"), 1);
  // The handler's argument is a list whose first item is the variable itself as an object pointer.
  EXPECT_EQ(handlerArgument.value<QObject*>(), v);
  EXPECT_EQ(v->StoredValue().toInt(), 20);
  // One entry, not 10 and 20: parameters are served after the handler has returned, from the value
  // stored by then.
  EXPECT_EQ(p1.values, QVariantList{20});
  EXPECT_EQ(p2.values, QVariantList{20});
  EXPECT_EQ(log, (QStringList{"second", "first"}));  // last listener first

  // The lock is free again: the next change runs the steps once more.
  v->UnregisterParam(&p2);
  fake(v)->routines.erase(QStringLiteral("ONCHANGE"));
  v->SetValue(30);
  // ONCHANGE is still called and logged although its routine was erased; the fake simply answers
  // with an empty value.
  EXPECT_EQ(fake(v)->count("ONCHANGE"), 2);
  EXPECT_EQ(p1.values, (QVariantList{20, 30}));
  EXPECT_EQ(p2.values, QVariantList{20});
}

TEST_F(Variables, FailingHandlerClearsTheLock) {
  TKvVariable* v = list.Add();
  bool fail = true;
  fake(v)->routines[QStringLiteral("ONCHANGE")] = [&fail](const QVariant&) -> QVariant {
    if (fail) throw EKvException(QStringLiteral("błąd skryptu"));
    return QVariant();
  };
  EXPECT_THROW(v->SetValue(QStringLiteral("x")), EKvException);
  // The value was stored before the handler threw and is not rolled back.
  EXPECT_EQ(v->StoredValue().toString(), "x");
  fail = false;
  v->SetValue(QStringLiteral("y"));
  // The failed call is the first and "y" the second. Were the lock still held after the exception,
  // the count would stay at 1.
  EXPECT_EQ(fake(v)->count("ONCHANGE"), 2);
}

TEST_F(Variables, ConversionByVarType) {
  TKvVariable* v = list.Add();
  v->SetVarType(QStringLiteral("varInteger"));
  EXPECT_EQ(v->VarType2(), varInteger);
  v->SetValue(QStringLiteral("12"));
  const QVariant value = v->Value();
  // The text "12" is turned into a real int, so readers get the declared type whatever type was
  // assigned.
  EXPECT_EQ(value.metaType().id(), QMetaType::Int);
  EXPECT_EQ(value.toInt(), 12);
  v->SetVarType(QStringLiteral("varString"));  // outside the code table: VarType2 stays
  EXPECT_EQ(v->VarType2(), varInteger);
  v->SetVarType(QStringLiteral("varInteger"));
  EXPECT_THROW(v->SetValue(QStringLiteral("dwanaście")), EKvException);
  EXPECT_EQ(v->Value().toInt(), 12);
  v->SetVarType(QString());
  // With a blank type name the read itself throws, even though 12 was accepted earlier.
  EXPECT_THROW(v->Value(), EKvException);
}

TEST_F(Variables, AddWithScriptAssignsTheDefaultAtOnce) {
  // The factory cannot know the routines before the variable exists, so the
  // fake reads them from the script text.
  KvSetVariableScriptingProviderFactory([this](QObject* v) {
    auto p = std::make_unique<FakeProvider>();
    FakeProvider* raw = p.get();
    // The routine captures the raw pointer because p is moved away below. It lives inside the
    // provider it points to, so the pointer lasts as long as the routine. For "default=7" the part
    // after the equals sign is "7", giving 7; the text is read at call time, after Add has set the
    // script.
    p->routines[QStringLiteral("GETDEFAULTVALUE")] = [raw](const QVariant&) {
      return QVariant(raw->script.section(QLatin1Char('='), 1).toInt());
    };
    providers[static_cast<TKvVariable*>(v)] = raw;
    return std::unique_ptr<IKvScriptingProvider>(std::move(p));
  });
  TKvVariable* v = list.Add(QStringLiteral("default=7"));
  EXPECT_EQ(v->Script(), "default=7");
  // Checks StoredValue because Value() would fetch a missing default itself and hide that Add had
  // not done so.
  EXPECT_EQ(v->StoredValue().toInt(), 7);
  EXPECT_EQ(fake(v)->count("ONCHANGE"), 1);
}

TEST_F(Variables, ModifiedOnlyWhileDesigning) {
  TKvSchema* schema = SchemaInstance();
  TKvVariable* v = list.Add();
  v->SetScript(QStringLiteral("a"));
  EXPECT_FALSE(v->Modified());
  schema->StartDesigning();
  v->SetDataset(QStringLiteral("Faktury"));
  EXPECT_TRUE(v->Modified());
  // A variable with a dataset name is not global; clearing the name further down makes it global
  // again.
  EXPECT_FALSE(v->GlobalScope());
  v->SetModified(false);
  // Loading is nested inside designing here and wins: changes made while a document is read do not
  // mark the variable as modified. Both states are closed again, the inner one first, since the
  // schema is shared with other tests.
  schema->StartLoading();
  v->SetScript(QStringLiteral("b"));
  EXPECT_FALSE(v->Modified());
  schema->EndLoading();
  schema->Designed();
  v->SetDataset(QString());
  EXPECT_TRUE(v->GlobalScope());
  EXPECT_EQ(fake(v)->script, "b");
}

TEST_F(Variables, StoredFormRoundTrip) {
  TKvVariable* v = list.Add();
  v->SetName(QStringLiteral("Kurs"));
  v->SetScript(QStringLiteral("function GETDEFAULTVALUE(x) { return 1; }"));
  v->SetVarType(QStringLiteral("varDouble"));
  v->SetDataset(QStringLiteral("Waluty"));
  v->SetParam(QStringLiteral("wolny tekst"));
  v->SetIdx(42);
  TKvXMLStreamer streamer;
  const QByteArray xml = streamer.ToXml(v);
  TKvVariables other;
  // A fresh variable in a separate list, so whatever it shows afterwards came from the XML.
  TKvVariable* copy = other.Add();
  streamer.FromXml(copy, xml);
  EXPECT_EQ(copy->Name(), "Kurs");
  EXPECT_EQ(copy->Script(), v->Script());
  EXPECT_EQ(copy->VarType(), "varDouble");
  // The type code is back together with the type name, so the copy converts values as the source
  // does.
  EXPECT_EQ(copy->VarType2(), varDouble);
  EXPECT_EQ(copy->Dataset(), "Waluty");
  EXPECT_FALSE(copy->GlobalScope());
  EXPECT_EQ(copy->Param(), "wolny tekst");
  EXPECT_EQ(copy->Idx(), 42);
}

TEST_F(Variables, RoutinesByName) {
  TKvVariable* v = KvSchemaVariables()->Add();
  v->SetName(QStringLiteral("Globalna"));
  SetVariableValue(QStringLiteral("GLOBALNA"), QStringLiteral("x"));
  // Lookup by name ignores case: the variable is named "Globalna", written as "GLOBALNA" and read
  // as "globalna".
  EXPECT_EQ(GetVariableValue(QStringLiteral("globalna")).toString(), "x");
  EXPECT_EQ(FindVariable(QStringLiteral("Globalna")), v);
  try {
    FindVariable(QStringLiteral("Nieznana"));
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), "Nie znaleziono zmiennej [Nieznana]");
  }
  delete v;
}

}  // namespace
