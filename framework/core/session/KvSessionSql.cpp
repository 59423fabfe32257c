/*
 * Builds the SQL text for login, session records, permissions and passwords, choosing table and
 * column names by flavour; nothing is executed here. Vdq columns are mostly renamed to the Kavrin
 * names, so one reader serves both. Flavour None gives an empty text, except in the client check,
 * so a caller must test for it before executing. The statements depend on each other through the
 * tables: the session row supplies the id under which connections are recorded, and the lock
 * holder is found through those records.
 */
#include "framework/core/session/KvSessionSql.h"

namespace KvSessionSql {

// Every flavour other than Vdq, None included, gets the second statement. The two differ in schema
// and also in the column that allows the login.
QString clientCheck(KvSqlFlavour f) {
  if (f == KvSqlFlavour::Vdq)
    return QStringLiteral(
        "SELECT kavrin_klient_id FROM kavrin.kavrin_klienci WHERE kavrin_klient_id = :P1 AND aktywny AND "
        "dozwolone_logowanie");
  return QStringLiteral(
      "SELECT kavrin_klient_id FROM _kavrin.kavrin_klienci WHERE kavrin_klient_id = :P1 AND aktywny AND "
      "dozwolone_logowanie_interaktywne");
}

// The Vdq text has no P3, so the OS account can be bound only for Kavrin. There a matching account
// is enough by itself, without login or digest. Only the column is lowered in that comparison, so
// P3 must arrive in lower case; the test against '' keeps an empty account from matching users
// whose account is empty.
QString userRow(KvSqlFlavour f) {
  switch (f) {
    case KvSqlFlavour::Vdq:
      return QStringLiteral(
          "SELECT P.logn AS login, P.inic, P.nprc AS uzytkownik_id, P.imie, P.nazw AS nazwisko, P.email, "
          "P.data_waznosci_hasla FROM prc P WHERE P.aktw = True AND LOWER(P.logn) = LOWER(:p1) AND "
          "LOWER(P.pass) = LOWER(:p2)");
    case KvSqlFlavour::Kavrin:
      return QStringLiteral(
          "SELECT U.uzytkownik_id, U.inic, U.login, U.imie, U.nazwisko, U.email, U.data_waznosci_hasla "
          "FROM _kavrin.kavrin_uzytkownicy U WHERE U.aktywny AND "
          "((LOWER(U.login) = LOWER(:p1) AND LOWER(U.haslo) = LOWER(:p2)) OR "
          "(CAST(:P3 AS text) <> '' AND LOWER(U.uzytkownik_systemowy) = CAST(:P3 AS text)))");
    case KvSqlFlavour::None: break;
  }
  return {};
}

// Checks no password but does require that interactive login is allowed, which the user row does
// not. A user found there can therefore get no id here.
QString userIdAtConnect(KvSqlFlavour f) {
  switch (f) {
    case KvSqlFlavour::Vdq:
      return QStringLiteral(
          "SELECT nprc FROM prc WHERE LOWER(logn) = LOWER(:P1) AND aktw AND dozwolone_logowanie_interaktywne");
    case KvSqlFlavour::Kavrin:
      return QStringLiteral(
          "SELECT uzytkownik_id FROM _kavrin.kavrin_uzytkownicy WHERE aktywny AND dozwolone_logowanie_interaktywne "
          "AND (LOWER(login) = LOWER(:P1) OR (CAST(:P2 AS text) <> '' AND LOWER(uzytkownik_systemowy) = "
          "CAST(:P2 AS text)))");
    case KvSqlFlavour::None: break;
  }
  return {};
}

// Must run on the connection being recorded, because the address and process id are those of the
// connection executing it. Kavrin stores the server's own application name and uses P2 only when
// that is NULL. The braces in "{s T}" are not PostgreSQL syntax and have to be expanded before the
// server parses the text.
QString sessionRow(KvSqlFlavour f) {
  switch (f) {
    case KvSqlFlavour::Vdq:
      return QStringLiteral(
          "INSERT INTO ses(nprc, addr, dtlg, prog, pid, aktw, kavrin_klient_id) VALUES(:P1, inet_client_addr(), "
          "now(), :P2, pg_backend_pid(), {s T}, :P3) RETURNING nrss AS sesja_id, pid");
    case KvSqlFlavour::Kavrin:
      return QStringLiteral(
          "INSERT INTO _kavrin.kavrin_sesje(uzytkownik_id, adres_ip, data_logowania, aplikacja, pid, "
          "kavrin_klient_id) VALUES(:P1, inet_client_addr(), now(), COALESCE((SELECT application_name FROM "
          "pg_stat_activity WHERE pid = pg_backend_pid()), CAST(:P2 AS text)), pg_backend_pid(), :P3) "
          "RETURNING sesja_id, pid");
    case KvSqlFlavour::None: break;
  }
  return {};
}

// Recording the same pair again refreshes its time instead of failing on the duplicate: session 7
// with pid 4211 twice leaves one row with the later time. The lock holder query sorts by that
// time. The conflict clause needs a unique index on exactly these two columns.
QString connectionPid(KvSqlFlavour f) {
  switch (f) {
    case KvSqlFlavour::Vdq:
      return QStringLiteral(
          "INSERT INTO ses_pid(nrss, pid) VALUES(:P1, pg_backend_pid()) ON CONFLICT (nrss, pid) DO UPDATE SET dtpl = now()");
    case KvSqlFlavour::Kavrin:
      return QStringLiteral(
          "INSERT INTO _kavrin.kavrin_sesje_polaczenia(sesja_id, pid) VALUES(:P1, pg_backend_pid()) "
          "ON CONFLICT (sesja_id, pid) DO UPDATE SET data_polaczenia = now()");
    case KvSqlFlavour::None: break;
  }
  return {};
}

// A process number can be recorded under several sessions: if 4211 belongs to session 7 from
// yesterday and session 9 from today, the user of session 9 is returned. Vdq also requires the
// session to be marked active; Kavrin relies on the order alone.
QString lockHolderName(KvSqlFlavour f) {
  switch (f) {
    case KvSqlFlavour::Vdq:
      return QStringLiteral(
          "SELECT VP.aprc FROM ses_pid P JOIN ses S ON S.nrss = P.nrss JOIN v_prc VP ON VP.nprc = S.nprc "
          "WHERE P.pid = CAST(:P1 AS integer) AND S.aktw = 'T' ORDER BY P.dtpl DESC LIMIT 1");
    case KvSqlFlavour::Kavrin:
      return QStringLiteral(
          "SELECT VP.aprc FROM _kavrin.kavrin_sesje_polaczenia P JOIN _kavrin.kavrin_sesje S ON S.sesja_id = "
          "P.sesja_id JOIN _kavrin.v_prc VP ON VP.nprc = S.uzytkownik_id WHERE P.pid = CAST(:P1 AS integer) "
          "ORDER BY P.data_polaczenia DESC LIMIT 1");
    case KvSqlFlavour::None: break;
  }
  return {};
}

// The one builder that shares a single text between the flavours, since only the schema differs;
// arg() fills both places of %1.
QString personalParameters(KvSqlFlavour f) {
  QString schema;
  switch (f) {
    case KvSqlFlavour::Vdq: schema = QStringLiteral("kavrin"); break;
    case KvSqlFlavour::Kavrin: schema = QStringLiteral("_kavrin"); break;
    case KvSqlFlavour::None: return {};
  }
  // The user condition stands in the join, not in a WHERE, so parameters the user never set are
  // still listed. With default 10 and no own value, wartosc is NULL and wartosc2 is 10; a stored
  // empty string is not NULL and hides the default.
  return QStringLiteral(
             "SELECT \"T2\".*, COALESCE(\"T2\".wartosc, \"T2\".wartosc_domyslna) AS wartosc2 FROM ("
             "SELECT \"PI\".parametr_id, \"PI\".parametr, \"PI\".typ, \"PI\".wartosc_domyslna, \"PI\".opis, "
             "\"PIW\".wartosc FROM %1.kavrin_parametry_indywidualne \"PI\" LEFT OUTER JOIN "
             "%1.kavrin_parametry_indywidualne_wartosci \"PIW\" ON \"PI\".parametr_id = \"PIW\".parametr_id AND "
             "\"PIW\".uzytkownik_id = :P2) \"T2\"")
      .arg(schema);
}

QString permissions(KvSqlFlavour f) {
  switch (f) {
    case KvSqlFlavour::Vdq:
      return QStringLiteral("SELECT DISTINCT uprawnienie FROM v_uprawnienia WHERE pracownik_id = :P1");
    case KvSqlFlavour::Kavrin:
      return QStringLiteral(
          "SELECT DISTINCT uprawnienie AS uprawnienie FROM _kavrin.kavrin_v_uprawnienia WHERE uzytkownik_id = :P1");
    case KvSqlFlavour::None: break;
  }
  return {};
}

// Gives one row for each distinct answer, not one overall. In Kavrin, with roles 3 and 5 of which
// only 5 grants the right, both false and true come back in no fixed order, so the reader must
// look for a true row. A user without roles gives no row.
QString rolePermission(KvSqlFlavour f) {
  switch (f) {
    case KvSqlFlavour::Vdq:
      return QStringLiteral(
          "SELECT DISTINCT get_role_permission(rola_id, ( SELECT uprawnienie_id FROM uprawnienia WHERE "
          "uprawnienie = :PARAM_PERMISSION )) AS result FROM pracownicy_role WHERE nprc = :PARAM_NPRC");
    case KvSqlFlavour::Kavrin:
      return QStringLiteral(
          "SELECT DISTINCT (RU.rola_id IS NOT NULL) AS result FROM _kavrin.kavrin_uzytkownicy_role UR "
          "LEFT JOIN _kavrin.kavrin_role_uprawnienia RU ON RU.rola_id = UR.rola_id AND RU.uprawnienie_id = "
          "(SELECT uprawnienie_id FROM _kavrin.kavrin_uprawnienia WHERE uprawnienie = :PARAM_PERMISSION) "
          "WHERE UR.uzytkownik_id = :PARAM_NPRC");
    case KvSqlFlavour::None: break;
  }
  return {};
}

// The parameter differs in name as well as meaning, so the caller must bind by flavour.
QString version(KvSqlFlavour f) {
  switch (f) {
    case KvSqlFlavour::Vdq:
      return QStringLiteral("SELECT wart AS wersja FROM opc WHERE nazw = 'VERSION' AND prog = :PARAM_MODUL");
    case KvSqlFlavour::Kavrin:
      return QStringLiteral("SELECT wersja FROM _kavrin.kavrin_wersja WHERE kavrin_klient_id = :P1");
    case KvSqlFlavour::None: break;
  }
  return {};
}

// An unknown user id changes no row and raises no error; only the affected row count shows it.
QString changePassword(KvSqlFlavour f) {
  switch (f) {
    case KvSqlFlavour::Vdq: return QStringLiteral("UPDATE prc SET pass = LOWER(:P1) WHERE nprc = :P2");
    case KvSqlFlavour::Kavrin:
      return QStringLiteral("UPDATE _kavrin.kavrin_uzytkownicy SET haslo = LOWER(:P1) WHERE uzytkownik_id = :P2");
    case KvSqlFlavour::None: break;
  }
  return {};
}

// An unknown user gives no row and a NULL password gives NULL, so only a row holding true means a
// match.
QString checkPassword(KvSqlFlavour f) {
  switch (f) {
    case KvSqlFlavour::Vdq: return QStringLiteral("SELECT LOWER(pass) = LOWER(:P1) FROM prc WHERE nprc = :P2");
    case KvSqlFlavour::Kavrin:
      return QStringLiteral(
          "SELECT LOWER(haslo) = LOWER(:P1) FROM _kavrin.kavrin_uzytkownicy WHERE uzytkownik_id = :P2");
    case KvSqlFlavour::None: break;
  }
  return {};
}

// EXISTS returns one row in either case, so the value has to be read, not the presence of a row.
// The name is compared with regard to case.
QString terminalCheck() { return QStringLiteral("SELECT EXISTS(SELECT * FROM kavrin.kavrin_terminale WHERE symbol = :P1)"); }

}  // namespace KvSessionSql
