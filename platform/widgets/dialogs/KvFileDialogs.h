#pragma once
// File and folder choice of the Qt UI service, on Qt's own file dialog (the
// platform dialogs run event loops of their own). Filters are Delphi filter
// strings. An empty result means cancelled.

#include <QtCore/QString>
#include <QtCore/QUrl>

class KvUiService;
class QWidget;

// `ui` shows the messages of the dialogs (a missing file, replacing a file).
QString kvRunOpenFileDialog(KvUiService& ui, const QString& caption, const QString& filter, const QString& initialDir,
                            QWidget* parent);
// Asks before replacing an existing file ("Plik ... już istnieje. Czy zastąpić go?").
QString kvRunSaveFileDialog(KvUiService& ui, const QString& caption, const QString& filter, const QString& fileName,
                            QWidget* parent);
QString kvRunFolderDialog(const QString& caption, const QString& initialDir, QWidget* parent);

// What the desktop opens for a text: a URL with a scheme ("https://...",
// "mailto:...", "file:///...") as it is, anything else as a local path
// ("C:" style drive letters are not schemes).
QUrl kvDesktopUrl(const QString& fileOrUrl);
