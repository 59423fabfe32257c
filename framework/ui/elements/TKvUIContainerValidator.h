#pragma once
// Containment rules: which children a container accepts while the page is
// being designed. Every container class names the validator class its
// instances register (GetValidatorClass); all registered validators must agree.

#include <memory>

class TKvUIContainer;
class TKvUIElement;

class TKvUIContainerValidator {
 public:
  virtual ~TKvUIContainerValidator() = default;
  // The base accepts nothing.
  virtual bool ValidateItem(TKvUIContainer* container, TKvUIElement* item);
};

// A validator class: makes one validator.
using TKvUIContainerValidatorClass = std::unique_ptr<TKvUIContainerValidator> (*)();

template <class T>
TKvUIContainerValidatorClass KvValidatorClassOf() {
  return [] { return std::unique_ptr<TKvUIContainerValidator>(new T()); };
}

// A validator that answers from the rule of its name (KvContainmentRules).
class TKvUIRuleValidator : public TKvUIContainerValidator {
 public:
  explicit TKvUIRuleValidator(const char* ruleName) : rule_(ruleName) {}
  bool ValidateItem(TKvUIContainer* container, TKvUIElement* item) override;
  const char* RuleName() const { return rule_; }

 private:
  const char* rule_;
};

#define KV_RULE_VALIDATOR(Name) \
  class Name : public TKvUIRuleValidator { \
   public: \
    Name() : TKvUIRuleValidator(#Name) {} \
  };

KV_RULE_VALIDATOR(TKvUILayoutGroupValidator)
KV_RULE_VALIDATOR(TKvUIButtonRowValidator)
KV_RULE_VALIDATOR(TKvUIToolbarValidator)
KV_RULE_VALIDATOR(TKvUIPopupMenuValidator)
KV_RULE_VALIDATOR(TKvUISubItemValidator)
KV_RULE_VALIDATOR(TKvUIPageControlValidator)
KV_RULE_VALIDATOR(TKvUITabSheetValidator)
KV_RULE_VALIDATOR(TKvUIGroupBoxValidator)
