/*
 * Carries numbers, dates and times between an edit value and a Qt spin box or date-time box. Each
 * constructor hands a settings object to Init; the control takes its limits or format from those
 * settings, ShowValue puts a value in and ControlValue reads one back. A change in the control
 * leads to ControlEdited, so the methods that set the control from code block its signals first.
 * An empty value looks different in each: 0 in the spin box, the earliest date in the date editor,
 * a separate flag in the time editor.
 */
#include "platform/widgets/editors/KvSpinDateEdits.h"

#include "platform/base/KvDecimal.h"
#include "platform/base/KvVariant.h"
#include "platform/widgets/editors/KvTextEditProperties.h"

#include <QtGui/QTextCharFormat>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLineEdit>

#include <cmath>

namespace {

bool isEmptyValue(const QVariant& v) { return !v.isValid() || kvIsNull(v); }

// The first day a date edit offers stands for "no date".
const QDate kNullDate(1752, 9, 14);

}  // namespace

// ---- spin ------------------------------------------------------------------------

TcxSpinEdit::TcxSpinEdit(QObject* owner) : TcxCustomEdit(owner) { Init(new TcxSpinEditProperties); }

// The cast is unchecked and holds only while CreateControl returns a QDoubleSpinBox; a subclass
// that makes another control must not use this accessor.
QDoubleSpinBox* TcxSpinEdit::SpinBox() const { return static_cast<QDoubleSpinBox*>(Control()); }

QWidget* TcxSpinEdit::CreateControl() {
  auto* spin = new QDoubleSpinBox(this);
  connect(spin, &QDoubleSpinBox::valueChanged, this, [this] { ControlEdited(); });
  return spin;
}

void TcxSpinEdit::ApplyControlProperties() {
  auto* p = static_cast<TcxSpinEditProperties*>(Properties());
  const QSignalBlocker block(SpinBox());
  // Without decimals the box itself rounds what it is given: 2.6 is shown as 3.
  SpinBox()->setDecimals(p->m_ValueType == KvEd::vtInt ? 0 : 6);
  // No limits when both are zero.
  const bool limited = p->m_MinValue != 0 || p->m_MaxValue != 0;
  // One limit other than zero puts both in force: -5 and 0 allow no positive number. The wide
  // range is set explicitly because a new QDoubleSpinBox stops at 99.99.
  SpinBox()->setRange(limited ? p->m_MinValue : -1e15, limited ? p->m_MaxValue : 1e15);
  // A step of zero would leave the arrows without effect, so zero and below become 1.
  SpinBox()->setSingleStep(p->m_Increment > 0 ? p->m_Increment : 1);
}

// The box clamps to its range: with limits 0 and 100, a value of 250 is shown, and read back, as
// 100.
void TcxSpinEdit::ShowValue(const QVariant& value) {
  const QSignalBlocker block(SpinBox());
  double d = 0;
  if (!isEmptyValue(value))
    d = kvVarIsCurrency(value) ? value.value<KvDecimal>().toDouble() : kvVarToFloat(value);
  SpinBox()->setValue(d);
}

QVariant TcxSpinEdit::ControlValue() const {
  auto* p = static_cast<TcxSpinEditProperties*>(Properties());
  const double d = SpinBox()->value();
  if (p->m_ValueType == KvEd::vtInt) {
    const qint64 i = qint64(std::llround(d));
    // The variant's type follows the size of the number: 5 comes back as int, 3000000000 as
    // qint64, since it would not fit an int.
    return i >= INT_MIN && i <= INT_MAX ? QVariant(int(i)) : QVariant(i);
  }
  return d;
}

TcxDBSpinEdit::TcxDBSpinEdit(QObject* owner) : TcxSpinEdit(owner) { InitDataBinding(); }

// ---- date ------------------------------------------------------------------------

TcxDateEdit::TcxDateEdit(QObject* owner) : TcxCustomEdit(owner) { Init(new TcxDateEditProperties); }

QDateTimeEdit* TcxDateEdit::DateEdit() const { return static_cast<QDateTimeEdit*>(Control()); }

QWidget* TcxDateEdit::CreateControl() {
  auto* edit = new QDateTimeEdit(this);
  edit->setCalendarPopup(true);
  // Qt shows the special text only at the minimum, so the minimum must stay equal to kNullDate.
  // The text is a blank because an empty one switches the feature off.
  edit->setMinimumDate(kNullDate);
  edit->setSpecialValueText(QStringLiteral(" "));
  connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] { ControlEdited(); });
  // The popup must be enabled before this, as calendarWidget() returns null without it.
  if (QCalendarWidget* calendar = edit->calendarWidget())
    connect(calendar, &QCalendarWidget::currentPageChanged, this, [this] { ApplyDayStates(); });
  return edit;
}

void TcxDateEdit::ApplyDayStates() {
  QCalendarWidget* calendar = DateEdit() ? DateEdit()->calendarWidget() : nullptr;
  if (!calendar || !OnGetDayState) return;
  const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
  // Runs until the month changes, so month lengths need no table: February 2024 gives 29 calls.
  for (QDate d = first; d.month() == first.month(); d = d.addDays(1)) {
    // Starts from the format already set for the day, so a handler called again for the same month
    // receives its own earlier font and background.
    QTextCharFormat format = calendar->dateTextFormat(d);
    QFont font = format.font();
    QColor background = format.background().style() == Qt::NoBrush ? calendar->palette().color(QPalette::Base)
                                                                    : format.background().color();
    OnGetDayState(this, d, font, background);
    format.setFont(font);
    format.setBackground(background);
    calendar->setDateTextFormat(d, format);
  }
}

void TcxDateEdit::ApplyControlProperties() {
  auto* p = static_cast<TcxDateEditProperties*>(Properties());
  const QSignalBlocker block(DateEdit());
  DateEdit()->setDisplayFormat(p->m_Kind == KvEd::ckDateTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                             : QStringLiteral("yyyy-MM-dd"));
}

void TcxDateEdit::ShowValue(const QVariant& value) {
  const QSignalBlocker block(DateEdit());
  // Midnight matters here: the blank text appears only when the whole date-time equals the
  // minimum.
  if (isEmptyValue(value)) DateEdit()->setDateTime(QDateTime(kNullDate, QTime(0, 0)));
  else DateEdit()->setDateTime(kvDateTimeToQt(kvVarToDateTime(value)));
}

QVariant TcxDateEdit::ControlValue() const {
  const QDateTime dt = DateEdit()->dateTime();
  if (dt.date() <= kNullDate) return kvNull();
  auto* p = static_cast<TcxDateEditProperties*>(Properties());
  // With SaveTime off, 2024-05-03 14:30 is returned as 2024-05-03 00:00; with it on, the time is
  // kept although the box shows only the date.
  if (p->m_Kind == KvEd::ckDate && !p->m_SaveTime) return QDateTime(dt.date(), QTime(0, 0));
  return dt;
}

TcxDBDateEdit::TcxDBDateEdit(QObject* owner) : TcxDateEdit(owner) { InitDataBinding(); }

// ---- time ------------------------------------------------------------------------

TcxTimeEdit::TcxTimeEdit(QObject* owner) : TcxCustomEdit(owner) { Init(new TcxTimeEditProperties); }

QDateTimeEdit* TcxTimeEdit::TimeEdit() const { return static_cast<QDateTimeEdit*>(Control()); }

QWidget* TcxTimeEdit::CreateControl() {
  auto* edit = new QDateTimeEdit(this);
  connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
    // Cleared before ControlEdited, so that a read of ControlValue from there gives the new time
    // and not Null.
    null_ = false;
    ControlEdited();
  });
  return edit;
}

void TcxTimeEdit::ApplyControlProperties() {
  auto* p = static_cast<TcxTimeEditProperties*>(Properties());
  QString format = p->m_TimeFormat == KvEd::tfHour ? QStringLiteral("HH")
                   : p->m_TimeFormat == KvEd::tfHourMin ? QStringLiteral("HH:mm")
                                                        : QStringLiteral("HH:mm:ss");
  // Qt reads "hh" as a 12-hour clock only together with AP: "HH:mm" becomes "hh:mm AP", and 14:05
  // shows as 02:05 PM.
  if (!p->m_Use24HourFormat) format = format.replace(QLatin1String("HH"), QLatin1String("hh")) + QStringLiteral(" AP");
  if (p->m_ShowDate) format = QStringLiteral("yyyy-MM-dd ") + format;
  const QSignalBlocker block(TimeEdit());
  TimeEdit()->setDisplayFormat(format);
}

void TcxTimeEdit::ShowValue(const QVariant& value) {
  // Without the blocker, setDateTime below would run the change handler and clear null_ again.
  const QSignalBlocker block(TimeEdit());
  null_ = isEmptyValue(value);
  TimeEdit()->setDateTime(null_ ? QDateTime(QDate(1899, 12, 30), QTime(0, 0)) : kvDateTimeToQt(kvVarToDateTime(value)));
}

QVariant TcxTimeEdit::ControlValue() const {
  if (null_) return kvNull();
  auto* p = static_cast<TcxTimeEditProperties*>(Properties());
  const QDateTime shown = TimeEdit()->dateTime();
  if (p->m_ShowDate) return shown;
  // The time of a date-time value keeps the date it does not show.
  if (shown.date() != QDate(1899, 12, 30)) return shown;
  // On day zero of TDateTime there is no date to keep, so a plain QTime is returned.
  return shown.time();
}

TcxDBTimeEdit::TcxDBTimeEdit(QObject* owner) : TcxTimeEdit(owner) { InitDataBinding(); }
