/*
 * Decides which elements a container takes by comparing class names with a fixed table. A
 * validator passes its rule name and the child's chain of class names, and the table's accepted
 * and excluded lists give the verdict. An unknown rule or a missing child is refused.
 */
#include "framework/ui/elements/KvContainmentRules.h"

#include "framework/ui/elements/TKvUIContainerValidator.h"
#include "framework/ui/elements/TKvUIElement.h"

#include <QtCore/QMetaObject>

namespace KvContainmentRules {

const QList<Rule>& Table() {
  static const QList<Rule> table = {
      {"TKvUILayoutGroupValidator",
       {"TKvUICustomLayoutGroup", "TKvUICustomView", "TKvUIGauge", "TKvUIButtonRow", "TKvUISplitter",
        "TKvUISeparator", "TKvUILabel", "TKvUICustomButton"},
       {"TKvUIPage", "TKvUIGaugeCustomScale"}},
      {"TKvUIButtonRowValidator", {"TKvUICustomButton", "TKvUIBRItem", "TKvUIButtonRowSeparator", "TKvUIBRSearch"}, {}},
      {"TKvUIToolbarValidator", {"TKvUIBarItem", "TKvUIBarButton"}, {}},
      {"TKvUIPopupMenuValidator", {"TKvUIBarItem", "TKvUIBarButton", "TKvUISubItem"}, {}},
      {"TKvUISubItemValidator", {"TKvUISubItem", "TKvUIBarButton", "TKvUIBarItem"}, {}},
      {"TKvUIPageControlValidator", {"TKvUITabSheet"}, {}},
      {"TKvUITabSheetValidator", {"TKvUIButton", "TKvUIGroupBox", "TKvUICustomView", "TKvUIButtonRow"}, {}},
      {"TKvUIGroupBoxValidator", {"TKvUIButtonRow", "TKvUICustomView", "TKvUIPageControl"}, {}},
  };
  return table;
}

const Rule* Find(const char* validator) {
  // A linear search by text; the returned pointer stays valid because the table is a static that
  // does not change.
  for (const Rule& r : Table())
    if (qstrcmp(r.validator, validator) == 0) return &r;
  return nullptr;
}

QStringList ChainOf(const QMetaObject* mo) {
  QStringList chain;
  for (; mo; mo = mo->superClass()) chain.append(QString::fromLatin1(mo->className()));
  return chain;
}

// Exclusion beats acceptance. Under TKvUILayoutGroupValidator, a chain holding both
// TKvUICustomLayoutGroup and TKvUIPage hits both lists and is refused.
bool Accepts(const char* validator, const QStringList& chain) {
  const Rule* rule = Find(validator);
  if (!rule) return false;
  auto hits = [&](const QStringList& names) {
    for (const QString& n : names)
      if (chain.contains(n)) return true;
    return false;
  };
  return hits(rule->accepted) && !hits(rule->excluded);
}

}  // namespace KvContainmentRules

// The base validator refuses every child, so a container kind takes children only through a
// validator that overrides this.
bool TKvUIContainerValidator::ValidateItem(TKvUIContainer*, TKvUIElement*) { return false; }

bool TKvUIRuleValidator::ValidateItem(TKvUIContainer*, TKvUIElement* item) {
  return item && KvContainmentRules::Accepts(rule_, KvContainmentRules::ChainOf(item->metaObject()));
}
