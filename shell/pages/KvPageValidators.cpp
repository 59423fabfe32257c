/*
 * Decides which child elements a container accepts, by class name. Each validator for a page kind
 * or the page cache only hands its list to KvClassListValidator, whose ValidateItem does the
 * comparing, so a rule is changed by editing its list.
 */
#include "shell/pages/KvPageValidators.h"

#include "framework/ui/elements/KvContainmentRules.h"
#include "framework/ui/elements/TKvUIElement.h"

// One name shared by the item's class chain and the list is enough. A null item is refused, and an
// empty list refuses everything.
bool KvClassListValidator::ValidateItem(TKvUIContainer*, TKvUIElement* item) {
  if (!item) return false;
  const QStringList chain = KvContainmentRules::ChainOf(item->metaObject());
  for (const QString& name : accepted_)
    if (chain.contains(name)) return true;
  return false;
}

TKvUICustomPageValidator::TKvUICustomPageValidator()
    : KvClassListValidator({"TKvUIButtonRow", "TKvUICustomView", "TKvUIPageControl", "TKvUISplitter", "TKvUITimer",
                            "TKvUIToolbar", "TKvUIPopupMenu", "TKvUICustomLayoutGroup", "TKvUIWizard"}) {}

TKvUIQuickActivityFloorplanValidator::TKvUIQuickActivityFloorplanValidator()
    : KvClassListValidator({"TKvUIIdentificationRegionView", "TKvUIButtonRow", "TKvUIEditView",
                            "TKvUICustomLayoutGroup", "TKvUIPopupMenu"}) {}

TKvUIObjectInstanceFloorplanValidator::TKvUIObjectInstanceFloorplanValidator()
    : KvClassListValidator(
          {"TKvUIIdentificationRegionView", "TKvUICustomLayoutGroup", "TKvUIButtonRow", "TKvUIPopupMenu"}) {}

TKvUIAppValidator::TKvUIAppValidator() : KvClassListValidator({"TKvUICustomPage"}) {}
