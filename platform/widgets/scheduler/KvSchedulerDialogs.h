#pragma once
// The dialogs of the scheduler: "Termin" (Temat, Miejsce, Początek, Koniec,
// Cały dzień, Etykieta, Stan, Opis and "Powtarzanie…") and "Powtarzanie"
// (daily, weekly on chosen days, monthly, yearly; without end, after a count
// or until a date). Both run through kvRunModal.

#include "platform/widgets/scheduler/KvRecurrence.h"
#include "platform/widgets/scheduler/KvSchedulerStorage.h"

#include <QtWidgets/QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class KvSchedulerEventDialog : public QDialog {
  Q_OBJECT
 public:
  explicit KvSchedulerEventDialog(QWidget* parent = nullptr);
  void setEvent(const KvSchedulerEvent& e);
  // The event as the dialog holds it (a recurrence makes it a pattern).
  KvSchedulerEvent event() const;
  void setReadOnly(bool readOnly);
  void setRecurrenceAllowed(bool allowed);
  int run();

  // The label colours offered, by their Polish names.
  static const QList<std::pair<QString, QColor>>& Labels();

  QLineEdit* subject() const { return subject_; }
  QLineEdit* location() const { return location_; }
  QDateTimeEdit* startEdit() const { return start_; }
  QDateTimeEdit* finishEdit() const { return finish_; }
  QCheckBox* allDay() const { return allDay_; }
  QComboBox* label() const { return label_; }
  QComboBox* state() const { return state_; }
  QPlainTextEdit* message() const { return message_; }
  QPushButton* recurrenceButton() const { return recurrence_; }
  QString recurrenceRule() const { return rule_; }
  void setRecurrenceRule(const QString& rule) { rule_ = rule; }

 private:
  void editRecurrence();

  KvSchedulerEvent event_;
  QString rule_;
  QLineEdit* subject_;
  QLineEdit* location_;
  QDateTimeEdit* start_;
  QDateTimeEdit* finish_;
  QCheckBox* allDay_;
  QComboBox* label_;
  QComboBox* state_;
  QPlainTextEdit* message_;
  QPushButton* recurrence_;
  QPushButton* ok_;
};

class KvRecurrenceDialog : public QDialog {
  Q_OBJECT
 public:
  explicit KvRecurrenceDialog(QWidget* parent = nullptr);
  void setRule(const KvRecurrenceRule& rule, const QDate& start);
  KvRecurrenceRule rule() const;
  // Chose "Usuń powtarzanie".
  bool removed() const { return removed_; }

  QRadioButton* daily() const { return daily_; }
  QRadioButton* weekly() const { return weekly_; }
  QRadioButton* monthly() const { return monthly_; }
  QRadioButton* yearly() const { return yearly_; }
  QSpinBox* interval() const { return interval_; }
  QCheckBox* weekDay(int monday0) const { return days_[monday0]; }
  QRadioButton* noEnd() const { return noEnd_; }
  QRadioButton* endAfter() const { return endAfter_; }
  QSpinBox* count() const { return count_; }
  QRadioButton* endBy() const { return endBy_; }
  QDateEdit* until() const { return until_; }

 private:
  QRadioButton *daily_, *weekly_, *monthly_, *yearly_;
  QSpinBox* interval_;
  QCheckBox* days_[7];
  QRadioButton *noEnd_, *endAfter_, *endBy_;
  QSpinBox* count_;
  QDateEdit* until_;
  bool removed_ = false;
};
