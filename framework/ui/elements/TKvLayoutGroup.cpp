/*
 * Ties a live layout group to the page script. The constructor installs a visibility hook; when it
 * runs, the group finds its form through the layout control, calls the form's routine and takes
 * back the answer. The customization options hold no values and pass each call on to the group.
 */
#include "framework/ui/elements/TKvLayoutGroup.h"

#include "framework/ui/elements/KvUiScripting.h"
#include "framework/ui/elements/TKvUICustomLayoutGroup.h"
#include "framework/ui/gui/KvEventBoundary.h"
#include "platform/widgets/layout/KvLayoutControl.h"

TKvLayoutGroupCustomizationOptions::TKvLayoutGroupCustomizationOptions(TKvLayoutGroup* group)
    : TPersistent(group), group_(group) {}

bool TKvLayoutGroupCustomizationOptions::CanDragDrop() const { return group_->canDragDrop(); }
void TKvLayoutGroupCustomizationOptions::SetCanDragDrop(bool v) { group_->setCanDragDrop(v); }
bool TKvLayoutGroupCustomizationOptions::ItemVisibility() const { return group_->itemVisibility(); }
void TKvLayoutGroupCustomizationOptions::SetItemVisibility(bool v) { group_->setItemVisibility(v); }

TKvLayoutGroup::TKvLayoutGroup() : customizeOptions_(new TKvLayoutGroupCustomizationOptions(this)) {
  setVisibilityHook([this](KvLayoutItem&, bool& visible, bool& handled) { onVisibility(visible, handled); });
}

TKvLayoutGroup::~TKvLayoutGroup() = default;

TKvUICustomLayoutGroup* TKvLayoutGroup::LayoutGroup() const {
  return qobject_cast<TKvUICustomLayoutGroup*>(layoutGroup_.data());
}

void TKvLayoutGroup::SetLayoutGroup(TKvUICustomLayoutGroup* element) { layoutGroup_ = element; }

void TKvLayoutGroup::onVisibility(bool& visible, bool& handled) {
  // Stored before the script is asked, so GroupVisible gives the request even when the routine
  // changes it.
  groupVisible_ = visible;
  QObject* form = KvUiScripting::FormOf(control());
  IKvScriptingProvider* provider = KvUiScripting::ProviderOf(form);
  // A group without a control, form or provider keeps the caller's values.
  if (!provider) return;
  QVariant params = QVariantList{QVariant::fromValue<QObject*>(this), name(), visible, false};
  // A routine that aborts or fails keeps the group as it is.
  if (!KvEventBoundary::Run(
          [&] { provider->CallFunction1(QStringLiteral("%1_OnGetItemVisible").arg(form->objectName()), params); })) {
    handled = true;
    return;
  }
  const QVariantList args = params.toList();
  // The routine answers by changing params: [group, name, false, true] hides the group and marks
  // the change handled. A shorter list, or a value that is no list, changes nothing.
  if (args.size() > 3) {
    visible = args[2].toBool();
    handled = args[3].toBool();
  }
}
