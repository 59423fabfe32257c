/*
 * Defines the view accessors where TKvUICustomView is a complete type, which the QPointer
 * conversions need and the header's forward declaration can't give.
 */
#include "framework/ui/views/region/TKvIdentificationRegionView.h"

#include "framework/ui/views/TKvUICustomView.h"

TKvIdentificationRegionView::TKvIdentificationRegionView() = default;
TKvIdentificationRegionView::~TKvIdentificationRegionView() = default;

TKvUICustomView* TKvIdentificationRegionView::GetView() { return view_.data(); }

void TKvIdentificationRegionView::SetView(TKvUICustomView* view) { view_ = view; }
