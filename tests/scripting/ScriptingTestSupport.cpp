/*
 * Gives the scripting tests a controlled environment: a scope object swaps in a recording UI
 * service and later puts the earlier one back, while a few host routines let script text reach
 * into C++. The routines are lambdas without captures, so they share the tick counter and the
 * target provider through file-level variables, which outlive a single scope.
 */
#include "ScriptingTestSupport.h"

#include "framework/core/IKvScriptingProvider.h"
#include "framework/core/KvExceptions.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/KvGlobalScriptEngine.h"
#include "scripting/KvScripting.h"

namespace {
int g_ticks = 0;
IKvScriptingProvider* g_target = nullptr;

void registerHostRoutines() {
  static bool done = false;
  if (done) return;
  done = true;
  KvScriptEngine& g = KvGlobalScriptEngine::engine();
  g.addFunction(QStringLiteral("procedure Tick"),
                [](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs&) -> QVariant {
                  ++g_ticks;
                  return {};
                });
  g.addFunction(QStringLiteral("procedure HostRaise(const Msg: string)"),
                [](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs& a) -> QVariant {
                  throw EKvException(a.value(0).toString());
                });
  g.addFunction(QStringLiteral("procedure HostCall(const Name: string; const Depth: Integer)"),
                [](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs& a) -> QVariant {
                  if (g_target) g_target->CallFunction(a.value(0).toString(), QVariantList{a.value(1)});
                  return {};
                });
  g.addFunction(QStringLiteral("procedure HostAssign(const Text: string)"),
                [](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs& a) -> QVariant {
                  if (g_target) g_target->SetScript(a.value(0).toString());
                  return {};
                });
}
}  // namespace

KvScriptingTestScope::KvScriptingTestScope() {
  KvScripting::install();
  auto ui = std::make_unique<KvScriptingTestUi>();
  ui_ = ui.get();
  // The earlier service is taken out and kept first, so the destructor can hand it back.
  previous_ = KvUiService::uninstall();
  KvUiService::install(std::move(ui));
  registerHostRoutines();
}

KvScriptingTestScope::~KvScriptingTestScope() {
  KvUiService::uninstall();
  // previous_ is null when no service was installed before the scope; then none is installed after
  // it.
  if (previous_) KvUiService::install(std::move(previous_));
}

int KvScriptingTestScope::ticks() { return g_ticks; }
void KvScriptingTestScope::resetTicks() { g_ticks = 0; }
// The pointer is not owned. HostCall and HostAssign check only for null, so reset it before the
// provider is destroyed.
void kvSetReentryTarget(IKvScriptingProvider* provider) { g_target = provider; }
