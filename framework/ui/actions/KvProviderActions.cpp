/*
 * Holds the enabling rule and the work of the provider actions, and the table that turns a type
 * number into an action class. DoUpdate asks the provider from Ops() and sets Enabled; DoExecute
 * calls the matching provider command. Execute runs Update first, so a rule is checked again just
 * before the work it guards. Rules and bodies are mostly generated by two macros, and rules needed
 * by more than one action are shared functions at the top.
 */
#include "framework/ui/actions/KvProviderActions.h"

#include "framework/core/KvExceptions.h"
#include "platform/base/KvShortCut.h"

#include <QtCore/QMetaEnum>

namespace {

using S = IKvActionProvider::State;

// A null argument leaves that property as it was, which is how Refresh and Rebuild set a hint and
// key without a caption. Captions and hints are read as UTF-8 because they hold Polish letters.
void defaults(TKvProviderAction* a, const char* caption, const char* hint, const char* shortcut) {
  if (caption) a->SetCaption(QString::fromUtf8(caption));
  if (hint) a->SetHint(QString::fromUtf8(hint));
  if (shortcut) a->setShortcut(kvShortCutToKeySequence(kvTextToShortCut(QString::fromLatin1(shortcut))));
}

// Called before the provider is touched, so the command after it does not run. p must not be null,
// since the message names its definition.
[[noreturn]] void notCached(IKvActionProvider* p) {
  // A plain error: Execute shows it, and the action did nothing.
  throw EKvError(QStringLiteral("Nieobsługiwane CachedUpdates przed obiekt biznesowy [%1]").arg(p->DefinitionName()));
}

// Insert is not among the excluded states, so a new record may be started while another is still
// being inserted; Edit and SetKey block it.
bool insertRule(IKvActionProvider* p) {
  const S s = p->GetState();
  return p->IsActive() && p->CanModify() && p->CanInsert() && s != S::Edit && s != S::SetKey;
}

// One of the three signs of unsaved work is enough, so a detail data set in edit mode enables
// saving even when this provider is unchanged.
bool postRule(IKvActionProvider* p) {
  return p->IsActive() && (p->DataSetModified() || p->InEditStates() || p->DetailDatasetsInEditModes());
}

// Moving by one row needs a settled record: an edit or modification here or in a detail data set
// blocks it. Prior and Next add their own end test.
bool stepRule(IKvActionProvider* p) {
  return p->IsActive() && p->CanModify() && !p->IsEmpty() && !p->InEditStates() && !p->DetailDatasetsInEditModes() &&
         !p->IsModified() && !p->DetailDatasetsModified();
}

// With cached updates, changes waiting here or in the details block a refresh too, and so does a
// detail in edit mode. Without caching only this provider's own edit state counts.
bool refreshRule(IKvActionProvider* p) {
  if (p->CachedUpdates())
    return p->IsActive() && p->DataSetCanRefresh() && !p->InEditStates() && !p->DetailDatasetsInEditModes() &&
           !p->UpdatesPending() && !p->DetailDatasetsUpdatesPending();
  return p->IsActive() && p->DataSetCanRefresh() && !p->InEditStates();
}

}  // namespace

// Each rule: without a provider the action is disabled.
#define KV_RULE(Class, expr)                  \
  bool Class::DoUpdate() {                    \
    IKvActionProvider* p = Ops();             \
    SetEnabled(p != nullptr && (expr));       \
    return true;                              \
  }
// Without a provider the work reports false. The body is pasted as statements and may hold
// several, but a comma outside parentheses would split it into extra macro arguments.
#define KV_WORK(Class, body)                  \
  bool Class::DoExecute() {                   \
    IKvActionProvider* p = Ops();             \
    if (!p) return false;                     \
    body;                                     \
    return true;                              \
  }

void TKvProviderInsert::InitDefaults() { defaults(this, "Nowy", "Nowy rekord w tabeli", "Ctrl+Ins"); }
KV_RULE(TKvProviderInsert, insertRule(p))
KV_WORK(TKvProviderInsert, try { p->Insert(); } catch (...) {
  // A failed Insert may already have changed the provider's state, so it is cancelled before the
  // same error goes on to Execute.
  p->Cancel();
  throw;
})

void TKvProviderAppend::InitDefaults() { defaults(this, "Nowy", "Nowy rekord w tabeli", "Ctrl+Ins"); }
KV_RULE(TKvProviderAppend, insertRule(p))
KV_WORK(TKvProviderAppend, try { p->Append(); } catch (...) {
  // Same order as for Insert: cancel first, then pass the error on.
  p->Cancel();
  throw;
})

void TKvProviderEdit::InitDefaults() { defaults(this, "Modyfikuj", "Edycja tabeli", "F2"); }
KV_RULE(TKvProviderEdit, p->IsActive() && !p->IsEmpty() && p->CanModify() && p->CanUpdate() && !p->InEditStates())
KV_WORK(TKvProviderEdit, try { p->Edit(); } catch (...) {
  // Takes the provider back out of a half-started edit; the bare throw keeps the original
  // exception type, on which Execute decides whether to show it.
  p->Cancel();
  throw;
})

void TKvProviderDelete::InitDefaults() { defaults(this, "Usuń", "Usuń rekord z tabeli", "Ctrl+Del"); }
KV_RULE(TKvProviderDelete, p->IsActive() && !p->IsEmpty() && p->CanModify() && p->CanDelete() && !p->InEditStates())
KV_WORK(TKvProviderDelete, try { p->Delete(); } catch (const std::exception&) { p->Cancel(); })

void TKvProviderPost::InitDefaults() { defaults(this, "Zapisz", "Zapisz zmiany do bazy danych", "F9"); }
KV_RULE(TKvProviderPost, postRule(p))
KV_WORK(TKvProviderPost, p->Post())

void TKvProviderApplyUpdates::InitDefaults() {}
// Waiting updates in a detail data set alone are enough to enable it; the work still checks that
// this provider caches updates.
KV_RULE(TKvProviderApplyUpdates, p->IsActive() && (p->UpdatesPending() || p->DetailDatasetsUpdatesPending()))
KV_WORK(TKvProviderApplyUpdates, if (!p->CachedUpdates()) notCached(p); p->ApplyUpdates())

void TKvProviderCancelUpdates::InitDefaults() {}
KV_RULE(TKvProviderCancelUpdates, p->IsActive() && (p->InEditStates() || p->IsModified() || p->UpdatesPending() ||
                                                     p->DetailDatasetsModified() || p->DetailDatasetsUpdatesPending()))
KV_WORK(TKvProviderCancelUpdates, if (!p->CachedUpdates()) notCached(p); p->CancelUpdates())

void TKvProviderFirst::InitDefaults() {}
KV_RULE(TKvProviderFirst, p->IsActive() && !p->Bof() && !p->InEditStates())
KV_WORK(TKvProviderFirst, p->First())

void TKvProviderPrior::InitDefaults() {}
// stepRule runs first, so Bof is asked only of an active provider with rows.
KV_RULE(TKvProviderPrior, stepRule(p) && !p->Bof())
KV_WORK(TKvProviderPrior, p->Prior())

void TKvProviderNext::InitDefaults() {}
KV_RULE(TKvProviderNext, stepRule(p) && !p->Eof())
KV_WORK(TKvProviderNext, p->Next())

void TKvProviderLast::InitDefaults() {}
KV_RULE(TKvProviderLast, p->IsActive() && !p->Eof() && !p->InEditStates())
KV_WORK(TKvProviderLast, p->Last())

void TKvProviderRefresh::InitDefaults() { defaults(this, nullptr, "Odśwież bieżącą tabelę", "F5"); }
KV_RULE(TKvProviderRefresh, refreshRule(p))
KV_WORK(TKvProviderRefresh, p->Refresh())

void TKvProviderRefreshRecord::InitDefaults() {}
KV_RULE(TKvProviderRefreshRecord,
        p->CachedUpdates() ? p->IsActive() && !p->InEditStates() && !p->DetailDatasetsInEditModes() &&
                                 !p->UpdatesPending() && !p->DetailDatasetsUpdatesPending()
                           : p->IsActive() && !p->InEditStates() && !p->DetailDatasetsInEditModes())
KV_WORK(TKvProviderRefreshRecord, p->RefreshRecord())

void TKvProviderPostApplyUpdates::InitDefaults() { defaults(this, "Zapisz", "Zapisz zmiany do bazy danych", "F9"); }
KV_RULE(TKvProviderPostApplyUpdates,
        p->CachedUpdates() ? p->IsActive() && p->CanModify() &&
                                 (p->InEditStates() || p->IsModified() || p->DetailDatasetsModified() ||
                                  p->UpdatesPending() || p->DetailDatasetsUpdatesPending())
                           : p->IsActive() && p->CanModify() &&
                                 (p->InEditStates() || p->IsModified() || p->DetailDatasetsModified()))
KV_WORK(TKvProviderPostApplyUpdates, if (!p->CachedUpdates()) notCached(p); p->ApplyUpdates())

void TKvProviderCancel::InitDefaults() {}
KV_RULE(TKvProviderCancel, p->IsActive() && (p->DataSetModified() || p->InEditStates()))
KV_WORK(TKvProviderCancel, p->Cancel())

void TKvProviderIsNotEmpty::InitDefaults() {}
// The work itself is empty and succeeds. The action is useful for its rule, together with an
// execute handler or page link that Execute runs around it.
KV_RULE(TKvProviderIsNotEmpty, p->IsActive() && !p->IsEmpty() && !p->InEditStates() &&
                                   !p->DetailDatasetsInEditModes() && !p->IsModified() &&
                                   !p->DetailDatasetsModified())
KV_WORK(TKvProviderIsNotEmpty, (void)p)

void TKvProviderDuplicateRow::InitDefaults() {}
// Written out because the rule has to look at the master as well. For example, with a master in an
// edit state the action is disabled even if the detail is active and modifiable.
bool TKvProviderDuplicateRow::DoUpdate() {
  IKvActionProvider* p = Ops();
  bool ok = p != nullptr;
  if (ok) {
    // A provider without a master skips this test and depends on its own state alone.
    if (IKvActionProvider* m = p->Master()) ok = !m->IsEmpty() && !m->InEditStates() && !m->IsModified();
    // Keeping ok in the condition stops this line from overwriting a refusal by the master.
    ok = ok && p->IsActive() && p->CanModify() && !p->InEditStates();
  }
  SetEnabled(ok);
  return true;
}
KV_WORK(TKvProviderDuplicateRow, p->DuplicateRow())

void TKvProviderUndo::InitDefaults() {}
KV_RULE(TKvProviderUndo, p->UpdatesPending())
KV_WORK(TKvProviderUndo, p->UndoLastChange(true))

void TKvFormClose::InitDefaults() { defaults(this, "Zamknij", "Zamknij bieżące okno", "Esc"); }
// Leaves the enabled state alone, so closing does not depend on a provider or its state.
bool TKvFormClose::DoUpdate() { return true; }
// Works in two steps while a record is edited: the first Esc cancels the edit and keeps the form,
// and the next one closes it once the provider has left the edit states.
bool TKvFormClose::DoExecute() {
  IKvActionProvider* p = Ops();
  if (p && p->InEditStates()) {
    p->Cancel();
    return true;
  }
  CloseListForm();
  return true;
}

void TKvProviderPostAndFormClose::InitDefaults() {
  defaults(this, "Zapisz i zamknij", "Zapisz zmiany do bazy danych i zamknij bieżące okno", "Ctrl+Enter");
}
// Post comes before the closing, so if it throws, the form stays open with the error reported.
KV_RULE(TKvProviderPostAndFormClose, postRule(p))
KV_WORK(TKvProviderPostAndFormClose, p->Post(); CloseListForm())

void TKvProviderRebuild::InitDefaults() { defaults(this, nullptr, "Odśwież bieżącą tabelę", "F5"); }
// Shares both the rule and F5 with TKvProviderRefresh; when two actions of one list have the same
// key, the list picks the one to run.
KV_RULE(TKvProviderRebuild, refreshRule(p))
KV_WORK(TKvProviderRebuild, p->Rebuild())

#undef KV_RULE
#undef KV_WORK

namespace {

// Gives each class a plain function whose address fits TKvProviderActionClass, since a
// constructor's address cannot be taken.
template <class T>
TKvProviderAction* make(QObject* owner, TKvCustomPageLink* link) {
  return new T(owner, link);
}

// Keeps the creator and the meta object of one class together, so the two lookups cannot disagree.
struct ClassEntry {
  TKvProviderActionClass make;
  const QMetaObject* meta;
};

#define KV_E(T) ClassEntry{&make<T>, &T::staticMetaObject}
// The position is the type number, so the order must follow the values of TKvActionType: 0 gives
// TKvProviderInsert, 2 TKvProviderEdit and 20 TKvProviderRebuild. A class put in the middle shifts
// the ones after it.
const ClassEntry kClasses[] = {
    KV_E(TKvProviderInsert),        KV_E(TKvProviderAppend),       KV_E(TKvProviderEdit),
    KV_E(TKvProviderDelete),        KV_E(TKvProviderPost),         KV_E(TKvProviderApplyUpdates),
    KV_E(TKvProviderCancelUpdates), KV_E(TKvProviderFirst),        KV_E(TKvProviderPrior),
    KV_E(TKvProviderNext),          KV_E(TKvProviderLast),         KV_E(TKvProviderRefresh),
    KV_E(TKvProviderRefreshRecord), KV_E(TKvProviderPostApplyUpdates), KV_E(TKvProviderCancel),
    KV_E(TKvProviderIsNotEmpty),    KV_E(TKvProviderDuplicateRow), KV_E(TKvProviderUndo),
    KV_E(TKvFormClose),             KV_E(TKvProviderPostAndFormClose), KV_E(TKvProviderRebuild)};
#undef KV_E

// With 21 entries the accepted types are 0 to 20; anything else throws before the table is read.
const ClassEntry& entry(int type) {
  constexpr int n = int(sizeof(kClasses) / sizeof(kClasses[0]));
  if (type < 0 || type >= n) {
    // valueToKey gives null for a number without an enumerator, and the message then shows the
    // number itself.
    const char* key = QMetaEnum::fromType<KvActions::TKvActionType>().valueToKey(type);
    throw EKvException(QStringLiteral("Nie zaimplementowana akcja typu [%1]")
                           .arg(key ? QString::fromLatin1(key) : QString::number(type)));
  }
  return kClasses[type];
}

}  // namespace

TKvProviderActionClass GetActionClass(int type) { return entry(type).make; }
const QMetaObject* GetActionMetaClass(int type) { return entry(type).meta; }
