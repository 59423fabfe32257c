/*
 * Keeps the bands of a banded view and tells the view when one of them changes. A band reaches its
 * view through its collection, and a setter reports a light change only when the value differs,
 * while changes that come through the collection itself are reported as medium. A position set
 * while designing is clamped and takes the view's fields along; at other times it is just stored.
 */
#include "framework/ui/views/TKvBands.h"

#include "framework/core/KvIntf.h"
#include "framework/ui/views/KvViewDesign.h"
#include "framework/ui/views/TKvUICustomView.h"

TKvBand::TKvBand() = default;

TKvBands* TKvBand::Bands() const { return qobject_cast<TKvBands*>(Collection()); }

void TKvBand::viewChanged() {
  if (TKvBands* b = Bands())
    if (TKvUIElement* view = b->View()) view->Changed(ectLight);
}

void TKvBand::SetCaption(const QString& value) {
  if (value == caption_) return;
  caption_ = value;
  viewChanged();
}

void TKvBand::SetBandIndex(int value) {
  if (value == bandIndex_) return;
  bandIndex_ = value;
  viewChanged();
}

void TKvBand::SetFixedKind(KvView::TcxGridColumnFixedKind value) {
  if (value == fixedKind_) return;
  fixedKind_ = value;
  viewChanged();
}

void TKvBand::SetWidth(int value) {
  if (value == width_) return;
  width_ = value;
  viewChanged();
}

void TKvBand::SetColIndex(int value) {
  TKvBands* bands = Bands();
  TKvUIElement* viewElement = bands ? bands->View() : nullptr;
  // Bands read one by one from a stored page must keep their positions.
  if (!KvViewDesign::DesigningNotLoading(viewElement)) {
    colIndex_ = value;
    return;
  }
  // The upper limit is applied first and the lower one last, so the result is never negative: with
  // three bands 7 becomes 2 and -4 becomes 0.
  const int last = bands ? bands->Count() - 1 : 0;
  if (value > last) value = last;
  if (value < 0) value = 0;
  if (value == colIndex_) return;
  // The old position is kept because the loop below finds the band's fields by it.
  const int previous = colIndex_;
  colIndex_ = value;
  if (auto* view = qobject_cast<TKvUICustomView*>(viewElement)) {
    TKvCustomViewFields* fields = view->Fields();
    for (int i = 0; fields && i < fields->Count(); ++i) {
      auto* banded = qobject_cast<IKvBandedField*>(fields->Items(i));
      if (banded && banded->GetBandIndex() == previous) banded->SetBandIndex(value);
    }
  }
  viewChanged();
}

void TKvBand::Assign(const QObject* source) {
  auto* src = qobject_cast<const TKvBand*>(source);
  if (!src) {
    TKvCollectionItem::Assign(source);
    return;
  }
  SetCaption(src->Caption());
  SetColIndex(src->ColIndex());
  SetBandIndex(src->BandIndex());
  SetFixedKind(src->FixedKind());
  SetWidth(src->Width());
}

TKvBands::TKvBands(TKvUIElement* view)
    : TKvCollection(view, &TKvBand::staticMetaObject, FactoryOf<TKvBand>()), view_(view) {}

TKvUIElement* TKvBands::View() const { return view_.data(); }

TKvBand* TKvBands::Add() {
  auto* band = static_cast<TKvBand*>(TCollection::Add());
  // The new band still holds -1, and SetColIndex would treat that as its old position and move the
  // fields whose band index is -1. Storing directly avoids this; a third band gets 2.
  if (KvViewDesign::DesigningNotLoading(view_)) band->StoreColIndex(Count() - 1);
  if (view_) view_->Changed(ectLight);
  return band;
}

void TKvBands::Update(TCollectionItem* item) {
  TKvCollection::Update(item);
  if (view_) view_->Changed(ectMedium);
}
