// Page providers (context names, SetVisible), the global engine and script,
// and variables running their scripts through real providers.

#include "ScriptingTestSupport.h"

#include "framework/core/persistence/KvSchemaRows.h"
#include "framework/core/variables/TKvVariable.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "platform/base/KvVariant.h"
#include "platform/os/KvPostedEvent.h"
#include "platform/os/KvWindowMessages.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/KvGlobalScriptEngine.h"
#include "scripting/KvScriptContextObjects.h"
#include "scripting/TKvGlobalScript.h"
#include "scripting/TKvScriptingProviders.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Records the visibility events posted to a form, in the order they are delivered.
class FakeForm : public QObject {
 public:
  QStringList shown;
  bool event(QEvent* e) override {
    if (e->type() == WM_KV_SET_ELEMENT_VISIBLE) {
      auto* pe = static_cast<KvPostedEvent*>(e);
      // The payload is taken out of the event, so it can be read only once. A missing one is
      // recorded as "?" instead of being dereferenced.
      auto name = pe->takePayload<QString>();
      shown << (name ? *name : QStringLiteral("?")) + QLatin1Char('=') + QString::number(pe->lParam());
      // True marks the event as handled; other events go on to QObject.
      return true;
    }
    return QObject::event(e);
  }
};

class FakePage : public QObject {
 public:
  // The class declares no such property, so Qt stores the text as a dynamic property, and the
  // provider can read it by name.
  explicit FakePage(const QString& script) { setProperty("Script", script); }
};

TEST(PageProvider, SetVisiblePostsToTheFormAndReturnsAtOnce) {
  KvScriptingTestScope scope;
  FakeForm form;
  TKvPageScriptingProvider p;
  p.SetForm(&form);
  p.SetScript(QStringLiteral(
      "function Hide: Integer;\r\nbegin\r\n  SetVisible('btnZapisz', False);\r\n  SetVisible('grid', True);\r\n"
      "  Result := 1;\r\nend;\r\nbegin\r\nend."));
  EXPECT_EQ(p.CallFunction(QStringLiteral("Hide")).toInt(), 1);
  EXPECT_TRUE(form.shown.isEmpty());  // nothing happens inside the call
  // Delivers what is waiting for this form at once, without an event loop. Qt keeps posted events
  // of equal priority in order, so btnZapisz comes before grid.
  QCoreApplication::sendPostedEvents(&form);
  EXPECT_EQ(form.shown, (QStringList{QStringLiteral("btnZapisz=0"), QStringLiteral("grid=1")}));
  const auto info = p.ScriptEngine().find(QStringLiteral("SetVisible"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->category, QStringLiteral("Strona"));
  EXPECT_EQ(info->description, QStringLiteral("Zmienia widoczność elementów strony"));
}

// Each check adds its own power of two, so a wrong sum tells which name failed. STYLES is the one
// that is expected to exist, and its check is turned round.
TEST(PageProvider, ContextNamesCompileWithoutTheirOwners) {
  KvScriptingTestScope scope;
  TKvPageScriptingProvider p;
  p.SetScript(QStringLiteral(
      "function Missing: Integer;\r\nbegin\r\n  Result := 0;\r\n"
      "  if PAGE = nil then Result := Result + 1;\r\n"
      "  if FORM = nil then Result := Result + 2;\r\n"
      "  if PAGES = nil then Result := Result + 4;\r\n"
      "  if STYLES <> nil then Result := Result + 8;\r\n"
      "  if REPORTMANAGER = nil then Result := Result + 16;\r\n"
      "  if PANELFACTORY = nil then Result := Result + 32;\r\n"
      "  if PROVIDERFACTORY = nil then Result := Result + 64;\r\n"
      "end;\r\nbegin\r\nend."));
  // 1 + 2 + 4 + 8 + 16 + 32 + 64 = 127, so each of the seven checks held.
  EXPECT_EQ(p.CallFunction(QStringLiteral("Missing")).toInt(), 127);

  // A registered owner is seen by engines compiled afterwards.
  QObject pages;
  // setGetter returns the getter it replaces, which is kept to be put back at the end.
  auto previous = KvScriptContextObjects::setGetter(QStringLiteral("PAGES"), [&pages] { return &pages; });
  TKvPageScriptingProvider q;
  q.SetScript(p.Script());
  // PAGES is no longer nil, so its 4 drops out: 127 - 4 = 123. The same text is used in a new
  // provider because the engine of p was set up earlier.
  EXPECT_EQ(q.CallFunction(QStringLiteral("Missing")).toInt(), 123);
  // The getter refers to the local pages object and must not stay registered after the test
  // returns.
  KvScriptContextObjects::setGetter(QStringLiteral("PAGES"), previous);
}

TEST(PageProvider, PageSetsEnabledByTheTemplateRule) {
  KvScriptingTestScope scope;
  TKvPageScriptingProvider p;
  // Both programs do nothing. Only the one laid out as the template, begin and end on their own
  // lines, counts as no script.
  FakePage empty(QStringLiteral("begin\r\n\r\nend.")), real(QStringLiteral("begin end."));
  p.SetPage(&empty);
  EXPECT_FALSE(p.Enabled());
  p.SetPage(&real);
  EXPECT_TRUE(p.Enabled());
  EXPECT_TRUE(p.Script().isEmpty());  // the text is not loaded
}

TEST(GlobalScript, OwnersCallGlobalRoutinesThatFindLocalDoesNotSee) {
  KvScriptingTestScope scope;
  TKvGlobalScript* gs = TKvGlobalScript::instance();
  // The global script is one shared instance, so each test that changes it saves the text first
  // and puts it back at the end.
  const QString saved = gs->GlobalScript();
  KvGlobalScriptEngine::engine();
  gs->SetGlobalScript(QStringLiteral("function Answer: Integer;\r\nbegin\r\n  Result := 1;\r\nend;\r\nbegin\r\n  Tick;\r\nend."));
  EXPECT_TRUE(KvGlobalScriptEngine::lastError().isEmpty());

  // This provider is compiled against the first version and is never given its script again, so
  // its later answers show what a change of the global script does to existing owners.
  TKvPageScriptingProvider old;
  old.SetScript(QStringLiteral("function Ask: Integer;\r\nbegin\r\n  Result := Answer;\r\nend;\r\nbegin\r\nend."));
  EXPECT_EQ(old.CallFunction(QStringLiteral("Ask")).toInt(), 1);
  // FindLocal looks only at the provider's own routines, although a call to Answer works. The next
  // check shows that the name's case does not matter.
  EXPECT_FALSE(old.FindLocal(QStringLiteral("Answer")));
  EXPECT_TRUE(old.FindLocal(QStringLiteral("ask")));

  // The main block of the global script never runs.
  KvScriptingTestScope::resetTicks();
  gs->SetGlobalScript(QStringLiteral("function Answer: Integer;\r\nbegin\r\n  Result := 2;\r\nend;\r\nbegin\r\n  Tick;\r\nend."));
  EXPECT_EQ(KvScriptingTestScope::ticks(), 0);
  // The answer goes from 1 to 2 without recompiling the owner, so its calls reach the current
  // global program and not the one it was compiled with.
  EXPECT_EQ(old.CallFunction(QStringLiteral("Ask")).toInt(), 2);
  TKvPageScriptingProvider fresh;
  fresh.SetScript(old.Script());
  EXPECT_EQ(fresh.CallFunction(QStringLiteral("Ask")).toInt(), 2);

  // A faulty global script keeps the last good program and is reported.
  gs->SetGlobalScript(QStringLiteral("function Answer: Integer;\r\nbegin\r\n  Result := ;\r\nend;\r\nbegin\r\nend."));
  EXPECT_FALSE(KvGlobalScriptEngine::lastError().isEmpty());
  // The empty assignment stands on the third line of the text.
  EXPECT_TRUE(KvGlobalScriptEngine::lastErrorPos().startsWith(QStringLiteral("3:")));
  ASSERT_FALSE(scope.ui().texts.isEmpty());
  EXPECT_TRUE(scope.ui().texts.last().startsWith(QStringLiteral("Nie skompilowano globalnego skryptu\r\n")));
  // Both owners still get 2, whether they were compiled before or after the last good version.
  EXPECT_EQ(old.CallFunction(QStringLiteral("Ask")).toInt(), 2);
  EXPECT_EQ(fresh.CallFunction(QStringLiteral("Ask")).toInt(), 2);

  gs->SetGlobalScript(saved);
}

TEST(GlobalScript, GlobalNamesAndTheSchemaPart) {
  KvScriptingTestScope scope;
  KvScriptEngine& g = KvGlobalScriptEngine::engine();
  EXPECT_EQ(g.variable(QStringLiteral("sLineBreak")).toString(), QStringLiteral("\r\n"));
  EXPECT_TRUE(g.find(QStringLiteral("ADMANAGER")));
  EXPECT_TRUE(g.find(QStringLiteral("CLIPBOARD")));
  EXPECT_TRUE(g.find(QStringLiteral("KLIENTID")));
  EXPECT_EQ(KvSchemaParts::Installed().GlobalScript(), TKvGlobalScript::instance());
  // A new object starts with the empty template and does not take over the text of the shared
  // instance.
  EXPECT_EQ(TKvGlobalScript().GlobalScript(), QStringLiteral("begin\r\nend."));

  TKvVariableScriptingProvider p(nullptr);
  // The script writes to the clipboard and reads it back, then adds sLineBreak, so both global
  // names are used from an ordinary provider.
  p.SetScript(QStringLiteral(
      "function Kind: string;\r\nbegin\r\n  CLIPBOARD.AsText := 'schowek';\r\n  Result := CLIPBOARD.AsText + sLineBreak;\r\n"
      "end;\r\nbegin\r\nend."));
  EXPECT_EQ(p.CallFunction(QStringLiteral("Kind")).toString(), QStringLiteral("schowek\r\n"));
}

TEST(GlobalScript, TheSchemaRowsStreamerCompilesTheLoadedText) {
  KvScriptingTestScope scope;
  TKvGlobalScript* gs = TKvGlobalScript::instance();
  const QString saved = gs->GlobalScript();
  KvGlobalScriptEngine::engine();
  // A separate object supplies the XML, so the text reaches the shared instance only through the
  // streamer.
  TKvGlobalScript stored;
  stored.SetGlobalScript(QStringLiteral("function Stored: Integer;\r\nbegin\r\n  Result := 5;\r\nend;\r\nbegin\r\nend."));
  TKvXMLStreamer streamer;
  const QByteArray xml = streamer.ToXml(&stored);
  streamer.FromXml(KvSchemaParts::Installed().GlobalScript(), xml);
  EXPECT_EQ(gs->GlobalScript(), stored.GlobalScript());
  TKvDatasetScriptingProvider p;
  p.SetScript(QStringLiteral("function F: Integer;\r\nbegin\r\n  Result := Stored;\r\nend;\r\nbegin\r\nend."));
  // Equal texts alone would not prove a compilation; calling Stored from another provider and
  // getting 5 does.
  EXPECT_EQ(p.CallFunction(QStringLiteral("F")).toInt(), 5);
  gs->SetGlobalScript(saved);
}

TEST(Variables, RunTheirScriptsThroughRealProviders) {
  KvScriptingTestScope scope;
  TKvVariables list;
  TKvVariable* v = list.Add();
  v->SetVarType(QStringLiteral("varInteger"));
  // Changes counts the runs of ONCHANGE and is read through Count, because a script variable shows
  // best through a function of the same program.
  v->SetScript(QStringLiteral(
      "var Changes: Integer;\r\n"
      "function GETDEFAULTVALUE: Variant;\r\nbegin\r\n  Result := 41 + 1;\r\nend;\r\n"
      "procedure ONCHANGE(V: TKvVariable);\r\nbegin\r\n  Changes := Changes + 1;\r\nend;\r\n"
      "function Count: Integer;\r\nbegin\r\n  Result := Changes;\r\nend;\r\n"
      "function Mine: Boolean;\r\nbegin\r\n  Result := VARIABLE <> nil;\r\nend;\r\n"
      "begin\r\nend."));
  IKvScriptingProvider* p = v->GetScriptingProvider();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->Enabled());
  // The first read takes the default from GETDEFAULTVALUE, 41 + 1. The count below depends on this
  // read having come first.
  EXPECT_EQ(v->Value().toInt(), 42);
  // By now ONCHANGE has run exactly once.
  EXPECT_EQ(p->CallFunction(QStringLiteral("Count")).toInt(), 1);
  EXPECT_TRUE(p->CallFunction(QStringLiteral("Mine")).toBool());
  // A script error would have left a message here, so the empty list confirms that the calls above
  // ended without one.
  EXPECT_TRUE(scope.ui().texts.isEmpty()) << scope.ui().texts.join(QLatin1Char('|')).toStdString();
}

}  // namespace
