/*
 * Opens or closes the data sets of views in a layout group to match whether their items can be
 * seen. Install chains the rule onto the tab-change hook, Apply walks the group and its nested
 * groups, and applyToItem makes the decision for one control.
 */
#include "framework/ui/views/KvHiddenTabRule.h"

#include "framework/core/KvIntf.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/elements/TKvUICustomLayoutGroup.h"
#include "framework/ui/views/TKvUICustomView.h"
#include "platform/base/KvUiService.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <mutex>

namespace {

void applyToItem(KvLayoutItem* item) {
  auto* controlItem = qobject_cast<KvLayoutControlItem*>(item);
  if (!controlItem) return;
  QWidget* control = controlItem->hostedWidget();
  auto* viewControl = qobject_cast<IKvView*>(control);
  auto* getter = qobject_cast<IKvProviderGetter*>(control);
  if (!viewControl || !getter) return;
  TKvUICustomView* view = viewControl->GetView();
  // A view not linked yet is left so: asking its control would link it.
  if (!view || !view->DisconnectInvisible() || !view->CurrentProvider()) return;
  auto* provider = qobject_cast<TKvCustomProvider*>(getter->GetProvider());
  // With a second observer, closing the data set would empty another view that may still be on
  // screen.
  if (!provider || provider->IsDestroying() || provider->ObserversCount() != 1) return;
  if (TKvDataSet* def = provider->SchemaDataSet(); def && def->UseSchemaAdapter()) return;
  KvDataSet* ds = provider->DataSet();
  if (!ds) return;
  const TDataSetState state = ds->state();
  // Closing now would interrupt an edit, an insert or a key search, so the data set stays open
  // even though hidden.
  if (state == dsEdit || state == dsInsert || state == dsSetKey || ds->modified()) return;
  const bool visible = item->isActuallyVisible();
  // Active and hidden leads to closing, inactive and visible to opening; equal values need no
  // call, so repeated tab changes do not reopen anything.
  if (ds->active() == visible) return;
  // A failing open is shown; the tab change itself stands.
  std::exception_ptr error;
  // Catching here also lets visit go on to the remaining items after one data set fails.
  try {
    ds->setActive(visible);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) KvUiService::instance().showError(kvErrorMessage(error));
}

void visit(KvLayoutGroup& group) {
  for (KvLayoutItem* item : group.items()) {
    if (item->isGroup()) visit(*static_cast<KvLayoutGroup*>(item));
    else applyToItem(item);
  }
}

}  // namespace

namespace KvHiddenTabRule {

void Apply(KvLayoutGroup& group) { visit(group); }

void Install() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The new hook must exist before SetTabChangedHook can return the old one, so the lambda
    // captures a shared holder that is filled afterwards.
    auto previous = std::make_shared<TKvUICustomLayoutGroup::TabChangedHook>();
    *previous = TKvUICustomLayoutGroup::SetTabChangedHook([previous](KvLayoutGroup& group) {
      if (*previous) (*previous)(group);
      Apply(group);
    });
  });
}

}  // namespace KvHiddenTabRule
