/*
 * Decides whether a script counts as present, finds an owner's provider, and keeps two independent
 * factory slots, one for datasets and one for variables. Each setter swaps its slot through
 * exchange and returns the old factory, so the caller can put it back later.
 */
#include "framework/core/IKvScriptingProvider.h"

#include "framework/core/KvIntf.h"

#include <QtCore/QObject>

namespace {
// Built on the first call, so it is ready even for a caller that runs during static
// initialisation.
KvScriptingProviderFactory& datasetSlot() {
  static KvScriptingProviderFactory f;
  return f;
}
KvScriptingProviderFactory& variableSlot() {
  static KvScriptingProviderFactory f;
  return f;
}
KvScriptingProviderFactory exchange(KvScriptingProviderFactory& slot, KvScriptingProviderFactory factory) {
  auto previous = std::move(slot);
  slot = std::move(factory);
  return previous;
}
}  // namespace

bool KvScriptIsPresent(const QString& script) {
  // The match is exact: the same template with bare LF line ends goes on to the loop, where its
  // letters make it present.
  if (script == QStringLiteral("begin\r\n\r\nend.")) return false;
  // Blank: nothing but spaces and control characters.
  for (QChar c : script)
    if (c.unicode() > 0x20) return true;
  return false;
}

IKvScriptingProvider* KvScriptingProviderOf(QObject* owner) {
  // The cast gives null for a null owner too.
  auto* scripted = qobject_cast<IKvScriptedObject*>(owner);
  return scripted ? scripted->GetScriptingProvider() : nullptr;
}

KvScriptingProviderFactory KvSetDatasetScriptingProviderFactory(KvScriptingProviderFactory factory) {
  return exchange(datasetSlot(), std::move(factory));
}
const KvScriptingProviderFactory& KvDatasetScriptingProviderFactory() { return datasetSlot(); }
KvScriptingProviderFactory KvSetVariableScriptingProviderFactory(KvScriptingProviderFactory factory) {
  return exchange(variableSlot(), std::move(factory));
}
const KvScriptingProviderFactory& KvVariableScriptingProviderFactory() { return variableSlot(); }
