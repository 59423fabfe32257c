/*
 * Checks how the program's look is decided and applied at start-up. Command-line switches are
 * parsed into flags, the flags and the user's stored "Options" key are resolved into one set of
 * options, and the data module turns those into style, palette, touch sizes, icons and tooltips.
 * The module tests store their settings first and construct the module afterwards, so that it
 * starts from them. GuiScope gives such tests a private settings file and a recording UI service,
 * while the tests of switches, style tables, fonts, images and skins need neither.
 */
#include "framework/ui/gui/KvGuiImageList.h"
#include "framework/ui/gui/KvGuiOptions.h"
#include "framework/ui/gui/KvGuiSkins.h"
#include "framework/ui/gui/KvGuiStyles.h"
#include "framework/ui/gui/KvGuiSwitches.h"
#include "framework/ui/gui/TkvGUIDataModule.h"
#include "platform/base/KvHeadlessUiService.h"
#include "platform/os/KvSettings.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QFontInfo>
#include <QtGui/QHelpEvent>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolTip>

#include <gtest/gtest.h>

namespace {

// Stands in for the dialogs: it notes the text and answers with the default button, so a test
// never waits for a user.
class MessagesUi : public KvHeadlessUiService {
 public:
  QStringList messages;
  TModalResult messageDialog(const QString& text, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn def,
                             const QString&) override {
    messages << text;
    // Converts the button to the modal result a real dialog would have returned.
    return KvModalResultOf(def);
  }
};

// A private settings tree and a recording UI service for one test.
class GuiScope : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings file lies in the fixture's temporary directory, so the user's real settings are
    // neither read nor changed.
    KvSettings::installUser(std::make_unique<KvSettings>(dir.filePath(QStringLiteral("Kavrin.ini"))));
    auto ui = std::make_unique<MessagesUi>();
    // The address is taken before ownership moves into the service registry. Moving the unique_ptr
    // leaves the object where it is, so the pointer stays valid until TearDown uninstalls the
    // service.
    messages = &ui->messages;
    previousUi = KvUiService::uninstall();
    KvUiService::install(std::move(ui));
  }
  void TearDown() override {
    KvUiService::uninstall();
    // There may have been no service before the test, in which case none is put back.
    if (previousUi) KvUiService::install(std::move(previousUi));
    // Drops the test's settings while the temporary directory still exists; the directory is
    // removed later, with the fixture.
    KvSettings::installUser(nullptr);
  }
  // Passing true creates the key if needed. Calling this therefore already ends the "first run"
  // state, in which the key is absent.
  KvSettingsKey options() { return *KvSettings::user().openKey(QStringLiteral("Options"), true); }

  QTemporaryDir dir;
  QStringList* messages = nullptr;
  std::unique_ptr<KvUiService> previousUi;
};

// Puts a program name in front, because the switch parser skips the first argument.
QStringList args(std::initializer_list<const char*> list) {
  QStringList r{QStringLiteral("kavrin")};
  for (const char* a : list) r << QString::fromUtf8(a);
  return r;
}

}  // namespace

// Each row gives an argument list and the three flags it should produce. Both the singular and the
// plural of the skin switch count, but a longer or doubly dashed word does not.
TEST(GuiSwitches, DashOrSlashAndTheWordWithoutCase) {
  struct Case {
    QStringList args;
    bool noSkin, touch, noIcons;
  } cases[] = {
      {args({}), false, false, false},
      {args({"-noskin"}), true, false, false},
      {args({"/NOSKINS"}), true, false, false},
      {args({"-Touch", "/noicons"}), false, true, true},
      {args({"noskin", "touch"}), false, false, false},        // no prefix
      {args({"--noskin", "-noskinx", "-"}), false, false, false},  // not the word
      {QStringList{QStringLiteral("-noskin")}, false, false, false},  // the program name is not a switch
  };
  for (const Case& c : cases) {
    const KvGuiSwitches s = kvReadGuiSwitches(c.args);
    EXPECT_EQ(s.forceNoSkin, c.noSkin) << c.args.join(' ').toStdString();
    EXPECT_EQ(s.forceTouchScreen, c.touch) << c.args.join(' ').toStdString();
    EXPECT_EQ(s.forceNoButtonIcons, c.noIcons) << c.args.join(' ').toStdString();
  }
}

TEST_F(GuiScope, OptionPrecedenceSwitchesTimesStoredValues) {
  // An unset optional means the value is not written at all, which is different from storing 0: a
  // missing NativeStyle resolves to native, a stored 0 does not.
  struct Stored {
    std::optional<int> native{}, noIcons{}, scroll{}, filter{}, kind{};
    std::optional<QString> skin{};
  };
  struct Case {
    const char* what;
    // False leaves the whole key out, which is how a first run is recognised.
    bool optionsKey;
    Stored stored;
    QStringList args;
    // expected
    bool native, useSkin;
    // skinName falls back to the default skin when the stored one is not in force; storedSkinName
    // is then empty.
    QString skin, storedSkin;
    int scroll;
    bool touch;
    int filter;
    bool forceNoIcons, emptyList;
    int kind;
  };
  const QString office = QStringLiteral("Office2019Colorful");
  const QString black = QStringLiteral("Office2019Black");
  // Without the key the default skin is used; with an empty key the look is native. A skin needs
  // NativeStyle 0 and a name, and -noskin overrides it. For scrolling the stored value wins:
  // -touch alone gives mode 1, but a stored 2 stays 2 while touch is still on.
  const Case cases[] = {
      {"first run", false, {}, args({}), false, true, office, "", 0, false, 1, false, false, 2},
      {"first run noskin", false, {}, args({"/NOSKINS"}), true, false, office, "", 0, false, 1, false, false, 2},
      {"first run noicons keeps icons", false, {}, args({"-noicons"}), false, true, office, "", 0, false, 1, true, false, 2},
      {"first run touch", false, {}, args({"-touch"}), false, true, office, "", 1, true, 1, false, false, 2},
      {"empty key: native", true, {}, args({}), true, false, office, "", 0, false, 1, false, false, 2},
      {"skin without NativeStyle", true, {.skin = black}, args({}), true, false, office, "", 0, false, 1, false, false, 2},
      {"native off, empty skin", true, {.native = 0, .skin = QString()}, args({}), false, false, office, "", 0, false, 1, false, false, 2},
      {"native off, skin", true, {.native = 0, .skin = black}, args({}), false, true, black, black, 0, false, 1, false, false, 2},
      {"noskin beats skin", true, {.native = 0, .skin = black}, args({"-noskin"}), true, false, office, "", 0, false, 1, false, false, 2},
      {"stored scroll beats touch", true, {.scroll = 2}, args({"-touch"}), true, false, office, "", 2, true, 1, false, false, 2},
      {"noicons stored", true, {.noIcons = 1}, args({}), true, false, office, "", 0, false, 1, true, true, 2},
      {"noicons switch with key", true, {.noIcons = 0}, args({"-noicons"}), true, false, office, "", 0, false, 1, true, true, 2},
      {"filter and kind", true, {.filter = 2, .kind = 3}, args({}), true, false, office, "", 0, false, 2, false, false, 3},
      {"filter 0", true, {.filter = 0}, args({}), true, false, office, "", 0, false, 0, false, false, 2},
  };
  for (const Case& c : cases) {
    // Clears what the previous row stored, so that no case inherits values.
    KvSettings::user().deleteKey(QStringLiteral("Options"));
    std::optional<KvSettingsKey> key;
    if (c.optionsKey) {
      KvSettingsKey k = options();
      // Value names compare without case, as in the registry.
      if (c.stored.native) k.writeBool(QStringLiteral("nativestyle"), *c.stored.native);
      if (c.stored.noIcons) k.writeBool(QStringLiteral("NoButtonIcons"), *c.stored.noIcons);
      if (c.stored.scroll) k.writeInteger(QStringLiteral("ScrollbarMode"), *c.stored.scroll);
      if (c.stored.filter) k.writeInteger(QStringLiteral("FilterBehavior"), *c.stored.filter);
      if (c.stored.kind) k.writeInteger(QStringLiteral("Kind"), *c.stored.kind);
      if (c.stored.skin) k.writeString(QStringLiteral("SkinName"), *c.stored.skin);
      // Reopened without the create flag, the way an existing key is found. On first-run rows the
      // optional stays empty.
      key = KvSettings::user().openKey(QStringLiteral("Options"), false);
    }
    const KvGuiOptions o = kvResolveGuiOptions(kvReadGuiSwitches(c.args), key);
    // Adds the row's description to any failure below, for this iteration alone.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(o.nativeStyle, c.native);
    EXPECT_EQ(o.useSkin, c.useSkin);
    EXPECT_EQ(o.skinName, c.skin);
    EXPECT_EQ(o.storedSkinName, c.storedSkin);
    EXPECT_EQ(o.scrollBarMode, c.scroll);
    EXPECT_EQ(o.touchMode, c.touch);
    EXPECT_EQ(o.filterBehavior, c.filter);
    EXPECT_EQ(o.forceNoButtonIcons, c.forceNoIcons);
    EXPECT_EQ(o.emptyImageList, c.emptyList);
    EXPECT_EQ(o.kind, c.kind);
  }
}

TEST_F(GuiScope, ModuleAppliesSkinPaletteOnFusion) {
  KvSettingsKey k = options();
  k.writeBool(QStringLiteral("NativeStyle"), false);
  k.writeString(QStringLiteral("SkinName"), QStringLiteral("Office2019Black"));
  TkvGUIDataModule module(args({}));
  // The global accessor refers to the module that is alive at the moment.
  EXPECT_EQ(kvGUIDataModule(), &module);
  EXPECT_EQ(module.StyleName(), "fusion");
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), kvSkinPalette("Office2019Black")->color(QPalette::Window));
  EXPECT_EQ(module.SkinName(), "Office2019Black");
  EXPECT_TRUE(messages->isEmpty());
  // A widget shown now takes the skin's colours.
  QLabel label(QStringLiteral("x"));
  label.show();
  // QColor built from a plain RGB number is opaque, so the missing alpha byte does not matter
  // here.
  EXPECT_EQ(label.palette().color(QPalette::Window), QColor(0x262626));
}

TEST_F(GuiScope, FirstRunUsesTheDefaultSkinAndNoskinTheNativeLook) {
  {
    TkvGUIDataModule module(args({}));
    EXPECT_EQ(module.StyleName(), "fusion");
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), QColor(0x2B579A));
  }
  // The inner block has destroyed the module, and the accessor must not keep pointing at it.
  EXPECT_EQ(kvGUIDataModule(), nullptr);
  const QString platformStyle = QApplication::style()->name();
  TkvGUIDataModule native(args({"-noskin"}));
  EXPECT_TRUE(native.Options().nativeStyle);
  EXPECT_FALSE(native.Options().useSkin);
}

// Touch mode sets a lower limit and does not scale: 10 is raised to at least 27, while 40 is
// already large enough and stays.
TEST_F(GuiScope, TouchModeRaisesMetricsAndSizes) {
  TkvGUIDataModule module(args({"-touch"}));
  EXPECT_TRUE(module.TouchMode());
  EXPECT_GE(module.TouchAdjusted(10), 27);
  EXPECT_EQ(module.TouchAdjusted(40), 40);
  EXPECT_GE(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent), 27);
  TkvGUIDataModule plain(args({}));
  // Built with no switch while the first module still exists, so the adjustment has to follow each
  // module's own options.
  EXPECT_EQ(plain.TouchAdjusted(10), 10);
}

TEST_F(GuiScope, NoButtonIconsEmptiesTheIconSet) {
  options().writeBool(QStringLiteral("NoButtonIcons"), true);
  TkvGUIDataModule module(args({}));
  EXPECT_TRUE(module.ForceNoButtonIcons());
  EXPECT_EQ(module.Images().Count(), 0);
  // Asking for an index in the emptied list yields a null icon.
  EXPECT_TRUE(module.Images().Icon(157).isNull());
}

TEST_F(GuiScope, NoiconsSwitchOnFirstRunKeepsTheIcons) {
  TkvGUIDataModule module(args({"-noicons"}));
  EXPECT_TRUE(module.ForceNoButtonIcons());
  // The flag is set, yet the list stays full: it is emptied when the "Options" key exists, and
  // here there is none. Code that draws buttons has to look at the flag, not at the count.
  EXPECT_EQ(module.Images().Count(), KvGuiImageList::kImageCount);
}

TEST_F(GuiScope, UnwritableSettingsRootIsReportedAndCreationGoesOn) {
  // The settings file would live below a plain file: it can never be written.
  QFile blocker(dir.filePath(QStringLiteral("blocker")));
  // A plain file takes the place where a directory would be needed, so nothing can be created
  // below it.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  KvSettings::installUser(std::make_unique<KvSettings>(dir.filePath(QStringLiteral("blocker/sub/Kavrin.ini"))));
  TkvGUIDataModule module(args({}));
  // The failure is reported exactly once and the constructor still completes, leaving the default
  // options in force.
  EXPECT_EQ(*messages, QStringList{QStringLiteral("Nie utworzono wymaganego klucza rejestru")});
  EXPECT_EQ(module.FilterBehavior(), 1);
}

TEST(GuiStyles, TheTwentyFiveStylesAsData) {
  const auto& styles = kvGuiStyles();
  ASSERT_EQ(styles.size(), 25);
  EXPECT_EQ(styles.first().name, "cxsIncSearch");
  EXPECT_EQ(styles.last().name, "cxsBold");
  const KvGuiStyle* sel = kvFindGuiStyle("cxsSelection");
  // Asserted before the dereferences below; an unknown name gives a null pointer.
  ASSERT_TRUE(sel);
  EXPECT_EQ(*sel->color, QColor(0xFF, 0xEC, 0x88));
  EXPECT_EQ(*sel->textColor, QColor(Qt::black));
  EXPECT_FALSE(sel->hasFont());
  const KvGuiStyle* red = kvFindGuiStyle("cxsCalibri_9_Red_Bold");
  ASSERT_TRUE(red);
  // The values come from the table, not from the name: this "Calibri_9" style uses Segoe UI at
  // height 10.
  EXPECT_EQ(red->fontName, "Segoe UI");
  EXPECT_EQ(red->fontHeight, 10);
  EXPECT_TRUE(red->bold);
  EXPECT_EQ(*red->textColor, QColor(Qt::red));
  const QFont f = red->font();
  // The height is applied as a pixel size, not as points.
  EXPECT_EQ(f.pixelSize(), 10);
  EXPECT_TRUE(f.bold());
  const KvGuiStyle* content = kvFindGuiStyle("cxsContent");
  ASSERT_TRUE(content);
  // A style may set nothing at all; then colour, text colour and font are all left to whoever
  // draws.
  EXPECT_FALSE(content->color || content->textColor || content->hasFont());
  EXPECT_TRUE(kvFindGuiStyle("cxsSchemaEditorInactivePage")->italic);
  EXPECT_EQ(kvFindGuiStyle("cxsCalibri_9_ReadOnly")->fontHeight, 9);
  // Style names are matched with case, unlike the skin names further down.
  EXPECT_EQ(kvFindGuiStyle("cxsselection"), nullptr);
}

TEST(GuiStyles, WindowsFontNamesMapToInstalledFonts) {
  for (const char* name : {"Tahoma", "Segoe UI", "Calibri"}) {
    const QString family = kvMapFontFamily(QString::fromLatin1(name));
    EXPECT_FALSE(family.isEmpty()) << name;
    // The font the user sees for the Windows name is the mapped one.
    EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(name))).family(), QFontInfo(QFont(family)).family()) << name;
  }
  // A name without a mapping comes back unchanged.
  EXPECT_EQ(kvMapFontFamily("Courier New"), "Courier New");
}

TEST(GuiImageList, EveryIndexInUseHasA24PixelImage) {
  KvGuiImageList images;
  EXPECT_EQ(images.Count(), 164);
  // The indexes run from 0 to 163; the ones listed here must have a picture of their own size, 24
  // by 24.
  for (int index : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 16, 17, 134, 149, 154, 156, 157, 159, 160, 161, 162, 163}) {
    const QPixmap p = images.Pixmap(index);
    ASSERT_FALSE(p.isNull()) << index;
    EXPECT_EQ(p.size(), QSize(24, 24)) << index;
  }
  // Allowed, not allowed and unnamed entries look different.
  EXPECT_NE(images.Pixmap(157).toImage(), images.Pixmap(161).toImage());
  EXPECT_NE(images.Pixmap(157).toImage(), images.Pixmap(160).toImage());
  EXPECT_NE(images.Pixmap(156).toImage(), images.Pixmap(159).toImage());
  // 164 is one past the end. Indexes outside the list give a null pixmap, and after Clear that
  // includes 0.
  EXPECT_TRUE(images.Pixmap(164).isNull());
  EXPECT_TRUE(images.Pixmap(-1).isNull());
  images.Clear();
  EXPECT_EQ(images.Count(), 0);
  EXPECT_TRUE(images.Pixmap(0).isNull());
}

TEST(GuiSkins, PaletteList) {
  EXPECT_EQ(kvSkinNames().first(), "Office2019Colorful");
  // Skin lookup ignores case, so a stored name in another spelling still finds its palette.
  EXPECT_TRUE(kvSkinPalette("office2019colorful"));
  EXPECT_FALSE(kvSkinPalette("NoSuchSkin"));
}

TEST_F(GuiScope, ToolTipsAreTitledKavrin) {
  // The hint is rich text, so the caller's text is escaped: "<" becomes "&lt;" and cannot be taken
  // for a tag.
  EXPECT_EQ(TkvGUIDataModule::HintText("a < b"), "<b>Kavrin</b><br/>a &lt; b");
  TkvGUIDataModule module(args({}));
  QLabel label(QStringLiteral("x"));
  label.setToolTip(QStringLiteral("Zapisz zmiany"));
  label.show();
  // A hand-made help event stands in for the mouse resting on the label, so the test need not wait
  // for the tooltip delay.
  QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label.mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(&label, &help);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), "<b>Kavrin</b><br/>Zapisz zmiany");
  // The tooltip is global to the application and would otherwise stay visible after this test.
  QToolTip::hideText();
}
