/*
 * Checks what a grid's settings store under a key named after the page GUID and what a later visit
 * gets back. A Page wires an in-memory dataset through a data source to a grid view; a test calls
 * restore on it, changes something, calls store, then looks at the key or at a second Page
 * restored from it. restore goes first and creates the key on a first visit. Option switches are
 * values of the key itself, while the layout and the recent entries lie in subkeys.
 */
#include "GridSettingsFixture.h"
#include "framework/ui/grid/KvGridSettings.h"

#include "platform/base/KvScriptedUiService.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvMemDataSet.h"
#include "platform/os/KvSettings.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridEditProperties.h"
#include "platform/widgets/grid/KvGridEditRegistry.h"
#include "platform/widgets/grid/KvGridTableView.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Lower case on purpose for the path check: keyPath turns the letters to upper case, so
// differently written forms of one GUID share a key.
const QString kGuid = QStringLiteral("{0a1b2c3d-1111-2222-3333-444455556666}");

// Stands in for the MRU editor's properties: a list of recent entries.
class TcxMRUEditProperties : public KvGridTextEditProperties {
  Q_OBJECT
  Q_PROPERTY(QStringList LookupItems READ lookupItems WRITE setLookupItems)
 public:
  using KvGridTextEditProperties::KvGridTextEditProperties;
  QString className() const override { return QStringLiteral("TcxMRUEditProperties"); }
  QStringList lookupItems() const { return m_items; }
  void setLookupItems(const QStringList& l) { m_items = l; }

 private:
  QStringList m_items;
};

// The dataset is declared first and therefore destroyed last, after the data source and the view
// that refer to it. With open false the dataset has fields but no records; withExtra adds a third
// field and column.
struct Page {
  std::unique_ptr<KvMemDataSet> ds = std::make_unique<KvMemDataSet>();
  KvDataSource src;
  KvGridTableView view;
  explicit Page(bool open = true, bool withExtra = false) {
    ds->addFieldDef(QStringLiteral("NR"), ftInteger);
    ds->addFieldDef(QStringLiteral("NAZWA"), ftWideString, 20);
    if (withExtra) ds->addFieldDef(QStringLiteral("UWAGI"), ftWideString, 20);
    if (open) {
      ds->open();
      ds->appendRecord({2, QStringLiteral("b")});
      ds->appendRecord({1, QStringLiteral("a")});
    }
    src.setDataSet(ds.get());
    view.controller()->setGridMode(false);
    view.controller()->setDataSource(&src);
    auto* c = view.controller();
    c->addColumn(QStringLiteral("OrdersNR"), QStringLiteral("NR"));
    c->addColumn(QStringLiteral("OrdersNAZWA"), QStringLiteral("NAZWA"))->properties = std::make_shared<TcxMRUEditProperties>();
    if (withExtra) c->addColumn(QStringLiteral("OrdersUWAGI"), QStringLiteral("UWAGI"));
  }
};

class KvGridSettingsTest : public KvGridSettingsFixture {
 protected:
  // Opens the key anew on each call and never creates it, so an empty result means that the code
  // under test did not create it either.
  std::optional<KvSettingsKey> key() { return gridKey(kGuid); }
};

TEST_F(KvGridSettingsTest, FirstVisitUsesDefaultsCreatesTheKeyAndStoresOnlyTheLayout) {
  EXPECT_EQ(KvGridSettings::keyPath(kGuid), QStringLiteral("Grids\\{0A1B2C3D-1111-2222-3333-444455556666}"));
  Page p;
  KvGridSettings s;
  KvGridSettingsDefaults d;
  d.saveFilterOnExit = true;
  d.showFindPanel = true;
  // False means that no stored layout was found; the defaults passed in then decide the switches.
  EXPECT_FALSE(s.restore(*settings, p.view, kGuid, d));
  EXPECT_TRUE(s.storeGridFilter);
  EXPECT_TRUE(s.storeGridSorting);
  EXPECT_TRUE(s.showGridFindPanel);
  EXPECT_TRUE(s.canStoreProperties);
  EXPECT_TRUE(p.view.findPanelVisible());
  ASSERT_TRUE(key());
  EXPECT_TRUE(key()->valueNames().isEmpty());
  p.view.controller()->column(1)->properties->setProperty("LookupItems", QStringList{"x", "y"});
  s.store(*settings, p.view, QStringLiteral("OrdersGridView"), kGuid);
  // Since defaults are not written, a later visit still follows whatever defaults are passed to it
  // then.
  EXPECT_TRUE(key()->valueNames().isEmpty());  // no switch written
  EXPECT_TRUE(key()->keyExists(QStringLiteral("v1\\Layout")));
  // Recent entries are kept per column name, with the list joined by line breaks: {x, y} becomes
  // "x\ny".
  EXPECT_EQ(key()->openKey(QStringLiteral("MRU\\OrdersNAZWA"), false)->readString(QStringLiteral("LookupItems")), QStringLiteral("x\ny"));
}

// "GridView" is the view name that results from an empty base name, so it identifies no particular
// grid. Neither it nor an empty name may leave a layout behind.
TEST_F(KvGridSettingsTest, AViewNamedGridViewStoresNothing) {
  Page p;
  KvGridSettings s;
  s.restore(*settings, p.view, kGuid, {});
  s.store(*settings, p.view, QStringLiteral("GridView"), kGuid);
  s.store(*settings, p.view, QString(), kGuid);
  EXPECT_FALSE(key()->keyExists(QStringLiteral("v1")));
}

TEST_F(KvGridSettingsTest, SortingAndFilterComeBackOnlyWhenAsked) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    // Removes what the first pass stored, so the second pass is again a first visit.
    settings->deleteKey(QStringLiteral("Grids"));
    {
      Page p;
      KvGridSettings s;
      s.restore(*settings, p.view, kGuid, {});
      s.storeGridSorting = keep;
      s.storeGridFilter = keep;
      auto* c = p.view.controller();
      c->setSorting(c->column(0), KvGridSortOrder::Descending);
      KvGridFilterCriteria f;
      KvGridFilterCondition cond;
      cond.op = KvGridFilterOp::Equal;
      cond.value = 1;
      f.setColumnFilter(QStringLiteral("NR"), {cond});
      c->setFilter(f);
      s.store(*settings, p.view, QStringLiteral("OrdersGridView"), kGuid);
    }
    // store writes no switches, so the filter choice is put into the key by hand for the next
    // restore to find. The sorting choice is not written; with keep false, the sort is absent
    // because store left it out.
    key()->writeBool(QStringLiteral("StoreFilter"), keep);
    Page p;
    KvGridSettings s;
    EXPECT_TRUE(s.restore(*settings, p.view, kGuid, {}));
    EXPECT_EQ(p.view.controller()->sortText(), keep ? QStringLiteral("NR:D") : QString());
    EXPECT_EQ(p.view.controller()->filter().isEmpty(), !keep);
  }
}

TEST_F(KvGridSettingsTest, SwitchesReadValueByValueAndPinsNeedDataRowFixing) {
  {
    auto k = settings->openKey(KvGridSettings::keyPath(kGuid), true);
    k->writeBool(QStringLiteral("StoreSorting"), false);
    k->writeBool(QStringLiteral("PinVisibility"), true);
    k->writeInteger(QStringLiteral("ScrollbarMode"), 2);
    // A value that cannot be read as a switch must fall back to its own default without disturbing
    // the others: sorting still reads false and the scroll bar mode still reads 2.
    k->writeString(QStringLiteral("StoreFindPanel"), QStringLiteral("not a number"));
  }
  Page p;
  KvGridSettings s;
  KvGridSettingsDefaults d;
  d.dataRowFixing = false;
  d.showFindPanel = true;
  s.restore(*settings, p.view, kGuid, d);
  EXPECT_FALSE(s.storeGridSorting);
  EXPECT_FALSE(s.pinVisibility);       // the definition offers no pins
  EXPECT_TRUE(s.showGridFindPanel);    // unreadable: the default
  EXPECT_EQ(s.scrollBarMode, sbmClassic);
  EXPECT_FALSE(p.view.options().dataRowFixing);
}

// Column 2 is UWAGI and column 1 is NAZWA. The second page lacks UWAGI, so its stored width of 321
// must be dropped without adding a column, while NAZWA still gets 123 even though its dataset is
// closed.
TEST_F(KvGridSettingsTest, RestoreNeedsNoOpenDatasetAndDropsGoneColumns) {
  {
    Page p(true, true);
    KvGridSettings s;
    s.restore(*settings, p.view, kGuid, {});
    p.view.setColumnWidth(2, 321);
    p.view.setColumnWidth(1, 123);
    s.store(*settings, p.view, QStringLiteral("OrdersGridView"), kGuid);
  }
  Page p(false);  // closed dataset, no UWAGI column any more
  KvGridSettings s;
  EXPECT_TRUE(s.restore(*settings, p.view, kGuid, {}));
  EXPECT_EQ(p.view.controller()->column(1)->width, 123);
  EXPECT_EQ(p.view.controller()->columnCount(), 2);
}

TEST_F(KvGridSettingsTest, RemovedPropertiesAreNotStored) {
  Page p;
  KvGridSettings s;
  s.restore(*settings, p.view, kGuid, {});
  // Set after restore, as when the user discards the layout during the visit; storing at the end
  // must not write it back.
  s.removeGridProperties = true;
  s.store(*settings, p.view, QStringLiteral("OrdersGridView"), kGuid);
  EXPECT_FALSE(key()->keyExists(QStringLiteral("v1\\Layout")));
}

}  // namespace

#include "KvGridSettingsTest.moc"
