/*
 * Fills a dataset definition with predictable content, deriving names and several numbers from the
 * item's position so that repeated runs stream the same data.
 */
#include "BenchModel.h"

void FillBenchDataSet(TKvBenchDataSet& ds, int n) {
  ds.SetName("Kontrahenci");
  ds.SetSQL({"SELECT *", "FROM kontrahenci", "WHERE aktywny"});
  for (int i = 0; i < n; ++i) {
    // Add() hands back the general item type. The cast holds because the dataset's constructor
    // creates its collection for TKvBenchField.
    auto* f = qobject_cast<TKvBenchField*>(ds.Fields()->Add());
    const QString s = QString::number(i);
    f->SetName("Pole" + s);
    f->SetDescription("Opis pola numer " + s + " – zażółć gęślą jaźń");
    f->SetCaption("Pole " + s);
    f->SetDisplayFormat("#,##0.00");
    f->SetEditMask("!99-999;1;_");
    f->SetFieldName("POLE_" + s);
    f->SetOrigin("kontrahenci.pole_" + s);
    f->SetDataDictionaryEntry("SLOWNIK_" + s);
    f->SetLookupDataset("Miasta");
    f->SetLookupKeyFields("ID");
    f->SetLookupResultField("NAZWA");
    f->SetKeyFields("MIASTO_ID");
    // Sizes cycle from 40 to 49, so item 23 gets 43.
    f->SetSize(40 + i % 10);
    f->SetDisplayWidth(12);
    f->SetPrecision(2);
    f->SetTag(i);
    f->SetIndex(i);
    f->SetRequired(true);
    f->SetReadOnly(i % 2);
    f->SetVisible(false);
    f->SetInKey(i == 0);
    f->SetInUpdate(true);
    f->SetInWhere(true);
    f->SetCalculated(true);
    f->SetLookup(true);
    f->SetAlignment(BenchEnums::taRightJustify);
    f->SetMinValue(-1.5);
    f->SetMaxValue(1e6 + i);
    f->SetDefaultExpression("0");
    f->SetCustomConstraint("x > 0");
  }
}
