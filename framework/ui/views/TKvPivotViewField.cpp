/*
 * Copies one pivot field's settings to another through the setters, grouped in one update of the
 * target's collection when it has one; the base Assign then runs for a source of any type.
 */
#include "framework/ui/views/TKvPivotViewField.h"

void TKvPivotViewField::Assign(const QObject* source) {
  if (auto* src = qobject_cast<const TKvPivotViewField*>(source)) {
    TCollection* c = Collection();
    if (c) c->BeginUpdate();
    SetAllowedAreas(src->AllowedAreas());
    SetArea(src->Area());
    SetAreaIndex(src->AreaIndex());
    SetDisplayFormat(src->DisplayFormat());
    SetDrillDownVisible(src->DrillDownVisible());
    SetGroupInterval(src->GroupInterval());
    SetGroupIntervalRange(src->GroupIntervalRange());
    SetMoving(src->Moving());
    SetSorting(src->Sorting());
    SetSortOrder(src->SortOrder());
    SetSummaryType(src->SummaryType());
    SetSummaryVariation(src->SummaryVariation());
    SetTotalsVisibility(src->TotalsVisibility());
    if (c) c->EndUpdate();
  }
  TKvCustomViewField::Assign(source);
}
