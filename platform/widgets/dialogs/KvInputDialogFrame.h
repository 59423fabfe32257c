#pragma once
// The frame the one-value input dialogs share: caption, the prompt above the
// editor, and "OK" (default) and "Anuluj" under it; the editor takes the focus.

class QDialog;
class QString;
class QWidget;

void kvBuildInputDialog(QDialog* dialog, const QString& caption, const QString& prompt, QWidget* editor);
