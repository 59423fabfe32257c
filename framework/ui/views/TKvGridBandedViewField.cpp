/*
 * Keeps a banded grid column's band, column and row position. A new band or column index is
 * stored, reported through FieldChanged, and then followed by RecalcColIndexes on the owning
 * collection, if there is one. Hiding the column clears its column index, and a new collection
 * index asks for the recalculation only when the column has a position.
 */
#include "framework/ui/views/TKvGridBandedViewField.h"

TKvGridBandedViewField::TKvGridBandedViewField() = default;

void TKvGridBandedViewField::SetBandIndex(int value) {
  if (value == placement_.bandIndex) return;
  placement_.bandIndex = value;
  if (value == -1) placement_.colIndex = -1;
  FieldChanged();
  if (TKvCustomViewFields* f = Fields()) f->RecalcColIndexes();
}

void TKvGridBandedViewField::SetColIndex(int value) {
  if (value == placement_.colIndex) return;
  placement_.colIndex = value;
  FieldChanged();
  if (TKvCustomViewFields* f = Fields()) f->RecalcColIndexes();
}

void TKvGridBandedViewField::SetRowIndex(int value) { setReporting(placement_.rowIndex, value); }

void TKvGridBandedViewField::SetVisible(bool value) {
  TKvGridViewField::SetVisible(value);
  if (!value) SetColIndex(-1);
}

void TKvGridBandedViewField::SetIndex(int index) {
  TKvGridViewField::SetIndex(index);
  if (placement_.colIndex != -1)
    if (TKvCustomViewFields* f = Fields()) f->RecalcColIndexes();
}

void TKvGridBandedViewField::Assign(const QObject* source) {
  if (auto* src = qobject_cast<const TKvGridBandedViewField*>(source)) {
    // Band first: a band of -1 also resets the column index.
    SetBandIndex(src->BandIndex());
    SetColIndex(src->ColIndex());
    SetRowIndex(src->RowIndex());
  }
  TKvGridViewField::Assign(source);
}
