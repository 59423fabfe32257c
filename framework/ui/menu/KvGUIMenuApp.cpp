/*
 * Keeps the menu root in a function-local static pointer that is filled on demand and can be
 * emptied again.
 */
#include "framework/ui/menu/KvGUIMenuApp.h"

#include "framework/core/persistence/KvSchemaRows.h"
#include "framework/ui/menu/TKvGUIMenuKinds.h"

#include <memory>

namespace {
std::unique_ptr<TKvGUIMenuApp>& root() {
  static std::unique_ptr<TKvGUIMenuApp> r;
  return r;
}
}  // namespace

TKvGUIMenuApp* GUIMenuApp() {
  if (!root()) {
    root() = std::make_unique<TKvGUIMenuApp>();
    root()->SetCaption(QStringLiteral("Kavrin"));
  }
  return root().get();
}

void KvFreeGUIMenuApp() { root().reset(); }

void KvInstallGUIMenuApp() {
  // Looks the root up at each call; a captured pointer would dangle after KvFreeGUIMenuApp.
  KvSchemaParts::Installed().menuRoot = [] { return static_cast<QObject*>(GUIMenuApp()); };
}
