/*
 * Makes an action only after the form has proved to be a page, since the page's action list is to
 * own it, then lays the settings over what the type gave.
 */
#include "framework/ui/elements/KvPageAction.h"

#include "framework/core/KvIntf.h"
#include "framework/ui/actions/TKvAction.h"
#include "framework/ui/actions/TKvActionList.h"
#include "platform/base/KvShortCut.h"

#include <QtWidgets/QWidget>

namespace KvPageAction {

TKvAction* Create(QObject* form, const std::function<TKvAction*()>& make, const KvPageActionSettings& settings) {
  auto* page = dynamic_cast<IKvPage*>(form);
  if (!page) return nullptr;
  TKvAction* action = make();
  if (!action) return nullptr;
  TKvActionList::Join(page->GetPageActionList(), action, qobject_cast<QWidget*>(form));
  if (!settings.caption.isEmpty()) action->SetCaption(settings.caption);
  if (!settings.hint.isEmpty()) action->SetHint(settings.hint);
  action->SetEnabled(settings.enabled);
  action->setVisible(settings.visible);
  // Unlike an empty caption, the default -1 is written too and replaces the type's own image
  // index.
  action->SetImageIndex(settings.imageIndex);
  // Tests presence, not value: a given 0 is still set.
  if (settings.shortCut) action->setShortcut(kvShortCutToKeySequence(TShortCut(*settings.shortCut)));
  return action;
}

}  // namespace KvPageAction
