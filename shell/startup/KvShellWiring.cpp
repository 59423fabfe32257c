/*
 * Keeps the start-up wiring as one ordered table of steps, each with a label, a function and a
 * flag. Wire runs the whole table and WirePages the flagged steps, in the same order. The table is
 * built once, but its functions run again on every call of either.
 */
#include "shell/startup/KvShellWiring.h"

#include "framework/core/query/KvQueryRoutines.h"
#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "framework/ui/grid/TKvGridDBTableView.h"
#include "framework/ui/menu/KvGUIMenuApp.h"
#include "framework/ui/pagelinks/IKvPageOpener.h"
#include "platform/base/KvUiService.h"
#include "reports/definitions/TKvReportManager.h"
#include "scripting/KvClipboard.h"
#include "scripting/KvScripting.h"
#include "scripting/library/KvScriptDataAccess.h"
#include "shell/KvQtClipboard.h"
#include "shell/dialogs/TKvFormPropertiesForm.h"
#include "shell/forms/KvFormProviders.h"
#include "shell/forms/KvModalScheduler.h"
#include "shell/forms/TKvCustomForm.h"
#include "shell/mainwindow/TkvMainForm.h"
#include "shell/pages/KvRegisterPageClasses.h"
#include "shell/pages/TKvPanelFactory.h"
#include "shell/pages/TKvUICustomPage.h"
#include "shell/ui/KvShellUiService.h"

namespace {

// An entry without the last value keeps pages false and is skipped by WirePages: the UI service,
// the clipboard, the report classes and the grids' scroll-bar parameter. The UI service stands
// first, so it is in place for whatever the later steps do.
std::vector<KvShellWiring::Step> table() {
  // Some steps act at once and others leave a function for later. The page opener is taken from
  // the panel factory during wiring, while Forget runs only when a form is destroyed. The modal
  // scheduler is obtained here, but Start waits for the main window's first showing.
  return {
      {"the dialogs of the lower layers: the shell's UI service",
       [] { KvUiService::install(std::make_unique<KvShellUiService>()); }},
      {"the scripts' clipboard: the system clipboard", [] { TClipboard::install(std::make_unique<KvQtClipboard>()); }},
      {"the script engine and its library", [] { KvScripting::install(); }, true},
      {"the scripts' data access", [] { KvScriptDataAccess::install(); }, true},
      {"report classes, by name", [] { KvRegisterReportClasses(); }},
      {"element, view and menu classes, by name", [] { KvRegisterUIClasses(); }, true},
      {"page classes, by name", [] { KvRegisterPageClasses(); }, true},
      {"the menu root", [] { KvInstallGUIMenuApp(); }, true},
      {"the database layer's expression functions", [] { RegisterADFunctions(); }, true},
      {"every modal wait goes through the modal scheduler", [] { KvModalScheduler::Instance(); }, true},
      {"the main window's first showing starts the fibers",
       [] { TkvMainForm::SetStartFibers([] { KvModalScheduler::Instance().Start(); }); }, true},
      {"page links, menu entries and start pages open pages through the panel factory",
       [] { KvPageOpener::Install(PanelFactory()->Opener()); }, true},
      {"a page form leaves the panel factory's list when destroyed",
       [] { TKvCustomForm::SetDestroyedHook([](TKvCustomForm* form) { PanelFactory()->Forget(form); }); }, true},
      {"page forms take their providers from the provider factory", [] { KvFormProviders::InstallProviderFactory(); },
       true},
      {"grids read the logged-in user's scroll-bar parameter (a user without it gets no message)",
       [] { TKvGridDBTableView::SetVerticalBarParameterSource(TKvGridDBTableView::UserParameterSource()); }},
      {"\"Właściwości strony...\" opens the page properties dialog",
       [] {
         TKvCustomForm::SetPagePropertiesOpener([](TKvCustomForm* form) {
           // A form without a page is named by its objectName; with a page, the page's name is
           // used even if it is empty.
           TKvFormPropertiesForm::Show(form, form->Page() ? form->Page()->Name() : form->objectName());
         });
       },
       true},
  };
}

}  // namespace

const std::vector<KvShellWiring::Step>& KvShellWiring::Steps() {
  // A local static is filled at the first call, so the table does not depend on the order in which
  // other files' statics are set up.
  static const std::vector<Step> steps = table();
  return steps;
}

void KvShellWiring::Wire() {
  // Nothing is caught here: an exception from one step ends the loop and leaves the later steps
  // unwired.
  for (const Step& step : Steps()) step.wire();
}

// Filters the shared table instead of keeping a second list, so a new step that page forms need
// only has to set its flag.
void KvShellWiring::WirePages() {
  for (const Step& step : Steps())
    if (step.pages) step.wire();
}
