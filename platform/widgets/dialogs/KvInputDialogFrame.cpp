/*
 * Lays out a one-value input dialog from top to bottom: an optional prompt, the caller's editor
 * and a right-aligned button row.
 */
#include "platform/widgets/dialogs/KvInputDialogFrame.h"

#include "platform/base/KvUiService.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

void kvBuildInputDialog(QDialog* dialog, const QString& caption, const QString& prompt, QWidget* editor) {
  dialog->setWindowTitle(caption.isEmpty() ? kvDefaultDialogCaption() : caption);
  auto* root = new QVBoxLayout(dialog);
  if (!prompt.isEmpty()) {
    auto* label = new QLabel(prompt, dialog);
    // Plain text shows characters such as "<" in a prompt literally instead of as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    root->addWidget(label);
  }
  root->addWidget(editor);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* ok = new QPushButton(kvButtonCaption(mbOK), dialog);
  auto* cancel = new QPushButton(kvButtonCaption(mbCancel), dialog);
  ok->setDefault(true);
  // accept() and reject() emit finished() with the result code, which is what kvRunModal waits
  // for.
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  row->addWidget(ok);
  row->addWidget(cancel);
  root->addLayout(row);
  editor->setFocus();
}
