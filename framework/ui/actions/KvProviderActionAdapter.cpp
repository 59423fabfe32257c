/*
 * Answers the data actions' questions and carries out their commands by passing them to one
 * TKvCustomProvider, which it watches but does not own. Calls go through p(), which throws once
 * the provider is gone; IsActive and GetState answer without it, so a rule can ask them even then.
 * Some answers come from the provider itself, others from its live data set or its schema data
 * set. Master() wraps the master provider in a second adapter, so a detail's action can question
 * its master through the same interface.
 */
#include "framework/ui/actions/KvProviderActionAdapter.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "platform/db/dataset/KvDataSet.h"

KvProviderActionAdapter::KvProviderActionAdapter(TKvCustomProvider* provider) : provider_(provider) {}
KvProviderActionAdapter::~KvProviderActionAdapter() = default;

// The guard in front of the forwarded calls. provider_ turns null when the provider object is
// destroyed, and the EKvException thrown then is one that TKvAction::Execute lets out instead of
// showing.
TKvCustomProvider* KvProviderActionAdapter::p() const {
  if (!provider_) throw EKvException(QStringLiteral("Brak providera akcji"));
  return provider_.data();
}

// A QPointer is cleared only in the QObject destructor, so while the derived parts are being torn
// down it is still set; IsDestroying covers that stretch.
bool KvProviderActionAdapter::IsActive() { return provider_ && !provider_->IsDestroying() && provider_->IsActive(); }
bool KvProviderActionAdapter::IsEmpty() { return p()->IsEmpty(); }

// A lost provider reads as Inactive rather than throwing, which insertRule needs because it asks
// the state before IsActive. States without a counterpart here become Other.
IKvActionProvider::State KvProviderActionAdapter::GetState() {
  if (!provider_) return State::Inactive;
  switch (provider_->State()) {
    case dsInactive: return State::Inactive;
    case dsBrowse: return State::Browse;
    case dsEdit: return State::Edit;
    case dsInsert: return State::Insert;
    case dsSetKey: return State::SetKey;
    default: return State::Other;
  }
}

bool KvProviderActionAdapter::Bof() { return p()->Bof(); }
bool KvProviderActionAdapter::Eof() { return p()->Eof(); }
bool KvProviderActionAdapter::CanModify() { return p()->CanModify(); }
bool KvProviderActionAdapter::CanInsert() { return p()->CanInsert(); }
bool KvProviderActionAdapter::CanUpdate() { return p()->CanUpdate(); }
bool KvProviderActionAdapter::CanDelete() { return p()->CanDelete(); }

bool KvProviderActionAdapter::DataSetModified() {
  KvDataSet* ds = p()->DataSet();
  return ds && ds->modified();
}

bool KvProviderActionAdapter::DataSetCanRefresh() {
  KvDataSet* ds = p()->DataSet();
  return ds && ds->canRefresh();
}

bool KvProviderActionAdapter::IsModified() { return p()->IsModified(); }
// CachedUpdates comes first, so without caching the answer is false whatever the provider reports.
bool KvProviderActionAdapter::UpdatesPending() { return CachedUpdates() && p()->UpdatesPending(); }
bool KvProviderActionAdapter::DetailDatasetsInEditModes() { return p()->DetailDatasetsInEditModes(); }
bool KvProviderActionAdapter::DetailDatasetsModified() { return p()->DetailDatasetsModified(); }
bool KvProviderActionAdapter::DetailDatasetsUpdatesPending() { return p()->DetailDatasetsUpdatesPending(); }

// The setting is read from the schema data set, not the live one; with no schema it counts as off.
bool KvProviderActionAdapter::CachedUpdates() {
  TKvDataSet* def = p()->SchemaDataSet();
  return def && def->CachedUpdates();
}

QString KvProviderActionAdapter::DefinitionName() {
  TKvDataSet* def = p()->SchemaDataSet();
  return def ? def->Name() : p()->DataSetName();
}

// The wrapper is kept between calls and replaced when the master is another provider or the
// wrapped one was destroyed. The caller gets a borrowed pointer that such a replacement
// invalidates, so it should not be stored.
IKvActionProvider* KvProviderActionAdapter::Master() {
  TKvCustomProvider* m = p()->MasterProvider();
  if (!m) return nullptr;
  if (!master_ || master_->provider_ != m) master_ = std::make_unique<KvProviderActionAdapter>(m);
  return master_.get();
}

void KvProviderActionAdapter::Insert() { p()->Insert(); }
void KvProviderActionAdapter::Append() { p()->Append(); }
void KvProviderActionAdapter::Edit() { p()->Edit(); }
void KvProviderActionAdapter::Delete() { p()->Delete(); }
void KvProviderActionAdapter::Post() { p()->Post(); }
void KvProviderActionAdapter::Cancel() { p()->Cancel(); }
void KvProviderActionAdapter::ApplyUpdates() { p()->ApplyUpdates(); }
void KvProviderActionAdapter::CancelUpdates() { p()->CancelUpdates(); }
void KvProviderActionAdapter::First() { p()->First(); }
void KvProviderActionAdapter::Prior() { p()->Prior(); }
void KvProviderActionAdapter::Next() { p()->Next(); }
void KvProviderActionAdapter::Last() { p()->Last(); }
void KvProviderActionAdapter::Refresh() { p()->Refresh(); }
void KvProviderActionAdapter::RefreshRecord() { p()->RefreshRecord(); }
void KvProviderActionAdapter::DuplicateRow() { p()->DuplicateRow(); }
bool KvProviderActionAdapter::UndoLastChange(bool followChange) { return p()->UndoLastChange(followChange); }
void KvProviderActionAdapter::Rebuild() { p()->Rebuild(); }
