/*
 * Declares a tree-list column with its options and band placement, and the collection that creates
 * such columns. The setters for band, column, visibility and collection index have rules of their
 * own in the source file, while the others pass through the inherited setReporting. The collection
 * recomputes column indexes with the shared KvRecalcColIndexes template.
 */
#pragma once
// Columns of the tree-list view, placed in bands like banded grid columns.

#include "framework/core/KvIntf.h"
#include "framework/ui/views/KvBandedFieldRules.h"
#include "framework/ui/views/KvViewTypes.h"

// Implements IKvBandedField itself, since its base is the plain view field and not the banded grid
// column.
class TKvTreeViewField : public TKvCustomViewField, public IKvBandedField {
  Q_OBJECT
  Q_INTERFACES(IKvBandedField)
  KV_PROP(QString, FieldName, "TFieldName", "")
  KV_PROP_D(bool, ReadOnly, "True", "", "")
  KV_PROP_D(bool, Visible, "True", "", "")
  KV_PROP_D(int, BandIndex, "-1", "", "")
  KV_PROP_D(bool, Customizing, "True", "", "")
  KV_PROP_D(int, ColIndex, "-1", "", "")
  KV_PROP_D(bool, Filtering, "False", "", "")
  KV_PROP_D(bool, Focusing, "False", "", "")
  KV_PROP_D(bool, IncSearch, "False", "", "")
  KV_PROP_D(bool, Moving, "True", "", "")
  KV_PROP_D(int, RowIndex, "0", "", "")
  KV_PROP_D(bool, Sorting, "False", "", "")
  KV_PROP_D(KvView::TdxSortOrder, SortOrder, "soNone", "", "")

 public:
  Q_INVOKABLE TKvTreeViewField();

  int BandIndex() const { return placement_.bandIndex; }
  void SetBandIndex(int value) override;
  int ColIndex() const { return placement_.colIndex; }
  void SetColIndex(int value) override;
  int RowIndex() const { return placement_.rowIndex; }
  // Unlike the band and column setters, a row change does not call RecalcColIndexes.
  void SetRowIndex(int value) override { setReporting(placement_.rowIndex, value); }
  // The interface getters repeat the property values under the names IKvBandedField uses.
  int GetBandIndex() const override { return BandIndex(); }
  int GetColIndex() const override { return ColIndex(); }
  int GetRowIndex() const override { return RowIndex(); }

  bool Customizing() const { return customizing_; }
  void SetCustomizing(bool v) { setReporting(customizing_, v); }
  bool Filtering() const { return filtering_; }
  void SetFiltering(bool v) { setReporting(filtering_, v); }
  bool Focusing() const { return focusing_; }
  void SetFocusing(bool v) { setReporting(focusing_, v); }
  bool IncSearch() const { return incSearch_; }
  void SetIncSearch(bool v) { setReporting(incSearch_, v); }
  bool Moving() const { return moving_; }
  void SetMoving(bool v) { setReporting(moving_, v); }
  bool Sorting() const { return sorting_; }
  void SetSorting(bool v) { setReporting(sorting_, v); }
  KvView::TdxSortOrder SortOrder() const { return sortOrder_; }
  void SetSortOrder(KvView::TdxSortOrder v) { setReporting(sortOrder_, v); }

  void SetVisible(bool value) override;
  void SetIndex(int index) override;
  void Assign(const QObject* source) override;

  // Writes through this reference skip FieldChanged and the recalculation that the setters
  // perform.
  KvBandPlacement& Placement() { return placement_; }

 private:
  KvBandPlacement placement_;
  // Starting values match the KV_PROP_D defaults above, such as True for Customizing and Moving.
  bool customizing_ = true;
  bool filtering_ = false;
  bool focusing_ = false;
  bool incSearch_ = false;
  bool moving_ = true;
  bool sorting_ = false;
  KvView::TdxSortOrder sortOrder_ = KvView::soNone;
};

class TKvTreeViewFields : public TKvCustomViewFields {
  Q_OBJECT
 public:
  explicit TKvTreeViewFields(TKvUIElement* view)
      : TKvCustomViewFields(view, &TKvTreeViewField::staticMetaObject, FieldFactory<TKvTreeViewField>()) {}
  // The unchecked cast holds because the factory above creates TKvTreeViewField items.
  TKvTreeViewField* Items(int index) const { return static_cast<TKvTreeViewField*>(TCollection::Items(index)); }
  TKvTreeViewField* Add() { return static_cast<TKvTreeViewField*>(TCollection::Add()); }
  // Instantiated for this column class; the items call it after a band, column or index change.
  void RecalcColIndexes() override { KvRecalcColIndexes<TKvTreeViewField>(this); }
};
