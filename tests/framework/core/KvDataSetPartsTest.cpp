/*
 * Checks the small lists of a dataset definition: what macros, aggregates, constraints and
 * parameters hand to a query at Bind, how parameters stay linked to variables and query parameters
 * afterwards, and how lookups are found. Bind results are read from the fake query's log or from
 * small parameter targets declared inside the tests. The XML checks fix which values are written
 * even at their defaults. Variables, lookups and the lookup loader are shared by the whole
 * program, so the tests that set them clear them at their end.
 */
#include "DefTestSupport.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvLookup.h"
#include "framework/core/variables/TKvVariable.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "platform/base/KvError.h"
#include "platform/base/KvVariant.h"

#include <gtest/gtest.h>

#include <memory>


// All rows go into one list and are bound once, so the log must show the surviving macros in row
// order. The number in an expected line is the ordinal of the data type: 9 for mdRaw, 4 for
// mdBoolean, 1 for mdString.
TEST(TKvMacros, BindTable) {
  FakeVariables vars;
  vars.values = {{"WLACZ", true}, {"WYLACZ", false}, {"FILTR", QStringLiteral("a = 1")}};
  // One macro and the log line it should give. The fields enabled and valued hold names of
  // variables, not values: BOTH is let in because WLACZ is true and takes its text from FILTR.
  struct Case {
    const char* name;
    KvDef::TFDMacroDataType type;
    QVariant value;
    const char* enabled;
    const char* valued;
    bool trustedText;
    const char* expected;  // nullptr: left out; a value from a variable is untrusted unless TrustedText
  };
  const Case cases[] = {
      {"RAW", KvDef::mdRaw, QStringLiteral("ORDER BY 1"), "", "", false, "macro:RAW:9:ORDER BY 1"},  // a
      {"RAWEMPTY", KvDef::mdRaw, QStringLiteral(""), "", "", false, nullptr},                        // a: empty text
      {"RAWNULL", KvDef::mdRaw, kvNull(), "", "", false, nullptr},                                    // a: Null
      {"STRCONST", KvDef::mdString, QStringLiteral("x"), "", "", false, nullptr},                    // not raw: only variables
      {"ON", KvDef::mdBoolean, {}, "WLACZ", "", false, "macro:ON:4:true:untrusted"},                 // b
      {"OFF", KvDef::mdBoolean, {}, "WYLACZ", "", false, nullptr},                                    // b: not True
      {"VAL", KvDef::mdString, {}, "", "FILTR", false, "macro:VAL:1:a = 1:untrusted"},               // c
      {"VALMISSING", KvDef::mdString, {}, "", "BRAK", false, nullptr},                                // c: missing
      {"RAWVAL", KvDef::mdRaw, {}, "", "FILTR", false, "macro:RAWVAL:9:a = 1:untrusted"},            // c: raw
      {"RAWVALOK", KvDef::mdRaw, {}, "", "FILTR", true, "macro:RAWVALOK:9:a = 1"},                   // c: trusted text
      {"BOTH", KvDef::mdRaw, {}, "WLACZ", "FILTR", false, "macro:BOTH:9:a = 1:untrusted"},           // d
      {"BOTHOK", KvDef::mdRaw, {}, "WLACZ", "FILTR", true, "macro:BOTHOK:9:a = 1"},                  // d: trusted text
      {"BOTHNOVAL", KvDef::mdRaw, {}, "WLACZ", "BRAK", false, "macro:BOTHNOVAL:9:<none>:untrusted"},  // d: no value
      {"BOTHOFF", KvDef::mdRaw, {}, "WYLACZ", "FILTR", false, nullptr},                               // e
  };
  TKvMacros macros;
  // Bind empties the query's macros before adding its own, so this line comes first whatever the
  // rows hold.
  QStringList expected = {"clearMacros"};
  for (const Case& c : cases) {
    TKvMacro* m = macros.Add();
    m->SetName(c.name);
    m->SetDataType(c.type);
    m->SetValue(c.value);
    m->SetVariableEnabled(c.enabled);
    m->SetVariableValue(c.valued);
    m->SetTrustedText(c.trustedText);
    if (c.expected) expected << c.expected;
  }
  FakeQuery q;
  macros.Bind(&q);
  EXPECT_EQ(q.log, expected);
  // A switch that becomes True brings its macro in at the next Bind.
  vars.values["WYLACZ"] = true;
  // A new fake keeps the first log out of the check. BOTHOFF hangs on the same variable as OFF, so
  // the test looks for one line instead of comparing the whole log.
  FakeQuery again;
  macros.Bind(&again);
  EXPECT_TRUE(again.log.contains("macro:OFF:4:true:untrusted"));
}

TEST(TKvMacros, TrustedTextIsStoredOnlyWhenSet) {
  TKvMacros macros;
  TKvMacro* m = macros.Add();
  m->SetName("M");
  m->SetDataType(KvDef::mdRaw);
  m->SetVariableValue("FILTR");
  TKvXMLStreamer streamer;
  // Taken before the flag is set, and read back below as a document that lacks the element.
  const QByteArray plain = streamer.ToXml(m);
  EXPECT_FALSE(plain.contains("TrustedText")) << plain.toStdString();
  m->SetTrustedText(true);
  const QByteArray trusted = streamer.ToXml(m);
  EXPECT_TRUE(trusted.contains("<TrustedText>True</TrustedText>")) << trusted.toStdString();
  // A definition stored before the flag existed reads as untrusted.
  TKvMacros again;
  TKvMacro* old = again.Add();
  // Reading into a new item shows that a missing element leaves the flag off while the other
  // values still arrive.
  streamer.FromXml(old, plain);
  EXPECT_EQ(old->VariableValue(), QStringLiteral("FILTR"));
  EXPECT_FALSE(old->TrustedText());
  TKvMacro* back = again.Add();
  streamer.FromXml(back, trusted);
  EXPECT_TRUE(back->TrustedText());
}

TEST(TKvAggregates, OnlyActiveOnesReachTheQueryAndLevelZeroIsNotStored) {
  TKvAggregates list;
  TKvAggregate* a = list.Add();
  a->SetName("S");
  a->SetExpression("SUM(X)");
  a->SetActive(true);
  a->SetGroupingLevel(2);
  a->SetIndexName("IX");
  // Not switched on here, so it shows that a new aggregate is inactive.
  TKvAggregate* off = list.Add();
  off->SetName("OFF");
  FakeQuery q;
  list.Bind(&q);
  // The whole log is one line, so the list does not clear the query's old aggregates itself. That
  // step is left to the caller.
  EXPECT_EQ(q.log, QStringList({"aggregate:S:SUM(X):2:IX"}));
  EXPECT_THROW(list.Bind(nullptr), EKvError);
  TKvXMLStreamer streamer;
  // Active is written even when False, while the grouping level of 0 leaves no element.
  EXPECT_EQ(streamer.ToXml(off).toStdString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><Active>False</Active><Name>OFF</Name></Root>");
}

// The imported text is set but must not show up in the log, and the second constraint stays out
// because a new one is disabled. The closing 1 is the ordinal of ctAtColumnChange.
TEST(TKvConstraints, OnlyEnabledOnesWithoutTheImportedText) {
  TKvConstraints list;
  TKvConstraint* c = list.Add();
  c->SetName("C");
  c->SetCustomConstraint("X > 0");
  c->SetErrorMessage("Za mało");
  c->SetImportedConstraint("IMP");
  c->SetCheckTime(KvDb::ctAtColumnChange);
  c->SetEnabled(true);
  list.Add()->SetName("OFF");
  FakeQuery q;
  list.Bind(&q);
  EXPECT_EQ(q.log, QStringList({"constraint:C:X > 0:Za mało:1"}));
}

TEST(TKvParams, BindLinksByNameAndPushesValues) {
  // Remembers the last type, size and value pushed into it, so the test can tell a push from a
  // value that stayed on the item.
  struct QueryParam : IKvParamTarget {
    QString name;
    KvDef::TFieldType type = KvDef::ftUnknown;
    int size = 0;
    QVariant value;
    explicit QueryParam(QString n) : name(std::move(n)) {}
    QString ParamName() const override { return name; }
    void SetParamDataType(KvDef::TFieldType t) override { type = t; }
    void SetParamSize(int s) override { size = s; }
    void SetParamValue(const QVariant& v) override { value = v; }
  };
  TKvParams params;
  TKvParam* p = params.Add();
  p->SetName("P1");
  p->SetDataType(KvDef::ftInteger);
  p->SetSize(4);
  p->SetValue(7);
  params.Add()->SetName("UNUSED");
  // The item is called "P1" and the query's parameter "p1", so the link is made without regard to
  // case.
  QueryParam q1("p1"), q2("other");
  q2.value = 3;
  params.Bind({&q1, &q2});
  EXPECT_EQ(q1.type, KvDef::ftInteger);
  EXPECT_EQ(q1.size, 4);
  EXPECT_EQ(q1.value.toInt(), 7);
  EXPECT_EQ(q2.value.toInt(), 3);  // no item of that name: untouched
  // Bind keeps the pointer to the query's parameter. That link is what lets the later SetValue(8)
  // reach q1 directly.
  EXPECT_EQ(p->Param(), &q1);
  EXPECT_EQ(params.Items(1)->Param(), nullptr);
  p->SetValue(8);
  EXPECT_EQ(q1.value.toInt(), 8);
  p->SetDataType(KvDef::ftString);  // resets the stored value, not the linked one
  EXPECT_TRUE(kvIsNull(p->Value()));
  EXPECT_EQ(q1.value.toInt(), 8);
  // Cuts the link by hand: the 9 stays on the item and q1 keeps its 8.
  p->SetParam(nullptr);  // the query went away
  p->SetValue(9);
  EXPECT_EQ(q1.value.toInt(), 8);
  EXPECT_THROW(p->SetVariable("BRAK"), EKvError);  // no such variable: refused, not stored
  EXPECT_TRUE(p->Variable().isEmpty());
}

// Follows one value from a schema variable through the parameter into the query, then takes the
// binding apart. ParamCount on the variable shows whether the parameter is registered there, which
// must end both when another source is chosen and when the parameter is freed.
TEST(TKvParams, ABoundParameterFollowsItsVariable) {
  TKvVariable* kurs = KvSchemaVariables()->Add();
  kurs->SetName("KURS");
  kurs->SetVarType("varInteger");
  kurs->SetValue(7);
  struct QueryParam : IKvParamTarget {
    QVariant value;
    QString ParamName() const override { return QStringLiteral("P1"); }
    void SetParamDataType(KvDef::TFieldType) override {}
    void SetParamSize(int) override {}
    void SetParamValue(const QVariant& v) override { value = v; }
  } q;
  TKvParams params;
  TKvParam* p = params.Add();
  p->SetName("P1");
  // The lower-case name finds the variable KURS.
  p->SetVariable("kurs");
  EXPECT_EQ(p->BoundVariable(), kurs);
  EXPECT_EQ(kurs->ParamCount(), 1);
  EXPECT_EQ(p->Value().toInt(), 7);  // at once
  params.Bind({&q});
  EXPECT_EQ(q.value.toInt(), 7);
  kurs->SetValue(8);  // reaches the query without another Bind
  EXPECT_EQ(q.value.toInt(), 8);
  // Changing the type resets the stored value, but a bound parameter reads its variable again, so
  // 8 comes back and not null.
  p->SetDataType(KvDef::ftString);
  EXPECT_EQ(p->Value().toInt(), 8);  // the next read takes the variable's value again
  // A parameter has one source at a time, so naming a page parameter drops the variable.
  p->SetPageParam("Strona");  // unbinds and resets the value
  EXPECT_TRUE(p->Variable().isEmpty());
  EXPECT_EQ(p->BoundVariable(), nullptr);
  EXPECT_EQ(kurs->ParamCount(), 0);
  EXPECT_TRUE(kvIsNull(p->Value()));
  EXPECT_EQ(p->PageParam(), QStringLiteral("Strona"));
  p->SetVariable("KURS");
  params.Clear();  // a freed parameter unregisters
  EXPECT_EQ(kurs->ParamCount(), 0);
  // The variables belong to the schema and outlive this test, and the next test adds a variable of
  // the same name.
  KvSchemaVariables()->Clear();
}

// Either end of the link may be freed first. The item must drop its pointer when the query's
// parameter dies, and the parameter must get no more values once the item is gone.
TEST(TKvParams, TheLinkToAQueryParameterClearsItselfWhenEitherSideGoes) {
  TKvVariable* kurs = KvSchemaVariables()->Add();
  kurs->SetName("KURS");
  kurs->SetVarType("varInteger");
  kurs->SetValue(1);
  struct QueryParam : IKvParamTarget {
    // Points to a variable outside the object, so the last value pushed can still be read after
    // the parameter is freed.
    QVariant* sink;
    explicit QueryParam(QVariant* s) : sink(s) {}
    QString ParamName() const override { return QStringLiteral("P1"); }
    void SetParamDataType(KvDef::TFieldType) override {}
    void SetParamSize(int) override {}
    void SetParamValue(const QVariant& v) override { *sink = v; }
  };
  TKvParams params;
  TKvParam* p = params.Add();
  p->SetName("P1");
  p->SetVariable("KURS");
  QVariant seen;
  {
    auto query = std::make_unique<QueryParam>(&seen);
    params.Bind({query.get()});
    EXPECT_EQ(p->Param(), query.get());
    kurs->SetValue(2);
    EXPECT_EQ(seen.toInt(), 2);
  }  // the query (and its parameter) is freed
  EXPECT_EQ(p->Param(), nullptr);
  // The item still follows its variable here. A pointer left over from the freed parameter would
  // be used by this call.
  kurs->SetValue(3);  // reaches the item only
  EXPECT_EQ(p->Value().toInt(), 3);
  EXPECT_EQ(seen.toInt(), 2);

  // Bound again to a new query; the item goes first, the query is untouched.
  QVariant again;
  QueryParam next(&again);
  // Binding pushes the current value at once, so again holds 3 before the item is freed. The later
  // change to 4 must not arrive.
  params.Bind({&next});
  EXPECT_EQ(p->Param(), &next);
  params.Clear();
  kurs->SetValue(4);
  EXPECT_EQ(again.toInt(), 3);
  EXPECT_EQ(kurs->ParamCount(), 0);
  KvSchemaVariables()->Clear();
}

// Unlike an aggregate's grouping level, a size of 0 is written too.
TEST(TKvParams, SizeIsAlwaysStored) {
  TKvParams params;
  TKvParam* p = params.Add();
  p->SetName("P1");
  TKvXMLStreamer streamer;
  EXPECT_EQ(streamer.ToXml(p).toStdString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><Name>P1</Name><Size>0</Size></Root>");
}

TEST(TKvPageParams, AppendFromCopiesNamesTypesAndValues) {
  TKvPageParams a, b;
  TKvPageParam* p = a.Add();
  p->SetName("ID");
  p->SetParamType(KvDef::prParamOut);
  p->SetValue(5);
  b.Add()->SetName("JUZ");
  b.AppendFrom(a);
  // The copy goes behind the existing item: JUZ stays at index 0 and ID lands at index 1.
  ASSERT_EQ(b.Count(), 2);
  EXPECT_EQ(b.Items(1)->Name(), QStringLiteral("ID"));
  EXPECT_EQ(b.Items(1)->ParamType(), KvDef::prParamOut);
  EXPECT_EQ(b.Items(1)->Value().toInt(), 5);
  TKvXMLStreamer streamer;
  // The stored name begins with "pt", while the enumerators used in code begin with "pr".
  EXPECT_TRUE(streamer.ToXml(b.Items(0)).contains("<ParamType>ptParamIn</ParamType>"));  // no default: always
}

TEST(TKvLookups, FoundLoadedOrReadByName) {
  TKvLookups* lookups = SchemaInstance()->Lookups();
  TKvLookup* l = lookups->Add();
  l->SetName("Miasta");
  // A lookup has the index -1 until one is set.
  EXPECT_EQ(l->Idx(), -1);
  int reads = 0;
  // The loader is called when the list has no lookup of that name. It adds the new item to the
  // list itself and returns it, or returns null when it does not know the name.
  TKvLookups::SetLoader([&](TKvLookups& list, const QString& name) -> TKvLookup* {
    ++reads;
    if (name != QLatin1String("Kraje")) return nullptr;
    TKvLookup* n = list.Add();
    n->SetName(name);
    n->SetIdx(3);
    return n;
  });
  // Found in memory despite the different case, so the loader is not asked.
  EXPECT_EQ(lookups->FindByName("MIASTA"), l);
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(lookups->FindByName("Nie ma"), nullptr);
  auto* k = qobject_cast<TKvLookup*>(lookups->FindByName("Kraje"));
  ASSERT_TRUE(k);
  EXPECT_EQ(k->Idx(), 3);
  // One call for the unknown name and one for "Kraje". The failed search counts as well.
  EXPECT_EQ(reads, 2);
  // The loader refers to the local counter, so it must be removed before the test returns.
  TKvLookups::SetLoader({});
  lookups->Clear();
}
