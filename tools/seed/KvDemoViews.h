#pragma once
// The demo application's calendar and documents:
//   TERMINARZ_DOSTAW  the delivery calendar (demo.terminy) as a week with the
//                     date navigator; events are made, moved, sized, edited,
//                     repeated and deleted there
//   HARMONOGRAM       the same events as a Gantt plan, read only
//   KARTY_KATALOGOWE  the products with the catalogue sheet (PDF) of the
//                     current one
// and the tab "Notatka" of the contractor's card (an RTF note kept in
// demo.kontrahenci.notatka). The menu gains the folder "Terminarz" and the
// entry "Karty katalogowe" in "Kartoteki".
//
// The notes and sheets are written once, when the demo holds none yet: the
// notes by the program's RTF writer, the sheets by its PDF export.

#include "tools/seed/KvDemoSourceDefs.h"

#include <QtCore/QStringList>

#include <memory>

class TKvGUIMenuComposite;
class TKvUICustomPage;

namespace KvDemoViews {

// The data sources TERMINY and KARTY_KATALOGOWE.
QList<KvDemoSeed::SourceSpec> Sources();
// The contractor's note: a blob field "notatka".
KvDemoSeed::FieldSpec NoteField();

QStringList PageNames();
// A new page of that name (nullptr for a name that is none of these).
std::unique_ptr<TKvUICustomPage> BuildPage(const QString& name);
// Adds the tab "Notatka" under the contractor's card.
void AddNoteTab(TKvUICustomPage* contractorPage);

// Adds "Karty katalogowe" to the folder of the records and the folder
// "Terminarz" to the module.
void AddMenu(TKvGUIMenuComposite* module, TKvGUIMenuComposite* records);

// Writes the notes and the sheets when the demo holds none; returns what was
// written ("data:notatka", "data:karta_pdf").
QStringList SaveDocuments();

// The catalogue sheet of a product: one A4 page with its name, code, unit,
// price and tax rate.
QByteArray ProductSheet(const QString& code, const QString& name, const QString& unit, const QString& price,
                        const QString& vat);
// The note of a contractor as RTF.
QByteArray ContractorNote(const QString& name, const QString& town);

}  // namespace KvDemoViews
