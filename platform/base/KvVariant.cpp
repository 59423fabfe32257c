/*
 * Gives QVariant the conversion, comparison and arithmetic rules of Delphi variants. kindOf()
 * sorts a value into a few kinds, and the converters, kvVarCompare and kvVarOp choose their path
 * by those kinds instead of by Qt type. Empty (an invalid QVariant) and Null (a valid one holding
 * nullptr or a typed null) are separate: Empty mostly acts as zero or empty text, while Null
 * passes through arithmetic and is refused by the plain number, date and Boolean conversions.
 * Integers, Currency and KvDecimal values stay exact where the rules allow and otherwise fall back
 * to double. Failures are thrown as exceptions, and no state changes between calls.
 */
#include "platform/base/KvVariant.h"

#include "platform/base/KvDecimal.h"
#include "platform/base/KvError.h"
#include "platform/base/KvFormat.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>

#include <cmath>
#include <limits>

namespace {

// How the rules see a value.
enum class Kind { Empty, Null, Bool, Int, Float, Currency, Date, String, Other };

bool isIntType(int id) {
  switch (id) {
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
      return true;
    default:
      return false;
  }
}

// An exact decimal: the rules read it as a float (a Currency as a Currency)
// and write it with its own digits.
bool isDecimal(const QVariant& v) { return v.metaType() == QMetaType::fromType<KvDecimal>(); }

// Requires isDecimal(v), because the storage is cast unchecked. The reference points into the
// variant and lasts only as long as its value does.
const KvDecimal& decimalOf(const QVariant& v) { return *static_cast<const KvDecimal*>(v.constData()); }

// Null is tested before the types, so a typed null string is Null and not String. Lists and object
// pointers end up as Other, which the converters refuse.
Kind kindOf(const QVariant& v) {
  if (!v.isValid()) return Kind::Empty;
  if (kvIsNull(v)) return Kind::Null;
  const int id = v.metaType().id();
  if (id == QMetaType::Bool) return Kind::Bool;
  if (isIntType(id)) return Kind::Int;
  if (id == QMetaType::Double || id == QMetaType::Float) return Kind::Float;
  if (isDecimal(v)) return decimalOf(v).isCurrency() ? Kind::Currency : Kind::Float;
  if (id == QMetaType::QDateTime || id == QMetaType::QDate || id == QMetaType::QTime) return Kind::Date;
  if (id == QMetaType::QString || id == QMetaType::QChar || id == QMetaType::QByteArray) return Kind::String;
  return Kind::Other;
}

// 64-bit or wider integer types make the result of arithmetic Int64.
bool isWideInt(const QVariant& v) {
  const int id = v.metaType().id();
  return id == QMetaType::LongLong || id == QMetaType::ULongLong || id == QMetaType::Long || id == QMetaType::ULong;
}

// A number the rules keep exact (integer, Boolean, Currency, exact decimal)
// as a decimal; nullopt for floats, dates, strings and the rest.
std::optional<KvDecimal> exactOf(const QVariant& v) {
  const int id = v.metaType().id();
  if (isDecimal(v)) return decimalOf(v);
  if (id == QMetaType::Bool) return KvDecimal(v.toBool() ? -1 : 0);
  if (isIntType(id)) {
    // Unsigned 64-bit values go through __int128, since those above the Int64 maximum would turn
    // negative as a qint64.
    if (id == QMetaType::ULongLong || id == QMetaType::ULong) {
      const qulonglong u = v.toULongLong();
      return KvDecimal::fromScaled(static_cast<__int128>(u), 0);
    }
    return KvDecimal(v.toLongLong());
  }
  return std::nullopt;
}

// True when a value is an exact decimal that is not a Currency.
bool isPlainDecimal(const QVariant& v) { return isDecimal(v) && !decimalOf(v).isCurrency(); }

// A float or a plain exact decimal as a double.
double floatOf(const QVariant& v) { return isDecimal(v) ? decimalOf(v).toDouble() : v.toDouble(); }

// Being noreturn, this may close a switch case or a function that has a result without a break or
// return after it.
[[noreturn]] void castError(const QVariant& v, int target) {
  throw EKvVariantError(QStringLiteral("Nie można przekształcić wariantu typu (%1) na typ (%2)")
                            .arg(kvVarTypeName(kvVarType(v)), kvVarTypeName(target)));
}

[[noreturn]] void overflowError(const QVariant& v, int target) {
  throw EKvVariantError(QStringLiteral("Przepełnienie przy konwersji wariantu typu (%1) na typ (%2)")
                            .arg(kvVarTypeName(kvVarType(v)), kvVarTypeName(target)));
}

[[noreturn]] void invalidOp() { throw EKvVariantError(QStringLiteral("Nieprawidłowa operacja na wariancie")); }

QString stringOf(const QVariant& v) {
  if (v.metaType().id() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
  return v.toString();
}

// Requires a value of Kind::Date; the default branch takes QDateTime.
TDateTime dateOf(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::QDate: return kvDateFromQt(v.toDate());
    case QMetaType::QTime: return kvTimeFromQt(v.toTime());
    default: return kvDateTimeFromQt(v.toDateTime());
  }
}

// Integer value; false when an unsigned value does not fit in 64 signed bits.
bool intOf(const QVariant& v, qint64* out) {
  const int id = v.metaType().id();
  if (id == QMetaType::ULongLong || id == QMetaType::ULong) {
    const qulonglong u = v.toULongLong();
    if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) return false;
    *out = static_cast<qint64>(u);
    return true;
  }
  *out = v.toLongLong();
  return true;
}

// A raw 25000 (2.5) gives q = 2 and r = 5000; q is even, so the result is 2. A raw 35000 (3.5)
// gives q = 3, which is odd, so the result is 4. Division truncates toward zero, so negative
// values need the mirrored branch: -35000 gives -4.
qint64 roundCurrency(const KvDecimal& c) {
  // Half to even on the four decimal places.
  const qint64 raw = c.currencyRaw();
  qint64 q = raw / 10000;
  const qint64 r = raw % 10000;
  const qint64 half = 5000;
  if (r > half || (r == half && (q & 1))) ++q;
  else if (r < -half || (r == -half && (q & 1))) --q;
  return q;
}

// Shared base of the integer conversions. The target is used just for the error text; narrower
// types check their range afterwards, in ranged() and kvVarToInt. True is -1, Empty is 0, and Null
// throws a cast error.
qint64 toInt64(const QVariant& v, int target, const KvFormatSettings& fs) {
  switch (kindOf(v)) {
    case Kind::Empty: return 0;
    case Kind::Bool: return v.toBool() ? -1 : 0;
    case Kind::Int: {
      qint64 r = 0;
      if (!intOf(v, &r)) overflowError(v, target);
      return r;
    }
    case Kind::Float: {
      const double d = floatOf(v);
      // The limit is 2^63, the first double past the Int64 range. NaN and infinities are refused
      // here too, before the value is rounded to an integer.
      if (!std::isfinite(d) || std::fabs(d) >= 9.2233720368547758e18) overflowError(v, target);
      return kvRound(d);
    }
    case Kind::Currency: return roundCurrency(decimalOf(v));
    case Kind::Date: {
      const double d = dateOf(v);
      return kvRound(d);
    }
    case Kind::String: {
      const QString s = stringOf(v);
      qint64 r = 0;
      // Integer text is tried first to keep its digits: 9007199254740993 read as a double would
      // become 9007199254740992. Text with a fraction or exponent takes the float route below.
      if (kvTryStrToInt64(s, &r)) return r;
      double d = 0;
      if (kvTryStrToFloat(s, &d, fs)) {
        if (std::fabs(d) >= 9.2233720368547758e18) overflowError(v, target);
        return kvRound(d);
      }
      castError(v, target);
    }
    case Kind::Null:
    case Kind::Other:
      break;
  }
  castError(v, target);
}

double toDouble(const QVariant& v, int target, const KvFormatSettings& fs) {
  switch (kindOf(v)) {
    case Kind::Empty: return 0;
    case Kind::Bool: return v.toBool() ? -1 : 0;
    case Kind::Int: {
      // Unsigned types are read as unsigned, because toLongLong() would make values above the
      // Int64 maximum negative.
      if (v.metaType().id() == QMetaType::ULongLong || v.metaType().id() == QMetaType::ULong)
        return static_cast<double>(v.toULongLong());
      return static_cast<double>(v.toLongLong());
    }
    case Kind::Float: return floatOf(v);
    case Kind::Currency: return decimalOf(v).toDouble();
    case Kind::Date: return dateOf(v);
    case Kind::String: {
      double d = 0;
      if (kvTryStrToFloat(stringOf(v), &d, fs)) return d;
      castError(v, target);
    }
    case Kind::Null:
    case Kind::Other:
      break;
  }
  castError(v, target);
}

KvDecimal toCurrency(const QVariant& v, const KvFormatSettings& fs) {
  // Currency is a 64-bit count of ten-thousandths, so whole units end at 922337203685477; one more
  // would give a raw 9223372036854780000, which does not fit.
  constexpr qint64 maxUnits = std::numeric_limits<qint64>::max() / 10000;
  switch (kindOf(v)) {
    case Kind::Empty: return KvDecimal::currency(0);
    case Kind::Bool: return KvDecimal::currencyFromInt(v.toBool() ? -1 : 0);
    case Kind::Int: {
      qint64 r = 0;
      if (!intOf(v, &r) || r > maxUnits || r < -maxUnits) overflowError(v, varCurrency);
      return KvDecimal::currencyFromInt(r);
    }
    case Kind::Currency: return decimalOf(v);
    case Kind::Float:
      // An exact decimal converts directly, without a detour through double. This block returns or
      // throws on both paths, so just the binary floats fall through to the date case.
      if (isDecimal(v)) {
        try {
          return decimalOf(v).toCurrency();
        } catch (const EKvVariantError&) {
          overflowError(v, varCurrency);
        }
      }
      [[fallthrough]];
    case Kind::Date:
      // The inner error is replaced by an overflow error that names the source type and Currency.
      try {
        return KvDecimal::currencyFromDouble(toDouble(v, varCurrency, fs));
      } catch (const EKvVariantError&) {
        overflowError(v, varCurrency);
      }
    case Kind::String: {
      KvDecimal c;
      if (kvTryStrToCurr(stringOf(v), &c, fs)) return c;
      castError(v, varCurrency);
    }
    case Kind::Null:
    case Kind::Other:
      break;
  }
  castError(v, varCurrency);
}

bool toBool(const QVariant& v, const KvFormatSettings& fs) {
  switch (kindOf(v)) {
    case Kind::Empty: return false;
    case Kind::Bool: return v.toBool();
    // Reading as unsigned is enough for a zero test: a negative number becomes a large nonzero
    // one.
    case Kind::Int: return v.toULongLong() != 0;
    case Kind::Float: return isDecimal(v) ? !decimalOf(v).isZero() : v.toDouble() != 0;
    case Kind::Currency: return !decimalOf(v).isZero();
    case Kind::Date: return dateOf(v) != 0;
    case Kind::String: {
      bool b = false;
      if (kvTryStrToBool(stringOf(v), &b, fs)) return b;
      castError(v, varBoolean);
    }
    case Kind::Null:
    case Kind::Other:
      break;
  }
  castError(v, varBoolean);
}

// Numbers are taken as TDateTime day counts, so 1.5 is a day and a half after the zero date and
// True is -1 day. Text is parsed as a date, not as a number.
TDateTime toDate(const QVariant& v, const KvFormatSettings& fs) {
  switch (kindOf(v)) {
    case Kind::Empty: return 0;
    case Kind::Date: return dateOf(v);
    case Kind::Int:
    case Kind::Float:
    case Kind::Currency:
    case Kind::Bool: return toDouble(v, varDate, fs);
    case Kind::String: {
      TDateTime d = 0;
      if (kvTryStrToDateTime(stringOf(v), &d, fs)) return d;
      castError(v, varDate);
    }
    case Kind::Null:
    case Kind::Other:
      break;
  }
  castError(v, varDate);
}

// Narrows through Int64 and then checks the limits of T: 200 to qint8 exceeds 127 and throws an
// overflow error. T must have limits that fit in qint64, which is why varUInt64 has its own branch
// in kvVarAsType.
template <typename T>
QVariant ranged(const QVariant& v, int target, const KvFormatSettings& fs) {
  const qint64 r = toInt64(v, target, fs);
  if (r < static_cast<qint64>(std::numeric_limits<T>::min()) || r > static_cast<qint64>(std::numeric_limits<T>::max()))
    overflowError(v, target);
  return QVariant::fromValue(static_cast<T>(r));
}

}  // namespace

// A nullptr variant is valid, which keeps Null apart from the invalid QVariant that stands for
// Empty.
QVariant kvNull() { return QVariant::fromValue(nullptr); }

bool kvIsNull(const QVariant& v) {
  if (!v.isValid()) return false;
  if (v.metaType().id() == QMetaType::Nullptr) return true;
  // A typed null from a database layer counts, a nil object pointer does not.
  return v.isNull() && !(v.metaType().flags() & QMetaType::IsPointer);
}

bool kvIsEmptyOrNull(const QVariant& v) { return !v.isValid() || kvIsNull(v); }

// Soft null covers Null and empty text. Empty itself gives false here; kvIsEmptyOrNull covers that
// case.
bool kvIsSoftNull(const QVariant& v) {
  if (kvIsNull(v)) return true;
  return kindOf(v) == Kind::String && stringOf(v).isEmpty();
}

// The code follows the stored Qt type, not the value, and it also supplies the type names in error
// messages. Types that share a code here, such as QDate and QDateTime, cannot be told apart by the
// caller.
int kvVarType(const QVariant& v) {
  if (!v.isValid()) return varEmpty;
  if (kvIsNull(v)) return varNull;
  const int id = v.metaType().id();
  switch (id) {
    case QMetaType::Bool: return varBoolean;
    case QMetaType::Short: return varSmallint;
    case QMetaType::Int: return varInteger;
    case QMetaType::Float: return varSingle;
    case QMetaType::Double: return varDouble;
    case QMetaType::QDateTime: case QMetaType::QDate: case QMetaType::QTime: return varDate;
    case QMetaType::QString: case QMetaType::QChar: return varUString;
    case QMetaType::QByteArray: return varString;
    case QMetaType::Char: case QMetaType::SChar: return varShortInt;
    case QMetaType::UChar: return varByte;
    case QMetaType::UShort: return varWord;
    case QMetaType::UInt: return varLongWord;
    case QMetaType::Long: case QMetaType::LongLong: return varInt64;
    case QMetaType::ULong: case QMetaType::ULongLong: return varUInt64;
    case QMetaType::QVariantList: return varArray | varVariant;
    case QMetaType::QStringList: return varArray | varUString;
    default: break;
  }
  // KvDecimal has no compile-time type id to use as a case label, so it is tested after the
  // switch. A decimal that is not Currency reports varDouble, matching its Float kind.
  if (isDecimal(v)) return decimalOf(v).isCurrency() ? varCurrency : varDouble;
  if (v.metaType().flags() & QMetaType::PointerToQObject) return varDispatch;
  return varUnknown;
}

namespace {
struct TypeName {
  int code;
  const char* name;
};
// Names as Delphi shows them in conversion messages.
constexpr TypeName kTypeNames[] = {
    {varEmpty, "Empty"},       {varNull, "Null"},         {varSmallint, "Smallint"},   {varInteger, "Integer"},
    {varSingle, "Single"},     {varDouble, "Double"},     {varCurrency, "Currency"},   {varDate, "Date"},
    {varOleStr, "OleStr"},     {varDispatch, "Dispatch"}, {varError, "Error"},         {varBoolean, "Boolean"},
    {varVariant, "Variant"},   {varUnknown, "Unknown"},   {0x000E, "Decimal"},         {varShortInt, "ShortInt"},
    {varByte, "Byte"},         {varWord, "Word"},         {varLongWord, "LongWord"},   {varInt64, "Int64"},
    {varUInt64, "UInt64"},     {varStrArg, "StrArg"},     {varString, "String"},       {varAny, "Any"},
    {varUString, "UnicodeString"}};
}  // namespace

// The flags are masked off for the lookup and put back as prefixes, ByRef outermost: "ByRef Array
// Variant". A code without a name is written in hex, so 0x00AB gives "$00AB".
QString kvVarTypeName(int varType) {
  QString base;
  const int t = varType & varTypeMask;
  for (const auto& n : kTypeNames)
    if (n.code == t) base = QString::fromLatin1(n.name);
  if (base.isEmpty()) base = QStringLiteral("$%1").arg(t, 4, 16, QLatin1Char('0')).toUpper();
  if (varType & varArray) base = QStringLiteral("Array ") + base;
  if (varType & varByRef) base = QStringLiteral("ByRef ") + base;
  return base;
}

// The match is case-sensitive, hence the separate entry for the stored spelling. An unknown name
// gives -1.
int kvVarTypeFromName(const QString& name) {
  // The names scripts and stored variables use; "varNULL" is the stored
  // spelling of varNull.
  static const struct {
    const char* name;
    int code;
  } names[] = {{"varEmpty", varEmpty},       {"varNull", varNull},         {"varNULL", varNull},
               {"varSmallint", varSmallint}, {"varInteger", varInteger},   {"varSingle", varSingle},
               {"varDouble", varDouble},     {"varCurrency", varCurrency}, {"varDate", varDate},
               {"varOleStr", varOleStr},     {"varDispatch", varDispatch}, {"varError", varError},
               {"varBoolean", varBoolean},   {"varVariant", varVariant},   {"varUnknown", varUnknown},
               {"varShortInt", varShortInt}, {"varByte", varByte},         {"varWord", varWord},
               {"varLongWord", varLongWord}, {"varInt64", varInt64},       {"varUInt64", varUInt64},
               {"varStrArg", varStrArg},     {"varString", varString},     {"varAny", varAny},
               {"varUString", varUString}};
  for (const auto& n : names)
    if (name == QLatin1String(n.name)) return n.code;
  return -1;
}

// Judged by stored kind, not by content: the text "12", a Boolean and a date are not numeric here.
bool kvVarIsNumeric(const QVariant& v) {
  const Kind k = kindOf(v);
  return k == Kind::Int || k == Kind::Float || k == Kind::Currency;
}
bool kvVarIsOrdinal(const QVariant& v) {
  const Kind k = kindOf(v);
  return k == Kind::Int || k == Kind::Bool;
}
// Currency and exact decimals count as floats although they are not stored in binary.
bool kvVarIsFloat(const QVariant& v) {
  const Kind k = kindOf(v);
  return k == Kind::Float || k == Kind::Currency;
}
bool kvVarIsStr(const QVariant& v) { return kindOf(v) == Kind::String; }
bool kvVarIsCurrency(const QVariant& v) { return isDecimal(v) && decimalOf(v).isCurrency(); }

QString kvVarToStr(const QVariant& v, const KvFormatSettings& fs) { return kvVarToStrDef(v, QString(), fs); }

// nullText replaces Null alone; Empty gives an empty string whatever nullText is. Lists and
// objects throw a cast error.
QString kvVarToStrDef(const QVariant& v, const QString& nullText, const KvFormatSettings& fs) {
  switch (kindOf(v)) {
    case Kind::Empty: return QString();
    case Kind::Null: return nullText;
    case Kind::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Int:
      if (v.metaType().id() == QMetaType::ULongLong || v.metaType().id() == QMetaType::ULong)
        return QString::number(v.toULongLong());
      return QString::number(v.toLongLong());
    case Kind::Float:
      if (isDecimal(v)) return decimalOf(v).toString(fs.decimalSeparator);  // every digit
      // 0.1 held as a Single widens to 0.10000000149; printing seven digits and reading them back
      // gives the double 0.1, which then formats cleanly.
      if (v.metaType().id() == QMetaType::Float) {
        // A Single has about seven significant digits; more would show noise.
        const QString s = kvFloatToStr(QString::number(v.toFloat(), 'g', 7).toDouble(), fs);
        return s;
      }
      return kvFloatToStr(v.toDouble(), fs);
    case Kind::Currency: return kvCurrToStr(decimalOf(v), fs);
    case Kind::Date:
      // A QTime holds a time of day alone and shows as one.
      if (v.metaType().id() == QMetaType::QTime) return kvTimeToStr(dateOf(v), fs);
      return kvDateTimeToStr(dateOf(v), fs);
    case Kind::String: return stringOf(v);
    case Kind::Other: break;
  }
  castError(v, varUString);
}

int kvVarToInt(const QVariant& v, const KvFormatSettings& fs) {
  const qint64 r = toInt64(v, varInteger, fs);
  if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max()) overflowError(v, varInteger);
  return static_cast<int>(r);
}
qint64 kvVarToInt64(const QVariant& v, const KvFormatSettings& fs) { return toInt64(v, varInt64, fs); }
double kvVarToFloat(const QVariant& v, const KvFormatSettings& fs) { return toDouble(v, varDouble, fs); }
KvDecimal kvVarToCurrency(const QVariant& v, const KvFormatSettings& fs) { return toCurrency(v, fs); }
bool kvVarToBool(const QVariant& v, const KvFormatSettings& fs) { return toBool(v, fs); }
TDateTime kvVarToDateTime(const QVariant& v, const KvFormatSettings& fs) { return toDate(v, fs); }

QVariant kvVarFromDateTime(TDateTime value) { return QVariant(kvDateTimeToQt(value)); }

// The first two tests fix the precedence: a varEmpty target discards even Null, and otherwise Null
// stays Null for whatever target. Empty goes on to the converters and becomes zero, False or empty
// text. Array, Dispatch and other targets not listed throw a cast error.
QVariant kvVarAsType(const QVariant& v, int varType, const KvFormatSettings& fs) {
  if (varType == varEmpty) return QVariant();
  if (varType == varNull || kvIsNull(v)) return kvNull();
  switch (varType) {
    case varSmallint: return ranged<qint16>(v, varType, fs);
    case varInteger: return QVariant(kvVarToInt(v, fs));
    case varSingle: {
      const double d = toDouble(v, varSingle, fs);
      // A finite double beyond the Single range must be stopped here, since casting it to float is
      // undefined. Infinities and NaN pass, as float can hold them.
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) overflowError(v, varSingle);
      return QVariant(static_cast<float>(d));
    }
    case varDouble: return QVariant(toDouble(v, varDouble, fs));
    case varCurrency: return QVariant::fromValue(toCurrency(v, fs));
    case varDate: return kvVarFromDateTime(toDate(v, fs));
    case varOleStr:
    case varString:
    case varUString:
    case varStrArg: return QVariant(kvVarToStr(v, fs));
    case varBoolean: return QVariant(toBool(v, fs));
    case varVariant:
    case varAny: return v;
    case varShortInt: return ranged<qint8>(v, varType, fs);
    case varByte: return ranged<quint8>(v, varType, fs);
    case varWord: return ranged<quint16>(v, varType, fs);
    case varLongWord: return ranged<quint32>(v, varType, fs);
    case varInt64: return QVariant(static_cast<qlonglong>(toInt64(v, varType, fs)));
    case varUInt64: {
      // Unsigned sources are returned directly because values above the Int64 maximum could not
      // pass through toInt64. The other kinds do pass through it, so they reach at most 2^63 - 1
      // and must not be negative.
      if (kindOf(v) == Kind::Int && (v.metaType().id() == QMetaType::ULongLong || v.metaType().id() == QMetaType::ULong))
        return QVariant(v.toULongLong());
      const qint64 r = toInt64(v, varType, fs);
      if (r < 0) overflowError(v, varType);
      return QVariant(static_cast<qulonglong>(r));
    }
    default: break;
  }
  castError(v, varType);
}

// ---------------------------------------------------------------- comparison

namespace {

// Needs nothing but operator< from T, so the same code serves integers, doubles, strings, Booleans
// and KvDecimal.
template <typename T>
KvVarRelation rel(const T& a, const T& b) {
  if (a < b) return KvVarRelation::LessThan;
  if (b < a) return KvVarRelation::GreaterThan;
  return KvVarRelation::Equal;
}

// Tries the exact comparisons first and ends in doubles. Both operands must already be numbers or
// Booleans; kvVarCompare converts text before calling.
KvVarRelation compareNumbers(const QVariant& a, const QVariant& b, const KvFormatSettings& fs) {
  const Kind ka = kindOf(a), kb = kindOf(b);
  qint64 ia = 0, ib = 0;
  if (ka == Kind::Int && kb == Kind::Int && intOf(a, &ia) && intOf(b, &ib)) return rel(ia, ib);
  // Reached when intOf failed for at least one side. Such a value is above the Int64 maximum, so
  // UInt64 18446744073709551615 against -1 is GreaterThan without a cast that would make them
  // equal.
  if (ka == Kind::Int && kb == Kind::Int) {
    // At least one exceeds Int64, so it is the larger unless both do.
    const bool bigA = !intOf(a, &ia), bigB = !intOf(b, &ib);
    if (bigA && bigB) return rel(a.toULongLong(), b.toULongLong());
    return bigA ? KvVarRelation::GreaterThan : KvVarRelation::LessThan;
  }
  // Applies when both sides have an exact form. A decimal against a binary float finds no exact
  // partner and drops to the double comparison at the end.
  if (isPlainDecimal(a) || isPlainDecimal(b)) {
    const auto x = exactOf(a), y = exactOf(b);
    if (x && y) return rel(KvDecimal::compare(*x, *y), 0);
  }
  // An integer beyond 922337203685477 does not fit in Currency; the conversion throws, and the
  // catch lets the double comparison decide.
  if ((ka == Kind::Currency || ka == Kind::Int) && (kb == Kind::Currency || kb == Kind::Int)) {
    try {
      return rel(toCurrency(a, fs), toCurrency(b, fs));
    } catch (const EKvVariantError&) {
      // Out of the currency range: fall back to doubles.
    }
  }
  return rel(toDouble(a, varDouble, fs), toDouble(b, varDouble, fs));
}

}  // namespace

// The order of the tests is the rule set. Null is settled first: it equals Null and is less than
// everything else, even values that otherwise cannot be compared. Unequal values of kind Other
// throw, and so does text that cannot be read as the other side's kind.
KvVarRelation kvVarCompare(const QVariant& a, const QVariant& b, const KvFormatSettings& fs) {
  Kind ka = kindOf(a), kb = kindOf(b);
  if (ka == Kind::Null || kb == Kind::Null) {
    if (ka == kb) return KvVarRelation::Equal;
    return ka == Kind::Null ? KvVarRelation::LessThan : KvVarRelation::GreaterThan;
  }
  if (ka == Kind::Other || kb == Kind::Other) {
    if (ka == kb && a == b) return KvVarRelation::Equal;
    invalidOp();
  }
  if (ka == Kind::Empty && kb == Kind::Empty) return KvVarRelation::Equal;
  // Unassigned takes the zero of the other side's kind.
  if (ka == Kind::Empty) {
    // Empty equals empty text, False and zero; a date is compared with zero as a day count.
    if (kb == Kind::String) return rel(QString(), stringOf(b));
    if (kb == Kind::Bool) return rel(false, b.toBool());
    return rel(0.0, toDouble(b, varDouble, fs));
  }
  if (kb == Kind::Empty) {
    if (ka == Kind::String) return rel(stringOf(a), QString());
    if (ka == Kind::Bool) return rel(a.toBool(), false);
    return rel(toDouble(a, varDouble, fs), 0.0);
  }
  // Two strings compare as text even when both look like numbers, so "10" is less than "9".
  if (ka == Kind::String && kb == Kind::String) {
    const int c = QString::compare(stringOf(a), stringOf(b), Qt::CaseSensitive);
    return c < 0 ? KvVarRelation::LessThan : c > 0 ? KvVarRelation::GreaterThan : KvVarRelation::Equal;
  }
  // Two Booleans must be caught before the numeric path: here False is less than True, while as
  // numbers True is -1 and would sort below False. Against an integer the number counts, so True
  // compared with 1 is LessThan.
  if (ka == Kind::Bool && kb == Kind::Bool) return rel(a.toBool(), b.toBool());
  // One date is enough to read both sides as dates, so text beside a date is parsed as a date and
  // a number is a day count.
  if (ka == Kind::Date || kb == Kind::Date) return rel(toDate(a, fs), toDate(b, fs));
  if (ka == Kind::String && kb == Kind::Bool) return rel(toBool(a, fs), b.toBool());
  if (ka == Kind::Bool && kb == Kind::String) return rel(a.toBool(), toBool(b, fs));
  // Numbers, booleans as numbers, and strings against numbers.
  const QVariant na = ka == Kind::String ? QVariant(toDouble(a, varDouble, fs)) : a;
  // Text against a number is compared as a double, also when the other side is Currency or an
  // exact decimal.
  const QVariant nb = kb == Kind::String ? QVariant(toDouble(b, varDouble, fs)) : b;
  return compareNumbers(na, nb, fs);
}

bool kvVarEquals(const QVariant& a, const QVariant& b, const KvFormatSettings& fs) {
  return kvVarCompare(a, b, fs) == KvVarRelation::Equal;
}

// Ordering for sorts. Where kvVarCompare throws EKvError, the values are ordered by type code and,
// for equal codes, by their Qt text. The relation's numeric value is passed on as the result, so
// the enumerators of KvVarRelation must keep sort order.
int kvVarSortCompare(const QVariant& a, const QVariant& b) {
  try {
    return static_cast<int>(kvVarCompare(a, b));
  } catch (const EKvError&) {
    const int ta = kvVarType(a), tb = kvVarType(b);
    if (ta != tb) return ta < tb ? -1 : 1;
    const int c = QString::compare(a.toString(), b.toString());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
}

// ---------------------------------------------------------------- arithmetic

namespace {

// The result is an Integer when it fits and neither operand was wide, otherwise an Int64:
// 2000000000 + 2000000000 gives the Int64 4000000000.
QVariant intResult(qint64 r, bool wide) {
  if (!wide && r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max())
    return QVariant(static_cast<int>(r));
  return QVariant(static_cast<qlonglong>(r));
}

// Add, Subtract and Multiply that leave the 64-bit range are recomputed as doubles instead of
// wrapping. Divide is not an integer operation here and throws; kvVarOp routes it to floatOp or
// decimalOp.
QVariant intOp(KvVarOp op, qint64 x, qint64 y, bool wide) {
  qint64 r = 0;
  switch (op) {
    case KvVarOp::Add:
      if (__builtin_add_overflow(x, y, &r)) return QVariant(static_cast<double>(x) + static_cast<double>(y));
      return intResult(r, wide);
    case KvVarOp::Subtract:
      if (__builtin_sub_overflow(x, y, &r)) return QVariant(static_cast<double>(x) - static_cast<double>(y));
      return intResult(r, wide);
    case KvVarOp::Multiply:
      if (__builtin_mul_overflow(x, y, &r)) return QVariant(static_cast<double>(x) * static_cast<double>(y));
      return intResult(r, wide);
    case KvVarOp::IntDivide:
    case KvVarOp::Modulus:
      if (y == 0) throw EKvDivByZero(QStringLiteral("Dzielenie przez zero"));
      // The lowest Int64 divided by -1 has no 64-bit result, and in C++ both / and % are undefined
      // for it. The quotient is returned as a double and the remainder as 0.
      if (x == std::numeric_limits<qint64>::min() && y == -1)
        return op == KvVarOp::Modulus ? intResult(0, wide) : QVariant(-static_cast<double>(x));
      return intResult(op == KvVarOp::IntDivide ? x / y : x % y, wide);
    case KvVarOp::And: return intResult(x & y, wide);
    case KvVarOp::Or: return intResult(x | y, wide);
    case KvVarOp::Xor: return intResult(x ^ y, wide);
    // Counts outside 0 to 63 give 0, because C++ leaves such shifts undefined. Shifting as
    // unsigned makes Shr fill with zeros over the full 64 bits: -1 shr 1 is 9223372036854775807,
    // even when the operand was an Integer.
    case KvVarOp::Shl: return intResult(y < 0 || y > 63 ? 0 : static_cast<qint64>(static_cast<quint64>(x) << y), wide);
    case KvVarOp::Shr:
      return intResult(y < 0 || y > 63 ? 0 : static_cast<qint64>(static_cast<quint64>(x) >> y), wide);
    case KvVarOp::Divide: break;
  }
  invalidOp();
}

QVariant floatOp(KvVarOp op, double x, double y) {
  switch (op) {
    case KvVarOp::Add: return QVariant(x + y);
    case KvVarOp::Subtract: return QVariant(x - y);
    case KvVarOp::Multiply: return QVariant(x * y);
    case KvVarOp::Divide:
      // Tested explicitly because floating-point division would yield infinity or NaN instead of
      // an error.
      if (y == 0) throw EKvDivByZero(QStringLiteral("Dzielenie przez zero"));
      return QVariant(x / y);
    default: break;
  }
  invalidOp();
}

// Works on the raw counts of ten-thousandths. The 128-bit intermediate holds the sum or product of
// two such values in full, so the range is checked once at the end.
QVariant currencyOp(KvVarOp op, const KvDecimal& cx, const KvDecimal& cy) {
  const qint64 x = cx.currencyRaw(), y = cy.currencyRaw();
  __int128 r = 0;
  switch (op) {
    case KvVarOp::Add: r = static_cast<__int128>(x) + y; break;
    case KvVarOp::Subtract: r = static_cast<__int128>(x) - y; break;
    case KvVarOp::Multiply: {
      const __int128 p = static_cast<__int128>(x) * y;
      // The product carries the scale twice, so one factor of 10000 is divided out, rounding half
      // to even. 0.0015 * 0.1 is 15 * 1000 = 15000; q = 1 with a remainder of 5000, and q is odd,
      // so the raw result is 2, or 0.0002.
      __int128 q = p / 10000;
      const __int128 rem = p % 10000;
      const __int128 half = 5000;
      if (rem > half || (rem == half && (q & 1))) ++q;
      else if (rem < -half || (rem == -half && (q & 1))) --q;
      r = q;
      break;
    }
    default: invalidOp();
  }
  if (r > std::numeric_limits<qint64>::max() || r < std::numeric_limits<qint64>::min())
    throw EKvVariantError(QStringLiteral("Przepełnienie przy operacji na wariancie typu (Currency)"));
  return QVariant::fromValue(KvDecimal::currency(static_cast<qint64>(r)));
}

// An exact decimal with integers, Booleans, Currency or other decimals stays
// exact; nullopt when one side is a float, a date or a string.
std::optional<QVariant> decimalOp(KvVarOp op, const QVariant& a, const QVariant& b) {
  const auto x = exactOf(a), y = exactOf(b);
  if (!x || !y) return std::nullopt;
  switch (op) {
    case KvVarOp::Add: return QVariant::fromValue(*x + *y);
    case KvVarOp::Subtract: return QVariant::fromValue(*x - *y);
    case KvVarOp::Multiply: return QVariant::fromValue(*x * *y);
    case KvVarOp::Divide:
      if (y->isZero()) throw EKvDivByZero(QStringLiteral("Dzielenie przez zero"));
      return QVariant::fromValue(*x / *y);
    default: return std::nullopt;
  }
}

}  // namespace

// Decides the result kind in a fixed order: Null wins over everything, then unsupported kinds
// throw, and two Empty operands stay Empty, even for a division. Past that point an operand is a
// number, Boolean, date or string, and the operation and the two kinds choose the helper.
QVariant kvVarOp(KvVarOp op, const QVariant& a, const QVariant& b, const KvFormatSettings& fs) {
  const Kind ka = kindOf(a), kb = kindOf(b);
  if (ka == Kind::Null || kb == Kind::Null) return kvNull();
  if (ka == Kind::Other || kb == Kind::Other) invalidOp();
  if (ka == Kind::Empty && kb == Kind::Empty) return QVariant();
  // Add joins text only when neither side has another kind: "1" + "2" is "12", but "1" + 2 is the
  // number 3. Empty contributes no characters.
  if (op == KvVarOp::Add && (ka == Kind::String || ka == Kind::Empty) && (kb == Kind::String || kb == Kind::Empty))
    return QVariant(stringOf(a) + stringOf(b));
  // A lone Empty becomes the Integer 0, so the other operand decides the result kind. The
  // conditional yields a temporary, which the reference keeps alive to the end of the function.
  const QVariant& x = ka == Kind::Empty ? QVariant(0) : a;
  const QVariant& y = kb == Kind::Empty ? QVariant(0) : b;
  const Kind kx = kindOf(x), ky = kindOf(y);

  switch (op) {
    case KvVarOp::And:
    case KvVarOp::Or:
    case KvVarOp::Xor: {
      // Text counts as a Boolean when it reads as one and not also as a number, so "1" stays
      // numeric. The null output pointers ask just whether parsing succeeds.
      const bool bx = kx == Kind::Bool || (kx == Kind::String && kvTryStrToBool(stringOf(x), nullptr, fs) &&
                                           !kvTryStrToFloat(stringOf(x), nullptr, fs));
      const bool by = ky == Kind::Bool || (ky == Kind::String && kvTryStrToBool(stringOf(y), nullptr, fs) &&
                                           !kvTryStrToFloat(stringOf(y), nullptr, fs));
      // Logical only when both sides are Boolean; otherwise the operation is bitwise with True as
      // -1, so True and 6 gives 6.
      if (bx && by) {
        const bool p = toBool(x, fs), q = toBool(y, fs);
        return QVariant(op == KvVarOp::And ? (p && q) : op == KvVarOp::Or ? (p || q) : (p != q));
      }
      return intOp(op, toInt64(x, varInt64, fs), toInt64(y, varInt64, fs), isWideInt(x) || isWideInt(y));
    }
    case KvVarOp::IntDivide:
    case KvVarOp::Modulus:
    case KvVarOp::Shl:
    case KvVarOp::Shr:
      // Fractions are rounded to integers before the operation, not after it, so a small divisor
      // may become 0 and raise the division error.
      return intOp(op, toInt64(x, varInt64, fs), toInt64(y, varInt64, fs), isWideInt(x) || isWideInt(y));
    // Division of integers or Currency gives a double, so 6 / 3 is 2.0. It stays exact when one
    // side is a plain decimal and the other has an exact form.
    case KvVarOp::Divide:
      if (isPlainDecimal(x) || isPlainDecimal(y)) {
        if (auto r = decimalOp(op, x, y)) return *r;
      }
      return floatOp(op, toDouble(x, varDouble, fs), toDouble(y, varDouble, fs));
    default:
      break;
  }
  // Must come before the Float and Currency branches: a plain decimal is of kind Float and would
  // otherwise be computed in doubles. With a real float, date or string, decimalOp returns nullopt
  // and the rules below apply.
  if (isPlainDecimal(x) || isPlainDecimal(y)) {
    if (auto r = decimalOp(op, x, y)) return *r;
  }
  // Add, Subtract, Multiply.
  if (kx == Kind::Date || ky == Kind::Date) {
    const double r = floatOp(op, toDouble(x, varDate, fs), toDouble(y, varDate, fs)).toDouble();
    // A date plus or minus a number is a date. The difference of two dates is a number of days,
    // and other combinations, such as the sum of two dates, are plain doubles too.
    const bool dateResult = (op == KvVarOp::Add && (kx == Kind::Date) != (ky == Kind::Date)) ||
                            (op == KvVarOp::Subtract && kx == Kind::Date && ky != Kind::Date);
    return dateResult ? kvVarFromDateTime(r) : QVariant(r);
  }
  if (kx == Kind::String || ky == Kind::String || kx == Kind::Float || ky == Kind::Float) {
    // Currency with a float is computed in doubles but returned as Currency. Currency with text
    // does not match and gives a double.
    if ((kx == Kind::Currency && ky == Kind::Float) || (kx == Kind::Float && ky == Kind::Currency)) {
      const double r = floatOp(op, toDouble(x, varDouble, fs), toDouble(y, varDouble, fs)).toDouble();
      return QVariant::fromValue(KvDecimal::currencyFromDouble(r));
    }
    return floatOp(op, toDouble(x, varDouble, fs), toDouble(y, varDouble, fs));
  }
  // The other side can now be just Currency, an integer or a Boolean. An integer outside the
  // Currency range throws an overflow error.
  if (kx == Kind::Currency || ky == Kind::Currency) return currencyOp(op, toCurrency(x, fs), toCurrency(y, fs));
  // Integers and booleans.
  qint64 ix = 0, iy = 0;
  // These two tests catch unsigned values above the Int64 maximum, for which toInt64 would throw;
  // the result is then a double.
  if (kx == Kind::Int && !intOf(x, &ix)) return floatOp(op, toDouble(x, varDouble, fs), toDouble(y, varDouble, fs));
  if (ky == Kind::Int && !intOf(y, &iy)) return floatOp(op, toDouble(x, varDouble, fs), toDouble(y, varDouble, fs));
  // Booleans enter as -1 or 0, so True + True is the Integer -2.
  return intOp(op, toInt64(x, varInt64, fs), toInt64(y, varInt64, fs), isWideInt(x) || isWideInt(y));
}

QVariant kvVarNeg(const QVariant& v, const KvFormatSettings& fs) {
  switch (kindOf(v)) {
    case Kind::Null: return kvNull();
    case Kind::Empty: return QVariant(0);
    case Kind::Float:
      if (isPlainDecimal(v)) {
        if (auto d = exactOf(v)) return QVariant::fromValue(-*d);
      }
      return QVariant(-v.toDouble());
    // Subtracting from zero reuses the range check, which matters for the lowest raw value, whose
    // negation does not fit.
    case Kind::Currency: return currencyOp(KvVarOp::Subtract, KvDecimal::currency(0), decimalOf(v));
    case Kind::String: return QVariant(-toDouble(v, varDouble, fs));
    case Kind::Date: return QVariant(-dateOf(v));
    case Kind::Int:
    // 0 - x reuses the overflow handling of intOp: the Integer -2147483648 becomes the Int64
    // 2147483648, and the lowest Int64 becomes a double. True gives 1.
    case Kind::Bool: return intOp(KvVarOp::Subtract, 0, toInt64(v, varInt64, fs), isWideInt(v));
    case Kind::Other: break;
  }
  invalidOp();
}

// Booleans are negated logically and numbers bitwise, after rounding to an integer. Null stays
// Null; dates, lists and objects throw.
QVariant kvVarNot(const QVariant& v, const KvFormatSettings& fs) {
  switch (kindOf(v)) {
    case Kind::Null: return kvNull();
    case Kind::Bool: return QVariant(!v.toBool());
    case Kind::String: {
      bool b = false;
      double d = 0;
      // The number test comes first, so "1" gives the bitwise -2 while "True" gives False. Text
      // that is neither reaches toInt64 and throws a cast error.
      if (!kvTryStrToFloat(stringOf(v), &d, fs) && kvTryStrToBool(stringOf(v), &b, fs)) return QVariant(!b);
      return intResult(~toInt64(v, varInt64, fs), false);
    }
    case Kind::Empty:
    case Kind::Int:
    case Kind::Float:
    case Kind::Currency:
      // Empty counts as 0 here, so its complement is -1.
      return intResult(~toInt64(v, varInt64, fs), isWideInt(v));
    case Kind::Date:
    case Kind::Other: break;
  }
  invalidOp();
}
