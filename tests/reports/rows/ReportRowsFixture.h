#pragma once
// Both flavours, with the test clients' report rows and the loaded list
// emptied before and after each test.
#include "framework/core/persistence/PersistenceFixture.h"
#include "reports/definitions/TKvReportManager.h"
#include "reports/definitions/TKvReports.h"

class ReportRowsFixture : public FlavourTest {
 protected:
  void SetUp() override {
    FlavourTest::SetUp();
    conn->execSQL(QStringLiteral("DELETE FROM %1.kavrin_raporty WHERE kavrin_klient_id IN (%2, %3)")
                      .arg(schema())
                      .arg(kClient)
                      .arg(kOtherClient));
    ReportManager()->Reports()->Clear();
  }
  void TearDown() override {
    ReportManager()->Reports()->Clear();
    FlavourTest::TearDown();
  }
};
