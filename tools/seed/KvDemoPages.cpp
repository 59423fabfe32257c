/*
 * Builds the demo's page definitions as element trees in memory and stores those that differ from
 * what is already saved. Build picks a builder by page name; the builders here start from newPage,
 * which sets the identity and the script, and then add button rows, grids, edit and filter views
 * through the small helpers. Save goes through Names, gives each built page the ID and version of
 * its stored counterpart and compares the XML of the two, so an unchanged page is skipped. That
 * comparison needs repeatable GUIDs, which is why they are computed from fixed page and element
 * numbers. KvDemoViews contributes further pages and the card's note tab.
 */
#include "tools/seed/KvDemoPages.h"
#include "tools/seed/KvDemoStyles.h"
#include "tools/seed/KvDemoViews.h"

#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/actions/KvActionTypes.h"
#include "framework/ui/elements/TKvUIActionButton.h"
#include "framework/ui/elements/TKvUIButtonRow.h"
#include "framework/ui/elements/TKvUIEditItems.h"
#include "framework/ui/grid/TKvUIGridView.h"
#include "framework/ui/views/TKvEditViewField.h"
#include "framework/ui/views/edit/TKvUIEditView.h"
#include "framework/ui/views/filter/TKvUIFilterView.h"
#include "framework/ui/views/TKvPlainViewFields.h"
#include "framework/ui/views/TKvGridViewField.h"
#include "framework/ui/pagelinks/TKvPageLinkCommand.h"
#include "framework/ui/pagelinks/TKvPageLinkCommandParams.h"
#include "framework/ui/pagelinks/TKvPageLinks.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/pages/TKvUIPage.h"

namespace {

using namespace KvActions;

// Fixed identities: the same page built twice is the same definition.
QString guid(int page, int element) {
  // Both numbers are decimal and padded with zeros, the page to four digits and the element to
  // eight, so guid(4, 2) ends in 000400000002. The widths are minimums: a page above 9999 or an
  // element above 99999999 would make the last group longer than twelve digits.
  return QStringLiteral("{7D3A51C0-2E4B-4F6A-8B1C-%1%2}")
      .arg(page, 4, 10, QLatin1Char('0'))
      .arg(element, 8, 10, QLatin1Char('0'));
}

// Creates the element, hands it to the parent and names it. The plain pointer returned is for
// further setup; the builders do not delete it.
template <class T>
T* add(TKvUIContainer* parent, const QString& name) {
  auto* element = new T();
  parent->AddElement(element);
  element->SetName(name);
  return element;
}

// Without a caption the button keeps the one it has by default, as "Zapisz" does, while "Anuluj"
// passes its own. The data source is the one the action works on and may differ from button to
// button in the same row.
TKvUIActionButton* actionButton(TKvUIContainer* row, const QString& name, TKvActionType type, const QString& dataset,
                                const QString& caption = QString()) {
  auto* b = add<TKvUIActionButton>(row, name);
  b->SetActionType(type);
  b->SetDataset(dataset);
  if (!caption.isEmpty()) b->SetCaption(caption);
  return b;
}

// A grid view of a data source with one column per field; `hidden` fields
// (the keys) stay out of sight, and an editable view edits the others in
// place.
TKvUIGridView* gridView(TKvUIContainer* parent, const QString& name, const QString& dataset, int page, int number,
                        const QStringList& fields, const QStringList& hidden, bool editable) {
  auto* view = add<TKvUIGridView>(parent, name);
  view->SetDataset(dataset);
  view->SetGUID(guid(page, number));
  // Editing in place takes settings on two levels: the view must not be read-only and must allow
  // editing, and each visible column has to drop its own read-only flag in the loop below.
  view->SetReadOnly(!editable);
  if (editable) view->OptionsData()->SetEditing(true);
  for (const QString& field : fields) {
    auto* f = qobject_cast<TKvGridViewField*>(view->Fields()->Add());
    // The column is named after its field, so the page builders can find it again by the field's
    // name once the grid is made.
    f->SetName(field);
    f->SetFieldName(field);
    f->SetSorting(true);
    f->SetFiltering(true);
    // A hidden key is still added as a column, but it is never opened for editing. A name in
    // `hidden` that is missing from `fields` has no effect.
    if (hidden.contains(field)) f->SetVisible(false);
    if (editable && !hidden.contains(field)) {
      f->SetReadOnly(false);
      f->SetAutoEdit(true);  // typing (or F2) in a cell edits the row
    }
  }
  return view;
}

// A modal link to the contractor's card whose parameter command passes the
// row's key into the card's statement (data source KONTRAHENT).
void contractorLink(TKvCustomPageLink* link) {
  // Works only on a link whose class name was set to TKvModalPageLink beforehand, as both callers
  // do just before the call; a link of another class would give null here.
  auto* modal = qobject_cast<TKvModalPageLink*>(link);
  modal->SetPage(QStringLiteral("KONTRAHENT"));
  modal->SetModalType(KvTypes::mtCurrentForm);
  modal->SetDescription(QStringLiteral("Kartoteka kontrahenta z bieżącego wiersza"));
  TKvPageLinkCommand* command = modal->CommandList()->Add();
  // The type is set before Params is read, because the object returned there has to be the one
  // that belongs to a parameter command.
  command->SetCommandType(KvPageLinkTypes::plctParam);
  auto* param = qobject_cast<TKvParamPageLinkCommandParam*>(command->Params());
  param->SetDataSet(QStringLiteral("KONTRAHENT"));
  param->SetFieldName(QStringLiteral("kontrahent_id"));
  // Must match the :kontrahent_id in the select of KONTRAHENT; the field name above happens to be
  // the same word.
  param->SetParamName(QStringLiteral("kontrahent_id"));
}

// Closes the script with an empty main block, so running it does nothing by itself and the work is
// left to the handlers. The body may hold only complete declarations and procedures.
QString script(const QString& body) { return body + QStringLiteral("begin\r\nend."); }

// F1 on any page shows what its keys do, through the global script's routine.
QString keyHandler(const QString& page) {
  // The page's name becomes part of the procedure's name, giving for example PRODUKTY_OnKeyDown.
  // The code reads Strona, which the text from onShow declares, so that text has to come earlier
  // in the script. Setting Key to 0 marks F1 as handled; other keys pass through unchanged.
  return QStringLiteral("procedure %1_OnKeyDown(Sender: Variant; var Key: Integer; Shift: Integer);\r\nbegin\r\n"
                        "  if Key = 112 then\r\n  begin\r\n    ShowMessage(PomocStrony(Strona));\r\n    Key := 0;\r\n"
                        "  end;\r\nend;\r\n\r\n")
      .arg(page);
}

// "OnShow" remembers the page's caption for F1, then runs `more`.
QString onShow(const QString& caption, const QString& more) {
  // The caption lands between single quotes and must not contain one itself. `more` has to be
  // whole statements ending in a line break, because the closing "end" follows it directly. Both
  // values go in with one call, so a percent sign in the caption is not taken for a placeholder.
  return QStringLiteral("var Strona: String;\r\n\r\nprocedure OnShow;\r\nbegin\r\n  Strona := '%1';\r\n"
                        "%2end;\r\n\r\n")
      .arg(caption, more);
}

// Element number 0 is the page itself, so the views on it are numbered from 1. The name also goes
// into a procedure name in the script and therefore has to be a valid identifier there.
std::unique_ptr<TKvUIPage> newPage(const QString& name, const QString& caption, int number,
                                   const QString& onShowMore = QString()) {
  auto page = std::make_unique<TKvUIPage>();
  page->SetName(name);
  page->SetCaption(caption);
  page->SetGUID(guid(number, 0));
  page->SetProduction(true);
  page->SetScript(script(onShow(caption, onShowMore) + keyHandler(name)));
  return page;
}

std::unique_ptr<TKvUICustomPage> contractors() {
  // The script finds the filter view by its element name, so 'Filtr' here and the name given to
  // the view below have to change together.
  auto page = newPage(QStringLiteral("KONTRAHENCI"), QStringLiteral("Kontrahenci"), 1,
                      QStringLiteral("  SetVisible('Filtr', True);\r\n"));
  auto* row = add<TKvUIButtonRow>(page.get(), QStringLiteral("Przyciski"));
  actionButton(row, QStringLiteral("Nowy"), atInsert, QStringLiteral("KONTRAHENCI"));
  // Enabled while the list has a row; the link reads the key from the list's provider.
  auto* open = actionButton(row, QStringLiteral("Kartoteka"), atIsNotEmpty, QStringLiteral("KONTRAHENCI"),
                            QStringLiteral("Kartoteka"));
  open->SetHint(QStringLiteral("Otwórz kartotekę bieżącego kontrahenta"));
  open->SetLinkClassName(QStringLiteral("TKvModalPageLink"));
  contractorLink(open->PageLink());
  actionButton(row, QStringLiteral("Zapisz"), atPost, QStringLiteral("KONTRAHENCI"));
  actionButton(row, QStringLiteral("Anuluj"), atCancel, QStringLiteral("KONTRAHENCI"), QStringLiteral("Anuluj"));
  // The advanced filter over the name, the town and the tax number (shown,
  // collapsed, when the page shows).
  auto* filter = add<TKvUIFilterView>(page.get(), QStringLiteral("Filtr"));
  filter->SetDataset(QStringLiteral("KONTRAHENCI"));
  // The grid below has number 1 on this page, so the filter takes 2; the same pair used twice
  // would give two elements one GUID.
  filter->SetGUID(guid(1, 2));
  auto* filterFields = static_cast<TKvFilterViewFields*>(filter->Fields());
  for (const char* field : {"nazwa", "miasto", "nip"}) {
    TKvFilterViewField* f = filterFields->Add();
    f->SetName(QString::fromLatin1(field));
    f->SetFieldName(QString::fromLatin1(field));
  }
  // A double click on a row opens the contractor's card as the button does.
  auto* grid = gridView(page.get(), QStringLiteral("Kontrahenci"), QStringLiteral("KONTRAHENCI"), 1, 1,
                        {"kontrahent_id", "nazwa", "nip", "miasto", "ulica", "telefon", "email", "aktywny"},
                        {"kontrahent_id"}, false);
  grid->OptionsBehavior()->SetDblClickLinkClassName(QStringLiteral("TKvModalPageLink"));
  contractorLink(grid->OptionsBehavior()->DblClickPageLink());
  // The names stand out in the demo's own style.
  KvDemoStyles::Ensure();
  // The column keeps only the name of the style, so the style is ensured first. The lookup relies
  // on "nazwa" being in the grid's field list above.
  qobject_cast<TKvGridViewField*>(grid->Fields()->FindByName(QStringLiteral("nazwa")))
      ->SetContentStyleName(KvDemoStyles::Emphasis());
  return page;
}

std::unique_ptr<TKvUICustomPage> contractor() {
  auto page = newPage(QStringLiteral("KONTRAHENT"), QStringLiteral("Kontrahent"), 2);
  // The page opens through a modal link, so it is not docked and brings its own size.
  page->SetDocked(false);
  page->SetWidth(640);
  page->SetHeight(420);
  auto* row = add<TKvUIButtonRow>(page.get(), QStringLiteral("Przyciski"));
  actionButton(row, QStringLiteral("Zapisz"), atPost, QStringLiteral("KONTRAHENT"));
  actionButton(row, QStringLiteral("Anuluj"), atCancel, QStringLiteral("KONTRAHENT"), QStringLiteral("Anuluj"));
  actionButton(row, QStringLiteral("Zamknij"), atFormClose, QStringLiteral("KONTRAHENT"));
  // The card: one editor per field of the contractor, the key out of sight.
  auto* card = add<TKvUIEditView>(page.get(), QStringLiteral("Kontrahent"));
  card->SetDataset(QStringLiteral("KONTRAHENT"));
  card->SetGUID(guid(2, 1));
  card->SetAutoEdit(true);  // typing edits the contractor; "Zapisz" posts it
  // The key is left out altogether here, whereas the contractors' grid adds it as a hidden column;
  // the statement receives it from the link's parameter.
  for (const char* field : {"nazwa", "nip", "miasto", "ulica", "telefon", "email", "aktywny"}) {
    auto* f = qobject_cast<TKvEditViewField*>(card->Fields()->Add());
    f->SetName(QString::fromLatin1(field));
    f->SetFieldName(QString::fromLatin1(field));
    f->SetReadOnly(false);
  }
  KvDemoViews::AddNoteTab(page.get());
  return page;
}

// Products have no card: the grid itself is editable, and "Zapisz" and "Anuluj" post or cancel the
// row being edited.
std::unique_ptr<TKvUICustomPage> products() {
  auto page = newPage(QStringLiteral("PRODUKTY"), QStringLiteral("Produkty"), 3);
  auto* row = add<TKvUIButtonRow>(page.get(), QStringLiteral("Przyciski"));
  actionButton(row, QStringLiteral("Nowy"), atInsert, QStringLiteral("PRODUKTY"));
  actionButton(row, QStringLiteral("Zapisz"), atPost, QStringLiteral("PRODUKTY"));
  actionButton(row, QStringLiteral("Anuluj"), atCancel, QStringLiteral("PRODUKTY"), QStringLiteral("Anuluj"));
  gridView(page.get(), QStringLiteral("Produkty"), QStringLiteral("PRODUKTY"), 3, 1,
           {"produkt_id", "kod", "nazwa", "jednostka", "cena", "stawka_vat"}, {"produkt_id"}, true);
  return page;
}

std::unique_ptr<TKvUICustomPage> orders() {
  auto page = newPage(QStringLiteral("ZAMOWIENIA"), QStringLiteral("Zamówienia"), 4);
  auto* row = add<TKvUIButtonRow>(page.get(), QStringLiteral("Przyciski"));
  // This box edits the variable ROK_ZAMOWIEN and no field of a row. The select of the orders takes
  // its :ROK from that variable, so the year entered decides which orders are read.
  auto* year = add<TKvUIBRItem>(row, QStringLiteral("Rok"));
  year->SetCaption(QStringLiteral("Rok"));
  year->SetEditPropertiesClass(QStringLiteral("TcxSpinEdit"));
  year->SetVariable(QStringLiteral("ROK_ZAMOWIEN"));
  year->SetWidth(80);
  actionButton(row, QStringLiteral("Nowe"), atInsert, QStringLiteral("ZAMOWIENIA"), QStringLiteral("Nowe zamówienie"));
  // Acts on the detail data source, while the other action buttons of this row act on the orders.
  actionButton(row, QStringLiteral("DodajPozycje"), atAppend, QStringLiteral("POZYCJE_ZAMOWIEN"),
               QStringLiteral("Dodaj pozycję"));
  // The orders keep cached updates, so posting a row would not yet store it. This action also
  // applies the cache, and the cancelling one below drops it.
  actionButton(row, QStringLiteral("Zapisz"), atPostApplyUpdates, QStringLiteral("ZAMOWIENIA"));
  actionButton(row, QStringLiteral("Anuluj"), atCancelUpdates, QStringLiteral("ZAMOWIENIA"), QStringLiteral("Anuluj"));
  // The orders, with their lines as the detail of the grid.
  auto* orders = gridView(page.get(), QStringLiteral("Zamowienia"), QStringLiteral("ZAMOWIENIA"), 4, 1,
                          {"zamowienie_id", "numer", "data", "kontrahent_id", "kontrahent", "status", "uwagi"},
                          {"zamowienie_id", "kontrahent_id"}, true);
  // The parent is the orders' grid and not the page, which makes this view its detail. It has
  // element number 2, since the orders' grid already uses 1 on page 4.
  auto* lines = gridView(orders, QStringLiteral("Pozycje"), QStringLiteral("POZYCJE_ZAMOWIEN"), 4, 2,
                         {"pozycja_id", "zamowienie_id", "produkt_id", "produkt", "ilosc", "cena"},
                         {"pozycja_id", "zamowienie_id"}, true);
  lines->SetCaption(QStringLiteral("Pozycje zamówienia"));
  // The looked-up names are shown, not edited.
  orders->Fields()->FieldByName(QStringLiteral("kontrahent"))->SetReadOnly(true);
  // Both columns are closed only now because gridView opens every visible column of an editable
  // view. The product of a line is changed through produkt_id, which stays visible and editable.
  lines->Fields()->FieldByName(QStringLiteral("produkt"))->SetReadOnly(true);
  return page;
}

// The sales history: a read-only list of thousands of rows that the user
// sorts, filters, groups (the group-by box is shown) and exports; a group's
// row adds up its values. It opens on the first rows and reads the others
// when the user needs them.
std::unique_ptr<TKvUICustomPage> salesHistory() {
  auto page = newPage(QStringLiteral("HISTORIA_SPRZEDAZY"), QStringLiteral("Historia sprzedaży"), 5);
  auto* grid = gridView(page.get(), QStringLiteral("Historia"), QStringLiteral("HISTORIA_SPRZEDAZY"), 5, 1,
                        {"sprzedaz_id", "dokument", "data", "rok", "kontrahent", "miasto", "produkt", "ilosc", "cena",
                         "rabat", "wartosc"},
                        {"sprzedaz_id"}, false);
  grid->OptionsView()->SetGroupByBox(true);
  // gridView turns on sorting and filtering but not grouping, so the four columns get it here.
  // Their names have to be in the field list above.
  for (const char* field : {"rok", "kontrahent", "miasto", "produkt"})
    qobject_cast<TKvGridViewField*>(grid->Fields()->FieldByName(QString::fromLatin1(field)))->SetGrouping(true);
  auto* value = qobject_cast<TKvGridViewField*>(grid->Fields()->FieldByName(QStringLiteral("wartosc")));
  // The sum belongs to the rows of groups. With the format below, a group holding 1000 and 234.5
  // shows 1,234.50, with the separators of the locale.
  value->Summary()->SetGroupKind(KvView::skSum);
  value->Summary()->SetGroupFormat(QStringLiteral("#,##0.00"));
  return page;
}

// Turns an object into XML without its owner and count properties, so a difference in either of
// them does not pass for a changed definition.
QByteArray storedFormOf(const QObject* object) {
  TKvXMLStreamer streamer;
  streamer.SetIgnoreProperties({QStringLiteral("owner"), QStringLiteral("count")});
  return streamer.ToXml(object);
}

}  // namespace

// Save stores the pages in this order. A name added here also needs a branch in Build, because
// Save uses the built page without checking for null.
QStringList KvDemoPages::Names() {
  return QStringList{QStringLiteral("KONTRAHENCI"), QStringLiteral("PRODUKTY"), QStringLiteral("ZAMOWIENIA"),
                     QStringLiteral("KONTRAHENT"), QStringLiteral("HISTORIA_SPRZEDAZY")} +
         KvDemoViews::PageNames();
}

// Returns a new page owned by the caller, or null for an unknown name. The names handled here are
// tried before KvDemoViews is asked. Building KONTRAHENCI also makes sure that the demo's style
// exists.
std::unique_ptr<TKvUICustomPage> KvDemoPages::Build(const QString& name) {
  if (name == QLatin1String("KONTRAHENCI")) return contractors();
  if (name == QLatin1String("KONTRAHENT")) return contractor();
  if (name == QLatin1String("PRODUKTY")) return products();
  if (name == QLatin1String("ZAMOWIENIA")) return orders();
  if (name == QLatin1String("HISTORIA_SPRZEDAZY")) return salesHistory();
  if (auto page = KvDemoViews::BuildPage(name)) return page;
  return nullptr;
}

// The ID and page version count in this form, so two pages are comparable only after one has taken
// over those values from the other.
QByteArray KvDemoPages::StoredForm(const TKvUICustomPage* page) { return storedFormOf(page); }

// Returns the names of the pages it wrote, and an empty list when all of them were already stored
// unchanged.
QStringList KvDemoPages::Save() {
  QStringList written;
  for (const QString& name : Names()) {
    std::unique_ptr<TKvUICustomPage> page = Build(name);
    TKvUICustomPage* stored = UIApp()->FindCachedPage(name);
    // The database is asked only when the cache has no such page, so a page already loaded is
    // compared as it stands in memory.
    if (!stored) stored = UIApp()->GetPageFromDatabaseByName(name, true, true);
    if (stored) {
      // The row's identity, so that an unchanged page compares equal.
      page->SetID(stored->ID());
      page->SetPageVersion(stored->PageVersion());
      if (StoredForm(page.get()) == StoredForm(stored)) continue;
      // By now the ID and version have been copied, so the old object can go. Removing it also
      // keeps the outdated definition from being found in the cache after the save.
      UIApp()->RemoveElement(stored);  // frees it
    }
    // A changed page carries the identity of its old row and replaces it, so there is still one
    // row per name; a page not found before is saved as a new one.
    page->SaveToRDBMS();
    written << name;
  }
  return written;
}

// Gives other seed code the same numbering. Page numbers 1 to 5 are taken by the builders above,
// so pages made elsewhere need others.
QString KvDemoPages::Guid(int page, int element) { return guid(page, element); }

// Passes no extra statements for OnShow, so a page made this way only remembers its caption there
// and answers F1.
std::unique_ptr<TKvUIPage> KvDemoPages::NewPage(const QString& name, const QString& caption, int number) {
  return newPage(name, caption, number);
}

// Here `page` and `number` only form the grid's GUID; the place in the tree comes from `parent`,
// which may itself be a grid.
TKvUIGridView* KvDemoPages::GridView(TKvUIContainer* parent, const QString& name, const QString& dataset, int page,
                                     int number, const QStringList& fields, const QStringList& hidden, bool editable) {
  return gridView(parent, name, dataset, page, number, fields, hidden, editable);
}
