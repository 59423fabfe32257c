// Run-time nodes: operators, casts, indexing, intrinsics, statements and the
// run-time services shared with the library.

#include "platform/script/KvScriptNodeParts.h"

#include <cmath>

using Op = KvSv::Op;
using namespace KvNode;

// General route to a condition: evaluate, then convert unless the result is a Bool already.
// KvIntBinExpr overrides it to compare Ints without building a value.
bool KvExpr::evalBool(KvFrame& f) {
  KvScriptValue v = eval(f);
  return v.t == KvVt::Bool ? v.b : KvSv::toBool(v);
}

// Default for nodes that cannot stand on the left side; assignable ones, such as KvCellExpr and
// KvIndexExpr, override it.
void KvExpr::assign(KvFrame&, KvScriptValue) {
  KvRt::error(QStringLiteral("Nie można przypisać wartości do lewej strony"));
}

namespace KvNode {

// Detaches a shared array before it is changed in place (value semantics).
void detach(KvScriptValue& v) {
  // A use count of 1 means no other value sees the array, so no copy is needed. Only this one
  // level is handled; walkElements repeats the call for each level it enters.
  if (v.a && v.a.use_count() > 1) v.a = std::make_shared<KvScriptArray>(*v.a);
}

KvScriptValue elementOf(const KvScriptValue& base, const KvScriptValue& idx) {
  qint64 i = KvSv::toInt(idx);
  if (base.t == KvVt::String) {
    // Texts are indexed from 1, so a text of three characters accepts 1 to 3.
    if (i < 1 || i > base.s.size()) KvRt::error(QStringLiteral("Błąd sprawdzania zakresu"), QStringLiteral("ERangeError"));
    return KvScriptValue::fromString(QString(base.s[qsizetype(i - 1)]));
  }
  if (base.t == KvVt::Array && base.a) {
    // Array indexes start at low: with low = 5, index 7 reads items[2], and index 4 gives k = -1
    // and raises.
    qint64 k = i - base.a->low;
    if (k < 0 || k >= qint64(base.a->items.size()))
      KvRt::error(QStringLiteral("Błąd sprawdzania zakresu"), QStringLiteral("ERangeError"));
    return base.a->items[size_t(k)];
  }
  // An array without storage has no elements, so every index is out of range; the type error below
  // is for values that are no array at all.
  if (base.t == KvVt::Array) KvRt::error(QStringLiteral("Błąd sprawdzania zakresu"), QStringLiteral("ERangeError"));
  KvRt::error(QStringLiteral("Wymagany typ tablicowy"), QStringLiteral("EVariantInvalidArgError"));
}

}  // namespace KvNode

namespace {

// Keeps the exception being handled on top of ctx.handling, where a raise without an operand finds
// it. The destructor pops it on each way out, including a return or a new exception, so nested
// handlers stay paired. The context must outlive the guard.
struct HandlingGuard {
  KvScriptCtx& ctx;
  HandlingGuard(KvScriptCtx& c, std::exception_ptr ep) : ctx(c) { ctx.handling.push_back(std::move(ep)); }
  ~HandlingGuard() { ctx.handling.pop_back(); }
};

}  // namespace

// --- expressions ------------------------------------------------------------

// Integer +, - and * without wrapping: past Int64 the variant rules decide.
std::unique_ptr<KvBinExpr> kvMakeBinExprOf(Op op, KvExprP l, KvExprP r);

// Takes only Add, Sub and Mul; anything else would be multiplied. On overflow the wrapped r is
// dropped and KvSv::binary starts again from the original x and y.
static KvScriptValue KvIntBinExprApply(Op op, qint64 x, qint64 y) {
  qint64 r = 0;
  const bool over = op == Op::Add ? __builtin_add_overflow(x, y, &r)
                    : op == Op::Sub ? __builtin_sub_overflow(x, y, &r)
                                    : __builtin_mul_overflow(x, y, &r);
  if (!over) return KvScriptValue::fromInt(r);
  return KvSv::binary(op, KvScriptValue::fromInt(x), KvScriptValue::fromInt(y));
}

KvScriptValue KvBinExpr::eval(KvFrame& f) {
  if (op == Op::And || op == Op::Or) {
    KvScriptValue a = l->eval(f);
    if (a.t == KvVt::Bool) {
      // False decides And and True decides Or, so the right operand is not evaluated then. A left
      // value that is not a Bool never short-circuits: both sides are evaluated and passed to
      // KvSv::binary.
      if (op == Op::And ? !a.b : a.b) return a;  // short-circuit
      KvScriptValue b = r->eval(f);
      if (b.t == KvVt::Bool) return b;
      return KvSv::binary(op, a, b);
    }
    return KvSv::binary(op, a, r->eval(f));
  }
  // Integers straight from variables and constants, without copies.
  KvScriptValue ta, tb;
  const KvScriptValue* pa = kvPeekFast(*l, f);
  if (!pa) {
    ta = l->eval(f);
    pa = &ta;
  }
  const KvScriptValue* pb = kvPeekFast(*r, f);
  if (!pb) {
    tb = r->eval(f);
    pb = &tb;
  }
  // A temporary can be moved into combine, but a peeked value belongs to a variable or constant
  // and must be copied, because combine may append to its left operand.
  return combine(op, pa == &ta ? std::move(ta) : KvScriptValue(*pa), *pb);
}

// Takes two evaluated operands, so eval and KvIntBinExpr share it. Ints with the operators listed
// here, joined texts and set operators on arrays are settled first; KvSv::binary decides
// everything else.
KvScriptValue KvBinExpr::combine(Op op, KvScriptValue a, const KvScriptValue& b) {
  if (a.t == KvVt::Int && b.t == KvVt::Int) {
    qint64 x = a.i, y = b.i;
    switch (op) {
      case Op::Add:
      case Op::Sub:
      case Op::Mul: return KvIntBinExprApply(op, x, y);
      case Op::Eq: return KvScriptValue::fromBool(x == y);
      case Op::Ne: return KvScriptValue::fromBool(x != y);
      case Op::Lt: return KvScriptValue::fromBool(x < y);
      case Op::Gt: return KvScriptValue::fromBool(x > y);
      case Op::Le: return KvScriptValue::fromBool(x <= y);
      case Op::Ge: return KvScriptValue::fromBool(x >= y);
      default: break;
    }
    return KvSv::binary(op, a, b);
  }
  if (op == Op::Add && a.t == KvVt::String && b.t == KvVt::String) {
    // The parameter a is this call's own value, so appending to it changes no variable.
    a.s += b.s;
    return a;
  }
  if ((a.t == KvVt::Array || b.t == KvVt::Array) && (op == Op::Add || op == Op::Sub || op == Op::Mul))
    return setOp(op, a, b);
  return KvSv::binary(op, a, b);
}

namespace {

// The operator is a template argument, so each instantiation keeps only its own branch. eval tries
// evalInt for pureInt nodes, then apply for two Ints, and leaves other operand types to combine.
template <Op O>
struct KvIntBinExpr final : KvBinExpr {
  KvIntBinExpr(KvExprP a, KvExprP b) : KvBinExpr(O, std::move(a), std::move(b)) {}
  KvScriptValue eval(KvFrame& f) override {
    if (pureInt) {
      qint64 v;
      // False means an operand was no Int or the result did not fit; the operands are then read
      // again below. That is harmless, because a pureInt node has only locals, constants and other
      // pureInt nodes below it, and reading those twice has no side effects.
      if (evalInt(f, v)) return KvScriptValue::fromInt(v);
    }
    // Variables and constants are read in place; the left operand's value is
    // taken before the right operand is evaluated.
    const KvScriptValue* pa = kvPeekFast(*l, f);
    const KvScriptValue* pb = kvPeekFast(*r, f);
    if (pa && pb) {
      if (pa->t == KvVt::Int && pb->t == KvVt::Int) return apply(pa->i, pb->i);
      return combine(O, *pa, *pb);
    }
    if (pa) {
      if (pa->t == KvVt::Int) {
        // The number is copied out before the right operand runs, since that may assign the
        // variable pa points to.
        const qint64 x = pa->i;
        KvScriptValue b = r->eval(f);
        if (b.t == KvVt::Int) return apply(x, b.i);
        return combine(O, KvScriptValue::fromInt(x), b);
      }
      KvScriptValue a = *pa;
      return combine(O, std::move(a), r->eval(f));
    }
    KvScriptValue a = l->eval(f);
    if (pb) {
      if (a.t == KvVt::Int && pb->t == KvVt::Int) return apply(a.i, pb->i);
      return combine(O, std::move(a), *pb);
    }
    KvScriptValue b = r->eval(f);
    if (a.t == KvVt::Int && b.t == KvVt::Int) return apply(a.i, b.i);
    return combine(O, std::move(a), b);
  }
  // Computes without building a KvScriptValue. On false, out must not be used: the overflow
  // builtins store the wrapped number there even when they report overflow. Comparisons give false
  // here, as they have no Int result.
  bool evalInt(KvFrame& f, qint64& out) override {
    qint64 x, y;
    if (!kvIntOf(*l, f, x) || !kvIntOf(*r, f, y)) return false;
    if constexpr (O == Op::Add) return !__builtin_add_overflow(x, y, &out);
    if constexpr (O == Op::Sub) return !__builtin_sub_overflow(x, y, &out);
    if constexpr (O == Op::Mul) return !__builtin_mul_overflow(x, y, &out);
    if constexpr (O == Op::Mod || O == Op::IntDiv) {
      if (y == 0) KvRt::error(QStringLiteral("Dzielenie przez zero"), QStringLiteral("EDivByZero"));
      // The smallest Int64 divided by -1 does not fit and is undefined in C++, so -1 is handled
      // apart. Negating as unsigned wraps instead: 7 gives -7, and the smallest Int64 gives
      // itself.
      if (y == -1) out = O == Op::Mod ? 0 : qint64(0 - quint64(x));
      else out = O == Op::Mod ? x % y : x / y;
      return true;
    }
    return false;
  }
  bool evalBool(KvFrame& f) override {
    if constexpr (O == Op::Eq || O == Op::Ne || O == Op::Lt || O == Op::Gt || O == Op::Le || O == Op::Ge) {
      qint64 x, y;
      // If either side cannot be had as an Int, the whole comparison goes through eval, which
      // reads both operands afresh.
      if (kvIntOf(*l, f, x) && kvIntOf(*r, f, y)) return compareInts(x, y);
    }
    KvScriptValue v = eval(f);
    return v.t == KvVt::Bool ? v.b : KvSv::toBool(v);
  }
  static bool compareInts(qint64 x, qint64 y) {
    if constexpr (O == Op::Eq) return x == y;
    if constexpr (O == Op::Ne) return x != y;
    if constexpr (O == Op::Lt) return x < y;
    if constexpr (O == Op::Gt) return x > y;
    if constexpr (O == Op::Le) return x <= y;
    return x >= y;
  }
  // For the operators kvMakeBinExprOf instantiates, the last line is reached only when Add, Sub or
  // Mul overflows; the other branches return or raise.
  KV_HOT static KvScriptValue apply(qint64 x, qint64 y) {
    qint64 r;
    // Past Int64 the variant rules give a Double (the slow path).
    if constexpr (O == Op::Add)
      if (!__builtin_add_overflow(x, y, &r)) [[likely]] return KvScriptValue::fromInt(r);
    if constexpr (O == Op::Sub)
      if (!__builtin_sub_overflow(x, y, &r)) [[likely]] return KvScriptValue::fromInt(r);
    if constexpr (O == Op::Mul)
      if (!__builtin_mul_overflow(x, y, &r)) [[likely]] return KvScriptValue::fromInt(r);
    if constexpr (O == Op::Eq) return KvScriptValue::fromBool(x == y);
    if constexpr (O == Op::Ne) return KvScriptValue::fromBool(x != y);
    if constexpr (O == Op::Lt) return KvScriptValue::fromBool(x < y);
    if constexpr (O == Op::Gt) return KvScriptValue::fromBool(x > y);
    if constexpr (O == Op::Le) return KvScriptValue::fromBool(x <= y);
    if constexpr (O == Op::Ge) return KvScriptValue::fromBool(x >= y);
    if constexpr (O == Op::Mod || O == Op::IntDiv) {
      if (y == 0) KvRt::error(QStringLiteral("Dzielenie przez zero"), QStringLiteral("EDivByZero"));
      if (y == -1) return KvScriptValue::fromInt(O == Op::Mod ? 0 : qint64(0 - quint64(x)));
      // C++ division truncates toward zero: -7 by 2 gives the quotient -3 and the remainder -1.
      return KvScriptValue::fromInt(O == Op::Mod ? x % y : x / y);
    }
    return KvSv::binary(O, KvScriptValue::fromInt(x), KvScriptValue::fromInt(y));
  }
};

}  // namespace

std::unique_ptr<KvBinExpr> kvMakeBinExpr(Op op, KvExprP l, KvExprP r) {
  // The flag is about the shape of the operands, not their run-time type: a local may still hold a
  // text, and evalInt then returns false. It nests, so (a + b) * c over locals is pure as well.
  auto simple = [](const KvExpr& e) { return e.localSlot >= 0 || e.constValue || e.pureInt; };
  // Has to be computed before the operands are moved into the node, as l and r are null
  // afterwards.
  const bool pure = (op == Op::Add || op == Op::Sub || op == Op::Mul || op == Op::Mod || op == Op::IntDiv) &&
                    simple(*l) && simple(*r);
  std::unique_ptr<KvBinExpr> n = kvMakeBinExprOf(op, std::move(l), std::move(r));
  n->pureInt = pure;
  return n;
}

std::unique_ptr<KvBinExpr> kvMakeBinExprOf(Op op, KvExprP l, KvExprP r) {
  switch (op) {
    case Op::Add: return std::make_unique<KvIntBinExpr<Op::Add>>(std::move(l), std::move(r));
    case Op::Sub: return std::make_unique<KvIntBinExpr<Op::Sub>>(std::move(l), std::move(r));
    case Op::Mul: return std::make_unique<KvIntBinExpr<Op::Mul>>(std::move(l), std::move(r));
    case Op::Mod: return std::make_unique<KvIntBinExpr<Op::Mod>>(std::move(l), std::move(r));
    case Op::IntDiv: return std::make_unique<KvIntBinExpr<Op::IntDiv>>(std::move(l), std::move(r));
    case Op::Eq: return std::make_unique<KvIntBinExpr<Op::Eq>>(std::move(l), std::move(r));
    case Op::Ne: return std::make_unique<KvIntBinExpr<Op::Ne>>(std::move(l), std::move(r));
    case Op::Lt: return std::make_unique<KvIntBinExpr<Op::Lt>>(std::move(l), std::move(r));
    case Op::Gt: return std::make_unique<KvIntBinExpr<Op::Gt>>(std::move(l), std::move(r));
    case Op::Le: return std::make_unique<KvIntBinExpr<Op::Le>>(std::move(l), std::move(r));
    case Op::Ge: return std::make_unique<KvIntBinExpr<Op::Ge>>(std::move(l), std::move(r));
    // Operators without a specialised node, And and Or among them, need the generic eval, which
    // does the short-circuiting.
    default: return std::make_unique<KvBinExpr>(op, std::move(l), std::move(r));
  }
}

KvScriptValue KvIsExpr::eval(KvFrame& f) {
  KvScriptValue v = e->eval(f);
  QObject* o = KvSv::toObject(v);
  // The two forms treat nil differently: "is" answers False, while "as" lets nil through without
  // an error.
  if (!isAs) return KvScriptValue::fromBool(o && KvRt::instanceIs(*f.ctx, o, className));
  if (o && !KvRt::instanceIs(*f.ctx, o, className))
    KvRt::error(QStringLiteral("Nieprawidłowe rzutowanie klasy"), QStringLiteral("EInvalidCast"));
  return KvScriptValue::fromObject(o);
}

KvScriptValue KvCastExpr::eval(KvFrame& f) {
  KvScriptValue v = e->eval(f);
  // The cases handled before coerce turn characters into codes and back: 65 cast to a Char type
  // gives 'A', and 'A' cast to Int gives 65. Only the low 16 bits of the number are kept. A text
  // that is not exactly one character long is left to coerce.
  if (type->kind == KvTk::Char && v.t != KvVt::String)
    return KvScriptValue::fromString(QString(QChar(char16_t(KvSv::toInt(v)))));
  if ((type->kind == KvTk::Int || type->kind == KvTk::Enum) && v.t == KvVt::String && v.s.size() == 1)
    return KvScriptValue::fromInt(v.s[0].unicode());
  if ((type->kind == KvTk::Int) && v.t == KvVt::Bool) return KvScriptValue::fromInt(v.b ? 1 : 0);
  if (type->kind == KvTk::Int && v.t == KvVt::Object) return KvScriptValue::fromInt(KvSv::toInt(v));
  return KvTypes::coerce(type, std::move(v));
}

// Points the node at the cell its name stands for now. It raises if the name is gone or no longer
// has a cell, so cell is replaced only by an existing one.
void KvCellExpr::rebind() {
  KvItemP it = lookupAgain(owner, upper);
  if (!it || !it->cell)
    KvRt::error(QStringLiteral("Identyfikator '%1' już nie istnieje (skrypt został zmieniony)").arg(upper));
  // True only when the node needs a writable cell and the new one is read-only; a change from
  // constant to variable is accepted.
  if (!it->cell->readOnly != writable && writable)
    KvRt::error(QStringLiteral("Identyfikator '%1' nie jest już zmienną").arg(upper));
  cell = it->cell;
}

void KvCellExpr::assign(KvFrame&, KvScriptValue v) {
  KvVarCell& c = live();
  if (c.readOnly) KvRt::error(QStringLiteral("Nie można przypisać wartości do stałej '%1'").arg(upper));
  // Coercing to the cell's own type keeps the variable's declared type whatever the script
  // assigns.
  c.v = KvTypes::coerce(c.type, std::move(v));
}

// The base is evaluated first and held in b, so an index expression that assigns the same variable
// does not take the value away.
KvScriptValue KvIndexExpr::eval(KvFrame& f) {
  KvScriptValue b = base->eval(f);
  std::vector<KvScriptValue> idx;
  idx.reserve(index.size());
  for (auto& e : index) idx.push_back(e->eval(f));
  return indexGet(*f.ctx, b, idx);
}

namespace {

// The element storage reached from `cur` by the index values (arrays only),
// detaching shared arrays on the way; nullptr when a level is no array.
KvScriptValue* walkElements(KvScriptValue* cur, const std::vector<KvScriptValue>& idx) {
  // Each index goes one level down, and without indexes cur itself is returned. The pointer leads
  // into the array's item storage, so use it before anything can resize or replace that array.
  for (const auto& iv : idx) {
    if (!cur || cur->t != KvVt::Array || !cur->a) return nullptr;
    qint64 i = KvSv::toInt(iv);
    // Must come before the element's address is taken, or a write through the result would show in
    // every value sharing the array.
    detach(*cur);
    qint64 k = i - cur->a->low;
    if (k < 0 || k >= qint64(cur->a->items.size()))
      KvRt::error(QStringLiteral("Błąd sprawdzania zakresu"), QStringLiteral("ERangeError"));
    cur = &cur->a->items[size_t(k)];
  }
  return cur;
}

}  // namespace

// Index values are evaluated before any storage is looked up: evaluating them
// may run code that changes the array.
KvScriptValue* KvIndexExpr::ref(KvFrame& f) {
  std::vector<KvScriptValue> idx;
  idx.reserve(index.size());
  for (auto& e : index) idx.push_back(e->eval(f));
  // A nullptr tells callers there is no storage to change in place; KvIncStmt and KvAppendStmt
  // then go through eval and assign.
  return walkElements(base->ref(f), idx);
}

// Writes to an array element, a character of a text or an object's default indexed property, tried
// in that order according to what the base holds.
void KvIndexExpr::assign(KvFrame& f, KvScriptValue v) {
  std::vector<KvScriptValue> idx;
  idx.reserve(index.size());
  for (auto& e : index) idx.push_back(e->eval(f));
  KvScriptValue* b = base->ref(f);
  if (b && b->t == KvVt::Array) {
    KvScriptValue* cell = walkElements(b, idx);
    // Reached when a level before the last is no array, as with two indexes on an array of
    // numbers.
    if (!cell) KvRt::error(QStringLiteral("Wymagany typ tablicowy"));
    *cell = KvTypes::coerce(type, std::move(v));
    return;
  }
  if (b && b->t == KvVt::String && idx.size() == 1) {
    qint64 i = KvSv::toInt(idx[0]);
    if (i < 1 || i > b->s.size()) KvRt::error(QStringLiteral("Błąd sprawdzania zakresu"), QStringLiteral("ERangeError"));
    QString c = KvSv::toStr(v);
    // Replaces exactly one character, so the length of the text stays the same. Only the first
    // character of the new value is used, and an empty one stores a null character.
    b->s[qsizetype(i - 1)] = c.isEmpty() ? QChar() : c[0];
    return;
  }
  // A base without storage, or with a value of another type, can still be an object; anything else
  // is not assignable.
  KvScriptValue bv = b ? *b : base->eval(f);
  if (bv.t != KvVt::Object) KvRt::error(QStringLiteral("Nie można przypisać wartości do lewej strony"));
  QObject* o = KvRt::objectOf(bv, QStringLiteral("[]"));
  KvMemberRef def = defaultProperty(*f.ctx, o);
  if (def.kind != KvMemberRef::Kind::Registered || def.member->kind != KvScriptClass::MemberKind::IndexedProperty)
    KvRt::error(QStringLiteral("Klasa %1 nie ma właściwości domyślnej").arg(KvRt::classNameOf(o)));
  if (def.member->readOnly) KvRt::error(QStringLiteral("Właściwość %1 jest tylko do odczytu").arg(def.member->name));
  // The setter gets the index values followed by the new value: index 2 and value 'x' arrive as
  // [2, 'x']. The suffix .SET on the upper-case property name marks the call as a write.
  QVariantList list = toVariants(idx);
  list.append(KvSv::toVariant(v));
  KvScriptCallArgs ca(std::move(list), f.ctx->engine(), f.ctx->data->holder.get());
  def.member->method(o, def.cls, def.member->name.toUpper() + QStringLiteral(".SET"), ca);
}

// Binds a var parameter to an array element, recorded as its array and position instead of an
// address, so items moved by a resize leave no stale pointer. False means the base is no array and
// nothing was bound. At least one index is required.
bool KvIndexExpr::bindRef(KvFrame& f, KvVarRef& out, KvVarRefKeepP& keep) {
  std::vector<KvScriptValue> idx;
  idx.reserve(index.size());
  for (auto& e : index) idx.push_back(e->eval(f));
  KvScriptValue* cur = base->ref(f);
  if (!cur || cur->t != KvVt::Array || !cur->a) return false;
  // The last index is split off because the array that holds the element is wanted, not the
  // element: for indexes 1 and 2, the walk uses 1, and 2 becomes the position.
  const KvScriptValue last = std::move(idx.back());
  idx.pop_back();
  cur = walkElements(cur, idx);
  if (!cur || cur->t != KvVt::Array || !cur->a) return false;
  // walkElements detaches only the arrays it steps through, not the one it ends at.
  detach(*cur);
  const qint64 k = KvSv::toInt(last) - cur->a->low;
  if (k < 0 || k >= qint64(cur->a->items.size()))
    KvRt::error(QStringLiteral("Błąd sprawdzania zakresu"), QStringLiteral("ERangeError"));
  if (!keep) keep = std::make_unique<KvVarRefKeep>();
  // Each element is allocated on its own, so its address stays valid while the vector grows.
  // out.element points to it, so keep must live as long as out is used.
  keep->elements.push_back(std::make_unique<KvVarRefElement>(KvVarRefElement{cur->a, k}));
  out.p = nullptr;
  out.element = keep->elements.back().get();
  return true;
}

KvScriptValue KvIntrinsicExpr::eval(KvFrame& f) {
  KvScriptValue v = arg->eval(f);
  switch (fn) {
    case Fn::Length:
      if (v.t == KvVt::String) return KvScriptValue::fromInt(v.s.size());
      if (v.t == KvVt::Array) return KvScriptValue::fromInt(v.a ? qint64(v.a->items.size()) : 0);
      if (v.isEmpty() || v.isNull()) return KvScriptValue::fromInt(0);
      // Other types are measured by the length of their text form.
      return KvScriptValue::fromInt(KvSv::toStr(v).size());
    case Fn::High:
      // An array with low = 1 and three items gives 3. An empty one gives low - 1, so a loop from
      // Low to High does not run.
      if (v.t == KvVt::Array) return KvScriptValue::fromInt(v.a ? v.a->low + qint64(v.a->items.size()) - 1 : -1);
      if (v.t == KvVt::String) return KvScriptValue::fromInt(v.s.size());
      KvRt::error(QStringLiteral("Wymagany typ tablicowy"));
    case Fn::Low:
      if (v.t == KvVt::Array) return KvScriptValue::fromInt(v.a ? v.a->low : 0);
      if (v.t == KvVt::String) return KvScriptValue::fromInt(1);
      KvRt::error(QStringLiteral("Wymagany typ tablicowy"));
    case Fn::Ord:
      if (v.t == KvVt::String) return KvScriptValue::fromInt(v.s.isEmpty() ? 0 : v.s[0].unicode());
      if (v.t == KvVt::Bool) return KvScriptValue::fromInt(v.b ? 1 : 0);
      return KvScriptValue::fromInt(KvSv::toInt(v));
    case Fn::Chr: return KvScriptValue::fromString(QString(QChar(char16_t(KvSv::toInt(v)))));
    case Fn::Assigned:
      if (v.t == KvVt::Object) return KvScriptValue::fromBool(!v.o.isNull());
      // An Int is assigned unless it is 0; types not named here are unassigned only when Empty or
      // Null.
      if (v.t == KvVt::Int) return KvScriptValue::fromBool(v.i != 0);
      return KvScriptValue::fromBool(!(v.isEmpty() || v.isNull()));
    case Fn::Succ:
    case Fn::Pred: {
      qint64 d = fn == Fn::Succ ? 1 : -1;
      if (v.t == KvVt::String && v.s.size() == 1) return KvScriptValue::fromString(QString(QChar(char16_t(v.s[0].unicode() + d))));
      if (v.t == KvVt::Bool) {
        // Succ(True) and Pred(False) have no result. In the remaining cases the answer is simply
        // the direction: Succ(False) is True, Pred(True) is False.
        if (v.b == (d > 0)) KvRt::error(QStringLiteral("Przekroczenie zakresu"), QStringLiteral("ERangeError"));
        return KvScriptValue::fromBool(d > 0);
      }
      // Unsigned addition wraps at the ends of Int64, where signed overflow would be undefined.
      return KvScriptValue::fromInt(qint64(quint64(KvSv::toInt(v)) + quint64(d)));
    }
  }
  return {};
}

// --- statements -------------------------------------------------------------

KvFlow KvAppendStmt::exec(KvFrame& f) {
  kvMark(f, this);
  // A constant or local added is read in place (nothing runs between that and the target's storage).
  const KvScriptValue* rp = value->localSlot >= 0 || value->constValue ? kvPeekFast(*value, f) : nullptr;
  KvScriptValue own;
  if (!rp) {
    own = value->eval(f);
    rp = &own;
  }
  KvScriptValue* p = target->ref(f);
  if (rp == p) {  // s := s + s
    own = *p;
    rp = &own;
  }
  const KvScriptValue& r = *rp;
  if (p && p->t == KvVt::String && r.t == KvVt::String) {
    // The charge comes before the text grows, so if it raises, the target is unchanged.
    kvCharge(f, r.s.size());
    p->s += r.s;
    return KvFlow::Normal;
  }
  qint64 added = 0;
  // On overflow p->i is still untouched, and the general path below computes the sum from the
  // original numbers.
  if (p && p->t == KvVt::Int && r.t == KvVt::Int && !__builtin_add_overflow(p->i, r.i, &added)) {
    p->i = added;
    return KvFlow::Normal;
  }
  // General path for targets without storage and for other types; assign applies the target's own
  // checks and coercion.
  KvScriptValue cur = p ? *p : target->eval(f);
  KvScriptValue sum = (cur.t == KvVt::Array || r.t == KvVt::Array) ? setOp(Op::Add, cur, r) : KvSv::binary(Op::Add, cur, r);
  target->assign(f, std::move(sum));
  return KvFlow::Normal;
}

KvFlow KvIfStmt::exec(KvFrame& f) {
  kvMark(f, this);
  if (cond->evalBool(f)) return then ? kvExec(*then, f) : KvFlow::Normal;
  return otherwise ? kvExec(*otherwise, f) : KvFlow::Normal;
}

KvFlow KvCaseStmt::exec(KvFrame& f) {
  kvMark(f, this);
  KvScriptValue v = value->eval(f);
  // Labels are evaluated in order and only until one matches, so the first match wins: with 1..5
  // before 3, the value 3 takes the first branch. Both ends of a range are included.
  for (auto& br : branches) {
    for (auto& lb : br.labels) {
      bool hit;
      if (lb.hi) hit = KvSv::compare(v, lb.lo->eval(f)) >= 0 && KvSv::compare(v, lb.hi->eval(f)) <= 0;
      else hit = KvSv::equals(v, lb.lo->eval(f));
      if (hit) return br.body ? br.body->exec(f) : KvFlow::Normal;
    }
  }
  return otherwise ? otherwise->exec(f) : KvFlow::Normal;
}

KvFlow KvForStmt::exec(KvFrame& f) {
  kvMark(f, this);
  // Both bounds are evaluated once, before the loop variable is written, so changing them in the
  // body does not alter the number of passes.
  KvScriptValue a = from->eval(f);
  KvScriptValue b = to->eval(f);
  bool chars = a.t == KvVt::String && a.s.size() == 1;
  const bool bools = a.t == KvVt::Bool || (var->type && var->type->kind == KvTk::Bool);
  // Maps both bounds to integers by one rule, chosen from the start value or the variable's type:
  // 'a' to 'c' counts from 97 to 99, False to True from 0 to 1.
  auto ordinal = [&](const KvScriptValue& v) -> qint64 {
    if (chars) return v.text().isEmpty() ? 0 : v.text()[0].unicode();
    if (bools) return v.t == KvVt::Bool ? (v.b ? 1 : 0) : (KvSv::toBool(v) ? 1 : 0);  // False < True
    return KvSv::toInt(v);
  };
  qint64 x = ordinal(a);
  qint64 y = ordinal(b);
  KvScriptValue* p = var->ref(f);
  if (!p) KvRt::error(QStringLiteral("Nieprawidłowa zmienna pętli"));
  // An empty range, such as 5 to 4 upwards, leaves the loop variable as it was.
  if (down ? x < y : x > y) return KvFlow::Normal;
  // The count is kept in i, apart from the script's variable, so assigning that variable in the
  // body does not change the number of passes. After a full loop from 1 to 3 the variable holds 3.
  for (qint64 i = x;; down ? --i : ++i) {  // stops at y itself, so y = High(Int64) cannot overflow
    kvStep(f);
    if (chars) *p = KvScriptValue::fromString(QString(QChar(char16_t(i))));
    else if (bools) *p = KvScriptValue::fromBool(i != 0);
    else if (p->t == KvVt::Int) p->i = i;
    else *p = KvScriptValue::fromInt(i);
    KvFlow fl = body ? kvExec(*body, f) : KvFlow::Normal;
    if (fl == KvFlow::Break) break;
    // Exit has to reach the enclosing routine, while Break ends here. Continue needs no test, as
    // the next pass follows anyway.
    if (fl == KvFlow::Exit) return fl;
    if (i == y) break;
  }
  return KvFlow::Normal;
}

KvFlow KvWhileStmt::exec(KvFrame& f) {
  kvMark(f, this);
  while (cond->evalBool(f)) {
    // Called on every pass, so a loop with an empty body is still counted.
    kvStep(f);
    KvFlow fl = body ? kvExec(*body, f) : KvFlow::Normal;
    if (fl == KvFlow::Break) break;
    if (fl == KvFlow::Exit) return fl;
  }
  return KvFlow::Normal;
}

KvFlow KvRepeatStmt::exec(KvFrame& f) {
  kvMark(f, this);
  for (;;) {
    kvStep(f);
    for (auto& s : body) {
      KvFlow fl = s->exec(f);
      // A plain break would leave only the inner statement loop, so Break returns from the whole
      // node.
      if (fl == KvFlow::Break) return KvFlow::Normal;
      if (fl == KvFlow::Exit) return fl;
      // Continue skips the remaining statements, but the until condition is still tested.
      if (fl == KvFlow::Continue) break;
    }
    if (cond->evalBool(f)) break;
  }
  return KvFlow::Normal;
}

// Runs the body and keeps any C++ exception in ep. Without one, the body's flow, including Break,
// Continue and Exit, goes to the caller. Otherwise the first matching handler runs, then the else
// part if none matches.
KvFlow KvTryExceptStmt::exec(KvFrame& f) {
  kvMark(f, this);
  std::exception_ptr ep;
  KvFlow fl = KvFlow::Normal;
  const int depth = f.ctx->depth;
  try {
    for (auto& s : body) {
      fl = s->exec(f);
      if (fl != KvFlow::Normal) break;
    }
  } catch (...) {
    ep = std::current_exception();
  }
  if (!ep) return fl;
  // The handler runs here, after the C++ catch block has been left.
  f.ctx->depth = depth;
  std::shared_ptr<KvScriptExceptionObject> holder;  // E lives until the handler ends
  if (hasOn) {
    holder = KvRt::exceptionObject(*f.ctx, ep);
    QObject* eo = holder.get();
    for (auto& h : handlers) {
      // Handlers are tried in written order and a base class also matches its descendants, so a
      // handler for a base class hides later ones for derived classes.
      if (!KvRt::instanceIs(*f.ctx, eo, h.className)) continue;
      if (h.slot >= 0) f.cells[h.slot] = KvScriptValue::fromObject(eo);
      HandlingGuard guard(*f.ctx, ep);
      return h.body ? h.body->exec(f) : KvFlow::Normal;
    }
    // With no match and no else part, the original exception travels on; it has not been pushed as
    // being handled.
    if (otherwise.empty()) std::rethrow_exception(ep);
  }
  // Serves the else part and a plain except block. If that block is empty, the exception ends
  // here.
  HandlingGuard guard(*f.ctx, ep);
  for (auto& s : otherwise) {
    fl = s->exec(f);
    if (fl != KvFlow::Normal) return fl;
  }
  return KvFlow::Normal;
}

KvFlow KvTryFinallyStmt::exec(KvFrame& f) {
  kvMark(f, this);
  std::exception_ptr ep;
  KvFlow fl = KvFlow::Normal;
  const int depth = f.ctx->depth;
  try {
    for (auto& s : body) {
      fl = s->exec(f);
      if (fl != KvFlow::Normal) break;
    }
  } catch (...) {
    ep = std::current_exception();
  }
  // The depth must be right before the finally statements run, since they may make calls
  // themselves.
  f.ctx->depth = depth;
  for (auto& s : fin) {
    KvFlow ff = s->exec(f);
    // Break, Continue or Exit ends only the finally statements; the body's flow or its pending
    // exception still decides what follows. A new exception raised there leaves at once and
    // replaces the pending one.
    if (ff != KvFlow::Normal) break;
  }
  if (ep) std::rethrow_exception(ep);
  return fl;
}

KvFlow KvRaiseStmt::exec(KvFrame& f) {
  kvMark(f, this);
  if (!e) {
    if (f.ctx->handling.empty()) KvRt::error(QStringLiteral("Ponowne zgłoszenie wyjątku poza jego obsługą"));
    // The last entry belongs to the innermost running handler, so nested handlers re-raise their
    // own exception.
    std::rethrow_exception(f.ctx->handling.back());
  }
  KvScriptValue v = e->eval(f);
  QObject* o = KvSv::toObject(v);
  auto* eo = qobject_cast<KvScriptExceptionObject*>(o);
  if (!eo) KvRt::error(QStringLiteral("Zgłosić można tylko obiekt wyjątku"));
  // An object already held by a shared_ptr, such as E re-raised in its handler, must join that
  // ownership; a second independent shared_ptr would delete it twice.
  std::shared_ptr<KvScriptExceptionObject> sp = eo->weak_from_this().lock();
  if (!sp) {
    // Clearing the parent leaves the new shared_ptr as the only owner; otherwise the parent would
    // delete the object too.
    eo->setParent(nullptr);
    sp = std::shared_ptr<KvScriptExceptionObject>(eo);
  }
  throw KvScriptRaised(std::move(sp));
}

KvFlow KvIncStmt::exec(KvFrame& f) {
  kvMark(f, this);
  // The step is evaluated before the target's storage is looked up, as it may run code that
  // changes that storage.
  qint64 d = delta ? KvSv::toInt(delta->eval(f)) : 1;
  if (dec) d = -d;
  KvScriptValue* p = target->ref(f);
  if (p && p->t == KvVt::Int) {
    // Wraps at the ends of Int64, unlike the + operator: the largest Int64 plus 1 becomes the
    // smallest.
    p->i = qint64(quint64(p->i) + quint64(d));
    return KvFlow::Normal;
  }
  KvScriptValue cur = p ? *p : target->eval(f);
  // A single character moves by its code, so 'a' with a step of 2 becomes 'c'.
  if (cur.t == KvVt::String && cur.s.size() == 1)
    target->assign(f, KvScriptValue::fromString(QString(QChar(char16_t(cur.s[0].unicode() + d)))));
  else
    target->assign(f, KvSv::binary(Op::Add, cur, KvScriptValue::fromInt(d)));
  return KvFlow::Normal;
}

KvFlow KvSetLengthStmt::exec(KvFrame& f) {
  kvMark(f, this);
  qint64 n = KvSv::toInt(length->eval(f));
  if (n < 0) n = 0;
  // The limit is 67,108,864 items or characters, checked and charged before any memory is taken; a
  // negative length was already turned into 0.
  if (n > (qint64(1) << 26)) KvRt::error(QStringLiteral("Błąd sprawdzania zakresu"), QStringLiteral("ERangeError"));
  kvCharge(f, n);
  KvScriptValue* p = target->ref(f);
  if (!p) KvRt::error(QStringLiteral("Wymagana zmienna"));
  KvTypeP t = target->type;
  // The declared type counts as well, so a text variable that holds no text yet becomes a text,
  // not an array. 'abc' set to 5 gains two spaces; set to 2 it is cut to 'ab'.
  if (p->t == KvVt::String || (t && (t->kind == KvTk::String || t->kind == KvTk::Char))) {
    QString s = p->t == KvVt::String ? p->s : QString();
    s.resize(qsizetype(n), QChar(u' '));
    *p = KvScriptValue::fromString(std::move(s));
    return KvFlow::Normal;
  }
  if (p->t != KvVt::Array || !p->a) *p = KvScriptValue::fromArray({});
  detach(*p);
  KvTypeP elem = t && t->kind == KvTk::Array ? t->elem : KvTypes::variant();
  // Existing items are kept up to the new length, and added ones start with the initial value of
  // the element type, or of a variant if the target is not declared as an array.
  p->a->items.resize(size_t(n), KvTypes::initial(elem));
  return KvFlow::Normal;
}

// --- run-time services ----------------------------------------------------

namespace KvRt {

// Always throws; callers rely on this and put no return after it.
void error(const QString& message, const QString& className) { throw KvScriptError(message, className); }

void budgetSpent(KvScriptCtx& ctx) {
  ctx.stepsLeft = -1;  // every further step raises again, also inside except blocks
  error(QStringLiteral("Skrypt przekroczył dozwoloną liczbę kroków (%1)").arg(ctx.data->stepBudget),
        QStringLiteral("EOutOfResources"));
}

// Asks from the most specific source to the most general: the name stored in an exception object,
// the kvScriptClass property, then the C++ class name.
QString classNameOf(const QObject* obj) {
  if (!obj) return QStringLiteral("nil");
  if (auto* eo = qobject_cast<const KvScriptExceptionObject*>(obj)) return eo->className();
  QVariant own = obj->property("kvScriptClass");
  if (own.isValid()) return own.toString();
  return QString::fromLatin1(obj->metaObject()->className());
}

// Succeeds by C++ inheritance from the registered class or by the chain of registered parent
// names. Names are compared without regard to case, and each non-null object is a TObject.
bool instanceIs(KvScriptCtx& ctx, const QObject* obj, const QString& className) {
  if (!obj) return false;
  if (className.compare(QLatin1String("TObject"), Qt::CaseInsensitive) == 0) return true;
  auto target = ctx.findClass(className);
  if (target && target->metaObject() && obj->metaObject()->inherits(target->metaObject())) return true;
  auto walk = [&](QString name) {
    // The limit of 64 steps ends the climb even if parent names form a circle; an unregistered
    // class or one that names itself as parent ends it sooner.
    for (int guard = 0; guard < 64 && !name.isEmpty(); ++guard) {
      if (name.compare(className, Qt::CaseInsensitive) == 0) return true;
      auto c = ctx.findClass(name);
      if (!c || c->parentName().compare(name, Qt::CaseInsensitive) == 0) return false;
      name = c->parentName();
    }
    return false;
  };
  // Exception objects carry their script class as a name, so that name decides, not their C++
  // type.
  if (auto* eo = qobject_cast<const KvScriptExceptionObject*>(obj)) return walk(eo->className());
  if (auto c = ctx.classOf(obj); c && walk(c->name())) return true;
  // Starting a walk from each C++ base class also covers objects whose own class is not registered
  // but whose base is.
  for (const QMetaObject* m = obj->metaObject(); m; m = m->superClass())
    if (walk(QString::fromLatin1(m->className()))) return true;
  return false;
}

// Ownership is read from the QObject parent: the script owns an object only while a
// KvScriptOwnedObjects is its direct parent.
bool isScriptOwned(const QObject* obj) {
  return obj && dynamic_cast<const KvScriptOwnedObjects*>(obj->parent()) != nullptr;
}

// Takes over only objects without a parent, so an existing owner is never replaced. Once adopted,
// the object is deleted with the holder unless it is freed earlier; false means nothing changed.
bool adopt(KvScriptEngineData& data, QObject* obj) {
  if (!obj || obj->parent() || !data.holder) return false;
  obj->setParent(data.holder.get());
  return true;
}

void freeObject(QObject* obj) {
  // Objects with another owner, or none, are left alone, and null does nothing.
  if (isScriptOwned(obj)) delete obj;
}

QObject* objectOf(const KvScriptValue& v, const QString& member) {
  QObject* o = KvSv::toObject(v);
  if (!o) error(QStringLiteral("Obiekt jest nil (%1)").arg(member), QStringLiteral("EAccessViolation"));
  return o;
}

// Rethrows the exception to sort it by type, with the specific types before std::exception. A
// raised script object is returned itself, so a handler sees the same instance; other exceptions
// get a new object with a class name and message.
std::shared_ptr<KvScriptExceptionObject> exceptionObject(KvScriptCtx& ctx, const std::exception_ptr& ep) {
  std::shared_ptr<KvScriptExceptionObject> obj;
  try {
    std::rethrow_exception(ep);
  } catch (const KvScriptRaised& r) {
    obj = r.object;
  } catch (const KvScriptError& e) {
    obj = std::make_shared<KvScriptExceptionObject>(e.className(), e.message());
  } catch (const KvScriptAbort& e) {
    obj = std::make_shared<KvScriptExceptionObject>(QStringLiteral("EAbort"), QString::fromUtf8(e.what()));
  } catch (const std::exception& e) {
    QString cls = ctx.data->classify(e);
    obj = std::make_shared<KvScriptExceptionObject>(cls.isEmpty() ? QStringLiteral("Exception") : cls,
                                                    QString::fromUtf8(e.what()));
  } catch (...) {
    obj = std::make_shared<KvScriptExceptionObject>(QStringLiteral("Exception"), QStringLiteral("Nieznany wyjątek"));
  }
  return obj;
}

}  // namespace KvRt
