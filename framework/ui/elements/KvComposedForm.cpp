/*
 * Climbs the parent chain until an object yields a form. A layout item with a control ends the
 * climb: that control's form is the answer, even when null.
 */
#include "framework/ui/elements/KvComposedForm.h"

#include "framework/ui/elements/KvUiScripting.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutItem.h"

QObject* KvFormOfComposed(QObject* object) {
  for (QObject* o = object; o; o = o->parent()) {
    if (QObject* form = KvUiScripting::FormOf(o)) return form;
    if (auto* item = qobject_cast<KvLayoutItem*>(o))
      if (KvLayoutControl* control = item->control()) return KvUiScripting::FormOf(control);
  }
  return nullptr;
}
