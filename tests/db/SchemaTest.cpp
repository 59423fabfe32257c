// The database schema of both flavours (db/vdq, db/kavrin): applying the files
// twice, the objects and the search path, the statements the program runs on its
// own tables, and the rules the server keeps (unique names, row versions, history,
// attachments).

#include "SchemaStatements.h"
#include "SchemaTestSupport.h"
#include "support/KvTestPg.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// KvFreshDatabase appends an underscore and the process id, so process 4711 works on
// kavrin_schema_check_4711. The tests that use this name each drop a leftover of it before
// creating their own.
constexpr const char* kFreshKavrinName = "kavrin_schema_check";

// Replaces each "{id:<label>}" with the value recorded for that label. With ids holding a=17,
// "x{id:a}y" becomes "x17y". An unknown label is reported to the current test, and the text is
// returned with the replacements made so far.
std::string substituteIds(const std::string& text, const std::map<std::string, std::string>& ids) {
  std::string out = text;
  for (std::size_t pos = out.find("{id:"); pos != std::string::npos; pos = out.find("{id:", pos)) {
    const std::size_t end = out.find('}', pos);
    // The offset 4 skips "{id:". For "{id:a}" at position 0 the brace is at 5, so the label has
    // length 1 and the replacement below covers 6 characters.
    const std::string label = out.substr(pos + 4, end - pos - 4);
    const auto it = ids.find(label);
    if (it == ids.end()) {
      ADD_FAILURE() << "no value of statement \"" << label << "\"";
      return out;
    }
    out.replace(pos, end - pos + 1, it->second);
    // The search goes on behind the inserted value, so a value that itself contains "{id:" is not
    // expanded again and cannot cause an endless loop.
    pos += it->second.size();
  }
  return out;
}

// Runs the statements in one transaction that is rolled back at the end; each one
// behind a savepoint, so that one failure does not hide the next.
void runProgramStatements(PGconn* conn, const std::vector<KvProgramStatement>& statements) {
  kvCommand(conn, "BEGIN");
  std::map<std::string, std::string> ids;
  for (const auto& st : statements) {
    SCOPED_TRACE(st.label);
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back to a savepoint, so the savepoint has to exist before the statement runs.
    kvCommand(conn, "SAVEPOINT kv_statement");
    KvSqlParams params;
    // A parameter without a value stays SQL NULL; the others may refer to the first value of a
    // statement that ran earlier in the list.
    for (const auto& p : st.params) params.push_back(p ? std::optional(substituteIds(*p, ids)) : std::nullopt);
    auto r = kvExec(conn, st.sql, params);
    const bool ok = kvResultOk(r.get());
    // Three cases land here. An expected failure compares false with false and passes; a statement
    // that should fail but succeeds, and one that fails unexpectedly, are both reported. In each
    // case its effects are undone and no id is recorded, so a later reference to its label is
    // reported as well.
    if (st.mustFail || !ok) {
      EXPECT_EQ(ok, !st.mustFail) << st.sql << "\n" << kvResultError(r.get());
      kvCommand(conn, "ROLLBACK TO SAVEPOINT kv_statement");
      continue;
    }
    const int rows = PQntuples(r.get());
    EXPECT_GE(rows, st.minRows) << st.sql;
    // The value is kept as text. A statement that returns no rows, such as an INSERT without
    // RETURNING, leaves no entry for its label.
    if (rows > 0 && PQnfields(r.get()) > 0) ids[st.label] = PQgetvalue(r.get(), 0, 0);
    // The expected value goes through the same substitution, so a statement can be checked against
    // an id that an earlier one produced.
    if (st.firstValue) {
      EXPECT_GT(rows, 0) << st.sql;
      // EXPECT_GT does not end the function, so this guard keeps PQgetvalue from being asked for a
      // row that does not exist.
      if (rows > 0) {
        EXPECT_EQ(PQgetvalue(r.get(), 0, 0), substituteIds(*st.firstValue, ids)) << st.sql;
      }
    }
    // Releasing keeps the statement's changes visible to the following ones and stops savepoints
    // from piling up over the list.
    kvCommand(conn, "RELEASE SAVEPOINT kv_statement");
  }
  // Discards the rows written by the list, which matters for the vdq database because other tests
  // share it.
  kvCommand(conn, "ROLLBACK");
}

// An unqualified relation name, or a function name with its argument types. Without a schema in
// the name, the search path of the connection decides what it means.
struct KvNameCase {
  const char* name;    // as the program writes it
  const char* schema;  // where it must resolve
};

// to_regclass gives NULL for an unknown name instead of raising an error, so a missing relation
// shows as "f" and the loop goes on to the next name.
void expectRelationsExist(PGconn* conn, const std::vector<const char*>& names) {
  for (const char* name : names)
    EXPECT_EQ(kvScalar(conn, "SELECT to_regclass($1) IS NOT NULL", {name}), "t") << name;
}

// The argument types are part of the lookup: an overload with other types does not satisfy the
// check.
void expectFunctionsExist(PGconn* conn, const std::vector<const char*>& signatures) {
  for (const char* sig : signatures)
    EXPECT_EQ(kvScalar(conn, "SELECT to_regprocedure($1) IS NOT NULL", {sig}), "t") << sig;
}

// A name that resolves to nothing yields an empty schema name, which differs from the expected one
// and is reported with the name.
void expectResolves(PGconn* conn, const std::vector<KvNameCase>& relations, const std::vector<KvNameCase>& functions) {
  for (const auto& c : relations) EXPECT_EQ(kvRelationSchema(conn, c.name), c.schema) << c.name;
  for (const auto& c : functions) EXPECT_EQ(kvFunctionSchema(conn, c.name), c.schema) << c.name;
}

// Trigger names are unique within a table, so the count is 0 or 1. A missing table also gives 0,
// because comparing with a NULL to_regclass matches no row.
void expectTriggers(PGconn* conn, const char* table, const std::vector<const char*>& triggers) {
  for (const char* trigger : triggers)
    EXPECT_EQ(kvScalar(conn, "SELECT count(*) FROM pg_trigger WHERE tgrelid = to_regclass($1) AND tgname = $2",
                       {table, trigger}),
              "1")
        << table << " " << trigger;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Applying the files

TEST(KvDbSchema, KavrinFlavourAppliesTwiceToAFreshDatabaseWithoutChange) {
  KV_REQUIRE_PG();
  // The constructor applies the files twice and takes a snapshot after each pass; the test only
  // compares the two.
  KvFreshDatabase db(kFreshKavrinName, "kavrin");
  ASSERT_TRUE(db.ok());
  // Finding a known table, with relation kind r for an ordinary table, keeps two empty snapshots
  // from passing as equal.
  EXPECT_NE(db.firstSnapshot().find("rel _kavrin.kavrin_strony r"), std::string::npos);
  EXPECT_EQ(db.firstSnapshot(), db.secondSnapshot());
}

// This database must already hold the schema, so one application here is a repeated one. The
// snapshot taken beforehand serves as the reference, and any object, comment or setting that the
// files change on a repeated run makes the comparison fail.
TEST(KvDbSchema, VdqFlavourAppliesAgainToTheVdqDatabaseWithoutChange) {
  KV_REQUIRE_PG();
  KvPgConnPtr conn = kvTestConnect("vdq");
  ASSERT_TRUE(conn);
  const std::string before = kvCatalogSnapshot(conn.get());
  EXPECT_NE(before.find("rel kavrin.kavrin_strony r"), std::string::npos);
  ASSERT_TRUE(kvApplyFlavour(conn.get(), "vdq"));
  EXPECT_EQ(before, kvCatalogSnapshot(conn.get()));
}

// Needs no server: it reads the files from the source tree. An empty list stops the test, since
// the loop would otherwise check nothing.
TEST(KvDbSchema, FilesAreNumberedPlainSql) {
  for (const char* flavour : {"vdq", "kavrin"}) {
    const auto files = kvSchemaFiles(flavour);
    ASSERT_FALSE(files.empty()) << flavour;
    for (const auto& file : files) {
      const std::string name = file.substr(file.find_last_of('/') + 1);
      // The names end in ".sql", so a size above 4 means that something precedes the extension.
      // The cast is needed because isdigit is undefined for negative char values.
      EXPECT_TRUE(name.size() > 4 && std::isdigit(static_cast<unsigned char>(name[0]))) << file;
      // psql meta-commands start a line with a backslash; PQexec cannot run them.
      const std::string text = kvReadFile(file);
      // This finds a backslash at the start of the second or a later line; the next check covers
      // the first line, since rfind with position 0 can match only at the very beginning.
      EXPECT_EQ(text.find("\n\\"), std::string::npos) << file;
      EXPECT_NE(text.rfind("\\", 0), 0u) << file;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Objects and the search path

TEST(KvDbSchema, VdqObjectsExistAndUnqualifiedNamesResolve) {
  KV_REQUIRE_PG();
  KvPgConnPtr conn = kvTestConnect("vdq");
  ASSERT_TRUE(conn);
  // These names carry their schema, so the search path plays no part here; expectResolves below
  // tests the path with bare names.
  expectRelationsExist(conn.get(),
                       {"public.prc", "public.ses", "public.opc", "public.v_prc", "public.role", "public.uprawnienia",
                        "public.pracownicy_role", "public.role_uprawnienia", "public.pracownicy_uprawnienia",
                        "public.v_uprawnienia", "public.kdw", "public.schemat", "public.raport",
                        "kavrin.kavrin_klienci", "kavrin.kavrin_parametry_indywidualne",
                        "kavrin.kavrin_parametry_indywidualne_wartosci", "kavrin.kavrin_terminale",
                        "kavrin.kavrin_obiekty_biznesowe", "kavrin.kavrin_lookupy", "kavrin.kavrin_definicje_kolumn",
                        "kavrin.kavrin_zmienne", "kavrin.kavrin_strony", "kavrin.kavrin_strony_uzytkownicy",
                        "kavrin.kavrin_role_strony_woc", "kavrin.kavrin_raporty",
                        "kavrin.kavrin_definicje_klas_wlasnych_okien", "kavrin.ulubione", "kavrin.flagi",
                        "kavrin.kavrin_pliki", "cienie.kavrin_kavrin_strony_c"});
  expectFunctionsExist(conn.get(), {"public.get_role_permission(integer,integer)",
                                    "public.get_role_membership(integer,integer)", "kavrin.kavrin_cienie()",
                                    "kavrin.kavrin_pliki_nowa_tabela(text)",
                                    "kavrin.kavrin_dodaj_plik(text,bigint,text,bytea,text,bigint)",
                                    "kavrin.kavrin_wersja_wiersza()"});
  expectResolves(conn.get(),
                 {{"prc", "public"}, {"ses", "public"}, {"opc", "public"}, {"v_prc", "public"},
                  {"uprawnienia", "public"}, {"pracownicy_role", "public"}, {"v_uprawnienia", "public"},
                  {"role", "public"}, {"kdw", "public"}, {"schemat", "public"}, {"raport", "public"}},
                 {{"get_role_permission(int,int)", "public"}, {"get_role_membership(int,int)", "public"}});
  // PostgreSQL fires triggers of the same timing and event in name order, so the numeric prefixes
  // carry meaning and a rename can change behaviour.
  expectTriggers(conn.get(), "kavrin.kavrin_strony", {"a000_kavrin_strony_wersja", "a010_kavrin_cienie_iud"});
  expectTriggers(conn.get(), "kavrin.kavrin_raporty", {"a000_kavrin_raporty_wersja"});
}

TEST(KvDbSchema, KavrinObjectsExistAndUnqualifiedNamesResolve) {
  KV_REQUIRE_PG();
  KvFreshDatabase db(kFreshKavrinName, "kavrin");
  ASSERT_TRUE(db.ok());
  // The connection was opened after the files were applied, so it shows the setting stored on the
  // database. Since public comes before _kavrin, an object of the same name in public would hide
  // the one in _kavrin.
  EXPECT_EQ(kvScalar(db.conn(), "SHOW search_path"), "\"$user\", public, _kavrin");
  expectRelationsExist(
      db.conn(),
      {"_kavrin.kavrin_klienci", "_kavrin.kavrin_wersja", "_kavrin.kavrin_uzytkownicy", "_kavrin.kavrin_sesje",
       "_kavrin.kavrin_uprawnienia", "_kavrin.kavrin_role_uzytkownikow", "_kavrin.kavrin_uzytkownicy_role",
       "_kavrin.kavrin_role_uprawnienia", "_kavrin.kavrin_uzytkownicy_uprawnienia", "_kavrin.kavrin_v_uprawnienia",
       "_kavrin.kavrin_parametry_indywidualne", "_kavrin.kavrin_parametry_indywidualne_wartosci",
       "_kavrin.kavrin_obiekty_biznesowe", "_kavrin.kavrin_lookupy", "_kavrin.kavrin_definicje_kolumn",
       "_kavrin.kavrin_zmienne", "_kavrin.kavrin_schemat", "_kavrin.raport", "_kavrin.kdw", "_kavrin.v_prc",
       "_kavrin.kavrin_strony", "_kavrin.kavrin_strony_uzytkownicy", "_kavrin.kavrin_role_uzytkownikow_strony",
       "_kavrin.kavrin_raporty", "_kavrin.kavrin_definicje_klas_wlasnych_okien", "kavrin.kavrin_terminale",
       "kavrin.ulubione", "kavrin.flagi", "kavrin.kavrin_pliki", "_kavrin_cienie._kavrin_kavrin_strony_c_v2"});
  expectFunctionsExist(db.conn(), {"_kavrin.czy_uzytkownik_rola(integer,integer)", "kavrin.kavrin_cienie()",
                                   "kavrin.kavrin_pliki_nowa_tabela(text)",
                                   "kavrin.kavrin_dodaj_plik(text,bigint,text,bytea,text,bigint)",
                                   "_kavrin.kavrin_wersja_wiersza()"});
  // These names are found through the last entry of the search path; no functions are checked by
  // bare name in this flavour.
  expectResolves(db.conn(), {{"raport", "_kavrin"}, {"kdw", "_kavrin"}, {"v_prc", "_kavrin"}}, {});
  // The vdq site objects do not exist here.
  for (const char* name : {"prc", "ses", "schemat", "uprawnienia"})
    EXPECT_EQ(kvScalar(db.conn(), "SELECT to_regclass($1) IS NULL", {name}), "t") << name;
  expectTriggers(db.conn(), "_kavrin.kavrin_strony", {"a000_kavrin_strony_wersja", "a010_kavrin_cienie_iud"});
  expectTriggers(db.conn(), "_kavrin.kavrin_raporty", {"a000_kavrin_raporty_wersja"});
}

TEST(KvDbSchema, VdqSearchPathIsSetOnTheDatabase) {
  KV_REQUIRE_PG();
  KvPgConnPtr conn = kvTestConnect("vdq");
  ASSERT_TRUE(conn);
  // The kavrin schema is not listed, so its objects need a qualified name unless the connected
  // role is itself called kavrin.
  EXPECT_EQ(kvScalar(conn.get(), "SHOW search_path"), "\"$user\", public");
}

// ---------------------------------------------------------------------------------------
// The program's statements

TEST(KvDbSchema, VdqProgramStatementsRun) {
  KV_REQUIRE_PG();
  KvPgConnPtr conn = kvTestConnect("vdq");
  ASSERT_TRUE(conn);
  // The statements run against the shared database, which is acceptable because the runner ends
  // with a rollback.
  runProgramStatements(conn.get(), kvVdqStatements());
}

TEST(KvDbSchema, KavrinProgramStatementsRun) {
  KV_REQUIRE_PG();
  KvFreshDatabase db(kFreshKavrinName, "kavrin");
  ASSERT_TRUE(db.ok());
  runProgramStatements(db.conn(), kvKavrinStatements());
}
