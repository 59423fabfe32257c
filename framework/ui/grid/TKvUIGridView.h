#pragma once
// The page element of a table grid view: the data source it shows, its
// columns (view fields) and five groups of options. Composing builds a grid
// control in the owner layout group with one level showing a
// TKvGridDBTableView; a grid view placed in another grid view becomes a
// detail level (a tab) under its parent's level instead. After composing the
// element is the page's handle on the grid: it links to the provider of its
// data source and forwards the provider's observer calls to the runtime view.

#include "framework/ui/grid/KvGridViewTypes.h"
#include "framework/ui/views/KvViewPublish.h"
#include "framework/ui/views/TKvGridViewField.h"
#include "framework/ui/views/TKvUICustomView.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>

class KvGridLevel;
class KvLayoutControlItem;
class TKvCustomPageLink;
class TKvGrid;
class TKvGridDBTableView;
class TKvUIGridView;
struct KvGridChartDescription;

// Where a grid-hosted view composes: its parent grid view's grid, as a detail
// level under the parent's level, or a new grid in a new layout item.
struct KvGridHost {
  TKvGrid* grid = nullptr;
  KvGridLevel* parentLevel = nullptr;
  // The layout item made for a new grid; nullptr when the parent's grid is used.
  KvLayoutControlItem* newItem = nullptr;
};

// Base of the grid option objects: they report through their grid view.
class TKvUIGridViewOptions : public TKvUICustomViewOptions {
  Q_OBJECT
 public:
  explicit TKvUIGridViewOptions(TKvUIGridView* view);
  TKvUIGridView* GridView() const;

 protected:
  template <class T>
  bool set(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    Changed(ectLight);
    return true;
  }
};

class TKvUIGridViewOptionsBehavior : public TKvUIGridViewOptions {
  Q_OBJECT
  KV_PROP_D(bool, AlwaysShowEditor, "True", "", "")
  KV_PROP(QString, DblClickLinkClassName, "", "")
  KV_PROP_RO(TKvCustomPageLink*, DblClickPageLink, "TKvCustomPageLink", "")
  KV_PROP_D(bool, DefaultColumnFilteredItemsList, "False", "", "")
  KV_PROP_D(bool, DefaultSaveFilterOnExit, "False", "", "")
  KV_PROP_D(bool, DefaultSaveSortingOnExit, "True", "", "")
  KV_PROP_D(bool, DefaultShowFindPanel, "False", "", "")
  KV_PROP_D(KvGridUi::TcxInplaceEditAutoHeight, EditAutoHeight, "eahNone", "", "")
  KV_PROP_D(bool, HotTrack, "False", "", "")
  KV_PROP_D(bool, SortOnIncSearch, "True", "", "")
 public:
  explicit TKvUIGridViewOptionsBehavior(TKvUIGridView* view);
  ~TKvUIGridViewOptionsBehavior() override;

  bool AlwaysShowEditor() const { return alwaysShowEditor_; }
  void SetAlwaysShowEditor(bool v) { set(alwaysShowEditor_, v); }
  // The class name of the current link (empty without one); writing looks
  // the class up among the page-link classes (an unknown name: no link).
  QString DblClickLinkClassName() const;
  void SetDblClickLinkClassName(const QString& v);
  TKvCustomPageLink* DblClickPageLink() const { return link_; }
  const QMetaObject* DblClickPageLinkClass() const { return linkClass_; }
  // Frees the old link and makes a new one of the class (none for nullptr).
  void SetDblClickPageLinkClass(const QMetaObject* value);
  bool DefaultColumnFilteredItemsList() const { return defaultColumnFilteredItemsList_; }
  void SetDefaultColumnFilteredItemsList(bool v) { set(defaultColumnFilteredItemsList_, v); }
  bool DefaultSaveFilterOnExit() const { return defaultSaveFilterOnExit_; }
  void SetDefaultSaveFilterOnExit(bool v) { set(defaultSaveFilterOnExit_, v); }
  bool DefaultSaveSortingOnExit() const { return defaultSaveSortingOnExit_; }
  void SetDefaultSaveSortingOnExit(bool v) { set(defaultSaveSortingOnExit_, v); }
  bool DefaultShowFindPanel() const { return defaultShowFindPanel_; }
  void SetDefaultShowFindPanel(bool v) { set(defaultShowFindPanel_, v); }
  KvGridUi::TcxInplaceEditAutoHeight EditAutoHeight() const { return editAutoHeight_; }
  void SetEditAutoHeight(KvGridUi::TcxInplaceEditAutoHeight v) { set(editAutoHeight_, v); }
  bool HotTrack() const { return hotTrack_; }
  void SetHotTrack(bool v) { set(hotTrack_, v); }
  bool SortOnIncSearch() const { return sortOnIncSearch_; }
  void SetSortOnIncSearch(bool v) { set(sortOnIncSearch_, v); }

  bool IsStored(const QMetaProperty& property) const override;

 private:
  bool alwaysShowEditor_ = true;
  const QMetaObject* linkClass_ = nullptr;
  TKvCustomPageLink* link_ = nullptr;
  bool defaultColumnFilteredItemsList_ = false;
  bool defaultSaveFilterOnExit_ = false;
  bool defaultSaveSortingOnExit_ = true;
  bool defaultShowFindPanel_ = false;
  KvGridUi::TcxInplaceEditAutoHeight editAutoHeight_ = KvGridUi::eahNone;
  bool hotTrack_ = false;
  bool sortOnIncSearch_ = true;
};

class TKvUIGridViewOptionsCustomize : public TKvUIGridViewOptions {
  Q_OBJECT
  KV_PROP_D(bool, ColumnsQuickCustomization, "True", "", "")
  KV_PROP_D(bool, DataRowFixing, "True", "", "")
 public:
  explicit TKvUIGridViewOptionsCustomize(TKvUIGridView* view) : TKvUIGridViewOptions(view) {}
  bool ColumnsQuickCustomization() const { return columnsQuickCustomization_; }
  void SetColumnsQuickCustomization(bool v) { set(columnsQuickCustomization_, v); }
  bool DataRowFixing() const { return dataRowFixing_; }
  void SetDataRowFixing(bool v) { set(dataRowFixing_, v); }

 private:
  bool columnsQuickCustomization_ = true;
  bool dataRowFixing_ = true;
};

class TKvUIGridViewOptionsData : public TKvUIGridViewOptions {
  Q_OBJECT
  KV_PROP_D(bool, Appending, "False", "", "")
  KV_PROP_D(bool, Deleting, "False", "", "")
  KV_PROP_D(bool, Editing, "False", "", "")
  KV_PROP_D(bool, Inserting, "False", "", "")
  KV_PROP_D(bool, MassChanging, "False", "", "")
 public:
  explicit TKvUIGridViewOptionsData(TKvUIGridView* view) : TKvUIGridViewOptions(view) {}
  bool Appending() const { return appending_; }
  void SetAppending(bool v);
  bool Deleting() const { return deleting_; }
  void SetDeleting(bool v);
  bool Editing() const { return editing_; }
  void SetEditing(bool v);
  bool Inserting() const { return inserting_; }
  void SetInserting(bool v);
  bool MassChanging() const { return massChanging_; }
  void SetMassChanging(bool v);

 private:
  // While designing, turning on editing-like options makes the view editable.
  void designEditable(bool value, bool cellSelect);
  void toRuntime();
  bool appending_ = false, deleting_ = false, editing_ = false, inserting_ = false, massChanging_ = false;
};

class TKvUIGridViewOptionsSelection : public TKvUIGridViewOptions {
  Q_OBJECT
  KV_PROP_D(bool, CellSelect, "False", "", "")
  KV_PROP_D(bool, HideSelection, "False", "", "")
  KV_PROP_D(bool, InvertSelect, "True", "", "")
  KV_PROP_D(bool, MultiSelect, "False", "", "")
  KV_PROP_D(bool, UnselectFocusedRecordOnExit, "False", "", "")
  KV_PROP_D(bool, UseStandardMouseWheel, "False", "", "")
 public:
  explicit TKvUIGridViewOptionsSelection(TKvUIGridView* view) : TKvUIGridViewOptions(view) {}
  bool CellSelect() const { return cellSelect_; }
  void SetCellSelect(bool v);
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v) { set(hideSelection_, v); }
  bool InvertSelect() const { return invertSelect_; }
  void SetInvertSelect(bool v) { set(invertSelect_, v); }
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v) { set(multiSelect_, v); }
  bool UnselectFocusedRecordOnExit() const { return unselectFocusedRecordOnExit_; }
  void SetUnselectFocusedRecordOnExit(bool v) { set(unselectFocusedRecordOnExit_, v); }
  bool UseStandardMouseWheel() const { return useStandardMouseWheel_; }
  void SetUseStandardMouseWheel(bool v) { set(useStandardMouseWheel_, v); }

 private:
  bool cellSelect_ = false, hideSelection_ = false, invertSelect_ = true, multiSelect_ = false,
       unselectFocusedRecordOnExit_ = false, useStandardMouseWheel_ = false;
};

class TKvUIGridViewOptionsView : public TKvUIGridViewOptions {
  Q_OBJECT
  KV_PROP_D(bool, CellAutoHeight, "False", "", "")
  KV_PROP_D(bool, CellEndEllipsis, "False", "", "")
  KV_PROP_D(int, CellTextMaxLineCount, "0", "", "")
  KV_PROP_D(bool, ColumnAutoWidth, "False", "", "")
  KV_PROP_D(bool, ExpandButtonsForEmptyDetails, "True", "", "")
  KV_PROP_D(bool, Footer, "False", "", "")
  KV_PROP_D(KvGridUi::TcxGridLines, GridLines, "glBoth", "", "")
  KV_PROP_D(bool, GroupByBox, "False", "", "")
  KV_PROP_D(KvGridUi::TcxGridGroupByHeaderLayout, GroupByHeaderLayout, "ghlVerticallyShifted", "", "")
  KV_PROP_D(bool, Header, "True", "", "")
  KV_PROP_D(bool, HeaderAutoHeight, "False", "", "")
  KV_PROP_D(bool, Indicator, "False", "", "")
  KV_PROP_D(bool, Navigator, "True", "", "")
  KV_PROP_D(bool, NewItemRow, "False", "", "")
  KV_PROP_D(KvGridUi::TScrollStyle, ScrollBars, "ssBoth", "", "")
  KV_PROP_D(KvGridUi::TcxGridShowEditButtons, ShowEditButtons, "gsebNever", "", "")
 public:
  explicit TKvUIGridViewOptionsView(TKvUIGridView* view) : TKvUIGridViewOptions(view) {}
  bool CellAutoHeight() const { return cellAutoHeight_; }
  void SetCellAutoHeight(bool v) { set(cellAutoHeight_, v); }
  bool CellEndEllipsis() const { return cellEndEllipsis_; }
  void SetCellEndEllipsis(bool v) { set(cellEndEllipsis_, v); }
  int CellTextMaxLineCount() const { return cellTextMaxLineCount_; }
  void SetCellTextMaxLineCount(int v) { set(cellTextMaxLineCount_, v); }
  bool ColumnAutoWidth() const { return columnAutoWidth_; }
  void SetColumnAutoWidth(bool v) { set(columnAutoWidth_, v); }
  bool ExpandButtonsForEmptyDetails() const { return expandButtonsForEmptyDetails_; }
  void SetExpandButtonsForEmptyDetails(bool v) { set(expandButtonsForEmptyDetails_, v); }
  bool Footer() const { return footer_; }
  void SetFooter(bool v) { set(footer_, v); }
  KvGridUi::TcxGridLines GridLines() const { return gridLines_; }
  void SetGridLines(KvGridUi::TcxGridLines v) { set(gridLines_, v); }
  bool GroupByBox() const { return groupByBox_; }
  void SetGroupByBox(bool v) { set(groupByBox_, v); }
  KvGridUi::TcxGridGroupByHeaderLayout GroupByHeaderLayout() const { return groupByHeaderLayout_; }
  void SetGroupByHeaderLayout(KvGridUi::TcxGridGroupByHeaderLayout v) { set(groupByHeaderLayout_, v); }
  bool Header() const { return header_; }
  void SetHeader(bool v) { set(header_, v); }
  bool HeaderAutoHeight() const { return headerAutoHeight_; }
  void SetHeaderAutoHeight(bool v) { set(headerAutoHeight_, v); }
  bool Indicator() const { return indicator_; }
  void SetIndicator(bool v) { set(indicator_, v); }
  bool Navigator() const { return navigator_; }
  void SetNavigator(bool v) { set(navigator_, v); }
  bool NewItemRow() const { return newItemRow_; }
  void SetNewItemRow(bool v) { set(newItemRow_, v); }
  KvGridUi::TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(KvGridUi::TScrollStyle v) { set(scrollBars_, v); }
  KvGridUi::TcxGridShowEditButtons ShowEditButtons() const { return showEditButtons_; }
  void SetShowEditButtons(KvGridUi::TcxGridShowEditButtons v);

 private:
  bool cellAutoHeight_ = false, cellEndEllipsis_ = false;
  int cellTextMaxLineCount_ = 0;
  bool columnAutoWidth_ = false, expandButtonsForEmptyDetails_ = true, footer_ = false;
  KvGridUi::TcxGridLines gridLines_ = KvGridUi::glBoth;
  bool groupByBox_ = false;
  KvGridUi::TcxGridGroupByHeaderLayout groupByHeaderLayout_ = KvGridUi::ghlVerticallyShifted;
  bool header_ = true, headerAutoHeight_ = false, indicator_ = false, navigator_ = true, newItemRow_ = false;
  KvGridUi::TScrollStyle scrollBars_ = KvGridUi::ssBoth;
  KvGridUi::TcxGridShowEditButtons showEditButtons_ = KvGridUi::gsebNever;
};

// Grid views accept only grid views and chart views as children.
class TKvUIGridViewValidator : public TKvUIContainerValidator {
 public:
  bool ValidateItem(TKvUIContainer* container, TKvUIElement* item) override;
};

class TKvUIGridView : public TKvUICustomView {
  Q_OBJECT
  KV_VIEW_ACTIVE("True")
  KV_VIEW_ALIGN_VERT("avClient")
  KV_VIEW_CAN_VALIDATE("True")
  KV_VIEW_CAPTION
  KV_VIEW_DATASET
  KV_VIEW_DISCONNECT_INVISIBLE("True")
  KV_PROP_D(bool, DragAndDropFiles, "False", "", "")
  KV_VIEW_FIELDS("TKvGridViewFields")
  KV_VIEW_FOCUS_ON_EDIT("False")
  KV_VIEW_GUID
  KV_VIEW_READ_ONLY("True")
  KV_PROP_D(bool, DetailInSQLMode, "False", "", "")
  KV_PROP_D(bool, GridMode, "True", "", "")
  KV_PROP_D(bool, SmartRefresh, "False", "", "")
  KV_PROP(TKvUIGridViewOptionsBehavior*, OptionsBehavior, "", "")
  KV_PROP(TKvUIGridViewOptionsCustomize*, OptionsCustomize, "", "")
  KV_PROP(TKvUIGridViewOptionsData*, OptionsData, "", "")
  KV_PROP(TKvUIGridViewOptionsSelection*, OptionsSelection, "", "")
  KV_PROP(TKvUIGridViewOptionsView*, OptionsView, "", "")
  KV_PROP_D(bool, PopupMenu, "False", "", "")
  KV_PROP(QString, PopupMenuElement, "", "")

 public:
  Q_INVOKABLE explicit TKvUIGridView(QObject* owner = nullptr);
  ~TKvUIGridView() override;

  bool DragAndDropFiles() const { return dragAndDropFiles_; }
  void SetDragAndDropFiles(bool v);
  // Grid mode on turns DetailInSQLMode and SmartRefresh off; either of those
  // on turns grid mode off.
  bool GridMode() const { return gridMode_; }
  void SetGridMode(bool v);
  bool DetailInSQLMode() const { return detailInSQLMode_; }
  void SetDetailInSQLMode(bool v);
  bool SmartRefresh() const { return smartRefresh_; }
  void SetSmartRefresh(bool v);
  bool PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(bool v);
  QString PopupMenuElement() const { return popupMenuElement_; }
  void SetPopupMenuElement(const QString& v);
  bool IsRestored() const { return isRestored_; }
  void SetIsRestored(bool v) { isRestored_ = v; }

  TKvUIGridViewOptionsBehavior* OptionsBehavior() const { return optionsBehavior_; }
  void SetOptionsBehavior(TKvUIGridViewOptionsBehavior* v) { optionsBehavior_ = v; }
  TKvUIGridViewOptionsCustomize* OptionsCustomize() const { return optionsCustomize_; }
  void SetOptionsCustomize(TKvUIGridViewOptionsCustomize* v) { optionsCustomize_ = v; }
  TKvUIGridViewOptionsData* OptionsData() const { return optionsData_; }
  void SetOptionsData(TKvUIGridViewOptionsData* v) { optionsData_ = v; }
  TKvUIGridViewOptionsSelection* OptionsSelection() const { return optionsSelection_; }
  void SetOptionsSelection(TKvUIGridViewOptionsSelection* v) { optionsSelection_ = v; }
  TKvUIGridViewOptionsView* OptionsView() const { return optionsView_; }
  void SetOptionsView(TKvUIGridViewOptionsView* v) { optionsView_ = v; }

  // --- the runtime side
  // The runtime view (the wrapped object) and its grid; nullptr until composed.
  TKvGridDBTableView* RuntimeView() const;
  TKvGrid* Grid() const;
  // Composed: has its runtime view and is not being destroyed.
  bool IsComposed() const;

  QObject* Compose(QObject* owner) override;
  // The grid `view` composes into: its composed parent grid view's, else a new
  // grid in the layout group `owner` under an item of that caption, its caption
  // hidden (raises when owner is no layout group).
  static KvGridHost HostGrid(TKvUIElement* view, QObject* owner, const QString& itemCaption);
  // Makes the runtime view in `parentLevel`'s place of the grid (a top level
  // for nullptr), links it and sets it up.
  virtual void CreateLevelView(TKvGrid* grid, KvGridLevel* parentLevel);
  void Link() override;
  void Unlink() override;
  void UpdateItems(bool updateFields) override;
  void BeginLocate() override;
  void EndLocate() override;
  void BeginUpdate() override;
  void EndUpdate() override;
  void Lock() override;
  void Unlock() override;
  void SetFocus() override;
  bool IsAutoEditField(const QString& fieldName) override;
  // Posts the editing-changed message to the grid control.
  void EditingChanged(QObject* sender) override;
  void Changed(TKvElementChangeType type) override;
  void Assign(const QObject* source) override;
  QString GetClassDescription() const override { return QStringLiteral("GridView"); }
  TKvUIContainerValidatorClass GetValidatorClass() const override;
  TKvViewFieldsClass GetViewFieldsClass() const override { return KvViewFieldsClassOf<TKvGridViewFields>(); }
  bool IsStored(const QMetaProperty& property) const override;

  // The focused data row's record id (Null without one).
  QVariant FocusedRecord() const;
  // The key values of the selected data rows, in the runtime view's order.
  QVariantList GetSelectedKeyList();
  // For scripts: a list from 0 (empty when nothing is selected); left
  // unchanged when the view is not composed.
  void GetSelectedKeyValues(QVariant& array);
  // Groups and selects the rows a chart shows (the chart view calls it).
  void SynchronizeTableWithChart(const KvGridChartDescription& chart);
  // Changes chosen fields of the selected data rows through the mass-change
  // dialog: "Włącz opcję OptionsData.MassChanging" when the option is off,
  // nothing without a selected data row; on OK the page script's
  // "<runtime view>_OnMassChanges" gets this view and the dialog's changes
  // (the runtime view's object name, so a banded view finds its own).
  void MassChange();

 private:
  bool dragAndDropFiles_ = false;
  bool gridMode_ = true;
  bool detailInSQLMode_ = false;
  bool smartRefresh_ = false;
  bool popupMenu_ = false;
  QString popupMenuElement_;
  bool isRestored_ = false;
  TKvUIGridViewOptionsBehavior* optionsBehavior_;
  TKvUIGridViewOptionsCustomize* optionsCustomize_;
  TKvUIGridViewOptionsData* optionsData_;
  TKvUIGridViewOptionsSelection* optionsSelection_;
  TKvUIGridViewOptionsView* optionsView_ = nullptr;
};
