#pragma once
// Every statement of the session tables, in both flavours. Values always go
// as parameters, never into the text. Logins and password digests compare
// without regard to case on every path.

#include "framework/core/session/KvSqlFlavour.h"

#include <QtCore/QString>

namespace KvSessionSql {

// Client check (flavour with fallback). P1 = client id; passes with a row.
QString clientCheck(KvSqlFlavour f);
// User row. p1 = login, p2 = MD5Hex of the password, P3 = OS account in lower
// case (kavrin only; an empty one matches nobody). Columns login, inic,
// uzytkownik_id, imie, nazwisko, email, data_waznosci_hasla.
QString userRow(KvSqlFlavour f);
// User id when a connection connects: active, interactive login allowed.
// P1 = login, P2 = OS account in lower case (empty: not used).
QString userIdAtConnect(KvSqlFlavour f);
// The session row of a login. P1 = user id, P2 = program, P3 = client id.
// Returns the new id and the server process id (columns sesja_id, pid).
QString sessionRow(KvSqlFlavour f);
// The server process of one more connection of a session (P1 = session id):
// every connection of the session records its pid (see db/*/090_session_connections.sql).
QString connectionPid(KvSqlFlavour f);
// Who holds a row lock: the display name (column aprc) of the user whose
// session has a connection with the server process P1; the newest such
// connection wins (the server reuses process numbers). No row: unknown.
QString lockHolderName(KvSqlFlavour f);
// Personal parameters of a user (P2 = user id); columns parametr, typ,
// wartosc, wartosc_domyslna, wartosc2.
QString personalParameters(KvSqlFlavour f);
// The user's permissions (P1 = user id); column uprawnienie.
QString permissions(KvSqlFlavour f);
// Whether any of the user's roles grants a permission. PARAM_PERMISSION,
// PARAM_NPRC; column result.
QString rolePermission(KvSqlFlavour f);
// Version: vdq by module (PARAM_MODUL), kavrin by client (P1); column wersja.
QString version(KvSqlFlavour f);
// Password change: P1 = MD5Hex of the new password, P2 = user id.
QString changePassword(KvSqlFlavour f);
// Password check: P1 = MD5Hex of the password, P2 = user id; a Boolean.
QString checkPassword(KvSqlFlavour f);
// Terminal check (both flavours): P1 = computer name; a Boolean.
QString terminalCheck();

}  // namespace KvSessionSql
