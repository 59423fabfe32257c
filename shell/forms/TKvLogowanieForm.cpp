/*
 * Builds the login dialog and turns its boxes into the values of one login attempt. The
 * constructor fills the boxes and loads what FormClose stored under the same key. Keys pressed in
 * a box reach eventFilter first, which moves the focus, checks the name or password box, or goes
 * on to actZaloguj. The dialog refuses to close while m_canClose is false, as closeQuery returns
 * that flag; actZaloguj, after its checks, and actWyjdz set it. The values are read with fillData.
 */
#include "shell/forms/TKvLogowanieForm.h"

#include "KvVersion.h"
#include "platform/base/KvFormatSettings.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/os/KvSettings.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

namespace {

// Names of the stored values. The constructor reads and FormClose writes by them, so renaming one
// drops what earlier runs kept.
const QString kConnection = QStringLiteral("Polaczenie");
const QString kClient = QStringLiteral("Klient");
const QString kUser = QStringLiteral("Uzytkownik");

// Client id shown with three digits ("000", "100").
class KvClientSpinBox : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  // Pads with zeros to three digits: 7 shows as "007" and 0 as "000", the text that actZaloguj
  // compares with.
  QString textFromValue(int value) const override { return QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0')); }
};

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are tested.
bool isEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

}  // namespace

TKvLogowanieForm::TKvLogowanieForm(QWidget* parent) : TKvBaseForm(QStringLiteral("KvLogowanieForm"), parent) {
  setWindowTitle(QStringLiteral("Logowanie"));
  // CustomizeWindowHint turns off the default title bar buttons, leaving the title alone; the
  // dialog is ended through its own buttons or keys.
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  m_user = new QLineEdit(this);
  m_user->setObjectName(QStringLiteral("cxteNazwaUzytkownika"));
  m_user->setPlaceholderText(QStringLiteral("Wpisz nazwę użytkownika"));
  m_user->setMinimumWidth(220);
  // textEdited comes only from the user's typing, not from setText, so the setText below does not
  // start this handler again.
  connect(m_user, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString upper = text.toUpper();
    if (upper != text) {
      // setText moves the cursor to the end. Without restoring the position, a letter typed in the
      // middle of the name would throw the cursor behind the last one.
      const int pos = m_user->cursorPosition();
      m_user->setText(upper);
      m_user->setCursorPosition(pos);
    }
  });
  m_password = new QLineEdit(this);
  m_password->setObjectName(QStringLiteral("cxteHaslo"));
  m_password->setEchoMode(QLineEdit::Password);

  m_settings = new QWidget(this);
  m_settings->setObjectName(QStringLiteral("cxpeUstawienia"));
  auto* settingsLayout = new QFormLayout(m_settings);
  settingsLayout->setContentsMargins(0, 0, 0, 0);
  m_connection = new QComboBox(m_settings);
  m_connection->setObjectName(QStringLiteral("cxcbPolaczenie"));
  // The list is filled before the stored connection is looked up further down; findText could not
  // match it otherwise.
  m_connection->addItems(KvConnectionManager::instance().definitions().names());
  m_client = new KvClientSpinBox(m_settings);
  m_client->setObjectName(QStringLiteral("cxseKlient"));
  m_client->setButtonSymbols(QAbstractSpinBox::NoButtons);
  m_client->setAlignment(Qt::AlignCenter);
  m_client->setRange(0, 999);
  m_client->setValue(100);
  settingsLayout->addRow(QStringLiteral("Baza:"), m_connection);
  settingsLayout->addRow(QStringLiteral("Klient:"), m_client);
  m_settings->setVisible(false);

  m_regional = new QLabel(QStringLiteral("Sprawdz ustawienia regionalne"), this);
  m_regional->setObjectName(QStringLiteral("cxlblCheckRegionalSettings"));
  m_regional->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  m_regional->setVisible(false);

  m_version = new QLabel(QStringLiteral("Kavrin %1.0").arg(QStringLiteral(KAVRIN_VERSION)), this);
  m_version->setObjectName(QStringLiteral("dxlycliVersion"));

  m_loginButton = new QPushButton(QStringLiteral("Zaloguj"), this);
  m_loginButton->setObjectName(QStringLiteral("cxbtnZaloguj"));
  m_loginButton->setAutoDefault(false);
  m_loginButton->setDefault(true);
  m_closeButton = new QPushButton(QStringLiteral("Zamknij"), this);
  m_closeButton->setObjectName(QStringLiteral("cxbtnWyjdz"));
  m_closeButton->setAutoDefault(false);
  connect(m_loginButton, &QPushButton::clicked, this, &TKvLogowanieForm::actZaloguj);
  connect(m_closeButton, &QPushButton::clicked, this, &TKvLogowanieForm::actWyjdz);

  auto* form = new QFormLayout();
  form->addRow(QStringLiteral("Użytkownik:"), m_user);
  form->addRow(QStringLiteral("Hasło:"), m_password);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(m_loginButton);
  buttons->addWidget(m_closeButton);
  auto* root = new QVBoxLayout(this);
  root->addLayout(form);
  root->addWidget(m_settings);
  root->addWidget(m_regional);
  root->addLayout(buttons);
  root->addWidget(m_version);
  // Ties the window to the layout's size hint, so that it grows and shrinks as the settings box
  // and the regional warning appear or hide.
  root->setSizeConstraint(QLayout::SetFixedSize);

  // The form sees keys before its boxes.
  for (QWidget* w : {static_cast<QWidget*>(m_user), static_cast<QWidget*>(m_password),
                     static_cast<QWidget*>(m_connection), static_cast<QWidget*>(m_client)})
    w->installEventFilter(this);

  // Values kept from the last run.
  if (const auto key = KvSettings::user().openKey(placementKey(), false)) {
    if (auto v = key->readString(kConnection)) {
      // A stored definition that no longer exists gives -1, and the combo box then keeps the
      // selection it already has.
      const int i = m_connection->findText(*v);
      if (i >= 0) m_connection->setCurrentIndex(i);
    }
    // The spin box clamps to its range, so a stored 1500 would become 999.
    if (auto v = key->readInteger(kClient)) m_client->setValue(*v);
    // setText does not emit textEdited, so the stored name must be put in upper case here.
    if (auto v = key->readString(kUser)) m_user->setText(v->toUpper());
  }
}

TKvLogowanieForm::~TKvLogowanieForm() = default;

// isHidden tells whether the box itself was hidden; isVisible would also be false whenever the
// dialog is not on screen.
bool TKvLogowanieForm::settingsVisible() const { return !m_settings->isHidden(); }
bool TKvLogowanieForm::regionalWarningVisible() const { return !m_regional->isHidden(); }
QString TKvLogowanieForm::versionCaption() const { return m_version->text(); }

// The name is raised to upper case once more, because text set by code does not pass through the
// textEdited handler.
void TKvLogowanieForm::fillData(TKvDaneLogowania& data) const {
  data.NazwaUzytkownika = m_user->text().toUpper();
  data.Haslo = m_password->text();
  data.ConnectionDefName = m_connection->currentText();
  data.Klient = m_client->value();
}

void TKvLogowanieForm::FormShow() {
  TKvBaseForm::FormShow();
  // With a name kept from the last run, only the password is left to type. A name of blanks counts
  // as missing here.
  if (!m_user->text().trimmed().isEmpty())
    m_password->setFocus();
  else
    m_user->setFocus();
  // Checked at every showing: any decimal separator other than a comma brings up the red warning.
  m_regional->setVisible(kvFormatSettings().decimalSeparator != QLatin1Char(','));
  raise();
}

void TKvLogowanieForm::FormClose() {
  TKvBaseForm::FormClose();
  if (auto key = KvSettings::user().openKey(placementKey(), true)) {
    key->writeString(kConnection, m_connection->currentText());
    key->writeInteger(kClient, m_client->value());
    key->writeString(kUser, m_user->text());
    KvSettings::user().sync();
  }
}

void TKvLogowanieForm::actZaloguj() {
  // The text is empty when no definition is selected, for instance when the list has no entries.
  if (m_connection->currentText().isEmpty()) {
    KvUiService::instance().showWarning(
        QStringLiteral("Nie można zalogować użytkownika\r\nBrak definicji połączenia (naciśnij F11 aby wskazać definicję)"));
    return;
  }
  // "000" is the shown form of value 0, which stands for no client chosen.
  if (m_client->text() == QLatin1String("000")) {
    KvUiService::instance().showWarning(QStringLiteral(
        "Nie można zalogować użytkownika\r\nBrak definicji klienta (naciśnij F11 aby wskazać klienta, domyślnie 100)"));
    return;
  }
  // Set before the modal result, so that closeQuery already agrees when the dialog is asked to
  // close.
  m_canClose = true;
  setModalResult(mrOk);
}

void TKvLogowanieForm::actWyjdz() {
  m_canClose = true;
  setModalResult(mrCancel);
}

// Called with either outcome of a check, so a later success removes the red border and clears the
// property.
void TKvLogowanieForm::markError(QLineEdit* edit, bool error) {
  edit->setProperty("kvValidationError", error);
  edit->setStyleSheet(error ? QStringLiteral("border: 1px solid red;") : QString());
}

bool TKvLogowanieForm::validateUser() {
  const bool ok = !m_user->text().isEmpty();
  markError(m_user, !ok);
  if (!ok) KvUiService::instance().showError(QStringLiteral("Wpisz nazwę użytkownika"));
  return ok;
}

bool TKvLogowanieForm::validatePassword() {
  const bool ok = !m_password->text().isEmpty();
  markError(m_password, !ok);
  if (!ok) KvUiService::instance().showError(QStringLiteral("Wpisz hasło"));
  return ok;
}

// Returning true keeps the key from the box and from travelling on to keyPressEvent, where F11
// would switch the settings box back again.
bool TKvLogowanieForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_F11) {
      m_settings->setVisible(m_settings->isHidden());
      return true;
    }
    if (isEnter(k)) {
      if (watched == m_password) {
        // A failed check still consumes Enter, so the focus stays in the password box.
        if (validatePassword()) actZaloguj();
        return true;
      }
      // An empty name holds the focus here; Enter in the connection and client boxes moves on
      // without a check.
      if (watched == m_user && !validateUser()) return true;
      focusNextChild();
      return true;
    }
  }
  return TKvBaseForm::eventFilter(watched, event);
}

// Gets the keys pressed while the focus is on a widget without the event filter, such as a button.
// No box is checked on this path.
void TKvLogowanieForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F11) {
    m_settings->setVisible(m_settings->isHidden());
    return;
  }
  if (isEnter(event)) {
    focusNextChild();
    return;
  }
  TKvBaseForm::keyPressEvent(event);
}
