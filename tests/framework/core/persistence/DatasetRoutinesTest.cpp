// Kept apart from the definition model's headers: only the data layer here.
#include "framework/core/routines/KvUtils.h"
#include "platform/base/KvError.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvMemDataSet.h"

#include <gtest/gtest.h>

namespace {

// The field list is split at commas and semicolons, and the labels come back joined by a comma and
// a blank. A field without a label of its own appears under its name, as ID and KWOTA do.
TEST(DatasetRoutines, FieldDisplayLabels) {
  KvMemDataSet ds;
  ds.addFieldDef(QStringLiteral("ID"), ftInteger);
  ds.addFieldDef(QStringLiteral("NAZWA"), ftString, 40);
  ds.addFieldDef(QStringLiteral("KWOTA"), ftFloat);
  ds.createDataSet();
  ds.fieldByName(QStringLiteral("NAZWA"))->setDisplayLabel(QStringLiteral("Nazwa klienta"));
  EXPECT_EQ(FieldDisplayLabels(&ds, QStringLiteral("NAZWA, ID;KWOTA"), QLatin1Char(',')), "Nazwa klienta, ID, KWOTA");
  // An empty list gives an empty text, while an unknown field or a missing dataset raises an
  // error.
  EXPECT_EQ(FieldDisplayLabels(&ds, QString(), QLatin1Char(',')), "");
  EXPECT_THROW(FieldDisplayLabels(&ds, QStringLiteral("BRAK"), QLatin1Char(',')), EKvError);
  EXPECT_THROW(FieldDisplayLabels(nullptr, QStringLiteral("ID"), QLatin1Char(',')), EKvError);
}

}  // namespace
