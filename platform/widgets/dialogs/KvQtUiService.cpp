/*
 * Answers the application's requests for messages, input, files and waiting by creating the
 * matching dialog over the active window and returning its result. Dialogs live for one call,
 * while wait windows stay in a map under a token: waitBegin adds one, waitPump drives it and
 * waitEnd removes it.
 */
#include "platform/widgets/dialogs/KvQtUiService.h"

#include "platform/base/KvError.h"
#include "platform/widgets/dialogs/KvDateInputDialog.h"
#include "platform/widgets/dialogs/KvFileDialogs.h"
#include "platform/widgets/dialogs/KvMessageDialog.h"
#include "platform/widgets/dialogs/KvModalRun.h"
#include "platform/widgets/dialogs/KvTaskDialog.h"
#include "platform/widgets/dialogs/KvTextInputDialog.h"
#include "platform/widgets/dialogs/KvWaitWindow.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

KvQtUiService::KvQtUiService() = default;
// Defined here, where KvWaitWindow is a complete type, because destroying the map deletes the
// windows in it.
KvQtUiService::~KvQtUiService() = default;

TModalResult KvQtUiService::messageDialog(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                          TMsgDlgBtn defaultButton, const QString& caption) {
  KvMessageDialog dialog(text, type, buttons, defaultButton, caption, kvDialogParent());
  return dialog.run();
}

TModalResult KvQtUiService::taskDialog(const KvTaskDialogSpec& spec) {
  // The parent may delete the dialog while it runs. The QPointer is then null and the delete below
  // does nothing, where a raw pointer would be deleted twice. The two input methods below work the
  // same way.
  QPointer<KvTaskDialog> dialog = new KvTaskDialog(spec, kvDialogParent());
  const TModalResult r = dialog->run();
  delete dialog.data();
  return r;
}

std::optional<QDate> KvQtUiService::inputDate(const QString& caption, const QString& prompt, const QDate& initial) {
  QPointer<KvDateInputDialog> dialog = new KvDateInputDialog(caption, prompt, initial, kvDialogParent());
  const std::optional<QDate> r = dialog->run();
  delete dialog.data();
  return r;
}

std::optional<QString> KvQtUiService::inputText(const QString& caption, const QString& prompt, const QString& value) {
  QPointer<KvTextInputDialog> dialog = new KvTextInputDialog(caption, prompt, value, kvDialogParent());
  const std::optional<QString> r = dialog->run();
  delete dialog.data();
  return r;
}

QString KvQtUiService::openFileName(const QString& caption, const QString& filter, const QString& initialDir) {
  return kvRunOpenFileDialog(*this, caption, filter, initialDir, kvDialogParent());
}

QString KvQtUiService::saveFileName(const QString& caption, const QString& filter, const QString& fileName) {
  return kvRunSaveFileDialog(*this, caption, filter, fileName, kvDialogParent());
}

QString KvQtUiService::chooseFolder(const QString& caption, const QString& initialDir) {
  return kvRunFolderDialog(caption, initialDir, kvDialogParent());
}

bool KvQtUiService::openWithDesktop(const QString& fileOrUrl) {
  const QUrl url = kvDesktopUrl(fileOrUrl);
  // Blank text gives an empty URL and is refused here.
  if (!url.isValid() || url.isEmpty()) return false;
  // A missing local file returns false without reaching the desktop; other URLs are not checked
  // for existence.
  if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) return false;
  return QDesktopServices::openUrl(url);
}

int KvQtUiService::waitBegin(const QString& text, bool abortable) {
  // Tokens count up from 1 and are not reused after waitEnd, so a stale token does not reach a
  // later window. Several waits can be open at once: ending 1 leaves 2 in place.
  const int token = m_nextToken++;
  m_waits[token] = std::make_unique<KvWaitWindow>(text, abortable, kvDialogParent());
  return token;
}

bool KvQtUiService::waitPump(int token, int ms) {
  const auto it = m_waits.find(token);
  // Pumping an unknown or ended token is an error of the caller and throws, whereas waitEnd
  // ignores such a token and so may be called twice.
  if (it == m_waits.end()) throw EKvError(QStringLiteral("Nieznany znacznik okna oczekiwania: %1").arg(token));
  return it->second->pump(ms);
}

void KvQtUiService::waitEnd(int token) {
  const auto it = m_waits.find(token);
  if (it == m_waits.end()) return;
  it->second->hide();
  // Erasing the entry destroys the window, so a pointer obtained from waitWindow() is dangling
  // from here on.
  m_waits.erase(it);
}

KvWaitWindow* KvQtUiService::waitWindow(int token) const {
  const auto it = m_waits.find(token);
  return it == m_waits.end() ? nullptr : it->second.get();
}
