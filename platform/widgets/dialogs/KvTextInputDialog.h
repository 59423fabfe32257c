#pragma once
// Text input of the Qt UI service (a script's InputBox and InputQuery): a
// prompt, one line of text, "OK" and "Anuluj".

#include <QtWidgets/QDialog>

#include <optional>

class QLineEdit;

class KvTextInputDialog : public QDialog {
  Q_OBJECT

 public:
  KvTextInputDialog(const QString& caption, const QString& prompt, const QString& value, QWidget* parent = nullptr);

  QLineEdit* lineEdit() const { return m_edit; }
  // Shows the dialog without a nested event loop; no text when cancelled.
  std::optional<QString> run();

 private:
  QLineEdit* m_edit = nullptr;
};
