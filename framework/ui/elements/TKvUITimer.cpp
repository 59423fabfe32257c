/*
 * Runs a page script routine from a QTimer. Compose creates the timer and connects its timeout to
 * Tick, which finds the form's scripting provider and calls the handler by name. running_ marks a
 * handler in progress, and an overlapping tick is only counted in skipped_.
 */
#include "framework/ui/elements/TKvUITimer.h"

#include "framework/core/KvExceptions.h"
#include "framework/ui/actions/KvActionUpdatePump.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "framework/ui/gui/KvEventBoundary.h"
#include "platform/base/KvUiService.h"

#include <QtCore/QTimer>

void TKvUITimer::SetInterval(int v) {
  if (v == interval_) return;
  // Refused before the field is touched, so the old interval stays; 0 is accepted.
  if (v < 0) throw EKvException(QStringLiteral("Błędna wartość [%1]").arg(v));
  interval_ = v;
  Changed(ectLight);
}

QTimer* TKvUITimer::Timer() const { return qobject_cast<QTimer*>(WrappedObject()); }

QObject* TKvUITimer::Compose(QObject* owner) {
  auto* timer = new QTimer(owner);
  SetWrappedObject(timer);
  timer->setInterval(interval_);
  QObject::connect(timer, &QTimer::timeout, this, [this] {
    KvEventBoundary::Run([this] { Tick(); });
    // What the routine changed shows in the page's actions.
    KvActionUpdatePump::Request();
  });
  if (Enabled()) timer->start();
  return timer;
}

bool TKvUITimer::Tick() {
  if (running_) {
    ++skipped_;
    return false;
  }
  QTimer* timer = Timer();
  TKvUIElement* root = FindRootElement(this);
  QObject* composed = root ? root->WrappedObject() : nullptr;
  QObject* form = KvUiScripting::FormOf(composed ? composed : static_cast<QObject*>(timer));
  if (!form && timer) form = KvUiScripting::FormOf(timer);
  IKvScriptingProvider* provider = KvUiScripting::ProviderOf(form);
  // Without a provider there is nothing to call, yet the tick counts as done, not skipped.
  if (!provider) return true;
  running_ = true;
  try {
    provider->CallFunction(Name() + QStringLiteral("_OnTimer"), QVariantList{QVariant::fromValue<QObject*>(timer)});
  } catch (...) {
    // Cleared on failure too; left set, it would make every later tick be skipped.
    running_ = false;
    throw;
  }
  running_ = false;
  return true;
}

void TKvUITimer::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvUITimer*>(source)) SetInterval(s->Interval());
  TKvUIElement::Assign(source);
}
