#pragma once
// The pages of the demo application, built with the page and element classes
// and stored through the page's own SaveToRDBMS:
//   KONTRAHENCI  the contractors' list; "Kartoteka" (and a double click in the
//                grid) opens KONTRAHENT modal to it, passing the row's key
//   KONTRAHENT   one contractor, with save and cancel buttons
//   PRODUKTY     the products, edited in place
//   ZAMOWIENIA   the orders of a year with their lines as the detail
//
// Each page has fixed GUIDs, so that a page built again is equal to the
// stored one when nothing changed: a page is written only when its stored
// form differs from the row of that name.

#include <QtCore/QStringList>

#include <memory>

class TKvUIContainer;
class TKvUICustomPage;
class TKvUIGridView;
class TKvUIPage;

namespace KvDemoPages {

// The page names, in menu order, then the pages the menu does not open.
QStringList Names();

// A new page of that name as the seed defines it (nullptr for another name).
std::unique_ptr<TKvUICustomPage> Build(const QString& name);

// The page definition as it is stored (the XML of the page object).
QByteArray StoredForm(const TKvUICustomPage* page);

// Writes every page whose stored form differs from the row of its name;
// returns the names written. Pages written leave the page cache, so the next
// request reads them again.
QStringList Save();

// Helpers for the pages of the demo's other seed files.
// The fixed GUID of an element of page `page` (element 0: the page itself).
QString Guid(int page, int element);
// A new production page whose F1 shows its keys.
std::unique_ptr<TKvUIPage> NewPage(const QString& name, const QString& caption, int number);
// A grid view of the data source with one column per field (`hidden` ones out of sight).
TKvUIGridView* GridView(TKvUIContainer* parent, const QString& name, const QString& dataset, int page, int number,
                        const QStringList& fields, const QStringList& hidden, bool editable);

}  // namespace KvDemoPages
