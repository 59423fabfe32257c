#pragma once
// A user's settings of one grid view, kept in the settings tree under
// "Grids\{GUID}": the switches (remember filter, remember sorting, find
// panel, full filter lists, row pins, scroll-bar style), the column layout
// in "v1\Layout" and the recent entries of MRU columns in "MRU\<column>".
// Restored at the end of a view's set-up, stored when the view goes.

#include <QtCore/QString>

class KvGridTableView;
class KvSettings;

// Scroll-bar styles (stored as their numbers).
enum TKvScrollBarMode { sbmDefault = 0, sbmTouch = 1, sbmClassic = 2, sbmHybrid = 3 };

// What a definition says before the user changed anything.
struct KvGridSettingsDefaults {
  bool saveFilterOnExit = false;          // OptionsBehavior.DefaultSaveFilterOnExit
  bool saveSortingOnExit = true;          // DefaultSaveSortingOnExit
  bool showFindPanel = false;             // DefaultShowFindPanel
  bool columnFilteredItemsList = false;   // DefaultColumnFilteredItemsList
  bool dataRowFixing = true;              // OptionsCustomize.DataRowFixing
};

class KvGridSettings {
 public:
  // The switches (the runtime view's).
  bool storeGridFilter = false;
  bool storeGridSorting = true;
  bool showGridFindPanel = false;
  bool columnFilteredItemsList = false;  // filter lists hold the filtered rows' values only
  bool pinVisibility = true;
  int scrollBarMode = sbmDefault;
  bool removeGridProperties = false;  // the layout is not stored when the view goes
  bool canStoreProperties = false;    // set by restore

  // "Grids\{GUID}" (the GUID upper-case, in braces).
  static QString keyPath(const QString& guid);
  static QString layoutPath() { return QStringLiteral("v1\\Layout"); }
  static QString mruPath(const QString& columnName) { return QStringLiteral("MRU\\") + columnName; }

  // Reads the switches (falling back to the defaults value by value), applies
  // them to the view, restores the layout when one is stored (the filter only
  // with storeGridFilter) and the MRU lists. Registry failures are ignored.
  // Returns whether a layout was restored (the definition's IsRestored).
  bool restore(KvSettings& settings, KvGridTableView& view, const QString& guid, const KvGridSettingsDefaults& defaults);
  // Applies the switches to a live view (after restore or the options dialog).
  void apply(KvGridTableView& view) const;
  // Stores the MRU lists and, unless removed or never restored, the layout
  // (no sorting unless storeGridSorting, the filter only with
  // storeGridFilter). Nothing for an empty view name or one that is exactly
  // "GridView". A failure to store the layout tells the user
  // "Nie zapisano ustawień tabeli <name> do rejestru (ustawienia kolumn)".
  void store(KvSettings& settings, KvGridTableView& view, const QString& viewName, const QString& guid);
};
