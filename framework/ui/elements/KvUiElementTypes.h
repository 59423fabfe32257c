/*
 * Declares its enumerations in a namespace with a meta-object of its own, which lets Qt turn each
 * registered identifier into its number and back at run time. The identifiers are therefore data
 * as well as code: renaming one breaks the lookup of stored text.
 */
#pragma once
// Enumerations and sets of the buttons, bars, tabs and search boxes of pages,
// with the identifiers stored page definitions carry.

#include <QtCore/QObject>

namespace KvUiEl {
Q_NAMESPACE

enum TKvUIButtonType { bkStandard, bkImageOnly, bkTextOnly, bkDropDown };
Q_ENUM_NS(TKvUIButtonType)

enum TKvUIButtonAlign { alignLeft, alignRight };
Q_ENUM_NS(TKvUIButtonAlign)

enum TKvButtonRowColor { pclBlue, pclGreen };
Q_ENUM_NS(TKvButtonRowColor)

enum TcxButtonKind { cxbkStandard, cxbkDropDown, cxbkDropDownButton, cxbkCommandLink, cxbkOfficeDropDown };
Q_ENUM_NS(TcxButtonKind)

enum TKvUIBorder { bLeft = 1 << 0, bTop = 1 << 1, bRight = 1 << 2, bBottom = 1 << 3 };
// Each side is one bit, so left and bottom together give 1 + 8 = 9 and all four give 15.
Q_DECLARE_FLAGS(TKvUIBorders, TKvUIBorder)
Q_FLAG_NS(TKvUIBorders)

enum TdxBarItemAlign { iaLeft, iaCenter, iaRight, iaClient };
Q_ENUM_NS(TdxBarItemAlign)

enum TdxBarItemPosition { ipBeginsNewRow, ipBeginsNewColumn, ipContinuesRow };
Q_ENUM_NS(TdxBarItemPosition)

enum TdxBarPaintStyle { psStandard, psCaption, psCaptionInMenu, psCaptionGlyph };
Q_ENUM_NS(TdxBarPaintStyle)

enum TdxBarButtonStyle { bsDefault, bsChecked, bsDropDown, bsCheckedDropDown };
Q_ENUM_NS(TdxBarButtonStyle)

enum TdxBarMenuItemSize { misNormal, misLarge };
Q_ENUM_NS(TdxBarMenuItemSize)

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
Q_ENUM_NS(TAlign)

}  // namespace KvUiEl
// Without these operators bLeft | bTop would be a plain int, which does not convert to
// TKvUIBorders.
Q_DECLARE_OPERATORS_FOR_FLAGS(KvUiEl::TKvUIBorders)
