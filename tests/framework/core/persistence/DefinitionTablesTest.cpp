/*
 * Checks how single definitions are written to and read from their tables, on both database
 * flavours. A save with id -1 inserts a row and returns its id; a save with a known id updates
 * that row. Reads go by name, guid or id, see just the active rows of the current client, and fill
 * an item that the caller's callback adds to a list. Failed, refused and cancelled operations have
 * to leave no stray row, list item, loading mark or open transaction. Variables stand in as
 * payload throughout, since the tables store any object that can be streamed.
 */
#include "PersistenceFixture.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/persistence/KvBlob.h"
#include "framework/core/persistence/KvDefinitionTables.h"
#include "framework/core/variables/TKvVariable.h"
#include "platform/db/conn/KvDbError.h"

#include "platform/base/KvHeadlessUiService.h"

#include <QtCore/QUuid>

#include <memory>

namespace {

// Any streamable definition item serves as the payload of every table here.
TKvVariable* makeItem(TKvVariables& list, const QString& name, const QString& description = {}) {
  // The list owns the item, so the pointer is good as long as the list lives. The fixed type gives
  // the load checks a second property to compare.
  TKvVariable* v = list.Add();
  v->SetName(name);
  v->SetDescription(description);
  v->SetVarType(QStringLiteral("varInteger"));
  return v;
}

class DefinitionTables : public FlavourTest {
 protected:
  // Fills %1 with the schema name of the current flavour, so a statement passed here needs that
  // placeholder. Values are bound by the connection and not pasted into the text.
  QVariant scalar(const QString& sql, const QVariantList& values = {}) {
    return conn->execSQLScalar(sql.arg(schema()), values);
  }
};

// Pairs each kind with its table and id column, so that one test body can run over all four
// tables.
const struct KindCase {
  KvDefinitionKind kind;
  const char* table;
  const char* idColumn;
} kKinds[] = {{KvDefinitionKind::BusinessObject, "kavrin_obiekty_biznesowe", "obiekt_biznesowy_id"},
              {KvDefinitionKind::Lookup, "kavrin_lookupy", "lookup_id"},
              {KvDefinitionKind::DDField, "kavrin_definicje_kolumn", "kolumna_id"},
              {KvDefinitionKind::Variable, "kavrin_zmienne", "zmienna_id"}};

TEST_P(DefinitionTables, InsertThenUpdateOneRowOfEveryTable) {
  for (const auto& k : kKinds) {
    SCOPED_TRACE(k.table);
    // A new list for each kind keeps the tables independent of one another.
    TKvVariables list;
    TKvVariable* item = makeItem(list, QStringLiteral("Pierwszy"), QStringLiteral("Zażółć gęślą jaźń"));
    const QString guid = QUuid::createUuid().toString();
    // The id -1 asks for an insert, and the id of the new row comes back.
    const int id = KvSaveDefinitionRow(k.kind, item, -1, item->Name(), guid);
    ASSERT_GT(id, 0);
    // The common tail of the checks below. Its %1 is still open here and is filled in by scalar().
    const QString row = QStringLiteral("FROM %1.") + QLatin1String(k.table) + QStringLiteral(" WHERE ") +
                        QLatin1String(k.idColumn) + QStringLiteral(" = :id");
    EXPECT_TRUE(scalar(QStringLiteral("SELECT aktywny ") + row, {id}).toBool());
    EXPECT_EQ(scalar(QStringLiteral("SELECT sesja_id ") + row, {id}).toInt(), session);
    EXPECT_EQ(scalar(QStringLiteral("SELECT kavrin_klient_id ") + row, {id}).toInt(), kClient);
    if (k.kind == KvDefinitionKind::BusinessObject) {
      // The guid was made with braces, but the server prints a uuid without them, so the expected
      // text is rebuilt in that form.
      EXPECT_EQ(scalar(QStringLiteral("SELECT guid::text ") + row, {id}).toString(),
                QUuid(guid).toString(QUuid::WithoutBraces));
      // Besides the packed payload this table holds a readable XML copy, which must carry the
      // Polish letters unharmed.
      EXPECT_TRUE(scalar(QStringLiteral("SELECT obiekt_biznesowy_plain::text ") + row, {id})
                      .toString()
                      .contains(QStringLiteral("Zażółć gęślą jaźń")));
    }

    item->SetDescription(QStringLiteral("druga wersja"));
    // A known id leads to an update, and the same id is returned.
    EXPECT_EQ(KvSaveDefinitionRow(k.kind, item, id, QStringLiteral("Drugi"), guid), id);
    // Still one row, so the second save did not insert another.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM %1.") + QLatin1String(k.table) +
                         QStringLiteral(" WHERE kavrin_klient_id = :c"),
                     {kClient})
                  .toInt(),
              1);
    // The name column follows the argument: the item itself is still called "Pierwszy", yet the
    // row is now "Drugi".
    EXPECT_EQ(scalar(QStringLiteral("SELECT nazwa ") + row, {id}).toString(), "Drugi");

    const auto read = KvReadDefinitionRow(k.kind, KvDefinitionKey::Name, QStringLiteral("Drugi"));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->id, id);
    TKvVariables other;
    TKvVariable* copy = other.Add();
    // Unpacking into a fresh item shows that the payload was replaced by the update along with the
    // name.
    LoadObjectFromBlobField(read->payload, copy);
    EXPECT_EQ(copy->Description(), "druga wersja");
    EXPECT_EQ(copy->VarType(), "varInteger");
  }
}

TEST_P(DefinitionTables, ControlCharactersSaveAndComeBackExactly) {
  // A form feed pasted into a script, \x01 in a label, a character that is
  // no XML character at all: the save goes through, the payload keeps every
  // character, the xml copy (XML 1.0 only) shows U+FFFD in their place.
  const QString typed = QStringLiteral("SELECT 1\f\x01 ż") + QChar(0xFFFF) + QStringLiteral("\tkoniec");
  // The form feed, \x01 and U+FFFF turn into one U+FFFD each, so the length stays the same. The
  // tab is a legal XML character and is kept.
  const QString plainText = QStringLiteral("SELECT 1\uFFFD\uFFFD ż\uFFFD\tkoniec");
  TKvVariables list;
  TKvVariable* item = makeItem(list, QStringLiteral("Sterujace"), typed);
  item->SetScript(QStringLiteral("begin\fend."));
  // Declared outside the macro, because a variable declared inside ASSERT_NO_THROW would be gone
  // after it.
  int id = -1;
  ASSERT_NO_THROW(id = KvSaveDefinitionRow(KvDefinitionKind::BusinessObject, item, -1, item->Name(),
                                           QUuid::createUuid().toString()));
  ASSERT_GT(id, 0);
  // Saved again (the update statement) as well.
  ASSERT_NO_THROW(KvSaveDefinitionRow(KvDefinitionKind::BusinessObject, item, id, item->Name(),
                                      QUuid::createUuid().toString()));
  const QString plain = scalar(QStringLiteral("SELECT obiekt_biznesowy_plain::text FROM %1.kavrin_obiekty_biznesowe "
                                              "WHERE obiekt_biznesowy_id = :id"),
                               {id})
                            .toString();
  EXPECT_TRUE(plain.contains(plainText)) << plain.toStdString();
  // The script is cleaned in the same way as the description, so the replacement is not tied to
  // one property.
  EXPECT_TRUE(plain.contains(QStringLiteral("begin\uFFFDend."))) << plain.toStdString();
  // DOCUMENT makes the server insist on a complete document with one root. The percent signs of
  // the LIKE pattern are not followed by a digit, so arg() leaves them alone.
  EXPECT_TRUE(scalar(QStringLiteral("SELECT xmlserialize(DOCUMENT obiekt_biznesowy_plain AS text) LIKE '%<Root>%' "
                                    "FROM %1.kavrin_obiekty_biznesowe WHERE obiekt_biznesowy_id = :id"),
                     {id})
                  .toBool());

  const auto read = KvReadDefinitionRow(KvDefinitionKind::BusinessObject, KvDefinitionKey::Name, item->Name());
  ASSERT_TRUE(read.has_value());
  TKvVariables other;
  TKvVariable* copy = other.Add();
  LoadObjectFromBlobField(read->payload, copy);
  // The typed characters come back in full because the load uses the packed payload and not the
  // XML copy.
  EXPECT_EQ(copy->Description(), typed);
  EXPECT_EQ(copy->Script(), QStringLiteral("begin\fend."));
}

TEST_P(DefinitionTables, UpdateOfAnotherClientsRowRaisesAndKeepsModified) {
  TKvVariables list;
  TKvVariable* v = makeItem(list, QStringLiteral("Cudza"));
  v->SetDescription(QStringLiteral("oryginał"));
  ASSERT_TRUE(v->SaveToRDBMS());
  // The first save stored the new row's id in the item, so the next one will be an update of that
  // row.
  const int id = v->Idx();

  useClient(kOtherClient);
  v->SetDescription(QStringLiteral("zmiana innego klienta"));
  // Set by hand, so that the check below can tell whether the failed save cleared it.
  v->SetModified(true);
  try {
    v->SaveToRDBMS();
    FAIL() << "an update that changes no row must raise";
  } catch (const EKvException& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("Nie zapisano definicji [Cudza]"))) << e.message().toStdString();
  }
  // The change has not been stored, so the item has to remain marked as modified. Its id stays as
  // well, which lets the owner save it again later.
  EXPECT_TRUE(v->Modified());
  EXPECT_EQ(v->Idx(), id);
  // The failed update has to close its transaction, or the statements that follow would run inside
  // it.
  EXPECT_FALSE(conn->inTransaction());

  // Back to the owner of the row, since the other client could not read it.
  useClient(kClient);
  const auto row = KvReadDefinitionRow(KvDefinitionKind::Variable, KvDefinitionKey::Name, QStringLiteral("Cudza"));
  ASSERT_TRUE(row.has_value());
  TKvVariables other;
  TKvVariable* copy = other.Add();
  LoadObjectFromBlobField(row->payload, copy);
  // The row still holds the first text, so the refused update wrote nothing.
  EXPECT_EQ(copy->Description(), "oryginał");
}

TEST_P(DefinitionTables, VariableSavedTwiceInsertsThenUpdates) {
  TKvVariables list;
  TKvVariable* v = makeItem(list, QStringLiteral("Licznik"));
  v->SetModified(true);
  ASSERT_TRUE(v->SaveToRDBMS());
  const int id = v->Idx();
  EXPECT_GT(id, 0);
  // A successful save clears the mark that was set before it.
  EXPECT_FALSE(v->Modified());
  v->SetScript(QStringLiteral("function GETDEFAULTVALUE(x) { return 1; }"));
  ASSERT_TRUE(v->SaveToRDBMS());
  // The second save found the id in the item and updated, so both the id and the row count stay as
  // they were.
  EXPECT_EQ(v->Idx(), id);
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM %1.kavrin_zmienne WHERE kavrin_klient_id = :c"), {kClient})
                .toInt(),
            1);
}

TEST_P(DefinitionTables, LazyLoadByNameAndMiss) {
  {
    // This list ends with the block, so afterwards the definition exists in the database alone and
    // has to be read from there.
    TKvVariables list;
    TKvVariable* v = makeItem(list, QStringLiteral("Kurs"), QStringLiteral("kurs waluty"));
    ASSERT_TRUE(v->SaveToRDBMS());
  }
  TKvVariables fresh;
  EXPECT_EQ(fresh.FindByName(QStringLiteral("Brak")), nullptr);
  // A miss must not leave an empty item in the list, and the loading mark must be off after it as
  // well.
  EXPECT_EQ(fresh.Count(), 0);
  EXPECT_FALSE(SchemaInstance()->IsLoading());

  // The list is still empty, so the lookup falls through to the table and adds what it finds.
  auto* loaded = fresh.FindVariable(QStringLiteral("Kurs"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(fresh.Count(), 1);
  EXPECT_GT(loaded->Idx(), 0);
  EXPECT_EQ(loaded->Description(), "kurs waluty");
  EXPECT_EQ(loaded->VarType(), "varInteger");
  EXPECT_FALSE(SchemaInstance()->IsLoading());
  // In memory now: the case of ASCII letters does not matter and no row is read.
  EXPECT_EQ(fresh.FindByName(QStringLiteral("KURS")), loaded);
  // The count stays at 1: the second lookup returned the loaded item and did not add a copy.
  EXPECT_EQ(fresh.Count(), 1);

  // Another client's row is not seen.
  useClient(kOtherClient);
  // A new list is needed here, because the first one would answer from memory without asking the
  // database.
  TKvVariables other;
  EXPECT_EQ(other.FindByName(QStringLiteral("Kurs")), nullptr);
}

TEST_P(DefinitionTables, BusinessObjectByGuidAndId) {
  TKvVariables list;
  TKvVariable* item = makeItem(list, QStringLiteral("Faktury"));
  const QString guid = QUuid::createUuid().toString();
  const int id = KvSaveDefinitionRow(KvDefinitionKind::BusinessObject, item, -1, item->Name(), guid);

  TKvVariables target;
  // The loader asks this callback for the item to fill, so the caller decides which list owns the
  // result. The cast gives the lambda the plain QObject pointer as its return type.
  auto add = [&] { return static_cast<QObject*>(target.Add()); };
  QObject* byGuid = KvLoadDefinition(KvDefinitionKind::BusinessObject, KvDefinitionKey::Guid, guid, add, false);
  ASSERT_NE(byGuid, nullptr);
  // The result is a plain QObject, so its values are read by property name. The loaded item has
  // taken over the id of the row.
  EXPECT_EQ(byGuid->property("Idx").toInt(), id);
  // A well-formed guid that no row has gives a null result and no error.
  EXPECT_EQ(KvLoadDefinition(KvDefinitionKind::BusinessObject, KvDefinitionKey::Guid,
                             QUuid::createUuid().toString(), add, false),
            nullptr);
  // A text that is no guid also counts as not found. PostgreSQL would raise an error when
  // converting it to uuid, and that must not reach the caller.
  EXPECT_EQ(KvLoadDefinition(KvDefinitionKind::BusinessObject, KvDefinitionKey::Guid, QStringLiteral("nie-guid"),
                             add, false),
            nullptr);
  QObject* byName =
      KvLoadDefinition(KvDefinitionKind::BusinessObject, KvDefinitionKey::Name, QStringLiteral("Faktury"), add, true);
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->property("Name").toString(), "Faktury");

  // The flavours differ here: one refuses the read by id with an error, the other has to find the
  // row.
  if (vdq()) {
    try {
      KvLoadDefinition(KvDefinitionKind::BusinessObject, KvDefinitionKey::Id, id, add, false);
      FAIL() << "vdq has no reader by id";
    } catch (const EKvError& e) {
      EXPECT_EQ(e.message(), "Nieobsługiwane");
    }
  } else {
    QObject* byId = KvLoadDefinition(KvDefinitionKind::BusinessObject, KvDefinitionKey::Id, id, add, false);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(byId->property("Idx").toInt(), id);
    // An id far above the one just given out belongs to no row, so the result is null.
    EXPECT_EQ(KvLoadDefinition(KvDefinitionKind::BusinessObject, KvDefinitionKey::Id, id + 100000, add, false),
              nullptr);
  }
  EXPECT_FALSE(SchemaInstance()->IsLoading());
}

// Three rows share one name, and just the middle one ends up active. A reader that took the first
// or the last saved row would return the wrong text.
TEST_P(DefinitionTables, ReadersTakeOnlyTheActiveRow) {
  TKvVariables list;
  TKvVariable* old = makeItem(list, QStringLiteral("Stawka"), QStringLiteral("stara"));
  ASSERT_TRUE(old->SaveToRDBMS());
  conn->execSQL(QStringLiteral("UPDATE %1.kavrin_zmienne SET aktywny = false WHERE zmienna_id = :id").arg(schema()),
                {old->Idx()});
  // Renamed before the save, so the row is stored under the same name as the first one.
  TKvVariable* current = makeItem(list, QStringLiteral("Stawka2"), QStringLiteral("aktualna"));
  current->SetName(QStringLiteral("Stawka"));
  ASSERT_TRUE(current->SaveToRDBMS());
  // A newer inactive copy must not win either.
  TKvVariable* newer = makeItem(list, QStringLiteral("Stawka3"), QStringLiteral("wycofana"));
  newer->SetName(QStringLiteral("Stawka"));
  // Switched off before the third row is saved, since a save makes its row active. In this way no
  // two rows of that name are active at any moment.
  conn->execSQL(QStringLiteral("UPDATE %1.kavrin_zmienne SET aktywny = false WHERE zmienna_id = :id").arg(schema()),
                {current->Idx()});
  ASSERT_TRUE(newer->SaveToRDBMS());
  conn->execSQL(QStringLiteral("UPDATE %1.kavrin_zmienne SET aktywny = false WHERE zmienna_id = :id").arg(schema()),
                {newer->Idx()});
  // The middle row is made active again as the last step, with an inactive one saved before it and
  // another after it.
  conn->execSQL(QStringLiteral("UPDATE %1.kavrin_zmienne SET aktywny = true WHERE zmienna_id = :id").arg(schema()),
                {current->Idx()});

  TKvVariables fresh;
  auto* v = fresh.FindVariable(QStringLiteral("Stawka"));
  ASSERT_NE(v, nullptr);
  // The id is checked as well as the text, which shows exactly which of the three rows was read.
  EXPECT_EQ(v->Idx(), current->Idx());
  EXPECT_EQ(v->Description(), "aktualna");
}

TEST_P(DefinitionTables, DatasetNamesOfTheClientOnly) {
  TKvVariables list;
  for (const char* name : {"Zamowienia", "Klienci"}) {
    TKvVariable* item = makeItem(list, QLatin1String(name));
    KvSaveDefinitionRow(KvDefinitionKind::BusinessObject, item, -1, item->Name(), QUuid::createUuid().toString());
  }
  useClient(kOtherClient);
  // Saved while the other client is set, so the row belongs to that client and must be missing
  // from the list of names.
  TKvVariable* foreign = makeItem(list, QStringLiteral("Obce"));
  KvSaveDefinitionRow(KvDefinitionKind::BusinessObject, foreign, -1, foreign->Name(), QUuid::createUuid().toString());
  useClient(kClient);
  // A withdrawn definition is not offered: it would load as nothing.
  TKvVariable* withdrawn = makeItem(list, QStringLiteral("Wycofany"));
  const int withdrawnId = KvSaveDefinitionRow(KvDefinitionKind::BusinessObject, withdrawn, -1, withdrawn->Name(),
                                              QUuid::createUuid().toString());
  // The row stays in the table and is just marked inactive, so what leaves it out is the flag and
  // not a missing row.
  conn->execSQL(QStringLiteral("UPDATE %1.kavrin_obiekty_biznesowe SET aktywny = false WHERE obiekt_biznesowy_id = :id")
                    .arg(schema()),
                {withdrawnId});
  TKvDatasets datasets;
  EXPECT_EQ(datasets.FindByName(QStringLiteral("Wycofany")), nullptr);

  // A name that is there beforehand shows that the call adds to the list and does not clear it.
  QStringList names{QStringLiteral("istniejaca")};
  GetAllDatasetsNamesFromDatabase(names);
  // Sorting makes the check independent of the order in which the rows arrive. Capital letters
  // sort before small ones, so "istniejaca" comes last.
  names.sort();
  EXPECT_EQ(names, (QStringList{"Klienci", "Zamowienia", "istniejaca"}));
}

TEST_P(DefinitionTables, DamagedPayloadLeavesNoItemBehind) {
  // The bytes 78 01 form a proper zlib header, but just two more follow, fewer than the 4-byte
  // checksum at the end of a whole stream. The row is therefore found, and the failure comes from
  // unpacking.
  conn->execSQL(QStringLiteral("INSERT INTO %1.kavrin_lookupy(nazwa, lookup, kavrin_klient_id) VALUES ('Zepsuty', "
                               "'\\x7801abcd'::bytea, :c)")
                    .arg(schema()),
                {kClient});
  TKvVariables target;
  EXPECT_THROW(KvLoadDefinition(KvDefinitionKind::Lookup, KvDefinitionKey::Name, QStringLiteral("Zepsuty"),
                                [&] { return static_cast<QObject*>(target.Add()); }, true),
               EKvException);
  // An item that was added for the failed load must be gone again, or the list would show an empty
  // definition under that table.
  EXPECT_EQ(target.Count(), 0);
  EXPECT_FALSE(SchemaInstance()->IsLoading());
}

// Answers the wait window with "abort" at the first chance.
class AbortingUi : public KvHeadlessUiService {
 public:
  // Counts the calls, so that the first two let the wait go on and the third one asks for the
  // abort.
  int pumps = 0;
  int waitBegin(const QString&, bool) override { return 1; }
  bool waitPump(int, int) override { return ++pumps > 2; }
};

TEST_P(DefinitionTables, CancelledSaveLeavesNoRow) {
  // The server writes the row, then works on (an AFTER trigger) while the
  // user cancels.
  conn->execSQL(QStringLiteral(
      "CREATE OR REPLACE FUNCTION public.kv_test_wolny_zapis() RETURNS trigger LANGUAGE plpgsql AS "
      "$$BEGIN PERFORM pg_sleep(3); RETURN NEW; END$$"));
  // A trigger left over from a run that broke off would make the CREATE below fail.
  conn->execSQL(QStringLiteral("DROP TRIGGER IF EXISTS kv_test_wolny ON %1.kavrin_lookupy").arg(schema()));
  // The condition on the name keeps other inserts fast. As an AFTER trigger it sleeps for 3
  // seconds once the row is written, so the cancel hits a save that already has something to undo.
  conn->execSQL(QStringLiteral("CREATE TRIGGER kv_test_wolny AFTER INSERT ON %1.kavrin_lookupy FOR EACH ROW "
                               "WHEN (NEW.nazwa = 'Wolny') EXECUTE FUNCTION public.kv_test_wolny_zapis()")
                    .arg(schema()));
  // Swapped by hand, so the old service has to be kept here and put back after the attempt.
  auto previous = KvUiService::uninstall();
  KvUiService::install(std::make_unique<AbortingUi>());
  TKvVariables list;
  TKvVariable* item = makeItem(list, QStringLiteral("Wolny"));
  try {
    // The cancel dialog mode is what brings in the wait window, and with it the abort from the
    // third pump.
    KvSaveDefinitionRow(KvDefinitionKind::Lookup, item, -1, item->Name(), {}, amCancelDialog);
    // Does not leave the test, so the service and the trigger are still put right below.
    ADD_FAILURE() << "the save was not cancelled";
  } catch (const KvDbError& e) {
    // The caller can tell a cancel from a real database error by this flag.
    EXPECT_TRUE(e.isCancelled()) << e.message().toStdString();
  }
  KvUiService::uninstall();
  if (previous) KvUiService::install(std::move(previous));
  // Removed before the last save, which uses the same name and would otherwise sleep for 3 seconds
  // too.
  conn->execSQL(QStringLiteral("DROP TRIGGER kv_test_wolny ON %1.kavrin_lookupy").arg(schema()));
  EXPECT_FALSE(conn->inTransaction());
  // The row had been written before the cancel, so a count of 0 means that the insert was rolled
  // back.
  EXPECT_EQ(conn->execSQLScalar(QStringLiteral("SELECT count(*) FROM %1.kavrin_lookupy WHERE nazwa = 'Wolny'")
                                    .arg(schema()))
                .toInt(),
            0);
  // The connection goes on working.
  EXPECT_GT(KvSaveDefinitionRow(KvDefinitionKind::Lookup, item, -1, item->Name()), 0);
}

KV_BOTH_FLAVOURS(DefinitionTables);

}  // namespace
