/*
 * Gives the enumerations run-time key names through Qt's meta-object system, so that values can be
 * turned into text and back. Renaming an enumerator therefore changes what stored settings must
 * contain.
 */
#pragma once
// Enumerations of the editors' stored settings; the keys are the identifiers
// stored edit properties use.

#include <QtCore/QObject>

namespace KvEd {
// Q_ENUM_NS works only in a namespace that carries this macro.
Q_NAMESPACE

enum TcxEditDropDownListStyle { lsEditFixedList, lsEditList, lsFixedList };
Q_ENUM_NS(TcxEditDropDownListStyle)

enum TcxEditButtonKind { bkEllipsis, bkDown, bkGlyph, bkText };
Q_ENUM_NS(TcxEditButtonKind)

enum TcxEditMaskKind { emkStandard, emkRegExpr, emkRegExprEx };
Q_ENUM_NS(TcxEditMaskKind)

enum TcxSpinEditValueType { vtInt, vtFloat };
Q_ENUM_NS(TcxSpinEditValueType)

enum TcxCalendarKind { ckDate, ckDateTime };
Q_ENUM_NS(TcxCalendarKind)

enum TcxTimeEditTimeFormat { tfHourMinSec, tfHourMin, tfHour };
Q_ENUM_NS(TcxTimeEditTimeFormat)

enum TcxScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
Q_ENUM_NS(TcxScrollStyle)

enum TcxCheckBoxNullValueShowingStyle { nssUnchecked, nssGrayedChecked, nssInactive };
Q_ENUM_NS(TcxCheckBoxNullValueShowingStyle)

enum TcxBlobEditKind { bekAuto, bekMemo, bekPict, bekOle, bekBlob };
Q_ENUM_NS(TcxBlobEditKind)

enum TcxImageAlign { iaLeft, iaRight };
Q_ENUM_NS(TcxImageAlign)

enum TcxCheckStatesValueFormat { cvfInteger, cvfIndices, cvfCaptions, cvfStatesString };
// With items A, B, C and the first and last checked, the four formats give 5, "0;2", "A;C" and
// "101".
Q_ENUM_NS(TcxCheckStatesValueFormat)

enum TcxOrientation { orHorizontal, orVertical };
Q_ENUM_NS(TcxOrientation)

}  // namespace KvEd
