// The report run without a server: binding, print parameters, names of the
// files a run leaves, exports, printing on a catalogue of printers.

#include "ReportRunFixture.h"

#include "platform/os/KvOs.h"
#include "platform/report/engine/KvPreparedReport.h"
#include "platform/report/output/KvReportPrint.h"
#include "reports/run/KvReportBinding.h"
#include "reports/run/KvReportRun.h"
#include "reports/run/KvReportTempFiles.h"
#include "reports/run/TKvfrxReport.h"
#include "reports/run/TfrxDBDataset.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtPrintSupport/QPrinter>


namespace {

// Hidden files are included, so a leftover temporary file with a leading dot would be noticed too.
QStringList fileNames(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

// The default printer is deliberately not the first name, so picking the default can be told apart
// from picking the first one.
class FakeCatalogue : public KvPrinterCatalogue {
 public:
  QStringList names() const override { return {QStringLiteral("Biuro PDF"), QStringLiteral("Magazyn")}; }
  QString defaultName() const override { return QStringLiteral("Magazyn"); }
};

}  // namespace

// A semicolon separates items, and so do blanks and tabs outside quotes. Blanks around a semicolon
// add no items, while two semicolons in a row, or one at the end, give an empty one: "A;" becomes
// A and an empty text. Inside quotes blanks are kept and a doubled quote stands for one. An empty
// text gives an empty list, not one empty item.
TEST(ReportRunPrintParameters, SplitAsDelimitedText) {
  const struct {
    const char* text;
    QStringList items;
  } cases[] = {
      {"OD;2024-01-01;DO;2024-12-31", {"OD", "2024-01-01", "DO", "2024-12-31"}},
      {"NAZWA;\"Jan Kowalski\"", {"NAZWA", "Jan Kowalski"}},
      {"A B", {"A", "B"}},
      {"  A ;  B  ", {"A", "B"}},
      {"A;;B", {"A", "", "B"}},
      {"A;", {"A", ""}},
      {"\"a \"\"b\"\" c\";X", {"a \"b\" c", "X"}},
      {"A\tB", {"A", "B"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(KvReportRun::PrintParameters(QString::fromUtf8(c.text)), c.items) << c.text;
}

TEST(ReportRunTempFiles, DocumentNamesStayInTheFolder) {
  // A fixed time makes the suffix predictable. Hours and minutes are padded to two digits, so 9
  // and 5 appear as 0905.
  const QDateTime when(QDate(2026, 12, 18), QTime(9, 5));
  const struct {
    const char* caption;
    const char* name;
  } cases[] = {
      {"Lista klientów", "Lista_klientów_20261218_0905.kvrp"},
      {"a/b", "a_b_20261218_0905.kvrp"},
      {"../../etc/passwd", "______etc_passwd_20261218_0905.kvrp"},
      {"/tmp/x", "_tmp_x_20261218_0905.kvrp"},
      {"Co?", "Co__20261218_0905.kvrp"},
      {" Raport", "_Raport_20261218_0905.kvrp"},
  };
  for (const auto& c : cases) {
    const QString name = KvReportTempFiles::DocumentName(QString::fromUtf8(c.caption), when);
    EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.caption;
    const QString path = KvReportTempFiles::DocumentPath(QString::fromUtf8(c.caption), when);
    // Resolved to absolute paths, so a caption with slashes or dots that led elsewhere would show
    // as a different folder.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(kvPrivateTempFolder()).absoluteFilePath()) << c.caption;
  }
  // Prepared documents hold report data, so neither the group nor others may have read permission
  // on the folder.
  EXPECT_EQ(QFile::permissions(kvPrivateTempFolder()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

class ReportRunTest : public ReportRunFixture {};

TEST_F(ReportRunTest, BindingFollowsTheDefinition) {
  TKvReportTemplate t;
  useTemplate(*clientsTemplate(t));
  addDataset(QStringLiteral("frxKlienci"), QStringLiteral("KLIENCI"));
  // This name is in lower case while the definition asks for upper case. It stands first in the
  // list and has to win over the exact match behind it.
  KvCountingProvider first(QStringLiteral("klienci"), clients({QStringLiteral("Alfa")}));
  KvCountingProvider second(QStringLiteral("KLIENCI"), clients({QStringLiteral("Beta")}));

  {  // No list: nothing bound, whatever the definition lists.
    TKvfrxReport run(nullptr, report.get());
    KvReportBinding::BindDatasets(run, nullptr);
    EXPECT_TRUE(run.EnabledDataSets().isEmpty());
    EXPECT_TRUE(run.ProviderList().isEmpty());
  }
  {  // Two matches: the first, in any case; all rows; no refresh by default.
    TKvfrxReport run(nullptr, report.get());
    const QList<TKvCustomProvider*> list{&first, &second};
    KvReportBinding::BindDatasets(run, &list);
    ASSERT_EQ(run.EnabledDataSets().size(), 1);
    // The dataset is the provider's own and not a copy, so comparing pointers shows which provider
    // was taken.
    EXPECT_EQ(run.EnabledDataSets()[0]->DataSet(), first.DataSet());
    // The run's dataset takes its component name from the definition's name and its user name, the
    // one used in the template, from the dataset name.
    EXPECT_EQ(run.EnabledDataSets()[0]->Name(), QStringLiteral("frxKlienci"));
    EXPECT_EQ(run.EnabledDataSets()[0]->UserName(), QStringLiteral("KLIENCI"));
    // The rows belong to the provider, so the report must not close them when it has finished.
    EXPECT_FALSE(run.EnabledDataSets()[0]->CloseDataSource());
    EXPECT_EQ(run.ProviderList(), QList<TKvCustomProvider*>{&first});
    EXPECT_EQ(first.fetchAll, 1);
    // One sum covers all three counters: the first provider was not refreshed, and the second was
    // not fetched at all.
    EXPECT_EQ(first.refresh + first.refreshRecord + second.fetchAll, 0);
    EXPECT_TRUE(ui->texts().isEmpty());
  }
  // Refresh modes.
  report->ReportDatasets()->Items(0)->SetRefresh(KvReportTypes::rdrRecord);
  {
    TKvfrxReport run(nullptr, report.get());
    // Only the second provider is listed. Its counters are still zero, as the first one was taken
    // before.
    const QList<TKvCustomProvider*> list{&second};
    KvReportBinding::BindDatasets(run, &list);
    EXPECT_EQ(second.refreshRecord, 1);
    EXPECT_EQ(second.refresh, 0);
  }
  report->ReportDatasets()->Items(0)->SetRefresh(KvReportTypes::rdrAll);
  {
    TKvfrxReport run(nullptr, report.get());
    const QList<TKvCustomProvider*> list{&second};
    KvReportBinding::BindDatasets(run, &list);
    // The count of 1 is left from the previous block. Refreshing everything adds one full refresh
    // and no further record refresh.
    EXPECT_EQ(second.refreshRecord, 1);
    EXPECT_EQ(second.refresh, 1);
  }
}

// Five datasets take five different paths: not listed and required, listed but inactive, not
// listed and made by the maker, not listed and refused by the maker, and plainly listed. The good
// one stands last, so it is bound only if the failures before it do not stop the loop.
TEST_F(ReportRunTest, BindingFailuresAreShownAndTheNextIsBound) {
  TKvReportTemplate t;
  useTemplate(*clientsTemplate(t));
  addDataset(QStringLiteral("frxBrak"), QStringLiteral("BRAK"));
  addDataset(QStringLiteral("frxZamkniety"), QStringLiteral("ZAMKNIETY"));
  addDataset(QStringLiteral("frxWlasny"), QStringLiteral("WLASNY"), false);
  addDataset(QStringLiteral("frxNieudany"), QStringLiteral("NIEUDANY"), false);
  addDataset(QStringLiteral("frxKlienci"), QStringLiteral("KLIENCI"));
  report->SetAutoOffline(true);
  KvCountingProvider closed(QStringLiteral("ZAMKNIETY"), clients({}), false);
  KvCountingProvider listed(QStringLiteral("KLIENCI"), clients({QStringLiteral("Alfa")}));
  // The maker hands out a bare pointer, so the test keeps the ownership. It is declared before the
  // run and therefore outlives it.
  auto own = std::make_unique<KvCountingProvider>(QStringLiteral("WLASNY"), clients({QStringLiteral("W")}));
  QStringList asked;
  // Replaces the maker of providers for datasets that are missing from the list. It records each
  // name asked for, and for an unknown one it shows its own error and returns null.
  auto previous = KvReportBinding::SetProviderMaker([&](const QString& name) -> TKvCustomProvider* {
    asked << name;
    if (name == QLatin1String("WLASNY")) return own.get();
    KvUiService::instance().showError(QStringLiteral("Nie znaleziono źródła danych [%1]").arg(name));
    return nullptr;
  });
  TKvfrxReport run(nullptr, report.get());
  const QList<TKvCustomProvider*> list{&closed, &listed};
  KvReportBinding::BindDatasets(run, &list);
  // The maker captures locals by reference, so it is taken out as soon as the binding is done.
  KvReportBinding::SetProviderMaker(previous);

  // The required dataset BRAK is not asked for, because its absence is an error at once. The maker
  // is asked only where the definition allows a missing provider.
  EXPECT_EQ(asked, (QStringList{QStringLiteral("WLASNY"), QStringLiteral("NIEUDANY")}));
  const QStringList texts = ui->texts();
  // BRAK and ZAMKNIETY give one message each. NIEUDANY gives two, the maker's own and then the
  // binding's.
  ASSERT_EQ(texts.size(), 4) << texts.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Nie dodano źródła danych [BRAK]\r\nNie znaleziono Providera [BRAK]")));
  EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Nie dodano źródła danych [ZAMKNIETY]\r\nOperacja niedozwolona")));
  EXPECT_EQ(texts[2], QStringLiteral("Nie znaleziono źródła danych [NIEUDANY]"));
  EXPECT_EQ(texts[3], QStringLiteral("Nie dodano źródła danych [NIEUDANY]"));
  // The own provider: all rows, offline (AutoOffline); the listed one after the failures.
  EXPECT_EQ(own->fetchAll, 1);
  EXPECT_EQ(own->offline, 1);
  // The providers stand in the order of the definition's datasets, not in that of the list passed
  // in.
  EXPECT_EQ(run.ProviderList(), (QList<TKvCustomProvider*>{own.get(), &listed}));
  ASSERT_EQ(run.EnabledDataSets().size(), 2);
  EXPECT_EQ(run.EnabledDataSets()[1]->DataSet(), listed.DataSet());
}

TEST_F(ReportRunTest, ControlsComeBackAfterAFailedPreparation) {
  TKvReportTemplate t;
  clientsTemplate(t);
  // The plus sign has no right-hand operand, so the expression cannot be evaluated and the
  // preparation fails at this text. It has to be added before useTemplate turns the template into
  // bytes.
  kvRunText(master, QStringLiteral("M2"), QStringLiteral("[NIE_MA_TAKIEGO_POLA + ]"), 90, 40);
  useTemplate(t);
  addDataset(QStringLiteral("frxKlienci"), QStringLiteral("KLIENCI"));
  KvCountingProvider listed(QStringLiteral("KLIENCI"), clients({QStringLiteral("Alfa")}));
  const QList<TKvCustomProvider*> list{&listed};
  // A preview catches the error, shows it and returns false, whereas the export below lets it
  // through to its caller.
  EXPECT_FALSE(KvReportRun::Preview(*report, &list));
  EXPECT_EQ(listed.disabled, 1);
  EXPECT_EQ(listed.enabled, 1);
  // One message is shown, and it names the text object that failed, so the user can find it in the
  // template.
  ASSERT_EQ(ui->texts().size(), 1);
  EXPECT_TRUE(ui->texts()[0].contains(QStringLiteral("M2"))) << ui->texts()[0].toStdString();
  // Exports raise to the caller, controls enabled all the same.
  EXPECT_THROW(KvReportRun::ExportReport(*report, &list, QString(), retPDF, {}), EKvError);
  // The counters go on from the preview, so 2 means one more disable and one more enable for the
  // export.
  EXPECT_EQ(listed.disabled, 2);
  EXPECT_EQ(listed.enabled, 2);
}

TEST_F(ReportRunTest, ExportNames) {
  TKvReportTemplate t;
  useTemplate(*clientsTemplate(t));
  addDataset(QStringLiteral("frxKlienci"), QStringLiteral("KLIENCI"));
  KvCountingProvider listed(QStringLiteral("KLIENCI"), clients({QStringLiteral("Alfa"), QStringLiteral("Beta")}));
  const QList<TKvCustomProvider*> list{&listed};
  const QString temp = kvPrivateTempFolder();

  // retHtml: refused before anything is prepared (no wait window).
  try {
    // Progress is asked for, so a wait window would be counted if the preparation had started
    // before the type was refused.
    KvReportRun::ExportReport(*report, &list, QString(), retHtml, KvSets::reoShowProgress);
    FAIL() << "no error";
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Nieobsługiwany typ eksportu [retHtml]"));
  }
  EXPECT_EQ(ui->count(KvScriptedUiService::CallKind::WaitBegin), 0);

  // No name: one new "fc….pdf" in the private folder, nothing else left there.
  const QStringList before = fileNames(temp);
  // An empty name makes the export choose one itself. The returned list is how the caller learns
  // it.
  const QStringList files = KvReportRun::ExportReport(*report, &list, QString(), retPDF, KvSets::reoShowProgress);
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(QFileInfo(files[0]).absolutePath(), QFileInfo(temp).absoluteFilePath());
  EXPECT_TRUE(QFileInfo(files[0]).fileName().startsWith(QStringLiteral("fc")));
  EXPECT_EQ(QFileInfo(files[0]).suffix(), QStringLiteral("pdf"));
  QStringList added = fileNames(temp);
  // Files that were in the shared private folder before are taken out, so only what this export
  // added is compared.
  for (const QString& f : before) added.removeAll(f);
  // The prepared document is kept beside it.
  added.removeIf([](const QString& f) { return f.endsWith(QLatin1String(".kvrp")); });
  EXPECT_EQ(added, QStringList{QFileInfo(files[0]).fileName()});
  // The refused export opened no wait window, so this one belongs to the PDF export.
  EXPECT_EQ(ui->count(KvScriptedUiService::CallKind::WaitBegin), 1);

  // A name without a folder part: written there and returned as given.
  QTemporaryDir work;
  // The working folder belongs to the whole process, so it is changed only for the one export and
  // put back before the checks.
  const QString cwd = QDir::currentPath();
  QDir::setCurrent(work.path());
  const QStringList text = KvReportRun::ExportReport(*report, &list, QStringLiteral("lista.txt"), retText, {});
  QDir::setCurrent(cwd);
  // The name comes back relative, as it was given, although the file lies in the folder that was
  // current during the export.
  EXPECT_EQ(text, QStringList{QStringLiteral("lista.txt")});
  QFile f(work.filePath(QStringLiteral("lista.txt")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString written = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(written.contains(QStringLiteral("Przygotował: Jan Kowalski"))) << written.toStdString();
  // The second row's name shows that the export went through all the rows and did not stop at the
  // first.
  EXPECT_TRUE(written.contains(QStringLiteral("Beta")));

  // A folder that is not there: the error, nothing returned, nothing left.
  try {
    KvReportRun::ExportReport(*report, &list, work.filePath(QStringLiteral("brak/x.pdf")), retPDF, {});
    FAIL() << "no error";
  } catch (const EKvError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nie zapisano pliku "))) << e.message().toStdString();
  }
  // The missing folder is not created and no partial file is left, so the text export is still the
  // only file there.
  EXPECT_EQ(fileNames(work.path()), QStringList{QStringLiteral("lista.txt")});
}

TEST_F(ReportRunTest, PrintSetsVariablesAndFindsThePrinterInAnyCase) {
  TKvReportTemplate t;
  TKvReportPage* page = t.AddPage(QStringLiteral("Page1"));
  auto* band = page->AddBand<TKvReportTitle>(QStringLiteral("Title"), 10);
  kvRunText(band, QStringLiteral("T1"), QStringLiteral("Okres [OD]"), 0, 120);
  useTemplate(t);
  QTemporaryDir out;
  QString printedOn;
  // The two functions supply the list of printers and set up the chosen one. The second notes the
  // name and sends the output to a PDF file, so the test needs no device and can read what was
  // printed.
  auto previous = TKvfrxReport::SetPrinting(
      {[] { return std::unique_ptr<KvPrinterCatalogue>(new FakeCatalogue); },
       [&](QPrinter& printer, const QString& name) {
         printedOn = name;
         printer.setOutputFormat(QPrinter::PdfFormat);
         printer.setOutputFileName(out.filePath(QStringLiteral("druk.pdf")));
       }});

  // Unknown printer: before preparing, naming the installed ones.
  try {
    KvReportRun::Print(*report, QStringLiteral("Kuchnia"), QString());
    ADD_FAILURE() << "no error";
  } catch (const EKvError& e) {
    // The message lists each installed printer followed by a semicolon, the last one included.
    EXPECT_EQ(e.message(), QStringLiteral("Nie znaleziono drukarki Kuchnia (Biuro PDF;Magazyn;)"));
  }
  // The printer is looked up before the preparation, so a wrong name costs no wait and opens no
  // window.
  EXPECT_EQ(ui->count(KvScriptedUiService::CallKind::WaitBegin), 0);

  // Three items set one variable; the variables stay in the definition.
  EXPECT_TRUE(KvReportRun::Print(*report, QStringLiteral("biuro pdf"), QStringLiteral("OD;\"1 stycznia\";DO")));
  // The name was given in lower case, and the printer is set up under the catalogue's own
  // spelling.
  EXPECT_EQ(printedOn, QStringLiteral("Biuro PDF"));
  // The items are read in pairs of name and value. OD gets "1 stycznia", with the blank kept by
  // the quotes, while DO has no value after it and sets nothing.
  EXPECT_EQ(report->Variables()->ValueOf(QStringLiteral("OD")).toString(), QStringLiteral("1 stycznia"));
  EXPECT_EQ(report->Variables()->IndexOf(QStringLiteral("DO")), -1);
  QProcess p;
  // The dash makes pdftotext write to its standard output, so the text is read without another
  // file.
  p.start(QStringLiteral("pdftotext"), {out.filePath(QStringLiteral("druk.pdf")), QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("Okres 1 stycznia")));
  // No name: the default printer.
  EXPECT_TRUE(KvReportRun::Print(*report, QString(), QString()));
  EXPECT_EQ(printedOn, QStringLiteral("Magazyn"));
  // The functions capture the output folder and the name by reference, so the previous ones are
  // put back before these go out of scope.
  TKvfrxReport::SetPrinting(previous);
}

TEST_F(ReportRunTest, DesignBindsFromTheFactoryAndWritesThePlainTemplateBack) {
  addDataset(QStringLiteral("frxKlienci"), QStringLiteral("KLIENCI"));
  report->SetAutoOffline(true);
  auto own = std::make_unique<KvCountingProvider>(QStringLiteral("KLIENCI"), clients({QStringLiteral("Alfa")}));
  // No list of providers is passed to Design, so the single dataset has to come from this maker,
  // which gives the same provider for any name.
  auto previousMaker = KvReportBinding::SetProviderMaker([&](const QString&) { return own.get(); });
  QStringList seen;
  // Stands in for the design window. It records what it was handed, changes the title and returns
  // true to have the template written back.
  auto previous = KvReportRun::SetDesigner([&](TKvReportTemplate& t, const QList<TfrxDBDataset*>& sets) {
    seen << QStringLiteral("%1 %2 %3").arg(t.ReportPages().size()).arg(sets.size()).arg(sets.value(0)->UserName());
    t.SetTitle(QStringLiteral("Nowy"));
    return true;
  });
  // An empty definition: a new template with one landscape page.
  EXPECT_TRUE(KvReportRun::Design(*report));
  KvReportRun::SetDesigner(previous);
  KvReportBinding::SetProviderMaker(previousMaker);
  // One page, one dataset and its user name. The definition held no template, so the page comes
  // from the new one that Design made.
  EXPECT_EQ(seen, QStringList{QStringLiteral("1 1 KLIENCI")});
  // The dataset is fetched in full and taken offline because of AutoOffline, as in an ordinary
  // run.
  EXPECT_EQ(own->fetchAll, 1);
  EXPECT_EQ(own->offline, 1);
  // Design changes the definition in memory and marks it as modified. The test has no server, so
  // nothing is saved here.
  EXPECT_TRUE(report->Modified());
  // Stored as our plain document, read back as written.
  EXPECT_TRUE(report->Report().contains("KavrinReport")) << report->Report().left(80).toStdString();
  // Loaded twice from the stored bytes, so the title set in the designer and the landscape page
  // are both proved to survive the writing.
  EXPECT_EQ(KvLoadReportTemplate(report->Report())->Title(), QStringLiteral("Nowy"));
  EXPECT_EQ(KvLoadReportTemplate(report->Report())->ReportPages()[0]->Orientation(), KvReportEnums::poLandscape);
}

TEST_F(ReportRunTest, ExcelDestinationAsksForTheFileAndPdfNamesItsCreator) {
  TKvReportTemplate t;
  useTemplate(*clientsTemplate(t));
  addDataset(QStringLiteral("frxKlienci"), QStringLiteral("KLIENCI"));
  KvCountingProvider listed(QStringLiteral("KLIENCI"), clients({QStringLiteral("Alfa"), QStringLiteral("Beta")}));
  const QList<TKvCustomProvider*> list{&listed};
  QTemporaryDir out;
  // With this destination Preview asks for a file and exports to it, without opening a preview
  // window.
  report->SetDestination(KvReportTypes::redExcel);
  // Cancelled: false, nothing prepared.
  ui->answer(KvScriptedUiService::Answer::file(QString()));
  EXPECT_FALSE(KvReportRun::Preview(*report, &list));
  // The last call is the file dialog, so its filter shows that the user was offered XLSX.
  EXPECT_EQ(ui->lastCall().filter, QStringLiteral("XLSX|*.xlsx"));
  // Controls are disabled for the preparation, so zero means that the cancelled dialog ended the
  // run before it.
  EXPECT_EQ(listed.disabled, 0);
  // Accepted without an extension: ".xlsx", opened with the desktop.
  ui->answer(KvScriptedUiService::Answer::file(out.filePath(QStringLiteral("klienci"))));
  // Two answers are queued in the order of the questions: first the file name, then the opening
  // with the desktop.
  ui->answer(KvScriptedUiService::Answer::desktop(true));
  EXPECT_TRUE(KvReportRun::Preview(*report, &list));
  EXPECT_EQ(ui->count(KvScriptedUiService::CallKind::OpenWithDesktop), 1);
  EXPECT_EQ(listed.enabled, 1);
  QProcess unzip;
  // An XLSX file is a zip archive that keeps its cell texts in this entry. The -p option writes
  // the entry to the standard output.
  unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), out.filePath(QStringLiteral("klienci.xlsx")),
                                        QStringLiteral("xl/sharedStrings.xml")});
  ASSERT_TRUE(unzip.waitForFinished(30000));
  EXPECT_TRUE(unzip.readAllStandardOutput().contains("Beta"));
  // A file that cannot be written: the error is shown, false, controls back.
  ui->answer(KvScriptedUiService::Answer::file(out.filePath(QStringLiteral("brak/klienci.xlsx"))));
  // As in a failed preparation, the error is shown and not thrown, and false is returned.
  EXPECT_FALSE(KvReportRun::Preview(*report, &list));
  ASSERT_FALSE(ui->texts().isEmpty());
  EXPECT_TRUE(ui->texts().last().startsWith(QStringLiteral("Nie zapisano pliku "))) << ui->texts().last().toStdString();
  // Compared with each other and not with a number, since what matters is that each disable was
  // followed by an enable.
  EXPECT_EQ(listed.enabled, listed.disabled);

  // The PDF creator: "Imie Nazwisko", the surname alone without a first name.
  const struct {
    const char* first;
    const char* creator;
  } cases[] = {{"Jan", "Jan Kowalski"}, {"", "Kowalski"}};
  for (const auto& c : cases) {
    // The name is read from the current user at export time, so changing it between exports
    // changes the creator. With an empty first name no blank may be left in front of the surname.
    CurrentUser()->SetImie(QString::fromUtf8(c.first));
    // The first name is part of the file name, so the two cases write kJan.pdf and k.pdf and do
    // not overwrite each other.
    const QString pdf = out.filePath(QStringLiteral("k%1.pdf").arg(QString::fromUtf8(c.first)));
    KvReportRun::ExportReport(*report, &list, pdf, retPDF, {});
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    QString creator;
    // "Creator:" has eight characters, so the value starts at index 8, and trimming removes the
    // padding that pdfinfo puts before it.
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n')))
      if (line.startsWith(QLatin1String("Creator:"))) creator = line.mid(8).trimmed();
    EXPECT_EQ(creator, QString::fromUtf8(c.creator));
  }
}
