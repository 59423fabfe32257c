/*
 * Connects an action to a provider and asks for an action update whenever the provider's data
 * changes. SetProvider finds the operations interface through KvActionProviderFor and, for a
 * TKvCustomProvider with a data source, builds a data link whose events go to the update pump.
 * Ops() then hands the operations to the derived action types.
 */
#include "framework/ui/actions/TKvProviderAction.h"

#include "framework/ui/actions/KvActionUpdatePump.h"
#include "framework/ui/actions/KvProviderActionAdapter.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "platform/db/dataset/KvDataSource.h"

#include <QtWidgets/QWidget>

namespace {
// The reference leads to one static slot, so the setter and the lookup share the same factory.
KvActionProviderAdapterFactory& adapterFactory() {
  static KvActionProviderAdapterFactory factory = nullptr;
  return factory;
}
}  // namespace

KvActionProviderAdapterFactory KvSetActionProviderAdapter(KvActionProviderAdapterFactory factory) {
  KvActionProviderAdapterFactory previous = adapterFactory();
  adapterFactory() = factory;
  return previous;
}

// A provider that implements the interface itself comes first, then the installed factory, then
// the built-in adapter. The holder owns only an adapter made here; when the provider answers for
// itself, the holder stays empty.
IKvActionProvider* KvActionProviderFor(QObject* provider, std::unique_ptr<IKvActionProvider>& holder) {
  holder.reset();
  if (!provider) return nullptr;
  if (auto* own = dynamic_cast<IKvActionProvider*>(provider)) return own;
  if (adapterFactory()) holder = adapterFactory()(provider);
  if (!holder)
    if (auto* p = qobject_cast<TKvCustomProvider*>(provider)) holder = std::make_unique<KvProviderActionAdapter>(p);
  return holder.get();
}

TKvProviderAction::TKvProviderAction(QObject* owner, TKvCustomPageLink* pageLink) : TKvAction(owner, pageLink) {
  // A provider action works without an execute handler.
  SetDisableIfNoHandler(false);
}

TKvProviderAction::~TKvProviderAction() = default;  // the data link leaves its data source

void TKvProviderAction::SetProvider(QObject* provider) {
  provider_ = provider;
  KvActionProviderFor(provider, adapter_);
  dataLink_.reset();
  if (auto* p = qobject_cast<TKvCustomProvider*>(provider); p && p->DataSource()) {
    dataLink_ = std::make_unique<KvFunctionDataLink>();
    const auto request = [] { KvActionUpdatePump::Request(); };
    dataLink_->OnActiveChanged = request;
    dataLink_->OnEditingChanged = request;
    dataLink_->OnDataSetChanged = request;
    dataLink_->OnLayoutChanged = request;
    dataLink_->OnUpdateData = request;
    dataLink_->OnDataSetScrolled = [](int) { KvActionUpdatePump::Request(); };
    dataLink_->OnRecordChanged = [](KvField*) { KvActionUpdatePump::Request(); };
    // The source is attached last, so events raised while attaching already find their handlers.
    dataLink_->setDataSource(p->DataSource());
  }
  KvActionUpdatePump::Request();
}

IKvActionProvider* TKvProviderAction::Ops() {
  // The guarded pointer turns null when the provider is destroyed; its adapter is dropped here and
  // not handed out.
  if (!provider_) {
    adapter_.reset();
    return nullptr;
  }
  if (auto* own = dynamic_cast<IKvActionProvider*>(provider_.data())) return own;
  return adapter_.get();
}

void TKvProviderAction::CloseListForm() {
  if (QWidget* form = ListForm()) form->close();
}
