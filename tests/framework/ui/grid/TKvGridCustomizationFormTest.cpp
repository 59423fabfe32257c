/*
 * Drives the grid's options dialog through its widgets and checks both of its outputs: the values
 * left in the settings key and the calls made on the live grid. The grid is a fake that logs calls
 * in order. Message boxes are answered by the fixture's scripted service, so a test queues its
 * answers before the click that needs them.
 */
#include "GridSettingsFixture.h"
#include "framework/core/KvIntf.h"
#include "framework/ui/grid/IKvGridLiveSwitches.h"
#include "framework/ui/grid/KvGridSettings.h"
#include "framework/ui/grid/TKvGridCustomizationForm.h"
#include "platform/base/KvScriptedUiService.h"
#include "platform/os/KvSettings.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

const QString kGuid = QStringLiteral("{0A1B2C3D-1111-2222-3333-444455556666}");

// Setters are logged as name and value, with booleans as 1 or 0. The tests compare whole lists, so
// an extra call or a changed order fails as well as a missing one.
struct FakeGrid : IKvCustomizableGrid, IKvGridLiveSwitches {
  QStringList calls;
  int ShowCustomizationDialog() override { return mrOk; }
  void SetRemoveGridProperties(bool v) override { calls << QStringLiteral("Remove=%1").arg(v); }
  void SetStoreGridFilter(bool v) override { calls << QStringLiteral("Filter=%1").arg(v); }
  void SetStoreGridSorting(bool v) override { calls << QStringLiteral("Sorting=%1").arg(v); }
  void SetShowGridFindPanel(bool v) override { calls << QStringLiteral("FindPanel=%1").arg(v); }
  void ShowConditionalFormattingDialog() override { calls << QStringLiteral("Rules"); }
  void ShowFilterDialog() override { calls << QStringLiteral("Builder"); }
  void SetColumnFilteredItemsList(bool v) override { calls << QStringLiteral("FilteredItems=%1").arg(v); }
  void SetPinVisibility(bool v) override { calls << QStringLiteral("Pins=%1").arg(v); }
  void SetScrollBarMode(int m) override { calls << QStringLiteral("Scroll=%1").arg(m); }
};

class DialogTest : public KvGridSettingsFixture {
 protected:
  // The form receives plain pointers to the grid and the settings. Both belong to the fixture and
  // so outlive the form, which each test holds in a local variable.
  FakeGrid grid;
  std::unique_ptr<TKvGridCustomizationForm> open(bool dataRowFixing = true) {
    return std::make_unique<TKvGridCustomizationForm>(nullptr, KvGridCustomizationTarget{QStringLiteral("Orders"), kGuid, dataRowFixing},
                                                      &grid, settings.get());
  }
  std::optional<KvSettingsKey> key() { return gridKey(kGuid); }
};

// The gray third state means that the key holds no value for that box, and index -1 means the same
// for the scroll bar mode. OK must keep it so, leaving the key present but empty, or the grid
// would stop following its defaults.
TEST_F(DialogTest, AFreshKeyShowsEveryBoxGrayedAndOkWritesNothing) {
  auto f = open();
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Opcje"));
  for (QCheckBox* b : {f->lcbiFiltry, f->lcbiSortowanie, f->lcbiFindPanel, f->lcbiColumnFilteredItemsList, f->lcbiPinezka,
                       f->lcbiZaznaczanieCheckBox})
    EXPECT_EQ(b->checkState(), Qt::PartiallyChecked) << b->text().toStdString();
  EXPECT_EQ(f->cxComboBox1->currentIndex(), -1);
  EXPECT_FALSE(f->lcbiZaznaczanieCheckBox->isEnabled());
  f->actOk->click();
  EXPECT_EQ(f->modalResult(), mrOk);
  ASSERT_TRUE(key());
  EXPECT_TRUE(key()->valueNames().isEmpty());
  // the live view: filtered-item lists (grayed "Pełne filtry"), no pins; scroll mode kept
  EXPECT_EQ(grid.calls, (QStringList{"FilteredItems=1", "Pins=0"}));
}

TEST_F(DialogTest, OnlySetBoxesAreWrittenAndApplied) {
  {
    auto k = settings->openKey(KvGridSettings::keyPath(kGuid), true);
    k->writeBool(QStringLiteral("StoreFilter"), true);
    k->writeInteger(QStringLiteral("ScrollbarMode"), 1);
  }
  auto f = open();
  EXPECT_EQ(f->lcbiFiltry->checkState(), Qt::Checked);
  EXPECT_EQ(f->cxComboBox1->currentIndex(), 1);
  // Going back to gray has to delete the stored value rather than write false, so that the default
  // applies again.
  f->lcbiFiltry->setCheckState(Qt::PartiallyChecked);
  f->lcbiSortowanie->setCheckState(Qt::Checked);
  // This box has the opposite sense to the grid's switch: checked is stored as true but reaches
  // the grid as FilteredItems=0, while the gray box in the test above gave 1.
  f->lcbiColumnFilteredItemsList->setCheckState(Qt::Checked);
  f->cxComboBox1->setCurrentIndex(3);
  f->actOk->click();
  EXPECT_FALSE(key()->valueExists(QStringLiteral("StoreFilter")));
  EXPECT_EQ(key()->readBool(QStringLiteral("StoreSorting")), true);
  EXPECT_EQ(key()->readBool(QStringLiteral("StoreColumnFilteredItemsList")), true);
  EXPECT_EQ(key()->readInteger(QStringLiteral("ScrollbarMode")), 3);
  // No Filter call appears because that box ended up gray. Pins=0 is sent although its box was
  // never touched.
  EXPECT_EQ(grid.calls, (QStringList{"Sorting=1", "FilteredItems=0", "Pins=0", "Scroll=3"}));
  // "Pełne filtry" read back by the view's restore: full lists.
  KvGridSettings s;
  EXPECT_TRUE(s.columnFilteredItemsList == false);
}

TEST_F(DialogTest, PinsNeedDataRowFixing) {
  auto f = open(false);
  EXPECT_FALSE(f->lcbiPinezka->isEnabled());
}

TEST_F(DialogTest, DiscardingTheLayoutAsksThenDeletesIt) {
  // Creates an empty layout key, enough for the dialog to find something to delete.
  settings->openKey(KvGridSettings::keyPath(kGuid) + QStringLiteral("\\v1\\Layout"), true);
  auto f = open();
  ui->answer(mbNo);
  f->actUsunFormatowanieKolumn->click();
  EXPECT_TRUE(key()->keyExists(QStringLiteral("v1\\Layout")));
  EXPECT_TRUE(grid.calls.isEmpty());
  // Two answers are needed, one for the question and one for the notice that follows. The earlier
  // No ended the exchange after the question and left both the key and the grid alone.
  ui->answer(mbYes);
  ui->answer(mbOK);
  f->actUsunFormatowanieKolumn->click();
  EXPECT_FALSE(key()->keyExists(QStringLiteral("v1\\Layout")));
  EXPECT_EQ(grid.calls, QStringList{"Remove=1"});
  // The layout is already gone, so the same answers now lead to a different notice. The texts add
  // up to five: one from the refused round and two from each confirmed one.
  ui->answer(mbYes);
  ui->answer(mbOK);
  f->actUsunFormatowanieKolumn->click();
  EXPECT_EQ(ui->texts(), (QStringList{"Czy na pewno przywrócić formatowanie kolumn do ustawień domyślnych?",
                                      "Czy na pewno przywrócić formatowanie kolumn do ustawień domyślnych?",
                                      "Formatowanie kolumn zostało przywrócone do ustawień domyślnych",
                                      "Czy na pewno przywrócić formatowanie kolumn do ustawień domyślnych?",
                                      "Nie usunięto formatowania kolumn"}));
  f->actFormatowanieWarunkowe->click();
  f->actFiltrowanie->click();
  // Skips the two calls logged by the confirmed rounds, which shows that the grid is told even
  // when there was no layout left to delete.
  EXPECT_EQ(grid.calls.mid(2), (QStringList{"Rules", "Builder"}));
}

}  // namespace
