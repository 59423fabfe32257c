/*
 * Loads the connection definitions and then loops over login attempts: each pass releases the
 * user's connection, fills one login record silently or from the dialog, and hands it to Zaloguj.
 * The AutoLogin flag is read once at the start and written back only after a successful login. The
 * record is reused between passes, but its password is wiped after each attempt. The loop ends on
 * success, on a cancelled dialog or on the third failure.
 */
#include "framework/core/session/TkvDataModule.h"

#include "framework/core/routines/KvUtils.h"
#include "framework/core/session/KvPgPassFile.h"
#include "framework/core/session/KvSessionSql.h"
#include "framework/core/session/TKvConnection.h"
#include "framework/core/session/TUser.h"

#include "platform/base/KvUiService.h"
#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/os/KvOs.h"
#include "platform/os/KvSettings.h"

namespace {
const QString kProductionDef = QStringLiteral("BAZA PRODUKCYJNA");
const QString kOptions = QStringLiteral("Options");
const QString kAutoLogin = QStringLiteral("AutoLogin");
}  // namespace

KvLoginUi::~KvLoginUi() = default;

TkvDataModule::TkvDataModule(KvLoginSwitches switches, KvLoginUi& ui) : m_switches(std::move(switches)), m_ui(ui) {}

bool TkvDataModule::ReadAutoLogin() {
  // A missing key and a missing value both read as false, so the login dialog is the default.
  const auto key = KvSettings::user().openKey(kOptions, false);
  return key ? key->readBool(kAutoLogin).value_or(false) : false;
}

void TkvDataModule::WriteAutoLogin(bool value) {
  if (auto key = KvSettings::user().openKey(kOptions, true)) key->writeBool(kAutoLogin, value);
  KvSettings::user().sync();
}

bool TkvDataModule::CheckTerminal() {
  m_terminalName = kvComputerName();
  KvUiService::instance().messageDialog(QStringLiteral("Próba logowania terminalowego z urządzenia ") + m_terminalName,
                                        mtCustom, kvButtons({mbOK}), mbOK);
  // This runs as the gate passed to Zaloguj and queries through the current user's connection. No
  // connection, a database error and an empty or Null result refuse the terminal just as a false
  // result does.
  TKvConnection* c = CurrentUser()->Connection();
  if (!c) return false;
  try {
    KvCommand cmd(c, KvSessionSql::terminalCheck());
    cmd.paramByName(QStringLiteral("P1")).setAsString(m_terminalName);
    const QVariant v = cmd.executeScalar();
    return v.isValid() && !v.isNull() && v.toBool();
  } catch (const KvDbError&) {
    return false;
  }
}

bool TkvDataModule::run(const QString& defsFile) {
  m_autoLogin = ReadAutoLogin();
  int attempts = 3;
  m_attemptsMade = 0;
  try {
    // Must come before the loop, which looks up the production definition for the password file.
    KvConnectionManager::instance().loadDefinitions(defsFile);
  } catch (const KvDbError& e) {
    KvUiService::instance().showError(QStringLiteral("Nie można załadować pliku definicji połączeń\r\n") + e.text());
    return false;
  }
  TKvConnection::installAsConnectionClass();

  TUser* user = CurrentUser();
  TKvDaneLogowania data;
  while (true) {
    user->ReleaseConnection();
    // Evaluated again on each pass: holding Shift after a failed automatic attempt brings up the
    // dialog, while a command-line login name stays silent on every pass.
    const bool silent = (!m_ui.shiftHeld() && m_autoLogin) || !m_switches.login.isEmpty();
    if (silent) {
      if (!m_switches.login.isEmpty()) {
        data.NazwaUzytkownika = m_switches.login.toUpper();
        data.Haslo = m_switches.password;
        if (!m_switches.passwordGiven) {
          // No password on the command line: libpq's password file may hold it.
          if (const KvConnectionDef* def = KvConnectionManager::instance().definitions().find(kProductionDef)) {
            // Without a match the password stays as the switches supplied it.
            if (auto pw = kvPgPassLookup(def->value(QStringLiteral("Server")), def->value(QStringLiteral("Port")),
                                         def->database(), data.NazwaUzytkownika))
              data.Haslo = *pw;
          }
        }
      } else {
        data.UzytkownikSystemowy = CurrentUserName();
      }
      data.ConnectionDefName = kProductionDef;
      data.Klient = 100;
    } else {
      if (!m_ui.showLoginDialog(data)) return false;
    }
    // A cancelled dialog has already returned, so it is not counted. Three failures take attempts
    // from 3 to 0 and m_attemptsMade from 0 to 3.
    --attempts;
    ++m_attemptsMade;
    TUser::Gate gate;
    if (m_switches.terminal) gate = [this] { return CheckTerminal(); };
    const bool ok = user->Zaloguj(data, false, gate);
    data.Haslo.clear();
    if (ok || attempts == 0) {
      if (!m_switches.noSpellCheck) m_ui.loadSpellDictionary();
      if (ok) WriteAutoLogin(m_autoLogin);
      return ok;
    }
  }
}
