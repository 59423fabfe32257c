#pragma once
// Declared types and routine signatures: what the compiler needs to know of a
// parameter, a variable or a result. Signature texts of host registrations are
// parsed by a tolerant reader (see parse()).

#include "platform/script/KvScriptValue.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

enum class KvTk : std::uint8_t { Variant, Int, Double, Currency, Date, Bool, String, Char, Object, Enum, Set, Array, Void };

struct KvScriptType {
  KvTk kind = KvTk::Variant;
  QString name;       // as declared (class name for Object)
  bool isStatic = false;  // array[lo..hi]
  qint64 low = 0, high = -1;
  std::shared_ptr<const KvScriptType> elem;  // arrays, sets of script types
  // Ordinal types (enumerations, Boolean, Char, sized integers) also carry
  // low and high: their first and last value, when known.
  bool hasRange = false;
  // An open-array parameter (`array of T` in a parameter list): it counts from
  // 0 whatever the bounds of the array passed.
  bool openArray = false;
};
using KvTypeP = std::shared_ptr<const KvScriptType>;

namespace KvTypes {
KvTypeP variant();
KvTypeP basic(KvTk kind);
// The built-in type named `name` (case-insensitive), or nullptr.
KvTypeP builtin(const QString& name);
KvTypeP objectOf(const QString& className);
KvTypeP arrayOf(KvTypeP elem);
// `set of elem`: its values are sorted arrays of distinct members. A set type
// without an element type (a host set) holds a bit mask instead.
KvTypeP setOf(KvTypeP elem);
KvScriptValue setOfMembers(const KvTypeP& t, const KvScriptValue& v);
// The value a variable of the type starts with.
KvScriptValue initial(const KvTypeP& t);
// `v` converted for storage in a variable of the type.
KvScriptValue coerceSlow(const KvTypeP& t, KvScriptValue v);
KV_HOT KvScriptValue coerce(const KvTypeP& t, KvScriptValue v) {
  if (!t || t->kind == KvTk::Variant || (t->kind == KvTk::Int && v.t == KvVt::Int) ||
      (t->kind == KvTk::String && v.t == KvVt::String))
    return v;
  return coerceSlow(t, std::move(v));
}
}  // namespace KvTypes

struct KvScriptParam {
  enum class Mode : std::uint8_t { Value, Const, Var, Out };
  QString name;
  Mode mode = Mode::Value;
  QString typeName;
  KvTypeP type;  // resolved when known; Variant otherwise
  bool hasDefault = false;
  KvScriptValue defaultValue;
  bool byRef() const { return mode == Mode::Var || mode == Mode::Out; }
};

struct KvScriptSignature {
  QString name;
  bool isFunction = false;
  bool isConstructor = false;
  std::vector<KvScriptParam> params;
  QString resultTypeName;
  KvTypeP resultType;
  bool hasByRef = false;  // some parameter is var or out (kept by finish())
  void finish() {
    hasByRef = false;
    for (const auto& p : params)
      if (p.byRef()) hasByRef = true;
  }
  int minArgs() const {
    int n = 0;
    for (const auto& p : params)
      if (!p.hasDefault) ++n;
    return n;
  }

  // Reads "function Name(const A, B: string; var C: Integer = 0): Type; overload".
  // Tolerant of what registration texts contain in practice: a comma instead of
  // a semicolon between parameters, a result type after `procedure`, a missing
  // result type, trailing directives and an unterminated '' default (taken as
  // an empty text). Throws KvScriptError when no name can be read.
  static std::shared_ptr<KvScriptSignature> parse(const QString& text);
};
