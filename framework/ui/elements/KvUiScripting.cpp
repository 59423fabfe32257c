#include "framework/ui/elements/KvUiScripting.h"

#include "framework/core/KvIntf.h"

namespace KvUiScripting {

QObject* FormOf(const QObject* object) {
  for (QObject* o = const_cast<QObject*>(object); o; o = o->parent()) {
    if (dynamic_cast<IKvPage*>(o) || dynamic_cast<IKvScriptedObject*>(o)) return o;
  }
  return nullptr;
}

IKvScriptingProvider* ProviderOf(QObject* form) {
  auto* scripted = dynamic_cast<IKvScriptedObject*>(form);
  if (!scripted || !scripted->IsScriptingProviderExists()) return nullptr;
  return scripted->GetScriptingProvider();
}

}  // namespace KvUiScripting
