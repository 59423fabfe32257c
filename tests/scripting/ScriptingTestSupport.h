#pragma once
// Shared by the scripting tests: the layer installed once, a UI service that
// records message boxes, and a host routine that counts runs of main blocks.

#include "platform/base/KvHeadlessUiService.h"

#include <QtCore/QStringList>

#include <memory>

class KvScriptingTestUi : public KvHeadlessUiService {
 public:
  QStringList texts;
  TModalResult messageDialog(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn def,
                             const QString& caption) override {
    texts << text;
    return KvHeadlessUiService::messageDialog(text, type, buttons, def, caption);
  }
};

// Installs the scripting layer (once) and a recording UI for the scope.
// Registers on the global engine, once: "procedure Tick" (counts calls),
// "procedure HostRaise(const Msg: string)" (raises EKvException) and
// "procedure HostCall(const Name: string; const Depth: Integer)" (calls the
// routine Name of the provider set with kvSetReentryTarget) and
// "procedure HostAssign(const Text: string)" (assigns that provider's script).
class KvScriptingTestScope {
 public:
  KvScriptingTestScope();
  ~KvScriptingTestScope();
  KvScriptingTestUi& ui() { return *ui_; }

  static int ticks();
  static void resetTicks();

 private:
  KvScriptingTestUi* ui_ = nullptr;
  std::unique_ptr<KvUiService> previous_;
};

class IKvScriptingProvider;
void kvSetReentryTarget(IKvScriptingProvider* provider);
