/*
 * Converts the interpreter's tagged values to and from plain types and QVariant, and carries out
 * the script operators on them. binary() settles comparisons, Null, Boolean logic and text
 * joining, then hands the rest to arith(), which computes Int and Double pairs directly. What
 * those fast paths don't cover goes out through toVariant(), is worked out by the platform's
 * variant rules and returns through fromVariant(). Platform exceptions are turned into
 * KvScriptError with a Delphi class name on the way, so a script can tell failures apart by class.
 * The functions keep no state between calls.
 */
#include "platform/script/KvScriptValue.h"

#include "platform/script/KvScriptErrors.h"
#include "platform/base/KvDecimal.h"
#include "platform/base/KvDateTime.h"
#include "platform/base/KvError.h"
#include "platform/base/KvFormat.h"
#include "platform/base/KvVariant.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <cmath>

// The union holds only a plain integer after the default constructor, so the QPointer has to be
// built in place. A QPointer turns null when its object is destroyed; objSet keeps the fact that
// there was one, which is how toObject() tells a freed object from nil.
KvScriptValue KvScriptValue::fromObject(QObject* obj) {
  KvScriptValue v;
  v.t = KvVt::Object;
  new (&v.o) QPointer<QObject>(obj);
  v.objSet = obj != nullptr;
  return v;
}

// `low` is the index of the first element as the script sees it. Copying the value later copies
// only the shared_ptr, so all copies refer to this one array and a change made through one shows
// in the others.
KvScriptValue KvScriptValue::fromArray(std::vector<KvScriptValue> items, qint64 low) {
  KvScriptValue v;
  v.t = KvVt::Array;
  new (&v.a) std::shared_ptr<KvScriptArray>(std::make_shared<KvScriptArray>());
  v.a->low = low;
  v.a->items = std::move(items);
  return v;
}

// Returns a reference, so other kinds need the static empty text to refer to. For a String the
// reference is good only while this value lives and keeps its text.
const QString& KvScriptValue::text() const {
  static const QString empty;
  return t == KvVt::String ? s : empty;
}

namespace KvSv {

void rangeError() { throw KvScriptError(QStringLiteral("Przekroczenie zakresu"), QStringLiteral("ERangeError")); }

namespace {
// Doubles whose integer part fits a qint64: [-2^63, 2^63).
bool fitsInt64(double d) { return d >= -9223372036854775808.0 && d < 9223372036854775808.0; }
}  // namespace

// Rounding to the nearest, ties to even, as the Delphi conversions do.
qint64 roundToInt(double d) {
  // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
  double r = std::nearbyint(d);  // default rounding mode is to-nearest-even
  // Must come before the cast, since converting a double outside the qint64 range is undefined in
  // C++. NaN fails both comparisons in fitsInt64() and ends here too.
  if (!fitsInt64(r)) rangeError();
  return qint64(r);
}

qint64 truncToInt(double d) {
  // Drops the fraction towards zero, so -2.7 gives -2, where roundToInt() gives -3.
  double r = std::trunc(d);
  if (!fitsInt64(r)) rangeError();
  return qint64(r);
}

namespace {

[[noreturn]] void castError(const KvScriptValue& v, const char* to) {
  throw KvScriptError(QStringLiteral("Nie można przekształcić wariantu typu (%1) na typ (%2)")
                          .arg(typeName(v), QLatin1String(to)),
                      QStringLiteral("EVariantTypeCastError"));
}

bool parseInt(const QString& text, qint64& out) { return kvTryStrToInt64(text, &out); }

bool parseFloat(const QString& text, double& out) { return kvTryStrToFloat(text, &out); }

qint64 bankersRound(double d) { return roundToInt(d); }

// The platform's variant rules, for every case the fast paths below do not
// cover, so scripts and the rest of the system agree on one set of rules.
template <class F>
auto viaPlatform(F f) -> decltype(f()) {
  // Runs a platform call and gives its three kinds of failure the class names scripts know. The
  // platform's message is kept; an exception of another type passes through unchanged.
  try {
    return f();
  } catch (const EKvDivByZero& e) {
    throw KvScriptError(e.message(), QStringLiteral("EDivByZero"));
  } catch (const EKvConvertError& e) {
    throw KvScriptError(e.message(), QStringLiteral("EConvertError"));
  } catch (const EKvVariantError& e) {
    throw KvScriptError(e.message(), QStringLiteral("EVariantTypeCastError"));
  }
}

KvVarOp platformOp(Op op) {
  switch (op) {
    case Op::Add: return KvVarOp::Add;
    case Op::Sub: return KvVarOp::Subtract;
    case Op::Mul: return KvVarOp::Multiply;
    case Op::Div: return KvVarOp::Divide;
    case Op::IntDiv: return KvVarOp::IntDivide;
    case Op::Mod: return KvVarOp::Modulus;
    case Op::And: return KvVarOp::And;
    case Op::Or: return KvVarOp::Or;
    case Op::Xor: return KvVarOp::Xor;
    case Op::Shl: return KvVarOp::Shl;
    // Stands for Shr. The comparison operators would land here too, but binary() deals with them
    // before arith() is called.
    default: return KvVarOp::Shr;
  }
}

KvScriptValue platformArith(Op op, const KvScriptValue& a, const KvScriptValue& b) {
  return viaPlatform([&] { return fromVariant(kvVarOp(platformOp(op), toVariant(a), toVariant(b))); });
}

bool plainNumber(const KvScriptValue& v) { return v.t == KvVt::Int || v.t == KvVt::Double; }

// An exact decimal with integers, Booleans, Currency or other decimals keeps
// every digit (through the variant rules); with a Double it is a Double.
bool exactDecimalOp(Op op, const KvScriptValue& a, const KvScriptValue& b) {
  // At least one side must be a Decimal and the other must be exact as well. A Double, Date or
  // text on either side makes this false, and arith() goes on to its later branches.
  if (a.t != KvVt::Decimal && b.t != KvVt::Decimal) return false;
  if (op != Op::Add && op != Op::Sub && op != Op::Mul && op != Op::Div) return false;
  auto exact = [](const KvScriptValue& v) {
    return v.t == KvVt::Decimal || v.t == KvVt::Int || v.t == KvVt::Currency || v.t == KvVt::Bool;
  };
  return exact(a) && exact(b);
}

enum class Num { Int, Currency, Double, Date };

// The kind of number a value acts as. Text counts as Int only when all of it parses as an integer:
// "12" is Int, while "abc" is Double, and the error comes when it is really converted. Booleans
// and Empty fall under Int.
Num numClass(const KvScriptValue& v) {
  switch (v.t) {
    case KvVt::Double:
    case KvVt::Decimal: return Num::Double;
    case KvVt::Currency: return Num::Currency;
    case KvVt::Date: return Num::Date;
    case KvVt::String: {
      qint64 i = 0;
      return parseInt(v.s, i) ? Num::Int : Num::Double;
    }
    default: return Num::Int;
  }
}

KvScriptValue arith(Op op, const KvScriptValue& a, const KvScriptValue& b) {
  if (exactDecimalOp(op, a, b)) return platformArith(op, a, b);
  if (a.t == KvVt::Int && b.t == KvVt::Int) {
    const qint64 x = a.i, y = b.i;
    qint64 r = 0;
    switch (op) {
      case Op::IntDiv:
        if (y == 0) throw KvScriptError(QStringLiteral("Dzielenie przez zero"), QStringLiteral("EDivByZero"));
        // The smallest Int64 divided by -1 doesn't fit and would trap on common processors.
        // Negating through quint64 wraps instead, so that one value yields itself; for others this
        // is the plain quotient, 7 giving -7.
        if (y == -1) return KvScriptValue::fromInt(qint64(0 - quint64(x)));
        return KvScriptValue::fromInt(x / y);
      case Op::Mod:
        if (y == 0) throw KvScriptError(QStringLiteral("Dzielenie przez zero"), QStringLiteral("EDivByZero"));
        // The remainder by -1 is 0 for every integer, and answering directly avoids the same
        // overflow inside the % operator.
        if (y == -1) return KvScriptValue::fromInt(0);
        return KvScriptValue::fromInt(x % y);
      // The count is taken modulo 64, because C++ leaves shifts of 64 or more undefined: shifting
      // by 65 shifts by 1. Working on quint64 also keeps sign bits out of it.
      case Op::Shl: return KvScriptValue::fromInt(qint64(quint64(x) << (y & 63)));
      // A logical shift that fills with zeros from the left, so -1 shifted right by 60 gives 15
      // and not -1.
      case Op::Shr: return KvScriptValue::fromInt(qint64(quint64(x) >> (y & 63)));
      case Op::And: return KvScriptValue::fromInt(x & y);
      case Op::Or: return KvScriptValue::fromInt(x | y);
      case Op::Xor: return KvScriptValue::fromInt(x ^ y);
      case Op::Add:
        // The builtin returns true on overflow, so r is used only when the exact sum fits.
        if (!__builtin_add_overflow(x, y, &r)) return KvScriptValue::fromInt(r);
        break;  // past Int64 the platform gives a Double
      case Op::Sub:
        if (!__builtin_sub_overflow(x, y, &r)) return KvScriptValue::fromInt(r);
        break;
      case Op::Mul:
        if (!__builtin_mul_overflow(x, y, &r)) return KvScriptValue::fromInt(r);
        break;
      // Op::Div arrives here as well: dividing two Ints is left to the platform's rules below.
      default: break;
    }
    return platformArith(op, a, b);
  }
  // Two Ints have already returned above, so at least one side is a Double here and the result is
  // a Double.
  if (plainNumber(a) && plainNumber(b) && (op == Op::Add || op == Op::Sub || op == Op::Mul || op == Op::Div)) {
    const double x = toDouble(a), y = toDouble(b);
    if (op == Op::Div) {
      // Raises an error where plain floating-point division would give infinity or NaN: 0.0 / 0 is
      // EInvalidOp, 5.0 / 0 is EZeroDivide.
      if (y == 0) {
        if (x == 0) throw KvScriptError(QStringLiteral("Nieprawidłowa operacja zmiennoprzecinkowa"), QStringLiteral("EInvalidOp"));
        throw KvScriptError(QStringLiteral("Dzielenie zmiennoprzecinkowe przez zero"), QStringLiteral("EZeroDivide"));
      }
      return KvScriptValue::fromDouble(x / y);
    }
    return KvScriptValue::fromDouble(op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y);
  }
  // Operands that aren't integers are rounded first and the call repeated with two Ints, so it
  // recurses only once. For 7.5 div 2, toInt(7.5) is 8 and the result 4; for 6.5 div 2 it is 6 and
  // 3. Integer text, Booleans and Empty skip this and follow the platform's rules.
  if (op == Op::IntDiv || op == Op::Mod || op == Op::Shl || op == Op::Shr || op == Op::And || op == Op::Or ||
      op == Op::Xor) {
    // Integer operators on other values: as integers (a float out of range is a range error).
    if (numClass(a) != Num::Int || numClass(b) != Num::Int || a.t == KvVt::Double || b.t == KvVt::Double ||
        a.t == KvVt::Decimal || b.t == KvVt::Decimal)
      return arith(op, KvScriptValue::fromInt(toInt(a)), KvScriptValue::fromInt(toInt(b)));
  }
  return platformArith(op, a, b);
}

}  // namespace

QString typeName(const KvScriptValue& v) {
  switch (v.t) {
    case KvVt::Empty: return QStringLiteral("Empty");
    case KvVt::Null: return QStringLiteral("Null");
    case KvVt::Int: return QStringLiteral("Int64");
    case KvVt::Double: return QStringLiteral("Double");
    case KvVt::Currency: return QStringLiteral("Currency");
    case KvVt::Date: return QStringLiteral("Date");
    case KvVt::Bool: return QStringLiteral("Boolean");
    case KvVt::String: return QStringLiteral("UnicodeString");
    case KvVt::Array: return QStringLiteral("Array Variant");
    case KvVt::Object: return QStringLiteral("Dispatch");
    // Reported under the same name as a Double, because scripts see an exact decimal as one.
    case KvVt::Decimal: return QStringLiteral("Double");
  }
  return {};
}

qint64 toInt(const KvScriptValue& v) {
  switch (v.t) {
    case KvVt::Int: return v.i;
    case KvVt::Empty: return 0;
    case KvVt::Bool: return v.b ? -1 : 0;
    case KvVt::Double:
    case KvVt::Date: return bankersRound(v.d);
    // The stored integer is the amount times 10000, so a raw 25000 is 2.5 and rounds to 2.
    case KvVt::Currency: return bankersRound(double(v.i) / 10000.0);
    case KvVt::Decimal: return bankersRound(v.dec.toDouble());
    case KvVt::String: {
      qint64 r = 0;
      // Tried before the float parse so that a long integer text keeps all its digits; a double is
      // exact only up to 2^53.
      if (parseInt(v.s, r)) return r;
      double d = 0;
      if (parseFloat(v.s, d)) return bankersRound(d);
      throw KvScriptError(QStringLiteral("'%1' nie jest prawidłową wartością całkowitą").arg(v.s), QStringLiteral("EConvertError"));
    }
    // An object gives its address as a number, and nil or a freed object gives 0.
    case KvVt::Object: return v.o ? qint64(reinterpret_cast<quintptr>(v.o.data())) : 0;
    default: castError(v, "Int64");
  }
}

double toDouble(const KvScriptValue& v) {
  switch (v.t) {
    // Beyond 2^53 the low digits can be lost. That is why equals() and compare() treat two Ints on
    // their own before converting anything to double.
    case KvVt::Int: return double(v.i);
    case KvVt::Double:
    case KvVt::Date: return v.d;
    case KvVt::Currency: return double(v.i) / 10000.0;
    case KvVt::Decimal: return v.dec.toDouble();
    case KvVt::Empty: return 0;
    case KvVt::Bool: return v.b ? -1 : 0;
    case KvVt::String: {
      double d = 0;
      if (parseFloat(v.s, d)) return d;
      throw KvScriptError(QStringLiteral("'%1' nie jest prawidłową wartością zmiennoprzecinkową").arg(v.s),
                          QStringLiteral("EConvertError"));
    }
    default: castError(v, "Double");
  }
}

qint64 toCurrency(const KvScriptValue& v) {
  if (v.t == KvVt::Currency) return v.i;
  if (v.t == KvVt::Decimal) {
    // The platform reports a decimal that Currency can't hold as a variant error; scripts get a
    // range error instead, as for the other kinds.
    try {
      return v.dec.currencyRaw();
    } catch (const EKvVariantError&) {
      rangeError();
    }
  }
  qint64 r = 0;
  if (v.t == KvVt::Int) {
    // Scales with an overflow check: 922337203685477 still fits once multiplied by 10000,
    // 922337203685478 doesn't.
    if (__builtin_mul_overflow(v.i, qint64(10000), &r)) rangeError();
    return r;
  }
  return bankersRound(toDouble(v) * 10000.0);
}

bool toBool(const KvScriptValue& v) {
  switch (v.t) {
    case KvVt::Bool: return v.b;
    case KvVt::Int:
    case KvVt::Currency: return v.i != 0;
    case KvVt::Decimal: return !v.dec.isZero();
    case KvVt::Double:
    case KvVt::Date: return v.d != 0;
    case KvVt::Empty: return false;
    case KvVt::String: {
      // The two words are tried first, in any letter case, then any number, where only zero is
      // false: "0" is false, "2" is true. Other text is a cast error.
      if (v.s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
      if (v.s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
      double d = 0;
      if (parseFloat(v.s, d)) return d != 0;
      castError(v, "Boolean");
    }
    default: castError(v, "Boolean");
  }
}

QString floatToStr(double d) { return kvFloatToStr(d); }

double dateTimeFromQt(const QDateTime& dt) { return kvDateTimeFromQt(dt); }

QDateTime dateTimeToQt(double d) { return kvDateTimeToQt(d); }

QString dateTimeToStr(double d) { return kvDateTimeToStr(d); }

QString toStr(const KvScriptValue& v) {
  switch (v.t) {
    case KvVt::String: return v.s;
    case KvVt::Int: return QString::number(v.i);
    // Empty becomes an empty text, while Null raises a cast error below.
    case KvVt::Empty: return {};
    case KvVt::Double: return floatToStr(v.d);
    case KvVt::Currency: return kvCurrToStr(KvDecimal::currency(v.i));
    // Written from the exact digits and not through double, which would cut a long decimal short.
    case KvVt::Decimal: return v.dec.toString(kvFormatSettings().decimalSeparator);
    case KvVt::Date: return dateTimeToStr(v.d);
    case KvVt::Bool: return v.b ? QStringLiteral("True") : QStringLiteral("False");
    case KvVt::Null: castError(v, "String");
    default: castError(v, "String");
  }
}

QObject* toObject(const KvScriptValue& v) {
  switch (v.t) {
    case KvVt::Object:
      // A null pointer with objSet still true means the object was destroyed after the value was
      // made. nil has objSet false and is returned as nullptr.
      if (!v.o && v.objSet)
        throw KvScriptError(QStringLiteral("Odwołanie do zwolnionego obiektu"), QStringLiteral("EAccessViolation"));
      return v.o.data();
    case KvVt::Empty:
    case KvVt::Null: return nullptr;
    case KvVt::Int:
      // Only 0 passes as nil. An address obtained from toInt() can't be turned back into an
      // object.
      if (v.i == 0) return nullptr;
      throw KvScriptError(QStringLiteral("Nieprawidłowe odwołanie do obiektu"), QStringLiteral("EAccessViolation"));
    default: castError(v, "Object");
  }
}

// An exact decimal: a Currency stays one, any other keeps every digit.
KvScriptValue fromExactDecimal(const KvDecimal& d) {
  return d.isCurrency() ? KvScriptValue::fromCurrency(d.currencyRaw()) : KvScriptValue::fromDecimal(d);
}

KvScriptValue fromVariant(const QVariant& v) {
  if (!v.isValid()) return {};
  // KvDecimal is a custom type without a constant for the switch below, so it is matched by its
  // meta type. One marked as currency becomes a Currency value, any other a Decimal.
  if (v.metaType() == QMetaType::fromType<KvDecimal>())
    return fromExactDecimal(*static_cast<const KvDecimal*>(v.constData()));
  if (kvIsNull(v)) return KvScriptValue::null();
  switch (v.typeId()) {
    case QMetaType::Nullptr: return KvScriptValue::null();
    case QMetaType::Bool: return KvScriptValue::fromBool(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return KvScriptValue::fromInt(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return KvScriptValue::fromDouble(v.toDouble());
    case QMetaType::QString: return KvScriptValue::fromString(v.toString());
    case QMetaType::QChar: return KvScriptValue::fromString(QString(v.toChar()));
    // Bytes are read as UTF-8 text, so binary data that isn't valid UTF-8 doesn't survive the
    // conversion unchanged.
    case QMetaType::QByteArray: return KvScriptValue::fromString(QString::fromUtf8(v.toByteArray()));
    case QMetaType::QDateTime: return KvScriptValue::fromDate(dateTimeFromQt(v.toDateTime()));
    case QMetaType::QDate: return KvScriptValue::fromDate(kvDateFromQt(v.toDate()));
    case QMetaType::QTime: return KvScriptValue::fromDate(kvTimeFromQt(v.toTime()));
    // Lists convert element by element, nested lists becoming nested arrays. A list carries no
    // lower bound, so the array starts at 0 even if it left through toVariant() with another
    // `low`.
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
      std::vector<KvScriptValue> items;
      const QVariantList list = v.toList();
      items.reserve(size_t(list.size()));
      for (const QVariant& e : list) items.push_back(fromVariant(e));
      return KvScriptValue::fromArray(std::move(items));
    }
    case QMetaType::QObjectStar: return KvScriptValue::fromObject(v.value<QObject*>());
    default: break;
  }
  // A pointer to a QObject subclass has its own type id and misses the QObjectStar case, so it is
  // recognised by its flag.
  if (v.metaType().flags() & QMetaType::PointerToQObject) return KvScriptValue::fromObject(v.value<QObject*>());
  if (v.metaType().flags() & QMetaType::IsEnumeration) return KvScriptValue::fromInt(v.toLongLong());
  if (v.isNull()) return KvScriptValue::null();
  // Last resort: a type that can be written as text arrives as text, and one that can't becomes
  // Empty.
  if (v.canConvert<QString>()) return KvScriptValue::fromString(v.toString());
  return {};
}

QVariant toVariant(const KvScriptValue& v) {
  switch (v.t) {
    case KvVt::Empty: return {};
    // Null travels as a nullptr variant and Empty as an invalid one, which lets fromVariant() tell
    // them apart on the way back.
    case KvVt::Null: return QVariant::fromValue(nullptr);
    case KvVt::Int: return QVariant(v.i);
    case KvVt::Double: return QVariant(v.d);
    // Wrapped as a currency decimal rather than a double, so the four places stay exact and
    // fromVariant() makes it a Currency again.
    case KvVt::Currency: return QVariant::fromValue(KvDecimal::currency(v.i));
    case KvVt::Decimal: return QVariant::fromValue(v.dec);
    case KvVt::Date: return kvVarFromDateTime(v.d);
    case KvVt::Bool: return QVariant(v.b);
    case KvVt::String: return QVariant(v.s);
    case KvVt::Array: {
      QVariantList list;
      if (v.a) {
        list.reserve(qsizetype(v.a->items.size()));
        for (const KvScriptValue& e : v.a->items) list.append(toVariant(e));
      }
      return list;
    }
    // A freed object goes out as a null pointer; objSet isn't carried across.
    case KvVt::Object: return QVariant::fromValue<QObject*>(v.o.data());
  }
  return {};
}

KvScriptValue binary(Op op, const KvScriptValue& a, const KvScriptValue& b) {
  // Relies on the order of the enum: Eq and all that follow it are comparisons. A new arithmetic
  // operator has to be placed before Eq.
  if (op >= Op::Eq) {
    bool r = false;
    // A comparison with Null still gives a Boolean, not Null. Null = Null is True, Null = 5 is
    // False, and Null < 5 is True because compare() sorts Null first.
    if (a.isNull() || b.isNull()) {
      if (op == Op::Eq) r = a.isNull() && b.isNull();
      else if (op == Op::Ne) r = !(a.isNull() && b.isNull());
      else {
        int c = compare(a, b);
        r = op == Op::Lt ? c < 0 : op == Op::Gt ? c > 0 : op == Op::Le ? c <= 0 : c >= 0;
      }
      return KvScriptValue::fromBool(r);
    }
    // Equality goes through equals() and not compare(), which raises an error for the objects and
    // arrays that equals() can handle.
    if (op == Op::Eq) return KvScriptValue::fromBool(equals(a, b));
    if (op == Op::Ne) return KvScriptValue::fromBool(!equals(a, b));
    int c = compare(a, b);
    r = op == Op::Lt ? c < 0 : op == Op::Gt ? c > 0 : op == Op::Le ? c <= 0 : c >= 0;
    return KvScriptValue::fromBool(r);
  }
  // Outside comparisons Null spreads to the result, even for Null and False.
  if (a.isNull() || b.isNull()) return KvScriptValue::null();
  if (op == Op::And || op == Op::Or || op == Op::Xor) {
    // Only two Booleans give a Boolean; a Boolean with a number is combined as numbers.
    if (a.t == KvVt::Bool && b.t == KvVt::Bool) {
      bool r = op == Op::And ? (a.b && b.b) : op == Op::Or ? (a.b || b.b) : (a.b != b.b);
      return KvScriptValue::fromBool(r);
    }
    return arith(op, a, b);
  }
  if (op == Op::Add) {
    bool sa = a.t == KvVt::String, sb = b.t == KvVt::String;
    // Joins text with text or with Empty. Text plus a number isn't joined here but goes on to the
    // platform's rules for addition.
    if ((sa && (sb || b.isEmpty())) || (sb && a.isEmpty())) return KvScriptValue::fromString(toStr(a) + toStr(b));
  }
  if (a.t == KvVt::Array || b.t == KvVt::Array || a.t == KvVt::Object || b.t == KvVt::Object)
    throw KvScriptError(QStringLiteral("Nieprawidłowa operacja na wariancie"), QStringLiteral("EVariantInvalidOpError"));
  return arith(op, a, b);
}

KvScriptValue negate(const KvScriptValue& a) {
  switch (a.t) {
    // Negated as unsigned, because negating the smallest Int64 as signed is undefined; it wraps to
    // itself.
    case KvVt::Int: return KvScriptValue::fromInt(qint64(0 - quint64(a.i)));
    case KvVt::Currency: return KvScriptValue::fromCurrency(qint64(0 - quint64(a.i)));
    case KvVt::Double: return KvScriptValue::fromDouble(-a.d);
    case KvVt::Decimal: return KvScriptValue::fromDecimal(-a.dec);
    case KvVt::Date: return KvScriptValue::fromDate(-a.d);
    case KvVt::Null: return a;
    default: {
      // Text "5" gives the Int -5 and other numeric text a Double. True counts as -1 and so
      // becomes 1; Empty gives 0.
      if (numClass(a) == Num::Int) return KvScriptValue::fromInt(qint64(0 - quint64(toInt(a))));
      return KvScriptValue::fromDouble(-toDouble(a));
    }
  }
}

KvScriptValue logicalNot(const KvScriptValue& a) {
  if (a.t == KvVt::Bool) return KvScriptValue::fromBool(!a.b);
  if (a.isNull()) return a;
  if (a.t == KvVt::String) {
    // Text holding an integer is inverted bit by bit, so "5" gives -6. Other text is read as a
    // Boolean: "true" gives False.
    qint64 i = 0;
    if (!parseInt(a.s, i)) return KvScriptValue::fromBool(!toBool(a));
  }
  // Bitwise, on the rounded integer: 5 gives -6, 2.5 is taken as 2 and gives -3, and Empty gives
  // -1.
  return KvScriptValue::fromInt(~toInt(a));
}

bool equals(const KvScriptValue& a, const KvScriptValue& b) {
  if (a.t == KvVt::Int && b.t == KvVt::Int) return a.i == b.i;
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  if (a.t == KvVt::Object || b.t == KvVt::Object) {
    // Compares by identity. nil, Empty, the integer 0 and a freed object all yield a null pointer
    // and so equal one another; unlike toObject(), this raises no error for a freed object.
    auto ptr = [](const KvScriptValue& v) -> const void* {
      if (v.t == KvVt::Object) return v.o.data();
      if (v.t == KvVt::Empty) return nullptr;
      if (v.t == KvVt::Int && v.i == 0) return nullptr;
      return &v;  // never equal to an object
    };
    return ptr(a) == ptr(b);
  }
  // Arrays sharing storage are equal at once; otherwise the lengths and then the elements,
  // recursively, must match. Lower bounds don't count, so 0..1 and 1..2 holding the same items are
  // equal.
  if (a.t == KvVt::Array || b.t == KvVt::Array) {
    if (a.t != b.t) return false;
    if (a.a == b.a) return true;
    if (!a.a || !b.a || a.a->items.size() != b.a->items.size()) return false;
    for (size_t k = 0; k < a.a->items.size(); ++k)
      if (!equals(a.a->items[k], b.a->items[k])) return false;
    return true;
  }
  if (a.t == KvVt::String && b.t == KvVt::String) return a.s == b.s;
  if (plainNumber(a) && plainNumber(b)) return toDouble(a) == toDouble(b);
  return viaPlatform([&] { return kvVarEquals(toVariant(a), toVariant(b)); });
}

int compare(const KvScriptValue& a, const KvScriptValue& b) {
  if (a.isNull() || b.isNull()) {
    if (a.isNull() && b.isNull()) return 0;
    return a.isNull() ? -1 : 1;
  }
  if (a.t == KvVt::Int && b.t == KvVt::Int) return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
  if (a.t == KvVt::String && b.t == KvVt::String) {
    // Orders by character code and not by language rules, so "Z" comes before "a". The result is
    // cut to -1, 0 or 1, since QString::compare promises only the sign.
    int c = QString::compare(a.s, b.s, Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if (plainNumber(a) && plainNumber(b)) {
    double x = toDouble(a), y = toDouble(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  // False sorts before True here, although True converts to -1 as a number.
  if (a.t == KvVt::Bool && b.t == KvVt::Bool) return int(a.b) - int(b.b);
  // Objects and arrays have no order; only = and <> work on them, through equals().
  if (a.t == KvVt::Object || b.t == KvVt::Object || a.t == KvVt::Array || b.t == KvVt::Array)
    throw KvScriptError(QStringLiteral("Nieprawidłowa operacja na wariancie"), QStringLiteral("EVariantInvalidOpError"));
  return viaPlatform([&] { return int(kvVarCompare(toVariant(a), toVariant(b))); });
}

}  // namespace KvSv
