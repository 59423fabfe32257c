/*
 * Report definitions are written to and read from a real database here, once for each flavour.
 * Most tests save rows through a scratch list and then ask the manager's own list for them, so a
 * hit has to come from the server and not from the object just saved. The client is switched with
 * useClient to create foreign rows, and it must be switched back before the lookups that expect
 * the test's own rows. The fixture clears the manager's list around each test, because a report
 * once found is served from memory.
 */
#include "ReportRowsFixture.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/persistence/KvBlob.h"
#include "framework/core/persistence/KvSchemaRows.h"
#include "framework/core/routines/KvUtils.h"
#include "platform/base/KvScriptedUiService.h"
#include "reports/definitions/TKvReportManager.h"
#include "reports/definitions/TKvReports.h"

namespace {

class ReportRows : public ReportRowsFixture {
 protected:
  // The manager's list is shared by the whole process, so what one lookup loads is still there for
  // the next until Clear is called.
  TKvReports& reports() { return *ReportManager()->Reports(); }

  // A saved report (through a scratch list, so the manager's stays empty).
  int save(const QString& name, bool active = true, bool production = true) {
    // The list goes out of scope with the function, so the caller gets the row's id and no pointer
    // to the report.
    TKvReports scratch;
    TKvReport* r = scratch.Add();
    r->SetName(name);
    r->SetReportName(QStringLiteral("Opis ") + name);
    r->SetActive(active);
    r->SetProduction(production);
    r->SetReport("<Root><Format>KavrinReport</Format><FormatVersion>1</FormatVersion></Root>");
    // A child dataset is saved along with the report, which lets the loading test check that
    // children come back too.
    TKvReportDataset* d = r->ReportDatasets()->Add();
    d->SetName(QStringLiteral("frxFaktury"));
    d->SetDatasetName(QStringLiteral("Faktury"));
    EXPECT_TRUE(r->SaveToRDBMS());
    return r->Idx();
  }
  QVariant column(int id, const char* col) {
    // The column name is put into the SQL text because a name cannot be a bound parameter. The id
    // is bound as :id.
    return conn->execSQLScalar(
        QStringLiteral("SELECT %1 FROM %2.kavrin_raporty WHERE raport_id = :id").arg(QLatin1String(col), schema()), {id});
  }
};

TEST_P(ReportRows, InsertThenUpdate) {
  TKvReports scratch;
  TKvReport* r = scratch.Add();
  r->SetName(QStringLiteral("Faktury"));
  r->SetReportName(QStringLiteral("Zestawienie"));
  ASSERT_TRUE(r->Modified());
  ASSERT_TRUE(r->SaveToRDBMS());
  EXPECT_GT(r->Idx(), 0);
  EXPECT_EQ(r->ID(), r->Idx());
  EXPECT_FALSE(r->Modified());
  const int id = r->Idx();
  // A new report is stored active and production (it can be found).
  EXPECT_TRUE(column(id, "aktywny").toBool());
  EXPECT_TRUE(column(id, "produkcja").toBool());
  EXPECT_EQ(column(id, "raport_opis").toString(), "Zestawienie");
  EXPECT_EQ(column(id, "sesja_id").toInt(), session);
  // Read before the second save, so that the later check can show that an update raises the
  // version. The check asks for a larger number, not for exactly one more.
  const int version = column(id, "wersja").toInt();

  r->SetReportName(QStringLiteral("Zestawienie 2"));
  ASSERT_TRUE(r->SaveToRDBMS());
  EXPECT_EQ(r->Idx(), id);
  EXPECT_EQ(column(id, "raport_opis").toString(), "Zestawienie 2");
  EXPECT_GT(column(id, "wersja").toInt(), version);

  // The scratch list holds the saved object, while this lookup goes through the manager's list, so
  // found is a second object filled from the row. The name is asked in lower case although it was
  // stored with a capital.
  TKvReport* found = reports().FindReport(QStringLiteral("faktury"));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Idx(), id);
  EXPECT_EQ(found->Version(), column(id, "wersja").toInt());
  EXPECT_EQ(found->ReportName(), "Zestawienie 2");
  EXPECT_TRUE(found->Active());
  EXPECT_TRUE(found->Production());
  EXPECT_FALSE(found->Modified()) << "a report read by name is not modified";
}

TEST_P(ReportRows, AnotherClientsRowIsRefused) {
  const int id = save(QStringLiteral("Cudzy"));
  useClient(kOtherClient);
  // A new object given the id of an existing row makes the save an update of that row, here while
  // another client is current.
  TKvReports scratch;
  TKvReport* r = scratch.Add();
  r->SetName(QStringLiteral("Cudzy"));
  r->SetIdx(id);
  r->SetModified(true);
  try {
    r->SaveToRDBMS();
    FAIL() << "saved over another client's row";
  } catch (const EKvError& e) {
    // Only the start of the message is compared, up to the report's name, so the text after it may
    // vary.
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nie zapisano raportu [Cudzy]"))) << e.message().toStdString();
  }
  // A refused save leaves the object as it was, still modified and with the same id.
  EXPECT_TRUE(r->Modified());
  EXPECT_EQ(r->Idx(), id);
  useClient(kClient);
  EXPECT_EQ(column(id, "raport_opis").toString(), "Opis Cudzy");
  // A deleted row is refused the same way.
  conn->execSQL(QStringLiteral("DELETE FROM %1.kavrin_raporty WHERE raport_id = :id").arg(schema()), {id});
  // The row's own client is current again, so this refusal comes from the missing row and not from
  // the client.
  EXPECT_THROW(r->SaveToRDBMS(), EKvError);
}

// One row fits and three each miss by one condition: inactive, not production, or owned by the
// other client.
TEST_P(ReportRows, FoundByNameOnlyWhenActiveProductionAndOwn) {
  save(QStringLiteral("Wlasny"));
  save(QStringLiteral("Nieaktywny"), false, true);
  save(QStringLiteral("Testowy"), true, false);
  useClient(kOtherClient);
  save(QStringLiteral("Cudzy"));
  useClient(kClient);
  const struct {
    const char* name;
    bool found;
  } cases[] = {{"WLASNY", true}, {"wlasny", true}, {"Nieaktywny", false}, {"Testowy", false},
               {"Cudzy", false},  {"Brak", false}};
  for (const auto& c : cases)
    EXPECT_EQ(reports().FindByName(QLatin1String(c.name)) != nullptr, c.found) << c.name;
  // Six lookups leave one entry: the two spellings of the own report share it, and the four misses
  // add nothing.
  EXPECT_EQ(reports().Count(), 1);
  // Served from memory afterwards.
  conn->execSQL(QStringLiteral("DELETE FROM %1.kavrin_raporty WHERE kavrin_klient_id = %2").arg(schema()).arg(kClient));
  // The rows are gone by now, so a hit can only come from the entry loaded above.
  EXPECT_NE(reports().FindByName(QStringLiteral("Wlasny")), nullptr);
}

TEST_P(ReportRows, NamesAreLoweredByTheServerOnBothSides) {
  // The client's lower case and the server's differ (the database's
  // character type decides the server's): a name must match itself.
  save(QStringLiteral("Żółta İzba"));
  // The two spellings differ only in their first letter. The dotted capital İ stays in both, since
  // its lower case depends on the locale rules used.
  const char* cases[] = {"Żółta İzba", "żółta İzba"};
  for (const char* name : cases) {
    // Without the clearing, the second spelling could be answered by the entry that the first one
    // loaded, and the server's comparison would not be tested.
    ReportManager()->Reports()->Clear();
    EXPECT_NE(reports().FindByName(QString::fromUtf8(name)), nullptr) << name;
  }
}

TEST_P(ReportRows, LoadAllReportsReadsOwnClientUnmodified) {
  save(QStringLiteral("A"));
  save(QStringLiteral("B"));
  save(QStringLiteral("Nieaktywny"), false, true);
  useClient(kOtherClient);
  save(QStringLiteral("Cudzy"));
  useClient(kClient);
  // Four rows are stored, and the inactive one and the other client's one have to be left out.
  reports().LoadAllReports();
  QStringList names;
  for (int i = 0; i < reports().Count(); ++i) {
    names << reports().Items(i)->Name();
    EXPECT_FALSE(reports().Items(i)->Modified());
    EXPECT_EQ(reports().Items(i)->ReportDatasets()->Items(0)->Name(), "frxFaktury");
  }
  // The lists are compared in order, so the reports must be loaded as A, then B.
  EXPECT_EQ(names, (QStringList{"A", "B"}));
  EXPECT_FALSE(reports().IsLoading());
}

TEST_P(ReportRows, DuplicateActiveNameIsRefusedWithTheIndexComment) {
  save(QStringLiteral("Dubel"));
  TKvReports scratch;
  TKvReport* r = scratch.Add();
  // The name differs from the saved one only in case, and both rows are active and production, so
  // they collide.
  r->SetName(QStringLiteral("DUBEL"));
  try {
    r->SaveToRDBMS();
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_TRUE(DBErrorMessage(e).contains(
        QStringLiteral("Aktywny raport o tej nazwie (i tym samym znaczniku produkcji) już istnieje dla klienta")))
        << DBErrorMessage(e).toStdString();
  }
  // The failed insert gives no id, so the object still counts as new and can be saved again once
  // it is made inactive.
  EXPECT_EQ(r->Idx(), -1);
  // An inactive one of the same name is allowed.
  r->SetActive(false);
  EXPECT_NO_THROW(r->SaveToRDBMS());
}

TEST_P(ReportRows, BrokenPayloadIsNotKept) {
  const int id = save(QStringLiteral("Zepsuty"));
  // The doubled backslash becomes a single one in the SQL text, so the server reads a hexadecimal
  // bytea of three bytes in place of the stored template.
  conn->execSQL(QStringLiteral("UPDATE %1.kavrin_raporty SET raport = '\\x78015a'::bytea WHERE raport_id = :id").arg(schema()),
                {id});
  EXPECT_THROW(reports().FindByName(QStringLiteral("Zepsuty")), EKvError);
  // The exception must not leave a half-read report in the list, nor the list marked as loading,
  // or later lookups would work on a wrong state.
  EXPECT_EQ(reports().Count(), 0);
  EXPECT_FALSE(reports().IsLoading());
}

TEST_P(ReportRows, SnapshotRowHoldsTheManagersReports) {
  save(QStringLiteral("Migawka"));
  // The lookup is what puts the report into the manager's list. Without it the list would be empty
  // and the snapshot would have no Item0 to find.
  ASSERT_NE(reports().FindByName(QStringLiteral("Migawka")), nullptr);
  KvScopedUiService ui;
  ASSERT_TRUE(SaveReportsToDatabase());
  // The snapshot table lies in a different schema in each flavour.
  const QString table = vdq() ? QStringLiteral("public.raport") : QStringLiteral("_kavrin.raport");
  // Older snapshots of the same client may exist, so the row with the highest id is taken as the
  // one just written.
  const QByteArray blob = conn->execSQLScalar(QStringLiteral("SELECT rap FROM %1 WHERE kavrin_klient_id = %2 ORDER BY "
                                                             "raport_id DESC LIMIT 1")
                                                  .arg(table)
                                                  .arg(kClient))
                              .toByteArray();
  // The column holds compressed bytes, so the XML can be searched only after unpacking.
  const QByteArray xml = KvDecompressStream(blob);
  EXPECT_TRUE(xml.contains("<Reports Type=\"TKvReports\"><Item0>")) << xml.left(300).constData();
  EXPECT_TRUE(xml.contains("<Name>Migawka</Name>"));
}

// Parameterized tests run only when they are instantiated, which has to happen for this suite by
// name.
KV_BOTH_FLAVOURS(ReportRows);

}  // namespace
