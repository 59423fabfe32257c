#pragma once
// Showing a dialog modally without a nested event loop: the dialog is shown
// window-modal to `parent` (application-modal without one) and the caller
// waits through kvModalWait until the dialog finishes.

class QDialog;
class QWidget;

// The window a new dialog belongs to: the active modal widget, else the
// active window; null when there is none.
QWidget* kvDialogParent();

// The widget a wait starting now starts from (kvModalWait's `from`): the
// focus, else the active window. Taken before the dialog shows.
QWidget* kvModalWaitOrigin();

// Shows the dialog and waits for its finished() signal; returns the result
// code (QDialog::Rejected when the dialog went away or the program is
// quitting). The dialog stays alive: the caller owns it.
int kvRunModal(QDialog* dialog);
