#pragma once
// The date input dialog of the scripts' InputDate: one date editor (no time,
// opens empty) with OK and "Anuluj". Enter in the editor answers OK, Esc
// Cancel. The date is typed as yyyy-mm-dd or picked from the calendar.

#include "framework/ui/forms/TKvBaseForm.h"

#include <QtCore/QDate>

class QCalendarWidget;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class TKvInputDateForm : public TKvBaseForm {
  Q_OBJECT

 public:
  explicit TKvInputDateForm(QWidget* parent = nullptr);
  ~TKvInputDateForm() override;

  // The date in the editor; invalid when the editor is empty or holds no date.
  QDate SelectedDate() const;
  void setSelectedDate(const QDate& date);

  QLineEdit* dateEdit() const { return m_edit; }
  QPushButton* okButton() const { return m_ok; }
  QPushButton* cancelButton() const { return m_cancel; }
  QGroupBox* group() const { return m_group; }

  // Shows the dialog; Value receives the editor's date whatever the answer
  // (invalid when empty); true when it ended with OK. APrompt is not shown.
  static bool InputDate(const QString& caption, const QString& prompt, QDate& value);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showCalendar();

  QGroupBox* m_group = nullptr;
  QLineEdit* m_edit = nullptr;
  QToolButton* m_pick = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
};
