/*
 * Registers the dialog functions of scripts and translates between script arguments and
 * KvUiService, which shows the dialogs. Message functions reduce their arguments to a text, a
 * type, a button set and a default button, and return the result code. The date, file and folder
 * functions return False on cancel and write the choice back into their var argument only on
 * success. The dialog types are registered first, because function declarations refer to them.
 */
#include "scripting/library/KvDialogFunctions.h"

#include "platform/base/KvDateTime.h"
#include "platform/base/KvVariant.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/library/KvLibraryArgs.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

using namespace KvLibrary;

namespace {

// Folder-dialog options of SelectDirectory.
constexpr quint64 sdPerformCreate = 2, sdPrompt = 4;

// A chosen folder that does not exist: created only when the options allow
// it, after a question when they ask for one. False when it is not there.
bool ensureFolder(const QString& dir, quint64 options) {
  // A file of that name does not count as a folder; with sdPerformCreate set it goes on to
  // creation, which then fails.
  if (QFileInfo(dir).isDir()) return true;
  if (!(options & sdPerformCreate)) return true;  // chosen as it is; the script decides
  // The question depends on sdPerformCreate as well: with sdPrompt alone the line above has
  // already accepted the folder unasked.
  if (options & sdPrompt) {
    if (KvUiService::instance().messageDialog(QStringLiteral("Katalog [%1] nie istnieje. Utworzyć go?").arg(dir),
                                              mtConfirmation, kvButtons({mbYes, mbNo}), mbYes) != mrYes)
      return false;
  }
  // Missing parent folders are created too, and a failure makes SelectDirectory return False.
  return QDir().mkpath(dir);
}

}  // namespace

namespace KvDialogFunctions {

// Splits the flags into an icon part (0x10 to 0x40) and a button part (the low four bits). For
// 0x24 the icon part is 0x20, a confirmation, and the button part is 4, Yes and No.
MessageBoxSpec messageBoxSpec(const QString& text, qint64 flags) {
  MessageBoxSpec s;
  s.text = text;
  // Scripts write a line break as a vertical bar.
  s.text.replace(QLatin1Char('|'), QStringLiteral("\r\n"));
  // 0x30 contains the bits of both 0x10 and 0x20, so it must be tested first; otherwise a warning
  // would show as an error.
  if ((flags & 0x30) == 0x30) s.type = mtWarning;
  else if (flags & 0x10) s.type = mtError;
  else if (flags & 0x20) s.type = mtConfirmation;
  else if (flags & 0x40) s.type = mtInformation;
  else s.type = mtCustom;
  switch (flags & 0xF) {
    case 1: s.buttons = kvButtons({mbOK, mbCancel}); break;
    case 2: s.buttons = kvButtons({mbAbort, mbRetry, mbIgnore}); break;
    case 3: s.buttons = kvButtons({mbYes, mbNo, mbCancel}); break;
    case 4: s.buttons = kvButtons({mbYes, mbNo}); break;
    case 5: s.buttons = kvButtons({mbRetry, mbCancel}); break;
    // Zero and unlisted values from 6 to 15 fall back to a single OK button.
    default: s.buttons = kvButtons({mbOK}); break;
  }
  return s;
}

// Prefers OK, then Yes, then Retry, so Abort, Retry and Ignore start on Retry. The set holds one
// bit per button, at the position of its enum value.
TMsgDlgBtn defaultButton(TMsgDlgButtons buttons) {
  if (buttons & (1u << mbOK)) return mbOK;
  if (buttons & (1u << mbYes)) return mbYes;
  if (buttons & (1u << mbRetry)) return mbRetry;
  // Without a preferred button the lowest enum value in the set wins: No and Cancel give No.
  for (int b = mbYes; b <= mbClose; ++b)
    if (buttons & (1u << b)) return TMsgDlgBtn(b);
  // Reached only when no known button is in the set.
  return mbOK;
}

void installDialogTypes(KvScriptEngine& e) {
  // A name the engine already knows is skipped, so this may run again on the same engine. The
  // order of the names matters, because MessageDlg casts the script's number straight to
  // TMsgDlgType.
  if (!e.find(QStringLiteral("TMsgDlgType")))
    e.addEnum(QStringLiteral("TMsgDlgType"), QStringLiteral("mtWarning, mtError, mtInformation, mtConfirmation, mtCustom"));
  if (!e.find(QStringLiteral("TMsgDlgButtons")))
    e.addSet(QStringLiteral("TMsgDlgButtons"), QStringLiteral("mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, "
                                                              "mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose"));
  // The values come from the C++ constants, so a script can compare them directly with what the
  // message functions return.
  const struct {
    const char* name;
    int value;
  } results[] = {{"mrNone", mrNone},   {"mrOk", mrOk},       {"mrCancel", mrCancel},     {"mrAbort", mrAbort},
                 {"mrRetry", mrRetry}, {"mrIgnore", mrIgnore}, {"mrYes", mrYes},         {"mrNo", mrNo},
                 {"mrClose", mrClose}, {"mrHelp", mrHelp},   {"mrAll", mrAll},           {"mrNoToAll", mrNoToAll},
                 {"mrYesToAll", mrYesToAll}};
  for (const auto& r : results)
    if (!e.find(QLatin1String(r.name))) e.addConst(QLatin1String(r.name), QStringLiteral("Integer"), r.value);
}

void install(KvScriptEngine& e) {
  const QString none;
  installDialogTypes(e);
  const QString other = QStringLiteral("ctOther");
  addFunction(e, QStringLiteral("function MessageBox(const AText: string; const ACaption: string; AFlags: Integer): Integer"),
              other, [](KvScriptCallArgs& a) -> QVariant {
                const MessageBoxSpec s = messageBoxSpec(text(a, 0), integer(a, 2));
                return KvUiService::instance().messageDialog(s.text, s.type, s.buttons, defaultButton(s.buttons),
                                                             text(a, 1));
              });
  addFunction(e, QStringLiteral("function InputDate(const ACaption, APrompt: string; var Value: TDate): Boolean"), none,
              [](KvScriptCallArgs& a) -> QVariant {
                const QVariant v = a.value(2);
                // Unassigned, Null and a zero date all count as no date, and the dialog then opens
                // on today.
                const bool given = v.isValid() && !kvIsNull(v) && kvVarToDateTime(v) != 0;
                const QDate initial = given ? kvDateOf(kvVarToDateTime(v)) : QDate::currentDate();
                const auto chosen = KvUiService::instance().inputDate(text(a, 0), text(a, 1), initial);
                if (!chosen) return false;  // cancelled: Value stays as it was
                // An accepted dialog with an invalid date returns True but leaves Value unchanged.
                if (chosen->isValid()) a.setValue(2, dateValue(kvDateFromQt(*chosen)));
                return true;
              });
  addFunction(e,
              QStringLiteral("function PromptForFileName(var AFileName: string; const AFilter: string = '; const "
                             "ADefaultExt: string = '; const ATitle: string = '; const AInitialDir: string = '; "
                             "SaveDialog: Boolean = False): Boolean"),
              none, [](KvScriptCallArgs& a) -> QVariant {
                const QString fileName = text(a, 0), filter = text(a, 1), ext = text(a, 2), title = text(a, 3);
                QString dir = text(a, 4);
                // SaveDialog is optional, so the count is checked before it is read; without it
                // the open dialog is used.
                const bool save = a.count() > 5 && boolean(a, 5);
                auto& ui = KvUiService::instance();
                QString chosen;
                if (save) {
                  QString initial = fileName;
                  // A relative name is placed in the initial folder: C:/Dane and a.txt give
                  // C:/Dane/a.txt. An absolute name ignores the folder, and an empty name leaves
                  // just the folder.
                  if (!dir.isEmpty() && !fileName.isEmpty() && QFileInfo(fileName).isRelative())
                    initial = QDir(dir).filePath(fileName);
                  else if (fileName.isEmpty())
                    initial = dir;
                  chosen = ui.saveFileName(title, filter, initial);
                } else {
                  // With no folder given, the open dialog starts where the current file lies; a
                  // bare file name gives ".", the current folder.
                  if (dir.isEmpty() && !fileName.isEmpty()) dir = QFileInfo(fileName).path();
                  chosen = ui.openFileName(title, filter, dir);
                }
                if (chosen.isEmpty()) return false;
                // The default extension is added only when saving under a name without one, and
                // its leading dot is optional: raport with txt or .txt becomes raport.txt.
                if (save && !ext.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
                  chosen += (ext.startsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + ext;
                a.setValue(0, chosen);
                return true;
              });
  addFunction(e, QStringLiteral("procedure ShowMessage(Msg: Variant)"), none, [](KvScriptCallArgs& a) -> QVariant {
    const QVariant v = a.value(0);
    // Unassigned and Null show as an empty message.
    const QString msg = !v.isValid() || kvIsNull(v) ? QString() : kvVarToStr(v);
    KvUiService::instance().messageDialog(msg, mtCustom, kvButtons({mbOK}), mbOK);
    return {};
  });
  addFunction(e,
              QStringLiteral("function MessageDlg(Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; "
                             "HelpCtx: Longint): Integer"),
              other, [](KvScriptCallArgs& a) -> QVariant {
                // Checked in the call below: a number outside mtWarning to mtCustom is shown as
                // mtCustom.
                const qint64 type = integer(a, 1);
                // The mask keeps the twelve buttons from mbYes to mbClose. If none remains, OK is
                // used so that the dialog can be answered.
                TMsgDlgButtons buttons = TMsgDlgButtons(setBits(a.value(2)) & 0xFFF);
                if (!buttons) buttons = kvButtons({mbOK});
                return KvUiService::instance().messageDialog(text(a, 0),
                                                             type >= mtWarning && type <= mtCustom ? TMsgDlgType(type)
                                                                                                   : mtCustom,
                                                             buttons, defaultButton(buttons));
              });
  addFunction(e,
              QStringLiteral("function SelectDirectory(var Directory: string; Options: TSelectDirOpts; HelpCtx: "
                             "Longint): Boolean;"),
              none, [](KvScriptCallArgs& a) -> QVariant {
                const QString chosen = KvUiService::instance().chooseFolder(QString(), text(a, 0));
                // False covers a cancelled choice, a refused creation and a failed one; Directory
                // then keeps its value.
                if (chosen.isEmpty() || !ensureFolder(chosen, setBits(a.value(1)))) return false;
                a.setValue(0, chosen);
                return true;
              });
  addFunction(e,
              QStringLiteral("function WinSelectDirectory(const Caption: string; const Root: string; var Directory: "
                             "string; Options: TSelectDirExtOpts; Parent: TWinControl): Boolean;"),
              none, [](KvScriptCallArgs& a) -> QVariant {
                // The current Directory is the preferred start folder, and Root is used only when
                // it is empty.
                QString start = text(a, 2);
                if (start.isEmpty()) start = text(a, 1);
                const QString chosen = KvUiService::instance().chooseFolder(text(a, 0), start);
                if (chosen.isEmpty()) return false;
                a.setValue(2, chosen);
                return true;
              });
}

}  // namespace KvDialogFunctions
