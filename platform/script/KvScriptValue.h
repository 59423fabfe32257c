#pragma once
// The interpreter's own value: a small tagged variant used on every hot path.
// Host code sees QVariant; conversion happens only at the boundary.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>
#include <memory>
#include <vector>

class QObject;

enum class KvVt : std::uint8_t { Empty, Null, Int, Double, Currency, Date, Bool, String, Array, Object };

struct KvScriptArray;

struct KvScriptValue {
  KvVt t = KvVt::Empty;
  union {
    qint64 i;  // Int; Currency scaled by 10000
    double d;  // Double, Date (days since 1899-12-30)
    bool b;
  };
  QString s;
  std::shared_ptr<KvScriptArray> a;
  QPointer<QObject> o;
  bool objSet = false;  // an Object value that was assigned a real object (to tell nil from freed)

  KvScriptValue() : i(0) {}
  static KvScriptValue null() { KvScriptValue v; v.t = KvVt::Null; return v; }
  static KvScriptValue fromInt(qint64 x) { KvScriptValue v; v.t = KvVt::Int; v.i = x; return v; }
  static KvScriptValue fromDouble(double x) { KvScriptValue v; v.t = KvVt::Double; v.d = x; return v; }
  static KvScriptValue fromDate(double x) { KvScriptValue v; v.t = KvVt::Date; v.d = x; return v; }
  static KvScriptValue fromCurrency(qint64 scaled) { KvScriptValue v; v.t = KvVt::Currency; v.i = scaled; return v; }
  static KvScriptValue fromBool(bool x) { KvScriptValue v; v.t = KvVt::Bool; v.b = x; return v; }
  static KvScriptValue fromString(QString x) { KvScriptValue v; v.t = KvVt::String; v.s = std::move(x); return v; }
  static KvScriptValue fromObject(QObject* obj);
  static KvScriptValue fromArray(std::vector<KvScriptValue> items, qint64 low = 0);

  bool isEmpty() const { return t == KvVt::Empty; }
  bool isNull() const { return t == KvVt::Null; }
  bool isNumeric() const {
    return t == KvVt::Int || t == KvVt::Double || t == KvVt::Currency || t == KvVt::Date || t == KvVt::Bool;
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
