#pragma once
// Enumerations and sets that definition objects store, with the identifiers
// stored definitions carry (they are written and read by these names). The
// data-access layer's own meta enumerations are used where it has them
// (KvDb: alignment, field kind, fetch and count modes, check time,
// auto-refresh; KvUpd: update, refresh and lock modes, generator point).
// The others are declared here; where the data-access layer has the type as
// a plain enum (TFieldType, TFDMacroDataType, TFDStanAsyncMode) the ordinals
// match it, checked below. Identifiers that two types share (arNone) live in
// separate scopes.

#include "platform/db/conn/KvDbTypes.h"
#include "platform/db/dataset/KvDataSetTypes.h"
#include "platform/db/update/KvUpdateTypes.h"

#include <QtCore/QObject>

namespace KvDef {
Q_NAMESPACE

enum TFieldType {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate,
  ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle,
  ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray, ftReference,
  ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd,
  ftFixedWideChar, ftWideMemo, ftOraTimeStamp, ftOraInterval, ftLongWord, ftShortint, ftByte, ftExtended,
  ftConnection, ftParams, ftStream, ftTimeStampOffset, ftObject, ftSingle
};
Q_ENUM_NS(TFieldType)

enum TFDMacroDataType { mdUnknown, mdString, mdIdentifier, mdInteger, mdBoolean, mdFloat, mdDate, mdTime, mdDateTime, mdRaw };
Q_ENUM_NS(TFDMacroDataType)

enum TFDStanAsyncMode { amBlocking, amNonBlocking, amCancelDialog, amAsync };
Q_ENUM_NS(TFDStanAsyncMode)










enum TFDPhysCommandKind {
  skUnknown, skSelect, skSelectForLock, skSelectForUnLock, skDelete, skInsert, skMerge, skUpdate, skCreate,
  skAlter, skDrop, skStoredProc, skStoredProcWithCrs, skStoredProcNoCrs, skExecute, skStartTransaction,
  skCommit, skRollback, skSet, skSetSchema, skOther, skNotResolved
};
Q_ENUM_NS(TFDPhysCommandKind)

enum TKvParamType { ptParamIn, prParamOut };
Q_ENUM_NS(TKvParamType)

// Sets: each flag is 1 << the member's ordinal.
enum TProviderFlag { pfInUpdate = 1 << 0, pfInWhere = 1 << 1, pfInKey = 1 << 2, pfHidden = 1 << 3 };
Q_DECLARE_FLAGS(TProviderFlags, TProviderFlag)
Q_FLAG_NS(TProviderFlags)

enum TFDDataOption {
  coAllowNull = 1 << 0, coUnique = 1 << 1, coReadOnly = 1 << 2, coInUpdate = 1 << 3, coInWhere = 1 << 4,
  coInKey = 1 << 5, coAfterInsChanged = 1 << 6, coAfterUpdChanged = 1 << 7
};
Q_DECLARE_FLAGS(TFDDataOptions, TFDDataOption)
Q_FLAG_NS(TFDDataOptions)

enum TcxStyleValue { svBitmap = 1 << 0, svColor = 1 << 1, svFont = 1 << 2, svTextColor = 1 << 3 };
Q_DECLARE_FLAGS(TcxStyleValues, TcxStyleValue)
Q_FLAG_NS(TcxStyleValues)

}  // namespace KvDef
Q_DECLARE_OPERATORS_FOR_FLAGS(KvDef::TProviderFlags)
Q_DECLARE_OPERATORS_FOR_FLAGS(KvDef::TFDDataOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(KvDef::TcxStyleValues)


// What a statement is for: the data-access layer's request kinds.
using TFDActionRequest = KvUpd::TFDUpdateRequest;

static_assert(int(KvDef::ftSingle) == int(::ftSingle) && int(KvDef::ftWideMemo) == int(::ftWideMemo));
static_assert(int(KvDef::mdRaw) == int(::mdRaw));
static_assert(int(KvDef::amAsync) == int(::amAsync));
