/*
 * Registers the test editor so it can be created by class name.
 */
#include "PageElementsSupport.h"

#include "platform/base/meta/KvClassRegistry.h"

void KvRegisterElementsTestClasses() {
  KvRegisterTestUIClasses();
  KvClassRegistry::Register<TKvTestEdit>();
}
