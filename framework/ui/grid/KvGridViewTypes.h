#pragma once
// Enumerations a grid view definition stores, with the identifiers stored
// pages carry.

#include <QtCore/QObject>

namespace KvGridUi {
Q_NAMESPACE

enum TcxGridLines { glBoth, glNone, glVertical, glHorizontal };
Q_ENUM_NS(TcxGridLines)

enum TcxGridGroupByHeaderLayout { ghlVerticallyShifted, ghlHorizontal };
Q_ENUM_NS(TcxGridGroupByHeaderLayout)

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
Q_ENUM_NS(TScrollStyle)

enum TcxGridShowEditButtons { gsebNever, gsebForFocusedRecord, gsebAlways };
Q_ENUM_NS(TcxGridShowEditButtons)

enum TcxInplaceEditAutoHeight { eahNone, eahEditor, eahRow };
Q_ENUM_NS(TcxInplaceEditAutoHeight)

}  // namespace KvGridUi
