/*
 * Maps a dataset field's type to the value type the expression engine computes with, as one switch
 * without state.
 */
#include "platform/db/expr/KvExprFieldType.h"

KvExprType kvExprTypeOfField(TFieldType type) {
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
    // A GUID counts as text, so it takes part in expressions as a string.
    case ftGuid: return KvExprType::String;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
    case ftByte: return KvExprType::Integer;
    case ftBoolean: return KvExprType::Boolean;
    case ftFloat:
    case ftSingle:
    case ftExtended: return KvExprType::Float;
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return KvExprType::Decimal;
    case ftDate: return KvExprType::Date;
    case ftTime: return KvExprType::Time;
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftTimeStampOffset: return KvExprType::DateTime;
    // A field type without a case of its own ends up as Unknown, so a newly added one needs a case
    // here before it gets a value type.
    default: return KvExprType::Unknown;
  }
}
