#pragma once
// Variant rules of the system on QVariant, in one place.
//
// Representation:
//   Unassigned (Delphi Unassigned, varEmpty) = an invalid QVariant: QVariant().
//   Null       (Delphi Null, varNull)        = QVariant::fromValue(nullptr)
//               (QMetaType::Nullptr). A typed null QVariant, as database
//               layers produce (QVariant(QMetaType::fromType<int>())), is
//               Null too; a null object pointer is not (it is nil, not Null).
//   Currency   = QVariant::fromValue(KvDecimal) marked as a Currency (exact,
//               four places); any other KvDecimal is an exact number read
//               as varDouble that keeps its own digits.
//   Date       = QDateTime, QDate or QTime; as a number it is a TDateTime.
//   Strings    = QString (varUString); QByteArray is an 8-bit string (varString)
//               read as UTF-8.
//
// Conversions follow Delphi: Unassigned converts to 0, "", False and day
// zero; Null converts to a string as "" (VarToStr) but to any other type it
// raises EKvVariantError ("Nie można przekształcić wariantu typu (Null) na typ
// (Integer)"); a string converts to a number with the settings' decimal
// separator or '.'; True is -1 as a number; a float converts to an integer
// by rounding half to even.

#include "platform/base/KvDateTime.h"
#include "platform/base/KvFormatSettings.h"

#include <QtCore/QVariant>

class KvDecimal;

// Variant type codes as scripts see them (Delphi VarType).
constexpr int varEmpty = 0x0000;
constexpr int varNull = 0x0001;
constexpr int varSmallint = 0x0002;
constexpr int varInteger = 0x0003;
constexpr int varSingle = 0x0004;
constexpr int varDouble = 0x0005;
constexpr int varCurrency = 0x0006;
constexpr int varDate = 0x0007;
constexpr int varOleStr = 0x0008;
constexpr int varDispatch = 0x0009;
constexpr int varError = 0x000A;
constexpr int varBoolean = 0x000B;
constexpr int varVariant = 0x000C;
constexpr int varUnknown = 0x000D;
constexpr int varShortInt = 0x0010;
constexpr int varByte = 0x0011;
constexpr int varWord = 0x0012;
constexpr int varLongWord = 0x0013;
constexpr int varInt64 = 0x0014;
constexpr int varUInt64 = 0x0015;
constexpr int varStrArg = 0x0048;
constexpr int varString = 0x0100;
constexpr int varAny = 0x0101;
constexpr int varUString = 0x0102;
constexpr int varTypeMask = 0x0FFF;
constexpr int varArray = 0x2000;
constexpr int varByRef = 0x4000;

QVariant kvNull();
inline QVariant kvUnassigned() { return QVariant(); }
bool kvIsNull(const QVariant& v);
inline bool kvIsUnassigned(const QVariant& v) { return !v.isValid(); }
// Unassigned or Null.
bool kvIsEmptyOrNull(const QVariant& v);
// Null or an empty string (the scripts' VarIsSoftNull).
bool kvIsSoftNull(const QVariant& v);

// VarType code of a value: varEmpty, varNull, varInteger, varUString, ...
// QVariantList is varArray|varVariant, an object pointer varDispatch,
// anything else varUnknown.
int kvVarType(const QVariant& v);
// Delphi's name of a type code for messages: "Integer", "UnicodeString",
// "Array Variant", ...
QString kvVarTypeName(int varType);
// The code of a name "varInteger", "varString", ... compared exactly; -1 for none.
int kvVarTypeFromName(const QString& name);
bool kvVarIsNumeric(const QVariant& v);  // integer, float or currency
bool kvVarIsOrdinal(const QVariant& v);  // integer or boolean
bool kvVarIsFloat(const QVariant& v);    // single, double, currency
bool kvVarIsStr(const QVariant& v);
// A KvDecimal marked as a Currency.
bool kvVarIsCurrency(const QVariant& v);

// Conversions (raise EKvVariantError when the value cannot convert).
QString kvVarToStr(const QVariant& v, const KvFormatSettings& fs = kvFormatSettings());
// As kvVarToStr, with `nullText` for Null (Delphi VarToStrDef).
QString kvVarToStrDef(const QVariant& v, const QString& nullText, const KvFormatSettings& fs = kvFormatSettings());
int kvVarToInt(const QVariant& v, const KvFormatSettings& fs = kvFormatSettings());
qint64 kvVarToInt64(const QVariant& v, const KvFormatSettings& fs = kvFormatSettings());
double kvVarToFloat(const QVariant& v, const KvFormatSettings& fs = kvFormatSettings());
// A KvDecimal marked as a Currency.
KvDecimal kvVarToCurrency(const QVariant& v, const KvFormatSettings& fs = kvFormatSettings());
bool kvVarToBool(const QVariant& v, const KvFormatSettings& fs = kvFormatSettings());
TDateTime kvVarToDateTime(const QVariant& v, const KvFormatSettings& fs = kvFormatSettings());

// VarAsType: the value converted to a type code. Null stays Null and
// Unassigned to varNull is Null; varDate gives a QDateTime, varUString,
// varString and varOleStr a QString, varCurrency a KvDecimal marked as a Currency; integer codes
// give the matching Qt integer type after a range check.
QVariant kvVarAsType(const QVariant& v, int varType, const KvFormatSettings& fs = kvFormatSettings());
// Wraps a TDateTime as a varDate variant.
QVariant kvVarFromDateTime(TDateTime value);

// Comparison with Delphi rules: Unassigned equals 0, "" and False and is
// smaller than other values; Null equals only Null and is smaller than any
// other value; a string against a number compares as numbers (the string is
// converted, EKvVariantError when it is not a number); two strings compare
// case-sensitively by code point; dates compare as TDateTime.
enum class KvVarRelation { LessThan = -1, Equal = 0, GreaterThan = 1 };
KvVarRelation kvVarCompare(const QVariant& a, const QVariant& b, const KvFormatSettings& fs = kvFormatSettings());
bool kvVarEquals(const QVariant& a, const QVariant& b, const KvFormatSettings& fs = kvFormatSettings());
// Compare for sorting: never raises (mismatched kinds order by type code,
// then by text).
int kvVarSortCompare(const QVariant& a, const QVariant& b);

// Arithmetic with Delphi rules: Null in, Null out; Unassigned counts as 0
// (or "" against a string); string + string concatenates, a string with a
// number is converted to a number; integer results grow to Int64 and then to
// Double rather than overflow; '/' always gives a Double; currency stays
// exact with integers and other currencies; date +/- number is a date and
// date - date a Double; division by zero raises EKvDivByZero.
enum class KvVarOp { Add, Subtract, Multiply, Divide, IntDivide, Modulus, And, Or, Xor, Shl, Shr };
QVariant kvVarOp(KvVarOp op, const QVariant& a, const QVariant& b, const KvFormatSettings& fs = kvFormatSettings());
QVariant kvVarNeg(const QVariant& v, const KvFormatSettings& fs = kvFormatSettings());
// Boolean not for booleans, bitwise not for integers.
QVariant kvVarNot(const QVariant& v, const KvFormatSettings& fs = kvFormatSettings());

inline QVariant kvVarAdd(const QVariant& a, const QVariant& b) { return kvVarOp(KvVarOp::Add, a, b); }
inline QVariant kvVarSub(const QVariant& a, const QVariant& b) { return kvVarOp(KvVarOp::Subtract, a, b); }
inline QVariant kvVarMul(const QVariant& a, const QVariant& b) { return kvVarOp(KvVarOp::Multiply, a, b); }
inline QVariant kvVarDiv(const QVariant& a, const QVariant& b) { return kvVarOp(KvVarOp::Divide, a, b); }
