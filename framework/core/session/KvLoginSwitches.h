#pragma once
// The command-line switches of the login. A switch is present when a parameter
// is "-" or "/" followed by its name in any case; the value of "login",
// "password" and "page" is the parameter that follows the first one written
// exactly "-login" / "/login" (and so on; "page" only after "-page").

#include <QtCore/QStringList>

struct KvLoginSwitches {
  bool noSpellCheck = false;
  bool terminal = false;
  bool passwordGiven = false;  // the "password" switch is present
  QString login;
  QString password;
  QString page;  // kept, not used
};

// `arguments` start with the program's own name.
KvLoginSwitches kvParseLoginSwitches(const QStringList& arguments);
// Whether the switch is present (Delphi FindCmdLineSwitch with '-' and '/', any case).
bool kvFindCmdLineSwitch(const QStringList& arguments, const QString& name);
