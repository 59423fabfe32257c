// Run-time nodes of sets: set constructors, operators, membership, Include and
// Exclude.

#include "platform/script/KvScriptNodeParts.h"

using Op = KvSv::Op;
using namespace KvNode;

namespace KvNode {

// Unless both operands are arrays, each one is reduced to a mask and the result is an Int. Two
// arrays give a new array and leave the operands unchanged. Whatever is neither Add nor Sub is
// computed as an intersection, so pass only Add, Sub or Mul.
KvScriptValue setOp(Op op, const KvScriptValue& a, const KvScriptValue& b) {
  // A set in a variable is a bit mask; a written set is an array of members.
  if (a.t != KvVt::Array || b.t != KvVt::Array) {
    // Array members count as bit values, not bit numbers: [1, 4] becomes 5. An array without
    // storage becomes 0.
    auto bits = [](const KvScriptValue& v) {
      qint64 r = 0;
      if (v.t == KvVt::Array) {
        if (v.a) for (const auto& e : v.a->items) r |= KvSv::toInt(e);
      } else {
        r = KvSv::toInt(v);
      }
      return r;
    };
    qint64 x = bits(a), y = bits(b);
    // With x = 6 and y = 3, Add gives 7, Sub gives 4 and Mul gives 2.
    return KvScriptValue::fromInt(op == Op::Add ? (x | y) : op == Op::Sub ? (x & ~y) : (x & y));
  }
  std::vector<KvScriptValue> out;
  auto has = [](const KvScriptValue& set, const KvScriptValue& e) {
    if (set.a)
      for (const auto& x : set.a->items)
        if (KvSv::equals(x, e)) return true;
    return false;
  };
  if (op == Op::Add) {
    if (a.a) out = a.a->items;
    if (b.a)
      for (const auto& e : b.a->items)
        if (!has(a, e)) out.push_back(e);
  } else if (a.a) {
    // One test serves both operators: Sub keeps members missing from b, Mul keeps those found in
    // it. For [1, 2, 3] and [2], Sub gives [1, 3] and Mul gives [2].
    for (const auto& e : a.a->items)
      if ((op == Op::Sub) != has(b, e)) out.push_back(e);
  }
  return KvScriptValue::fromArray(std::move(out));
}

}  // namespace KvNode

KvScriptValue KvSetCtorExpr::eval(KvFrame& f) {
  if (bits) {
    qint64 mask = 0;
    for (auto& e : elems) mask |= KvSv::toInt(e.lo->eval(f));
    return KvScriptValue::fromInt(mask);
  }
  std::vector<KvScriptValue> out;
  for (auto& e : elems) {
    KvScriptValue lo = e.lo->eval(f);
    if (!e.hi) {
      out.push_back(std::move(lo));
      continue;
    }
    KvScriptValue hi = e.hi->eval(f);
    // The low bound decides how both bounds are read. 'a'..'c' runs over the code units 97 to 99
    // and adds three one-character texts; an empty text counts as 0.
    bool chars = lo.t == KvVt::String;
    qint64 a = chars ? (lo.s.isEmpty() ? 0 : lo.s[0].unicode()) : KvSv::toInt(lo);
    qint64 b = chars ? (hi.text().isEmpty() ? 0 : hi.text()[0].unicode()) : KvSv::toInt(hi);
    // A reversed range such as 5..3 adds no members and is not an error.
    if (b < a) continue;
    // Since b >= a here, the unsigned difference is exact even where b - a would overflow qint64.
    // At most 65536 members pass, enough for each char16_t value.
    if (quint64(b) - quint64(a) > 65535) KvRt::error(QStringLiteral("Zbyt duży zakres zbioru"), QStringLiteral("ERangeError"));
    // The end test comes after the push, so k never steps beyond b, even when b is the largest
    // Int64.
    for (qint64 k = a;; ++k) {
      out.push_back(chars ? KvScriptValue::fromString(QString(QChar(char16_t(k)))) : KvScriptValue::fromInt(k));
      if (k == b) break;
    }
  }
  return KvScriptValue::fromArray(std::move(out));
}

namespace {

// A value that is not an array has no members here, which lets the member branch of apply pass an
// Empty operand straight in.
bool setHas(const KvScriptValue& set, const KvScriptValue& e) {
  if (set.t == KvVt::Array && set.a)
    for (const auto& x : set.a->items)
      if (KvSv::equals(x, e)) return true;
  return false;
}

// The members of a set value: an array as it is, nothing for Empty or Null, one member otherwise.
std::vector<KvScriptValue> membersOf(const KvScriptValue& v) {
  if (v.t == KvVt::Array) return v.a ? v.a->items : std::vector<KvScriptValue>();
  if (v.isEmpty() || v.isNull()) return {};
  return {v};
}

// A set value as a bit mask: a host set as it is, an array of member bits OR-ed.
qint64 maskOf(const KvScriptValue& v) {
  if (v.t == KvVt::Array) {
    qint64 r = 0;
    if (v.a)
      for (const auto& e : v.a->items) r |= KvSv::toInt(e);
    return r;
  }
  return KvSv::toInt(v);
}

}  // namespace

// Empty counts as a set without members, so Empty + [3] gives [3]. A single operand that is
// neither an array nor Empty switches both sides to masks.
KvScriptValue KvSetBinExpr::apply(Op op, const KvScriptValue& a, const KvScriptValue& b) {
  const bool arrays = (a.t == KvVt::Array || a.isEmpty()) && (b.t == KvVt::Array || b.isEmpty());
  if (!arrays) {
    const qint64 x = maskOf(a), y = maskOf(b);
    switch (op) {
      case Op::Add: return KvScriptValue::fromInt(x | y);
      case Op::Sub: return KvScriptValue::fromInt(x & ~y);
      case Op::Mul: return KvScriptValue::fromInt(x & y);
      case Op::Eq: return KvScriptValue::fromBool(x == y);
      case Op::Ne: return KvScriptValue::fromBool(x != y);
      // Le means "is a subset of": 2 <= 6 holds because 2 has no bit outside 6. Ge is the same
      // test with the sides swapped.
      case Op::Le: return KvScriptValue::fromBool((x & ~y) == 0);
      case Op::Ge: return KvScriptValue::fromBool((y & ~x) == 0);
      default: break;
    }
    KvRt::error(QStringLiteral("Nieprawidłowa operacja na zbiorze"), QStringLiteral("EVariantInvalidOpError"));
  }
  const std::vector<KvScriptValue> xs = membersOf(a), ys = membersOf(b);
  auto within = [](const std::vector<KvScriptValue>& inner, const KvScriptValue& outer) {
    for (const auto& e : inner)
      if (!setHas(outer, e)) return false;
    return true;
  };
  switch (op) {
    case Op::Add: {
      std::vector<KvScriptValue> out = xs;
      for (const auto& e : ys)
        if (!setHas(a, e)) out.push_back(e);
      return KvScriptValue::fromArray(std::move(out));
    }
    case Op::Sub:
    case Op::Mul: {
      std::vector<KvScriptValue> out;
      for (const auto& e : xs)
        if (setHas(b, e) == (op == Op::Mul)) out.push_back(e);
      return KvScriptValue::fromArray(std::move(out));
    }
    // Equality is containment both ways, so order and duplicates do not matter: [1, 2, 2] equals
    // [2, 1].
    case Op::Eq: return KvScriptValue::fromBool(within(xs, b) && within(ys, a));
    case Op::Ne: return KvScriptValue::fromBool(!(within(xs, b) && within(ys, a)));
    case Op::Le: return KvScriptValue::fromBool(within(xs, b));
    case Op::Ge: return KvScriptValue::fromBool(within(ys, a));
    default: break;
  }
  KvRt::error(QStringLiteral("Nieprawidłowa operacja na zbiorze"), QStringLiteral("EVariantInvalidOpError"));
}

KvScriptValue KvSetBinExpr::eval(KvFrame& f) {
  KvScriptValue a = l->eval(f);
  KvScriptValue b = r->eval(f);
  KvScriptValue res = apply(op, a, b);
  // Only array results of a set-typed node are coerced; masks (Int) and comparison results (Bool)
  // pass through unchanged.
  if (res.t == KvVt::Array && type && type->kind == KvTk::Set) return KvTypes::coerce(type, std::move(res));
  return res;
}

// Tests against a written set without building it: ranges are compared by their bounds, not
// expanded, so they may be of any width. Elements are evaluated from left to right, and those
// after the first hit are not evaluated.
KvScriptValue KvInListExpr::eval(KvFrame& f) {
  KvScriptValue v = value->eval(f);
  for (auto& e : set->elems) {
    KvScriptValue lo = e.lo->eval(f);
    if (!e.hi) {
      if (KvSv::equals(v, lo)) return KvScriptValue::fromBool(true);
      continue;
    }
    KvScriptValue hi = e.hi->eval(f);
    if (KvSv::compare(v, lo) >= 0 && KvSv::compare(v, hi) <= 0) return KvScriptValue::fromBool(true);
  }
  return KvScriptValue::fromBool(false);
}

KvScriptValue KvInValueExpr::eval(KvFrame& f) {
  KvScriptValue v = value->eval(f);
  KvScriptValue s = set->eval(f);
  if (s.t == KvVt::Array) {
    if (s.a)
      for (const auto& e : s.a->items)
        if (KvSv::equals(v, e)) return KvScriptValue::fromBool(true);
    return KvScriptValue::fromBool(false);
  }
  // Here v is itself a mask, not a bit number, and one shared bit is enough: 6 in 4 is true.
  return KvScriptValue::fromBool((KvSv::toInt(v) & KvSv::toInt(s)) != 0);
}

KvFlow KvIncludeStmt::exec(KvFrame& f) {
  kvMark(f, this);
  KvScriptValue e = elem->eval(f);
  KvScriptValue cur = target->eval(f);
  const KvTypeP& t = target->type;
  // The value held now may not be an array yet, so the declared type is asked too: a set type with
  // an element type holds members.
  const bool members = cur.t == KvVt::Array || (t && t->kind == KvTk::Set && t->elem);
  // Without the wrapping, adding 4 to [1, 2] would take the mask branch of apply and store 7
  // instead of [1, 2, 4].
  KvScriptValue one = members ? KvScriptValue::fromArray({e}) : e;  // a host set's member is its bit
  target->assign(f, KvSetBinExpr::apply(exclude ? Op::Sub : Op::Add, cur, one));
  return KvFlow::Normal;
}
