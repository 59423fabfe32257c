/*
 * Turns report templates into bytes and back, and checks which bytes the reader refuses and with
 * what message. Most tests start from one sample template that mixes datasets, a query, variables,
 * nested bands and a dialog page, save it, and then either load it again or alter the bytes first.
 * The alterations are plain text replacements, which works because the saved form is uncompressed
 * XML. The last test uses handwritten bytes in a separate process, so that reading cannot depend
 * on a template having been built earlier.
 */
#include "framework/core/KvExceptions.h"
#include "framework/core/persistence/KvBlob.h"
#include "platform/report/template/TKvReportObjects.h"
#include "platform/report/template/TKvReportTemplate.h"
#include "reports/template/KvReportTemplateBytes.h"

#include <gtest/gtest.h>

#include <QtCore/QRandomGenerator>

namespace {

// Builds the shared sample. The values are chosen to differ from defaults or to nest, so a
// property or child lost in the round trip shows up in the checks.
std::unique_ptr<TKvReportTemplate> sample() {
  std::unique_ptr<TKvReportTemplate> t(TKvReportTemplate::CreateNew());
  t->SetTitle(QStringLiteral("Faktury"));
  t->SetScriptText({QStringLiteral("begin"), QStringLiteral("end.")});
  TKvTemplateDataSet* ds = t->AddDataSet(QStringLiteral("frxFaktury"), QStringLiteral("Faktury"));
  ds->SetFieldAliases({QStringLiteral("NR=Numer"), QStringLiteral("ID=-")});
  TKvTemplateQuery* q = t->AddQuery(QStringLiteral("Pozycje"), QStringLiteral("SELECT * FROM poz WHERE f = :F"));
  q->AddParam(QStringLiteral("F"), KvReportEnums::ptInteger, QStringLiteral("Faktury.\"ID\""));
  t->Variables()->AddVariable(QStringLiteral("Custom"), QStringLiteral("Imie"), QStringLiteral("Jan"));
  // CreateNew() already supplies a report page, so the sample fills that one instead of adding
  // another; the round trip later expects exactly one.
  TKvReportPage* page = t->ReportPages().first();
  auto* title = page->AddBand<TKvReportTitle>(QStringLiteral("Title1"), 20);
  auto* text = title->AddObject<TKvReportText>(QStringLiteral("Memo1"));
  text->SetText(QStringLiteral("Zestawienie [Date]"));
  text->SetWidth(100);
  text->SetHeight(8);
  text->SetFrame(KvReportEnums::ftLeft | KvReportEnums::ftBottom);
  text->Font()->SetStyle(KvFontEnums::fsBold);
  // The group header, group footer and detail band are added to the master band, not to the page.
  // The reader has to restore this nesting for Detail() and GroupHeaders() to find them.
  auto* master = page->AddBand<TKvMasterData>(QStringLiteral("MasterData1"), 6);
  master->SetDataSet(QStringLiteral("Faktury"));
  master->AddBand<TKvGroupHeader>(QStringLiteral("GH1"), 5)->SetCondition(QStringLiteral("KLIENT"));
  master->AddBand<TKvGroupFooter>(QStringLiteral("GF1"), 5);
  master->AddBand<TKvDetailData>(QStringLiteral("DetailData1"), 5)->SetDataSet(QStringLiteral("Pozycje"));
  // Dialog pages share the Pages() list with report pages; ReportPages() and DialogPages() each
  // pick out their own kind.
  auto* dialog = t->Pages()->Add<TKvDialogPage>();
  dialog->SetName(QStringLiteral("Dialog1"));
  dialog->SetCaption(QStringLiteral("Parametry"));
  dialog->SetOnShow(QStringLiteral("Dialog1OnShow"));
  auto* c = dialog->Controls()->Add<TKvDialogControl>();
  c->SetName(QStringLiteral("Edit1"));
  c->SetLeft(8);
  return t;
}

TEST(ReportTemplateBytes, RoundTripKeepsEverything) {
  auto t = sample();
  const QByteArray bytes = KvSaveReportTemplate(*t);
  EXPECT_TRUE(bytes.contains("<Format>KavrinReport</Format>"));
  EXPECT_TRUE(bytes.contains("<FormatVersion>1</FormatVersion>"));
  EXPECT_FALSE(bytes.contains("<WordWrap>")) << "defaults are left out";
  auto back = KvLoadReportTemplate(bytes);
  // Saving the loaded copy must give identical bytes, which covers the stored properties as a
  // whole. It cannot reveal something the writer omits both times, so the single values are
  // checked as well.
  EXPECT_EQ(KvSaveReportTemplate(*back), bytes);
  EXPECT_EQ(back->Title(), "Faktury");
  ASSERT_EQ(back->ReportPages().size(), 1);
  EXPECT_EQ(back->DialogPages().size(), 1);
  TKvReportPage* page = back->ReportPages().first();
  // The sample never sets the orientation: landscape is what CreateNew() gives its page, and it
  // must survive the trip.
  EXPECT_EQ(page->Orientation(), KvReportEnums::poLandscape);
  // value(0) yields a null pointer for an empty list, so a missing band fails the assertion below
  // instead of reading out of range.
  auto* master = page->Bands()->OfType<TKvMasterData>().value(0);
  ASSERT_NE(master, nullptr);
  ASSERT_NE(master->Detail(), nullptr);
  EXPECT_EQ(master->Detail()->DataSet(), "Pozycje");
  EXPECT_EQ(master->GroupHeaders().value(0)->Condition(), "KLIENT");
  auto* text = page->Bands()->OfType<TKvReportTitle>().value(0)->Objects()->OfType<TKvReportText>().value(0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Font()->Style(), KvFontEnums::TFontStyles(KvFontEnums::fsBold));
  EXPECT_EQ(text->Frame(), KvReportEnums::ftLeft | KvReportEnums::ftBottom);
  // The category is found at index 0 under its name with a leading space, although it was added as
  // "Custom". Variable names ignore case: "imie" finds "Imie".
  EXPECT_EQ(back->Variables()->IndexOf(QStringLiteral(" Custom")), 0);
  EXPECT_EQ(back->Variables()->ValueOf(QStringLiteral("imie")).toString(), "Jan");
  auto* ds = back->FindDataSet(QStringLiteral("faktury"));
  ASSERT_NE(ds, nullptr);
  // The entry "NR=Numer" is read in both directions and without regard to case: field "nr" gives
  // "Numer", and alias "numer" gives back "NR".
  EXPECT_EQ(ds->AliasOf(QStringLiteral("nr")), "Numer");
  EXPECT_EQ(ds->FieldOfAlias(QStringLiteral("numer")), "NR");
  EXPECT_EQ(back->DialogPages().first()->Controls()->ObjectCount(), 1);
}

// Empty input is not an error: it gives a new template with one landscape page. As "Page1" is
// taken, the next unique name is "Page2".
TEST(ReportTemplateBytes, EmptyBytesGiveANewTemplate) {
  auto t = KvLoadReportTemplate(QByteArray());
  ASSERT_EQ(t->ReportPages().size(), 1);
  EXPECT_EQ(t->ReportPages().first()->Name(), "Page1");
  EXPECT_EQ(t->ReportPages().first()->Orientation(), KvReportEnums::poLandscape);
  EXPECT_EQ(t->UniquePageName(), "Page2");
}

TEST(ReportTemplateBytes, ForeignBytesAreRefusedInPolish) {
  QByteArray random(512, '\0');
  // The fixed seed makes the 512 random bytes the same on each run, so a failure can be repeated.
  QRandomGenerator gen(7);
  for (char& c : random) c = static_cast<char>(gen.bounded(256));
  const QByteArray ours = KvSaveReportTemplate(*sample());
  // The zlib and gzip rows wrap a valid template, so they show that the reader does not unpack its
  // input. The gzip prefix is given an explicit length of 4 because it contains a zero byte, at
  // which a plain C string would end.
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"another document element", "<?xml version=\"1.0\"?><TfrxReport Version=\"6\"><Page1/></TfrxReport>"},
      {"a Root without the marker", "<Root><Title>x</Title></Root>"},
      {"a wrong marker", "<Root><Format>Other</Format><FormatVersion>1</FormatVersion></Root>"},
      {"not XML", "Just some text"},
      {"zlib", KvCompressStream(ours)},
      {"gzip header", QByteArray("\x1f\x8b\x08\x00", 4) + ours},
      {"random bytes", random},
  };
  for (const auto& c : cases) {
    try {
      KvLoadReportTemplate(c.bytes);
      // ADD_FAILURE() does not leave the test, so the remaining rows still run after one is
      // wrongly accepted. The bracketed part of the message differs by input, so only its
      // beginning and end are compared.
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const EKvError& e) {
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nieobsługiwany format szablonu raportu [")))
          << c.what << ": " << e.message().toStdString();
      EXPECT_TRUE(e.message().endsWith(
          QStringLiteral("]: szablon pochodzi z innego programu lub jest uszkodzony")))
          << c.what;
    }
  }
}

TEST(ReportTemplateBytes, NewerVersionNamesBothNumbers) {
  QByteArray bytes = KvSaveReportTemplate(*sample());
  // Only the version number changes, so the format marker is still accepted and the message can
  // name both numbers: 7 found, 1 supported.
  bytes.replace("<FormatVersion>1</FormatVersion>", "<FormatVersion>7</FormatVersion>");
  try {
    KvLoadReportTemplate(bytes);
    FAIL();
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message().toStdString(), "Szablon raportu ma wersję 7, a ten program czyta szablony do wersji 1");
  }
}

TEST(ReportTemplateBytes, UnknownClassNamesClassAndObject) {
  QByteArray bytes = KvSaveReportTemplate(*sample());
  // QByteArray::replace() does nothing when the text is absent, so this makes sure there is a
  // footer to rename.
  ASSERT_TRUE(bytes.contains("Type=\"TKvGroupFooter\""));
  // The message names the object that holds the unknown item: the footer GF1 sits inside
  // MasterData1, so that name is reported and not the footer's own.
  bytes.replace("Type=\"TKvGroupFooter\"", "Type=\"TfrxCrossView\"");
  try {
    KvLoadReportTemplate(bytes);
    FAIL();
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message().toStdString(), "Nieznana klasa obiektu raportu [TfrxCrossView] w obiekcie [MasterData1]");
  }
  // A registered class of the wrong kind is refused the same way.
  bytes = KvSaveReportTemplate(*sample());
  // TKvReportText is a known class, but it is an object placed on a band and not a band itself, so
  // it cannot stand in a band list.
  bytes.replace("Type=\"TKvGroupFooter\"", "Type=\"TKvReportText\"");
  EXPECT_THROW(KvLoadReportTemplate(bytes), EKvError);
}

}  // namespace

namespace {

// A template as a program that never made one reads it: the reader registers
// the classes it needs. The death-test child runs this test alone in a
// process of its own, so nothing has registered them before.
TEST(ReportTemplateBytesDeathTest, AFreshProcessReadsAValidTemplate) {
  // The threadsafe style starts the program anew for the child instead of only forking, so the
  // child does not inherit classes registered by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The bytes are written by hand because calling sample() would create the very classes whose
  // registration is under test, and the code before EXPECT_EXIT runs in the child too.
  const QByteArray bytes =
      "<Root><Format>KavrinReport</Format><FormatVersion>1</FormatVersion>"
      "<Pages Type=\"TKvReportObjectList\"><Item0 Type=\"TKvReportPage\"><Name>Page1</Name>"
      "<Bands Type=\"TKvReportObjectList\"><Item0 Type=\"TKvReportTitle\"><Name>Title1</Name><Height>20</Height>"
      "</Item0></Bands></Item0></Pages></Root>";
  EXPECT_EXIT(
      {
        int code = 1;
        try {
          const auto t = KvLoadReportTemplate(bytes);
          // The exit code tells the outcomes apart: 0 for one page read, 2 for a different number
          // of pages, and 1, the starting value, when the reader threw and its message went to
          // stderr.
          code = t->ReportPages().size() == 1 ? 0 : 2;
        } catch (const EKvError& e) {
          fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        }
        std::exit(code);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
