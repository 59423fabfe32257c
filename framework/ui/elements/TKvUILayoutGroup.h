#pragma once
// The layout-group element pages are built of.

#include "framework/ui/elements/TKvUICustomLayoutGroup.h"

class TKvUILayoutGroup : public TKvUICustomLayoutGroup {
  Q_OBJECT
  KV_PROP_D(KvUi::TdxLayoutAlignHorz, AlignHorz, "ahParentManaged", "", "")
  KV_PROP_D(KvUi::TdxLayoutAlignVert, AlignVert, "avParentManaged", "", "")
  KV_PROP(TKvUILayoutGroupButtonOptions*, ButtonOptions, "", "")
  KV_PROP(TKvUILayoutGroupCaptionOptions*, CaptionOptions, "", "")
  KV_PROP(TKvUILayoutGroupCustomizationOptions*, CustomizeOptions, "", "")
  KV_PROP_D(bool, Expanded, "True", "", "")
  KV_PROP_D(bool, Hidden, "False", "", "")
  KV_PROP_D(KvUi::TdxLayoutDirection, LayoutDirection, "ldVertical", "", "")
  KV_PROP_D(bool, Locked, "False", "", "")
  KV_PROP(TKvUILayoutGroupOffsets*, Offsets, "", "")
  // Stored as the group's own border flag, so a hidden group keeps its border
  // through a save and a read (ShowBorder() reads false while hidden).
  Q_PROPERTY(bool ShowBorder READ BorderFlag WRITE SetShowBorder)
  Q_CLASSINFO("kvt:ShowBorder", "")
  Q_CLASSINFO("kvh:ShowBorder", "")
  Q_CLASSINFO("kvd:ShowBorder", "True")
  KV_PROP(TKvUILayoutGroupSizeOptions*, SizeOptions, "", "")
  KV_PROP(TKvUILayoutGroupTabbedOptions*, TabbedOptions, "", "")
  KV_PROP_D(bool, UseIndent, "True", "", "")
  KV_PROP_D(bool, Visible, "True", "", "")
 public:
  Q_INVOKABLE explicit TKvUILayoutGroup(QObject* owner = nullptr) : TKvUICustomLayoutGroup(owner) {}
};
