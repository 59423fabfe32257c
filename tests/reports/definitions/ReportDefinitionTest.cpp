/*
 * Checks report definitions from creation to preview: defaults, change tracking, copying, the
 * stored XML form, the permission rule and the manager's lookup. Most tests build reports in a
 * local list, while loading state and preview go through the shared ReportManager(), whose list is
 * emptied after each test. Messages to the user are caught by a scoped UI service, so their text
 * and type can be compared. Defaults matter beyond the first test, since the stored form leaves
 * them out and relies on a new report already having them.
 */
#include "framework/core/persistence/KvSchemaRows.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "platform/base/KvScriptedUiService.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/report/template/TKvReportVariables.h"
#include "reports/definitions/KvReportAccess.h"
#include "reports/definitions/TKvReportManager.h"
#include "reports/definitions/TKvReports.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

namespace {

// The manager outlives a single test, so reports added to its list would otherwise be found by the
// tests that run later.
struct Fixture : ::testing::Test {
  void TearDown() override { ReportManager()->Reports()->Clear(); }
};
using ReportDefinition = Fixture;

TEST_F(ReportDefinition, NewReportDefaults) {
  TKvReports list;
  TKvReport* r = list.Add();
  EXPECT_TRUE(r->Active());
  EXPECT_TRUE(r->Production());
  EXPECT_FALSE(r->AutoOffline());
  EXPECT_EQ(r->Destination(), KvReportTypes::redPreview);
  EXPECT_EQ(r->Idx(), -1);
  EXPECT_EQ(r->ID(), -1);
  EXPECT_EQ(r->ReportName(), "<brak>");
  EXPECT_FALSE(r->Modified());
  EXPECT_EQ(r->ReportDatasets()->Count(), 0);
  EXPECT_EQ(r->Variables()->Count(), 0);
  // Idx and ID are two names for one number: setting either is seen through the other, and both
  // start at -1.
  r->SetID(12);
  EXPECT_EQ(r->Idx(), 12);
  r->SetIdx(13);
  EXPECT_EQ(r->ID(), 13);
}

TEST_F(ReportDefinition, SettersMarkOnlyOnChangeAndNotWhileLoading) {
  TKvReports list;
  TKvReport* r = list.Add();
  // Each row pairs a call that writes back the current value with one that alters it. The altering
  // call must give a new value every time, since it runs twice: Active goes from true to false
  // while loading, then back to true.
  const struct {
    const char* what;
    std::function<void()> same, change;
  } cases[] = {
      {"Active", [&] { r->SetActive(r->Active()); }, [&] { r->SetActive(!r->Active()); }},
      {"Production", [&] { r->SetProduction(r->Production()); }, [&] { r->SetProduction(!r->Production()); }},
      {"AutoOffline", [&] { r->SetAutoOffline(r->AutoOffline()); }, [&] { r->SetAutoOffline(!r->AutoOffline()); }},
      {"ReportName", [&] { r->SetReportName(r->ReportName()); }, [&] { r->SetReportName("X" + r->ReportName()); }},
      {"Name", [&] { r->SetName(r->Name()); }, [&] { r->SetName("N" + r->Name()); }},
  };
  for (const auto& c : cases) {
    // The previous row ends with the flag set, so it has to be cleared before this row can show
    // anything.
    r->SetModified(false);
    c.same();
    EXPECT_FALSE(r->Modified()) << c.what;
    // Loading is switched on for the manager's list, although the report belongs to a local one.
    // The setters still stay quiet, so loading anywhere in that list suppresses marking here too.
    ReportManager()->Reports()->BeginLoading();
    c.change();
    ReportManager()->Reports()->EndLoading();
    EXPECT_FALSE(r->Modified()) << c.what << " while loading";
    c.change();
    EXPECT_TRUE(r->Modified()) << c.what;
  }
}

TEST_F(ReportDefinition, AssignReplacesDataSetsWithNames) {
  TKvReports list;
  TKvReport* a = list.Add();
  TKvReport* b = list.Add();
  a->SetName(QStringLiteral("A"));
  a->SetReportName(QStringLiteral("Raport A"));
  a->SetAutoOffline(true);
  a->SetActive(false);
  a->SetReport("<Root/>");
  // The dataset name is the item name without its first three characters: "frxFaktury" gives
  // "Faktury".
  for (const char* n : {"frxFaktury", "frxPozycje"}) {
    TKvReportDataset* d = a->ReportDatasets()->Add();
    d->SetName(QLatin1String(n));
    d->SetDatasetName(QLatin1String(n).mid(3));
    d->SetRangeEnd(KvReportEnums::reCount);
    d->SetRangeEndCount(5);
  }
  // This item must vanish: Assign replaces the list instead of adding to it, so the count
  // afterwards is 2 and not 3.
  b->ReportDatasets()->Add()->SetName(QStringLiteral("Old"));
  b->SetName(QStringLiteral("B"));
  // Name and Active belong to the target and survive the copy: b stays "B" and active although a
  // is inactive. The caption, the offline flag, the template and the datasets come from a.
  b->Assign(a);
  EXPECT_EQ(b->Name(), "B");
  EXPECT_TRUE(b->Active());
  EXPECT_TRUE(b->AutoOffline());
  EXPECT_EQ(b->ReportName(), "Raport A");
  EXPECT_EQ(b->Report(), "<Root/>");
  ASSERT_EQ(b->ReportDatasets()->Count(), 2);
  EXPECT_EQ(b->ReportDatasets()->Items(0)->Name(), "frxFaktury");
  EXPECT_EQ(b->ReportDatasets()->Items(1)->DatasetName(), "Pozycje");
  EXPECT_EQ(b->ReportDatasets()->Items(1)->RangeEndCount(), 5);
  // An item's own Assign leaves its name.
  TKvReportDataset* d = b->ReportDatasets()->Items(0);
  // Copying a whole list carries the item names over, but copying one item into another does not:
  // the dataset becomes "Pozycje" while the name stays "frxFaktury".
  d->Assign(a->ReportDatasets()->Items(1));
  EXPECT_EQ(d->Name(), "frxFaktury");
  EXPECT_EQ(d->DatasetName(), "Pozycje");
}

TEST_F(ReportDefinition, StoredFormRoundTrip) {
  TKvReports list;
  TKvReport* a = list.Add();
  a->SetName(QStringLiteral("Faktury"));
  a->SetReport("<Root><Format>KavrinReport</Format></Root>");
  TKvXMLStreamer s;
  QByteArray xml = s.ToXml(a);
  // Values equal to the default are not written: Active is still true and therefore absent, while
  // Production appears once it is set to False.
  EXPECT_FALSE(xml.contains("<ReportDatasets")) << "an empty list is not stored";
  EXPECT_FALSE(xml.contains("<Active>"));
  a->ReportDatasets()->Add()->SetName(QStringLiteral("frxFaktury"));
  a->SetProduction(false);
  xml = s.ToXml(a);
  EXPECT_TRUE(xml.contains("<ReportDatasets Type=\"TKvReportDatasets\"><Item0>")) << xml.constData();
  EXPECT_TRUE(xml.contains("<Production>False</Production>"));
  TKvReport* b = list.Add();
  // The target is a new report, so Active, which the XML does not mention, keeps its default of
  // true.
  s.FromXml(b, xml);
  EXPECT_FALSE(b->Production());
  EXPECT_TRUE(b->Active());
  EXPECT_EQ(b->Report(), a->Report());
  EXPECT_EQ(b->ReportDatasets()->Items(0)->Name(), "frxFaktury");
}

// The permission is built from Name, not from ReportName: "Faktury.preview" or "Faktury.all" opens
// the report. "Faktury.edit" is not enough, and neither is the preview right of another report.
TEST_F(ReportDefinition, AccessRule) {
  TKvReports list;
  TKvReport* r = list.Add();
  r->SetName(QStringLiteral("Faktury"));
  r->SetReportName(QStringLiteral("Zestawienie faktur"));
  const struct {
    QSet<QString> held;
    bool may;
  } cases[] = {
      {{"Faktury.preview"}, true},
      {{"Faktury.all"}, true},
      {{"Faktury.preview", "Faktury.all"}, true},
      {{"Faktury.edit"}, false},
      {{"Inne.preview"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    // A fresh service for each row starts with no recorded messages, so exactly one text can be
    // expected after a refusal and none after a grant.
    KvScopedUiService ui;
    auto has = [&](const QString& p) { return c.held.contains(p); };
    EXPECT_EQ(KvMayOpenReport(*r, has), c.may);
    if (c.may) {
      EXPECT_NO_THROW(KvCheckReportAccess(*r, has));
      EXPECT_TRUE(ui.scripted().texts().isEmpty());
    } else {
      // The check differs from KvMayOpenReport in that a refusal shows a warning before it throws.
      // The text names the report by ReportName and the needed permission by Name.
      EXPECT_THROW(KvCheckReportAccess(*r, has), EKvAbort);
      ASSERT_EQ(ui.scripted().texts().size(), 1);
      EXPECT_EQ(ui.scripted().texts().first(),
                "System nie może otworzyć raportu [ Zestawienie faktur ].\r\nUżytkownik nie ma przypisanego "
                "uprawnienia [ Faktury.preview ].");
      EXPECT_EQ(ui.scripted().lastCall().type, mtWarning);
    }
  }
}

TEST_F(ReportDefinition, ManagerStateAndMissingReport) {
  TKvReportManager* m = ReportManager();
  EXPECT_FALSE(m->IsDesigning());
  m->StartDesigning();
  EXPECT_TRUE(m->IsDesigning());
  m->Designed();
  EXPECT_FALSE(m->IsDesigning());
  EXPECT_EQ(KvSchemaParts::Installed().ReportManager(), m);

  KvScopedUiService ui;
  m->Reports()->Add()->SetName(QStringLiteral("Jest"));
  int runs = 0;
  // The runner takes the place of the real preview and counts its calls. It is static and captures
  // locals by reference, so it is reset at the end before they go out of scope.
  TKvReportManager::SetPreviewRunner([&](TKvReport& r, QObject**) {
    ++runs;
    EXPECT_EQ(r.Name(), "Jest");
    return true;
  });
  QObject* form = nullptr;
  // Lookup by name ignores case: "JEST" finds the report called "Jest".
  m->Preview(QStringLiteral("JEST"), &form);
  EXPECT_EQ(runs, 1);
  // For an unknown name the runner is not called, the form pointer stays null and one error
  // message is shown.
  m->Preview(QStringLiteral("Brak"), &form);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(form, nullptr);
  ASSERT_EQ(ui.scripted().texts(), QStringList{"Nie znaleziono raportu"});
  EXPECT_EQ(ui.scripted().lastCall().type, mtError);
  TKvReportManager::SetPreviewRunner(nullptr);
}

}  // namespace
