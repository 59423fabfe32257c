#pragma once
// The login dialog: user name (typed in upper case), password, and behind F11
// the connection definition and the client ("000" until one is chosen). Enter
// moves on to the next box; Enter in the password box logs in. The connection,
// the client and the user name are kept for the next run; the password never.

#include "framework/core/session/TKvDaneLogowania.h"
#include "shell/forms/TKvBaseForm.h"

class QComboBox;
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
  bool settingsVisible() const;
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

  QLineEdit* m_user = nullptr;
  QLineEdit* m_password = nullptr;
  QComboBox* m_connection = nullptr;
  QSpinBox* m_client = nullptr;
  QWidget* m_settings = nullptr;
  QLabel* m_regional = nullptr;
  QLabel* m_version = nullptr;
  QPushButton* m_loginButton = nullptr;
  QPushButton* m_closeButton = nullptr;
  bool m_canClose = false;
};
