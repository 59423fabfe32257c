/*
 * Shows a dialog and blocks the caller in kvModalWait until it finishes, disappears or is hidden.
 */
#include "platform/widgets/dialogs/KvModalRun.h"

#include "platform/base/KvModalWait.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

QWidget* kvDialogParent() {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  return QApplication::activeWindow();
}

QWidget* kvModalWaitOrigin() {
  if (QWidget* w = QApplication::focusWidget()) return w;
  return QApplication::activeWindow();
}

int kvRunModal(QDialog* dialog) {
  QPointer<QDialog> guard(dialog);
  struct State {
    bool finished = false;
    int result = QDialog::Rejected;
  };
  // The handler shares ownership of the state, so it never writes to a dead stack frame.
  auto state = std::make_shared<State>();
  const auto connection = QObject::connect(dialog, &QDialog::finished, dialog, [state](int r) {
    state->finished = true;
    state->result = r;
  });
  dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
  QWidget* from = kvModalWaitOrigin();
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  // A dialog hidden or destroyed without finished() also ends the wait, and the result stays
  // Rejected.
  kvModalWait([&] { return state->finished || guard.isNull() || !guard->isVisible(); }, from);
  if (guard) {
    QObject::disconnect(connection);
    // The wait can end with the dialog still showing, so it is hidden here.
    if (guard->isVisible()) guard->hide();
  }
  return state->finished ? state->result : QDialog::Rejected;
}
