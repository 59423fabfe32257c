/*
 * Translates PostgreSQL type numbers and type modifiers into field types, sizes and precisions;
 * numbers without a case of their own are treated as wide strings.
 */
#include "platform/db/conn/KvColumnInfo.h"

TFieldType KvPgTypes::fieldTypeOf(unsigned oid) {
  switch (oid) {
    case 16: return ftBoolean;
    case 21: return ftSmallint;
    case 23: return ftInteger;
    case 20: return ftLargeint;
    case 26: return ftLongWord;
    case 700: return ftSingle;
    case 701: return ftFloat;
    case 790: return ftCurrency;
    case 1700: return ftFMTBcd;
    case 1082: return ftDate;
    case 1083: case 1266: return ftTime;
    case 1114: return ftDateTime;
    case 1184: return ftTimeStampOffset;
    case 17: return ftBlob;
    case 25: case 142: case 114: case 3802: return ftWideMemo;
    case 1043: case 19: return ftWideString;
    case 1042: case 18: return ftFixedWideChar;
    case 2950: return ftGuid;
    default: return ftWideString;
  }
}

bool KvPgTypes::isCurrencyNumeric(int mod) {
  if (mod < 4) return false;
  // Precision sits in the high 16 bits and scale in the low 16, after an offset of 4:
  // numeric(12,2) arrives as 786438 and passes, with 10 digits before the point.
  const int precision = ((mod - 4) >> 16) & 0xffff, scale = (mod - 4) & 0xffff;
  return precision <= 18 && scale <= 4 && precision - scale <= 14;
}

void KvPgTypes::applyModifier(KvColumnInfo& c, int mod) {
  // A negative modifier means none was declared, so the column keeps its values. typeOid must be
  // set before the call.
  if (mod < 0) return;
  switch (c.typeOid) {
    case 1042:
    case 1043:
      // varchar(20) carries 24.
      if (mod >= 4) c.size = mod - 4;
      break;
    case 1700:
      if (mod >= 4) {
        c.precision = ((mod - 4) >> 16) & 0xffff;
        c.scale = (mod - 4) & 0xffff;
      }
      break;
    case 1083:
    case 1114:
    case 1184:
    // Time types carry their fraction digits directly, without the offset of 4.
    case 1266: c.precision = mod; break;
    default: break;
  }
}
