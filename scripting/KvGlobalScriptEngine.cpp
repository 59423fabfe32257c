/*
 * Builds the engine for the global script on first use and guards its program against faulty
 * texts. engine() creates it under the library engine, registers the shared names and compiles the
 * stored script; compile() tries a text in a throwaway engine before the global one takes it. The
 * last error stays in two process-wide strings until a compile succeeds. Apart from exists() and
 * the two error getters, the methods create the engine when it is missing.
 */
#include "scripting/KvGlobalScriptEngine.h"

#include "framework/core/session/TUser.h"
#include "platform/base/KvUiService.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptHostTools.h"
#include "scripting/KvClipboard.h"
#include "scripting/KvScriptLibrary.h"
#include "scripting/TFDManager.h"
#include "scripting/TKvCustomFastScriptingProvider.h"
#include "scripting/TKvGlobalScript.h"

#include <memory>

namespace {

std::unique_ptr<KvScriptEngine>& slot() {
  static std::unique_ptr<KvScriptEngine> e;
  return e;
}

QString& errorText() {
  static QString s;
  return s;
}
QString& errorPosText() {
  static QString s;
  return s;
}

int currentClientId() {
  TUser* user = CurrentUser();
  return user ? user->KlientID() : 0;
}

}  // namespace

bool KvGlobalScriptEngine::exists() { return slot() != nullptr; }

KvScriptEngine& KvGlobalScriptEngine::engine() {
  auto& e = slot();
  // The slot is filled before the setup below, because compile() at the end calls engine() again
  // and must get this instance back instead of starting over.
  if (e) return *e;
  e = std::make_unique<KvScriptEngine>();
  e->setParent(&KvScriptLibrary::engine());
  kvScriptSetIdentifierAliases(*e, TKvCustomFastScriptingProvider::LegacyClassNames());
  e->addObject(QStringLiteral("ADMANAGER"), TFDManager::instance());
  e->addObject(QStringLiteral("CLIPBOARD"), TClipboard::instance());
  e->addVariable(QStringLiteral("KLIENTID"), QStringLiteral("Integer"), currentClientId());
  e->addConst(QStringLiteral("sLineBreak"), QStringLiteral("string"), QStringLiteral("\r\n"));
  // Nil until the login registers them, so scripts that use them compile
  // before it (and see the objects after it, as they take their place).
  e->addVariable(QStringLiteral("USER"), QStringLiteral("TUser"), QVariant::fromValue<QObject*>(nullptr));
  e->addVariable(QStringLiteral("MAINCONNECTION"), QStringLiteral("TKvConnection"),
                 QVariant::fromValue<QObject*>(nullptr));
  // The result is ignored: after a failed compile the engine is still returned, with its names
  // registered.
  compile(TKvGlobalScript::instance()->GlobalScript());
  return *e;
}

bool KvGlobalScriptEngine::compile(const QString& text) {
  // When this is the first use, engine() compiles the stored script before the given text gets its
  // turn.
  KvScriptEngine& global = engine();
  // A trial compile under the global engine first, so a faulty text never
  // replaces the program every owner script calls into.
  KvScriptEngine trial;
  trial.setParent(&global);
  kvScriptSetIdentifierAliases(trial, TKvCustomFastScriptingProvider::LegacyClassNames());
  trial.setText(text);
  // The comma expression touches the global engine only after the trial has passed.
  const bool ok = trial.compile() && (global.setText(text), global.compile());
  if (ok) {
    errorText().clear();
    errorPosText().clear();
    return true;
  }
  // An empty trial message means the trial passed and the global compile failed, so the error is
  // taken from there.
  const KvScriptEngine& failed = trial.errorMessage().isEmpty() ? global : trial;
  errorText() = failed.errorMessage();
  errorPosText() = failed.errorPos();
  KvUiService::instance().showError(QStringLiteral("Nie skompilowano globalnego skryptu\r\n") + errorText() +
                                    QStringLiteral("\r\npozycja : ") + errorPosText());
  return false;
}

QString KvGlobalScriptEngine::lastError() { return errorText(); }
QString KvGlobalScriptEngine::lastErrorPos() { return errorPosText(); }

void KvGlobalScriptEngine::setObject(const QString& name, QObject* object) {
  kvScriptReplaceObject(engine(), name, object);
}

void KvGlobalScriptEngine::refreshClientId() {
  engine().setVariable(QStringLiteral("KLIENTID"), currentClientId());
}
