#pragma once
// The login dialog: user name (typed in upper case), password, and behind F11
// a settings box whose drop-down holds the connection definition and the
// client (shown with three digits, "000" until one is chosen). Enter
// moves on to the next box; Enter in the password box logs in. The connection,
// the client and the user name are kept for the next run; the password never.

#include "framework/core/session/TKvDaneLogowania.h"
#include "framework/ui/forms/TKvBaseForm.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

class TKvLogowanieForm : public TKvBaseForm {
  Q_OBJECT

 public:
  explicit TKvLogowanieForm(QWidget* parent = nullptr);
  ~TKvLogowanieForm() override;

  // The attempt's values: the user name in upper case, password, connection
  // definition and client.
  void fillData(TKvDaneLogowania& data) const;

  // "Zaloguj" and "Zamknij".
  void actZaloguj();
  void actWyjdz();

  QLineEdit* userEdit() const { return m_user; }
  QLineEdit* passwordEdit() const { return m_password; }
  QComboBox* connectionCombo() const { return m_connection; }
  QSpinBox* clientSpin() const { return m_client; }
  QPushButton* loginButton() const { return m_loginButton; }
  QPushButton* closeButton() const { return m_closeButton; }
  // The settings item (shown by F11) and its drop-down.
  bool settingsVisible() const;
  bool settingsOpen() const;
  void openSettings();
  bool regionalWarningVisible() const;
  QString versionCaption() const;

 protected:
  void FormShow() override;
  void FormClose() override;
  bool closeQuery() override { return m_canClose; }
  void cancelRequested() override { actWyjdz(); }
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool validateUser();
  bool validatePassword();
  void markError(QLineEdit* edit, bool error);
  void toggleSettings();

  QLineEdit* m_user = nullptr;
  QLineEdit* m_password = nullptr;
  QComboBox* m_connection = nullptr;
  QSpinBox* m_client = nullptr;
  QLineEdit* m_settings = nullptr;
  QFrame* m_popup = nullptr;
  QLabel* m_regional = nullptr;
  QLabel* m_version = nullptr;
  QPushButton* m_loginButton = nullptr;
  QPushButton* m_closeButton = nullptr;
  bool m_canClose = false;
};
