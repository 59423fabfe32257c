#pragma once
// "Zapisz zapytanie": asks the name of the query to save. Its OK button is
// enabled only while a name is typed.

#include "framework/ui/forms/TKvBaseForm.h"

class QLineEdit;
class QPushButton;

class TKvFilterSaveQueryForm : public TKvBaseForm {
  Q_OBJECT
 public:
  explicit TKvFilterSaveQueryForm(QWidget* parent = nullptr);
  QString QueryName() const;
  QLineEdit* NameEdit() const { return m_name; }
  QPushButton* OkButton() const { return m_ok; }
  QPushButton* CancelButton() const { return m_cancel; }

 private:
  QLineEdit* m_name;
  QPushButton* m_ok;
  QPushButton* m_cancel;
};
