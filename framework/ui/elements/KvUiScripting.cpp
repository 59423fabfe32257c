/*
 * Climbs the QObject parents to the form around an element, then asks that form for its scripting
 * provider; no state is kept between calls.
 */
#include "framework/ui/elements/KvUiScripting.h"

#include "framework/core/KvIntf.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutItem.h"

namespace KvUiScripting {

QObject* FormOf(const QObject* object) {
  for (QObject* o = const_cast<QObject*>(object); o; o = o->parent()) {
    if (dynamic_cast<IKvPage*>(o) || dynamic_cast<IKvScriptedObject*>(o)) return o;
    // A layout item reaches its form through the layout control that holds it.
    if (auto* item = qobject_cast<KvLayoutItem*>(o))
      if (KvLayoutControl* control = item->control()) return FormOf(control);
  }
  return nullptr;
}

// A null form is fine: the cast yields null and so does the result, so FormOf can be passed
// straight in.
IKvScriptingProvider* ProviderOf(QObject* form) {
  auto* scripted = dynamic_cast<IKvScriptedObject*>(form);
  if (!scripted || !scripted->IsScriptingProviderExists()) return nullptr;
  return scripted->GetScriptingProvider();
}

}  // namespace KvUiScripting
