/*
 * Builds the definitions and the contents of the demo's calendar and document pages. Sources()
 * describes two data sources, and the page builders refer to them by name, so source names, column
 * names and field mappings have to agree across the functions. BuildPage() picks a builder by page
 * name, and AddMenu() stores the same names in its entries. SaveDocuments() works on the rows
 * themselves: it reads them as texts, turns each into an RTF note or a PDF sheet in memory, and
 * then writes them in one transaction per table. The tables and their columns must exist before it
 * runs.
 */
#include "tools/seed/KvDemoViews.h"

#include "framework/core/routines/KvUtils.h"
#include "framework/core/session/TKvConnection.h"
#include "framework/core/session/TUser.h"
#include "framework/ui/elements/TKvUIPageControl.h"
#include "framework/ui/grid/TKvUIGridView.h"
#include "framework/ui/menu/TKvGUIMenuComponent.h"
#include "framework/ui/menu/TKvGUIMenuKinds.h"
#include "framework/ui/views/pdf/TKvUIPDFView.h"
#include "framework/ui/views/richtext/TKvUIRichEditView.h"
#include "framework/ui/views/scheduler/TKvUISchedulerView.h"
#include "platform/base/KvError.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/report/engine/KvPreparedReport.h"
#include "platform/report/engine/KvReportTextLayout.h"
#include "platform/report/output/KvReportPdf.h"
#include "platform/widgets/richtext/KvRtf.h"
#include "shell/pages/TKvUIPage.h"
#include "tools/seed/KvDemoPages.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

namespace {

using KvDemoSeed::FieldSpec;
using KvDemoSeed::SourceSpec;

// The page numbers of these pages' fixed GUIDs.
constexpr int kCalendarPage = 60, kPlanPage = 61, kSheetsPage = 62, kContractorPage = 2;

// Creates an element, hands it to its parent and only then names it. The returned pointer is for
// further setup; nothing here deletes the element, so callers must not either.
template <class T>
T* add(TKvUIContainer* parent, const QString& name) {
  auto* element = new T();
  parent->AddElement(element);
  element->SetName(name);
  return element;
}

// Shorthand for an ordinary column: both flags stay false and the size is 0 unless given, as it is
// for the string columns. The name is read as Latin-1 and so must be plain ASCII, while the label
// is read as UTF-8 because labels hold Polish letters. The id columns need the first flag set, so
// Sources() writes them out in full.
FieldSpec field(const char* name, KvDef::TFieldType type, const char* label, int size = 0) {
  return {QString::fromLatin1(name), type, QString::fromUtf8(label), size, 0, false, false, {}};
}

// Every event part of demo.terminy mapped to its column.
void mapEventFields(TKvSchedulerFields* f) {
  // The names are plain strings matched at run time: each must also stand in the SELECT and the
  // field list of TERMINY in Sources(). Renaming a column means changing all three places.
  f->SetID(QStringLiteral("termin_id"));
  f->SetStart(QStringLiteral("poczatek"));
  f->SetFinish(QStringLiteral("koniec"));
  f->SetCaption(QStringLiteral("temat"));
  f->SetLocation(QStringLiteral("miejsce"));
  f->SetMessage(QStringLiteral("opis"));
  f->SetLabelColor(QStringLiteral("kolor"));
  f->SetState(QStringLiteral("stan"));
  f->SetOptions(QStringLiteral("opcje"));
  f->SetEventType(QStringLiteral("typ"));
  f->SetParentID(QStringLiteral("rodzic"));
  f->SetRecurrenceIndex(QStringLiteral("indeks"));
  f->SetRecurrenceInfo(QStringLiteral("powtarzanie"));
  f->SetResourceID(QStringLiteral("zasob"));
  f->SetReminderDate(QStringLiteral("przypomnienie"));
  f->SetReminderMinutesBeforeStart(QStringLiteral("przypomnienie_minuty"));
  f->SetReminderResourcesData(QStringLiteral("przypomnienie_zasoby"));
  f->SetActualStart(QStringLiteral("faktyczny_poczatek"));
  f->SetActualFinish(QStringLiteral("faktyczny_koniec"));
  f->SetTaskCompleteField(QStringLiteral("zadanie_procent"));
  f->SetTaskIndexField(QStringLiteral("zadanie_nr"));
  f->SetTaskLinksField(QStringLiteral("zadanie_powiazania"));
  f->SetTaskStatusField(QStringLiteral("zadanie_stan"));
}

// The part both event pages share: the same source, the same mapping and GUID part 1 of the page's
// own number. The view type, the date navigator and any editing rights are left to the caller.
TKvUISchedulerView* scheduler(TKvUIPage* page, const QString& name, int number) {
  auto* view = add<TKvUISchedulerView>(page, name);
  view->SetDataset(QStringLiteral("TERMINY"));
  view->SetGUID(KvDemoPages::Guid(number, 1));
  view->SetAlignVert(KvUi::avClient);  // the calendar fills the page
  mapEventFields(view->SchedulerFields());
  return view;
}

// The delivery calendar: a week beside the month calendars; every operation
// but overlapping is allowed.
std::unique_ptr<TKvUICustomPage> calendar() {
  auto page = KvDemoPages::NewPage(QStringLiteral("TERMINARZ_DOSTAW"), QStringLiteral("Terminarz dostaw"), kCalendarPage);
  TKvUISchedulerView* view = scheduler(page.get(), QStringLiteral("Terminarz"), kCalendarPage);
  view->SetSchedulerViewType(KvSchedulerDef::svtWeek);
  // Lifting read-only opens the view as a whole; the operations below are then switched on one by
  // one.
  view->SetReadOnly(false);
  view->DateNavigator()->SetVisible(true);
  TKvEventOperations* o = view->EventOperations();
  o->SetCreating(true);
  o->SetDeleting(true);
  o->SetDialogEditing(true);
  o->SetDialogShowing(true);
  o->SetInplaceEditing(true);
  o->SetMoving(true);
  o->SetSizing(true);
  o->SetRecurrence(true);
  return page;
}

// The plan: the deliveries as tasks over the days, read only.
std::unique_ptr<TKvUICustomPage> plan() {
  auto page = KvDemoPages::NewPage(QStringLiteral("HARMONOGRAM"), QStringLiteral("Harmonogram"), kPlanPage);
  TKvUISchedulerView* view = scheduler(page.get(), QStringLiteral("Harmonogram"), kPlanPage);
  // The editing rights are not touched here, so this view keeps its defaults, unlike the calendar,
  // which sets them explicitly.
  view->SetSchedulerViewType(KvSchedulerDef::svtGantt);
  view->DateNavigator()->SetVisible(false);
  return page;
}

// The products with the catalogue sheet of the current one.
std::unique_ptr<TKvUICustomPage> sheets() {
  auto page = KvDemoPages::NewPage(QStringLiteral("KARTY_KATALOGOWE"), QStringLiteral("Karty katalogowe"), kSheetsPage);
  KvDemoPages::GridView(page.get(), QStringLiteral("Produkty"), QStringLiteral("KARTY_KATALOGOWE"), kSheetsPage, 1,
                        {"produkt_id", "kod", "nazwa"}, {"produkt_id"}, false);
  // The sheet names the same source as the grid above, which is what ties it to the grid's current
  // product. It takes GUID part 2, as the grid already has 1.
  auto* sheet = add<TKvUIPDFView>(page.get(), QStringLiteral("Karta"));
  sheet->SetDataset(QStringLiteral("KARTY_KATALOGOWE"));
  sheet->SetField(QStringLiteral("karta_pdf"));
  sheet->SetGUID(KvDemoPages::Guid(kSheetsPage, 2));
  return page;
}

// The export writes to a path, so the report goes through a temporary folder and is read back as
// bytes. The folder is declared before the file: locals are destroyed in reverse order, so the
// file is closed before the folder is removed with its contents. Failure to create the folder or
// to open the file throws, so a caller never gets an empty result for those reasons.
QByteArray pdfOf(const KvPreparedReport& report) {
  QTemporaryDir dir;
  if (!dir.isValid()) throw EKvError(QStringLiteral("Nie utworzono folderu tymczasowego"));
  const QString file = kvExportPdf(report, dir.filePath(QStringLiteral("karta.pdf")), {QStringLiteral("Kavrin"), {}});
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) throw EKvError(QStringLiteral("Nie odczytano pliku %1").arg(file));
  return f.readAll();
}

// Makes a text item with its lines already laid out. The font must be complete, bold included,
// before the layout call, because the line breaks and the line height are measured from it. Only
// the width of the box enters the layout, so the caller has to choose a height that leaves room
// for the expected lines.
KvPrimitive textAt(const QString& text, const QRectF& box, int points, bool bold = false) {
  KvPrimitive p;
  p.kind = KvPrimitive::Text;
  p.box = box;
  p.text = text;
  p.font = QFont(QStringLiteral("DejaVu Sans"), points);
  p.font.setBold(bold);
  const KvTextLayoutResult layout = KvReportTextLayout::layout(text, p.font, box.width(), true);
  p.lines = layout.lines;
  p.lineHeight = layout.lineHeight;
  p.ascent = layout.ascent;
  return p;
}

// The rows of a statement as texts.
QList<QStringList> rowsOf(const QString& sql) {
  // Reads the whole result into memory, and the dataset is destroyed on return, so no query is
  // still open when writeRows() later updates the same table. Numbers come back as texts too;
  // callers turn ids back with toInt(). The order of the texts is that of the SELECT list.
  const std::unique_ptr<KvQueryDataSet> rows = GetTable(sql, QVariant());
  QList<QStringList> out;
  for (rows->first(); !rows->eof(); rows->next()) {
    QStringList row;
    for (int i = 0; i < rows->fieldCount(); ++i) row << rows->fields().at(i)->asString();
    out << row;
  }
  return out;
}

// Runs `statement` with each row's values, in one transaction.
void writeRows(const QString& statement, const QList<QVariantList>& rows) {
  // The values of a row must stand in the order of the placeholders in the statement. If one row
  // fails, the rows before it are rolled back and the error goes on to the caller. The start
  // stands outside the try, so a transaction that never began is not rolled back.
  TKvConnection* c = CurrentUser()->Connection();
  c->startTransaction();
  try {
    for (const QVariantList& values : rows) c->execSQL(statement, values);
  } catch (...) {
    c->rollback();
    throw;
  }
  c->commit();
}

}  // namespace

QList<SourceSpec> KvDemoViews::Sources() {
  SourceSpec t;
  t.name = QStringLiteral("TERMINY");
  // This list, the fields below and mapEventFields() name the same 23 columns.
  t.select = QStringLiteral(
      "SELECT termin_id, poczatek, koniec, temat, miejsce, opis, kolor, stan, opcje, typ, rodzic, indeks, powtarzanie, "
      "zasob, przypomnienie, przypomnienie_minuty, przypomnienie_zasoby, faktyczny_poczatek, faktyczny_koniec, "
      "zadanie_procent, zadanie_nr, zadanie_powiazania, zadanie_stan FROM demo.terminy ORDER BY poczatek, termin_id");
  t.updateTable = QStringLiteral("demo.terminy");
  t.fields = {{QStringLiteral("termin_id"), KvDef::ftInteger, QStringLiteral("Id"), 0, 0, true, false, {}},
              field("poczatek", KvDef::ftDateTime, "Początek"),
              field("koniec", KvDef::ftDateTime, "Koniec"),
              field("temat", KvDef::ftString, "Temat", 200),
              field("miejsce", KvDef::ftString, "Miejsce", 200),
              field("opis", KvDef::ftString, "Opis", 2000),
              field("kolor", KvDef::ftInteger, "Etykieta"),
              field("stan", KvDef::ftInteger, "Stan"),
              field("opcje", KvDef::ftInteger, "Opcje"),
              field("typ", KvDef::ftInteger, "Typ"),
              field("rodzic", KvDef::ftInteger, "Termin powtarzany"),
              field("indeks", KvDef::ftInteger, "Wystąpienie"),
              field("powtarzanie", KvDef::ftString, "Powtarzanie", 400),
              field("zasob", KvDef::ftInteger, "Zasób"),
              field("przypomnienie", KvDef::ftDateTime, "Przypomnienie"),
              field("przypomnienie_minuty", KvDef::ftInteger, "Przypomnienie (minuty przed)"),
              field("przypomnienie_zasoby", KvDef::ftString, "Przypomnienie (zasoby)", 400),
              field("faktyczny_poczatek", KvDef::ftDateTime, "Faktyczny początek"),
              field("faktyczny_koniec", KvDef::ftDateTime, "Faktyczny koniec"),
              field("zadanie_procent", KvDef::ftInteger, "Wykonanie (%)"),
              field("zadanie_nr", KvDef::ftInteger, "Zadanie"),
              field("zadanie_powiazania", KvDef::ftString, "Następne zadania", 400),
              field("zadanie_stan", KvDef::ftInteger, "Stan zadania")};
  // Repeats the ORDER BY of the SELECT. The id comes second to give events with the same start a
  // fixed order.
  t.indexFieldNames = QStringLiteral("poczatek;termin_id");

  SourceSpec k;
  k.name = QStringLiteral("KARTY_KATALOGOWE");
  k.select = QStringLiteral("SELECT produkt_id, kod, nazwa, karta_pdf FROM demo.produkty ORDER BY kod");
  k.updateTable = QStringLiteral("demo.produkty");
  k.indexFieldNames = QStringLiteral("kod");
  k.fields = {{QStringLiteral("produkt_id"), KvDef::ftInteger, QStringLiteral("Id"), 0, 0, true, false, {}},
              field("kod", KvDef::ftString, "Kod", 20),
              field("nazwa", KvDef::ftString, "Nazwa", 200),
              field("karta_pdf", KvDef::ftBlob, "Karta katalogowa")};
  return {t, k};
}

FieldSpec KvDemoViews::NoteField() { return field("notatka", KvDef::ftBlob, "Notatka"); }

// These names must match the branches of BuildPage() and the names the builders give their pages.
// A name listed here without a branch there would yield nullptr.
QStringList KvDemoViews::PageNames() {
  return {QStringLiteral("TERMINARZ_DOSTAW"), QStringLiteral("HARMONOGRAM"), QStringLiteral("KARTY_KATALOGOWE")};
}

std::unique_ptr<TKvUICustomPage> KvDemoViews::BuildPage(const QString& name) {
  if (name == QLatin1String("TERMINARZ_DOSTAW")) return calendar();
  if (name == QLatin1String("HARMONOGRAM")) return plan();
  if (name == QLatin1String("KARTY_KATALOGOWE")) return sheets();
  return nullptr;
}

// Nests a page control, a tab sheet and the note's editor in the card. The editor looks for the
// field "notatka" in the source KONTRAHENT, so that source has to carry the field NoteField()
// describes.
void KvDemoViews::AddNoteTab(TKvUICustomPage* contractorPage) {
  contractorPage->SetHeight(600);
  auto* tabs = add<TKvUIPageControl>(contractorPage, QStringLiteral("Zakladki"));
  tabs->SetHeight(220);
  auto* tab = add<TKvUITabSheet>(tabs, QStringLiteral("Notatka"));
  tab->SetCaption(QStringLiteral("Notatka"));
  auto* note = add<TKvUIRichEditView>(tab, QStringLiteral("TrescNotatki"));
  note->SetDataset(QStringLiteral("KONTRAHENT"));
  note->SetField(QStringLiteral("notatka"));
  note->SetGUID(KvDemoPages::Guid(kContractorPage, 2));
}

void KvDemoViews::AddMenu(TKvGUIMenuComposite* module, TKvGUIMenuComposite* records) {
  // The number fills the last two digits of the GUID, padded with a zero: 1 gives "01" and 4 gives
  // "04". With the ten digits before it this makes the twelve of the last group, so numbers have
  // to stay below 100. The fixed numbers give an entry the same GUID on each run; a new entry
  // needs an unused one.
  auto guid = [](int n) { return QStringLiteral("{5E1D0C3A-7B21-4A7E-9C55-0D1E2F3A4C%1}").arg(n, 2, 10, QLatin1Char('0')); };
  // The page name is the entry's only link to its page, so it has to be one that BuildPage()
  // knows.
  auto entry = [](TKvGUIMenuComposite* folder, const QString& caption, const QString& page, const QString& id) {
    auto* e = new TKvGUIMenuPage(folder);
    e->SetCaption(caption);
    e->SetPageName(page);
    e->SetGUID(id);
    folder->Add(e);
  };
  entry(records, QStringLiteral("Karty katalogowe"), QStringLiteral("KARTY_KATALOGOWE"), guid(1));
  auto* folder = new TKvGUIMenuToolbar(module);
  folder->SetCaption(QStringLiteral("Terminarz"));
  folder->SetGUID(guid(2));
  module->Add(folder);
  entry(folder, QStringLiteral("Terminarz dostaw"), QStringLiteral("TERMINARZ_DOSTAW"), guid(3));
  entry(folder, QStringLiteral("Harmonogram"), QStringLiteral("HARMONOGRAM"), guid(4));
}

// Builds three paragraphs: a bold heading, plain text and an italic line. Each insert passes its
// own format, since text inserted without one would take over the format at the cursor, and the
// bold of the heading would run on.
QByteArray KvDemoViews::ContractorNote(const QString& name, const QString& town) {
  QTextDocument doc;
  QTextCursor c(&doc);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  QTextCharFormat plain;
  c.insertText(QStringLiteral("Notatka: ") + name, bold);
  c.insertBlock();
  c.insertText(QStringLiteral("Siedziba w mieście ") + town + QStringLiteral(". Dostawy przyjmujemy od 7:00 do 15:00; "
                                                                              "przed dostawą prosimy o telefon."),
               plain);
  c.insertBlock();
  QTextCharFormat italic;
  italic.setFontItalic(true);
  c.insertText(QStringLiteral("Warunki płatności: przelew 14 dni."), italic);
  return KvRtf::write(&doc);
}

// Lays the sheet out in millimetres on an A4 page: a left margin of 15 and a width of 180 leave 15
// on the right of 210. The price and the tax rate arrive as finished texts; only the currency is
// added here.
QByteArray KvDemoViews::ProductSheet(const QString& code, const QString& name, const QString& unit,
                                     const QString& price, const QString& vat) {
  KvPreparedReport report;
  report.title = QStringLiteral("Karta katalogowa ") + code;
  KvPreparedPage page;
  KvPrimitive band;
  band.kind = KvPrimitive::Rect;
  band.box = QRectF(15, 15, 180, 30);
  band.fill = QColor(0x1f, 0x5f, 0xa8);
  band.lineColor = band.fill;
  // The band goes in ahead of the title and subtitle, whose white text needs it as background. It
  // spans 15 to 45 down the page, and their boxes, 20 to 30 and 32 to 40, lie within it.
  page.items << band;
  KvPrimitive title = textAt(QStringLiteral("Karta katalogowa"), QRectF(20, 20, 170, 10), 18, true);
  title.color = Qt::white;
  page.items << title;
  KvPrimitive subtitle = textAt(code, QRectF(20, 32, 170, 8), 12);
  subtitle.color = Qt::white;
  page.items << subtitle;
  page.items << textAt(name, QRectF(15, 55, 180, 12), 16, true);
  const std::pair<QString, QString> rows[] = {{QStringLiteral("Kod"), code},
                                              {QStringLiteral("Jednostka"), unit},
                                              {QStringLiteral("Cena netto"), price + QStringLiteral(" zł")},
                                              {QStringLiteral("Stawka VAT"), vat}};
  // The four rows start at 75, 84, 93 and 102, each 7 high with a gap of 2. The loop leaves y at
  // 111, so the line falls at 113 and the closing text starts at 117. A further row moves both
  // down by 9.
  double y = 75;
  for (const auto& [label, value] : rows) {
    page.items << textAt(label, QRectF(15, y, 50, 7), 11, true) << textAt(value, QRectF(70, y, 120, 7), 11);
    y += 9;
  }
  KvPrimitive rule;
  rule.kind = KvPrimitive::Line;
  // Two corners at the same height make a rectangle of zero height, which is a horizontal line
  // from margin to margin.
  rule.box = QRectF(QPointF(15, y + 2), QPointF(195, y + 2));
  page.items << rule;
  page.items << textAt(QStringLiteral("Produkt spełnia wymagania norm obowiązujących w Unii Europejskiej. "
                                      "Przechowywać w suchym miejscu."),
                       QRectF(15, y + 6, 180, 20), 10);
  report.pages << page;
  return pdfOf(report);
}

// The two steps are independent, each with its own check and its own transaction. If the sheets
// fail, the notes already stored remain, and the next run skips them and tries the sheets again.
QStringList KvDemoViews::SaveDocuments() {
  QStringList written;
  TKvConnection* c = CurrentUser()->Connection();
  const auto none = [c](const char* sql) { return c->execSQLScalar(QString::fromLatin1(sql)).toInt() == 0; };
  // The check covers the whole table: a single note is enough to skip the step. Notes edited in
  // the demo are therefore not overwritten, and contractors added later get none from here.
  if (none("SELECT count(*) FROM demo.kontrahenci WHERE notatka IS NOT NULL")) {
    // Every contractor but every fourth gets a note; those show an empty one.
    const auto rows = rowsOf(
        QStringLiteral("SELECT kontrahent_id, nazwa, coalesce(miasto, '') FROM demo.kontrahenci WHERE kontrahent_id % 4 <> 0"));
    // Ids 1, 2 and 3 are among the rows read, 4 and 8 are not. The note comes first and the id
    // second, as the UPDATE below expects.
    QList<QVariantList> values;
    for (const QStringList& r : rows) values << QVariantList{ContractorNote(r[1], r[2]), r[0].toInt()};
    writeRows(QStringLiteral("UPDATE demo.kontrahenci SET notatka = :n WHERE kontrahent_id = :id"), values);
    // With no rows to write, nothing is reported, and the next run finds the column still empty
    // and tries again.
    if (!values.isEmpty()) written << QStringLiteral("data:notatka");
  }
  // The query formats the numbers for print: a price of 12.5 becomes "12.50" and then "12,50", and
  // 0.5 keeps its leading zero as "0,50". The tax rate is stored as a fraction, so 0.23 becomes
  // "23%".
  if (none("SELECT count(*) FROM demo.produkty WHERE karta_pdf IS NOT NULL")) {
    const auto rows = rowsOf(QStringLiteral(
        "SELECT produkt_id, kod, nazwa, jednostka, replace(to_char(cena, 'FM999990.00'), '.', ','), (stawka_vat * 100)::integer || '%' "
        "FROM demo.produkty"));
    QList<QVariantList> values;
    // The indexes follow the SELECT list: r[0] is the id, r[1] to r[5] are the code, name, unit,
    // price and tax rate. All the sheets are made before writeRows() opens its transaction, so a
    // failed export leaves the table unchanged.
    for (const QStringList& r : rows) values << QVariantList{ProductSheet(r[1], r[2], r[3], r[4], r[5]), r[0].toInt()};
    writeRows(QStringLiteral("UPDATE demo.produkty SET karta_pdf = :k WHERE produkt_id = :id"), values);
    if (!values.isEmpty()) written << QStringLiteral("data:karta_pdf");
  }
  return written;
}
