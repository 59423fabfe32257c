/*
 * Checks the option objects of a dataset definition: which values their setters refuse, which
 * settings change others, how a record's identifier text is built, and what Assign and the XML
 * streamer carry over. Each test works on one dataset freshly added to the shared schema. Refusals
 * depend on the schema's state, so tests open the Designing or Loading guards where a rule needs
 * them. Expected messages are compared word for word, so a changed text in a setter breaks these
 * tests.
 */
#include "DefTestSupport.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "platform/base/KvError.h"

#include <gtest/gtest.h>

namespace {

// The dataset belongs to the schema's list, and ds just points to it. Clearing the list in
// TearDown frees it and keeps its name and settings out of the next test.
class KvDataSetOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ds = SchemaInstance()->Datasets()->Add();
    ds->SetName("Faktury");
  }
  void TearDown() override { SchemaInstance()->Datasets()->Clear(); }
  // Returns the message of the refusal, or an empty string when the call went through. Other
  // exception types are not caught and fail the test.
  QString refusal(const std::function<void()>& f) {
    try {
      f();
    } catch (const EKvError& e) {
      return e.message();
    }
    return {};
  }
  TKvDataSet* ds = nullptr;
};

}  // namespace

TEST_F(KvDataSetOptionsTest, AdvisoryLocksNeedAnUpdateTable) {
  auto* o = ds->AdvisoryLockOptions();
  EXPECT_EQ(refusal([&] { o->SetActive(true); }),
            QStringLiteral("Dla włączonych FDvisoryLocks musi być zdefiniowane UpdateTableName"));
  // The check runs before the store, so a refused value leaves the old one in place.
  EXPECT_FALSE(o->Active());
  {
    // While loading, the table name may still be to come, so the setter must accept the value
    // without it.
    Loading l;  // a stored definition loads whatever its order
    o->SetActive(true);
  }
  EXPECT_TRUE(o->Active());
  o->SetActive(false);  // switching off always works
  ds->SetUpdateTableName("public.faktury");
  o->SetActive(true);
  EXPECT_TRUE(o->Active());
}

TEST_F(KvDataSetOptionsTest, CheckVersionRulesWhileDesigning) {
  auto* o = ds->AdvisoryLockOptions();
  o->SetCheckVersion(true);  // run time: no checks
  o->SetCheckVersion(false);
  // Stays in force to the end of the test, so each call from here on is checked.
  Designing d;
  EXPECT_EQ(refusal([&] { o->SetCheckVersion(true); }),
            QStringLiteral("Dla włączonej opcji CheckVersion musi być zdefiniowana kolumna data_aktualizacji, dtak lub "
                           "pole VersionField"));
  // Upper case is enough to meet the demand for a dtak column, so the name is matched without
  // regard to case. The next refusal then comes from the second rule.
  ds->Fields()->Add()->SetName("DTAK");
  const QString second = QStringLiteral(
      "Dla włączonej opcji CheckVersion RefreshMode musi się równać rmAll oraz DataSet musi posiadać zdefiniowany "
      "statement typu arFetchRow");
  EXPECT_EQ(refusal([&] { o->SetCheckVersion(true); }), second);
  // Half of the second rule is now met, and the message stays the same until a fetch-row statement
  // exists too.
  ds->SetRefreshMode(KvUpd::rmAll);
  EXPECT_EQ(refusal([&] { o->SetCheckVersion(true); }), second);
  TKvStatement* fetch = ds->Statements()->Add();
  fetch->SetCommandType(KvUpd::arFetchRow);
  fetch->SetDefault(true);
  EXPECT_TRUE(refusal([&] { o->SetCheckVersion(true); }).isEmpty());
  EXPECT_TRUE(o->CheckVersion());
  // Shows that changes made while designing mark the dataset as modified.
  EXPECT_TRUE(ds->Modified());
}

TEST_F(KvDataSetOptionsTest, FastUpdatesSetsTheOtherUpdateOptions) {
  auto* u = ds->UpdateOptions();
  // All three start away from the values that fast updates force, so the checks below can't pass
  // by accident.
  u->SetLockMode(KvUpd::lmPessimistic);
  u->SetRefreshMode(KvUpd::rmAll);
  u->SetUpdateMode(KvUpd::upWhereAll);
  u->SetFastUpdates(true);
  EXPECT_EQ(u->LockMode(), KvUpd::lmNone);
  EXPECT_EQ(u->RefreshMode(), KvUpd::rmManual);
  EXPECT_EQ(u->UpdateMode(), KvUpd::upWhereKeyOnly);
  // The forced values are not locked: a single option can be changed while fast updates are on.
  // Switching them off keeps that change and does not bring rmManual back.
  u->SetRefreshMode(KvUpd::rmAll);
  u->SetFastUpdates(false);
  EXPECT_EQ(u->RefreshMode(), KvUpd::rmAll);
  // The dataset's own RefreshMode reads the same setting as its update options.
  EXPECT_EQ(ds->RefreshMode(), KvUpd::rmAll);
}

// Each <name> is replaced by the record's field of that name, also when it occurs twice. A name
// without a field, here <brak>, stays as written, and the field "inne" is ignored because the text
// does not mention it.
TEST_F(KvDataSetOptionsTest, BusinessObjectIdentifierText) {
  auto* b = ds->BusinessObjectOptions();
  b->SetBusinessObjectIdentifier("<numer>/<rok> (<numer>) <brak>");
  const QList<KvRecordField> record = {{"numer", "17"}, {"rok", "2026"}, {"inne", "x"}};
  EXPECT_EQ(b->GetBusinessObjectIdentifierString(&record), QStringLiteral("17/2026 (17) <brak>"));
  EXPECT_TRUE(b->GetBusinessObjectIdentifierString(nullptr).isEmpty());
}

TEST_F(KvDataSetOptionsTest, AssignCopiesAndRefusesOtherClasses) {
  TKvDatasets other;
  TKvDataSet* src = other.Add();
  src->MasterDetailsOptions()->SetMasterDataSet("Kontrahenci");
  src->MasterDetailsOptions()->SetDetailDelay(0);
  src->BusinessObjectOptions()->SetBusinessObjectPage("StronaFaktury");
  src->ListenNotifyOptions()->SetActive(true);
  ds->MasterDetailsOptions()->Assign(src->MasterDetailsOptions());
  ds->BusinessObjectOptions()->Assign(src->BusinessObjectOptions());
  ds->ListenNotifyOptions()->Assign(src->ListenNotifyOptions());
  EXPECT_EQ(ds->MasterDetailsOptions()->MasterDataSet(), QStringLiteral("Kontrahenci"));
  EXPECT_EQ(ds->MasterDetailsOptions()->DetailDelay(), 0);
  // The identifier is copied along with the rest, so both objects carry the same GUID afterwards.
  EXPECT_EQ(ds->BusinessObjectOptions()->GUID(), src->BusinessObjectOptions()->GUID());
  EXPECT_TRUE(ds->ListenNotifyOptions()->Active());
  // Both are option objects of a dataset, but the classes differ, so Assign throws instead of
  // copying what they might share.
  EXPECT_THROW(ds->UpdateOptions()->Assign(src->MasterDetailsOptions()), EKvConvertError);
}

TEST_F(KvDataSetOptionsTest, MasterDetailsStoredOnlyWhenLinked) {
  TKvXMLStreamer streamer;
  EXPECT_FALSE(streamer.ToXml(ds).contains("MasterDetailsOptions"));
  // A delay by itself does not link the dataset to a master, so the whole element is still left
  // out. Once the master fields are set, the delay of 5 is written with them.
  ds->MasterDetailsOptions()->SetDetailDelay(5);
  EXPECT_FALSE(streamer.ToXml(ds).contains("MasterDetailsOptions"));
  ds->MasterDetailsOptions()->SetMasterFields("ID");
  EXPECT_TRUE(streamer.ToXml(ds).contains(
      "<MasterDetailsOptions Type=\"TKvMasterDetailsOptions\"><DetailDelay>5</DetailDelay><MasterFields>ID</MasterFields>"
      "</MasterDetailsOptions>"));
}
