// The preview window offscreen: its buttons and keys, saving and exporting
// through the scripted dialogs, the page setup, and the placement kept per
// user and report.

#include "ReportRunFixture.h"

#include "platform/os/KvSettingsKey.h"
#include "platform/report/engine/KvPreparedReport.h"
#include "platform/report/preview/KvReportPreview.h"
#include "reports/run/KvReportRun.h"
#include "reports/run/TKvReportPreviewForm.h"
#include "reports/run/TKvfrxReport.h"

#include <QtTest/QTest>
#include <QtGui/QAction>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>

namespace {

// The fixture stores a report over 120 in-memory rows, and makeForm turns it into a shown window.
class ReportPreviewFormTest : public ReportRunFixture {
 protected:
  void SetUp() override {
    ReportRunFixture::SetUp();
    TKvReportTemplate t;
    // The template is stored in the report as bytes, so the local object may go when SetUp ends.
    useTemplate(*clientsTemplate(t));
    addDataset(QStringLiteral("frxKlienci"), QStringLiteral("KLIENCI"));
    QStringList names;
    // At 6 mm a row, 120 rows take 720 mm, more than two sheets 297 mm high. That gives the page
    // navigation several pages to move through.
    for (int i = 1; i <= 120; ++i) names << QStringLiteral("Klient %1").arg(i);
    provider = std::make_unique<KvCountingProvider>(QStringLiteral("KLIENCI"), clients(names));
  }

  // Follows the order of a real run: bind the datasets, prepare the pages, then hand both to the
  // window. Each call gives a fresh run over the same provider.
  std::unique_ptr<TKvReportPreviewForm> makeForm() {
    auto run = std::make_unique<TKvfrxReport>(nullptr, report.get());
    const QList<TKvCustomProvider*> list{provider.get()};
    KvReportRun::PrepareFrxReport(*run, &list);
    auto pages = run->Prepare();
    EXPECT_TRUE(pages);
    // The run and its pages move into the form, which owns them from here on, so the local
    // pointers are empty afterwards.
    auto form = std::make_unique<TKvReportPreviewForm>(std::move(run), std::move(pages));
    form->resize(800, 600);
    form->show();
    return form;
  }

  // Held by the fixture so that it outlives the forms made in a test body. One test resets it
  // early to take the rows away.
  std::unique_ptr<KvCountingProvider> provider;
};

}  // namespace

TEST_F(ReportPreviewFormTest, ButtonsKeysAndTheUsersName) {
  auto form = makeForm();
  QStringList captions;
  // Separators have no text and are left out of the comparison.
  for (QAction* a : form->ToolBar()->actions())
    if (!a->text().isEmpty()) captions << a->text();
  EXPECT_EQ(captions, (QStringList{"Drukuj", "Zapisz", "Eksportuj", "Znajdź", "Ustawienia strony", "Pierwsza",
                                   "Poprzednia", "Następna", "Ostatnia"}));
  EXPECT_EQ(form->Action(QStringLiteral("Drukuj"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  const KvPreparedReport* pages = form->Pages();
  // Stepping from the first page to the next needs at least two pages.
  ASSERT_GE(pages->pageCount(), 2);
  // The title band comes first, with the user's names from the fixture put in its fields, and the
  // first data row follows at index 1.
  EXPECT_EQ(pages->pageTexts(0).first(), QStringLiteral("Przygotował: Jan Kowalski"));
  EXPECT_EQ(pages->pageTexts(0).at(1), QStringLiteral("Klient 1"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Lista klientów"));

  // Navigator and keys.
  form->Action(QStringLiteral("Ostatnia"))->trigger();
  // Page indexes start at zero, so the last page is the count less one.
  EXPECT_EQ(form->Preview()->currentPage(), pages->pageCount() - 1);
  form->Action(QStringLiteral("Pierwsza"))->trigger();
  form->Action(QStringLiteral("Następna"))->trigger();
  EXPECT_EQ(form->Preview()->currentPage(), 1);
  // Keys are sent to the canvas, which is the widget inside the preview that receives them in use.
  QTest::keyClick(form->Preview()->canvas(), Qt::Key_Home);
  EXPECT_EQ(form->Preview()->currentPage(), 0);
  // Find: Ctrl+F opens the search, F3 goes on to the next hit.
  QTest::keyClick(form->Preview()->canvas(), Qt::Key_F, Qt::ControlModifier);
  auto* find = form->Preview()->findChild<QLineEdit*>();
  ASSERT_TRUE(find && find->isVisible());
  // Among the names from 1 to 120 this text occurs once, near the end of the list, so the hit has
  // to be on the last page.
  QTest::keyClicks(find, QStringLiteral("Klient 119"));
  QTest::keyClick(find, Qt::Key_Return);
  EXPECT_EQ(form->Preview()->currentPage(), pages->pageCount() - 1);
}

TEST_F(ReportPreviewFormTest, SavesAndExportsThroughTheDialogs) {
  auto form = makeForm();
  QTemporaryDir out;
  // The answer is queued before the action is triggered, because the dialog is asked for during
  // the trigger. The name has no extension, and the file read back below shows that .kvrp was
  // added.
  ui->answer(KvScriptedUiService::Answer::file(out.filePath(QStringLiteral("lista"))));
  form->Action(QStringLiteral("Zapisz"))->trigger();
  const KvPreparedReport saved = KvPreparedReport::loadFromFile(out.filePath(QStringLiteral("lista.kvrp")));
  EXPECT_EQ(saved.pageCount(), form->Pages()->pageCount());
  EXPECT_EQ(saved.pageTexts(0), form->Pages()->pageTexts(0));

  QMenu* menu = form->Action(QStringLiteral("Eksportuj"))->menu();
  ASSERT_TRUE(menu);
  QStringList kinds;
  for (QAction* a : menu->actions()) kinds << a->text();
  EXPECT_EQ(kinds, (QStringList{"PDF", "XLSX", "Tekst"}));
  ui->answer(KvScriptedUiService::Answer::file(out.filePath(QStringLiteral("lista.txt"))));
  // Index 2 is the text export, as the comparison of the menu entries above has fixed.
  menu->actions()[2]->trigger();
  QFile text(out.filePath(QStringLiteral("lista.txt")));
  ASSERT_TRUE(text.open(QIODevice::ReadOnly));
  EXPECT_TRUE(text.readAll().contains("Klient 120"));
  // A cancelled dialog writes nothing.
  ui->answer(KvScriptedUiService::Answer::file(QString()));
  menu->actions()[0]->trigger();
  // The two files are the saved document and the text export. The PDF export, whose dialog gave an
  // empty name, adds none.
  EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(ReportPreviewFormTest, PageSetupPreparesAgainWhileTheRowsAreThere) {
  auto form = makeForm();
  QAction* setup = form->Action(QStringLiteral("Ustawienia strony"));
  EXPECT_TRUE(setup->isEnabled());
  // Taken before the setup is applied, because applying it replaces the prepared pages.
  const int portraitPages = form->Pages()->pageCount();
  TKvReportPreviewForm::PageSetup s = form->CurrentPageSetup();
  s.landscape = true;
  s.top = 30;
  form->ApplyPageSetup(s);
  // Landscape swaps the sides of the sheet, so the width becomes 297 mm.
  EXPECT_NEAR(form->Pages()->pages[0].width, 297, 0.01);
  // A sheet 210 mm high with a 30 mm top margin leaves at most 180 mm, or 30 rows of 6 mm, so the
  // same rows need more pages.
  EXPECT_GT(form->Pages()->pageCount(), portraitPages);
  EXPECT_EQ(form->Preview()->pageCount(), form->Pages()->pageCount());
  // The provider freed: the rows are gone, the setup is off.
  provider.reset();
  form->Action(QStringLiteral("Następna"))->trigger();
  // A new setup means preparing again from the rows, which is impossible without the provider, so
  // the action must be disabled.
  EXPECT_FALSE(setup->isEnabled());
}

TEST_F(ReportPreviewFormTest, PlacementIsRestoredValueByValue) {
  // The key is named after the report, with the space in its name replaced by an underscore.
  auto key = KvSettings::user().openKey(QStringLiteral("Reports\\LISTA_KLIENTOW\\PreviewForm"), true);
  ASSERT_TRUE(key);
  key->writeInteger(QStringLiteral("Left"), 40);
  key->writeInteger(QStringLiteral("Top"), 30);
  key->writeInteger(QStringLiteral("Width"), 640);
  key->writeInteger(QStringLiteral("Height"), 480);
  key->writeInteger(QStringLiteral("WindowState"), 2);
  // The zoom is stored as a factor and used as a percentage: 1.5 is read as 150, and 200 is
  // written back as 2.0.
  key->writeDouble(QStringLiteral("Zoom"), 1.5);
  {
    auto form = makeForm();
    QWidget window;
    // A plain widget stands in for the window that hosts the form, so that its geometry and state
    // can be checked directly.
    form->SetWindow(&window);
    form->RestorePlacement();
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window.geometry(), QRect(40, 30, 640, 480));
    EXPECT_EQ(form->Preview()->zoomMode(), KvReportPreview::zmPercent);
    EXPECT_DOUBLE_EQ(form->Preview()->zoom(), 150);
    // Written back when the window goes.
    form->Preview()->setZoom(200);
    form->StorePlacement();
    // The window is declared after the form and is destroyed first, so the form has to let go of
    // it before the block ends.
    form->SetWindow(nullptr);
  }
  EXPECT_DOUBLE_EQ(*key->readDouble(QStringLiteral("Zoom")), 2.0);
  EXPECT_EQ(*key->readInteger(QStringLiteral("WindowState")), 2);
  // A missing Width stops the restoring: neither size nor zoom applied.
  key->deleteValue(QStringLiteral("Width"));
  auto form = makeForm();
  QWidget window;
  window.setGeometry(5, 5, 300, 200);
  form->SetWindow(&window);
  form->RestorePlacement();
  // Left and Top are still stored, yet the position stays unchanged too, and so do the window
  // state and the default zoom mode.
  EXPECT_EQ(window.geometry(), QRect(5, 5, 300, 200));
  EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(form->Preview()->zoomMode(), KvReportPreview::zmPageWidth);
  form->SetWindow(nullptr);
}

TEST_F(ReportPreviewFormTest, ModalPreviewGivesNoFormBackAndFreesItsRun) {
  QPointer<TKvfrxReport> run;
  QStringList firstPage;
  // The replacement runs in place of the modal window, so the test does not block, and it looks at
  // the form while the form still exists.
  auto previous = KvReportRun::SetModalShower([&](TKvReportPreviewForm& form) {
    run = form.Run();
    firstPage = form.Pages()->pageTexts(0);
  });
  // A made-up address that is never dereferenced. Because it is not null, the later check proves
  // that Preview cleared it.
  QWidget* back = reinterpret_cast<QWidget*>(1);
  const QList<TKvCustomProvider*> list{provider.get()};
  EXPECT_TRUE(KvReportRun::Preview(*report, &list, &back));
  // The replacement captures locals of this test by reference, so it must be taken out before they
  // go.
  KvReportRun::SetModalShower(previous);
  EXPECT_EQ(back, nullptr);
  EXPECT_EQ(firstPage.value(1), QStringLiteral("Klient 1"));
  // A QPointer turns null when its object is deleted, which shows that the run was freed with the
  // modal form.
  EXPECT_TRUE(run.isNull());
  EXPECT_EQ(provider->disabled, 1);
  EXPECT_EQ(provider->enabled, 1);
}

TEST_F(ReportPreviewFormTest, DockedPreviewOwnsItsRunAndAbortShowsNothing) {
  const QList<TKvCustomProvider*> list{provider.get()};
  QWidget* form = nullptr;
  EXPECT_TRUE(KvReportRun::Preview(*report, &list, &form, KvReportRun::PreviewMode::Docked));
  ASSERT_TRUE(form);
  // The caller gets a plain widget pointer, and in docked mode the form behind it owns the run.
  QPointer<TKvfrxReport> run = static_cast<TKvReportPreviewForm*>(form)->Run();
  EXPECT_TRUE(run);
  EXPECT_EQ(provider->enabled, provider->disabled);
  delete form;
  EXPECT_TRUE(run.isNull());
  // The user aborts in the wait window: nothing shown, no error.
  ui->abortWaitAfter(0);
  form = nullptr;
  // An abort by the user still returns true, so the null form is what tells the caller that there
  // is nothing to show.
  EXPECT_TRUE(KvReportRun::Preview(*report, &list, &form, KvReportRun::PreviewMode::Docked));
  EXPECT_EQ(form, nullptr);
  EXPECT_TRUE(ui->texts().isEmpty());
  // The aborted run disabled the controls a second time and had to enable them again as well.
  EXPECT_EQ(provider->enabled, 2);
  EXPECT_EQ(provider->disabled, 2);
}
