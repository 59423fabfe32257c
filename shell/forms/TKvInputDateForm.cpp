/*
 * Asks the user for one date in a modal window, typed or picked from a pop-up calendar. The date
 * is held only as the text of the edit: the calendar writes it there and closes, and every read
 * parses that text again. InputDate shows the form until a button or key sets the modal result,
 * then reads the date while the form still exists.
 */
#include "shell/forms/TKvInputDateForm.h"

#include "platform/base/KvDateTime.h"
#include "platform/base/KvError.h"
#include "platform/base/KvFormat.h"
#include "platform/base/KvFormatSettings.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// Typed dates are read in the short date format of the settings ("15.03.2024")
// or in ISO form; a chosen date is shown in the settings' format.
const QString kIsoFormat = QStringLiteral("yyyy-MM-dd");

// Gives a null QDate for blank or unreadable text, also when kvDateOf raises EKvError. ISO is
// tried first, so 2024-03-15 reads the same whatever short date format the settings hold.
QDate parseDate(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return {};
  const QDate iso = QDate::fromString(t, kIsoFormat);
  if (iso.isValid()) return iso;
  TDateTime value = 0;
  if (!kvTryStrToDateTime(t, &value)) return {};
  try {
    return kvDateOf(value);
  } catch (const EKvError&) {
    return {};
  }
}
}  // namespace

TKvInputDateForm::TKvInputDateForm(QWidget* parent) : TKvBaseForm(QStringLiteral("KvInputDateForm"), parent) {
  setWindowTitle(QStringLiteral("Wybierz datę"));
  resize(301, 106);

  m_group = new QGroupBox(this);
  m_group->setObjectName(QStringLiteral("dxLayoutGroup1"));
  m_group->setFlat(true);
  m_edit = new QLineEdit(m_group);
  m_edit->setObjectName(QStringLiteral("cxDateEdit1"));
  // The hint is the settings' format in lower case with the Polish r for the year: dd.MM.yyyy
  // shows as dd.mm.rrrr.
  m_edit->setPlaceholderText(kvFormatSettings().shortDateFormat.toLower().replace(QLatin1Char('y'), QLatin1Char('r')));
  m_edit->installEventFilter(this);
  m_pick = new QToolButton(m_group);
  m_pick->setText(QStringLiteral("…"));
  m_pick->setToolTip(QStringLiteral("Kalendarz"));
  connect(m_pick, &QToolButton::clicked, this, &TKvInputDateForm::showCalendar);
  auto* row = new QHBoxLayout();
  row->addWidget(m_edit, 1);
  row->addWidget(m_pick);
  auto* groupLayout = new QFormLayout(m_group);
  groupLayout->addRow(QStringLiteral("Data :"), row);

  m_ok = new QPushButton(QStringLiteral("OK"), this);
  m_ok->setObjectName(QStringLiteral("cxButton2"));
  m_cancel = new QPushButton(QStringLiteral("Anuluj"), this);
  m_cancel->setObjectName(QStringLiteral("cxButton1"));
  connect(m_ok, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
  connect(m_cancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  auto* root = new QVBoxLayout(this);
  root->addWidget(m_group);
  root->addLayout(buttons);
}

TKvInputDateForm::~TKvInputDateForm() = default;

QDate TKvInputDateForm::SelectedDate() const { return parseDate(m_edit->text()); }

// An invalid date empties the edit, which SelectedDate reads back as a null date.
void TKvInputDateForm::setSelectedDate(const QDate& date) {
  m_edit->setText(date.isValid() ? kvDateToStr(kvDateFromQt(date)) : QString());
}

void TKvInputDateForm::showCalendar() {
  auto* calendar = new QCalendarWidget(this);
  calendar->setWindowFlags(Qt::Popup);
  // Each click on the button makes a new calendar; without this the closed ones would stay as
  // children until the form is destroyed.
  calendar->setAttribute(Qt::WA_DeleteOnClose);
  calendar->setFirstDayOfWeek(Qt::Monday);
  // With no readable date in the edit the calendar keeps its default selection, today.
  if (SelectedDate().isValid()) calendar->setSelectedDate(SelectedDate());
  connect(calendar, &QCalendarWidget::activated, this, [this, calendar](const QDate& d) {
    setSelectedDate(d);
    calendar->close();
  });
  connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](const QDate& d) {
    setSelectedDate(d);
    calendar->close();
  });
  calendar->move(m_edit->mapToGlobal(QPoint(0, m_edit->height())));
  calendar->show();
}

// Enter and Escape typed in the edit end the dialog like OK and Anuluj; returning true keeps the
// key from the edit.
bool TKvInputDateForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_edit && event->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      setModalResult(mrOk);
      return true;
    }
    if (k->key() == Qt::Key_Escape) {
      setModalResult(mrCancel);
      return true;
    }
  }
  return TKvBaseForm::eventFilter(watched, event);
}

// True means only that the dialog ended with mrOk. The value is overwritten on either answer and
// is null when the text holds no readable date, so callers must check isValid() too.
bool TKvInputDateForm::InputDate(const QString& caption, const QString&, QDate& value) {
  TKvInputDateForm form;
  form.setWindowTitle(caption);
  form.m_group->setTitle(QString());  // the group's caption is hidden
  form.m_group->setProperty("kvCaption", caption);
  const TModalResult r = form.showModal();
  value = form.SelectedDate();
  return r == mrOk;
}
