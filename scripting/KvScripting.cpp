/*
 * Connects the scripting layer to the rest of the program in one call: it lists the library
 * modules, then hands over provider factories, the global script getter and the session host. It
 * doesn't build the library engine itself.
 */
#include "scripting/KvScripting.h"

#include "framework/core/IKvScriptingProvider.h"
#include "framework/core/persistence/KvSchemaRows.h"
#include "framework/core/variables/TKvVariable.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/KvScriptClassTable.h"
#include "scripting/KvScriptLibrary.h"
#include "scripting/KvScriptVocabulary.h"
#include "scripting/KvScriptingSessionHost.h"
#include "scripting/TKvGlobalScript.h"
#include "scripting/TKvScriptingProviders.h"
#include "scripting/library/KvGlobalFunctions.h"

namespace {
bool g_installed = false;
}

void KvScripting::install() {
  if (g_installed) return;
  // Set before the work, so a nested call returns at once.
  g_installed = true;
  KvScriptLibrary::addModule(KvScriptLibrary::Stage::Vocabulary, QStringLiteral("Vocabulary"),
                             &KvScriptVocabulary::install);
  KvScriptLibrary::addModule(KvScriptLibrary::Stage::Classes, QStringLiteral("Classes"),
                             &KvScriptClassTable::install);
  KvGlobalFunctions::install();
  KvSetVariableScriptingProviderFactory([](QObject* owner) -> std::unique_ptr<IKvScriptingProvider> {
    // The cast gives null when the owner is not a TKvVariable, and the provider is then made with
    // that null.
    return std::make_unique<TKvVariableScriptingProvider>(qobject_cast<TKvVariable*>(owner));
  });
  KvSetDatasetScriptingProviderFactory([](QObject* owner) -> std::unique_ptr<IKvScriptingProvider> {
    return std::make_unique<TKvDatasetScriptingProvider>(owner);
  });
  // The lambda delays TKvGlobalScript::instance() until the object is asked for.
  KvSchemaParts::Installed().globalScript = [] { return static_cast<QObject*>(TKvGlobalScript::instance()); };
  // Static because its address is handed out and must stay valid after this function returns.
  static KvScriptingSessionHost host;
  KvSessionScriptHost::install(&host);
}

bool KvScripting::installed() { return g_installed; }
