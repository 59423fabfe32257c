#pragma once
// A layout group: arranges its children side by side, one under the other or
// as tabs in the page's layout control. A nested group composes a live group
// (TKvLayoutGroup) inside its owner's group; a page takes over the group it is
// given. Scripts of the page may veto collapsing, expanding and tab changes.

#include "framework/ui/elements/TKvUIContainer.h"
#include "framework/ui/elements/TKvUILayoutGroupOptions.h"

#include <functional>

class KvLayoutGroup;

class TKvUICustomLayoutGroup : public TKvUIContainer {
  Q_OBJECT
 public:
  explicit TKvUICustomLayoutGroup(QObject* owner = nullptr);
  ~TKvUICustomLayoutGroup() override;

  TKvUILayoutGroupButtonOptions* ButtonOptions() const { return buttonOptions_; }
  void SetButtonOptions(TKvUILayoutGroupButtonOptions* v);
  TKvUILayoutGroupCaptionOptions* CaptionOptions() const { return captionOptions_; }
  void SetCaptionOptions(TKvUILayoutGroupCaptionOptions* v);
  TKvUILayoutGroupCustomizationOptions* CustomizeOptions() const { return customizationOptions_; }
  void SetCustomizeOptions(TKvUILayoutGroupCustomizationOptions* v);
  TKvUILayoutGroupSizeOptions* SizeOptions() const { return sizeOptions_; }
  void SetSizeOptions(TKvUILayoutGroupSizeOptions* v);
  TKvUILayoutGroupTabbedOptions* TabbedOptions() const { return tabbedOptions_; }
  void SetTabbedOptions(TKvUILayoutGroupTabbedOptions* v);
  TKvUILayoutGroupOffsets* Offsets() const { return offsets_; }
  void SetOffsets(TKvUILayoutGroupOffsets* v);

  bool Expanded() const { return expanded_; }
  void SetExpanded(bool v);
  bool Hidden() const { return hidden_; }
  void SetHidden(bool v);
  KvUi::TdxLayoutDirection LayoutDirection() const { return layoutDirection_; }
  // Going tabbed while the page is being designed turns the border off.
  void SetLayoutDirection(KvUi::TdxLayoutDirection v);
  bool Locked() const { return locked_; }
  void SetLocked(bool v);
  // False while the group is hidden; the stored flag comes back when it is shown.
  bool ShowBorder() const { return showBorder_ && !hidden_; }
  bool BorderFlag() const { return showBorder_; }
  void SetShowBorder(bool v);
  bool UseIndent() const { return useIndent_; }
  void SetUseIndent(bool v) { useIndent_ = v; }

  void SetCaption(const QString& value) override;
  void Assign(const QObject* source) override;
  QObject* Compose(QObject* owner) override;
  TKvUIContainerValidatorClass GetValidatorClass() const override;
  bool IsStored(const QMetaProperty& property) const override;

  // The live group this element composed, if any.
  KvLayoutGroup* LiveGroup() const;

  // Called after a composed group changed its tab (the view base releases and
  // reopens the data of grids on tabs). Returns the previous hook.
  using TabChangedHook = std::function<void(KvLayoutGroup& group)>;
  static TabChangedHook SetTabChangedHook(TabChangedHook hook);

 private:
  void applyOptions(KvLayoutGroup* group);
  void bindEvents(KvLayoutGroup* group);

  KvUi::TdxLayoutDirection layoutDirection_ = KvUi::ldVertical;
  TKvUILayoutGroupButtonOptions* buttonOptions_;
  TKvUILayoutGroupCaptionOptions* captionOptions_;
  TKvUILayoutGroupTabbedOptions* tabbedOptions_;
  bool expanded_ = true;
  bool hidden_ = false;
  bool showBorder_ = true;
  bool useIndent_ = true;
  TKvUILayoutGroupSizeOptions* sizeOptions_;
  TKvUILayoutGroupCustomizationOptions* customizationOptions_;
  bool locked_ = false;
  TKvUILayoutGroupOffsets* offsets_;
};
