/*
 * Registers the framework's UI classes and then two containers made for the tests.
 */
#include "UiTestSupport.h"

#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "platform/base/meta/KvClassRegistry.h"

void KvRegisterTestUIClasses() {
  KvRegisterUIClasses();
  KvClassRegistry::Register<TKvUITestPage>();
  KvClassRegistry::Register<TKvUITestBareContainer>();
}
