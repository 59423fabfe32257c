#include "platform/widgets/dialogs/KvTextInputDialog.h"

#include "platform/base/KvUiService.h"
#include "platform/widgets/dialogs/KvModalRun.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

KvTextInputDialog::KvTextInputDialog(const QString& caption, const QString& prompt, const QString& value,
                                     QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(caption.isEmpty() ? kvDefaultDialogCaption() : caption);
  auto* root = new QVBoxLayout(this);
  if (!prompt.isEmpty()) {
    auto* label = new QLabel(prompt, this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    root->addWidget(label);
  }
  m_edit = new QLineEdit(value, this);
  m_edit->setMinimumWidth(320);
  m_edit->selectAll();
  root->addWidget(m_edit);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* ok = new QPushButton(kvButtonCaption(mbOK), this);
  auto* cancel = new QPushButton(kvButtonCaption(mbCancel), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  row->addWidget(ok);
  row->addWidget(cancel);
  root->addLayout(row);
  m_edit->setFocus();
}

std::optional<QString> KvTextInputDialog::run() {
  if (kvRunModal(this) != QDialog::Accepted) return std::nullopt;
  return m_edit->text();
}
