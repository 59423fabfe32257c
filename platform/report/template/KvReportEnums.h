#pragma once
// Enumerations of the report template. Keys are the stored identifiers.

#include <QtCore/QObject>

namespace KvReportEnums {
Q_NAMESPACE
// Where printing of a data set starts and ends.
enum TKvRangeBegin { rbFirst, rbCurrent };
Q_ENUM_NS(TKvRangeBegin)
enum TKvRangeEnd { reLast, reCurrent, reCount };
Q_ENUM_NS(TKvRangeEnd)
enum TKvPageOrientation { poPortrait, poLandscape };
Q_ENUM_NS(TKvPageOrientation)
enum TKvHAlign { haLeft, haRight, haCenter, haBlock };
Q_ENUM_NS(TKvHAlign)
enum TKvVAlign { vaTop, vaBottom, vaCenter };
Q_ENUM_NS(TKvVAlign)
// How a text's values are formatted with its DisplayFormat mask.
enum TKvDisplayFormatKind { fkText, fkNumeric, fkDateTime, fkBoolean };
Q_ENUM_NS(TKvDisplayFormatKind)
// Query parameter types.
enum TKvParamType { ptString, ptInteger, ptFloat, ptCurrency, ptDate, ptDateTime, ptBoolean };
Q_ENUM_NS(TKvParamType)
enum TKvFrameLine { ftLeft = 1 << 0, ftRight = 1 << 1, ftTop = 1 << 2, ftBottom = 1 << 3 };
Q_DECLARE_FLAGS(TKvFrameLines, TKvFrameLine)
Q_FLAG_NS(TKvFrameLines)
}  // namespace KvReportEnums
Q_DECLARE_OPERATORS_FOR_FLAGS(KvReportEnums::TKvFrameLines)

// Accessors of a plain published value: getter Name(), setter SetName(v).
#define KV_REPORT_FIELD(Type, Name, Init)            \
 public:                                             \
  Type Name() const { return m_##Name; }             \
  void Set##Name(const Type& value) { m_##Name = value; } \
                                                     \
 private:                                            \
  Type m_##Name = Init;                              \
                                                     \
 public:
