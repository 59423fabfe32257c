/*
 * Puts each owner object under a fixed name into an engine that is about to compile. The owners
 * are held through QPointers, so one that was destroyed is registered as null at the next compile.
 * The page provider also adds SetVisible, which reaches the form through a posted event instead of
 * a direct call.
 */
#include "scripting/TKvScriptingProviders.h"

#include "framework/core/variables/TKvVariable.h"
#include "platform/os/KvPostedEvent.h"
#include "platform/os/KvWindowMessages.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/KvScriptContextObjects.h"

#include <QtCore/QCoreApplication>

namespace {
const QString kSetVisible =
    QStringLiteral("procedure SetVisible(const AElementName : string; const AValue : Boolean)");
}

void TKvPageScriptingProvider::SetPage(QObject* page) {
  page_ = page;
  // A null page leaves Enabled as it was.
  if (page) SetEnabled(KvScriptIsPresent(page->property("Script").toString()));
}

void TKvPageScriptingProvider::RegisterContext(KvScriptEngine& engine) const {
  KvScriptContextObjects::registerObject(engine, QStringLiteral("PAGE"), QStringLiteral("TKvUIPage"), page_.data());
  KvScriptContextObjects::registerObject(engine, QStringLiteral("FORM"), QStringLiteral("TKvCustomForm"),
                                         form_->data());
  KvScriptContextObjects::registerOn(engine);
  // Posts the request to the form and returns at once; the form shows or
  // hides the element when the event loop delivers it. The form is looked
  // up at the call, so a form set after compiling receives it.
  std::shared_ptr<QPointer<QObject>> form = form_;
  // The handler captures the shared holder and not the provider, so it stays valid after the
  // provider is gone.
  engine.addFunction(
      kSetVisible,
      [form](QObject* instance, const KvScriptClass*, const QString& name, KvScriptCallArgs& args) -> QVariant {
        if (instance || name != QLatin1String("SETVISIBLE")) return 0;
        QObject* target = form->data();
        if (!target) return 0;
        // The flag travels in the event's last argument and the element name in the payload.
        // postEvent takes ownership, so the event must come from the heap.
        auto* event = new KvPostedEvent(WM_KV_SET_ELEMENT_VISIBLE, 0, args.value(1).toBool() ? 1 : 0);
        event->setPayload(args.value(0).toString());
        QCoreApplication::postEvent(target, event);
        return 0;
      },
      QStringLiteral("Strona"), QStringLiteral("Zmienia widoczność elementów strony"));
}

void TKvDatasetScriptingProvider::RegisterContext(KvScriptEngine& engine) const {
  KvScriptContextObjects::registerObject(engine, QStringLiteral("DS"), QStringLiteral("TDataSet"), dataset_.data());
}

TKvVariableScriptingProvider::TKvVariableScriptingProvider(TKvVariable* variable) : variable_(variable) {
  // For a null variable Enabled keeps its initial value, true.
  if (variable) SetEnabled(KvScriptIsPresent(variable->Script()));
}

// The downcast holds because the constructor, the one place that sets variable_, takes a
// TKvVariable.
TKvVariable* TKvVariableScriptingProvider::Variable() const { return static_cast<TKvVariable*>(variable_.data()); }

void TKvVariableScriptingProvider::RegisterContext(KvScriptEngine& engine) const {
  KvScriptContextObjects::registerObject(engine, QStringLiteral("VARIABLE"), QStringLiteral("TKvVariable"),
                                         variable_.data());
}
