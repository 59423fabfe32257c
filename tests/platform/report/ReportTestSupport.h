#pragma once
// Small templates and data sets built in code for the report tests.

#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvMemDataSet.h"
#include "platform/report/engine/KvReportEngine.h"
#include "platform/report/template/TKvReportObjects.h"
#include "platform/report/template/TKvReportTemplate.h"

#include <QtCore/QDir>

#include <memory>

// Rows of (ID, KLIENT, KWOTA) or any columns given.
inline std::unique_ptr<KvMemDataSet> memData(const QList<std::pair<QString, TFieldType>>& fields,
                                             const QList<QVariantList>& rows) {
  auto ds = std::make_unique<KvMemDataSet>();
  for (const auto& [name, type] : fields) ds->addFieldDef(name, type, type == ftString ? 40 : 0);
  ds->createDataSet();
  for (const QVariantList& r : rows) ds->appendRecord(r);
  ds->first();
  return ds;
}

// A portrait A4 page with 10 mm margins.
inline TKvReportPage* a4(TKvReportTemplate& t) {
  TKvReportPage* p = t.AddPage(QStringLiteral("Page1"));
  return p;
}

inline TKvReportText* text(TKvReportBand* band, const QString& name, const QString& value, double left, double width,
                           double height = 5) {
  auto* t = band->AddObject<TKvReportText>(name);
  t->SetText(value);
  t->SetLeft(left);
  t->SetWidth(width);
  t->SetHeight(height);
  return t;
}

inline QString testOut(const QString& name) {
  QDir().mkpath(QStringLiteral(KV_REPORT_TEST_OUT));
  return QStringLiteral(KV_REPORT_TEST_OUT) + QLatin1Char('/') + name;
}
