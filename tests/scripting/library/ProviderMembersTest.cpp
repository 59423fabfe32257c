// The provider's members and the provider lookups of scripts, over
// providers of rows made in memory registered with the provider factory.

#include "LibraryTestSupport.h"
#include "tests/framework/core/providers/ProviderTestSupport.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "platform/base/KvVariant.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/library/KvScriptDataAccess.h"

#include <gtest/gtest.h>

namespace {

// Registers two providers, one whose definition is cacheable and one whose is not, and undoes it
// all after each test. The scope is the first member, so the scripting layer is installed before
// SetUp runs and the scope is destroyed last. log stands before view, because view keeps a pointer
// to it.
class ProviderMembers : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installing nullptr is the way to get hold of the earlier data access. It is saved here,
    // before the library's own is installed, and TearDown puts it back.
    previous = IKvScriptDataAccess::install(nullptr);
    KvScriptDataAccess::install();
    def = define(QStringLiteral("PROV_SKRYPTU"), true);
    define(QStringLiteral("PROV_ZWYKLY"), false);
    // The factory takes ownership and the fixture keeps a plain pointer. That pointer ends with
    // the provider, either in TearDown or when a test removes the provider itself.
    provider = static_cast<KvMemProvider*>(
        ProviderFactory()->Add(std::make_unique<KvMemProvider>(QStringLiteral("PROV_SKRYPTU"))));
    provider->SetDefinition(def);
    provider->AddObserver(&view);
    ProviderFactory()->Add(std::make_unique<KvMemProvider>(QStringLiteral("PROV_ZWYKLY")));
  }
  void TearDown() override {
    // The null check is for the test that removes the provider on its own. The observer is
    // detached first and the providers are cleared before the schema's datasets, since a provider
    // refers to its definition.
    if (provider) provider->RemoveObserver(&view);
    ProviderFactory()->Clear();
    SchemaInstance()->Datasets()->Clear();
    IKvScriptDataAccess::install(std::move(previous));
  }
  // The dataset is added to the shared schema, which keeps it. The returned pointer is good until
  // TearDown clears the collection.
  TKvDataSet* define(const QString& name, bool cacheable) {
    TKvDataSet* d = SchemaInstance()->Datasets()->Add();
    d->SetName(name);
    d->SetCacheable(cacheable);
    return d;
  }
  // Puts the lookup of PROV_SKRYPTU in front of each body, so the bodies can use P at once. Should
  // that lookup fail, the caller sees its "error: " text in place of the expected result.
  std::string run(const QString& body) {
    try {
      return kvVarToStr(runTest(QStringLiteral("P := GetProviderByName('PROV_SKRYPTU');\n") + body,
                                QStringLiteral("var P: TKvCustomProvider;")))
          .toStdString();
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  }
  LibraryScope scope;
  std::unique_ptr<IKvScriptDataAccess> previous;
  QStringList log;
  KvRecordingObserver view{&log, "V"};
  TKvDataSet* def = nullptr;
  KvMemProvider* provider = nullptr;
};

// In Delphi's dataset states browse is 1 and edit is 2, which explains "True1False" for an open
// provider and "2True" after Edit and a changed field. For Locate, option 7 is binary 111 and is
// cut to 3, so 'DW' matches in spite of case and length and finds ID 2. With option 0 the
// incomplete 'TR' finds nothing.
TEST_F(ProviderMembers, PropertiesAndOperations) {
  const struct {
    const char* body;
    const char* expected;
  } cases[] = {
      {"Result := P.DatasetName + ',' + IntToStr(P.Dataset.RecordCount) + ',' + IntToStr(P.SavePoint) + ',' + "
       "BoolToStr(P.Connection = nil, True) + ',' + TKvDataSet(P.SchemaDataSet).Name;",
       "PROV_SKRYPTU,3,0,True,PROV_SKRYPTU"},
      {"Result := BoolToStr(P.IsActive, True) + IntToStr(Ord(P.State)) + BoolToStr(P.Modified, True);", "True1False"},
      // Only the two lowest option bits pass on: 7 is case-insensitive with a partial key.
      {"Result := BoolToStr(P.Locate('A', 'DW', 7), True) + P.Dataset.FieldByName('ID').AsString + "
       "BoolToStr(P.Locate('A', 'TR', 0), True);",
       "True2False"},
      {"Result := BoolToStr(P.Locate('A', 'TRZY', [loCaseInsensitive]), True) + P.Dataset.FieldByName('ID').AsString;",
       "True3"},
      {"P.Dataset.Edit; P.Dataset.FieldByName('A').AsString := 'x'; Result := IntToStr(Ord(P.State)) + "
       "BoolToStr(P.Modified, True); P.Dataset.Cancel;",
       "2True"},
      {"Result := BoolToStr(VarIsEmpty(P.CallFunction('COKOLWIEK', [1, 2])), True);", "True"},
      {"Result := BoolToStr(P.UndoLastChange(True), True) + BoolToStr(P.DetailDatasetsInEditModes, True) + "
       "BoolToStr(P.DetailDatasetsUpdatesPending, True);",
       "FalseFalseFalse"},
      {"Result := BoolToStr(GetProviderByDataSet(P.Dataset) = P, True);", "True"},
      {"P.SavePoint := 5;", "error: Właściwość SavePoint jest tylko do odczytu"},
      {"Result := GetProviderByName('PROV_ZWYKLY');",
       "error: Źródło danych dla Providera [PROV_ZWYKLY] nie ma ustawionej flagi Cacheable"},
      {"Result := GetProviderByName('PROV_NIEZNANY');", "error: Nie znaleziono Providera [PROV_NIEZNANY]"},
      {"Result := TKvCustomProvider(CLIPBOARD).IsActive;", "error: "},
      {"P.Connection := nil;", "error: Właściwość Connection jest tylko do odczytu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // The bodies are decoded as UTF-8 and the errors come back through what(), so the Polish
    // messages in the table are compared as UTF-8 bytes.
    const std::string got = run(QString::fromUtf8(c.body));
    // Errors compare by their start (the engine adds the script position).
    if (std::string(c.expected).rfind("error", 0) == 0) EXPECT_EQ(got.rfind(c.expected, 0), 0u) << got;
    else EXPECT_EQ(got, c.expected);
  }
}

// The calls are checked from the far end: the recording observer writes down its name, the method
// and the flag. The list has to match exactly, so a doubled, lost or reordered notification fails
// the test.
TEST_F(ProviderMembers, UpdateItemsReachesTheObservers) {
  EXPECT_EQ(run(QStringLiteral("P.UpdateItems(True); P.UpdateItems(False); Result := 'ok';")), "ok");
  EXPECT_EQ(log, QStringList({"V.UpdateItems(true)", "V.UpdateItems(false)"}));
}

TEST_F(ProviderMembers, ADataSetWithoutProviderIsNamed) {
  // Declared before the engine, so it is destroyed after it and the engine does not outlive an
  // object that it was given by pointer.
  KvMemDataSet lone;
  lone.setObjectName(QStringLiteral("SAMOTNY"));
  KvScriptEngine e;
  e.addObject(QStringLiteral("LONE"), &lone);
  try {
    runTestIn(e, QStringLiteral("Result := GetProviderByDataSet(LONE);"));
    FAIL();
  } catch (const std::exception& ex) {
    // The message uses the dataset's object name, which lets the author of a script see which
    // dataset has no provider.
    EXPECT_EQ(std::string(ex.what()), "Nie znaleziono Providera [SAMOTNY]");
  }
}

// Looks providers up through the GUID of their definition. The GUID is accepted with braces and
// capitals or bare and in small letters. An unknown or empty GUID gives nil and no error.
TEST_F(ProviderMembers, GetProviderFindsTheProviderOfADefinitionByItsGUID) {
  const QString guid = def->BusinessObjectOptions()->GUID();  // "{XXXXXXXX-...}"
  // Drops the first and the last character, the two braces, and changes the rest to small letters.
  const QString bare = guid.mid(1, guid.size() - 2).toLower();
  // A clone of the provider and a provider of another definition are not taken.
  TKvCustomProvider* clone = ProviderFactory()->Copy(provider);
  EXPECT_NE(clone, nullptr);
  TKvDataSet* other = define(QStringLiteral("PROV_INNY"), false);
  auto* otherProvider = static_cast<KvMemProvider*>(
      ProviderFactory()->Add(std::make_unique<KvMemProvider>(QStringLiteral("PROV_INNY"))));
  // The definition is what ties a provider to a GUID. With this one set, the GUID of PROV_INNY
  // must lead to PROV_INNY and not to the first provider registered.
  otherProvider->SetDefinition(other);
  const struct {
    QString body;
    const char* expected;
  } cases[] = {
      {QStringLiteral("Result := BoolToStr(GetProvider('%1') = P, True);").arg(guid), "True"},
      {QStringLiteral("Result := BoolToStr(GetProvider('%1') = P, True);").arg(bare), "True"},
      {QStringLiteral("Result := GetProvider('%1').DatasetName;").arg(other->BusinessObjectOptions()->GUID()),
       "PROV_INNY"},
      {QStringLiteral("Result := BoolToStr(GetProvider('{00000000-0000-0000-0000-000000000000}') = nil, True);"),
       "True"},
      {QStringLiteral("Result := BoolToStr(GetProvider('') = nil, True);"), "True"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.toStdString());
    EXPECT_EQ(run(c.body), c.expected);
  }
  // Once the provider is gone the definition has none.
  ProviderFactory()->RemoveProvider(clone);
  // The observer is detached while the provider still exists. The clone went first, so that no
  // provider of this definition is left when the lookup below runs.
  provider->RemoveObserver(&view);
  ProviderFactory()->RemoveProvider(provider);
  // The definition is still in the schema, so its GUID is still a known one. The lookup has to
  // return null because no provider is left for it.
  EXPECT_EQ(ProviderFactory()->FindByGUID(guid), nullptr);
  // Tells TearDown that the provider is gone. Otherwise it would call RemoveObserver on a
  // destroyed object.
  provider = nullptr;
}

}  // namespace
