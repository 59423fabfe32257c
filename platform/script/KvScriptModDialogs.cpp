// Dialogs module: message dialogs and text input through the UI service.
//
// Types: TMsgDlgType (mtWarning, mtError, mtInformation, mtConfirmation,
// mtCustom), TMsgDlgButtons (mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry,
// mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose) with the sets
// mbYesNo, mbYesNoCancel, mbOKCancel, mbAbortRetryIgnore, mbAbortIgnore;
// TModalResult and the results mrNone ... mrYesToAll.
// Functions: MessageDlg, InputBox, InputQuery (ShowMessage is in the core).

#include "platform/base/KvUiService.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptModules.h"

namespace {

using V = KvScriptValue;

// The button a message dialog focuses first: OK, else Yes, else the first offered.
TMsgDlgBtn defaultButton(TMsgDlgButtons buttons) {
  // Buttons are held as a bit mask in which bit b stands for the enumerator with value b.
  if (buttons & (1u << mbOK)) return mbOK;
  if (buttons & (1u << mbYes)) return mbYes;
  // Walks in enumerator order, not in the order the script listed the buttons: Abort, Retry and
  // Ignore give mbAbort. The return after the loop is reached for an empty mask.
  for (int b = mbYes; b <= mbClose; ++b)
    if (buttons & (1u << b)) return TMsgDlgBtn(b);
  return mbOK;
}

// Null and empty values become an empty string without going through toStr, so a dialog argument
// left unset shows as blank.
QString text(const V& v) { return v.isNull() || v.isEmpty() ? QString() : KvSv::toStr(v); }

V fMessageDlg(KvScriptCtx&, V* a, int) {
  // Kept as a 64-bit number until the range test is done, so an odd value is reported as it came
  // and not cast to the enumeration first.
  const qint64 type = KvSv::toInt(a[1]);
  if (type < mtWarning || type > mtCustom)
    KvRt::error(QStringLiteral("Nieprawidłowy rodzaj okna komunikatu: %1").arg(type), QStringLiteral("ERangeError"));
  // Clears the bits above mbClose, leaving those that stand for a real button.
  auto buttons = TMsgDlgButtons(quint64(KvSv::toInt(a[2])) & ((1u << (mbClose + 1)) - 1));
  // An empty set, or one that held nothing but unknown bits, would leave a dialog with no button
  // to close it; it gets OK instead.
  if (!buttons) buttons = kvButtons({mbOK});
  return V::fromInt(KvUiService::instance().messageDialog(text(a[0]), TMsgDlgType(type), buttons, defaultButton(buttons)));
}

// When the service returns no text the default comes back, so a script cannot tell that case from
// an accepted default. InputQuery is the one that reports the difference.
V fInputBox(KvScriptCtx&, V* a, int) {
  const QString value = text(a[2]);
  std::optional<QString> r = KvUiService::instance().inputText(text(a[0]), text(a[1]), value);
  return V::fromString(r ? *r : value);
}

V fInputQuery(KvScriptCtx&, V* a, int) {
  std::optional<QString> r = KvUiService::instance().inputText(text(a[0]), text(a[1]), text(a[2]));
  if (!r) return V::fromBool(false);
  // Value is a var parameter, so writing to the argument slot is what changes the script's
  // variable. The early return above leaves that variable untouched when there is no input.
  a[2] = V::fromString(*r);
  return V::fromBool(true);
}

}  // namespace

void kvInstallDialogsModule(KvScriptEngine& e) {
  e.addEnum(QStringLiteral("TMsgDlgType"), QStringLiteral("mtWarning, mtError, mtInformation, mtConfirmation, mtCustom"));
  // The order has to agree with the C++ enumerators, since defaultButton and the mask in
  // fMessageDlg test a button by its bit number.
  e.addSet(QStringLiteral("TMsgDlgButtons"), QStringLiteral("mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, "
                                                            "mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose"));
  const QString buttons = QStringLiteral("TMsgDlgButtons");
  // Ready-made sets are built as the same masks a script's own set would give. Passing mbYesNo to
  // MessageDlg focuses Yes, as there is no OK in it.
  e.addConst(QStringLiteral("mbYesNo"), buttons, kvButtons({mbYes, mbNo}));
  e.addConst(QStringLiteral("mbYesNoCancel"), buttons, kvButtons({mbYes, mbNo, mbCancel}));
  e.addConst(QStringLiteral("mbOKCancel"), buttons, kvButtons({mbOK, mbCancel}));
  e.addConst(QStringLiteral("mbAbortRetryIgnore"), buttons, kvButtons({mbAbort, mbRetry, mbIgnore}));
  e.addConst(QStringLiteral("mbAbortIgnore"), buttons, kvButtons({mbAbort, mbIgnore}));
  // An integer type, so the Integer returned by MessageDlg can be compared directly with the mr
  // constants.
  e.addType(QStringLiteral("TModalResult"), KvScriptEngine::BaseKind::Integer);
  // The numbers come from the C++ constants and are not repeated here, so script and platform
  // values cannot drift apart.
  const std::pair<const char*, int> results[] = {
      {"mrNone", mrNone},   {"mrOk", mrOk},         {"mrCancel", mrCancel},       {"mrAbort", mrAbort},
      {"mrRetry", mrRetry}, {"mrIgnore", mrIgnore}, {"mrYes", mrYes},             {"mrNo", mrNo},
      {"mrClose", mrClose}, {"mrHelp", mrHelp},     {"mrTryAgain", mrTryAgain},   {"mrContinue", mrContinue},
      {"mrAll", mrAll},     {"mrNoToAll", mrNoToAll}, {"mrYesToAll", mrYesToAll}};
  for (const auto& [name, value] : results) e.addConst(QLatin1String(name), QStringLiteral("TModalResult"), value);
  e.addNativeFunction(QStringLiteral("function MessageDlg(const Msg: string; DlgType: TMsgDlgType; Buttons: "
                                     "TMsgDlgButtons; HelpCtx: Longint): Integer"),
                      fMessageDlg, QStringLiteral("ctOther"));
  e.addNativeFunction(QStringLiteral("function InputBox(const ACaption, APrompt, ADefault: string): string"), fInputBox,
                      QStringLiteral("ctOther"));
  e.addNativeFunction(QStringLiteral("function InputQuery(const ACaption, APrompt: string; var Value: string): Boolean"),
                      fInputQuery, QStringLiteral("ctOther"));
}
