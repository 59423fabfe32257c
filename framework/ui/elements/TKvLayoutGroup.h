#pragma once
// The live group a nested layout-group element composes. Every change of its
// visibility is offered to the page script first: "<form>_OnGetItemVisible"
// gets [group, name, visible, handled] and may change the last two.

#include "platform/base/meta/KvMeta.h"
#include "platform/base/meta/TPersistent.h"
#include "platform/widgets/layout/KvLayoutGroup.h"

#include <QtCore/QPointer>

class TKvLayoutGroup;
class TKvUICustomLayoutGroup;

// What the layout customization window may do with the group.
class TKvLayoutGroupCustomizationOptions : public TPersistent {
  Q_OBJECT
  KV_PROP_D(bool, CanDragDrop, "False", "", "")
  KV_PROP_D(bool, ItemVisibility, "False", "", "")
 public:
  explicit TKvLayoutGroupCustomizationOptions(TKvLayoutGroup* group);
  bool CanDragDrop() const;
  void SetCanDragDrop(bool v);
  bool ItemVisibility() const;
  void SetItemVisibility(bool v);

 private:
  TKvLayoutGroup* group_;
};

class TKvLayoutGroup : public KvLayoutGroup {
  Q_OBJECT
 public:
  Q_INVOKABLE TKvLayoutGroup();
  ~TKvLayoutGroup() override;

  TKvLayoutGroupCustomizationOptions* CustomizeOptions() const { return customizeOptions_; }
  // The element that made the group (nullptr once it is gone).
  TKvUICustomLayoutGroup* LayoutGroup() const;
  void SetLayoutGroup(TKvUICustomLayoutGroup* element);
  // The visibility last asked for (before the script had its say).
  bool GroupVisible() const { return groupVisible_; }

 private:
  void onVisibility(bool& visible, bool& handled);

  TKvLayoutGroupCustomizationOptions* customizeOptions_;
  QPointer<QObject> layoutGroup_;
  bool groupVisible_ = true;
};
