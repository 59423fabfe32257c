/*
 * Converts stored enumerations by casting their number, with the overload picked by the argument's
 * type. That is right only while both sides number their members alike, so compile-time assertions
 * below pin chosen members, mostly the last of each enumeration.
 */
#pragma once
// The stored UI enumerations as the layout control's types and back.

#include "framework/ui/elements/KvUiTypes.h"
#include "platform/widgets/layout/KvLayoutTypes.h"

inline KvAlignHorz KvToLayout(KvUi::TdxLayoutAlignHorz a) { return static_cast<KvAlignHorz>(a); }
inline KvAlignVert KvToLayout(KvUi::TdxLayoutAlignVert a) { return static_cast<KvAlignVert>(a); }
inline KvTextAlignVert KvToLayout(KvUi::TdxAlignmentVert a) { return static_cast<KvTextAlignVert>(a); }
inline KvCaptionLayout KvToLayout(KvUi::TdxCaptionLayout a) { return static_cast<KvCaptionLayout>(a); }
inline KvLayoutDirection KvToLayout(KvUi::TdxLayoutDirection d) { return static_cast<KvLayoutDirection>(d); }
inline KvGroupButtonsAlignment KvToLayout(KvUi::TdxLayoutGroupButtonsAlignment a) {
  return static_cast<KvGroupButtonsAlignment>(a);
}
inline KvCloseButtonMode KvToLayout(KvUi::TcxPCButtonMode m) { return static_cast<KvCloseButtonMode>(m); }
inline KvTabNavigatorPosition KvToLayout(KvUi::TcxPCNavigatorPosition p) {
  return static_cast<KvTabNavigatorPosition>(p);
}
inline KvTabPosition KvToLayout(KvUi::TcxTabPosition p) { return static_cast<KvTabPosition>(p); }
inline KvTextAlign KvToLayout(KvDb::TAlignment a) { return static_cast<KvTextAlign>(a); }
// A set crosses as a bare bit mask, since a combination such as 177 is no single member.
inline unsigned KvToLayout(KvUi::TcxPCOptions o) { return static_cast<unsigned>(o.toInt()); }

// Same order on both sides; a change on either side fails here.
static_assert(int(KvAlignHorz::ParentManaged) == KvUi::ahParentManaged);
// The last member moves when one is added or removed before it: avParentManaged is 4 because four
// members precede it.
static_assert(int(KvAlignVert::ParentManaged) == KvUi::avParentManaged);
static_assert(int(KvTextAlignVert::Bottom) == KvUi::tavBottom);
static_assert(int(KvCaptionLayout::Bottom) == KvUi::clBottom);
static_assert(int(KvLayoutDirection::Tabbed) == KvUi::ldTabbed);
static_assert(int(KvGroupButtonsAlignment::Right) == KvUi::gbaRight);
static_assert(int(KvCloseButtonMode::ActiveAndHoverTabs) == KvUi::cbmActiveAndHoverTabs);
static_assert(int(KvTabNavigatorPosition::RightBottom) == KvUi::npRightBottom);
static_assert(int(KvTabPosition::Right) == KvUi::tpRight);
// The stored order is left, right, center, so both Right and Center are pinned.
static_assert(int(KvTextAlign::Right) == KvDb::taRightJustify && int(KvTextAlign::Center) == KvDb::taCenter);
static_assert(unsigned(KvTabOption::UsePageColorForTab) == unsigned(KvUi::pcoUsePageColorForTab));
// 177 is 1 + 16 + 32 + 128: go-dialog button, gradient, gradient client area and redraw on resize.
static_assert(KvTabOption::Defaults == unsigned(kvDefaultPCOptions) && kvDefaultPCOptions == 177);
