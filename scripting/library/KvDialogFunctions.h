#pragma once
// Global functions that ask the user, all through the UI service.

#include "platform/base/KvUiService.h"

class KvScriptEngine;

namespace KvDialogFunctions {
void install(KvScriptEngine& engine);

struct MessageBoxSpec {
  QString text;
  TMsgDlgType type = mtCustom;
  TMsgDlgButtons buttons = 0;
};
// The dialog a Windows message box's text and flags describe ("|" starts a line).
MessageBoxSpec messageBoxSpec(const QString& text, qint64 flags);
// The button a message dialog focuses: OK, else Yes, else Retry when offered, else the first.
TMsgDlgBtn defaultButton(TMsgDlgButtons buttons);
}  // namespace KvDialogFunctions
