/*
 * Declares what a table grid column stores, the object that holds its summaries, and the
 * collection that creates such columns. Plain setters hand the member and the new value to the
 * inherited setReporting; those with side rules are defined in the source file. The summary object
 * compares and stores its own values, then notifies the column it belongs to. The column in turn
 * listens to its content style, which it knows by name alone.
 */
#pragma once
// Columns of the table grid views: their stored settings, the footer and
// group summaries, and the display style a column's content takes (followed
// by name while the schema is being designed).

#include "framework/core/KvIntf.h"
#include "framework/ui/views/KvViewTypes.h"
#include "framework/ui/views/TKvCustomViewField.h"

class TKvGridViewField;
class TKvStyle;

// The summaries of a grid column, always stored with it.
class TKvGridColumnSummary : public TPersistent {
  Q_OBJECT
  KV_PROP(QString, FooterFormat, "", "")
  KV_PROP_D(KvView::TcxSummaryKind, FooterKind, "skNone", "", "")
  KV_PROP(QString, GroupFooterFormat, "", "")
  KV_PROP_D(KvView::TcxSummaryKind, GroupFooterKind, "skNone", "", "")
  KV_PROP(QString, GroupFormat, "", "")
  KV_PROP_D(KvView::TcxSummaryKind, GroupKind, "skNone", "", "")
  KV_PROP_D(bool, SortByGroupFooterSummary, "False", "", "")
  KV_PROP_D(bool, SortByGroupSummary, "False", "", "")
 public:
  // The column creates its summary in its constructor and deletes it in its destructor; field is
  // the column to notify.
  explicit TKvGridColumnSummary(TKvGridViewField* field);

  QString FooterFormat() const { return footerFormat_; }
  // The summary setters all go through set(), so writing the value already held reports nothing.
  void SetFooterFormat(const QString& v) { set(footerFormat_, v); }
  KvView::TcxSummaryKind FooterKind() const { return footerKind_; }
  void SetFooterKind(KvView::TcxSummaryKind v) { set(footerKind_, v); }
  QString GroupFooterFormat() const { return groupFooterFormat_; }
  void SetGroupFooterFormat(const QString& v) { set(groupFooterFormat_, v); }
  KvView::TcxSummaryKind GroupFooterKind() const { return groupFooterKind_; }
  void SetGroupFooterKind(KvView::TcxSummaryKind v) { set(groupFooterKind_, v); }
  QString GroupFormat() const { return groupFormat_; }
  void SetGroupFormat(const QString& v) { set(groupFormat_, v); }
  KvView::TcxSummaryKind GroupKind() const { return groupKind_; }
  void SetGroupKind(KvView::TcxSummaryKind v) { set(groupKind_, v); }
  bool SortByGroupFooterSummary() const { return sortByGroupFooterSummary_; }
  void SetSortByGroupFooterSummary(bool v) { set(sortByGroupFooterSummary_, v); }
  bool SortByGroupSummary() const { return sortByGroupSummary_; }
  void SetSortByGroupSummary(bool v) { set(sortByGroupSummary_, v); }

  void Assign(const QObject* source) override;

 private:
  // Stores and reports only a real change: setting a format from empty to "0.00" and then to
  // "0.00" again gives one report. T is deduced from both arguments, so they must have the same
  // type.
  template <class T>
  void set(T& field, const T& value) {
    if (field == value) return;
    field = value;
    changed();
  }
  void changed();

  TKvGridViewField* field_;
  QString footerFormat_, groupFooterFormat_, groupFormat_;
  // These starting values repeat the defaults named in the KV_PROP_D lines; change both together.
  KvView::TcxSummaryKind footerKind_ = KvView::skNone, groupFooterKind_ = KvView::skNone,
                         groupKind_ = KvView::skNone;
  bool sortByGroupFooterSummary_ = false, sortByGroupSummary_ = false;
};

// A grid column that is also a change listener, so the style it names can tell it about renames
// and destruction. It owns one summary object for its whole life.
class TKvGridViewField : public TKvCustomViewField, public IKvChangeListener {
  Q_OBJECT
  Q_INTERFACES(IKvChangeListener)
  KV_PROP(QString, FieldName, "TFieldName", "")
  KV_PROP(QString, LinkClassName, "", "")
  KV_PROP_RO(TKvCustomPageLink*, PageLink, "TKvCustomPageLink", "")
  KV_PROP_D(bool, ReadOnly, "True", "", "")
  KV_PROP_D(bool, Visible, "True", "", "")
  KV_PROP_D(bool, AutoEdit, "False", "", "")
  KV_PROP_D(bool, AutoEditing, "False", "", "")
  KV_PROP_D(bool, CellMerging, "False", "", "")
  KV_PROP_D(bool, Filtering, "False", "", "")
  KV_PROP_D(bool, FilteringFilteredItemsList, "True", "", "")
  KV_PROP_D(bool, FilteringWithFindPanel, "True", "", "")
  KV_PROP_D(bool, Focusing, "False", "", "")
  KV_PROP_D(bool, Grouping, "False", "", "")
  KV_PROP_D(bool, IncSearch, "False", "", "")
  KV_PROP_D(bool, MassChanging, "False", "", "")
  KV_PROP_D(int, MinWidth, "20", "", "")
  KV_PROP_D(bool, Moving, "True", "", "")
  KV_PROP_D(bool, Preview, "False", "", "")
  KV_PROP_D(KvView::TcxGridItemShowEditButtons, ShowEditButtons, "isebDefault", "", "")
  KV_PROP_D(bool, Sorting, "False", "", "")
  KV_PROP_D(KvView::TdxSortOrder, SortOrder, "soNone", "", "")
  KV_PROP_D(KvView::TcxGridItemSortByDisplayText, SortByDisplayText, "isbtDefault", "", "")
  KV_PROP_RO(TKvGridColumnSummary*, Summary, "", "")
  KV_PROP_D(bool, VisibleForCustomization, "True", "", "")
  KV_PROP_D(bool, VisibleForExpressionEditor, "True", "", "")
  KV_PROP_D(int, Width, "0", "", "")
  KV_PROP(QString, ContentStyleName, "TStyleName", "")

 public:
  // Creates the summary, so Summary() has an object from the start. Q_INVOKABLE lets Qt's
  // meta-object system construct the column.
  Q_INVOKABLE TKvGridViewField();
  ~TKvGridViewField() override;

  // Automatic editing; turning it on turns incremental search off.
  bool AutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool value);
  // A second property name over the same autoEdit_ flag: SetAutoEditing(true) makes AutoEdit()
  // true as well and clears incremental search.
  bool AutoEditing() const { return autoEdit_; }
  void SetAutoEditing(bool value) { SetAutoEdit(value); }
  bool CellMerging() const { return cellMerging_; }
  void SetCellMerging(bool v) { setReporting(cellMerging_, v); }
  bool Filtering() const { return filtering_; }
  void SetFiltering(bool v) { setReporting(filtering_, v); }
  bool FilteringFilteredItemsList() const { return filteringFilteredItemsList_; }
  void SetFilteringFilteredItemsList(bool v) { setReporting(filteringFilteredItemsList_, v); }
  bool FilteringWithFindPanel() const { return filteringWithFindPanel_; }
  void SetFilteringWithFindPanel(bool v) { setReporting(filteringWithFindPanel_, v); }
  bool Focusing() const { return focusing_; }
  void SetFocusing(bool v) { setReporting(focusing_, v); }
  bool Grouping() const { return grouping_; }
  void SetGrouping(bool v) { setReporting(grouping_, v); }
  bool IncSearch() const { return incSearch_; }
  // Leaves AutoEdit alone, so turning this on after AutoEdit keeps both on.
  void SetIncSearch(bool v) { setReporting(incSearch_, v); }
  bool MassChanging() const { return massChanging_; }
  void SetMassChanging(bool v) { setReporting(massChanging_, v); }
  int MinWidth() const { return minWidth_; }
  // Not compared with Width here: a MinWidth of 20 and a Width of 10 can stand side by side.
  void SetMinWidth(int v) { setReporting(minWidth_, v); }
  bool Moving() const { return moving_; }
  void SetMoving(bool v) { setReporting(moving_, v); }
  // One column of a view may be the preview: a second one is refused.
  bool Preview() const { return preview_; }
  // Throws EKvException before storing anything when another column of the collection is already
  // the preview.
  void SetPreview(bool value);
  KvView::TcxGridItemShowEditButtons ShowEditButtons() const { return showEditButtons_; }
  void SetShowEditButtons(KvView::TcxGridItemShowEditButtons v) { setReporting(showEditButtons_, v); }
  bool Sorting() const { return sorting_; }
  void SetSorting(bool v) { setReporting(sorting_, v); }
  KvView::TdxSortOrder SortOrder() const { return sortOrder_; }
  void SetSortOrder(KvView::TdxSortOrder v) { setReporting(sortOrder_, v); }
  KvView::TcxGridItemSortByDisplayText SortByDisplayText() const { return sortByDisplayText_; }
  void SetSortByDisplayText(KvView::TcxGridItemSortByDisplayText v) { setReporting(sortByDisplayText_, v); }
  // Read-only as a property: the object stays the same, and its contents are edited or assigned.
  TKvGridColumnSummary* Summary() const { return summary_; }
  bool VisibleForCustomization() const { return visibleForCustomization_; }
  void SetVisibleForCustomization(bool v) { setReporting(visibleForCustomization_, v); }
  bool VisibleForExpressionEditor() const { return visibleForExpressionEditor_; }
  void SetVisibleForExpressionEditor(bool v) { setReporting(visibleForExpressionEditor_, v); }
  int Width() const { return width_; }
  void SetWidth(int v) { setReporting(width_, v); }
  // The display style of the content (a style of the style manager). An
  // unknown name is refused with a warning; the field follows its style.
  QString ContentStyleName() const { return contentStyleName_; }
  // An empty name removes the style and its listener entry without a warning.
  void SetContentStyleName(const QString& value);

  // While designing, a column made writable can take the focus.
  void SetReadOnly(bool value) override;
  // Blob, memo and lookup columns neither filter, group, search nor sort.
  void Setup(TKvField* field, bool importReadOnly) override;
  // Copies the grid settings inside one collection update, then calls the base Assign. A source of
  // another type goes to the base only.
  void Assign(const QObject* source) override;

  // The style it names.
  void Detach() override;
  void ItemDeleting(TKvCollectionItem* item) override;
  void ItemRenamed(TKvCollectionItem* item, const QString& oldName) override;
  void ItemDestroyed(TKvCollectionItem* item) override;

 private:
  // Returns nullptr for an empty name, an unknown one, or an item that is not a TKvStyle.
  static TKvStyle* findStyle(const QString& name);

  // The starting values match the defaults in the KV_PROP_D lines, such as 20 for MinWidth; a new
  // default has to be entered in both places.
  bool autoEdit_ = false;
  bool cellMerging_ = false;
  bool filtering_ = false;
  bool filteringFilteredItemsList_ = true;
  bool filteringWithFindPanel_ = true;
  bool focusing_ = false;
  bool grouping_ = false;
  bool incSearch_ = false;
  bool massChanging_ = false;
  int minWidth_ = 20;
  bool moving_ = true;
  bool preview_ = false;
  KvView::TcxGridItemShowEditButtons showEditButtons_ = KvView::isebDefault;
  bool sorting_ = false;
  KvView::TdxSortOrder sortOrder_ = KvView::soNone;
  KvView::TcxGridItemSortByDisplayText sortByDisplayText_ = KvView::isbtDefault;
  TKvGridColumnSummary* summary_;
  bool visibleForCustomization_ = true;
  bool visibleForExpressionEditor_ = true;
  int width_ = 0;
  // Held as a name, not a pointer, and resolved by findStyle when needed.
  QString contentStyleName_;
};

// Collection whose items are created as TKvGridViewField, or as a subclass when a derived
// collection says so.
class TKvGridViewFields : public TKvCustomViewFields {
  Q_OBJECT
 public:
  explicit TKvGridViewFields(TKvUIElement* view)
      : TKvCustomViewFields(view, &TKvGridViewField::staticMetaObject, FieldFactory<TKvGridViewField>()) {}
  // static_cast does no check at run time; it holds because the factory passed to the constructor
  // makes these columns.
  TKvGridViewField* Items(int index) const { return static_cast<TKvGridViewField*>(TCollection::Items(index)); }
  TKvGridViewField* Add() { return static_cast<TKvGridViewField*>(TCollection::Add()); }

 protected:
  // For derived collections with their own column class, which must descend from TKvGridViewField
  // for the casts above to hold. TKvGridBandedViewFields uses it.
  TKvGridViewFields(TKvUIElement* view, const QMetaObject* itemClass, ItemFactory factory)
      : TKvCustomViewFields(view, itemClass, std::move(factory)) {}
};
