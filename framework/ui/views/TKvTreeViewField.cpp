/*
 * Keeps a tree-list column's position in step with its band, its visibility and its place in the
 * collection. Band and column changes are stored first, then reported, then followed by
 * RecalcColIndexes when the column has a collection. SetVisible(true) does not set again the
 * position that hiding cleared.
 */
#include "framework/ui/views/TKvTreeViewField.h"

TKvTreeViewField::TKvTreeViewField() = default;

void TKvTreeViewField::SetBandIndex(int value) {
  if (value == placement_.bandIndex) return;
  placement_.bandIndex = value;
  if (value == -1) placement_.colIndex = -1;
  FieldChanged();
  if (TKvCustomViewFields* f = Fields()) f->RecalcColIndexes();
}

void TKvTreeViewField::SetColIndex(int value) {
  if (value == placement_.colIndex) return;
  placement_.colIndex = value;
  FieldChanged();
  if (TKvCustomViewFields* f = Fields()) f->RecalcColIndexes();
}

void TKvTreeViewField::SetVisible(bool value) {
  TKvCustomViewField::SetVisible(value);
  if (!value) SetColIndex(-1);
}

void TKvTreeViewField::SetIndex(int index) {
  TKvCustomViewField::SetIndex(index);
  // Without a position there is nothing to recalculate.
  if (placement_.colIndex != -1)
    if (TKvCustomViewFields* f = Fields()) f->RecalcColIndexes();
}

void TKvTreeViewField::Assign(const QObject* source) {
  if (auto* src = qobject_cast<const TKvTreeViewField*>(source)) {
    TCollection* c = Collection();
    if (c) c->BeginUpdate();
    // Band before column, because a band of -1 resets the column index.
    SetBandIndex(src->BandIndex());
    SetColIndex(src->ColIndex());
    SetRowIndex(src->RowIndex());
    SetCustomizing(src->Customizing());
    SetFiltering(src->Filtering());
    SetFocusing(src->Focusing());
    SetIncSearch(src->IncSearch());
    SetMoving(src->Moving());
    SetSorting(src->Sorting());
    SetSortOrder(src->SortOrder());
    if (c) c->EndUpdate();
  }
  TKvCustomViewField::Assign(source);
}
