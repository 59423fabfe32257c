#pragma once
// One login attempt, filled at start-up and handed to TUser::Zaloguj.

#include <QtCore/QString>

struct TKvDaneLogowania {
  QString NazwaUzytkownika;    // login name
  QString UzytkownikSystemowy; // OS account for a login without password
  QString Haslo;               // password in clear; digested before use, never stored or logged
  QString ConnectionDefName;   // connection definition to use
  int Klient = 0;              // client id
};
