/*
 * Asks for one line of text in a modal dialog and gives it back only when the dialog is accepted.
 */
#include "platform/widgets/dialogs/KvTextInputDialog.h"

#include "platform/widgets/dialogs/KvInputDialogFrame.h"
#include "platform/widgets/dialogs/KvModalRun.h"

#include <QtWidgets/QLineEdit>

KvTextInputDialog::KvTextInputDialog(const QString& caption, const QString& prompt, const QString& value,
                                     QWidget* parent)
    : QDialog(parent) {
  m_edit = new QLineEdit(value, this);
  m_edit->setMinimumWidth(320);
  m_edit->selectAll();
  kvBuildInputDialog(this, caption, prompt, m_edit);
}

std::optional<QString> KvTextInputDialog::run() {
  if (kvRunModal(this) != QDialog::Accepted) return std::nullopt;
  // An accepted empty line comes back as an empty string, not as nullopt.
  return m_edit->text();
}
