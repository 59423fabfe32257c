/*
 * Builds the two editing dialogs and turns their controls back into plain values. A caller fills
 * the event dialog with setEvent(), runs it, and reads event(), which lays the edited controls
 * over the copy it was given. The recurrence rule has no control of its own there: it travels as
 * RRULE text in rule_, which editRecurrence() passes through a short-lived KvRecurrenceDialog.
 * That dialog works on a KvRecurrenceRule, with setRule() and rule() as opposite conversions.
 */
#include "platform/widgets/scheduler/KvSchedulerDialogs.h"

#include "platform/widgets/dialogs/KvModalRun.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace {
// The buttons are added by role with their own Polish texts, and the roles are what drive accepted
// and rejected. The dialog owns the box.
QDialogButtonBox* okCancel(QDialog* d) {
  auto* box = new QDialogButtonBox(d);
  box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  box->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
  QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return box;
}
}  // namespace

// The position in this list is also the index in the label combo box, and entry 0, with its
// invalid colour, stands for no label.
const QList<std::pair<QString, QColor>>& KvSchedulerEventDialog::Labels() {
  static const QList<std::pair<QString, QColor>> labels = {
      {QStringLiteral("Brak"), QColor()},
      {QStringLiteral("Ważne"), QColor(255, 140, 140)},
      {QStringLiteral("Służbowe"), QColor(140, 180, 255)},
      {QStringLiteral("Osobiste"), QColor(150, 220, 150)},
      {QStringLiteral("Urlop"), QColor(255, 230, 120)},
      {QStringLiteral("Dostawa"), QColor(255, 190, 110)},
      {QStringLiteral("Wymaga przygotowania"), QColor(200, 160, 230)},
  };
  return labels;
}

KvSchedulerEventDialog::KvSchedulerEventDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Termin"));
  auto* form = new QFormLayout;
  subject_ = new QLineEdit(this);
  location_ = new QLineEdit(this);
  start_ = new QDateTimeEdit(this);
  finish_ = new QDateTimeEdit(this);
  for (QDateTimeEdit* e : {start_, finish_}) {
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    e->setCalendarPopup(true);
  }
  allDay_ = new QCheckBox(this);
  label_ = new QComboBox(this);
  for (const auto& [name, color] : Labels()) label_->addItem(name, color);
  state_ = new QComboBox(this);
  // The index is stored as the event's state, so the order of these texts must not change.
  state_->addItems({QStringLiteral("Wolny"), QStringLiteral("Wstępnie"), QStringLiteral("Zajęty"), QStringLiteral("Poza biurem")});
  message_ = new QPlainTextEdit(this);
  form->addRow(QStringLiteral("Temat"), subject_);
  form->addRow(QStringLiteral("Miejsce"), location_);
  form->addRow(QStringLiteral("Początek"), start_);
  form->addRow(QStringLiteral("Koniec"), finish_);
  form->addRow(QStringLiteral("Cały dzień"), allDay_);
  form->addRow(QStringLiteral("Etykieta"), label_);
  form->addRow(QStringLiteral("Stan"), state_);
  form->addRow(QStringLiteral("Opis"), message_);
  recurrence_ = new QPushButton(QStringLiteral("Powtarzanie…"), this);
  connect(recurrence_, &QPushButton::clicked, this, &KvSchedulerEventDialog::editRecurrence);
  auto* buttons = okCancel(this);
  // Relies on OK coming first in the list, as the only button with the accept role.
  ok_ = qobject_cast<QPushButton*>(buttons->buttons().first());
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(recurrence_);
  bottom->addStretch();
  bottom->addWidget(buttons);
  auto* main = new QVBoxLayout(this);
  main->addLayout(form);
  main->addLayout(bottom);
  // Only the display format changes here; event() brings the times to midnight when it reads an
  // all-day event.
  connect(allDay_, &QCheckBox::toggled, this, [this](bool on) {
    const QString f = on ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("dd.MM.yyyy HH:mm");
    start_->setDisplayFormat(f);
    finish_->setDisplayFormat(f);
  });
}

void KvSchedulerEventDialog::setEvent(const KvSchedulerEvent& e) {
  event_ = e;
  rule_ = e.type == KvSchedulerEvent::Pattern ? e.recurrenceInfo : QString();
  subject_->setText(e.caption);
  location_->setText(e.location);
  allDay_->setChecked(e.allDay());
  start_->setDateTime(e.start);
  // An all-day event ends at midnight after its last day, while the user expects to see the last
  // day itself. One from 3 June 00:00 to 5 June 00:00 shows 4 June as its end, and event() adds
  // the day again. The check against the start keeps an event of zero length from showing an end
  // before its start.
  finish_->setDateTime(e.allDay() && e.finish.time() == QTime(0, 0) && e.finish > e.start ? e.finish.addDays(-1) : e.finish);
  int label = 0;
  // The search starts at 1, so "Brak" remains chosen when nothing matches.
  for (int i = 1; i < Labels().size(); ++i)
    if (Labels()[i].second == e.labelColor) label = i;
  label_->setCurrentIndex(label);
  state_->setCurrentIndex(qBound(0, e.state, 3));
  message_->setPlainText(e.message);
}

KvSchedulerEvent KvSchedulerEventDialog::event() const {
  // Starting from the stored copy keeps the fields that have no control in this dialog.
  KvSchedulerEvent e = event_;
  e.caption = subject_->text();
  e.location = location_->text();
  e.setAllDay(allDay_->isChecked());
  e.start = start_->dateTime();
  e.finish = finish_->dateTime();
  if (e.allDay()) {
    e.start = QDateTime(e.start.date(), QTime(0, 0));
    // Reverses the shift made in setEvent(): a last day of 4 June is stored as 5 June 00:00.
    e.finish = QDateTime(e.finish.date().addDays(1), QTime(0, 0));
  }
  // An end before the start is pulled up to it, giving a zero-length event instead of a negative
  // one.
  if (e.finish < e.start) e.finish = e.start;
  e.labelColor = label_->currentData().value<QColor>();
  e.state = state_->currentIndex();
  e.message = message_->toPlainText();
  // A rule the user set makes a pattern; one that came unreadable stays as it was.
  if (!rule_.isEmpty()) {
    e.type = KvSchedulerEvent::Pattern;
    e.recurrenceInfo = rule_;
  } else if (e.type == KvSchedulerEvent::Pattern && KvRecurrenceRule::fromRRule(e.recurrenceInfo).isRule()) {
    // Reached when a readable pattern has had its rule emptied, so type and rule text are reset
    // together.
    e.type = KvSchedulerEvent::Simple;
    e.recurrenceInfo.clear();
  }
  return e;
}

void KvSchedulerEventDialog::setReadOnly(bool readOnly) {
  for (QWidget* w : std::initializer_list<QWidget*>{subject_, location_, start_, finish_, allDay_, label_, state_})
    w->setEnabled(!readOnly);
  // Read-only rather than disabled, so a long description can still be scrolled and selected.
  message_->setReadOnly(readOnly);
  ok_->setVisible(!readOnly);
  // Only ever switches the button off, so setRecurrenceAllowed(true) has to come before this call,
  // not after it.
  if (readOnly) recurrence_->setEnabled(false);
}

void KvSchedulerEventDialog::setRecurrenceAllowed(bool allowed) { recurrence_->setEnabled(allowed); }

int KvSchedulerEventDialog::run() { return kvRunModal(this); }

void KvSchedulerEventDialog::editRecurrence() {
  KvRecurrenceDialog d(this);
  KvRecurrenceRule r = KvRecurrenceRule::fromRRule(rule_);
  // With no usable rule yet, the dialog opens on a weekly one.
  if (!r.isRule()) r.frequency = KvRecurrenceRule::Weekly;
  d.setRule(r, start_->date());
  // Cancelling leaves rule_ untouched; an accepted removal empties it, which event() then acts on.
  if (kvRunModal(&d) != QDialog::Accepted) return;
  rule_ = d.removed() ? QString() : d.rule().toRRule();
}

KvRecurrenceDialog::KvRecurrenceDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Powtarzanie"));
  auto* main = new QVBoxLayout(this);
  auto* pattern = new QGroupBox(QStringLiteral("Wzorzec"), this);
  auto* pl = new QVBoxLayout(pattern);
  // Radio buttons exclude each other within one parent, so the frequency and end choices need
  // separate group boxes as parents.
  daily_ = new QRadioButton(QStringLiteral("Codziennie"), pattern);
  weekly_ = new QRadioButton(QStringLiteral("Co tydzień"), pattern);
  monthly_ = new QRadioButton(QStringLiteral("Co miesiąc"), pattern);
  yearly_ = new QRadioButton(QStringLiteral("Co rok"), pattern);
  auto* row = new QHBoxLayout;
  row->addWidget(daily_);
  row->addWidget(weekly_);
  row->addWidget(monthly_);
  row->addWidget(yearly_);
  pl->addLayout(row);
  auto* every = new QHBoxLayout;
  every->addWidget(new QLabel(QStringLiteral("Co"), pattern));
  interval_ = new QSpinBox(pattern);
  interval_->setRange(1, 99);
  every->addWidget(interval_);
  every->addStretch();
  pl->addLayout(every);
  auto* days = new QHBoxLayout;
  static const char* const names[] = {"Pn", "Wt", "Śr", "Cz", "Pt", "So", "Nd"};
  for (int i = 0; i < 7; ++i) {
    days_[i] = new QCheckBox(QString::fromUtf8(names[i]), pattern);
    days->addWidget(days_[i]);
  }
  pl->addLayout(days);
  main->addWidget(pattern);
  auto* range = new QGroupBox(QStringLiteral("Zakres"), this);
  auto* rl = new QVBoxLayout(range);
  noEnd_ = new QRadioButton(QStringLiteral("Bez daty końcowej"), range);
  endAfter_ = new QRadioButton(QStringLiteral("Zakończ po"), range);
  count_ = new QSpinBox(range);
  // The minimum of 1 matters because setRule() takes a count of 0 as no count.
  count_->setRange(1, 999);
  endBy_ = new QRadioButton(QStringLiteral("Zakończ dnia"), range);
  until_ = new QDateEdit(range);
  until_->setCalendarPopup(true);
  rl->addWidget(noEnd_);
  auto* after = new QHBoxLayout;
  after->addWidget(endAfter_);
  after->addWidget(count_);
  after->addWidget(new QLabel(QStringLiteral("wystąpieniach"), range));
  after->addStretch();
  rl->addLayout(after);
  auto* by = new QHBoxLayout;
  by->addWidget(endBy_);
  by->addWidget(until_);
  by->addStretch();
  rl->addLayout(by);
  main->addWidget(range);
  auto* buttons = okCancel(this);
  auto* remove = buttons->addButton(QStringLiteral("Usuń powtarzanie"), QDialogButtonBox::DestructiveRole);
  // The destructive role triggers neither accepted nor rejected, so this button closes the dialog
  // itself, setting the flag first.
  connect(remove, &QPushButton::clicked, this, [this] {
    removed_ = true;
    accept();
  });
  main->addWidget(buttons);
  auto syncDays = [this] {
    for (QCheckBox* c : days_) c->setEnabled(weekly_->isChecked());
  };
  connect(weekly_, &QRadioButton::toggled, this, syncDays);
}

void KvRecurrenceDialog::setRule(const KvRecurrenceRule& r, const QDate& start) {
  switch (r.frequency) {
    case KvRecurrenceRule::Daily: daily_->setChecked(true); break;
    case KvRecurrenceRule::Monthly: monthly_->setChecked(true); break;
    case KvRecurrenceRule::Yearly: yearly_->setChecked(true); break;
    default: weekly_->setChecked(true); break;
  }
  interval_->setValue(r.interval);
  // Bit 0 is Monday. Without stored days the start date supplies one: a Wednesday has dayOfWeek()
  // 3, giving 1 << 2 = 4, which ticks "Śr".
  const int mask = r.weekDays ? r.weekDays : (start.isValid() ? 1 << (start.dayOfWeek() - 1) : 0);
  for (int i = 0; i < 7; ++i) {
    days_[i]->setChecked(mask & (1 << i));
    // Set here as well because weekly_ sends no toggled signal when it was unchecked and stays so.
    days_[i]->setEnabled(weekly_->isChecked());
  }
  // A count takes precedence over an end date, matching rule(), which fills in at most one of
  // them.
  if (r.count > 0) {
    endAfter_->setChecked(true);
    count_->setValue(r.count);
  } else if (r.until.isValid()) {
    endBy_->setChecked(true);
    until_->setDate(r.until);
  } else {
    noEnd_->setChecked(true);
    count_->setValue(10);
  }
  // Gives the date field a sensible value even while another ending is chosen: a start of 15
  // January offers 15 April.
  if (!r.until.isValid()) until_->setDate(start.isValid() ? start.addMonths(3) : QDate::currentDate().addMonths(3));
}

KvRecurrenceRule KvRecurrenceDialog::rule() const {
  KvRecurrenceRule r;
  r.frequency = daily_->isChecked()     ? KvRecurrenceRule::Daily
                : monthly_->isChecked() ? KvRecurrenceRule::Monthly
                : yearly_->isChecked()  ? KvRecurrenceRule::Yearly
                                        : KvRecurrenceRule::Weekly;
  r.interval = interval_->value();
  // The day boxes may stay ticked while disabled, so they are read for a weekly rule only.
  if (r.frequency == KvRecurrenceRule::Weekly)
    for (int i = 0; i < 7; ++i)
      if (days_[i]->isChecked()) r.weekDays |= 1 << i;
  if (endAfter_->isChecked()) r.count = count_->value();
  else if (endBy_->isChecked()) r.until = until_->date();
  return r;
}
