#pragma once
// Enumerations and sets that view fields and bands store, with the
// identifiers stored page definitions carry.

#include <QtCore/QObject>

namespace KvView {
Q_NAMESPACE

// How a column's editor buttons show.
enum TcxGridItemShowEditButtons { isebDefault, isebNever, isebAlways };
Q_ENUM_NS(TcxGridItemShowEditButtons)

enum TdxSortOrder { soNone, soAscending, soDescending };
Q_ENUM_NS(TdxSortOrder)

// Whether a column sorts by its display text instead of its value.
enum TcxGridItemSortByDisplayText { isbtDefault, isbtOn, isbtOff };
Q_ENUM_NS(TcxGridItemSortByDisplayText)

enum TcxSummaryKind { skNone, skSum, skMin, skMax, skCount, skAverage };
Q_ENUM_NS(TcxSummaryKind)

// Where a band is held while the view scrolls sideways.
enum TcxGridColumnFixedKind { fkNone, fkLeft, fkRight, fkLeftDynamic };
Q_ENUM_NS(TcxGridColumnFixedKind)

enum TcxGridCardViewRowKind { rkData, rkCaption, rkCategory };
Q_ENUM_NS(TcxGridCardViewRowKind)

// Where a help text of an edit-view field shows.
enum TKvHelpTextType {
  httUnderCaptionAndEdit, httUnderEdit, httCaptionIcon, httCaptionLink, httEditIcon, httInsideEdit, httHint
};
Q_ENUM_NS(TKvHelpTextType)

enum TcxEditButtonKind { bkEllipsis, bkDown, bkGlyph, bkText };
Q_ENUM_NS(TcxEditButtonKind)

enum TcxPivotGridFieldArea { faColumn, faRow, faFilter, faData };
Q_ENUM_NS(TcxPivotGridFieldArea)

enum TcxPivotGridGroupInterval {
  giDefault, giDate, giDateDay, giDateDayOfWeek, giDateDayOfYear, giDateWeekOfMonth, giDateWeekOfYear,
  giDateMonth, giDateQuarter, giDateYear, giYearAge, giMonthAge, giWeekAge, giDayAge, giAlphabetical, giCustom,
  giNumeric
};
Q_ENUM_NS(TcxPivotGridGroupInterval)

enum TcxPivotGridSummaryType { stCount, stSum, stMin, stMax, stAverage, stStdDev, stStdDevP, stVariance,
                               stVarianceP, stCustom };
Q_ENUM_NS(TcxPivotGridSummaryType)

enum TcxPivotGridSummaryVariation { svNone, svAbsolute, svPercent, svPercentOfColumn, svPercentOfRow };
Q_ENUM_NS(TcxPivotGridSummaryVariation)

enum TcxPivotGridTotalsVisibility { tvAutomatic, tvCustom, tvNone };
Q_ENUM_NS(TcxPivotGridTotalsVisibility)

}  // namespace KvView

// The set of pivot areas (bit 1 << the area's ordinal), kept apart so that
// its members carry the areas' own identifiers.
namespace KvPivotAreas {
Q_NAMESPACE
enum TcxPivotGridFieldAreaFlag { faColumn = 1 << 0, faRow = 1 << 1, faFilter = 1 << 2, faData = 1 << 3 };
Q_DECLARE_FLAGS(TcxPivotGridFieldAreas, TcxPivotGridFieldAreaFlag)
Q_FLAG_NS(TcxPivotGridFieldAreas)
}  // namespace KvPivotAreas
Q_DECLARE_OPERATORS_FOR_FLAGS(KvPivotAreas::TcxPivotGridFieldAreas)

// Every area allowed.
inline constexpr int kvAllPivotAreas =
    KvPivotAreas::faColumn | KvPivotAreas::faRow | KvPivotAreas::faFilter | KvPivotAreas::faData;
