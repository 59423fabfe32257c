/*
 * Holds a form's provider adapters in the order they were added and runs the form's requests over
 * that list. Get looks a dataset up first and asks the installed factory for an adapter when there
 * is none; Add then takes ownership and enters the adapter in a registry. The factory, the action
 * binder and the registry are shared by all instances, which lets the static IsEditing answer for
 * a provider object alone. The closing and refresh methods work on the adapters already added and
 * make none.
 */
#include "shell/forms/KvFormProviders.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "framework/ui/actions/IKvProviderAction.h"
#include "framework/ui/actions/TKvAction.h"
#include "framework/ui/actions/TKvActionList.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "framework/ui/views/filter/TKvUIFilterView.h"
#include "platform/base/KvUiService.h"
#include "shell/forms/TKvCustomForm.h"
#include "shell/pages/TKvUICustomPage.h"

namespace {

KvFormProviders::Factory& factory() {
  static KvFormProviders::Factory f;
  return f;
}
KvFormProviders::ActionBinder& binder() {
  static KvFormProviders::ActionBinder b;
  return b;
}
// Adapters by provider object, for IsEditing.
QHash<QObject*, IKvFormProvider*>& registry() {
  static QHash<QObject*, IKvFormProvider*> r;
  return r;
}

}  // namespace

KvFormProviders::Factory KvFormProviders::SetFactory(Factory f) {
  Factory old = std::move(factory());
  factory() = std::move(f);
  return old;
}

KvFormProviders::ActionBinder KvFormProviders::SetActionBinder(ActionBinder b) {
  ActionBinder old = std::move(binder());
  binder() = std::move(b);
  return old;
}

KvFormProviders::KvFormProviders(TKvCustomForm* form) : form_(form) {}

// The registry holds plain pointers, so its entries must go before providers_ frees the adapters.
KvFormProviders::~KvFormProviders() {
  for (auto& p : providers_) registry().remove(p->Object());
}

// With two adapters of the same name the one added first wins.
IKvFormProvider* KvFormProviders::FindAdapter(const QString& datasetName) const {
  for (const auto& p : providers_)
    if (p->DatasetName().compare(datasetName, Qt::CaseInsensitive) == 0) return p.get();
  return nullptr;
}

QObject* KvFormProviders::Find(const QString& datasetName) const {
  IKvFormProvider* p = FindAdapter(datasetName);
  return p ? p->Object() : nullptr;
}

QList<QObject*> KvFormProviders::List() const {
  QList<QObject*> out;
  for (const auto& p : providers_) out.append(p->Object());
  return out;
}

void KvFormProviders::Add(std::unique_ptr<IKvFormProvider> provider) {
  if (!provider) return;
  registry().insert(provider->Object(), provider.get());
  providers_.push_back(std::move(provider));
}

QObject* KvFormProviders::Get(const QString& datasetName, const QString& queryName, bool active) {
  // For a dataset already held, queryName is not looked at.
  if (IKvFormProvider* p = FindAdapter(datasetName)) {
    if (active && !p->IsActive()) p->Open();
    return p->Object();
  }
  std::unique_ptr<IKvFormProvider> made;
  QString cause;
  // A missing factory, a null result and a failure caught here all end in the same error below;
  // only the last adds a cause.
  try {
    if (factory()) {
      KvFormProviderRequest request;
      request.datasetName = datasetName;
      request.queryName = queryName;
      request.formName = form_->objectName();
      request.sourceLink = form_->SourcePageLink();
      request.pageOwned = TKvUIFilterView::NeedsPageOwnedProvider(form_->Page(), datasetName);
      made = factory()(request);
    }
  } catch (const EKvError& e) {
    cause = e.message();
  } catch (const std::exception& e) {
    cause = QString::fromUtf8(e.what());
  }
  if (!made) {
    // The text stays; the factory's own message follows it.
    QString text = QStringLiteral("Nie znaleziono Providera [%1]").arg(datasetName);
    if (!cause.isEmpty()) text += QStringLiteral("\r\n") + cause;
    throw EKvException(text);
  }
  IKvFormProvider* p = made.get();
  // Added before Open: if opening throws, the adapter stays and the next active Get tries again to
  // open it.
  Add(std::move(made));
  if (active && !p->IsActive()) p->Open();
  return p->Object();
}

void KvFormProviders::InitializeRelationships() {
  TKvPageProviders pageProviders;
  for (auto& p : providers_)
    if (auto* provider = qobject_cast<TKvCustomProvider*>(p->Object())) pageProviders.append({provider, p->DatasetName()});
  if (!pageProviders.isEmpty()) ProviderFactory()->InitializeRelationships(pageProviders);
}

void KvFormProviders::BindActions() {
  if (binder()) {
    binder()(form_);
    return;
  }
  QObject* list = form_->GetPageActionList();
  if (!list) return;
  // Actions can belong to the list without being its children; these are appended once, after the
  // children.
  QList<QObject*> members = list->children();
  for (TKvAction* a : TKvActionList::ActionsOf(list))
    if (!members.contains(a)) members << a;
  for (QObject* child : members) {
    auto* action = qobject_cast<IKvProviderAction*>(child);
    if (!action) continue;
    const QString dataset = action->ProviderDatasetName();
    // Get throws by itself when no provider can be made; the check after it catches an adapter
    // whose Object() is null.
    QObject* provider = Get(dataset, QString(), true);
    if (!provider) RaiseKvError(QStringLiteral("Brak Providera [%s]"), {dataset});
    action->SetActionProvider(provider);
  }
}

void KvFormProviders::Rebuild() {
  // Two passes, so that no provider is rebuilt while another is still connected.
  for (auto& p : providers_) {
    p->BeginUpdate();
    p->Disconnect();
  }
  std::exception_ptr first;
  for (auto& p : providers_) {
    try {
      p->Rebuild();
    } catch (...) {
      // A failed Rebuild does not stop the others: each still reaches EndUpdate to match its
      // BeginUpdate, and the first error is thrown at the end.
      if (!first) first = std::current_exception();
    }
    p->EndUpdate();
  }
  if (first) std::rethrow_exception(first);
}

void KvFormProviders::RefreshAll() {
  for (auto& p : providers_) p->Refresh();
}

void KvFormProviders::RefreshMasters() {
  for (auto& p : providers_)
    if (p->IsActive() && !p->HasMaster()) p->Refresh();
}

// One call cancels one provider; two modified masters need two calls.
bool KvFormProviders::CancelFirstModifiedMaster() {
  for (auto& p : providers_)
    if (p->IsModified() && !p->HasMaster()) {
      p->Cancel();
      return true;
    }
  return false;
}

void KvFormProviders::OpenInactive() {
  if (!form_->isVisible()) return;
  for (auto& p : providers_)
    if (!p->IsActive()) p->Open();
}

// Asks at most once, at the first provider with changes the page wants checked, and the answer
// counts for all. With discard false a Yes leaves the changes in place for the caller to drop, as
// DiscardAll does.
bool KvFormProviders::AskDiscardChanges(TKvUICustomPage* page, bool discard) {
  const QString caption = page->Caption();
  const QString question =
      caption.isEmpty()
          ? QStringLiteral("W oknie wprowadzono zmiany. Kontynuować zamykanie okna?\r\nZamknięcie okna spowoduje "
                           "utracenie wprowadzonych zmian.")
          : QStringLiteral("W oknie \"%1\" wprowadzono zmiany. Kontynuować zamykanie okna?\r\nZamknięcie okna "
                           "spowoduje utracenie wprowadzonych zmian.")
                .arg(caption);
  auto ask = [&] {
    return KvUiService::instance().messageDialog(question, mtWarning, kvButtons({mbYes, mbNo}), mbNo) == mrYes;
  };
  for (auto& p : providers_) {
    // Text still sitting in an editor must reach the record first, or IsModified could miss it.
    if (p->IsEditing()) p->PostEditors();
    if (!p->IsModified()) {
      // Nothing changed: an open edit is simply left.
      if (p->IsEditing()) p->Cancel();
    }
    if (p->UsesCachedUpdates() && p->IsActive() && page->CheckApplyUpdatesOnClose() && p->UpdatesPending()) {
      if (!ask()) return false;
      if (discard)
        for (auto& q : providers_)
          if (q->IsActive()) q->CancelUpdates();
      return true;
    }
    if (p->IsActive() && page->CheckPostOnClose() && p->IsModified()) {
      if (!ask()) return false;
      if (discard)
        for (auto& q : providers_) {
          if (q->IsEditing()) q->PostEditors();
          if (q->IsModified()) q->Cancel();
        }
      return true;
    }
  }
  return true;
}

void KvFormProviders::DiscardAll() {
  for (auto& p : providers_) {
    if (p->IsEditing()) p->PostEditors();
    // IsModified also covers cached updates, so these are given up first and the line below sees
    // what is left of the current record's edit.
    if (p->UsesCachedUpdates() && p->IsActive() && p->UpdatesPending()) p->CancelUpdates();
    if (p->IsModified()) p->Cancel();
  }
}

bool KvFormProviders::Locate(const QString& datasetName, const QString& keyFields, const QVariant& values) {
  IKvFormProvider* target = nullptr;
  if (!datasetName.isEmpty()) {
    // A named dataset is not checked for the record first; without a name the first provider that
    // holds it is used.
    target = FindAdapter(datasetName);
  } else {
    for (auto& p : providers_)
      if (p->HoldsRecord(keyFields, values)) {
        target = p.get();
        break;
      }
  }
  if (!target) return false;
  return target->Locate(keyFields, values);
}

bool KvFormProviders::IsEditing(QObject* provider) {
  // value() gives null for an unknown object, which counts as not editing.
  IKvFormProvider* p = registry().value(provider);
  return p && p->IsEditing();
}
