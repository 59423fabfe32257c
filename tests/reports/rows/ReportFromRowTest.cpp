// A report read from its row prepares and exports: template bytes stored in
// the definition, read back by name, prepared over a query on the connection.

#include "ReportRowsFixture.h"

#include "platform/report/engine/KvReportEngine.h"
#include "platform/report/output/KvReportPdf.h"
#include "platform/report/template/TKvReportObjects.h"
#include "platform/report/template/TKvReportTemplate.h"
#include "reports/definitions/TKvReportManager.h"
#include "reports/definitions/TKvReports.h"
#include "reports/template/KvReportTemplateBytes.h"

#include <QtCore/QTemporaryDir>

namespace {

class ReportFromRow : public ReportRowsFixture {};

// The whole path is walked with real data: a template is built in code, stored as bytes in a
// report row, found by name, loaded, prepared against the live connection and exported to PDF.
TEST_P(ReportFromRow, StoredTemplatePreparesAndExports) {
  TKvReportTemplate t;
  t.SetTitle(QStringLiteral("Klienci"));
  TKvReportPage* page = t.AddPage(QStringLiteral("Page1"));
  // The marks are filled in order: the schema, then the two client ids. ORDER BY 1 sorts by id,
  // and the exact comparison of texts below therefore needs kClient to be the smaller of the two.
  t.AddQuery(QStringLiteral("Klienci"),
             QStringLiteral("SELECT kavrin_klient_id AS id FROM %1.kavrin_klienci WHERE kavrin_klient_id IN (%2, %3) "
                            "ORDER BY 1")
                 .arg(schema())
                 .arg(kClient)
                 .arg(kOtherClient));
  auto* band = page->AddBand<TKvMasterData>(QStringLiteral("Master"), 6);
  band->SetDataSet(QStringLiteral("Klienci"));
  auto* txt = band->AddObject<TKvReportText>(QStringLiteral("M1"));
  txt->SetText(QStringLiteral("Klient [ID]"));
  txt->SetWidth(60);
  txt->SetHeight(5);

  // Saved through a list of its own, so the manager's list, emptied by the fixture, has to get the
  // report from its row.
  TKvReports scratch;
  TKvReport* r = scratch.Add();
  r->SetName(QStringLiteral("Klienci"));
  r->SetReport(KvSaveReportTemplate(t));
  ASSERT_TRUE(r->SaveToRDBMS());

  TKvReport* found = ReportManager()->Reports()->FindReport(QStringLiteral("KLIENCI"));
  ASSERT_NE(found, nullptr);
  auto loaded = KvLoadReportTemplate(found->Report());
  // The engine is given a reference to the loaded template, so loaded has to stay alive as long as
  // the engine is used.
  KvReportEngine e(*loaded);
  e.setConnection(conn.get());
  auto prepared = e.prepare();
  ASSERT_TRUE(prepared);
  QStringList texts;
  // Two rows give two master bands on the first page, so its items are two texts in row order.
  for (const KvPrimitive& i : prepared->pages[0].items) texts << i.text;
  EXPECT_EQ(texts, (QStringList{QStringLiteral("Klient %1").arg(kClient), QStringLiteral("Klient %1").arg(kOtherClient)}));
  QTemporaryDir dir;
  EXPECT_NO_THROW(kvExportPdf(*prepared, dir.filePath(QStringLiteral("k.pdf"))));
}

KV_BOTH_FLAVOURS(ReportFromRow);

}  // namespace
