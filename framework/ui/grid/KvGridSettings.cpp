/*
 * Loads one grid view's user settings into the view and writes part of them back. restore reads
 * the switches over the definition's defaults, hands them to the view through apply, then restores
 * the column layout and the MRU lists. store writes the lists and the layout but no switches; it
 * only uses them to choose what the layout holds. canStoreProperties links the two: until restore
 * has run, store leaves the stored layout alone.
 */
#include "framework/ui/grid/KvGridSettings.h"

#include "platform/base/KvUiService.h"
#include "platform/os/KvSettings.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridEditProperties.h"
#include "platform/widgets/grid/KvGridLayoutStore.h"
#include "platform/widgets/grid/KvGridTableView.h"

#include <QtCore/QUuid>

#include <algorithm>
#include <QtCore/QVariant>

namespace {
const QString kMru = QStringLiteral("TcxMRUEditProperties");

// The null test must come first, as a column can be without edit properties; the class name has to
// match exactly.
bool isMru(const KvGridColumn* c) { return c->properties && c->properties->className() == kMru; }
}  // namespace

QString KvGridSettings::keyPath(const QString& guid) {
  const QUuid id(guid);
  // QUuid parses a GUID with or without braces, so both spellings lead to the same key. Text that
  // does not parse is used as it stands.
  const QString text = id.isNull() ? guid : id.toString(QUuid::WithBraces).toUpper();
  return QStringLiteral("Grids\\") + text;
}

bool KvGridSettings::restore(KvSettings& settings, KvGridTableView& view, const QString& guid,
                             const KvGridSettingsDefaults& d) {
  // The dataset need not be open: the layout names columns, not rows.
  storeGridFilter = d.saveFilterOnExit;
  storeGridSorting = d.saveSortingOnExit;
  showGridFindPanel = d.showFindPanel;
  columnFilteredItemsList = d.columnFilteredItemsList;
  bool restored = false;
  std::optional<KvSettingsKey> key = settings.openKey(keyPath(guid), true);
  if (key) {
    storeGridFilter = key->readBool(QStringLiteral("StoreFilter")).value_or(d.saveFilterOnExit);
    storeGridSorting = key->readBool(QStringLiteral("StoreSorting")).value_or(d.saveSortingOnExit);
    showGridFindPanel = key->readBool(QStringLiteral("StoreFindPanel")).value_or(d.showFindPanel);
    // The user can switch pins off but not on against the definition: a stored true with
    // dataRowFixing false still gives false.
    if (const auto pin = key->readBool(QStringLiteral("PinVisibility"))) pinVisibility = *pin && d.dataRowFixing;
    else pinVisibility = d.dataRowFixing;
    scrollBarMode = key->readInteger(QStringLiteral("ScrollbarMode")).value_or(sbmDefault);
    // An out-of-range number, such as 7, counts as sbmDefault.
    if (scrollBarMode < sbmDefault || scrollBarMode > sbmHybrid) scrollBarMode = sbmDefault;
    // The stored value is the dialog's "Pełne filtry" (full lists): the
    // filtered-items switch is its opposite.
    if (const auto full = key->readBool(QStringLiteral("StoreColumnFilteredItemsList"))) columnFilteredItemsList = !*full;
    else columnFilteredItemsList = d.columnFilteredItemsList;
  }
  // Runs even when the key did not open, so the view then gets the defaults read above.
  apply(view);
  if (key) {
    if (const auto layout = key->openKey(layoutPath(), false)) {
      if (const auto text = layout->readString(QString())) {
        KvGridLayoutStore::Options o;
        o.filter = storeGridFilter;
        restored = KvGridLayoutStore::restore(view, text->toUtf8(), o);
      }
    }
  }
  // Set even when no layout was found; otherwise a view without a stored layout could never store
  // its first one.
  canStoreProperties = true;
  if (key) {
    KvGridDataController* c = view.controller();
    for (int i = 0; i < c->columnCount(); ++i) {
      KvGridColumn* col = c->column(i);
      if (!isMru(col)) continue;
      const auto mru = key->openKey(mruPath(col->name), false);
      if (!mru) continue;
      const auto items = mru->readString(QStringLiteral("LookupItems"));
      if (!items) break;
      // The entries are one text with a line for each, as store joins them; empty lines are
      // dropped.
      col->properties->setProperty("LookupItems", items->split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    }
  }
  return restored;
}

void KvGridSettings::apply(KvGridTableView& view) const {
  // Starting from the view's current options leaves those not set here as they are.
  KvGridTableView::Options o = view.options();
  o.columnFilteredItemsList = columnFilteredItemsList;
  o.dataRowFixing = pinVisibility;
  view.setOptions(o);
  view.setFindPanelDisplay(showGridFindPanel ? KvGridFindPanelDisplay::Always : KvGridFindPanelDisplay::Manual);
  // scrollBarMode is a public field, so it can be set without restore's range check; here 5 would
  // become sbmHybrid.
  view.setScrollBarStyle(static_cast<KvGridScrollBarStyle>(std::clamp(scrollBarMode, int(sbmDefault), int(sbmHybrid))));
}

void KvGridSettings::store(KvSettings& settings, KvGridTableView& view, const QString& viewName, const QString& guid) {
  if (viewName.isEmpty() || viewName == QLatin1String("GridView")) return;
  KvGridDataController* c = view.controller();
  // MRU lists first; the first failure ends them.
  for (int i = 0; i < c->columnCount(); ++i) {
    KvGridColumn* col = c->column(i);
    if (!isMru(col)) continue;
    auto mru = settings.openKey(keyPath(guid) + QLatin1Char('\\') + mruPath(col->name), true);
    if (!mru || !mru->writeString(QStringLiteral("LookupItems"), col->properties->property("LookupItems").toStringList().join(QLatin1Char('\n'))))
      break;
  }
  // Tested after the lists are written, so MRU entries are kept even when the layout is not
  // stored.
  if (removeGridProperties || !canStoreProperties) return;
  KvGridLayoutStore::Options o;
  o.filter = storeGridFilter;
  o.sorting = storeGridSorting;
  o.summaries = false;
  const QByteArray text = KvGridLayoutStore::save(view, o);
  // The layout text is already complete at this point. Removing the old key first keeps leftovers
  // of the earlier layout from staying beside the new text.
  settings.deleteKey(keyPath(guid) + QLatin1Char('\\') + layoutPath());
  auto layout = settings.openKey(keyPath(guid) + QLatin1Char('\\') + layoutPath(), true);
  // sync runs only after a successful write, and its failure counts as a failure to store.
  if (!layout || !layout->writeString(QString(), QString::fromUtf8(text)) || !settings.sync()) {
    KvUiService::instance().messageDialog(
        QStringLiteral("Nie zapisano ustawień tabeli %1 do rejestru (ustawienia kolumn)").arg(viewName), mtError,
        kvButtons({mbOK}), mbOK);
  }
}
