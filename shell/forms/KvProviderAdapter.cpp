// The page forms' view of the program's providers (TKvCustomProvider).
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "framework/ui/pagelinks/KvPageLinkQueryCommands.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "platform/db/dataset/KvDataSet.h"
#include "shell/forms/KvFormProviders.h"

namespace {

// Forwards the page forms' provider interface to one TKvCustomProvider, which it watches through a
// QPointer and does not own. The provider may be destroyed while a form still holds the adapter:
// from then on Object answers nullptr, the name is empty, questions answer false and commands do
// nothing. Keep the p_ test in front of any new call.
class KvProviderAdapter : public IKvFormProvider {
 public:
  explicit KvProviderAdapter(TKvCustomProvider* provider) : p_(provider) {}

  QObject* Object() override { return p_; }
  QString DatasetName() const override { return p_ ? p_->DataSetName() : QString(); }
  bool IsActive() const override { return p_ && p_->IsActive(); }
  void Open() override {
    if (p_) p_->Open();
  }
  void Refresh() override {
    if (p_) p_->Refresh();
  }
  bool HasMaster() const override { return p_ && p_->MasterProvider(); }
  bool IsModified() const override { return p_ && p_->IsModified(); }
  void Cancel() override {
    if (p_) p_->Cancel();
  }
  // Setting a search key (dsSetKey) counts as editing, like dsEdit and dsInsert; other states, and
  // a provider that is gone, do not.
  bool IsEditing() const override {
    if (!p_) return false;
    const TDataSetState s = p_->State();
    return s == dsEdit || s == dsInsert || s == dsSetKey;
  }
  void PostEditors() override {
    if (p_) p_->NotifyBeforePost();
  }
  bool UsesCachedUpdates() const override { return p_ && p_->SchemaDataSet() && p_->SchemaDataSet()->CachedUpdates(); }
  bool UpdatesPending() const override { return p_ && p_->UpdatesPending(); }
  void CancelUpdates() override {
    if (p_) p_->CancelUpdates();
  }
  // Asks for the value of the first key field only: for the fields "A;B" the lookup returns A. A
  // match whose first key field is null therefore answers false, as does an inactive provider.
  bool HoldsRecord(const QString& keyFields, const QVariant& values) override {
    if (!p_ || !p_->IsActive() || !p_->DataSet()) return false;
    const QString first = keyFields.section(QLatin1Char(';'), 0, 0);
    const QVariant found = p_->DataSet()->lookup(keyFields, values, first);
    return found.isValid() && !found.isNull();
  }
  bool Locate(const QString& keyFields, const QVariant& values) override {
    if (!p_) return false;
    // CheckBrowseMode and locate may throw, so EndLocate is called on both paths to keep each
    // BeginLocate paired. The exception still reaches the caller.
    p_->BeginLocate();
    bool found = false;
    try {
      p_->CheckBrowseMode();
      found = p_->DataSet() && p_->DataSet()->locate(keyFields, values);
    } catch (...) {
      p_->EndLocate();
      throw;
    }
    p_->EndLocate();
    return found;
  }
  void BeginUpdate() override {
    if (p_) p_->BeginUpdate();
  }
  void EndUpdate() override {
    if (p_) p_->EndUpdate();
  }
  void Disconnect() override {
    if (p_) p_->Disconnect();
  }
  void Rebuild() override {
    if (p_) p_->Rebuild();
  }

 private:
  QPointer<TKvCustomProvider> p_;
};

}  // namespace

void KvFormProviders::InstallProviderFactory() {
  SetFactory([](const KvFormProviderRequest& r) -> std::unique_ptr<IKvFormProvider> {
    KvPageLinkCommandList commands;
    // Without a source link the list stays empty and nullptr is passed instead of its address.
    if (r.sourceLink) commands = kvQueryPageLinkCommands(r.sourceLink);
    // Raises with the cause; the page form reports it in its own message.
    TKvCustomProvider* provider =
        ProviderFactory()->MakeProvider(r.datasetName, r.queryName, r.formName, r.sourceLink ? &commands : nullptr,
                                        false, r.pageOwned);
    return std::make_unique<KvProviderAdapter>(provider);
  });
}
