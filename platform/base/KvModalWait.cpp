#include "platform/base/KvModalWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>

namespace {

KvModalWaitHook& hook() {
  static KvModalWaitHook h;
  return h;
}

}  // namespace

void kvModalWait(const std::function<bool()>& done, QWidget* from) {
  if (hook()) {
    hook()(done, from);
    return;
  }
  // A quitting application ends the wait too: the caller then sees no result.
  while (!done() && !QCoreApplication::closingDown())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

KvModalWaitHook kvSetModalWaitHook(KvModalWaitHook h) {
  KvModalWaitHook old = std::move(hook());
  hook() = std::move(h);
  return old;
}
