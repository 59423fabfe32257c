#pragma once
// Enumerations and sets that UI elements store, with the identifiers stored
// page definitions carry. Text alignment is the data layer's TAlignment
// (taLeftJustify, taRightJustify, taCenter). KvUiLayoutMap.h maps these onto
// the layout control's own types.

#include "platform/db/dataset/KvDataSetTypes.h"

#include <QtCore/QObject>

namespace KvUi {
Q_NAMESPACE

enum TdxLayoutAlignHorz { ahLeft, ahCenter, ahRight, ahClient, ahParentManaged };
Q_ENUM_NS(TdxLayoutAlignHorz)

enum TdxLayoutAlignVert { avTop, avCenter, avBottom, avClient, avParentManaged };
Q_ENUM_NS(TdxLayoutAlignVert)

enum TdxAlignmentVert { tavTop, tavCenter, tavBottom };
Q_ENUM_NS(TdxAlignmentVert)

enum TdxCaptionLayout { clLeft, clTop, clRight, clBottom };
Q_ENUM_NS(TdxCaptionLayout)

enum TdxLayoutDirection { ldHorizontal, ldVertical, ldTabbed };
Q_ENUM_NS(TdxLayoutDirection)

enum TdxLayoutGroupButtonsAlignment { gbaLeft, gbaRight };
Q_ENUM_NS(TdxLayoutGroupButtonsAlignment)

enum TcxPCButtonMode { cbmNone, cbmActiveTab, cbmEveryTab, cbmActiveAndHoverTabs };
Q_ENUM_NS(TcxPCButtonMode)

enum TcxPCNavigatorPosition { npLeftTop, npLeftBottom, npRightTop, npRightBottom };
Q_ENUM_NS(TcxPCNavigatorPosition)

enum TcxTabPosition { tpTop, tpBottom, tpLeft, tpRight };
Q_ENUM_NS(TcxTabPosition)

// Sets: each flag is 1 << the member's ordinal.
enum TcxPCOption {
  pcoAlwaysShowGoDialogButton = 1 << 0,
  pcoCloseButton = 1 << 1,
  pcoFixedTabWidthWhenRotated = 1 << 2,
  pcoGoDialog = 1 << 3,
  pcoGradient = 1 << 4,
  pcoGradientClientArea = 1 << 5,
  pcoNoArrows = 1 << 6,
  pcoRedrawOnResize = 1 << 7,
  pcoSort = 1 << 8,
  pcoTopToBottomText = 1 << 9,
  pcoUsePageColorForTab = 1 << 10
};
Q_DECLARE_FLAGS(TcxPCOptions, TcxPCOption)
Q_FLAG_NS(TcxPCOptions)

enum TdxCaptionOptionsVisibleElement { cveImage = 1 << 0, cveText = 1 << 1 };
Q_DECLARE_FLAGS(TdxCaptionOptionsVisibleElements, TdxCaptionOptionsVisibleElement)
Q_FLAG_NS(TdxCaptionOptionsVisibleElements)

}  // namespace KvUi
Q_DECLARE_OPERATORS_FOR_FLAGS(KvUi::TcxPCOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(KvUi::TdxCaptionOptionsVisibleElements)

using TdxLayoutAlignHorz = KvUi::TdxLayoutAlignHorz;
using TdxLayoutAlignVert = KvUi::TdxLayoutAlignVert;
using TdxAlignmentVert = KvUi::TdxAlignmentVert;
using TdxCaptionLayout = KvUi::TdxCaptionLayout;
using TdxLayoutDirection = KvUi::TdxLayoutDirection;
using TdxLayoutGroupButtonsAlignment = KvUi::TdxLayoutGroupButtonsAlignment;
using TcxPCButtonMode = KvUi::TcxPCButtonMode;
using TcxPCNavigatorPosition = KvUi::TcxPCNavigatorPosition;
using TcxTabPosition = KvUi::TcxTabPosition;
using TcxPCOptions = KvUi::TcxPCOptions;
using TdxCaptionOptionsVisibleElements = KvUi::TdxCaptionOptionsVisibleElements;

// The tab options a new tabbed group starts with (the set value 177).
inline constexpr int kvDefaultPCOptions =
    KvUi::pcoAlwaysShowGoDialogButton | KvUi::pcoGradient | KvUi::pcoGradientClientArea | KvUi::pcoRedrawOnResize;
