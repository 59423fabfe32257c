/*
 * Asks for one date in a modal dialog: the constructor hands a date editor to the shared dialog
 * frame, and run() reads it back only after an accepted close.
 */
#include "platform/widgets/dialogs/KvDateInputDialog.h"

#include "platform/widgets/dialogs/KvInputDialogFrame.h"
#include "platform/widgets/dialogs/KvModalRun.h"

#include <QtWidgets/QDateEdit>

KvDateInputDialog::KvDateInputDialog(const QString& caption, const QString& prompt, const QDate& initial,
                                     QWidget* parent)
    : QDialog(parent) {
  // An invalid initial date, such as a null QDate, starts the editor on today.
  m_edit = new QDateEdit(initial.isValid() ? initial : QDate::currentDate(), this);
  m_edit->setCalendarPopup(true);
  m_edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  kvBuildInputDialog(this, caption, prompt, m_edit);
}

std::optional<QDate> KvDateInputDialog::run() {
  if (kvRunModal(this) != QDialog::Accepted) return std::nullopt;
  return m_edit->date();
}
