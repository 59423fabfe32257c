/*
 * Everything a report run needs is set up here without a server: a provider over memory rows that
 * counts calls, a small text helper and a fixture with one report definition. The fixture swaps
 * process-wide services for test ones in SetUp and puts the previous settings and permission check
 * back in TearDown. A test usually builds a template, stores it in the report with useTemplate,
 * adds the datasets it lists with addDataset, and runs it over one or more counting providers. The
 * providers' counters and the scripted UI's texts then show what the run did.
 */
#pragma once
// A report definition with a small template, the scripted UI service, every
// right granted and a private settings tree.

#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/session/KvPermissions.h"
#include "framework/core/session/TUser.h"
#include "platform/base/KvScriptedUiService.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvMemDataSet.h"
#include "platform/os/KvSettings.h"
#include "platform/report/template/TKvReportBands.h"
#include "platform/report/template/TKvReportObjects.h"
#include "platform/report/template/TKvReportTemplate.h"
#include "reports/definitions/TKvReport.h"
#include "reports/definitions/TKvReportManager.h"
#include "reports/template/KvReportTemplateBytes.h"
#include "scripting/KvScripting.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// A provider of rows in memory that counts what the run asks of it.
class KvCountingProvider : public TKvCustomProvider {
 public:
  // The name is what the binding matches against the definition's dataset names. Rows are
  // optional, and without them the dataset is left as the base class made it. An inactive provider
  // is used to test that the binding refuses it.
  KvCountingProvider(const QString& dataSetName, std::unique_ptr<KvDataSet> rows = {}, bool active = true)
      : TKvCustomProvider(dataSetName, QString()), active_(active) {
    if (rows) FDataSet = std::move(rows);
  }
  bool IsActive() override { return active_; }
  void FetchAll() override { ++fetchAll; }
  void Refresh() override { ++refresh; }
  bool RefreshRecord() override {
    ++refreshRecord;
    return true;
  }
  // The two calls are counted separately and not kept as one state, so a test can see both that
  // controls came back and how many times they were switched.
  void DisableControls() override { ++disabled; }
  void EnableControls() override { ++enabled; }
  void Offline() override { ++offline; }
  int fetchAll = 0, refresh = 0, refreshRecord = 0, disabled = 0, enabled = 0, offline = 0;

 private:
  bool active_;
};

// The text is placed at the top of its band with a height of 5, which fits the bands of 6 and 10
// used by the tests.
inline TKvReportText* kvRunText(TKvReportBand* band, const QString& name, const QString& value, double left,
                                double width) {
  auto* t = band->AddObject<TKvReportText>(name);
  t->SetText(value);
  t->SetLeft(left);
  t->SetWidth(width);
  t->SetHeight(5);
  return t;
}

class ReportRunFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    KvScripting::install();
    KvRegisterReportClasses();
    // The service takes ownership, and ui is only a plain pointer for scripting answers and
    // reading calls. It is valid until the service is uninstalled in TearDown.
    ui = new KvScriptedUiService;
    KvUiService::install(std::unique_ptr<KvUiService>(ui));
    // Grants each right asked for, and keeps the previous check so that it can be restored.
    previousCheck = KvPermissions::SetCheck([](const QString&) { return true; });
    // The settings file is placed in this folder, so the setup stops here if the folder could not
    // be made.
    ASSERT_TRUE(config.isValid());
    previousSettings = KvSettings::installUser(std::make_unique<KvSettings>(config.filePath(QStringLiteral("kavrin.ini"))));
    CurrentUser()->SetImie(QStringLiteral("Jan"));
    CurrentUser()->SetNazwisko(QStringLiteral("Kowalski"));
    report = std::make_unique<TKvReport>();
    report->SetName(QStringLiteral("LISTA KLIENTOW"));
    report->SetReportName(QStringLiteral("Lista klientów"));
  }
  void TearDown() override {
    // The report goes first, while the services installed in SetUp are still in place.
    report.reset();
    KvSettings::installUser(std::move(previousSettings));
    KvPermissions::SetCheck(previousCheck);
    KvUiService::uninstall();
  }

  // A page with a title and a data band over "KLIENCI" (frxKlienci).
  TKvReportTemplate* clientsTemplate(TKvReportTemplate& t) {
    t.AddDataSet(QStringLiteral("frxKlienci"), QStringLiteral("KLIENCI"));
    TKvReportPage* page = t.AddPage(QStringLiteral("Page1"));
    title = page->AddBand<TKvReportTitle>(QStringLiteral("Title"), 10);
    kvRunText(title, QStringLiteral("T1"), QStringLiteral("Przygotował: [Imie] [Nazwisko]"), 0, 120);
    master = page->AddBand<TKvMasterData>(QStringLiteral("Master"), 6);
    master->SetDataSet(QStringLiteral("KLIENCI"));
    kvRunText(master, QStringLiteral("M1"), QStringLiteral("[NAZWA]"), 0, 80);
    return &t;
  }
  void useTemplate(const TKvReportTemplate& t) { report->SetReport(KvSaveReportTemplate(t)); }
  // The last flag decides what happens when no listed provider matches: an error, or a request to
  // the provider maker.
  void addDataset(const QString& name, const QString& datasetName, bool throwIfMissing = true) {
    TKvReportDataset* d = report->ReportDatasets()->Add();
    d->SetName(name);
    d->SetDatasetName(datasetName);
    d->SetThrowExceptionIfNotExists(throwIfMissing);
  }
  // An empty list gives a dataset with its field but no rows. The cursor is put on the first row
  // after the appends.
  static std::unique_ptr<KvMemDataSet> clients(const QStringList& names) {
    auto ds = std::make_unique<KvMemDataSet>();
    ds->addFieldDef(QStringLiteral("NAZWA"), ftString, 40);
    ds->createDataSet();
    for (const QString& n : names) ds->appendRecord({n});
    ds->first();
    return ds;
  }

  KvScriptedUiService* ui = nullptr;
  KvPermissions::Check previousCheck;
  QTemporaryDir config;
  std::unique_ptr<KvSettings> previousSettings;
  std::unique_ptr<TKvReport> report;
  TKvReportTitle* title = nullptr;
  TKvMasterData* master = nullptr;
};
