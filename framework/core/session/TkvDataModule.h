#pragma once
// The login at start-up: the switches and the AutoLogin flag decide between a
// silent login (a command-line login, or AutoLogin with Shift up: the OS
// account) and the login dialog; at most three attempts, each handed to
// CurrentUser()->Zaloguj. In terminal mode the computer must be registered as
// a terminal before the session row is written. Afterwards the spelling
// dictionary is loaded (unless "nospellcheck") and AutoLogin written back.
// The windows are the shell's; this class only drives them through KvLoginUi.

#include "framework/core/session/KvLoginSwitches.h"
#include "framework/core/session/TKvDaneLogowania.h"

#include <QtCore/QString>

class KvLoginUi {
 public:
  virtual ~KvLoginUi();
  virtual bool shiftHeld() = 0;
  // Shows the login dialog; true (OK) fills the record's login name (upper
  // case), password, connection definition and client.
  virtual bool showLoginDialog(TKvDaneLogowania& data) = 0;
  virtual void loadSpellDictionary() = 0;
};

class TkvDataModule {
 public:
  TkvDataModule(KvLoginSwitches switches, KvLoginUi& ui);

  // Runs the whole login with the connection definitions of `defsFile`
  // (normally "ADConnectionDefs.ini" beside the executable); true when a user
  // is logged in.
  bool run(const QString& defsFile);

  bool CheckTerminal();
  const QString& terminalName() const { return m_terminalName; }
  int attemptsMade() const { return m_attemptsMade; }

  static bool ReadAutoLogin();
  static void WriteAutoLogin(bool value);

 private:
  KvLoginSwitches m_switches;
  KvLoginUi& m_ui;
  bool m_autoLogin = false;
  QString m_terminalName;
  int m_attemptsMade = 0;
};
