/*
 * Ties a layout group to its view: SetView moves the weak pointer, the item data and the destroyed
 * handler together, and GetProvider asks that view afresh on each call.
 */
#include "framework/ui/views/edit/TKvEditViewLayoutGroup.h"

#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/views/TKvUICustomView.h"

TKvEditViewLayoutGroup::TKvEditViewLayoutGroup() = default;

TKvEditViewLayoutGroup::~TKvEditViewLayoutGroup() { QObject::disconnect(viewGone_); }

TKvUICustomView* TKvEditViewLayoutGroup::GetView() { return qobject_cast<TKvUICustomView*>(view_.data()); }

void TKvEditViewLayoutGroup::SetView(TKvUICustomView* view) {
  if (view_.data() == view) return;
  // Otherwise the old view's later destruction would clear the link to the new one.
  QObject::disconnect(viewGone_);
  view_ = view;
  setData(view ? QVariant::fromValue<QObject*>(view) : QVariant());
  if (view)
    viewGone_ = connect(view, &QObject::destroyed, this, [this] {
      view_.clear();
      setData(QVariant());
    });
}

QObject* TKvEditViewLayoutGroup::GetProvider() {
  TKvUICustomView* view = GetView();
  return view ? static_cast<QObject*>(view->CurrentProvider()) : nullptr;
}
