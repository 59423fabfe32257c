// The library vocabulary: counts, values with their quirks, the class table
// and member search through it.

#include "ScriptingTestSupport.h"

#include "platform/script/KvScriptEngine.h"
#include "scripting/KvScriptClassTable.h"
#include "scripting/KvScriptLibrary.h"
#include "scripting/KvScriptVocabulary.h"
#include "scripting/TKvScriptingProviders.h"

#include <QtCore/QSet>

#include <gtest/gtest.h>

namespace {

using Kind = KvScriptEngine::ItemKind;

// Installs just the vocabulary and the class table on a private engine instead of using the shared
// library, so modules registered elsewhere cannot shift the totals.
TEST(Vocabulary, Counts) {
  KvScriptEngine e;
  KvScriptVocabulary::install(e);
  KvScriptClassTable::install(e);
  // Collects the names of enumerations and sets. A constant whose type is one of them is a member
  // of that type and is left out of the constants total.
  QSet<QString> ordinalTypes;
  int types = 0, enums = 0, sets = 0;
  for (const auto& it : e.items()) {
    if (it.kind == Kind::Type) ++types;
    if (it.kind == Kind::Enumeration) {
      ++enums;
      ordinalTypes << it.name;
    }
    if (it.kind == Kind::Set) {
      ++sets;
      ordinalTypes << it.name;
    }
  }
  // Needs a second pass: ordinalTypes must be complete before a constant is judged, whatever order
  // items() lists them in.
  int constants = 0;
  for (const auto& it : e.items())
    if (it.kind == Kind::Constant && !ordinalTypes.contains(it.typeName)) ++constants;
  EXPECT_EQ(types, 8);
  EXPECT_EQ(constants, 57);
  // 11 enumerations and 5 sets, plus TFieldType that the data-access layer's
  // names add (TLocateOptions is the engine's own, from its data-set module).
  EXPECT_EQ(enums, 11 + 1);
  EXPECT_EQ(sets, 5);
}

TEST(Vocabulary, ValuesAndQuirks) {
  KvScriptingTestScope scope;
  KvScriptEngine& lib = KvScriptLibrary::engine();
  // Several names share a value and must all stay in step: MB_ICONHAND, MB_ICONERROR and
  // MB_ICONSTOP give 16, for example. Stored scripts may use either spelling, so changing one
  // alias alone breaks a row here.
  struct Case {
    const char* name;
    QVariant value;
  } cases[] = {
      {"SYSNAME", QStringLiteral("Kavrin")},
      {"SW_NORMAL", 1}, {"SW_SHOWNORMAL", 1}, {"SW_MAXIMIZE", 3}, {"SW_SHOWMAXIMIZED", 3}, {"SW_MAX", 11},
      {"MB_ICONHAND", 16}, {"MB_ICONERROR", 16}, {"MB_ICONSTOP", 16}, {"MB_ICONEXCLAMATION", 48},
      {"MB_ICONWARNING", 48}, {"MB_ICONASTERISK", 64}, {"MB_ICONINFORMATION", 64}, {"MB_OK", 0},
      {"MB_DEFBUTTON1", 0}, {"MB_APPLMODAL", 0}, {"MB_TOPMOST", 0x40000}, {"MB_ICONMASK", 0xF0},
      {"IDCONTINUE", 11}, {"IDNO", 7}, {"DMPAPER_A4", 9}, {"LessThanValue", -1},
      {"CF_TEXT", 1}, {"CF_METAFILEPICT", 3}, {"CF_PICTURE", 0xC001}, {"CF_COMPONENT", 0xC002},
      {"rfIgnoreCasef", 2}, {"rfReplaceAll", 1}, {"atPost", 4}, {"atApplyUpdates", 5}, {"atRebuild", 18},
      {"dsInsert", 3}, {"dsSetKey", 4}, {"dsOpening", 12}, {"stCustom", 9}, {"arInsert", 3},
      {"arFetchGenerators", 11}, {"eaExitFailure", 6}, {"usDeleted", 3}, {"wcbkFinish", 4}, {"ieaWIA", 1},
      {"ifUnknown", 12}, {"retHtml", 4}, {"rtUnmodified", 8}, {"sdPrompt", 4}, {"sdValidateDir", 32},
      {"uoDeferredGenGet", 32}, {"amAsync", 3}, {"loPartialKey", 2}, {"ftString", 1}, {"ftSingle", 51},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lib.variable(QLatin1String(c.name)), c.value) << c.name;
  // Absence is checked too: atFormClose must resolve to nothing, although atPost and atRebuild are
  // known.
  EXPECT_FALSE(lib.find(QStringLiteral("atFormClose")));
  EXPECT_EQ(KvScriptLibrary::engine().find(QStringLiteral("TValueRelationship"))->kind, Kind::Type);
}

// An engine that already knows a name keeps its own entry. SYSNAME is defined first as 'inny', and
// install must not replace it with 'Kavrin'. TCaption is taken beforehand as well, so installing
// has to get past a clash on a type name.
TEST(Vocabulary, SkippedNamesKeepTheirEarlierValue) {
  KvScriptEngine e;
  e.addConst(QStringLiteral("SYSNAME"), QStringLiteral("string"), QStringLiteral("inny"));
  e.addType(QStringLiteral("TCaption"), KvScriptEngine::BaseKind::Integer);
  KvScriptVocabulary::install(e);
  EXPECT_EQ(e.variable(QStringLiteral("SYSNAME")).toString(), QStringLiteral("inny"));
}

// Pins the size and both ends of the table, then checks that the library holds a class for each
// row with the parent given there. Adding a class means raising the size here and, if it goes at
// either end, changing the first or last name.
TEST(ClassTable, EveryClassInOrderWithItsParent) {
  KvScriptingTestScope scope;
  const auto table = KvScriptClassTable::table();
  ASSERT_EQ(table.size(), 139);
  EXPECT_EQ(table.first().first, QStringLiteral("TClipboard"));
  EXPECT_EQ(table.last().first, QStringLiteral("TcxCheckListBox"));
  KvScriptEngine& lib = KvScriptLibrary::engine();
  for (const auto& [name, parent] : table) {
    const KvScriptClass* c = lib.findClass(name);
    // An ASSERT, because the next line dereferences c.
    ASSERT_NE(c, nullptr) << name.toStdString();
    EXPECT_EQ(c->parentName(), parent) << name.toStdString();
  }
  // A class that named itself as parent ends at TCustomControl.
  EXPECT_EQ(lib.findClass(QStringLiteral("TcxTabSheet"))->parentName(), QStringLiteral("TCustomControl"));
  // Kept classes keep the parent of their earlier entry.
  EXPECT_EQ(lib.findClass(QStringLiteral("TFDManager"))->parentName(), QStringLiteral("TComponent"));
  EXPECT_EQ(lib.findClass(QStringLiteral("TFDConnection"))->parentName(), QStringLiteral("TComponent"));
  EXPECT_EQ(lib.findClass(QStringLiteral("TFDQuery"))->parentName(), QStringLiteral("TFDRdbmsDataSet"));
  for (const QString& n : KvScriptClassTable::unregisteredParents())
    EXPECT_EQ(lib.findClass(n), nullptr) << n.toStdString();
}

// Declares one variable per row of the table, starting with "V0: TClipboard;". The number keeps
// the variable names distinct, and a single class name that the compiler cannot resolve as a type
// makes the whole script fail to compile.
TEST(ClassTable, StoredScriptsDeclaringTheClassesCompile) {
  KvScriptingTestScope scope;
  QString decl;
  int i = 0;
  for (const auto& [name, parent] : KvScriptClassTable::table())
    decl += QStringLiteral("  V%1: %2;\r\n").arg(i++).arg(name);
  TKvDatasetScriptingProvider p;
  p.SetScript(QStringLiteral("var\r\n") + decl + QStringLiteral("  Q: TADQuery;\r\nbegin\r\nend."));
  EXPECT_TRUE(p.Compiled());
}

// Reading a member through nil must end as a reported error: CallFunction returns an invalid
// QVariant instead of throwing, and the user gets exactly one message box.
TEST(ClassTable, AMemberOfNilIsAScriptErrorNotACrash) {
  KvScriptingTestScope scope;
  TKvDatasetScriptingProvider p;
  p.SetScript(QStringLiteral(
      "function F: Integer;\r\nvar U: TUser;\r\nbegin\r\n  U := nil;\r\n  Result := U.KlientID;\r\nend;\r\n"
      "begin\r\nend."));
  EXPECT_FALSE(p.CallFunction(QStringLiteral("F")).isValid());
  ASSERT_EQ(scope.ui().texts.size(), 1);
  // Only the opening of the text, which names the failing routine, is compared; the details after
  // it may vary.
  EXPECT_TRUE(scope.ui().texts[0].startsWith(QStringLiteral("W funkcji [F] wystąpił błąd")));
}

TEST(Library, ModulesRunInStageOrderAndLateOnesAtOnce) {
  KvScriptingTestScope scope;
  // The module below replaces UpperCase: in a library of this test's own, so
  // later tests see the process-wide one.
  {
    KvScriptLibrary::Scope fresh;
    // The engine is fetched before isBuilt() is asserted, since the late registration below is
    // meaningful only on a library that is already built.
    KvScriptEngine& lib = KvScriptLibrary::engine();
    ASSERT_TRUE(KvScriptLibrary::isBuilt());
    // The vocabulary's own modules are listed once.
    EXPECT_TRUE(KvScriptLibrary::hasModule(QStringLiteral("vocabulary")));
    // The name differs from the listed one only in case, so this also shows that duplicates are
    // found without regard to case. addModule returns false and must not run the lambda, which
    // would fail the test.
    EXPECT_FALSE(KvScriptLibrary::addModule(KvScriptLibrary::Stage::Vocabulary, QStringLiteral("Vocabulary"),
                                            [](KvScriptEngine&) { FAIL() << "ran twice"; }));
    // A module added after the build runs at once; names it registers hide the
    // standard library's.
    const bool added = KvScriptLibrary::addModule(
        KvScriptLibrary::Stage::Owners, QStringLiteral("TestOwnerModule"), [](KvScriptEngine& e) {
          e.addFunction(QStringLiteral("function UpperCase(const S: string): string"),
                        [](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs& a) -> QVariant {
                          // The prefix tells which routine ran: 'a' gives 'own:a' here but 'A'
                          // from the standard UpperCase.
                          return QStringLiteral("own:") + a.value(0).toString();
                        });
        });
    ASSERT_TRUE(added);
    EXPECT_TRUE(lib.find(QStringLiteral("UpperCase")));
    TKvDatasetScriptingProvider p;
    p.SetScript(QStringLiteral("function F: string;\r\nbegin\r\n  Result := UpperCase('a');\r\nend;\r\nbegin\r\nend."));
    EXPECT_EQ(p.CallFunction(QStringLiteral("F")).toString(), QStringLiteral("own:a"));
  }
  // Outside the scope: the standard UpperCase, and the module is not listed.
  EXPECT_FALSE(KvScriptLibrary::hasModule(QStringLiteral("TestOwnerModule")));
  // A provider created after the block, so its script meets the restored library and not the one
  // that was replaced.
  TKvDatasetScriptingProvider after;
  after.SetScript(QStringLiteral("function F: string;\r\nbegin\r\n  Result := UpperCase('a');\r\nend;\r\nbegin\r\nend."));
  EXPECT_EQ(after.CallFunction(QStringLiteral("F")).toString(), QStringLiteral("A"));
}

}  // namespace
