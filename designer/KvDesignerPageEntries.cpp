/*
 * Supplies the fixed table from which the pages tab builds its add menus and carries out each add.
 * The tab's build walks the rows once, makes an action per row and puts it into the sub-menu the
 * path names. Its Add later reads the class, the caption and the step from the same row. The rows
 * hold class names as text, so this code needs none of the element headers, and a class is looked
 * up in the registry only when the tab needs it.
 */
#include "designer/KvDesignerPageEntries.h"

// The table is a function-local static, built on the first call and then kept until the program
// ends. Callers hold addresses of rows in menu callbacks, so the function must go on returning
// this one vector by reference; a copy or a later resize would leave those addresses dangling.
const std::vector<KvPageAddEntry>& KvPageAddEntries() {
  using S = KvPageAddEntry::Step;
  // The top-level captions below double as lookup keys. The tab asks for the same three texts as
  // literals before it reads the rows, which fixes the order of the buttons, so a text changed
  // only here would give a further button and leave the old one empty.
  static const char* const kPage = "Nowa strona";
  static const char* const kObject = "Nowy obiekt";
  static const char* const kButtons = "Nowy obiekt/ButtonsRow";
  // A longer path must repeat its parent's path exactly, since the tab cuts it at the last '/' and
  // looks up the left part. This one puts "Item" into the menu of "Nowy obiekt/ButtonsRow"; a
  // differing prefix would open a second branch.
  static const char* const kButtonItems = "Nowy obiekt/ButtonsRow/Item";
  static const char* const kToolbar = "Nowy obiekt/Toolbar";
  static const char* const kToolbarItems = "Nowy obiekt/Toolbar/Item";
  static const char* const kView = "Nowy widok";
  static const char* const kGauge = "Nowy widok/Gauge";
  static const char* const kScale = "Nowy widok/Gauge/Scale";
  // Row order is menu order, and a nested sub-menu appears where its first row stands. Under "Nowy
  // obiekt" that gives ButtonsRow, then GroupBox to Timer, then Toolbar, then LayoutGroup and the
  // rest. A row that stops early takes the defaults: image -1, no step, null value. A row with a
  // step must therefore write out the -1 to reach the later fields. An editor class or scale type
  // is passed on as plain text, and a class missing from the registry leaves its row listed but
  // disabled.
  static const std::vector<KvPageAddEntry> entries = {
      {"actPagesAddPage", kPage, "Page (PG)", "TKvUIPage", "Page", 37},
      {"actPagesAddObjectWorkList", kPage, "Object WorkList (OWL)", "TKvUIObjectWorkList", "Object WorkList", -1,
       S::Second, "TKvUIFilterView", "FilterView"},
      {"actPagesAddQA", kPage, "Quick Activity Floorplan (QAF)", "TKvUIQuickActivityFloorplan",
       "Quick Activity Floorplan"},
      {"actPagesAddObjectInstance", kPage, "Object Instance Floorplan (OIF)", "TKvUIObjectInstanceFloorplan",
       "Object Instance Floorplan"},
      {"actPagesAddWorkCenter", kPage, "WorkCenter (WOC)", "TKvUIWorkCenter", "WorkCenter"},
      {"actPagesAddWizard", kPage, "Wizard (WIZ)", "TKvUIWizard", "Wizard"},
      {"actPagesAddButtonRow", kButtons, "ButtonRow", "TKvUIButtonRow", "ButtonRow"},
      {"actPagesAddActionButton", kButtons, "ActionButton", "TKvUIActionButton", "ActionButton"},
      {"actPagesAddButton", kButtons, "Button", "TKvUIButton", "Button"},
      {"actPagesAddButtonRowSeparator", kButtons, "ButtonRowSeparator", "TKvUIButtonRowSeparator",
       "ButtonRowSeparator"},
      {"actPagesAddBRItemDateEdit", kButtonItems, "Calendar", "TKvUIBRItem", "Calendar", -1, S::EditPropertiesClass,
       "TcxDateEdit"},
      {"actPagesAddBRItemCheckBox", kButtonItems, "Check Box", "TKvUIBRItem", "CheckBox", -1, S::EditPropertiesClass,
       "TcxCheckBox"},
      {"actPagesAddBRItemLabel", kButtonItems, "Label", "TKvUIBRItem", "Label", -1, S::EditPropertiesClass,
       "TcxLabel"},
      {"actPagesAddBRItemTextEdit", kButtonItems, "Standard Edit", "TKvUIBRItem", "StandardEdit", -1,
       S::EditPropertiesClass, "TcxTextEdit"},
      {"actPagesAddBrItemKvLookupComboBox", kButtonItems, "Kv Lookup ComboBox", "TKvUIBRItem", "KvLookupComboBox", -1,
       S::EditPropertiesClass, "TKvLookupComboBox"},
      {"actPagesAddBRItemKvExtLookupComboBox", kButtonItems, "Kv Ext Lookup ComboBox", "TKvUIBRItem",
       "KvExtLookupComboBox", -1, S::EditPropertiesClass, "TKvExtLookupComboBox"},
      {"actPagesAddBRItemComboBox", kButtonItems, "ComboBox", "TKvUIBRItem", "ComboBox", -1, S::EditPropertiesClass,
       "TcxComboBox"},
      {"actpagesAddBrItemToggleSwitch", kButtonItems, "ToggleSwitch", "TKvUIBRItem", "ToggleSwitch", -1,
       S::EditPropertiesClass, "TdxToggleSwitch"},
      {"actPagesAddBRSearch", kButtons, "Search", "TKvUIBRSearch", "Search"},
      {"actPagesAddGroupBox", kObject, "GroupBox", "TKvUIGroupBox", "GroupBox"},
      {"actPagesAddPageControl", kObject, "PageControl", "TKvUIPageControl", "PageControl", -1, S::Second,
       "TKvUITabSheet", "TabSheet"},
      {"actPagesAddPopupMenu", kObject, "PopupMenu", "TKvUIPopupMenu", "PopupMenu"},
      {"actPagesAddTabSheet", kObject, "TabSheet", "TKvUITabSheet", "TabSheet"},
      {"actPagesAddTimer", kObject, "Timer", "TKvUITimer", "Timer"},
      {"actPagesAddBarButton", kToolbar, "BarButton", "TKvUIBarButton", "BarButton"},
      {"dxbrbtn21", kToolbar, "Action BarButton", "TKvUIActionBarButton", "Action BarButton"},
      {"actPagesAddSubItem", kToolbar, "SubItem", "TKvUISubItem", "SubItem"},
      {"actPagesAddToolbar", kToolbar, "Toolbar", "TKvUIToolbar", "Toolbar"},
      {"actPagesAddItemTextEdit", kToolbarItems, "Standard Edit", "TKvUIBarItem", "StandardEdit", -1,
       S::EditPropertiesClass, "TcxTextEditProperties"},
      {"actPagesAddItemMaskEdit", kToolbarItems, "Mask Edit", "TKvUIBarItem", "MaskEdit", -1, S::EditPropertiesClass,
       "TcxMaskEditProperties"},
      {"actPagesAddItemCheckbox", kToolbarItems, "Check Box", "TKvUIBarItem", "CheckBox", -1, S::EditPropertiesClass,
       "TcxCheckBoxProperties"},
      {"actPagesAddItemSpinEdit", kToolbarItems, "Spin Edit", "TKvUIBarItem", "SpinEdit", -1, S::EditPropertiesClass,
       "TcxSpinEditProperties"},
      {"actPagesAddLayoutGroup", kObject, "LayoutGroup", "TKvUILayoutGroup", "LayoutGroup"},
      {"actPagesAddInfoPattern", kObject, "InfoPattern (ICP)", "TKvUIInfoPattern", "InfoPattern"},
      {"actPagesAddSplitter", kObject, "Splitter", "TKvUISplitter", "Splitter"},
      {"actPagesAddSeparator", kObject, "Separator", "TKvUISeparator", "Separator"},
      {"actPagesAddLabel", kObject, "Label", "TKvUILabel", "Label"},
      {"actPagesAddWizardPage", kObject, "WizardPage", "TKvUIWizardPage", "WizardPage"},
      {"actPagesAddGridView", kView, "GridView", "TKvUIGridView", "GridView"},
      {"actPagesAddBandedView", kView, "BandedView", "TKvUIGridBandedView", "GridBandedView"},
      {"actPagesAddCardView", kView, "CardGridView", "TKvUICardView", "CardGridView"},
      {"actPagesAddEditView", kView, "EditView", "TKvUIEditView", "EditView"},
      {"actPagesAddTreeView", kView, "TreeView", "TKvUITreeView", "TreeView"},
      {"actPagesAddGanttSchedulerView", kView, "SchedulerView", "TKvUISchedulerView", "GanttView"},
      {"actPagesAddPivotGrid", kView, "PivotGridView", "TKvUIPivotView", "PivotGridView"},
      {"actPagesAddChartView", kView, "ChartView", "TKvUIChartView", "ChartView"},
      {"actPagesAddVerticalGrid", kView, "VerticalGrid", "TKvUIVerticalGridView", "VerticalGrid"},
      {"actPagesAddFilesBrowserView", kView, "FileBrowserView", "TKvUIFileBrowserGridView", "FileBrowserView"},
      {"actPagesAddIdentificationRegionView", kView, "IdentificationRegionView", "TKvUIIdentificationRegionView",
       "IdentificationRegionView"},
      {"actPagesAddFilterView", kView, "FilterView", "TKvUIFilterView", "FilterView"},
      {"actPagesAddRichEdit", kView, "RichEdit", "TKvUIRichEditView", "RichEditView"},
      {"actPagesAddPDFViewer", kView, "PDF", "TKvUIPDFView", "PDFView"},
      {"actPagesAddGaugeControl", kGauge, "Gauge", "TKvUIGauge", "GaugeControl"},
      {"Action1", kScale, "Circular", "TKvUIGaugeCustomScale", "CircularScale", -1, S::ScaleType, "stCircularScale"},
  };
  return entries;
}
