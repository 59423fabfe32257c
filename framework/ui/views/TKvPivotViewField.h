/*
 * Declares a pivot field as a set of stored options, each read from and written to one member, and
 * the collection that creates such fields. The setters pass the new value to the inherited
 * setReporting and compare nothing with other options here. Assign copies the same options through
 * those setters.
 */
#pragma once
// Fields of the pivot-table view: the area each one shows in and how it
// groups and sums.

#include "framework/ui/views/KvViewTypes.h"
#include "framework/ui/views/TKvCustomViewField.h"

class TKvPivotViewField : public TKvCustomViewField {
  Q_OBJECT
  KV_PROP(QString, FieldName, "TFieldName", "")
  KV_PROP(QString, LinkClassName, "", "")
  KV_PROP_RO(TKvCustomPageLink*, PageLink, "TKvCustomPageLink", "")
  KV_PROP_D(KvPivotAreas::TcxPivotGridFieldAreas, AllowedAreas, "[faColumn,faRow,faFilter,faData]", "", "")
  KV_PROP_D(KvView::TcxPivotGridFieldArea, Area, "faFilter", "", "")
  KV_PROP(int, AreaIndex, "", "")
  KV_PROP(QString, DisplayFormat, "", "")
  KV_PROP_D(bool, DrillDownVisible, "True", "", "")
  KV_PROP_D(KvView::TcxPivotGridGroupInterval, GroupInterval, "giDefault", "", "")
  KV_PROP_D(int, GroupIntervalRange, "10", "", "")
  KV_PROP_D(bool, Moving, "True", "", "")
  KV_PROP_D(bool, Sorting, "True", "", "")
  KV_PROP_D(KvView::TdxSortOrder, SortOrder, "soNone", "", "")
  KV_PROP_D(KvView::TcxPivotGridSummaryType, SummaryType, "stSum", "", "")
  KV_PROP_D(KvView::TcxPivotGridSummaryVariation, SummaryVariation, "svNone", "", "")
  KV_PROP_D(KvView::TcxPivotGridTotalsVisibility, TotalsVisibility, "tvAutomatic", "", "")
  KV_PROP_D(bool, Visible, "True", "", "")

 public:
  // Q_INVOKABLE lets Qt's meta-object system create a field from its class; the member
  // initializers supply the starting state.
  Q_INVOKABLE TKvPivotViewField() = default;

  KvPivotAreas::TcxPivotGridFieldAreas AllowedAreas() const { return allowedAreas_; }
  // Narrowing the set does not move the field: Area keeps its value even when the set no longer
  // contains it.
  void SetAllowedAreas(KvPivotAreas::TcxPivotGridFieldAreas v) { setReporting(allowedAreas_, v); }
  KvView::TcxPivotGridFieldArea Area() const { return area_; }
  // Changes the area only. AreaIndex is kept, so a field at index 2 of one area still has index 2
  // in the next.
  void SetArea(KvView::TcxPivotGridFieldArea v) { setReporting(area_, v); }
  int AreaIndex() const { return areaIndex_; }
  void SetAreaIndex(int v) { setReporting(areaIndex_, v); }
  QString DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const QString& v) { setReporting(displayFormat_, v); }
  bool DrillDownVisible() const { return drillDownVisible_; }
  void SetDrillDownVisible(bool v) { setReporting(drillDownVisible_, v); }
  KvView::TcxPivotGridGroupInterval GroupInterval() const { return groupInterval_; }
  void SetGroupInterval(KvView::TcxPivotGridGroupInterval v) { setReporting(groupInterval_, v); }
  int GroupIntervalRange() const { return groupIntervalRange_; }
  // Kept whatever GroupInterval is; changing one leaves the other.
  void SetGroupIntervalRange(int v) { setReporting(groupIntervalRange_, v); }
  bool Moving() const { return moving_; }
  void SetMoving(bool v) { setReporting(moving_, v); }
  bool Sorting() const { return sorting_; }
  void SetSorting(bool v) { setReporting(sorting_, v); }
  KvView::TdxSortOrder SortOrder() const { return sortOrder_; }
  void SetSortOrder(KvView::TdxSortOrder v) { setReporting(sortOrder_, v); }
  KvView::TcxPivotGridSummaryType SummaryType() const { return summaryType_; }
  void SetSummaryType(KvView::TcxPivotGridSummaryType v) { setReporting(summaryType_, v); }
  KvView::TcxPivotGridSummaryVariation SummaryVariation() const { return summaryVariation_; }
  void SetSummaryVariation(KvView::TcxPivotGridSummaryVariation v) { setReporting(summaryVariation_, v); }
  KvView::TcxPivotGridTotalsVisibility TotalsVisibility() const { return totalsVisibility_; }
  void SetTotalsVisibility(KvView::TcxPivotGridTotalsVisibility v) { setReporting(totalsVisibility_, v); }

  // Copies all the members below, so a member added later has to be added there too. Other source
  // types reach only the base Assign.
  void Assign(const QObject* source) override;

 private:
  // All areas are allowed to begin with, matching the set written out in the property's default
  // text.
  KvPivotAreas::TcxPivotGridFieldAreas allowedAreas_ = KvPivotAreas::TcxPivotGridFieldAreas(kvAllPivotAreas);
  // The initializers repeat the KV_PROP_D defaults, for example 10 for GroupIntervalRange; change
  // the two together.
  KvView::TcxPivotGridFieldArea area_ = KvView::faFilter;
  // AreaIndex is declared without a default value; 0 is only what a new field starts with.
  int areaIndex_ = 0;
  QString displayFormat_;
  bool drillDownVisible_ = true;
  KvView::TcxPivotGridGroupInterval groupInterval_ = KvView::giDefault;
  int groupIntervalRange_ = 10;
  bool moving_ = true;
  bool sorting_ = true;
  KvView::TdxSortOrder sortOrder_ = KvView::soNone;
  KvView::TcxPivotGridSummaryType summaryType_ = KvView::stSum;
  KvView::TcxPivotGridSummaryVariation summaryVariation_ = KvView::svNone;
  KvView::TcxPivotGridTotalsVisibility totalsVisibility_ = KvView::tvAutomatic;
};

class TKvPivotViewFields : public TKvCustomViewFields {
  Q_OBJECT
 public:
  // The meta-object and the factory both name TKvPivotViewField; Items and Add depend on that for
  // their unchecked casts.
  explicit TKvPivotViewFields(TKvUIElement* view)
      : TKvCustomViewFields(view, &TKvPivotViewField::staticMetaObject, FieldFactory<TKvPivotViewField>()) {}
  TKvPivotViewField* Items(int index) const { return static_cast<TKvPivotViewField*>(TCollection::Items(index)); }
  TKvPivotViewField* Add() { return static_cast<TKvPivotViewField*>(TCollection::Add()); }
};
