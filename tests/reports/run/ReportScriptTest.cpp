// The template's script in a run: USER and the data sets by name, the main
// block before preparing, events with their sender, and the errors of a
// script that does not compile or an event without its procedure.

#include "ReportRunFixture.h"

#include "platform/report/engine/KvPreparedReport.h"
#include "reports/run/KvReportRun.h"
#include "reports/run/TKvfrxReport.h"

namespace {

class ReportScriptTest : public ReportRunFixture {
 protected:
  // Runs the client template with the given script and band event and returns the texts of the
  // first page, or an empty list when Prepare gives no pages. Errors from preparing pass to the
  // caller, which is what the error tests wait for.
  QStringList firstPage(const QStringList& script, const QString& bandEvent = {}) {
    TKvReportTemplate t;
    clientsTemplate(t);
    t.SetScriptText(script);
    // master belongs to t only after clientsTemplate has run, so the event is set after that call
    // and before the template is handed over.
    master->SetOnBeforePrint(bandEvent);
    useTemplate(t);
    // A test may call this helper more than once on the same report; the check keeps the data set
    // from being added a second time.
    if (report->ReportDatasets()->Count() == 0) addDataset(QStringLiteral("frxKlienci"), QStringLiteral("KLIENCI"));
    KvCountingProvider p(QStringLiteral("KLIENCI"), clients({QStringLiteral("Alfa"), QStringLiteral("Beta")}));
    const QList<TKvCustomProvider*> list{&p};
    TKvfrxReport run(nullptr, report.get());
    // The provider and the list are locals that live until the helper returns, so they outlast the
    // run that reads them. This step has to come before Prepare.
    KvReportRun::PrepareFrxReport(run, &list);
    auto pages = run.Prepare();
    return pages ? pages->pageTexts(0) : QStringList();
  }
};

}  // namespace

TEST_F(ReportScriptTest, MainBlockAndEventsWithTheirSender) {
  // Kto is set once by the main block, while Wiersze grows with each printed master row. The two
  // variables thus show both moments at which script code runs.
  const QStringList script{
      "var Kto: String;",
      "    Wiersze: String;",
      "procedure MasterOnBeforePrint(Sender: TObject);",
      "begin",
      "  Wiersze := Wiersze + Sender.Name + ':' + frxKlienci.UserName + ':' + M1.Text + ';';",
      "end;",
      "begin",
      "  Kto := USER.Imie + ' ' + Report.ReportName;",
      "end."};
  // The script's variables reach the template's texts.
  TKvReportTemplate t;
  clientsTemplate(t);
  t.SetScriptText(script);
  master->SetOnBeforePrint(QStringLiteral("MasterOnBeforePrint"));
  kvRunText(title, QStringLiteral("T2"), QStringLiteral("[Kto]"), 130, 60);
  // The summary is printed after the rows, so by then Wiersze holds the entries of all of them.
  auto* summary = t.ReportPages()[0]->AddBand<TKvReportSummary>(QStringLiteral("Summary"), 6);
  kvRunText(summary, QStringLiteral("S1"), QStringLiteral("[Wiersze]"), 0, 180);
  useTemplate(t);
  addDataset(QStringLiteral("frxKlienci"), QStringLiteral("KLIENCI"));
  KvCountingProvider p(QStringLiteral("KLIENCI"), clients({QStringLiteral("Alfa"), QStringLiteral("Beta")}));
  const QList<TKvCustomProvider*> list{&p};
  TKvfrxReport run(nullptr, report.get());
  KvReportRun::PrepareFrxReport(run, &list);
  auto pages = run.Prepare();
  ASSERT_TRUE(pages);
  const QStringList texts = pages->pageTexts(0);
  EXPECT_TRUE(texts.contains(QStringLiteral("Jan LISTA_KLIENTOW"))) << texts.join('|').toStdString();
  // Two rows give two equal entries. M1.Text is still the expression [NAZWA] and not a client's
  // name, because the event runs before the row's text is evaluated.
  EXPECT_TRUE(texts.contains(QStringLiteral("Master:KLIENCI:[NAZWA];Master:KLIENCI:[NAZWA];")))
      << texts.join('|').toStdString();
}

TEST_F(ReportScriptTest, CompileErrorStopsTheRunWithItsPosition) {
  try {
    firstPage({"begin", "  x := ;", "end."});
    FAIL() << "no error";
  } catch (const EKvError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Błędy podczas kompilacji skryptu."))) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QStringLiteral("pozycja : 2:"))) << e.message().toStdString();
  }
  // Through Preview the user sees it and nothing is shown.
  EXPECT_FALSE(KvReportRun::Preview(*report, nullptr));
  // The helper had stored the template in the report before it threw, so Preview meets the same
  // faulty script. It turns the exception into one message and the result false.
  ASSERT_EQ(ui->texts().size(), 1);
  EXPECT_TRUE(ui->texts()[0].contains(QStringLiteral("pozycja : 2:")));
}

TEST_F(ReportScriptTest, AnEventWithoutItsProcedureIsATemplateError) {
  // The first case has no script at all, the second has a procedure of another name. Both must end
  // in the same message.
  const struct {
    QStringList script;
  } cases[] = {{{}}, {{"procedure Inna(Sender: TObject);", "begin", "end;", "begin", "end."}}};
  for (const auto& c : cases) {
    try {
      firstPage(c.script, QStringLiteral("MasterBrak"));
      ADD_FAILURE() << "no error";
    } catch (const EKvError& e) {
      // The whole text is compared, so the message has to name both the object with the event and
      // the procedure it asks for.
      EXPECT_EQ(e.message(), QStringLiteral("Błąd szablonu raportu: obiekt [Master] wywołuje brakującą procedurę [MasterBrak]"));
    }
  }
}
