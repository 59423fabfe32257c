#pragma once
// Editors of numbers, dates and times: spin, date and time edits,
// stand-alone and data-aware.

#include <QtCore/QDate>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include "platform/widgets/editors/TcxCustomEdit.h"

class QDateTimeEdit;
class QDoubleSpinBox;

class TcxSpinEdit : public TcxCustomEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxSpinEdit(QObject* owner = nullptr);
  QDoubleSpinBox* SpinBox() const;

 protected:
  QWidget* CreateControl() override;
  void ApplyControlProperties() override;
  void ShowValue(const QVariant& value) override;
  QVariant ControlValue() const override;
};
class TcxDBSpinEdit : public TcxSpinEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBSpinEdit(QObject* owner = nullptr);
};

// Date (and time) with a calendar drop-down; an empty edit is Null.
class TcxDateEdit : public TcxCustomEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDateEdit(QObject* owner = nullptr);
  QDateTimeEdit* DateEdit() const;
  // Asked for every day of the month the calendar shows (when it shows it):
  // may change the day's font and background.
  std::function<void(QObject* sender, const QDate& date, QFont& font, QColor& background)> OnGetDayState;
  // Asks OnGetDayState for the days of the calendar's current month.
  void ApplyDayStates();

 protected:
  QWidget* CreateControl() override;
  void ApplyControlProperties() override;
  void ShowValue(const QVariant& value) override;
  QVariant ControlValue() const override;
};
class TcxDBDateEdit : public TcxDateEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBDateEdit(QObject* owner = nullptr);
};

class TcxTimeEdit : public TcxCustomEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxTimeEdit(QObject* owner = nullptr);
  QDateTimeEdit* TimeEdit() const;

 protected:
  QWidget* CreateControl() override;
  void ApplyControlProperties() override;
  void ShowValue(const QVariant& value) override;
  QVariant ControlValue() const override;

 private:
  bool null_ = true;
};
class TcxDBTimeEdit : public TcxTimeEdit {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxDBTimeEdit(QObject* owner = nullptr);
};
