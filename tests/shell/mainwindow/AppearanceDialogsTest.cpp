/*
 * Drives two appearance dialogs by calling their methods directly, with no modal loop: one edits
 * settings for the whole application, the other the font of one page. Each test sets up a private
 * settings file, then the GUI data module, and only then a dialog, because a dialog fills its
 * controls from the stored values while it is built. The checks compare the controls, the data
 * module or the page, which show what is in force now, and the settings tree, which shows what was
 * stored.
 */
#include "KvShellTestSupport.h"

#include "framework/ui/gui/TkvGUIDataModule.h"
#include "shell/dialogs/TKvAppCustomizationForm.h"
#include "shell/dialogs/TKvFormPropertiesForm.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFontComboBox>

#include <gtest/gtest.h>

namespace {

// Opens the key anew on each call, so a check made after a dialog has acted reads what is stored
// at that moment.
KvSettingsKey options() { return *KvSettings::user().openKey(QStringLiteral("Options"), true); }

TEST(AppearanceDialogsTest, OptionsWithoutStoredValuesWriteOnlyTheIntegers) {
  KvShellTestScope scope;
  TkvGUIDataModule gui({});
  // Deleted after the data module is built, so that nothing it may have stored there can be taken
  // for the dialog's work.
  KvSettings::user().deleteKey(QStringLiteral("Options"));
  TKvAppCustomizationForm dialog;
  // The third state of the box stands for "no value stored". Ok() leaves such a box out, which is
  // why neither flag appears among the names below.
  EXPECT_EQ(dialog.NativeStyleBox()->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(dialog.NoButtonIconsBox()->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(dialog.SkinNameBox()->currentText(), "");
  EXPECT_EQ(dialog.KindBox()->currentText(), "Płaski");
  dialog.Ok();
  EXPECT_EQ(dialog.modalResult(), mrOk);
  KvSettingsKey key = options();
  QStringList names = key.valueNames();
  names.sort();
  EXPECT_EQ(names, QStringList({"FilterBehavior", "Kind", "ScrollbarMode"}));
  EXPECT_EQ(key.readInteger("Kind"), 0);
}

TEST(AppearanceDialogsTest, NativeStyleAppliesAtOnceAndAnulujStoresNothing) {
  KvShellTestScope scope;
  TkvGUIDataModule gui({});
  {
    KvSettingsKey key = options();
    key.writeBool("NativeStyle", false);
    key.writeString("SkinName", "Office2019Colorful");
    key.writeInteger("ScrollbarMode", 2);
  }
  TKvAppCustomizationForm dialog;
  EXPECT_EQ(dialog.SkinNameBox()->currentText(), "Office2019Colorful");
  EXPECT_EQ(dialog.ScrollbarModeBox()->currentText(), "Klasyczny");
  EXPECT_FALSE(dialog.KindBox()->isEnabled());  // a skin is chosen

  // The change takes effect through the box's signal, without Ok(): the skin is emptied and
  // locked, and the data module already answers true.
  dialog.NativeStyleBox()->setCheckState(Qt::Checked);
  EXPECT_FALSE(dialog.SkinNameBox()->isEnabled());
  EXPECT_EQ(dialog.SkinNameBox()->currentText(), "");
  EXPECT_TRUE(gui.NativeStyle());
  EXPECT_FALSE(dialog.KindBox()->isEnabled());
  dialog.FilterBehaviorBox()->setCurrentIndex(2);
  EXPECT_EQ(gui.FilterBehavior(), 2);

  // Only the result is set and Ok() is not called, so the settings keep false and the old skin
  // while the data module keeps true.
  dialog.setModalResult(mrCancel);  // Anuluj
  EXPECT_EQ(options().readBool("NativeStyle"), false);
  EXPECT_EQ(options().readString("SkinName"), QString("Office2019Colorful"));
  EXPECT_TRUE(gui.NativeStyle());  // what was applied stays for the session
}

TEST(AppearanceDialogsTest, PageFontIsSavedAndResetKeepsTheDialogOpen) {
  KvShellTestScope scope;
  TkvGUIDataModule gui({});
  QWidget page;
  TKvFormPropertiesForm dialog(&page, "KONTRAHENCI");
  EXPECT_EQ(dialog.windowTitle(), "Wygląd aplikacji / Właściwości strony");
  EXPECT_EQ(dialog.FontSizeBox()->count(), 0);  // no stored key: both boxes empty

  const QString family = QFont("DejaVu Sans").family();
  // Choosing a font is what fills the size list; its first entry becomes the current one.
  dialog.FontNameBox()->setCurrentFont(QFont(family));
  ASSERT_GT(dialog.FontSizeBox()->count(), 0);
  for (int i = 0; i < dialog.FontSizeBox()->count(); ++i) EXPECT_LE(dialog.FontSizeBox()->itemText(i).toInt(), 20);
  EXPECT_EQ(dialog.FontSizeBox()->currentIndex(), 0);
  dialog.FontSizeBox()->setCurrentIndex(dialog.FontSizeBox()->count() - 1);
  const int size = dialog.FontSizeBox()->currentText().toInt();
  dialog.Save();
  auto key = KvSettings::user().openKey("Forms\\KONTRAHENCI\\Properties", false);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->readInteger("FontSize"), size);
  EXPECT_EQ(key->readString("FontName"), dialog.FontNameBox()->currentText());
  EXPECT_EQ(page.font().pointSize(), size);

  // A second dialog for the same page must start from the size the first one saved.
  TKvFormPropertiesForm again(&page, "KONTRAHENCI");
  EXPECT_EQ(again.FontSizeBox()->currentText().toInt(), size);
  again.Reset();
  EXPECT_EQ(again.modalResult(), mrNone);  // stays open
  // Reset removes the value but leaves the key: it is opened here without being created, and the
  // result is used unchecked.
  EXPECT_FALSE(KvSettings::user().openKey("Forms\\KONTRAHENCI\\Properties", false)->valueExists("FontSize"));
  EXPECT_FALSE(options().valueExists("SkinName"));
  EXPECT_EQ(page.font().pointSize(), 8);
  EXPECT_EQ(again.SkinName(), "Office2019Colorful");
  EXPECT_EQ(gui.ControllerSkinName(), "Office2019Colorful");
}

}  // namespace
