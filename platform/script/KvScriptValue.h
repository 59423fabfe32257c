#pragma once
// The interpreter's own value: a small tagged variant used on every hot path.
// Host code sees QVariant; conversion happens only at the boundary.

#include "platform/base/KvDecimal.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>
#include <memory>
#include <vector>

class QObject;

// Decimal: an exact decimal (a database numeric not read as Currency, up to
// 1000 digits); scripts see it as a Double that keeps every digit.
enum class KvVt : std::uint8_t { Empty, Null, Int, Double, Currency, Date, Bool, String, Array, Object, Decimal };

struct KvScriptArray;

#define KV_HOT [[gnu::always_inline]] inline

// Scalars live in the union and copy as plain bytes; a text, an array or an
// object is constructed in the same storage only when the tag says so.
struct KvScriptValue {
  KvVt t = KvVt::Empty;
  bool objSet = false;  // an Object value that was given a real object (tells nil from freed)
  union {
    qint64 i;  // Int; Currency scaled by 10000
    double d;  // Double, Date (days since 1899-12-30)
    bool b;
    QString s;                          // String
    std::shared_ptr<KvScriptArray> a;   // Array
    QPointer<QObject> o;                // Object
    KvDecimal dec;                      // Decimal
  };

  KV_HOT KvScriptValue() : i(0) {}
  // objSet is read only for objects: a scalar copy loads the tag byte and the
  // payload alone, so it is never stalled behind separate byte stores.
  KV_HOT KvScriptValue(const KvScriptValue& other) : t(other.t) {
    if (t < KvVt::String) {
      i = other.i;
    } else {
      objSet = other.objSet;
      copyFrom(other);
    }
  }
  KV_HOT KvScriptValue(KvScriptValue&& other) noexcept : t(other.t) {
    if (t < KvVt::String) {
      i = other.i;
    } else {
      objSet = other.objSet;
      moveFrom(other);
    }
  }
  KV_HOT ~KvScriptValue() {
    if (t >= KvVt::String) destroy();
  }
  KV_HOT KvScriptValue& operator=(const KvScriptValue& other) {
    if (this == &other) return *this;
    if (t < KvVt::String && other.t < KvVt::String) {
      t = other.t;
      i = other.i;
      return *this;
    }
    KvScriptValue old(std::move(*this));  // released after the copy: `other` may live inside it
    destroy();
    t = other.t;
    objSet = other.objSet;
    copyFrom(other);
    return *this;
  }
  KV_HOT KvScriptValue& operator=(KvScriptValue&& other) noexcept {
    if (t < KvVt::String && other.t < KvVt::String) {
      t = other.t;
      i = other.i;
      return *this;
    }
    if (this == &other) return *this;
    if (t >= KvVt::String) destroy();
    t = other.t;
    objSet = other.objSet;
    moveFrom(other);
    return *this;
  }

  static KvScriptValue null() { KvScriptValue v; v.t = KvVt::Null; return v; }
  KV_HOT static KvScriptValue fromInt(qint64 x) { KvScriptValue v; v.t = KvVt::Int; v.i = x; return v; }
  static KvScriptValue fromDouble(double x) { KvScriptValue v; v.t = KvVt::Double; v.d = x; return v; }
  static KvScriptValue fromDate(double x) { KvScriptValue v; v.t = KvVt::Date; v.d = x; return v; }
  static KvScriptValue fromCurrency(qint64 scaled) { KvScriptValue v; v.t = KvVt::Currency; v.i = scaled; return v; }
  KV_HOT static KvScriptValue fromBool(bool x) { KvScriptValue v; v.t = KvVt::Bool; v.i = 0; v.b = x; return v; }
  static KvScriptValue fromString(QString x) {
    KvScriptValue v;
    v.t = KvVt::String;
    new (&v.s) QString(std::move(x));
    return v;
  }
  static KvScriptValue fromDecimal(KvDecimal x) {
    KvScriptValue v;
    v.t = KvVt::Decimal;
    new (&v.dec) KvDecimal(std::move(x));
    return v;
  }
  static KvScriptValue fromObject(QObject* obj);
  static KvScriptValue fromArray(std::vector<KvScriptValue> items, qint64 low = 0);

  bool isEmpty() const { return t == KvVt::Empty; }
  bool isNull() const { return t == KvVt::Null; }
  bool isNumeric() const {
    return t == KvVt::Int || t == KvVt::Double || t == KvVt::Currency || t == KvVt::Date || t == KvVt::Bool ||
           t == KvVt::Decimal;
  }
  // The text of a String value, an empty text for any other.
  const QString& text() const;

 private:
  [[gnu::noinline]] void copyFrom(const KvScriptValue& other) {
    switch (t) {
      case KvVt::String: new (&s) QString(other.s); break;
      case KvVt::Array: new (&a) std::shared_ptr<KvScriptArray>(other.a); break;
      case KvVt::Object: new (&o) QPointer<QObject>(other.o); break;
      case KvVt::Decimal: new (&dec) KvDecimal(other.dec); break;
      default: i = other.i; break;
    }
  }
  [[gnu::noinline]] void moveFrom(KvScriptValue& other) {
    switch (t) {
      case KvVt::String: new (&s) QString(std::move(other.s)); break;
      case KvVt::Array: new (&a) std::shared_ptr<KvScriptArray>(std::move(other.a)); break;
      case KvVt::Object: new (&o) QPointer<QObject>(std::move(other.o)); break;
      case KvVt::Decimal: new (&dec) KvDecimal(std::move(other.dec)); break;
      default: i = other.i; break;
    }
  }
  [[gnu::noinline]] void destroy() {
    switch (t) {
      case KvVt::String: s.~QString(); break;
      case KvVt::Array: a.~shared_ptr(); break;
      case KvVt::Object: o.~QPointer(); break;
      case KvVt::Decimal: dec.~KvDecimal(); break;
      default: break;
    }
  }
};

struct KvScriptArray {
  qint64 low = 0;
  std::vector<KvScriptValue> items;
};

// Conversions with the Delphi variant rules; they throw KvScriptError
// (EConvertError / EVariantTypeCastError) when a value does not convert.
namespace KvSv {
qint64 toInt(const KvScriptValue& v);
double toDouble(const KvScriptValue& v);
bool toBool(const KvScriptValue& v);
QString toStr(const KvScriptValue& v);
qint64 toCurrency(const KvScriptValue& v);  // scaled by 10000
// The object a value holds: nullptr for nil, Null and 0; throws for a freed
// object or a value that is no object.
QObject* toObject(const KvScriptValue& v);
QString floatToStr(double d);
// A float as an integer: rounded half to even, or truncated towards zero;
// a value outside Int64 (or not a number) raises ERangeError.
qint64 roundToInt(double d);
qint64 truncToInt(double d);
[[noreturn]] void rangeError();
QString dateTimeToStr(double d);
double dateTimeFromQt(const QDateTime& dt);
QDateTime dateTimeToQt(double d);

KvScriptValue fromVariant(const QVariant& v);
QVariant toVariant(const KvScriptValue& v);

// Operators. Each takes both operands by reference and yields a new value.
enum class Op { Add, Sub, Mul, Div, IntDiv, Mod, And, Or, Xor, Shl, Shr, Eq, Ne, Lt, Gt, Le, Ge };
KvScriptValue binary(Op op, const KvScriptValue& a, const KvScriptValue& b);
KvScriptValue negate(const KvScriptValue& a);
KvScriptValue logicalNot(const KvScriptValue& a);
// Three-way comparison by the variant rules; Null sorts before everything.
int compare(const KvScriptValue& a, const KvScriptValue& b);
bool equals(const KvScriptValue& a, const KvScriptValue& b);
QString typeName(const KvScriptValue& v);
}  // namespace KvSv
