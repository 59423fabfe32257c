/*
 * Wraps a script body into a function named Test, compiles it below the global engine and calls
 * it. A LibraryScope has to exist first, because its constructor installs the scripting layer. For
 * its lifetime the scope also swaps in a scripted UI service, and its destructor puts the earlier
 * one back.
 */
#include "LibraryTestSupport.h"

#include "platform/script/KvScriptEngine.h"
#include "scripting/KvGlobalScriptEngine.h"
#include "scripting/KvScripting.h"

#include <gtest/gtest.h>

LibraryScope::LibraryScope() {
  KvScripting::install();
  auto ui = std::make_unique<KvScriptedUiService>();
  // The raw pointer is taken before the move below hands ownership to KvUiService. It is valid
  // until the destructor uninstalls the service.
  ui_ = ui.get();
  previous_ = KvUiService::uninstall();
  KvUiService::install(std::move(ui));
}

LibraryScope::~LibraryScope() {
  KvUiService::uninstall();
  if (previous_) KvUiService::install(std::move(previous_));
}

QVariant runTestIn(KvScriptEngine& e, const QString& body, const QString& declarations) {
  e.setParent(&KvGlobalScriptEngine::engine());
  e.setText(QStringLiteral("function Test: Variant;\n") + declarations + QStringLiteral("\nbegin\n") + body +
            QStringLiteral("\nend;\nbegin end."));
  if (!e.compile()) {
    ADD_FAILURE() << "compile: " << e.errorMessage().toStdString() << " at " << e.errorPos().toStdString() << "\n"
                  << body.toStdString();
    return {};
  }
  return e.callFunction(QStringLiteral("Test"));
}

QVariant runTest(const QString& body, const QString& declarations) {
  KvScriptEngine e;
  return runTestIn(e, body, declarations);
}
