// TKvUIGridView::MassChange: the dialog and the page script's procedure.

#include "framework/core/IKvScriptingProvider.h"
#include "framework/core/KvExceptions.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "framework/ui/grid/TKvGridViewMassChangeForm.h"
#include "framework/ui/grid/TKvMassChange.h"
#include "framework/ui/grid/TKvUIGridView.h"
#include "platform/widgets/grid/KvGridTableView.h"

#include <memory>

// The option is tested first, so a call with it off raises even when nothing is composed or
// selected.
void TKvUIGridView::MassChange() {
  if (!OptionsData()->MassChanging()) throw EKvException(QStringLiteral("Włącz opcję OptionsData.MassChanging"));
  auto* view = qobject_cast<KvGridTableView*>(WrappedObject());
  if (!view || TKvGridViewMassChangeForm::SelectedDataRows(view).empty()) return;
  // The form has no parent; the unique_ptr frees it on each way out, after the script call that
  // uses its changes object.
  const auto form = std::make_unique<TKvGridViewMassChangeForm>(nullptr, this, view);
  if (form->showModal() != mrOk) return;
  QObject* host = KvUiScripting::FormOf(view);
  // A host that is missing or not scripted ends the call quietly, without the refresh and error
  // below.
  if (!host || !dynamic_cast<IKvScriptedObject*>(host)) return;
  IKvScriptingProvider* script = KvUiScripting::ProviderOf(host);
  // A runtime view named "OrdersView" looks for "OrdersView_OnMassChanges".
  const QString name = view->objectName() + QStringLiteral("_OnMassChanges");
  if (script && script->FindLocal(name)) {
    script->CallFunction(name, QVariantList{QVariant::fromValue<QObject*>(this),
                                            QVariant::fromValue<QObject*>(form->MassChanges())});
    return;
  }
  // No procedure applies the changes: nothing is written; the provider is
  // refreshed and its controls enabled again before the error leaves.
  if (TKvCustomProvider* provider = CurrentProvider()) {
    // Disabling must be paired with enabling on both paths. A failing refresh leaves with its own
    // error, so the closing one is then not raised.
    provider->DisableControls();
    try {
      provider->Refresh();
    } catch (...) {
      provider->EnableControls();
      throw;
    }
    provider->EnableControls();
  }
  // Also reached when there is no current provider to refresh.
  throw EKvError(QStringLiteral("Sprawdzić poprawność działania"));
}
