/*
 * Enters the page cache, the page kinds and the page forms in the class registry, so that they can
 * be created from a class name.
 */
#include "shell/pages/KvRegisterPageClasses.h"

#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "shell/forms/TKvCustomForm.h"
#include "shell/forms/TKvPrivilegesMainForm.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/pages/TKvUIPage.h"

#include <mutex>

namespace {

// The owner arrives as a QObject but the form takes a QWidget; an owner that is no widget is
// passed as null.
template <class Form>
void registerForm() {
  KvClassRegistry::Register(&Form::staticMetaObject,
                            [](QObject* owner) -> QObject* { return new Form(qobject_cast<QWidget*>(owner)); });
}

}  // namespace

void KvRegisterPageClasses() {
  // Threads that call at the same time wait until the registration is complete.
  static std::once_flag once;
  std::call_once(once, [] {
    KvRegisterUIClasses();
    KvClassRegistry::Register<TKvUIApp>();
    KvClassRegistry::Register<TKvUIPage>();
    KvClassRegistry::Register<TKvUIQuickActivityFloorplan>();
    KvClassRegistry::Register<TKvUIObjectInstanceFloorplan>();
    registerForm<TKvForm>();
    registerForm<TKvPrivilegesMainForm>();
  });
}
