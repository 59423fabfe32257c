/*
 * Runs Qt's file dialog for opening, saving and choosing a folder, and turns text into a URL for
 * the desktop. Each choice builds a dialog with makeDialog and passes it to runForFile, which
 * shows and deletes it. Open and save loop with a new dialog until the user cancels or the answer
 * is acceptable, carrying the last place over to the next round.
 */
#include "platform/widgets/dialogs/KvFileDialogs.h"

#include "platform/base/KvUiService.h"
#include "platform/widgets/dialogs/KvModalRun.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtWidgets/QFileDialog>

namespace {

QFileDialog* makeDialog(const QString& caption, const QString& dir, const QString& filter, QWidget* parent) {
  auto* dlg = new QFileDialog(parent, caption, dir);
  // The platform dialogs block in loops of their own; Qt's dialog does not,
  // and it never asks a nested question (we ask ourselves).
  dlg->setOption(QFileDialog::DontUseNativeDialog, true);
  dlg->setOption(QFileDialog::DontConfirmOverwrite, true);
  // An empty converted filter sets no name filters, which the folder dialog relies on when it
  // passes an empty string.
  const QString qtFilter = kvQtFileFilter(filter);
  if (!qtFilter.isEmpty()) dlg->setNameFilters(qtFilter.split(QStringLiteral(";;")));
  return dlg;
}

// Takes over the dialog and deletes it. The guard notices when the dialog is destroyed during the
// wait, for instance with its parent; the result is then empty, as after a cancel.
QString runForFile(QFileDialog* dlg) {
  QPointer<QFileDialog> guard(dlg);
  QString result;
  if (kvRunModal(dlg) == QDialog::Accepted && guard) result = guard->selectedFiles().value(0);
  delete guard.data();
  return result;
}

}  // namespace

QString kvRunOpenFileDialog(KvUiService& ui, const QString& caption, const QString& filter, const QString& initialDir, QWidget* parent) {
  QString dir = initialDir;
  for (;;) {
    QFileDialog* dlg = makeDialog(caption.isEmpty() ? QStringLiteral("Otwórz") : caption, dir, filter, parent);
    dlg->setAcceptMode(QFileDialog::AcceptOpen);
    // Opening needs no renaming or deleting (whose questions Qt asks in
    // loops of its own).
    dlg->setOption(QFileDialog::ReadOnly, true);
    // AnyFile: a typed name that does not exist gets our message, not Qt's own
    // modal one.
    dlg->setFileMode(QFileDialog::AnyFile);
    const QString file = runForFile(dlg);
    if (file.isEmpty()) return QString();
    const QFileInfo fi(file);
    if (fi.isFile()) return fi.absoluteFilePath();
    ui.showError(QStringLiteral("Nie znaleziono pliku %1.").arg(QDir::toNativeSeparators(file)),
                                      caption);
    // The next round opens in the folder of the name that was not found.
    dir = fi.absolutePath();
  }
}

QString kvRunSaveFileDialog(KvUiService& ui, const QString& caption, const QString& filter, const QString& fileName, QWidget* parent) {
  QString start = fileName;
  for (;;) {
    // A start of "/tmp/a.txt" opens /tmp with a.txt filled in; a bare "a.txt" passes no folder and
    // only fills in the name.
    const QFileInfo startInfo(start);
    QFileDialog* dlg = makeDialog(caption.isEmpty() ? QStringLiteral("Zapisz jako") : caption,
                                  start.contains(QLatin1Char('/')) ? startInfo.absolutePath() : QString(), filter,
                                  parent);
    dlg->setAcceptMode(QFileDialog::AcceptSave);
    dlg->setFileMode(QFileDialog::AnyFile);
    if (!start.isEmpty()) dlg->selectFile(startInfo.fileName());
    const QString file = runForFile(dlg);
    if (file.isEmpty()) return QString();
    if (!QFileInfo::exists(file)) return file;
    // No is the default button, so replacing a file takes a deliberate Yes.
    if (ui.messageDialog(
            QStringLiteral("Plik %1 już istnieje.\nCzy zastąpić go?").arg(QDir::toNativeSeparators(file)),
            mtConfirmation, kvButtons({mbYes, mbNo}), mbNo, caption) == mrYes)
      return file;
    // Any answer but Yes reopens the dialog on the refused file, so the user can alter its name.
    start = file;
  }
}

QString kvRunFolderDialog(const QString& caption, const QString& initialDir, QWidget* parent) {
  QFileDialog* dlg = makeDialog(caption.isEmpty() ? QStringLiteral("Wybierz folder") : caption, initialDir, QString(),
                                parent);
  dlg->setFileMode(QFileDialog::Directory);
  dlg->setOption(QFileDialog::ShowDirsOnly, true);
  return runForFile(dlg);
}

QUrl kvDesktopUrl(const QString& fileOrUrl) {
  const QString t = fileOrUrl.trimmed();
  if (t.isEmpty()) return QUrl();
  const QUrl url(t, QUrl::StrictMode);
  if (url.isValid() && url.scheme().size() > 1) return url;
  return QUrl::fromLocalFile(QDir::fromNativeSeparators(t));
}
