#pragma once
// Runs script text against the library: an engine below the global engine,
// the layer installed, a scripted UI service for the scope.

#include "platform/base/KvScriptedUiService.h"

#include <QtCore/QVariant>

#include <memory>

class KvScriptEngine;

class LibraryScope {
 public:
  LibraryScope();
  ~LibraryScope();
  KvScriptedUiService& ui() { return *ui_; }

 private:
  KvScriptedUiService* ui_ = nullptr;
  std::unique_ptr<KvUiService> previous_;
};

// Compiles "function Test: Variant; <decls> begin <body> end; begin end." in a
// fresh engine under the global one and returns Test's result. A compile
// error fails the test (and returns an invalid QVariant).
QVariant runTest(const QString& body, const QString& declarations = {});
// The same, with the engine kept by the caller (to watch owned objects).
QVariant runTestIn(KvScriptEngine& engine, const QString& body, const QString& declarations = {});
