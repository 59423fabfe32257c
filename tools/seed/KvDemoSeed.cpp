/*
 * Describes the demo application's data definitions and brings the stored ones into line with that
 * description. Data sources are first written down as plain specs, then copied property by
 * property onto the schema's objects. Each definition is turned into XML before and after the
 * copying, and an unchanged one that is already stored is skipped. Run sets the order: the year
 * variable, data sources, lookups, pages and documents go first, one by one. Menu, global script
 * and styles come last, because they share one schema row that is loaded, rebuilt in memory and
 * compared as a whole.
 */
#include "tools/seed/KvDemoSeed.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvLookup.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/core/model/KvDataSetParts.h"
#include "framework/core/persistence/KvSchemaRows.h"
#include "framework/core/query/TKvQuery.h"
#include "framework/core/variables/TKvVariable.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/menu/KvGUIMenuApp.h"
#include "framework/ui/menu/TKvGUIMenuComponent.h"
#include "framework/ui/menu/TKvGUIMenuKinds.h"
#include "scripting/TKvGlobalScript.h"
#include "tools/seed/KvDemoPages.h"
#include "tools/seed/KvDemoSourceDefs.h"
#include "tools/seed/KvDemoStyles.h"
#include "tools/seed/KvDemoViews.h"

namespace {

using KvDef::TFieldType;
using KvDemoSeed::FieldSpec;
using KvDemoSeed::SourceSpec;

// The key is left not required because applyField makes it auto-incrementing, so a new row may
// have no value yet.
FieldSpec key(const QString& name, const QString& label) {
  return {name, KvDef::ftInteger, label, 0, 0, true, false, {}};
}
FieldSpec text(const QString& name, const QString& label, int size, bool required = false) {
  return {name, KvDef::ftString, label, size, 0, false, required, {}};
}
// Precision travels in the spec's size member and scale in its own, and applyField takes them
// apart again. With 12 and 2 the largest value is 9999999999.99, with 4 and 2 it is 99.99. These
// fields are required without a parameter to say otherwise.
FieldSpec number(const QString& name, const QString& label, int precision, int scale) {
  return {name, KvDef::ftFMTBcd, label, precision, scale, false, true, {}};
}
FieldSpec integer(const QString& name, const QString& label, bool required = true) {
  return {name, KvDef::ftInteger, label, 0, 0, false, required, {}};
}
// The non-empty lookup name is what makes applyField treat the field as a lookup. Its name must
// not be expected in the SELECT: ZAMOWIENIA reads kontrahent_id, while kontrahent is filled
// through KONTRAHENT_NAZWA.
FieldSpec lookupField(const QString& name, const QString& label, const QString& lookup) {
  return {name, KvDef::ftString, label, 200, 0, false, false, lookup};
}

// Shared by the list and the card, so a field added here needs its column in both SELECT
// statements, and in the list's hand-written INSERT and UPDATE if it is to be saved from there.
QList<FieldSpec> contractorFields() {
  return {key(QStringLiteral("kontrahent_id"), QStringLiteral("Id")),
          text(QStringLiteral("nazwa"), QStringLiteral("Nazwa"), 200, true),
          text(QStringLiteral("nip"), QStringLiteral("NIP"), 20),
          text(QStringLiteral("miasto"), QStringLiteral("Miasto"), 100),
          text(QStringLiteral("ulica"), QStringLiteral("Ulica"), 200),
          text(QStringLiteral("telefon"), QStringLiteral("Telefon"), 40),
          text(QStringLiteral("email"), QStringLiteral("E-mail"), 200),
          {QStringLiteral("aktywny"), KvDef::ftBoolean, QStringLiteral("Aktywny"), 0, 0, false, true, {}}};
}

// Builds the specs afresh on each call and touches no database. Sources, parameters, variables and
// lookups refer to each other by plain strings, so a renamed one has to be changed wherever it is
// quoted, here and in the later steps.
QList<SourceSpec> sources() {
  QList<SourceSpec> list;
  // The contractors' list, with the page's advanced filter in its statement.
  SourceSpec k;
  k.name = QStringLiteral("KONTRAHENCI");
  // WHERE stands inside the {IF} block together with the macro, so an empty filter leaves a
  // statement with no dangling WHERE.
  k.select = QStringLiteral(
      "SELECT kontrahent_id, nazwa, nip, miasto, ulica, telefon, email, aktywny FROM demo.kontrahenci k "
      "{IF &BO_FILTER_MACRO} WHERE &BO_FILTER_MACRO {FI} ORDER BY nazwa, kontrahent_id");
  k.updateTable = QStringLiteral("demo.kontrahenci");
  k.fields = contractorFields();
  // The key is not among the inserted columns, so the database supplies it and RETURNING hands it
  // back. aktywny is returned too because COALESCE may have changed it: a null goes in as true,
  // and the row must show that.
  k.insertSql = QStringLiteral(
      "INSERT INTO demo.kontrahenci (nazwa, nip, miasto, ulica, telefon, email, aktywny) VALUES (:NEW_nazwa, "
      ":NEW_nip, :NEW_miasto, :NEW_ulica, :NEW_telefon, :NEW_email, COALESCE(:NEW_aktywny, true)) RETURNING "
      "kontrahent_id, aktywny");
  // The row is found by the OLD key value while the columns take the NEW ones. A column missing
  // from this list would keep its former value in the table after an edit.
  k.modifySql = QStringLiteral(
      "UPDATE demo.kontrahenci SET nazwa = :NEW_nazwa, nip = :NEW_nip, miasto = :NEW_miasto, ulica = :NEW_ulica, "
      "telefon = :NEW_telefon, email = :NEW_email, aktywny = :NEW_aktywny WHERE kontrahent_id = :OLD_kontrahent_id");
  k.deleteSql = QStringLiteral("DELETE FROM demo.kontrahenci WHERE kontrahent_id = :OLD_kontrahent_id");
  k.filterMacro = true;
  // The order the rows are shown in (the provider sorts by these, else by the key).
  k.indexFieldNames = QStringLiteral("nazwa;kontrahent_id");
  list << k;

  // One contractor, for the card: the page link that opens the card passes
  // the key. Not shared between pages (a shared provider keeps the narrowing
  // it was made with, so the card would show the list's rows).
  SourceSpec c;
  c.name = QStringLiteral("KONTRAHENT");
  c.select = QStringLiteral(
      "SELECT kontrahent_id, nazwa, nip, miasto, ulica, telefon, email, aktywny, notatka FROM demo.kontrahenci WHERE "
      "kontrahent_id = :kontrahent_id");
  c.updateTable = QStringLiteral("demo.kontrahenci");
  // This source gives no row statements of its own, so saving the card relies on the update table
  // and on the field marked as key, unlike the list above.
  c.fields = contractorFields();
  c.fields << KvDemoViews::NoteField();  // the card's tab "Notatka"
  c.variableParams = {{QStringLiteral("kontrahent_id"), QString()}};  // fed by the page link
  c.cacheable = false;
  list << c;

  SourceSpec p;
  p.name = QStringLiteral("PRODUKTY");
  p.select = QStringLiteral("SELECT produkt_id, kod, nazwa, jednostka, cena, stawka_vat FROM demo.produkty ORDER BY kod");
  p.updateTable = QStringLiteral("demo.produkty");
  p.indexFieldNames = QStringLiteral("kod");
  p.fields = {key(QStringLiteral("produkt_id"), QStringLiteral("Id")),
              text(QStringLiteral("kod"), QStringLiteral("Kod"), 20, true),
              text(QStringLiteral("nazwa"), QStringLiteral("Nazwa"), 200, true),
              text(QStringLiteral("jednostka"), QStringLiteral("Jednostka"), 10, true),
              number(QStringLiteral("cena"), QStringLiteral("Cena"), 12, 2),
              number(QStringLiteral("stawka_vat"), QStringLiteral("Stawka VAT"), 4, 2)};
  list << p;

  SourceSpec z;
  z.name = QStringLiteral("ZAMOWIENIA");
  z.select = QStringLiteral(
      "SELECT zamowienie_id, numer, kontrahent_id, data, status, uwagi FROM demo.zamowienia WHERE "
      "extract(year FROM data) = :ROK ORDER BY data DESC, numer DESC");
  z.updateTable = QStringLiteral("demo.zamowienia");
  // The D suffix marks a descending field. This repeats the ORDER BY of the statement, and the two
  // should be changed together, or the rows are shown in another order than they were read.
  z.indexFieldNames = QStringLiteral("data:D;numer:D");
  z.fields = {key(QStringLiteral("zamowienie_id"), QStringLiteral("Id")),
              text(QStringLiteral("numer"), QStringLiteral("Numer"), 20, true),
              integer(QStringLiteral("kontrahent_id"), QStringLiteral("Kontrahent (id)")),
              lookupField(QStringLiteral("kontrahent"), QStringLiteral("Kontrahent"), QStringLiteral("KONTRAHENT_NAZWA")),
              {QStringLiteral("data"), KvDef::ftDate, QStringLiteral("Data"), 0, 0, false, true, {}},
              text(QStringLiteral("status"), QStringLiteral("Status"), 20, true),
              text(QStringLiteral("uwagi"), QStringLiteral("Uwagi"), 400)};
  z.cachedUpdates = true;
  z.schemaAdapter = true;
  // The first name is the parameter in the SQL, the second the variable that feeds it.
  // ROK_ZAMOWIEN defaults to the current year, so in 2024 the statement gets ROK = 2024 and reads
  // the orders dated from 1 January to 31 December 2024.
  z.variableParams = {{QStringLiteral("ROK"), QStringLiteral("ROK_ZAMOWIEN")}};
  // A new order gets today's date and the status "Nowa".
  z.script = QStringLiteral(
      "procedure OnNewRecord(DataSet: TDataSet);\r\nbegin\r\n  DataSet.FieldByName('data').AsDateTime := Date;\r\n"
      "  DataSet.FieldByName('status').AsString := 'Nowa';\r\nend;\r\n\r\nbegin\r\nend.");
  list << z;

  SourceSpec l;
  l.name = QStringLiteral("POZYCJE_ZAMOWIEN");
  l.select = QStringLiteral(
      "SELECT pozycja_id, zamowienie_id, produkt_id, ilosc, cena FROM demo.pozycje_zamowien WHERE zamowienie_id = "
      ":zamowienie_id ORDER BY pozycja_id");
  l.updateTable = QStringLiteral("demo.pozycje_zamowien");
  l.fields = {key(QStringLiteral("pozycja_id"), QStringLiteral("Id")),
              integer(QStringLiteral("zamowienie_id"), QStringLiteral("Zamówienie")),
              integer(QStringLiteral("produkt_id"), QStringLiteral("Produkt (id)")),
              lookupField(QStringLiteral("produkt"), QStringLiteral("Produkt"), QStringLiteral("PRODUKT_NAZWA")),
              number(QStringLiteral("ilosc"), QStringLiteral("Ilość"), 12, 3),
              number(QStringLiteral("cena"), QStringLiteral("Cena"), 12, 2)};
  l.indexFieldNames = QStringLiteral("zamowienie_id");
  l.variableParams = {{QStringLiteral("zamowienie_id"), QString()}};  // fed by the order
  // The link to the order runs through one name used in four places: the master field, the detail
  // field, the statement's parameter and the index field are all zamowienie_id. For order 7 the
  // parameter becomes 7 and the statement reads that order's lines.
  l.master = QStringLiteral("ZAMOWIENIA");
  l.masterFields = QStringLiteral("zamowienie_id");
  l.detailFields = QStringLiteral("zamowienie_id");
  l.cachedUpdates = true;
  l.schemaAdapter = true;
  list << l;

  // The sales history of past years: thousands of rows, read only; the list
  // page sorts, filters, groups and exports over all of them.
  SourceSpec h;
  h.name = QStringLiteral("HISTORIA_SPRZEDAZY");
  // The cast is there because extract does not give an integer, while rok is declared as one. Both
  // joins are inner, so a sale without a matching contractor or product would not appear.
  // Contractor and product names come from the joins, so here they are plain text fields and not
  // lookups.
  h.select = QStringLiteral(
      "SELECT h.sprzedaz_id, h.dokument, h.data, extract(year FROM h.data)::integer AS rok, k.nazwa AS kontrahent, "
      "k.miasto, p.nazwa AS produkt, h.ilosc, h.cena, h.rabat, h.wartosc FROM demo.historia_sprzedazy h "
      "JOIN demo.kontrahenci k USING (kontrahent_id) JOIN demo.produkty p USING (produkt_id) "
      "ORDER BY h.data DESC, h.sprzedaz_id DESC");
  h.indexFieldNames = QStringLiteral("data:D;sprzedaz_id:D");
  // With neither an update table nor row statements in the spec, nothing is described here that
  // could write a row back.
  h.fields = {key(QStringLiteral("sprzedaz_id"), QStringLiteral("Id")),
              text(QStringLiteral("dokument"), QStringLiteral("Dokument"), 20, true),
              {QStringLiteral("data"), KvDef::ftDate, QStringLiteral("Data"), 0, 0, false, true, {}},
              integer(QStringLiteral("rok"), QStringLiteral("Rok")),
              text(QStringLiteral("kontrahent"), QStringLiteral("Kontrahent"), 200, true),
              text(QStringLiteral("miasto"), QStringLiteral("Miasto"), 100),
              text(QStringLiteral("produkt"), QStringLiteral("Produkt"), 200, true),
              number(QStringLiteral("ilosc"), QStringLiteral("Ilość"), 12, 3),
              number(QStringLiteral("cena"), QStringLiteral("Cena"), 12, 2),
              number(QStringLiteral("rabat"), QStringLiteral("Rabat"), 4, 2),
              number(QStringLiteral("wartosc"), QStringLiteral("Wartość"), 14, 2)};
  list << h;
  list << KvDemoViews::Sources();
  return list;
}

// The text that decides whether a definition has changed. The owner and count properties are left
// out, so a difference in those alone does not cause a write. Both sides of a comparison must come
// from this function, or they would differ by their settings.
QByteArray storedForm(const QObject* object) {
  TKvXMLStreamer streamer;
  streamer.SetIgnoreProperties({QStringLiteral("owner"), QStringLiteral("count")});
  return streamer.ToXml(object);
}

// The statement at `index`, reused when present (its GUID stays), else added.
TKvStatement* statementAt(TKvDataSet* ds, int index) {
  while (ds->Statements()->Count() <= index) ds->Statements()->Add();
  return ds->Statements()->Items(index);
}

// Makes the slot at this index hold the given row statement, active and default. Setters run where
// the value differs, so a second run with the same spec changes nothing.
void setStatement(TKvDataSet* ds, int index, KvUpd::TFDUpdateRequest type, const QString& sql) {
  TKvStatement* st = statementAt(ds, index);
  if (st->CommandType() != type) st->SetCommandType(type);
  if (st->SQLText() != sql) st->SetSQLText(sql);
  if (!st->Active()) st->SetActive(true);
  if (!st->Default()) st->SetDefault(true);
}

// Copies one spec onto a field object that may have held another field before. That is why size,
// flags, kind and lookup are also set back to their plain values and not just filled in when the
// spec has something to say.
void applyField(TKvField* f, const FieldSpec& spec) {
  if (f->Name() != spec.name) f->SetName(spec.name);
  if (f->DataType() != spec.type) f->SetDataType(spec.type);
  if (f->DisplayLabel() != spec.label) f->SetDisplayLabel(spec.label);
  // The spec's size means digits for a number and length for other types. cena with 12 and 2 ends
  // up with Size 0, precision 12 and scale 2, while nazwa with 200 gets Size 200 and its precision
  // is left alone.
  const bool isNumber = spec.type == KvDef::ftFMTBcd;
  const int size = isNumber ? 0 : spec.size;
  if (f->Size() != size) f->SetSize(size);
  if (isNumber && f->DecimalPrecision() != spec.size) f->SetDecimalPrecision(spec.size);
  if (isNumber && f->DecimalScale() != spec.scale) f->SetDecimalScale(spec.scale);
  // A key gets pfInKey on top of the usual two flags, which is how generated statements can find
  // the row. A lookup field gets no flags at all, since its value is not a column of the table and
  // must stay out of updates and conditions.
  const KvDef::TProviderFlags flags = spec.key ? KvDef::TProviderFlags(KvDef::pfInUpdate | KvDef::pfInWhere | KvDef::pfInKey)
                                               : KvDef::TProviderFlags(KvDef::pfInUpdate | KvDef::pfInWhere);
  if (f->ProviderFlags() != (spec.lookup.isEmpty() ? flags : KvDef::TProviderFlags())) 
    f->SetProviderFlags(spec.lookup.isEmpty() ? flags : KvDef::TProviderFlags());
  if (spec.key && f->AutoGenerateValue() != KvDb::arAutoInc) f->SetAutoGenerateValue(KvDb::arAutoInc);
  if (f->Required() != spec.required) f->SetRequired(spec.required);
  // The same test on the lookup name picks the kind, so flags and kind cannot disagree. For a
  // plain field the line after it writes an empty lookup, which removes one left by an earlier
  // definition.
  const KvDb::TFieldKind kind = spec.lookup.isEmpty() ? KvDb::fkData : KvDb::fkLookup;
  if (f->FieldKind() != kind) f->SetFieldKind(kind);
  if (f->Lookup() != spec.lookup) f->SetLookup(spec.lookup);
}

// Finds the data source by name or adds it, makes every part match the spec, and saves if needed.
// Statements, parameters and fields are matched by position, with surplus ones deleted from the
// end. Returns false when nothing had to be written, otherwise what SaveToRDBMS returned.
bool saveDataSource(TKvSchema* schema, const SourceSpec& spec) {
  TKvDataSet* ds = schema->GetDatasetByName(spec.name);
  if (!ds) {
    ds = schema->Datasets()->Add();
    ds->SetName(spec.name);
  }
  // Taken before the first property is changed. Moved further down, it would already contain some
  // of the changes, and they could go unsaved.
  const QByteArray before = storedForm(ds);
  if (ds->UpdateTableName() != spec.updateTable) ds->SetUpdateTableName(spec.updateTable);
  if (ds->IndexFieldNames() != spec.indexFieldNames) ds->SetIndexFieldNames(spec.indexFieldNames);
  if (ds->CachedUpdates() != spec.cachedUpdates) ds->SetCachedUpdates(spec.cachedUpdates);
  if (ds->UseSchemaAdapter() != spec.schemaAdapter) ds->SetUseSchemaAdapter(spec.schemaAdapter);
  if (ds->Cacheable() != spec.cacheable) ds->SetCacheable(spec.cacheable);
  TKvMasterDetailsOptions* md = ds->MasterDetailsOptions();
  if (md->MasterDataSet() != spec.master) md->SetMasterDataSet(spec.master);
  if (md->MasterFields() != spec.masterFields) md->SetMasterFields(spec.masterFields);
  if (md->DetailFields() != spec.detailFields) md->SetDetailFields(spec.detailFields);
  // Splitting an empty string would give a list with one empty line, which differs from an empty
  // list, so that case is handled apart. Blank lines inside a script are kept: the one for
  // ZAMOWIENIA becomes eight lines.
  const QStringList script = spec.script.isEmpty() ? QStringList() : spec.script.split(QStringLiteral("\r\n"));
  if (ds->ScriptCode() != script) ds->SetScriptCode(script);

  // Counts the slots in use, so that the loop after the row statements can delete the rest.
  // KONTRAHENCI ends with four statements, PRODUKTY with one.
  int index = 0;
  TKvStatement* select = statementAt(ds, index++);
  if (select->CommandType() != KvUpd::arSelect) select->SetCommandType(KvUpd::arSelect);
  if (select->SQLText() != spec.select) select->SetSQLText(spec.select);
  if (!select->Default()) select->SetDefault(true);
  if (select->Title() != QStringLiteral("Wszystkie")) select->SetTitle(QStringLiteral("Wszystkie"));
  // The INSERT text alone decides for all three, so a spec that fills it must also fill the UPDATE
  // and DELETE texts, or empty statements are stored.
  if (!spec.insertSql.isEmpty()) {
    setStatement(ds, index++, KvUpd::arInsert, spec.insertSql);
    setStatement(ds, index++, KvUpd::arUpdate, spec.modifySql);
    setStatement(ds, index++, KvUpd::arDelete, spec.deleteSql);
  }
  while (ds->Statements()->Count() > index) ds->Statements()->Delete(ds->Statements()->Count() - 1);

  // Parameters are reused by position and renamed, and all of them are made integers. A parameter
  // of another type would need a type in the spec first.
  for (int i = 0; i < spec.variableParams.size(); ++i) {
    TKvParam* p = i < ds->Params()->Count() ? ds->Params()->Items(i) : ds->Params()->Add();
    // An empty variable name is stored as such and clears an earlier one; the value then comes
    // from the master row or the page link.
    const auto& [name, variable] = spec.variableParams[i];
    if (p->Name() != name) p->SetName(name);
    if (p->DataType() != KvDef::ftInteger) p->SetDataType(KvDef::ftInteger);
    if (p->Variable() != variable) p->SetVariable(variable);
  }
  while (ds->Params()->Count() > spec.variableParams.size()) ds->Params()->Delete(ds->Params()->Count() - 1);

  // The advanced filter's macro: raw text that the program generates.
  const QString filterMacro = QString::fromLatin1(kKvFilterMacroName);
  // Unlike the parameters, the macro is looked up by name, so other macros of the data source are
  // left in place. It is added when the spec wants it and it is absent, and deleted when the spec
  // no longer wants it.
  TKvMacro* macro = qobject_cast<TKvMacro*>(ds->Macros()->FindByName(filterMacro));
  if (spec.filterMacro && !macro) {
    macro = ds->Macros()->Add();
    macro->SetName(filterMacro);
  }
  if (macro && spec.filterMacro && macro->DataType() != KvDef::mdRaw) macro->SetDataType(KvDef::mdRaw);
  if (macro && !spec.filterMacro) ds->Macros()->Delete(ds->Macros()->IndexOf(macro));

  // Position decides which object is reused. A field inserted in the middle of a spec makes each
  // later object take over the name and type of its predecessor in the list, and a new object is
  // added at the end.
  for (int i = 0; i < spec.fields.size(); ++i) {
    TKvField* f = i < ds->Fields()->Count() ? ds->Fields()->Items(i) : ds->Fields()->Add();
    applyField(f, spec.fields[i]);
  }
  while (ds->Fields()->Count() > spec.fields.size()) ds->Fields()->Delete(ds->Fields()->Count() - 1);

  // An Idx of -1 bypasses the comparison, so such a definition goes on to be saved even if its
  // text did not change after the snapshot.
  if (ds->Idx() != -1 && storedForm(ds) == before) return false;
  return ds->SaveToRDBMS();
}

// Source is the data source searched, result the field shown, lookupKeys the key in that source
// and keys the field in the row that asks. For an order with kontrahent_id 5, the contractor with
// kontrahent_id 5 is found and its nazwa shown. The last two are easily swapped unnoticed, as both
// calls pass equal names for them.
bool saveLookup(TKvSchema* schema, const QString& name, const QString& source, const QString& result,
                const QString& lookupKeys, const QString& keys) {
  auto* lookup = qobject_cast<TKvLookup*>(schema->Lookups()->FindByName(name));
  if (!lookup) {
    lookup = schema->Lookups()->Add();
    lookup->SetName(name);
  }
  const QByteArray before = storedForm(lookup);
  if (lookup->LookupSource() != source) lookup->SetLookupSource(source);
  if (lookup->LookupResultField() != result) lookup->SetLookupResultField(result);
  if (lookup->LookupKeyFields() != lookupKeys) lookup->SetLookupKeyFields(lookupKeys);
  if (lookup->KeyFields() != keys) lookup->SetKeyFields(keys);
  if (!lookup->LookupCache()) lookup->SetLookupCache(true);
  if (lookup->Idx() != -1 && storedForm(lookup) == before) return false;
  return lookup->SaveToRDBMS();
}

bool saveYearVariable(TKvSchema* schema) {
  const QString name = QStringLiteral("ROK_ZAMOWIEN");
  auto* v = qobject_cast<TKvVariable*>(schema->Variables()->FindByName(name));
  if (!v) {
    v = schema->Variables()->Add();
    v->SetName(name);
  }
  const QByteArray before = storedForm(v);
  // The year is worked out when the script runs, not when the seed does. A year written in here as
  // a number would make the stored form change every January.
  const QString script = QStringLiteral(
      "function GETDEFAULTVALUE: Variant;\r\nbegin\r\n  Result := YearOf(Date);\r\nend;\r\n\r\nbegin\r\nend.");
  if (v->Script() != script) v->SetScript(script);
  if (v->VarType() != QStringLiteral("varInteger")) v->SetVarType(QStringLiteral("varInteger"));
  // Global (no data source of its own): the orders' parameter ROK names it.
  if (!v->Dataset().isEmpty()) v->SetDataset(QString());
  if (v->Idx() != -1 && storedForm(v) == before) return false;
  return v->SaveToRDBMS();
}

// The whole-schema parts: the global script and the menu.
void buildSchemaParts() {
  // Replaces the whole global script, so functions added to it elsewhere do not survive a run.
  TKvGlobalScript::instance()->SetGlobalScript(QStringLiteral(
      "function OpisZamowienia(Numer: String; Status: String): String;\r\nbegin\r\n"
      "  Result := 'Zamówienie ' + Numer + ' (' + Status + ')';\r\nend;\r\n\r\n"
      "function PomocStrony(Strona: String): String;\r\nbegin\r\n"
      "  Result := Strona + ': F9 zapisuje zmiany, Esc je anuluje, F5 odświeża dane.';\r\nend;\r\n\r\nbegin\r\nend."));
  TKvGUIMenuApp* root = GUIMenuApp();
  // The menu is rebuilt from nothing and not merged, so entries made by hand are dropped. The
  // fixed GUIDs below let the rebuilt menu compare equal to the loaded one; generated ones would
  // cause a write on each run.
  root->Clear();
  auto* module = new TKvGUIMenuModule(root);
  module->SetCaption(QStringLiteral("Sprzedaż"));
  module->SetGUID(QStringLiteral("{5E1D0C3A-7B21-4A7E-9C55-0D1E2F3A4B01}"));
  root->Add(module);
  auto* folder = new TKvGUIMenuToolbar(module);
  folder->SetCaption(QStringLiteral("Kartoteki"));
  folder->SetGUID(QStringLiteral("{5E1D0C3A-7B21-4A7E-9C55-0D1E2F3A4B02}"));
  module->Add(folder);
  const std::pair<const char*, const char*> pages[] = {
      {"Kontrahenci", "KONTRAHENCI"}, {"Produkty", "PRODUKTY"}, {"Zamówienia", "ZAMOWIENIA"}};
  // Continues after 01 for the module and 02 for the folder, so the three pages get 03, 04 and 05.
  // The number is padded to two decimal digits, and an eighth page would reach 10, which the
  // Analizy folder already uses.
  int n = 3;
  for (auto [caption, page] : pages) {
    auto* entry = new TKvGUIMenuPage(folder);
    // Captions hold Polish letters and need UTF-8, while the page names are plain ASCII.
    entry->SetCaption(QString::fromUtf8(caption));
    entry->SetPageName(QString::fromLatin1(page));
    entry->SetGUID(QStringLiteral("{5E1D0C3A-7B21-4A7E-9C55-0D1E2F3A4B%1}").arg(n++, 2, 10, QLatin1Char('0')));
    folder->Add(entry);
  }
  auto* analyses = new TKvGUIMenuToolbar(module);
  analyses->SetCaption(QStringLiteral("Analizy"));
  analyses->SetGUID(QStringLiteral("{5E1D0C3A-7B21-4A7E-9C55-0D1E2F3A4B10}"));
  module->Add(analyses);
  auto* history = new TKvGUIMenuPage(analyses);
  history->SetCaption(QStringLiteral("Historia sprzedaży"));
  history->SetPageName(QStringLiteral("HISTORIA_SPRZEDAZY"));
  history->SetGUID(QStringLiteral("{5E1D0C3A-7B21-4A7E-9C55-0D1E2F3A4B11}"));
  analyses->Add(history);
  KvDemoViews::AddMenu(module, folder);
}

}  // namespace

// Includes the names from KvDemoViews, as sources() appends those specs to its own.
QStringList KvDemoSeed::DataSourceNames() {
  QStringList names;
  for (const SourceSpec& s : sources()) names << s.name;
  return names;
}

// Each step adds a kind:name entry for what it wrote, so a second run over unchanged definitions
// reports none for variables, data sources and lookups.
KvDemoSeed::Result KvDemoSeed::Run() {
  Result result;
  TKvSchema* schema = SchemaInstance();
  // The variable first: the orders' statement parameter names it.
  if (saveYearVariable(schema)) result.written << QStringLiteral("variable:ROK_ZAMOWIEN");
  for (const SourceSpec& spec : sources())
    if (saveDataSource(schema, spec)) result.written << QStringLiteral("dataset:") + spec.name;
  if (saveLookup(schema, QStringLiteral("KONTRAHENT_NAZWA"), QStringLiteral("KONTRAHENCI"), QStringLiteral("nazwa"),
                 QStringLiteral("kontrahent_id"), QStringLiteral("kontrahent_id")))
    result.written << QStringLiteral("lookup:KONTRAHENT_NAZWA");
  if (saveLookup(schema, QStringLiteral("PRODUKT_NAZWA"), QStringLiteral("PRODUKTY"), QStringLiteral("nazwa"),
                 QStringLiteral("produkt_id"), QStringLiteral("produkt_id")))
    result.written << QStringLiteral("lookup:PRODUKT_NAZWA");
  for (const QString& page : KvDemoPages::Save()) result.written << QStringLiteral("page:") + page;
  result.written << KvDemoViews::SaveDocuments();

  // The whole-schema row: loaded first, so that an unchanged definition is
  // not written again.
  LoadSchemaFromDatabase();
  // The three snapshots belong between the load and the rebuild. Before the load they would
  // describe whatever was in memory, and after the rebuild they would match it and no change would
  // be seen.
  const QByteArray menuBefore = storedForm(GUIMenuApp());
  const QString scriptBefore = TKvGlobalScript::instance()->GlobalScript();
  const QByteArray stylesBefore = storedForm(StyleManager());
  buildSchemaParts();
  KvDemoStyles::Ensure();
  // Menu, script and styles are saved together, so a difference in one of them writes all three.
  // When none differs, schemaRowWritten keeps its initial false.
  if (storedForm(GUIMenuApp()) != menuBefore || TKvGlobalScript::instance()->GlobalScript() != scriptBefore ||
      storedForm(StyleManager()) != stylesBefore) {
    result.schemaRowWritten = SaveSchemaToDatabase();
  }
  return result;
}
