#pragma once
// Date input of the Qt UI service: a prompt and a QDateEdit with a calendar
// popup, "OK" and "Anuluj".

#include <QtCore/QDate>
#include <QtWidgets/QDialog>

#include <optional>

class QDateEdit;

class KvDateInputDialog : public QDialog {
  Q_OBJECT

 public:
  KvDateInputDialog(const QString& caption, const QString& prompt, const QDate& initial, QWidget* parent = nullptr);

  QDateEdit* dateEdit() const { return m_edit; }
  // Shows the dialog without a nested event loop; no date when cancelled.
  std::optional<QDate> run();

 private:
  QDateEdit* m_edit = nullptr;
};
