// The demo application's seed on the demo database (kavrin_demo_test, made by
// the test script from db/kavrin and db/demo): logged in as DEMO, it stores the
// definition; a second run writes nothing; what is stored reads back.

#include "KvSessionTestSupport.h"

#include "framework/core/model/KvDataSetParts.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvLookup.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/persistence/KvSchemaRows.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "framework/core/session/TUser.h"
#include "framework/core/variables/TKvVariable.h"
#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "framework/ui/menu/KvGUIMenuApp.h"
#include "framework/ui/menu/TKvGUIMenuComponent.h"
#include "framework/ui/menu/TKvGUIMenuKinds.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "scripting/KvScripting.h"
#include "scripting/TKvGlobalScript.h"
#include "shell/pages/KvRegisterPageClasses.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/pages/TKvUICustomPage.h"
#include "tools/seed/KvDemoPages.h"
#include "tools/seed/KvDemoSeed.h"

#include <gtest/gtest.h>

namespace {

// The seeded definition stays in this database after the test, so a repeated run starts from
// stored rows and not from an empty state.
const QString kDatabase = QStringLiteral("kavrin_demo_test");

// Adds up the rows of five definition tables for client 100, the client the test logs in with, in
// one scalar query. A duplicate inserted by a second seed run raises the sum, but a row rewritten
// in place leaves it as it was, so the sum alone cannot prove that nothing was written.
int definitionRows(KvConnection& admin) {
  return admin
      .execSQLScalar(QStringLiteral(
          "SELECT (SELECT count(*) FROM _kavrin.kavrin_obiekty_biznesowe WHERE kavrin_klient_id = 100) + "
          "(SELECT count(*) FROM _kavrin.kavrin_lookupy WHERE kavrin_klient_id = 100) + "
          "(SELECT count(*) FROM _kavrin.kavrin_zmienne WHERE kavrin_klient_id = 100) + "
          "(SELECT count(*) FROM _kavrin.kavrin_schemat WHERE kavrin_klient_id = 100) + "
          "(SELECT count(*) FROM _kavrin.kavrin_strony WHERE kavrin_klient_id = 100)"))
      .toInt();
}

TEST(KvDemoSeed, StoresTheDefinitionOnceAndItReadsBack) {
  KV_REQUIRE_PG();
  KvSessionTestScope scope;
  KvScripting::install();
  KvRegisterUIClasses();
  KvRegisterPageClasses();
  KvInstallGUIMenuApp();
  UIApp()->Clear();
  KvSessionFixture fx(kDatabase);
  // The connection manager is shared by the whole process, so the definition gets a unique name,
  // and the login below refers to the connection by that same name.
  const QString def = KvSessionFixture::uniqueName(QStringLiteral("DEF_"));
  KvConnectionManager::instance().definitions().add(kvSessionDef(def, kDatabase));
  TKvDaneLogowania login;
  login.NazwaUzytkownika = QStringLiteral("DEMO");
  login.Haslo = QStringLiteral("demo");
  login.ConnectionDefName = def;
  login.Klient = 100;
  // The result alone would not say why a login failed, so the message lists the texts collected by
  // the scope's test UI, separated by a bar.
  ASSERT_TRUE(CurrentUser()->Zaloguj(login)) << scope.ui().texts().join(QLatin1Char('|')).toStdString();

  KvDemoSeed::Run();  // the first run of this database writes; a repeated test run may find it done
  // Counted after the first run and not before it, so the check holds on a new database as well as
  // on one already seeded: the second run alone has to leave the number unchanged.
  const int rows = definitionRows(fx.admin());
  const KvDemoSeed::Result again = KvDemoSeed::Run();
  // Catches a row rewritten in place, which the row count misses. The names of the definitions
  // written again appear in the failure message.
  EXPECT_TRUE(again.written.isEmpty()) << again.written.join(QLatin1Char(' ')).toStdString();
  EXPECT_FALSE(again.schemaRowWritten);
  EXPECT_EQ(definitionRows(fx.admin()), rows);

  // A fresh schema reads every definition back from its rows.
  TKvSchema* schema = SchemaInstance();
  // Without emptying these collections the lookups below could find the objects left in memory by
  // the seed, and the test would pass without the stored rows being read.
  schema->Datasets()->Clear();
  schema->Lookups()->Clear();
  schema->Variables()->Clear();
  for (const QString& name : KvDemoSeed::DataSourceNames()) ASSERT_NE(schema->GetDatasetByName(name), nullptr) << name.toStdString();
  TKvDataSet* orders = schema->GetDatasetByName(QStringLiteral("ZAMOWIENIA"));
  // The select takes the year as :ROK. Further down, the first parameter of this data source is
  // checked to draw on the variable ROK_ZAMOWIEN, the one the year box of the orders page edits.
  EXPECT_TRUE(orders->FindDefaultStatement(KvUpd::arSelect)->SQLText().contains(QStringLiteral(":ROK")));
  // The orders page depends on this: its buttons apply or cancel cached updates, while those of
  // the contractor and product pages post or cancel a single row.
  EXPECT_TRUE(orders->CachedUpdates());
  EXPECT_TRUE(orders->UseSchemaAdapter());
  TKvDataSet* lines = schema->GetDatasetByName(QStringLiteral("POZYCJE_ZAMOWIEN"));
  // The detail names its master by data source name and joins it on zamowienie_id, a column which
  // the grid of the lines carries hidden.
  EXPECT_EQ(lines->MasterDetailsOptions()->MasterDataSet(), QStringLiteral("ZAMOWIENIA"));
  EXPECT_EQ(lines->MasterDetailsOptions()->MasterFields(), QStringLiteral("zamowienie_id"));
  TKvDataSet* contractors = schema->GetDatasetByName(QStringLiteral("KONTRAHENCI"));
  ASSERT_NE(contractors->FindDefaultStatement(KvUpd::arUpdate), nullptr);
  EXPECT_TRUE(contractors->FindDefaultStatement(KvUpd::arUpdate)->SQLText().startsWith(QStringLiteral("UPDATE demo.kontrahenci")));
  // Eight matches the column list of the contractors' grid: the key kontrahent_id and the seven
  // fields from nazwa to aktywny.
  EXPECT_EQ(contractors->Fields()->Count(), 8);
  // The list takes the page's advanced filter; the card reads one contractor
  // through a provider of its own.
  EXPECT_TRUE(contractors->FindDefaultStatement(KvUpd::arSelect)->SQLText().contains(
      QStringLiteral("{IF &BO_FILTER_MACRO} WHERE &BO_FILTER_MACRO {FI}")));
  ASSERT_NE(contractors->Macros()->FindByName(QStringLiteral("BO_FILTER_MACRO")), nullptr);
  TKvDataSet* card = schema->GetDatasetByName(QStringLiteral("KONTRAHENT"));
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(contractors->Cacheable());
  EXPECT_FALSE(card->Cacheable());
  EXPECT_TRUE(card->FindDefaultStatement(KvUpd::arSelect)->SQLText().contains(QStringLiteral(":kontrahent_id")));
  EXPECT_EQ(card->Fields()->Count(), 9);  // with the note of the tab "Notatka"
  EXPECT_EQ(lines->FindDefaultStatement(KvUpd::arInsert), nullptr);  // generated from the update table
  auto* lookup = qobject_cast<TKvLookup*>(schema->Lookups()->FindByName(QStringLiteral("PRODUKT_NAZWA")));
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(lookup->LookupSource(), QStringLiteral("PRODUKTY"));
  auto* year = qobject_cast<TKvVariable*>(schema->Variables()->FindByName(QStringLiteral("ROK_ZAMOWIEN")));
  ASSERT_NE(year, nullptr);
  EXPECT_TRUE(year->GlobalScope());
  EXPECT_EQ(orders->Params()->Items(0)->Variable(), QStringLiteral("ROK_ZAMOWIEN"));

  // Every page reads back through the page cache as it was built.
  UIApp()->Clear();
  for (const QString& name : KvDemoPages::Names()) {
    TKvUICustomPage* stored = UIApp()->FindPageByName(name);
    ASSERT_NE(stored, nullptr) << name.toStdString();
    std::unique_ptr<TKvUICustomPage> built = KvDemoPages::Build(name);
    // A page just built has no row behind it, so it borrows the ID and version of the stored one.
    // Any difference left between the two forms then comes from the definition itself.
    built->SetID(stored->ID());
    built->SetPageVersion(stored->PageVersion());
    EXPECT_EQ(KvDemoPages::StoredForm(stored), KvDemoPages::StoredForm(built.get())) << name.toStdString();
    // The lookup by name returns a single page and would hide a second row with the same name, so
    // the rows are counted too.
    EXPECT_EQ(fx.admin()
                  .execSQLScalar(QStringLiteral("SELECT count(*) FROM _kavrin.kavrin_strony WHERE nazwa = :n AND "
                                                "kavrin_klient_id = 100"),
                                 {name})
                  .toInt(),
              1)
        << name.toStdString();
  }

  GUIMenuApp()->Clear();
  LoadSchemaFromDatabase();
  ASSERT_EQ(GUIMenuApp()->GetCount(), 1);
  // Goes down two levels, from the single top entry to its first child. The loop below expects
  // page entries as the children of that folder.
  TKvGUIMenuCompositeBase* folder = GUIMenuApp()->GetChild(0)->GetChild(0);
  ASSERT_NE(folder, nullptr);
  QStringList pages;
  for (int i = 0; i < folder->GetCount(); ++i) pages << qobject_cast<TKvGUIMenuPage*>(folder->GetChild(i))->PageName();
  // Comparing the lists also fixes the order of the entries. KONTRAHENT has none here: the
  // contractors' page opens it through its links.
  EXPECT_EQ(pages, QStringList({"KONTRAHENCI", "PRODUKTY", "ZAMOWIENIA", "KARTY_KATALOGOWE"}));
  EXPECT_TRUE(TKvGlobalScript::instance()->GlobalScript().contains(QStringLiteral("OpisZamowienia")));
  // The page scripts call this routine by name on F1, so renaming it means changing keyHandler as
  // well.
  EXPECT_TRUE(TKvGlobalScript::instance()->GlobalScript().contains(QStringLiteral("PomocStrony")));
  // The demo user may show the pages the menu opens.
  EXPECT_TRUE(CurrentUser()->GetPermission(QStringLiteral("kontrahenci.show")));

  // The data sources open on the demo tables: the orders of the year in the
  // variable (the newest orders are this year's), with their contractors' names.
  TKvCustomProvider* contractorsProvider = ProviderFactory()->CreateProvider(QStringLiteral("KONTRAHENCI"));
  ASSERT_NE(contractorsProvider, nullptr) << scope.ui().texts().join(QLatin1Char('|')).toStdString();
  KvDataSet* rowsOfContractors = contractorsProvider->DataSet();
  // Going to the last row makes the dataset read to its end, so the count is complete even if rows
  // arrive in portions. No filter is set, so it must equal the whole table.
  rowsOfContractors->last();
  EXPECT_EQ(rowsOfContractors->recordCount(),
            fx.admin().execSQLScalar(QStringLiteral("SELECT count(*) FROM demo.kontrahenci")).toInt());
  TKvCustomProvider* ordersProvider = ProviderFactory()->CreateProvider(QStringLiteral("ZAMOWIENIA"));
  ASSERT_NE(ordersProvider, nullptr) << scope.ui().texts().join(QLatin1Char('|')).toStdString();
  KvDataSet* rowsOfOrders = ordersProvider->DataSet();
  ASSERT_FALSE(rowsOfOrders->isEmpty());
  // Finds the name by a second way: the key from the current order is looked up in the
  // contractors' table over the admin connection, and the provider's joined name must agree with
  // it.
  const QVariant contractor = fx.admin().execSQLScalar(
      QStringLiteral("SELECT nazwa FROM demo.kontrahenci WHERE kontrahent_id = :k"),
      {rowsOfOrders->fieldByName(QStringLiteral("kontrahent_id"))->value()});
  EXPECT_EQ(rowsOfOrders->fieldByName(QStringLiteral("kontrahent"))->asString(), contractor.toString());
  // The providers go before the connection is released, so they do not outlive it. The dataset
  // pointers taken from them must not be used after this.
  KvFreeProviderFactory();
  CurrentUser()->ReleaseConnection();
}

}  // namespace
