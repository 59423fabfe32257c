/*
 * Supplies two ordered lists of PostgreSQL statements, each entry with a name, sample parameters
 * and, where it returns rows, a row count and sometimes an expected value. One list fits the vdq
 * layout with its prc, ses and role tables, the other the layout that keeps most of its tables in
 * schema _kavrin. Nothing is executed here; each call builds a fresh vector from the constants
 * below, which both lists share. Entries are chained by name: a text such as {id:page insert}
 * stands for the value returned by the earlier entry of that name. Order and names are therefore
 * part of the data, from the fixture rows at the start to the deletes at the end.
 */
#include "SchemaStatements.h"

namespace {

// zlib stream of an empty document and a small definition document.
const char* kBlob = "\\x789c03000000000001";
// Written by the update entries over rows that were inserted with kBlob, so an update really
// changes the stored definition instead of repeating it. Keep the two values different for that
// reason. The doubled backslash in the C++ literal leaves a single one in the string, which gives
// the \x prefix of PostgreSQL's hex input for bytea. After that prefix PostgreSQL accepts hex
// digits in pairs, so an edit must keep their number even.
const char* kBlob2 = "\\x789c4b040000620062";
// Bound as plain text to the guid column of the dataset rows and, through the cast $3::uuid, to
// the bo column of favourites and flags. PostgreSQL's uuid input accepts the surrounding braces,
// so the same spelling serves both uses. The dataset insert, its update and the lookup by guid
// must all bind this one value, otherwise the lookup would not find the row whose id it expects.
const char* kGuid = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
// Goes into obiekt_biznesowy_plain next to the binary form of the dataset. The Polish letters are
// deliberate test data in effect: they send text beyond ASCII through a bound parameter. The bytes
// come straight from this source file, so the file must stay saved in the encoding the connection
// uses; the same holds for the page title and for the expected unique key comment. The name inside
// the XML equals the nazwa bound in the same dataset entries, and a rename should cover both.
const char* kPlainXml = "<Root><Name>KvZamowienia</Name><Description>zażółć</Description></Root>";
// Upper-case MD5 of the password "tajne": the login compares without regard to case.
const char* kPasswordDigest = "777C2DF1AC37E303375D9E84A3B26A29";
// The upper-case spelling matters. The fixture user is stored under it, and the entry "user id at
// connect" compares logn or login exactly, so it has to bind this constant. The entry "user row"
// binds "kv_schema_test" instead and matches only because both sides go through LOWER. In the vdq
// list that entry then expects this constant back, since its first selected column is the login as
// stored, not as typed.
const char* kLogin = "KV_SCHEMA_TEST";

}  // namespace

// Builds the list for the vdq layout. References are not limited to inserts: {id:backend process}
// comes from a plain SELECT and feeds the lock holder queries as S.pid, and {id:attachment add} is
// the result of a function call. The order within the login group counts too. "user row" has to
// match the digest of the fixture password, so it must stay ahead of "password change", which
// overwrites prc.pass; "password check" then compares with the new digest. "role permission
// unknown" looks up a permission that does not exist, so the inner SELECT yields NULL, and the
// expected answer is "f".
std::vector<KvProgramStatement> kvVdqStatements() {
  // The client id that the first entry stores and "client check" must read back. Later entries
  // bind it both as a column value in inserts and as a filter in updates, so an update with
  // another client id would match no row and leave the definition as inserted. Some vdq queries,
  // such as "dataset names", "all pages" and "report list", do not filter by client. Rows already
  // in the database can appear in their results, which is why these entries name no expected
  // value.
  const std::string K = kKvTestClient;
  // The page entries show how tightly the order is bound. "page insert" stores produkcja as false
  // and "page update" sets it to true; only then can "page by name", which asks for true, find the
  // row. One insert and one update also give the expected version 2 and the two history rows, so
  // "page revert", a second update, has to come after both checks. The role's start page row is
  // still present when "page delete" runs. The list also creates a table, so it cannot run again
  // in the same database unless that is rolled back or dropped.
  return {
      // Fixture rows of the site and the client.
      {"fixture client", "INSERT INTO kavrin.kavrin_klienci(kavrin_klient_id, nazwa) VALUES ($1, 'Klient testowy') RETURNING kavrin_klient_id", {K}, 1},
      {"fixture user", "INSERT INTO prc(logn, pass, imie, nazw, inic, email) VALUES ($1, md5('tajne'), 'Jan', 'Kowalski', 'JK', 'jan@example.com') RETURNING nprc", {kLogin}, 1},
      {"fixture role", "INSERT INTO role(nazwa) VALUES ('kv_schema_rola') RETURNING rola_id", {}, 1},
      {"fixture membership", "INSERT INTO pracownicy_role(nprc, rola_id) VALUES ($1, $2)", {"{id:fixture user}", "{id:fixture role}"}},
      {"fixture permission", "INSERT INTO uprawnienia(uprawnienie, opis, typ) VALUES ('kv_schema_strona.show', 'test', 'D') RETURNING uprawnienie_id", {}, 1},
      {"fixture role grant", "INSERT INTO role_uprawnienia(rola_id, uprawnienie_id) VALUES ($1, $2)", {"{id:fixture role}", "{id:fixture permission}"}},
      {"fixture direct permission", "INSERT INTO uprawnienia(uprawnienie) VALUES ('kv_schema_raport.preview') RETURNING uprawnienie_id", {}, 1},
      {"fixture direct grant", "INSERT INTO pracownicy_uprawnienia(nprc, uprawnienie_id) VALUES ($1, $2)", {"{id:fixture user}", "{id:fixture direct permission}"}},
      {"fixture parameters", "INSERT INTO kavrin.kavrin_parametry_indywidualne(parametr, typ, wartosc_domyslna) VALUES ('kv_schema_bool', 'boolean', 'T'), ('kv_schema_tekst', 'string', NULL) RETURNING parametr_id", {}, 2},
      {"fixture parameter value", "INSERT INTO kavrin.kavrin_parametry_indywidualne_wartosci(parametr_id, uzytkownik_id, wartosc) VALUES ($1, $2, 'N')", {"{id:fixture parameters}", "{id:fixture user}"}},
      {"fixture version", "INSERT INTO opc(prog, nazw, wart) VALUES ('KV_SCHEMA_MODUL', 'VERSION', '6.0.21')", {}},
      {"fixture holiday", "INSERT INTO kdw(dzien, opis) VALUES ('2999-12-25', 'Boże Narodzenie')", {}},
      {"fixture window class", "INSERT INTO kavrin.kavrin_definicje_klas_wlasnych_okien(klasa) VALUES ('TKvSchemaTestForm')", {}},
      {"fixture application table", "CREATE TABLE public.kv_schema_zamowienia (zamowienie_id serial PRIMARY KEY, numer text)", {}},
      {"fixture application row", "INSERT INTO public.kv_schema_zamowienia(numer) VALUES ('Z/1') RETURNING zamowienie_id", {}, 1},

      // Login and session.
      {"user id at connect", "SELECT nprc FROM prc WHERE logn = $1 AND aktw AND dozwolone_logowanie_interaktywne", {kLogin}, 1, "{id:fixture user}"},
      {"session row at connect", "INSERT INTO ses(nprc, addr, dtlg, prog, pid, aktw, kavrin_klient_id) VALUES((SELECT nprc FROM prc WHERE logn = $1), inet_client_addr(), now(), $2, pg_backend_pid(), 'T', $3) RETURNING nrss", {kLogin, "Kavrin", K}, 1},
      {"backend process", "SELECT pg_backend_pid()", {}, 1},
      {"client check", "SELECT kavrin_klient_id FROM kavrin.kavrin_klienci WHERE kavrin_klient_id = $1 AND aktywny AND dozwolone_logowanie", {K}, 1, K},
      {"user row", "SELECT P.logn AS login, P.inic, P.nprc AS uzytkownik_id, P.imie, P.nazw AS nazwisko, P.email, P.data_waznosci_hasla FROM prc P WHERE P.aktw = True AND LOWER(P.logn) = LOWER($1) AND LOWER(P.pass) = LOWER($2)", {"kv_schema_test", kPasswordDigest}, 1, kLogin},
      {"login session row", "INSERT INTO ses(nprc, addr, dtlg, prog, pid, aktw, kavrin_klient_id) VALUES($1, inet_client_addr(), now(), $2, pg_backend_pid(), 'T', $3) RETURNING nrss", {"{id:fixture user}", "kavrin", K}, 1},
      {"session row after reconnect", "INSERT INTO ses(nprc, addr, dtlg, prog, pid, aktw, kavrin_klient_id) VALUES($1, inet_client_addr(), now(), $2, pg_backend_pid(), 'T', $3) RETURNING nrss", {"{id:fixture user}", "Kavrin", K}, 1},
      {"personal parameters", "SELECT *, COALESCE(wartosc, wartosc_domyslna) AS wartosc2 FROM (kavrin.kavrin_parametry_indywidualne \"PI\" LEFT OUTER JOIN kavrin.kavrin_parametry_indywidualne_wartosci \"PIW\" ON \"PI\".parametr_id = \"PIW\".parametr_id AND \"PIW\".uzytkownik_id = $1) \"T2\" WHERE parametr LIKE 'kv\\_schema\\_%' ORDER BY parametr", {"{id:fixture user}"}, 2},
      {"permissions", "SELECT DISTINCT uprawnienie FROM v_uprawnienia WHERE pracownik_id = $1", {"{id:fixture user}"}, 2},
      {"role permission", "SELECT DISTINCT get_role_permission(rola_id, ( SELECT uprawnienie_id FROM uprawnienia WHERE uprawnienie = $1 )) AS result FROM pracownicy_role WHERE nprc = $2", {"kv_schema_strona.show", "{id:fixture user}"}, 1, "t"},
      {"role permission unknown", "SELECT DISTINCT get_role_permission(rola_id, ( SELECT uprawnienie_id FROM uprawnienia WHERE uprawnienie = $1 )) AS result FROM pracownicy_role WHERE nprc = $2", {"kv_schema_brak", "{id:fixture user}"}, 1, "f"},
      {"version", "SELECT wart AS wersja FROM opc WHERE nazw = 'VERSION' AND prog = $1", {"KV_SCHEMA_MODUL"}, 1, "6.0.21"},
      {"password change", "UPDATE prc SET pass = $1 WHERE nprc = $2", {"88c3987377996331a4623f5e95aa788f", "{id:fixture user}"}},
      {"password check", "SELECT pass = $1 FROM prc WHERE nprc = $2", {"88c3987377996331a4623f5e95aa788f", "{id:fixture user}"}, 1, "t"},
      {"terminal check", "SELECT EXISTS(SELECT * FROM kavrin.kavrin_terminale WHERE symbol = $1)", {"KV-SCHEMA-PC"}, 1, "f"},
      {"lock holder name", "SELECT aprc FROM pg_stat_activity P, v_prc VP, ses S WHERE S.pid = $1::integer AND S.nprc = VP.nprc AND P.pid = S.pid AND S.aktw = $2", {"{id:backend process}", "T"}, 1, "Jan Kowalski"},
      {"lock holder name, typed mark", "SELECT aprc FROM pg_stat_activity P, v_prc VP, ses S WHERE S.pid = $1::integer AND S.nprc = VP.nprc AND P.pid = S.pid AND S.aktw = $2::text", {"{id:backend process}", "T"}, 1, "Jan Kowalski"},
      {"lock holder address", "SELECT host(client_addr) FROM pg_stat_activity P WHERE P.pid = $1::integer", {"{id:backend process}"}, 1},

      // Definition rows.
      {"dataset insert", "INSERT INTO kavrin.kavrin_obiekty_biznesowe(guid, obiekt_biznesowy, sesja_id, aktywny, nazwa, kavrin_klient_id, obiekt_biznesowy_plain) VALUES ($1, $2, $3, True, $4, $5, $6) RETURNING obiekt_biznesowy_id", {kGuid, kBlob, "{id:login session row}", "KvZamowienia", K, kPlainXml}, 1},
      {"dataset update", "UPDATE kavrin.kavrin_obiekty_biznesowe SET guid = $1, obiekt_biznesowy = $2, sesja_id = $3, nazwa = $4, obiekt_biznesowy_plain = $5 WHERE obiekt_biznesowy_id = $6 AND kavrin_klient_id = $7", {kGuid, kBlob2, "{id:login session row}", "KvZamowienia", kPlainXml, "{id:dataset insert}", K}},
      {"dataset by name", "SELECT * FROM kavrin.kavrin_obiekty_biznesowe WHERE nazwa = $1 AND kavrin_klient_id = $2", {"KvZamowienia", K}, 1, "{id:dataset insert}"},
      {"dataset by guid", "SELECT * FROM kavrin.kavrin_obiekty_biznesowe WHERE guid = $1 AND kavrin_klient_id = $2", {kGuid, K}, 1, "{id:dataset insert}"},
      {"dataset names", "SELECT DISTINCT nazwa FROM kavrin.kavrin_obiekty_biznesowe WHERE aktywny", {}, 1},
      {"datasets of client", "SELECT * FROM kavrin.kavrin_obiekty_biznesowe WHERE kavrin_klient_id = $1", {K}, 1},
      {"lookup insert", "INSERT INTO kavrin.kavrin_lookupy(lookup, sesja_id, aktywny, nazwa, kavrin_klient_id) VALUES ($1, $2, True, $3, $4) RETURNING lookup_id", {kBlob, "{id:login session row}", "KvKlienci", K}, 1},
      {"lookup update", "UPDATE kavrin.kavrin_lookupy SET lookup = $1, sesja_id = $2, nazwa = $3 WHERE lookup_id = $4 AND kavrin_klient_id = $5", {kBlob2, "{id:login session row}", "KvKlienci", "{id:lookup insert}", K}},
      {"lookup by name", "SELECT * FROM kavrin.kavrin_lookupy WHERE nazwa = $1 AND kavrin_klient_id = $2", {"KvKlienci", K}, 1, "{id:lookup insert}"},
      {"lookups of client", "SELECT * FROM kavrin.kavrin_lookupy WHERE kavrin_klient_id = $1", {K}, 1},
      {"column insert", "INSERT INTO kavrin.kavrin_definicje_kolumn(kolumna, sesja_id, aktywny, nazwa, kavrin_klient_id) VALUES ($1, $2, True, $3, $4) RETURNING kolumna_id", {kBlob, "{id:login session row}", "numer", K}, 1},
      {"column update", "UPDATE kavrin.kavrin_definicje_kolumn SET kolumna = $1, sesja_id = $2, nazwa = $3 WHERE kolumna_id = $4 AND kavrin_klient_id = $5", {kBlob2, "{id:login session row}", "numer", "{id:column insert}", K}},
      {"column by name", "SELECT * FROM kavrin.kavrin_definicje_kolumn WHERE nazwa = $1 AND kavrin_klient_id = $2", {"numer", K}, 1, "{id:column insert}"},
      {"columns of client", "SELECT * FROM kavrin.kavrin_definicje_kolumn WHERE kavrin_klient_id = $1", {K}, 1},
      {"variable insert", "INSERT INTO kavrin.kavrin_zmienne(zmienna, sesja_id, aktywny, nazwa, kavrin_klient_id) VALUES ($1, $2, True, $3, $4) RETURNING zmienna_id", {kBlob, "{id:login session row}", "KvRok", K}, 1},
      {"variable update", "UPDATE kavrin.kavrin_zmienne SET zmienna = $1, sesja_id = $2, nazwa = $3 WHERE zmienna_id = $4 AND kavrin_klient_id = $5", {kBlob2, "{id:login session row}", "KvRok", "{id:variable insert}", K}},
      {"variable by name", "SELECT * FROM kavrin.kavrin_zmienne WHERE nazwa = $1 AND kavrin_klient_id = $2", {"KvRok", K}, 1, "{id:variable insert}"},
      {"variables of client", "SELECT * FROM kavrin.kavrin_zmienne WHERE kavrin_klient_id = $1", {K}, 1},
      {"window classes", "SELECT * FROM kavrin.kavrin_definicje_klas_wlasnych_okien", {}, 1},
      {"schema save", "INSERT INTO schemat (sesja_id, gui, dd, schm, styles, global_script, history, kavrin_klient_id) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)", {"{id:login session row}", kBlob, kBlob, kBlob, kBlob, kBlob, "pierwsza wersja", K}},
      {"schema save again", "INSERT INTO schemat (sesja_id, gui, dd, schm, styles, global_script, history, kavrin_klient_id) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)", {"{id:login session row}", std::nullopt, kBlob, kBlob, kBlob, kBlob, "druga wersja", K}},
      {"schema load", "SELECT schemat_id, history AS historia, global_script AS skrypt, styles AS style, gui, kavrin_klient_id FROM schemat WHERE kavrin_klient_id = $1 ORDER BY schemat_id DESC LIMIT 1", {K}, 1},
      {"newest schema row", "SELECT history FROM schemat WHERE schemat_id = (SELECT max(schemat_id) FROM schemat WHERE kavrin_klient_id = $1)", {K}, 1, "druga wersja"},
      {"report set save", "INSERT INTO raport (sesja_id, rap, kavrin_klient_id) VALUES ($1, $2, $3)", {"{id:login session row}", kBlob, K}},

      // Pages and start pages.
      {"page insert", "INSERT INTO kavrin.kavrin_strony(strona_opis, strona, sesja_id, aktywny, produkcja, nazwa, klasa, kavrin_klient_id) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) RETURNING strona_id", {"Zamówienia", kBlob, "{id:login session row}", "true", "false", "KvStronaZamowien", "TKvUIPage", K}, 1},
      {"page update", "UPDATE kavrin.kavrin_strony SET strona_opis = $1, strona = $2, sesja_id = $3, aktywny = $4, produkcja = $5, nazwa = $6, klasa = $7 WHERE strona_id = $8 AND kavrin_klient_id = $9", {"Zamówienia", kBlob2, "{id:login session row}", "true", "true", "KvStronaZamowien", "TKvUIPage", "{id:page insert}", K}},
      {"page by name", "SELECT * FROM kavrin.kavrin_strony WHERE nazwa = $1 AND produkcja = $2 AND aktywny = $3 AND kavrin_klient_id = $4", {"KvStronaZamowien", "true", "true", K}, 1, "{id:page insert}"},
      {"page version", "SELECT wersja FROM kavrin.kavrin_strony WHERE strona_id = $1", {"{id:page insert}"}, 1, "2"},
      {"all pages", "SELECT nazwa, aktywny, produkcja FROM kavrin.kavrin_strony WHERE aktywny and produkcja", {}, 1},
      {"page names", "SELECT DISTINCT nazwa FROM kavrin.kavrin_strony WHERE aktywny and produkcja", {}, 1},
      {"fixture role start page", "INSERT INTO kavrin.kavrin_role_strony_woc(rola_id, strona_id, auto) VALUES ($1, $2, true)", {"{id:fixture role}", "{id:page insert}"}},
      {"role start pages", "SELECT DISTINCT \"TS\".strona_id, \"TS\".nazwa FROM kavrin.kavrin_role_strony_woc \"W\" LEFT JOIN kavrin.kavrin_strony \"TS\" ON \"W\".strona_id = \"TS\".strona_id LEFT JOIN role \"R\" ON \"W\".rola_id = \"R\".rola_id WHERE \"W\".auto AND \"TS\".aktywny AND get_role_membership(\"R\".rola_id, $1)", {"{id:fixture user}"}, 1, "{id:page insert}"},
      {"not a role start page", "SELECT NOT EXISTS(SELECT * FROM kavrin.kavrin_role_strony_woc \"W\" LEFT JOIN kavrin.kavrin_strony \"TS\" ON \"W\".strona_id = \"TS\".strona_id LEFT JOIN role \"R\" ON \"W\".rola_id = \"R\".rola_id  WHERE \"W\".auto AND \"TS\".aktywny AND get_role_membership(\"R\".rola_id, $1) AND \"TS\".strona_id = $2)", {"{id:fixture user}", "{id:page insert}"}, 1, "f"},
      {"start page add", "INSERT INTO kavrin.kavrin_strony_uzytkownicy(strona_id, uzytkownik_id, auto, kavrin_klient_id) VALUES($1, $2, true, $3)", {"{id:page insert}", "{id:fixture user}", K}},
      {"start page check", "SELECT EXISTS(SELECT * FROM kavrin.kavrin_strony_uzytkownicy WHERE strona_id = $1 AND uzytkownik_id = $2)", {"{id:page insert}", "{id:fixture user}"}, 1, "t"},
      {"user start pages", "SELECT DISTINCT \"TS\".* FROM kavrin.kavrin_strony_uzytkownicy \"SU\" LEFT JOIN kavrin.kavrin_strony \"TS\" ON \"SU\".strona_id = \"TS\".strona_id WHERE \"SU\".auto AND \"TS\".aktywny AND \"SU\".uzytkownik_id = $1", {"{id:fixture user}"}, 1, "{id:page insert}"},
      {"start page remove", "DELETE FROM kavrin.kavrin_strony_uzytkownicy WHERE strona_id = $1 AND uzytkownik_id = $2", {"{id:page insert}", "{id:fixture user}"}},
      {"page history", "select * from cienie.kavrin_kavrin_strony_c where strona_id = $1 order by data_utworzenia desc", {"{id:page insert}"}, 2},
      {"page revert", "UPDATE kavrin.kavrin_strony SET strona = $1 WHERE strona_id = $2", {kBlob, "{id:page insert}"}},

      // Reports.
      {"report insert", "INSERT INTO kavrin.kavrin_raporty(raport_opis, raport, sesja_id, aktywny, produkcja, nazwa, kavrin_klient_id) VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING raport_id", {"Zestawienie", kBlob, "{id:login session row}", "true", "true", "KvZestawienie", K}, 1},
      {"report update", "UPDATE kavrin.kavrin_raporty SET raport_opis = $1, raport = $2, sesja_id = $3, aktywny = $4, produkcja = $5, nazwa = $6 WHERE raport_id = $7 AND kavrin_klient_id = $8", {"Zestawienie", kBlob2, "{id:login session row}", "true", "true", "KvZestawienie", "{id:report insert}", K}},
      {"report by name", "SELECT * FROM kavrin.kavrin_raporty WHERE LOWER(nazwa) = $1 AND produkcja = $2 AND aktywny = $3 AND kavrin_klient_id = $4", {"kvzestawienie", "true", "true", K}, 1, "{id:report insert}"},
      {"report version", "SELECT wersja FROM kavrin.kavrin_raporty WHERE raport_id = $1", {"{id:report insert}"}, 1, "2"},
      {"report list", "SELECT nazwa, aktywny, produkcja FROM kavrin.kavrin_raporty", {}, 1},

      // Favourites and flags.
      {"favourite check", "SELECT EXISTS(SELECT * FROM kavrin.ulubione WHERE recoid = $1::oid AND pracownik_id = $2)", {"16401", "{id:fixture user}"}, 1, "f"},
      {"favourite add", "INSERT INTO kavrin.ulubione(recoid, pracownik_id, bo) VALUES($1::oid, $2, $3::uuid)", {"16401", "{id:fixture user}", kGuid}},
      {"favourite check again", "SELECT EXISTS(SELECT * FROM kavrin.ulubione WHERE recoid = $1::oid AND pracownik_id = $2)", {"16401", "{id:fixture user}"}, 1, "t"},
      {"favourite remove", "DELETE FROM kavrin.ulubione WHERE recoid = $1::oid AND pracownik_id = $2", {"16401", "{id:fixture user}"}},
      {"flag add", "INSERT INTO kavrin.flagi(recoid, pracownik_id, bo) VALUES($1::oid, $2, $3::uuid)", {"16401", "{id:fixture user}", kGuid}},
      {"flag check", "SELECT EXISTS(SELECT * FROM kavrin.flagi WHERE recoid = $1::oid AND pracownik_id = $2)", {"16401", "{id:fixture user}"}, 1, "t"},
      {"flag remove", "DELETE FROM kavrin.flagi WHERE recoid = $1::oid AND pracownik_id = $2", {"16401", "{id:fixture user}"}},

      // Designer database tools.
      {"standard permission", "INSERT INTO uprawnienia(uprawnienie, opis, typ) VALUES($1, $2, $3)", {"kvzamowienia.insert", "public.kv_schema_zamowienia", "D"}},
      {"audit trigger", "CREATE TRIGGER a010_kavrin_cienie_iud AFTER INSERT OR DELETE OR UPDATE ON public.kv_schema_zamowienia FOR EACH ROW EXECUTE PROCEDURE kavrin.kavrin_cienie()", {}},
      {"audited change", "UPDATE public.kv_schema_zamowienia SET numer = 'Z/2'", {}},
      {"audit history", "SELECT numer FROM cienie.public_kv_schema_zamowienia_c ORDER BY data_utworzenia DESC", {}, 1, "Z/2"},
      {"attachments table", "SELECT kavrin.kavrin_pliki_nowa_tabela($1)", {"public.kv_schema_zamowienia"}, 1, "public.kv_schema_zamowienia_zalaczniki"},
      {"attachment add", "SELECT kavrin.kavrin_dodaj_plik($1, $2, 'public.kv_schema_zamowienia_zalaczniki', $3, $4, $5)", {"umowa.PDF", "{id:fixture application row}", "\\x255044462d", std::nullopt, std::nullopt}, 1},
      {"attachments of record", "SELECT \"Z\".*, \"TP\".*, \"VP\".aprc AS wlasciciel FROM public.kv_schema_zamowienia_zalaczniki \"Z\" NATURAL JOIN kavrin.kavrin_pliki \"TP\" LEFT JOIN v_prc \"VP\" ON wlasciciel_id = \"VP\".nprc WHERE id = $1", {"{id:fixture application row}"}, 1, "{id:attachment add}"},

      // Comments shown with unique-key violations.
      {"unique key comment", "SELECT obj_description((SELECT oid FROM pg_class WHERE relname = $1), $2)", {"kavrin_lookupy_nazwa_uq", "pg_class"}, 1, "Aktywny lookup o tej nazwie już istnieje dla klienta"},

      {"page delete", "DELETE FROM kavrin.kavrin_strony WHERE strona_id = $1", {"{id:page insert}"}},
      {"report delete", "DELETE FROM kavrin.kavrin_raporty WHERE raport_id = $1", {"{id:report insert}"}},
  };
}

// Builds the list for the layout with schema _kavrin. It follows the same course as the vdq list,
// but one session row serves all the definition entries, and favourites, flags, terminals and the
// attachment functions are still addressed in schema kavrin. Two entries end in 0, no value and
// true, which marks a statement that is expected to fail. In PostgreSQL an error inside a
// transaction block makes later statements fail until a rollback, so a failing entry needs its own
// savepoint if the list runs in one transaction; otherwise the fixture rows and ids that later
// entries rely on are lost.
std::vector<KvProgramStatement> kvKavrinStatements() {
  // Used as in the other list, with two differences to keep in mind when copying entries across.
  // The version row is keyed by this client id instead of by a program name, so the fixture and
  // the "version" query must bind the same K. The queries for dataset names and page names filter
  // by client here, so other clients' rows stay out and the entries can name the exact text they
  // expect, "KvZamowienia" and "KvStronaZamowien".
  const std::string K = kKvTestClient;
  const std::string userRow =
      "SELECT uzytkownik_id, inic, login, imie, nazwisko, email, data_waznosci_hasla FROM _kavrin.kavrin_uzytkownicy "
      "WHERE aktywny AND ((LOWER(login) = LOWER($1) AND LOWER(haslo) = LOWER($2)) "
      "OR ($3 <> '' AND LOWER(COALESCE(uzytkownik_systemowy, 'none')) = $3))";
  const std::string userAtConnect =
      "SELECT uzytkownik_id FROM _kavrin.kavrin_uzytkownicy WHERE aktywny AND dozwolone_logowanie_interaktywne "
      "AND (login = $1 OR ($2 <> '' AND LOWER(COALESCE(uzytkownik_systemowy, 'none')) = $2))";
  // Only the user id and the client id are bound; the address, time, process id and application
  // name are taken from the server's view of the current connection. The inner SELECT is
  // restricted to the connection's own pid, so it gives a single value, as a scalar subquery must.
  // sesja_id stands first in RETURNING, ahead of pid, and the definition entries bind {id:session
  // row at connect} as their sesja_id. Swapping the two columns would put the process id where the
  // session id belongs. The adjacent literals are joined as they are, so the space at the end of
  // each piece is needed.
  const std::string sessionRow =
      "INSERT INTO _kavrin.kavrin_sesje(uzytkownik_id, adres_ip, data_logowania, aplikacja, pid, kavrin_klient_id) "
      "VALUES($1, inet_client_addr(), now(), (SELECT application_name FROM pg_stat_activity WHERE pid = "
      "pg_backend_pid()), pg_backend_pid(), $2) RETURNING sesja_id, pid";
  // The counts follow from the fixtures. "permissions" gives 2: one permission reaches the user
  // through the role, the other directly. "personal parameters" also gives 2 although only one
  // value row exists, because the outer join keeps the parameter without a value; the escaped
  // underscores in its LIKE pattern match literally. "schema save" runs twice, the second time
  // with a NULL gui, and the newest row must then read "druga wersja". The first "attachment add"
  // passes a fixed digest and must fail; the next computes md5 from the same $3, so four
  // parameters suffice. The audit trigger is created after row Z/1 exists, so it fires first for
  // the change to Z/2.
  return {
      {"fixture client", "INSERT INTO _kavrin.kavrin_klienci(kavrin_klient_id, nazwa) VALUES ($1, 'Klient testowy') RETURNING kavrin_klient_id", {K}, 1},
      {"fixture user", "INSERT INTO _kavrin.kavrin_uzytkownicy(login, haslo, uzytkownik_systemowy, imie, nazwisko, inic, email) VALUES ($1, md5('tajne'), 'jan@firma.pl', 'Jan', 'Kowalski', 'JK', 'jan@example.com') RETURNING uzytkownik_id", {kLogin}, 1},
      {"fixture role", "INSERT INTO _kavrin.kavrin_role_uzytkownikow(nazwa) VALUES ('kv_schema_rola') RETURNING rola_id", {}, 1},
      {"fixture membership", "INSERT INTO _kavrin.kavrin_uzytkownicy_role(uzytkownik_id, rola_id) VALUES ($1, $2)", {"{id:fixture user}", "{id:fixture role}"}},
      {"fixture permission", "INSERT INTO _kavrin.kavrin_uprawnienia(uprawnienie, opis, typ) VALUES ('kv_schema_strona.show', 'test', 'D') RETURNING uprawnienie_id", {}, 1},
      {"fixture role grant", "INSERT INTO _kavrin.kavrin_role_uprawnienia(rola_id, uprawnienie_id) VALUES ($1, $2)", {"{id:fixture role}", "{id:fixture permission}"}},
      {"fixture direct permission", "INSERT INTO _kavrin.kavrin_uprawnienia(uprawnienie) VALUES ('kv_schema_raport.preview') RETURNING uprawnienie_id", {}, 1},
      {"fixture direct grant", "INSERT INTO _kavrin.kavrin_uzytkownicy_uprawnienia(uzytkownik_id, uprawnienie_id) VALUES ($1, $2)", {"{id:fixture user}", "{id:fixture direct permission}"}},
      {"fixture parameters", "INSERT INTO _kavrin.kavrin_parametry_indywidualne(parametr, typ, wartosc_domyslna) VALUES ('kv_schema_bool', 'boolean', 'T'), ('kv_schema_tekst', 'string', NULL) RETURNING parametr_id", {}, 2},
      {"fixture parameter value", "INSERT INTO _kavrin.kavrin_parametry_indywidualne_wartosci(parametr_id, uzytkownik_id, wartosc) VALUES ($1, $2, 'N')", {"{id:fixture parameters}", "{id:fixture user}"}},
      {"fixture version", "INSERT INTO _kavrin.kavrin_wersja(kavrin_klient_id, wersja) VALUES ($1, '6.0.21')", {K}},
      {"fixture holiday", "INSERT INTO kdw(dzien, opis) VALUES ('2999-12-25', 'Boże Narodzenie')", {}},
      {"fixture window class", "INSERT INTO _kavrin.kavrin_definicje_klas_wlasnych_okien(klasa) VALUES ('TKvSchemaTestForm')", {}},
      {"fixture application table", "CREATE TABLE public.kv_schema_zamowienia (zamowienie_id serial PRIMARY KEY, numer text)", {}},
      {"fixture application row", "INSERT INTO public.kv_schema_zamowienia(numer) VALUES ('Z/1') RETURNING zamowienie_id", {}, 1},

      // Login and session.
      {"user id at connect", userAtConnect, {kLogin, ""}, 1, "{id:fixture user}"},
      {"user id at connect by account", userAtConnect, {"", "jan@firma.pl"}, 1, "{id:fixture user}"},
      {"session row at connect", sessionRow, {"{id:fixture user}", K}, 1},
      {"client check", "SELECT kavrin_klient_id FROM _kavrin.kavrin_klienci WHERE kavrin_klient_id = $1 AND aktywny AND dozwolone_logowanie_interaktywne", {K}, 1, K},
      {"user row", userRow, {"kv_schema_test", kPasswordDigest, ""}, 1, "{id:fixture user}"},
      {"user row by account", userRow, {"", "", "jan@firma.pl"}, 1, "{id:fixture user}"},
      {"personal parameters", "SELECT *, COALESCE(wartosc, wartosc_domyslna) AS wartosc2 FROM (_kavrin.kavrin_parametry_indywidualne \"PI\" LEFT OUTER JOIN _kavrin.kavrin_parametry_indywidualne_wartosci \"PIW\" ON \"PI\".parametr_id = \"PIW\".parametr_id AND \"PIW\".uzytkownik_id = $1) \"T2\" WHERE parametr LIKE 'kv\\_schema\\_%' ORDER BY parametr", {"{id:fixture user}"}, 2},
      {"permissions", "SELECT DISTINCT uprawnienie AS uprawnienie FROM _kavrin.kavrin_v_uprawnienia WHERE uzytkownik_id = $1", {"{id:fixture user}"}, 2},
      {"version", "SELECT wersja FROM _kavrin.kavrin_wersja WHERE kavrin_klient_id = $1", {K}, 1, "6.0.21"},
      {"terminal check", "SELECT EXISTS(SELECT * FROM kavrin.kavrin_terminale WHERE symbol = $1)", {"KV-SCHEMA-PC"}, 1, "f"},
      {"holidays", "SELECT * FROM kdw", {}, 1},

      // Definition rows.
      {"dataset insert", "INSERT INTO _kavrin.kavrin_obiekty_biznesowe(guid, obiekt_biznesowy, sesja_id, aktywny, nazwa, kavrin_klient_id, obiekt_biznesowy_plain) VALUES ($1, $2, $3, True, $4, $5, $6) RETURNING obiekt_biznesowy_id", {kGuid, kBlob, "{id:session row at connect}", "KvZamowienia", K, kPlainXml}, 1},
      {"dataset update", "UPDATE _kavrin.kavrin_obiekty_biznesowe SET guid = $1, obiekt_biznesowy = $2, sesja_id = $3, nazwa = $4, obiekt_biznesowy_plain = $5 WHERE obiekt_biznesowy_id = $6 AND kavrin_klient_id = $7", {kGuid, kBlob2, "{id:session row at connect}", "KvZamowienia", kPlainXml, "{id:dataset insert}", K}},
      {"dataset by name", "SELECT * FROM _kavrin.kavrin_obiekty_biznesowe WHERE nazwa = $1 AND kavrin_klient_id = $2", {"KvZamowienia", K}, 1, "{id:dataset insert}"},
      {"dataset by guid", "SELECT * FROM _kavrin.kavrin_obiekty_biznesowe WHERE guid = $1 AND kavrin_klient_id = $2", {kGuid, K}, 1, "{id:dataset insert}"},
      {"dataset by id", "SELECT * FROM _kavrin.kavrin_obiekty_biznesowe WHERE obiekt_biznesowy_id = $1 AND kavrin_klient_id = $2", {"{id:dataset insert}", K}, 1, "{id:dataset insert}"},
      {"dataset names", "SELECT DISTINCT nazwa FROM _kavrin.kavrin_obiekty_biznesowe WHERE kavrin_klient_id = $1", {K}, 1, "KvZamowienia"},
      {"datasets of client", "SELECT * FROM _kavrin.kavrin_obiekty_biznesowe WHERE kavrin_klient_id = $1", {K}, 1},
      {"lookup insert", "INSERT INTO _kavrin.kavrin_lookupy(lookup, sesja_id, aktywny, nazwa, kavrin_klient_id) VALUES ($1, $2, True, $3, $4) RETURNING lookup_id", {kBlob, "{id:session row at connect}", "KvKlienci", K}, 1},
      {"lookup update", "UPDATE _kavrin.kavrin_lookupy SET lookup = $1, sesja_id = $2, nazwa = $3 WHERE lookup_id = $4 AND kavrin_klient_id = $5", {kBlob2, "{id:session row at connect}", "KvKlienci", "{id:lookup insert}", K}},
      {"lookup by name", "SELECT * FROM _kavrin.kavrin_lookupy WHERE nazwa = $1 AND kavrin_klient_id = $2", {"KvKlienci", K}, 1, "{id:lookup insert}"},
      {"lookups of client", "SELECT * FROM _kavrin.kavrin_lookupy WHERE kavrin_klient_id = $1", {K}, 1},
      {"column insert", "INSERT INTO _kavrin.kavrin_definicje_kolumn(kolumna, sesja_id, aktywny, nazwa, kavrin_klient_id) VALUES ($1, $2, True, $3, $4) RETURNING kolumna_id", {kBlob, "{id:session row at connect}", "numer", K}, 1},
      {"column update", "UPDATE _kavrin.kavrin_definicje_kolumn SET kolumna = $1, sesja_id = $2, nazwa = $3 WHERE kolumna_id = $4 AND kavrin_klient_id = $5", {kBlob2, "{id:session row at connect}", "numer", "{id:column insert}", K}},
      {"column by name", "SELECT * FROM _kavrin.kavrin_definicje_kolumn WHERE nazwa = $1 AND kavrin_klient_id = $2", {"numer", K}, 1, "{id:column insert}"},
      {"columns of client", "SELECT * FROM _kavrin.kavrin_definicje_kolumn WHERE kavrin_klient_id = $1", {K}, 1},
      {"variable insert", "INSERT INTO _kavrin.kavrin_zmienne(zmienna, sesja_id, aktywny, nazwa, kavrin_klient_id) VALUES ($1, $2, True, $3, $4) RETURNING zmienna_id", {kBlob, "{id:session row at connect}", "KvRok", K}, 1},
      {"variable update", "UPDATE _kavrin.kavrin_zmienne SET zmienna = $1, sesja_id = $2, nazwa = $3 WHERE zmienna_id = $4 AND kavrin_klient_id = $5", {kBlob2, "{id:session row at connect}", "KvRok", "{id:variable insert}", K}},
      {"variable by name", "SELECT * FROM _kavrin.kavrin_zmienne WHERE nazwa = $1 AND kavrin_klient_id = $2", {"KvRok", K}, 1, "{id:variable insert}"},
      {"variables of client", "SELECT * FROM _kavrin.kavrin_zmienne WHERE kavrin_klient_id = $1", {K}, 1},
      {"window classes", "SELECT * FROM _kavrin.kavrin_definicje_klas_wlasnych_okien", {}, 1},
      {"schema save", "INSERT INTO _kavrin.kavrin_schemat (sesja_id, gui, slownik, schemat, style, skrypt, historia, kavrin_klient_id) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)", {"{id:session row at connect}", kBlob, kBlob, kBlob, kBlob, kBlob, "pierwsza wersja", K}},
      {"schema save again", "INSERT INTO _kavrin.kavrin_schemat (sesja_id, gui, slownik, schemat, style, skrypt, historia, kavrin_klient_id) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)", {"{id:session row at connect}", std::nullopt, kBlob, kBlob, kBlob, kBlob, "druga wersja", K}},
      {"schema load", "SELECT schemat_id, historia, skrypt, style, gui, kavrin_klient_id FROM _kavrin.kavrin_schemat WHERE kavrin_klient_id = $1 ORDER BY schemat_id DESC LIMIT 1", {K}, 1},
      {"newest schema row", "SELECT historia FROM _kavrin.kavrin_schemat WHERE schemat_id = (SELECT max(schemat_id) FROM _kavrin.kavrin_schemat WHERE kavrin_klient_id = $1)", {K}, 1, "druga wersja"},
      {"report set save", "INSERT INTO raport (sesja_id, rap, kavrin_klient_id) VALUES ($1, $2, $3)", {"{id:session row at connect}", kBlob, K}},

      // Pages and start pages.
      {"page insert", "INSERT INTO _kavrin.kavrin_strony(strona_opis, strona, sesja_id, aktywny, nazwa, klasa, kavrin_klient_id) VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING strona_id", {"Zamówienia", kBlob, "{id:session row at connect}", "true", "KvStronaZamowien", "TKvUIPage", K}, 1},
      {"page update", "UPDATE _kavrin.kavrin_strony SET strona_opis = $1, strona = $2, sesja_id = $3, aktywny = $4, nazwa = $5, klasa = $6 WHERE strona_id = $7 AND kavrin_klient_id = $8", {"Zamówienia", kBlob2, "{id:session row at connect}", "true", "KvStronaZamowien", "TKvUIPage", "{id:page insert}", K}},
      {"page by name", "SELECT * FROM _kavrin.kavrin_strony WHERE nazwa = $1 AND aktywny = $2 AND kavrin_klient_id = $3", {"KvStronaZamowien", "true", K}, 1, "{id:page insert}"},
      {"page version", "SELECT wersja FROM _kavrin.kavrin_strony WHERE strona_id = $1", {"{id:page insert}"}, 1, "2"},
      {"all pages", "SELECT nazwa, aktywny FROM _kavrin.kavrin_strony WHERE kavrin_klient_id = $1", {K}, 1},
      {"page names", "SELECT DISTINCT nazwa FROM _kavrin.kavrin_strony WHERE kavrin_klient_id = $1", {K}, 1, "KvStronaZamowien"},
      {"fixture role start page", "INSERT INTO _kavrin.kavrin_role_uzytkownikow_strony(rola_id, strona_id, auto) VALUES ($1, $2, true)", {"{id:fixture role}", "{id:page insert}"}},
      {"role start pages", "SELECT DISTINCT \"TS\".strona_id, \"TS\".nazwa FROM _kavrin.kavrin_role_uzytkownikow_strony \"W\" LEFT JOIN _kavrin.kavrin_strony \"TS\" ON \"W\".strona_id = \"TS\".strona_id LEFT JOIN _kavrin.kavrin_role_uzytkownikow \"R\" ON \"W\".rola_id = \"R\".rola_id WHERE \"W\".auto AND \"TS\".aktywny AND _kavrin.czy_uzytkownik_rola(\"R\".rola_id, $1)", {"{id:fixture user}"}, 1, "{id:page insert}"},
      {"not a role start page", "SELECT NOT EXISTS(SELECT * FROM _kavrin.kavrin_role_uzytkownikow_strony \"W\" LEFT JOIN _kavrin.kavrin_strony \"TS\" ON \"W\".strona_id = \"TS\".strona_id LEFT JOIN _kavrin.kavrin_role_uzytkownikow \"R\" ON \"W\".rola_id = \"R\".rola_id  WHERE \"W\".auto AND \"TS\".aktywny AND _kavrin.czy_uzytkownik_rola(\"R\".rola_id, $1) AND \"TS\".strona_id = $2)", {"{id:fixture user}", "{id:page insert}"}, 1, "f"},
      {"start page add", "INSERT INTO _kavrin.kavrin_strony_uzytkownicy(strona_id, uzytkownik_id, auto, kavrin_klient_id) VALUES($1, $2, true, $3)", {"{id:page insert}", "{id:fixture user}", K}},
      {"start page check", "SELECT EXISTS(SELECT * FROM _kavrin.kavrin_strony_uzytkownicy WHERE strona_id = $1 AND uzytkownik_id = $2)", {"{id:page insert}", "{id:fixture user}"}, 1, "t"},
      {"user start pages", "SELECT DISTINCT \"TS\".* FROM _kavrin.kavrin_strony_uzytkownicy \"SU\" LEFT JOIN _kavrin.kavrin_strony \"TS\" ON \"SU\".strona_id = \"TS\".strona_id WHERE \"SU\".auto AND \"TS\".aktywny AND \"SU\".uzytkownik_id = $1", {"{id:fixture user}"}, 1, "{id:page insert}"},
      {"start page remove", "DELETE FROM _kavrin.kavrin_strony_uzytkownicy WHERE strona_id = $1 AND uzytkownik_id = $2", {"{id:page insert}", "{id:fixture user}"}},
      {"page history", "select * from _kavrin_cienie._kavrin_kavrin_strony_c_v2 where strona_id = $1 order by data_utworzenia desc", {"{id:page insert}"}, 2},

      // Reports.
      {"report insert", "INSERT INTO _kavrin.kavrin_raporty(raport_opis, raport, sesja_id, aktywny, produkcja, nazwa, kavrin_klient_id) VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING raport_id", {"Zestawienie", kBlob, "{id:session row at connect}", "true", "true", "KvZestawienie", K}, 1},
      {"report update", "UPDATE _kavrin.kavrin_raporty SET raport_opis = $1, raport = $2, sesja_id = $3, aktywny = $4, produkcja = $5, nazwa = $6 WHERE raport_id = $7 AND kavrin_klient_id = $8", {"Zestawienie", kBlob2, "{id:session row at connect}", "true", "true", "KvZestawienie", "{id:report insert}", K}},
      {"report by name", "SELECT * FROM _kavrin.kavrin_raporty WHERE LOWER(nazwa) = $1 AND produkcja = $2 AND aktywny = $3 AND kavrin_klient_id = $4", {"kvzestawienie", "true", "true", K}, 1, "{id:report insert}"},
      {"report version", "SELECT wersja FROM _kavrin.kavrin_raporty WHERE raport_id = $1", {"{id:report insert}"}, 1, "2"},
      {"report list", "SELECT nazwa, aktywny, produkcja FROM _kavrin.kavrin_raporty", {}, 1},

      // Favourites and flags (schema kavrin in both flavours).
      {"favourite add", "INSERT INTO kavrin.ulubione(recoid, pracownik_id, bo) VALUES($1::oid, $2, $3::uuid)", {"16401", "{id:fixture user}", kGuid}},
      {"favourite check", "SELECT EXISTS(SELECT * FROM kavrin.ulubione WHERE recoid = $1::oid AND pracownik_id = $2)", {"16401", "{id:fixture user}"}, 1, "t"},
      {"favourite remove", "DELETE FROM kavrin.ulubione WHERE recoid = $1::oid AND pracownik_id = $2", {"16401", "{id:fixture user}"}},
      {"flag add", "INSERT INTO kavrin.flagi(recoid, pracownik_id, bo) VALUES($1::oid, $2, $3::uuid)", {"16401", "{id:fixture user}", kGuid}},
      {"flag check", "SELECT EXISTS(SELECT * FROM kavrin.flagi WHERE recoid = $1::oid AND pracownik_id = $2)", {"16401", "{id:fixture user}"}, 1, "t"},
      {"flag remove", "DELETE FROM kavrin.flagi WHERE recoid = $1::oid AND pracownik_id = $2", {"16401", "{id:fixture user}"}},

      // Designer database tools.
      {"standard permission", "INSERT INTO _kavrin.kavrin_uprawnienia(uprawnienie, opis, typ) VALUES($1, $2, $3)", {"kvzamowienia.insert", "public.kv_schema_zamowienia", "D"}},
      {"audit trigger", "CREATE TRIGGER a010_kavrin_cienie_iud AFTER INSERT OR DELETE OR UPDATE ON public.kv_schema_zamowienia FOR EACH ROW EXECUTE PROCEDURE kavrin.kavrin_cienie()", {}},
      {"audited change", "UPDATE public.kv_schema_zamowienia SET numer = 'Z/2'", {}},
      {"audit history", "SELECT numer FROM _kavrin_cienie.public_kv_schema_zamowienia_c_v2 ORDER BY data_utworzenia DESC", {}, 1, "Z/2"},
      {"attachments table", "SELECT kavrin.kavrin_pliki_nowa_tabela($1)", {"kv_schema_zamowienia"}, 1, "public.kv_schema_zamowienia_zalaczniki"},
      {"attachment add", "SELECT kavrin.kavrin_dodaj_plik($1, $2, 'kv_schema_zamowienia_zalaczniki', $3, $4, $5)", {"umowa.PDF", "{id:fixture application row}", "\\x255044462d", "0a5b3c9a1e8f8a5b4c1cd8d1ac2a1b1f", std::nullopt}, 0, std::nullopt, true},
      {"attachment add with digest", "SELECT kavrin.kavrin_dodaj_plik($1, $2, 'kv_schema_zamowienia_zalaczniki', $3, md5($3::bytea), $4)", {"umowa.PDF", "{id:fixture application row}", "\\x255044462d", "5"}, 1},
      {"attachments of record", "SELECT \"Z\".*, \"TP\".*, \"VP\".aprc AS wlasciciel FROM kv_schema_zamowienia_zalaczniki \"Z\" NATURAL JOIN kavrin.kavrin_pliki \"TP\" LEFT JOIN v_prc \"VP\" ON wlasciciel_id = \"VP\".nprc WHERE id = $1", {"{id:fixture application row}"}, 1, "{id:attachment add with digest}"},

      // The lock holder's name reads the vdq session tables, which this flavour lacks.
      {"lock holder name", "SELECT aprc FROM pg_stat_activity P, v_prc VP, ses S WHERE S.pid = $1::integer AND S.nprc = VP.nprc AND P.pid = S.pid AND S.aktw = $2", {"1", "T"}, 0, std::nullopt, true},

      {"unique key comment", "SELECT obj_description((SELECT oid FROM pg_class WHERE relname = $1), $2)", {"kavrin_lookupy_nazwa_uq", "pg_class"}, 1, "Aktywny lookup o tej nazwie już istnieje dla klienta"},

      {"page delete", "DELETE FROM _kavrin.kavrin_strony WHERE strona_id = $1", {"{id:page insert}"}},
      {"report delete", "DELETE FROM _kavrin.kavrin_raporty WHERE raport_id = $1", {"{id:report insert}"}},
  };
}
