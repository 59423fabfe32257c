/*
 * Checks page definitions as objects: their starting values, storing to XML and reading back,
 * image list texts, change marks, copying, validators and export to a file. A typical test fills
 * one page, passes it through a streamer, Assign or a file, and compares a second page with it.
 * The page classes are registered before a test body starts. Two tests reach beyond their own
 * pages and put the state back themselves: one switches the shared schema into designing, the
 * other lowers the file-size limit of the whole process.
 */
#include "KvShellTestSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvParam.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/elements/TKvUILayoutGroup.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "shell/pages/KvPageValidators.h"
#include "shell/pages/KvRegisterPageClasses.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/pages/TKvUIPage.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QPainter>

#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

class PageDefinitionTest : public ::testing::Test {
 protected:
  // Runs before each test, so a process that runs several tests registers the same classes
  // repeatedly; the registration has to stand that.
  void SetUp() override { KvRegisterPageClasses(); }
  KvShellTestScope scope;
};

// One plain colour over the whole pixmap, so a single pixel read back later is enough to recognise
// it.
QPixmap square(QColor c, int size = 24) {
  QPixmap p(size, size);
  p.fill(c);
  return p;
}

TEST_F(PageDefinitionTest, ANewPageHasTheDocumentedValues) {
  TKvUIPage page;
  EXPECT_TRUE(page.Active());
  EXPECT_EQ(page.ID(), -1);
  EXPECT_FALSE(page.Production());
  EXPECT_TRUE(page.ShowPagePopupMenu());
  EXPECT_EQ(page.Script(), QStringLiteral("begin\r\n\r\nend."));
  EXPECT_EQ(page.PageVersion(), 0);
  EXPECT_TRUE(page.CheckApplyUpdatesOnClose());
  EXPECT_TRUE(page.CheckPostOnClose());
  EXPECT_FALSE(page.Customizable());
  EXPECT_TRUE(page.Docked());
  EXPECT_EQ(page.Height(), -1);
  EXPECT_EQ(page.Width(), -1);
  EXPECT_EQ(page.ImageIndex(), -1);
  EXPECT_EQ(page.WindowState(), wsMaximized);
  EXPECT_EQ(page.AlignHorz(), KvUi::ahClient);
  EXPECT_EQ(page.AlignVert(), KvUi::avTop);
  EXPECT_TRUE(page.Hidden());
  EXPECT_FALSE(page.BorderFlag());
  EXPECT_FALSE(page.UseIndent());
  EXPECT_FALSE(page.Modified());
  // GUID: braced upper-case text.
  EXPECT_TRUE(page.GUID().startsWith('{'));
  EXPECT_EQ(page.GUID(), page.GUID().toUpper());
  // The temporary page gets a GUID of its own: identity is made per object, not per class.
  EXPECT_NE(TKvUIPage().GUID(), page.GUID());

  // The floorplans differ from the ordinary page in their starting values: both begin undocked,
  // and the object floorplan also fills its host vertically.
  TKvUIQuickActivityFloorplan quick;
  EXPECT_FALSE(quick.Docked());
  TKvUIObjectInstanceFloorplan object;
  EXPECT_FALSE(object.Docked());
  EXPECT_EQ(object.AlignVert(), KvUi::avClient);
  EXPECT_EQ(object.Caption(), QString());  // no business object, no caption
  EXPECT_EQ(object.BusinessObjectName(), QString());
}

TEST_F(PageDefinitionTest, StoredFormKeepsWhatDiffersAndReadsBack) {
  TKvUIPage page;
  page.SetName(QStringLiteral("Klienci"));
  page.SetCaption(QStringLiteral("Klienci firmy"));
  page.SetCustomizable(true);
  page.SetDocked(false);
  page.SetWidth(640);
  page.SetScript(QStringLiteral("begin\r\n  x := 1;\r\nend."));
  page.ImageList().Add(square(Qt::red));
  page.Params()->Add()->SetName(QStringLiteral("ID"));
  TKvXMLStreamer streamer;
  const QByteArray xml = streamer.ToXml(&page);
  const QString text = QString::fromUtf8(xml);
  EXPECT_TRUE(text.contains(QStringLiteral("<Production")));  // declared default True, value False
  EXPECT_FALSE(text.contains(QStringLiteral("<Active")));      // at its default
  EXPECT_FALSE(text.contains(QStringLiteral("<LargeImagesString")));  // no large images
  EXPECT_TRUE(text.contains(QStringLiteral("<ImagesString")));
  EXPECT_TRUE(text.contains(QStringLiteral("<PageVersion")));  // no default: always written

  TKvUIPage back;
  // A new page has already drawn its own GUID, so the equal GUIDs below show that reading replaces
  // it with the stored one.
  streamer.FromXml(&back, xml);
  EXPECT_EQ(back.Name(), QStringLiteral("Klienci"));
  EXPECT_EQ(back.Caption(), QStringLiteral("Klienci firmy"));
  EXPECT_TRUE(back.Customizable());
  EXPECT_FALSE(back.Docked());
  EXPECT_EQ(back.Width(), 640);
  EXPECT_EQ(back.GUID(), page.GUID());
  EXPECT_EQ(back.Script(), page.Script());
  EXPECT_EQ(back.ImageList().Count(), 1);
  EXPECT_EQ(back.ImageList().Pixmap(0).toImage().pixelColor(3, 3), QColor(Qt::red));
  EXPECT_EQ(back.Params()->Count(), 1);

  // A floorplan does not publish the ordinary page's layout options.
  TKvUIQuickActivityFloorplan quick;
  // Docked starts as false here, so this is a real change, and still no such element may appear in
  // the text.
  quick.SetDocked(true);
  const QString quickXml = QString::fromUtf8(streamer.ToXml(&quick));
  EXPECT_FALSE(quickXml.contains(QStringLiteral("<Docked")));
  EXPECT_TRUE(quickXml.contains(QStringLiteral("<GUID")));
}

TEST_F(PageDefinitionTest, ImageTextsOfOurOwnReadBackForeignOnesAreKeptUnchanged) {
  TKvUIPage page;
  page.ImageList().Add(square(Qt::blue));
  page.ImageList().Add(square(Qt::green, 48));  // scaled to the list's size
  // The text is taken after the 48 pixel image was added, so it already holds the scaled version;
  // the copy must therefore give 24 by 24 for index 1.
  const QString own = page.ImagesString();
  TKvUIPage copy;
  copy.SetImagesString(own);
  ASSERT_EQ(copy.ImageList().Count(), 2);
  EXPECT_EQ(copy.ImageList().Pixmap(1).size(), QSize(24, 24));
  // Writing, reading and writing again gives the same text, so loading and saving a page does not
  // alter its stored images.
  EXPECT_EQ(copy.ImagesString(), own);

  // Only line breaks: the list stays as it is.
  copy.SetImagesString(QStringLiteral("\r\n\r\n"));
  EXPECT_EQ(copy.ImageList().Count(), 2);

  // A text of another program's image format: no images, written back as it came.
  const QString foreign = QStringLiteral("object TcxImageList\r\n  Height = 24\r\n  Width = 24\r\nend\r\n");
  // Unlike the line breaks above, this text has content and so replaces the list: the count falls
  // from 2 to 0 while the text itself is kept.
  copy.SetImagesString(foreign);
  EXPECT_EQ(copy.ImageList().Count(), 0);
  EXPECT_EQ(copy.ImagesString(), foreign);
  TKvXMLStreamer streamer;
  TKvUIPage back;
  // The kept text also has to survive the XML, including its line breaks, since the comparison is
  // character by character.
  streamer.FromXml(&back, streamer.ToXml(&copy));
  EXPECT_EQ(back.ImagesString(), foreign);

  // A damaged text of our own form loads without images.
  back.SetLargeImagesString(QStringLiteral("KVIL1;32;not-a-png"));
  // The header looks like our own format but the image data cannot be decoded; the setter has to
  // return normally, as an exception would end the test.
  EXPECT_EQ(back.LargeImageList().Count(), 0);
}

TEST_F(PageDefinitionTest, LightChangesMarkThePageWhileDesigning) {
  // The label names the failing case in the output, the function makes one change, and the flag
  // tells whether that change must mark the page.
  struct Case {
    const char* what;
    std::function<void(TKvUIPage&)> change;
    bool marks;
  };
  // The last two cases are the negative ones: setting a script to the value it already has changes
  // nothing, and the RegisterComponents option leaves the page unmarked even though its value is
  // set.
  const QList<Case> cases = {
      {"Active", [](TKvUIPage& p) { p.SetActive(false); }, true},
      {"Customizable", [](TKvUIPage& p) { p.SetCustomizable(true); }, true},
      {"Docked", [](TKvUIPage& p) { p.SetDocked(false); }, true},
      {"Production", [](TKvUIPage& p) { p.SetProduction(true); }, true},
      {"Redirect", [](TKvUIPage& p) { p.SetRedirectMouseWheelMessagesToGrid(true); }, true},
      {"Popup", [](TKvUIPage& p) { p.SetShowPagePopupMenu(false); }, true},
      {"Script", [](TKvUIPage& p) { p.SetScript(QStringLiteral("begin end.")); }, true},
      {"GUID", [](TKvUIPage& p) { p.SetGUID(QStringLiteral("{290AE95C-E131-43CB-966A-18CB993236F6}")); }, true},
      {"Images", [](TKvUIPage& p) { p.SetImagesString(QStringLiteral("KVIL1;24")); }, true},
      {"same Script", [](TKvUIPage& p) { p.SetScript(p.Script()); }, false},
      {"RegisterComponents", [](TKvUIPage& p) { p.SetRegisterComponentsInScript(true); }, false},
  };
  // Designing is a state of the shared schema, not of a page. The loop uses EXPECT and not ASSERT,
  // so a failing case does not return early and the schema still leaves this state before the next
  // test.
  SchemaInstance()->StartDesigning();
  for (const Case& c : cases) {
    TKvUIPage page;
    // Clears the mark first, so that whatever is read after the change comes from that change.
    page.SetModified(false);
    c.change(page);
    EXPECT_EQ(page.Modified(), c.marks) << c.what;
  }
  SchemaInstance()->Designed();
  TKvUIPage quiet;
  quiet.SetActive(false);
  EXPECT_FALSE(quiet.Modified());  // not designing: nothing is marked
}

TEST_F(PageDefinitionTest, CopyKeepsIdentityUnlessCopiedAsANewObject) {
  TKvUIPage source;
  source.SetName(QStringLiteral("Zamowienia"));
  source.SetID(17);
  source.SetHeight(300);
  source.SetDocked(false);
  source.SetScript(QStringLiteral("begin\r\nend."));
  source.Params()->Add()->SetName(QStringLiteral("P"));
  auto* group = new TKvUILayoutGroup(&source);
  group->SetName(QStringLiteral("Grupa"));
  source.AddElement(group);
  // The plain pass keeps ID 17 and the GUID; the pass as a new object ends with ID -1 and another
  // GUID. Content such as height, script, parameters and elements is copied in both.
  for (bool asNew : {false, true}) {
    TKvUIPage copy;
    // Has to come before Assign, which behaves differently once the copy has begun. EndCopy below
    // runs in both passes, so it must also accept a copy that was never begun.
    if (asNew) copy.BeginCopy();
    copy.Assign(&source);
    copy.EndCopy();
    EXPECT_EQ(copy.ID(), asNew ? -1 : 17);
    EXPECT_EQ(copy.GUID() == source.GUID(), !asNew);
    EXPECT_EQ(copy.Height(), 300);
    EXPECT_FALSE(copy.Docked());
    EXPECT_EQ(copy.Script(), source.Script());
    EXPECT_EQ(copy.Params()->Count(), 1);
    EXPECT_EQ(copy.Count(), 1);
  }
  // Another kind is not copied.
  TKvUIQuickActivityFloorplan other;
  // The source has ID 17 and one element; the floorplan keeps its own -1 and stays empty, without
  // an exception.
  other.Assign(&source);
  EXPECT_EQ(other.ID(), -1);
  EXPECT_EQ(other.Count(), 0);
  // A copy made for a page form is of the page's own class.
  std::unique_ptr<TKvUICustomPage> made(source.NewOfSameClass());
  // The pointer is of the base class, so the meta-object is asked for the real class of the new
  // page.
  EXPECT_STREQ(made->metaObject()->className(), "TKvUIPage");
}

TEST_F(PageDefinitionTest, ValidatorsAcceptTheirKindsAndRegistrationFindsThem) {
  TKvUIPage page;
  TKvUILayoutGroup group;
  TKvUIPage nested;
  TKvUICustomPageValidator pages;
  EXPECT_TRUE(pages.ValidateItem(&page, &group));
  EXPECT_TRUE(pages.ValidateItem(&page, &nested));  // a page is a layout group
  TKvUIObjectInstanceFloorplanValidator object;
  EXPECT_TRUE(object.ValidateItem(&page, &group));
  TKvUIElement plain;
  EXPECT_FALSE(pages.ValidateItem(&page, &plain));
  EXPECT_FALSE(object.ValidateItem(&page, &plain));
  TKvUIAppValidator app;
  EXPECT_TRUE(app.ValidateItem(nullptr, &nested));
  // The application takes pages but not bare layout groups, although a page is itself a layout
  // group; the test runs on the narrower class.
  EXPECT_FALSE(app.ValidateItem(nullptr, &group));
  for (const char* name : {"TKvUIApp", "TKvUIPage", "TKvUIQuickActivityFloorplan", "TKvUIObjectInstanceFloorplan",
                           "TKvPrivilegesMainForm", "TKvForm"}) {
    // Checked before creating, so an unregistered name stops the test with its name. Comparing the
    // class name afterwards catches a name registered for a different class.
    ASSERT_TRUE(KvClassRegistry::CanCreate(QString::fromLatin1(name))) << name;
    std::unique_ptr<QObject> made(KvClassRegistry::Create(QString::fromLatin1(name)));
    EXPECT_STREQ(made->metaObject()->className(), name);
  }
  EXPECT_TRUE(KvClassRegistry::InheritsFrom("TKvUIPage", "TKvUICustomPage"));
}

// Exporting a page over an older file: a write that fails half way (the
// file-size limit stops it, whoever runs the test) keeps the older file whole
// and leaves no temporary file behind.
TEST_F(PageDefinitionTest, AFailedExportKeepsTheOlderFile) {
  TKvUIPage page;
  page.SetName(QStringLiteral("Eksport"));
  // The script alone has 2013 characters (7 + 2000 + 6), well above the limit of 1000 bytes set
  // below, so the write is bound to break off part way.
  page.SetScript(QStringLiteral("begin\r\n") + QString(2000, QLatin1Char('x')) + QStringLiteral("\r\nend."));
  const QString folder = scope.folder() + QStringLiteral("/eksport");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString file = folder + QStringLiteral("/Eksport.xml");
  const QByteArray older(100, 'o');
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(older);
  }
  // Hidden files are listed too, so a leftover temporary file whose name begins with a dot would
  // also show up in the comparison.
  const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process when a write crosses the limit. Ignored, it lets the
  // write fail with an error that the export can report, so it has to be set before the limit is
  // lowered.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Lowers the soft limit and leaves the hard one alone, so an ordinary user may raise it again
  // afterwards.
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  scope.ui().answer(KvScriptedUiService::Answer::file(file));
  // The outcome is noted here and checked after the limit is restored: an ASSERT in between would
  // return with the limit still in force for the rest of the process.
  bool raised = false;
  try {
    page.SaveToFile();
  } catch (const EKvError& e) {
    raised = e.message() == QStringLiteral("Nie można zapisać pliku [%1]").arg(file);
  }
  // Limit first, then the signal handler, so no write can meet the small limit with the default
  // handler back in place.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_TRUE(raised);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), older);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);

  // Without the limit the export replaces it and reads back.
  scope.ui().answer(KvScriptedUiService::Answer::file(file));
  page.SaveToFile();
  TKvUIPage back;
  scope.ui().answer(KvScriptedUiService::Answer::file(file));
  back.LoadFromFile();
  EXPECT_EQ(back.Script(), page.Script());
}

}  // namespace
