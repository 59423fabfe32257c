#include "platform/script/KvScriptNodes.h"

#include <QtCore/QMetaMethod>

#include <cmath>

using Op = KvSv::Op;

bool KvExpr::evalBool(KvFrame& f) {
  KvScriptValue v = eval(f);
  return v.t == KvVt::Bool ? v.b : KvSv::toBool(v);
}

void KvExpr::assign(KvFrame&, KvScriptValue) {
  KvRt::error(QStringLiteral("Nie można przypisać wartości do lewej strony"));
}

namespace {


// Detaches a shared array before it is changed in place (value semantics).
void detach(KvScriptValue& v) {
  if (v.a && v.a.use_count() > 1) v.a = std::make_shared<KvScriptArray>(*v.a);
}

KvScriptValue setOp(Op op, const KvScriptValue& a, const KvScriptValue& b) {
  // A set in a variable is a bit mask; a written set is an array of members.
  if (a.t != KvVt::Array || b.t != KvVt::Array) {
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
    for (const auto& e : a.a->items)
      if ((op == Op::Sub) != has(b, e)) out.push_back(e);
  }
  return KvScriptValue::fromArray(std::move(out));
}

KvScriptValue elementOf(const KvScriptValue& base, const KvScriptValue& idx);

// Evaluated arguments of a host call, coerced by the signature; defaults
// fill the missing ones.
std::vector<KvScriptValue> evalArgs(KvFrame& f, const KvScriptSignature* sig, std::vector<KvExprP>& args) {
  std::vector<KvScriptValue> out;
  size_t np = sig ? sig->params.size() : 0;
  out.reserve(std::max(np, args.size()));
  for (size_t i = 0; i < args.size(); ++i) {
    const KvScriptParam* p = i < np ? &sig->params[i] : nullptr;
    if (p && p->mode == KvScriptParam::Mode::Out && args[i]->assignable()) {
      out.push_back(KvTypes::initial(p->type));
      continue;
    }
    KvScriptValue v = args[i]->eval(f);
    out.push_back(p && !p->byRef() ? KvTypes::coerce(p->type, std::move(v)) : std::move(v));
  }
  for (size_t i = args.size(); i < np; ++i) {
    const KvScriptParam& p = sig->params[i];
    out.push_back(p.hasDefault ? p.defaultValue : KvScriptValue());
  }
  return out;
}

void writeBack(KvFrame& f, const KvScriptSignature* sig, std::vector<KvExprP>& args, std::vector<KvScriptValue>& vals) {
  if (!sig) return;
  for (size_t i = 0; i < args.size() && i < sig->params.size(); ++i)
    if (sig->params[i].byRef() && args[i]->assignable()) args[i]->assign(f, std::move(vals[i]));
}

QVariantList toVariants(const std::vector<KvScriptValue>& vals) {
  QVariantList list;
  list.reserve(qsizetype(vals.size()));
  for (const auto& v : vals) list.append(KvSv::toVariant(v));
  return list;
}

// A published property (through the metadata layer: objectName and properties
// declared SCRIPTABLE false are not), or an invalid one.
QMetaProperty findPropertyCi(const QMetaObject* m, const QString& name) { return kvScriptProperty(m, name); }

bool scriptCallable(const QMetaMethod& mm) {
  // Q_INVOKABLE methods of our own classes only: no slots (deleteLater and the
  // like destroy what the host owns), nothing QObject itself declares.
  return mm.access() == QMetaMethod::Public && mm.methodType() == QMetaMethod::Method &&
         mm.methodIndex() >= QObject::staticMetaObject.methodCount();
}

bool hasInvokableCi(const QMetaObject* m, const QString& name) {
  for (int i = 0; i < m->methodCount(); ++i) {
    QMetaMethod mm = m->method(i);
    if (scriptCallable(mm) && name.compare(QLatin1String(mm.name()), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// Calls a public slot or Q_INVOKABLE method by name with as many arguments as given.
KvScriptValue invokeMeta(QObject* o, const QString& name, std::vector<KvScriptValue>& vals) {
  const QMetaObject* m = o->metaObject();
  for (int i = m->methodCount() - 1; i >= 0; --i) {
    QMetaMethod mm = m->method(i);
    if (!scriptCallable(mm)) continue;
    if (name.compare(QLatin1String(mm.name()), Qt::CaseInsensitive) != 0) continue;
    if (mm.parameterCount() != int(vals.size()) || vals.size() > 10) continue;
    QVariantList conv;
    for (int k = 0; k < mm.parameterCount(); ++k) {
      QVariant v = KvSv::toVariant(vals[size_t(k)]);
      QMetaType pt = mm.parameterMetaType(k);
      if (pt.flags() & QMetaType::PointerToQObject) {
        QObject* target = KvSv::toObject(vals[size_t(k)]);
        if (target && pt.metaObject() && !target->metaObject()->inherits(pt.metaObject()))
          KvRt::error(QStringLiteral("Niezgodny argument %1 wywołania %2").arg(k + 1).arg(name), QStringLiteral("EInvalidCast"));
        conv.append(QVariant(pt, &target));
        continue;
      }
      if (pt.id() != QMetaType::QVariant && v.metaType() != pt && !v.convert(pt))
        KvRt::error(QStringLiteral("Niezgodny argument %1 wywołania %2").arg(k + 1).arg(name),
                    QStringLiteral("EVariantTypeCastError"));
      conv.append(v);
    }
    QGenericArgument ga[10];
    for (int k = 0; k < conv.size(); ++k) {
      QMetaType pt = mm.parameterMetaType(k);
      ga[k] = pt.id() == QMetaType::QVariant ? QGenericArgument("QVariant", &conv[k])
                                              : QGenericArgument(pt.name(), conv[k].constData());
    }
    QMetaType rt = mm.returnMetaType();
    QVariant ret;
    QGenericReturnArgument gr;
    if (rt.isValid() && rt.id() != QMetaType::Void) {
      ret = QVariant(rt, nullptr);
      gr = rt.id() == QMetaType::QVariant ? QGenericReturnArgument("QVariant", &ret)
                                           : QGenericReturnArgument(rt.name(), ret.data());
    }
    if (!mm.invoke(o, Qt::DirectConnection, gr, ga[0], ga[1], ga[2], ga[3], ga[4], ga[5], ga[6], ga[7], ga[8], ga[9]))
      KvRt::error(QStringLiteral("Wywołanie %1 nie powiodło się").arg(name));
    return KvSv::fromVariant(ret);
  }
  KvRt::error(QStringLiteral("Brak metody %1 o liczbie argumentów %2").arg(name).arg(vals.size()));
}

// The receiver of a member call after its arguments or index were evaluated:
// they may have run code that freed it.
QObject* stillAlive(const QPointer<QObject>& guard, const QString& member) {
  if (!guard)
    KvRt::error(QStringLiteral("Obiekt został zwolniony podczas wywołania %1").arg(member),
                QStringLiteral("EAccessViolation"));
  return guard.data();
}

KvScriptValue callRegisteredMethod(KvFrame& f, QObject* o, const KvMemberRef& m, const QString& upper,
                                   std::vector<KvExprP>& args) {
  const KvScriptSignature* sig = m.member->signature.get();
  const QPointer<QObject> guard(o);
  std::vector<KvScriptValue> vals = evalArgs(f, sig, args);
  o = stillAlive(guard, m.member->name);
  KvScriptCallArgs ca(toVariants(vals), f.ctx->engine(), f.ctx->data->holder.get());
  QVariant r = m.member->method(o, m.cls, upper, ca);
  if (sig) {
    for (size_t i = 0; i < args.size() && i < sig->params.size(); ++i)
      if (sig->params[i].byRef()) vals[i] = KvSv::fromVariant(ca.value(int(i)));
    writeBack(f, sig, args, vals);
    if (!sig->isFunction) return {};
    return KvTypes::coerce(sig->resultType, KvSv::fromVariant(r));
  }
  return KvSv::fromVariant(r);
}

// The default indexed property of an instance's class chain.
KvMemberRef defaultProperty(KvScriptCtx& ctx, QObject* o) {
  KvMemberRef ref;
  auto c = ctx.classOf(o);
  for (int guard = 0; c && guard < 64; ++guard) {
    if (!c->defaultProperty().isEmpty()) {
      KvMemberCache cache;
      return cache.resolve(ctx, KvTypes::objectOf(c->name()), o, c->defaultProperty());
    }
    if (c->parentName().compare(c->name(), Qt::CaseInsensitive) == 0) break;
    c = ctx.findClass(c->parentName());
  }
  return ref;
}

KvScriptValue indexGet(KvScriptCtx& ctx, const KvScriptValue& base, std::vector<KvScriptValue>& idx) {
  if (base.t == KvVt::Object) {
    QObject* o = KvRt::objectOf(base, QStringLiteral("[]"));
    KvMemberRef ref = defaultProperty(ctx, o);
    if (ref.kind != KvMemberRef::Kind::Registered || ref.member->kind != KvScriptClass::MemberKind::IndexedProperty)
      KvRt::error(QStringLiteral("Klasa %1 nie ma właściwości domyślnej").arg(KvRt::classNameOf(o)));
    KvScriptCallArgs ca(toVariants(idx), ctx.engine(), ctx.data->holder.get());
    return KvSv::fromVariant(ref.member->method(o, ref.cls, ref.member->name.toUpper() + QStringLiteral(".GET"), ca));
  }
  KvScriptValue cur = base;
  for (const auto& i : idx) cur = elementOf(cur, i);
  return cur;
}

KvScriptValue elementOf(const KvScriptValue& base, const KvScriptValue& idx) {
  qint64 i = KvSv::toInt(idx);
  if (base.t == KvVt::String) {
    if (i < 1 || i > base.s.size()) KvRt::error(QStringLiteral("Błąd sprawdzania zakresu"), QStringLiteral("ERangeError"));
    return KvScriptValue::fromString(QString(base.s[qsizetype(i - 1)]));
  }
  if (base.t == KvVt::Array && base.a) {
    qint64 k = i - base.a->low;
    if (k < 0 || k >= qint64(base.a->items.size()))
      KvRt::error(QStringLiteral("Błąd sprawdzania zakresu"), QStringLiteral("ERangeError"));
    return base.a->items[size_t(k)];
  }
  if (base.t == KvVt::Array) KvRt::error(QStringLiteral("Błąd sprawdzania zakresu"), QStringLiteral("ERangeError"));
  KvRt::error(QStringLiteral("Wymagany typ tablicowy"), QStringLiteral("EVariantInvalidArgError"));
}

struct HandlingGuard {
  KvScriptCtx& ctx;
  HandlingGuard(KvScriptCtx& c, std::exception_ptr ep) : ctx(c) { ctx.handling.push_back(std::move(ep)); }
  ~HandlingGuard() { ctx.handling.pop_back(); }
};

}  // namespace

// --- expressions ------------------------------------------------------------

// Integer +, - and * without wrapping: past Int64 the variant rules decide.
std::unique_ptr<KvBinExpr> kvMakeBinExprOf(Op op, KvExprP l, KvExprP r);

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
  return combine(op, pa == &ta ? std::move(ta) : KvScriptValue(*pa), *pb);
}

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
    a.s += b.s;
    return a;
  }
  if ((a.t == KvVt::Array || b.t == KvVt::Array) && (op == Op::Add || op == Op::Sub || op == Op::Mul))
    return setOp(op, a, b);
  return KvSv::binary(op, a, b);
}

namespace {

template <Op O>
struct KvIntBinExpr final : KvBinExpr {
  KvIntBinExpr(KvExprP a, KvExprP b) : KvBinExpr(O, std::move(a), std::move(b)) {}
  KvScriptValue eval(KvFrame& f) override {
    if (pureInt) {
      qint64 v;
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
  bool evalInt(KvFrame& f, qint64& out) override {
    qint64 x, y;
    if (!kvIntOf(*l, f, x) || !kvIntOf(*r, f, y)) return false;
    if constexpr (O == Op::Add) return !__builtin_add_overflow(x, y, &out);
    if constexpr (O == Op::Sub) return !__builtin_sub_overflow(x, y, &out);
    if constexpr (O == Op::Mul) return !__builtin_mul_overflow(x, y, &out);
    if constexpr (O == Op::Mod || O == Op::IntDiv) {
      if (y == 0) KvRt::error(QStringLiteral("Dzielenie przez zero"), QStringLiteral("EDivByZero"));
      if (y == -1) out = O == Op::Mod ? 0 : qint64(0 - quint64(x));
      else out = O == Op::Mod ? x % y : x / y;
      return true;
    }
    return false;
  }
  bool evalBool(KvFrame& f) override {
    if constexpr (O == Op::Eq || O == Op::Ne || O == Op::Lt || O == Op::Gt || O == Op::Le || O == Op::Ge) {
      qint64 x, y;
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
      return KvScriptValue::fromInt(O == Op::Mod ? x % y : x / y);
    }
    return KvSv::binary(O, KvScriptValue::fromInt(x), KvScriptValue::fromInt(y));
  }
};

}  // namespace

std::unique_ptr<KvBinExpr> kvMakeBinExpr(Op op, KvExprP l, KvExprP r) {
  auto simple = [](const KvExpr& e) { return e.localSlot >= 0 || e.constValue || e.pureInt; };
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
    default: return std::make_unique<KvBinExpr>(op, std::move(l), std::move(r));
  }
}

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
    bool chars = lo.t == KvVt::String;
    qint64 a = chars ? (lo.s.isEmpty() ? 0 : lo.s[0].unicode()) : KvSv::toInt(lo);
    qint64 b = chars ? (hi.text().isEmpty() ? 0 : hi.text()[0].unicode()) : KvSv::toInt(hi);
    if (b < a) continue;
    if (quint64(b) - quint64(a) > 65535) KvRt::error(QStringLiteral("Zbyt duży zakres zbioru"), QStringLiteral("ERangeError"));
    for (qint64 k = a;; ++k) {
      out.push_back(chars ? KvScriptValue::fromString(QString(QChar(char16_t(k)))) : KvScriptValue::fromInt(k));
      if (k == b) break;
    }
  }
  return KvScriptValue::fromArray(std::move(out));
}

namespace {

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
  if (res.t == KvVt::Array && type && type->kind == KvTk::Set) return KvTypes::coerce(type, std::move(res));
  return res;
}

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
  return KvScriptValue::fromBool((KvSv::toInt(v) & KvSv::toInt(s)) != 0);
}

KvScriptValue KvIsExpr::eval(KvFrame& f) {
  KvScriptValue v = e->eval(f);
  QObject* o = KvSv::toObject(v);
  if (!isAs) return KvScriptValue::fromBool(o && KvRt::instanceIs(*f.ctx, o, className));
  if (o && !KvRt::instanceIs(*f.ctx, o, className))
    KvRt::error(QStringLiteral("Nieprawidłowe rzutowanie klasy"), QStringLiteral("EInvalidCast"));
  return KvScriptValue::fromObject(o);
}

KvScriptValue KvCastExpr::eval(KvFrame& f) {
  KvScriptValue v = e->eval(f);
  if (type->kind == KvTk::Char && v.t != KvVt::String)
    return KvScriptValue::fromString(QString(QChar(char16_t(KvSv::toInt(v)))));
  if ((type->kind == KvTk::Int || type->kind == KvTk::Enum) && v.t == KvVt::String && v.s.size() == 1)
    return KvScriptValue::fromInt(v.s[0].unicode());
  if ((type->kind == KvTk::Int) && v.t == KvVt::Bool) return KvScriptValue::fromInt(v.b ? 1 : 0);
  if (type->kind == KvTk::Int && v.t == KvVt::Object) return KvScriptValue::fromInt(KvSv::toInt(v));
  return KvTypes::coerce(type, std::move(v));
}

namespace {

// The item a replaced name stands for now, looked up from the engine that
// compiled the node; nullptr when that engine is gone.
KvItemP lookupAgain(const std::weak_ptr<KvScriptEngineData>& owner, const QString& upper) {
  auto d = owner.lock();
  return d ? d->lookup(upper) : nullptr;
}

// Whether code compiled for `old` can call `now` with `args`.
bool callFits(const KvScriptSignature& now, const std::vector<KvExprP>& args) {
  if (args.size() > now.params.size() || int(args.size()) < now.minArgs()) return false;
  for (size_t i = 0; i < args.size(); ++i)
    if (now.params[i].byRef() && !args[i]->assignable()) return false;
  return true;
}

}  // namespace

void KvCellExpr::rebind() {
  KvItemP it = lookupAgain(owner, upper);
  if (!it || !it->cell)
    KvRt::error(QStringLiteral("Identyfikator '%1' już nie istnieje (skrypt został zmieniony)").arg(upper));
  if (!it->cell->readOnly != writable && writable)
    KvRt::error(QStringLiteral("Identyfikator '%1' nie jest już zmienną").arg(upper));
  cell = it->cell;
}

void KvCellExpr::assign(KvFrame&, KvScriptValue v) {
  KvVarCell& c = live();
  if (c.readOnly) KvRt::error(QStringLiteral("Nie można przypisać wartości do stałej '%1'").arg(upper));
  c.v = KvTypes::coerce(c.type, std::move(v));
}

// The body of a routine on a frame whose parameters are in place; shared by
// calls from script code (inlined there) and calls from the host.
KV_HOT KvScriptValue kvRunBody(KvScriptCtx& ctx, KvRoutine& r, KvScriptValue* cells, KvFrame* outer) {
  if (!r.defined || !r.body) [[unlikely]]
    KvRt::error(QStringLiteral("Procedura %1 nie ma treści").arg(r.name));
  if (ctx.depth >= ctx.maxDepth) [[unlikely]]
    KvRt::error(QStringLiteral("Przepełnienie stosu"), QStringLiteral("EStackOverflow"));
  struct DepthGuard {
    KvScriptCtx& c;
    explicit DepthGuard(KvScriptCtx& x) : c(x) { ++c.depth; }
    ~DepthGuard() { --c.depth; }
  } guard(ctx);
  const int line = ctx.line, col = ctx.col;
  const int np = int(r.sig->params.size());
  // Initial values of the locals, which follow the parameters.
  const KvScriptValue* init = r.slotInit.data();
  for (int i = np; i < r.nSlots; ++i)
    if (!init[i - np].isEmpty()) cells[i] = init[i - np];
  KvFrame fr{cells, &ctx, outer};
  kvExec(*r.body, fr);
  ctx.line = line;
  ctx.col = col;
  return r.resultSlot >= 0 ? std::move(cells[r.resultSlot]) : KvScriptValue();
}

KvScriptValue KvCallRoutineExpr::eval(KvFrame& f) {
  std::shared_ptr<KvUnit> keep;  // another engine's unit, alive for the time of the call
  if (foreign) {
    keep = foreignUnit.lock();
    auto item = foreignItem.lock();
    if (!keep || keep->stale || !item || item->stale) {
      // The other script was recompiled: the routine of the same name, if any.
      KvItemP now = lookupAgain(owner, name.toUpper());
      std::shared_ptr<KvUnit> unit = now && now->routine ? now->routine->unit.lock() : nullptr;
      if (!unit || !now->routine->defined)
        KvRt::error(QStringLiteral("Procedura '%1' już nie istnieje (jej skrypt został zmieniony)").arg(name));
      if (!callFits(*now->routine->sig, args) || now->routine->sig->isFunction != isFunction)
        KvRt::error(QStringLiteral("Procedura '%1' ma teraz inne parametry (jej skrypt został zmieniony)").arg(name));
      routine = now->routine.get();
      foreignUnit = unit;
      foreignItem = now;
      keep = std::move(unit);
    }
  }
  KvRoutine& r = *routine;
  const auto& params = r.sig->params;
  const size_t np = params.size();
  KvFrameStorage frame(std::max(r.nSlots, int(np)));
  KvScriptValue* cells = frame.cells();
  for (size_t i = 0; i < np; ++i) {
    const KvScriptParam& p = params[i];
    if (i < args.size()) {
      KvExpr& a = *args[i];
      qint64 v;
      if (p.mode == KvScriptParam::Mode::Out) cells[i] = KvTypes::initial(p.type);
      else if (kvIntOf(a, f, v)) cells[i] = KvTypes::coerce(p.type, KvScriptValue::fromInt(v));
      else cells[i] = KvTypes::coerce(p.type, a.eval(f));
    } else {
      cells[i] = p.defaultValue;
    }
  }
  KvFrame* link = nullptr;
  if (linkHops >= 0) {
    link = &f;
    for (int i = 0; i < linkHops; ++i) link = link->outer;
  }
  KvScriptValue res = kvRunBody(*f.ctx, r, cells, link);
  if (r.sig->hasByRef) [[unlikely]]
    for (size_t i = 0; i < args.size() && i < np; ++i)
      if (params[i].byRef()) args[i]->assign(f, std::move(cells[i]));
  return res;
}

KvScriptValue KvCallHostExpr::eval(KvFrame& f) {
  if (item->stale) [[unlikely]] {
    KvItemP now = lookupAgain(owner, upper);
    if (!now || !(now->handler || now->native) || !now->sig)
      KvRt::error(QStringLiteral("Funkcja '%1' już nie istnieje").arg(item->name));
    if (!callFits(*now->sig, args))
      KvRt::error(QStringLiteral("Funkcja '%1' ma teraz inne parametry").arg(item->name));
    item = now;
  }
  std::vector<KvScriptValue> vals = evalArgs(f, item->sig.get(), args);
  KvScriptValue r = KvRt::callFunction(*f.ctx, *item, vals);
  writeBack(f, item->sig.get(), args, vals);
  return r;
}

namespace {
// A typecast can name a class the object does not belong to: a member
// registered on that class must not get it, as its handler would take the
// object for what it is not. Checked at every use (objects of one Qt class can
// stand for different script classes).
void refuseOtherClass(KvScriptCtx& ctx, QObject* obj, const KvMemberRef& ref, const QString& name) {
  if (ref.kind == KvMemberRef::Kind::Registered && ref.cls && !KvRt::instanceIs(ctx, obj, ref.cls->name()))
    KvRt::error(QStringLiteral("Obiekt klasy %1 nie jest klasy %2 (składowa %3)")
                    .arg(KvRt::classNameOf(obj), ref.cls->name(), name),
                QStringLiteral("EInvalidCast"));
}
}  // namespace

const KvMemberRef& KvMemberCache::resolve(KvScriptCtx& ctx, const KvTypeP& staticType, QObject* obj,
                                          const QString& name) {
  const QMetaObject* m = obj->metaObject();
  auto* eo = qobject_cast<KvScriptExceptionObject*>(obj);
  QString dyn = eo ? eo->className() : QString();
  if (valid && meta == m && dyn == dynClass) {
    refuseOtherClass(ctx, obj, ref, name);
    return ref;
  }
  valid = false;
  ref = KvMemberRef();
  meta = m;
  dynClass = dyn;

  // A property registered on the class or an ancestor wins over a published
  // property of the same name: its registration says what scripts may do
  // with it (the data set's registered RecNo stays read-only although the
  // data set publishes a writable one). Otherwise, class by class, a
  // published property, a registered member, an invokable method.
  const auto parentOf = [&](const std::shared_ptr<KvScriptClass>& c) -> std::shared_ptr<KvScriptClass> {
    if (c->parentName().isEmpty() || c->parentName().compare(c->name(), Qt::CaseInsensitive) == 0) return nullptr;
    return ctx.findClass(c->parentName());
  };
  const auto takeRegistered = [&](const std::shared_ptr<KvScriptClass>& c, const KvScriptClass::Member* mem) {
    ref.kind = KvMemberRef::Kind::Registered;
    ref.member = mem;
    ref.cls = c.get();
    ref.keep = c;
  };
  auto searchChain = [&](std::shared_ptr<KvScriptClass> start) {
    int guard = 0;
    for (auto c = start; c && guard < 64; c = parentOf(c), ++guard)
      if (const auto* mem = c->findMember(name); mem && mem->kind == KvScriptClass::MemberKind::Property) {
        takeRegistered(c, mem);
        return true;
      }
    guard = 0;
    for (auto c = start; c && guard < 64; c = parentOf(c), ++guard) {
      const QMetaObject* cm = c->metaObject();
      if (cm && m->inherits(cm)) {
        QMetaProperty prop = findPropertyCi(cm, name);
        if (prop.isValid()) {
          ref.kind = KvMemberRef::Kind::MetaProperty;
          ref.prop = prop;
          return true;
        }
      }
      if (const auto* mem = c->findMember(name)) {
        takeRegistered(c, mem);
        return true;
      }
      if (cm && m->inherits(cm) && hasInvokableCi(cm, name)) {
        ref.kind = KvMemberRef::Kind::MetaMethod;
        ref.methodMeta = cm;
        return true;
      }
    }
    return false;
  };

  bool found = false;
  if (staticType && staticType->kind == KvTk::Object && !staticType->name.isEmpty())
    found = searchChain(ctx.findClass(staticType->name));
  if (!found) found = searchChain(ctx.classOf(obj));
  if (!found) {
    QMetaProperty prop = findPropertyCi(m, name);
    if (prop.isValid()) {
      ref.kind = KvMemberRef::Kind::MetaProperty;
      ref.prop = prop;
      found = true;
    } else if (hasInvokableCi(m, name)) {
      ref.kind = KvMemberRef::Kind::MetaMethod;
      ref.methodMeta = m;
      found = true;
    }
  }
  if (!found) {
    if (name.compare(QLatin1String("Free"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Destroy"), Qt::CaseInsensitive) == 0)
      ref.kind = KvMemberRef::Kind::Free;
    else if (name.compare(QLatin1String("ClassName"), Qt::CaseInsensitive) == 0)
      ref.kind = KvMemberRef::Kind::ClassName;
  }
  valid = true;
  refuseOtherClass(ctx, obj, ref, name);
  return ref;
}

KvScriptValue KvMemberExpr::eval(KvFrame& f) {
  KvScriptValue ov = obj->eval(f);
  if (ov.t == KvVt::Object && !ov.o && !ov.objSet && (upper == QLatin1String("FREE"))) return {};  // nil.Free
  QObject* o = KvRt::objectOf(ov, name);
  const KvMemberRef m = cache.resolve(*f.ctx, obj->type, o, name);
  switch (m.kind) {
    case KvMemberRef::Kind::MetaProperty:
      if (!args.empty()) KvRt::error(QStringLiteral("%1 jest właściwością, nie metodą").arg(name));
      return KvSv::fromVariant(m.prop.read(o));
    case KvMemberRef::Kind::MetaMethod: {
      const QPointer<QObject> guard(o);
      std::vector<KvScriptValue> vals;
      for (auto& a : args) vals.push_back(a->eval(f));
      return invokeMeta(stillAlive(guard, name), name, vals);
    }
    case KvMemberRef::Kind::Registered:
      switch (m.member->kind) {
        case KvScriptClass::MemberKind::Property:
          if (!args.empty()) KvRt::error(QStringLiteral("%1 jest właściwością, nie metodą").arg(name));
          return m.member->getter ? KvTypes::coerce(KvTypes::builtin(m.member->typeName),
                                                    KvSv::fromVariant(m.member->getter(o, m.cls, upper)))
                                  : KvScriptValue();
        case KvScriptClass::MemberKind::Method: return callRegisteredMethod(f, o, m, upper, args);
        case KvScriptClass::MemberKind::IndexedProperty:
          KvRt::error(QStringLiteral("Właściwość %1 wymaga indeksu").arg(name));
        case KvScriptClass::MemberKind::Constructor:
          KvRt::error(QStringLiteral("Konstruktor %1 wywołany na obiekcie").arg(name));
      }
      break;
    case KvMemberRef::Kind::Free: KvRt::freeObject(o); return {};
    case KvMemberRef::Kind::ClassName: return KvScriptValue::fromString(KvRt::classNameOf(o));
    case KvMemberRef::Kind::None: break;
  }
  KvRt::error(QStringLiteral("Nieznana składowa '%1' klasy %2").arg(name, KvRt::classNameOf(o)));
}

void KvMemberExpr::assign(KvFrame& f, KvScriptValue v) {
  KvScriptValue ov = obj->eval(f);
  QObject* o = KvRt::objectOf(ov, name);
  const KvMemberRef m = cache.resolve(*f.ctx, obj->type, o, name);
  if (m.kind == KvMemberRef::Kind::MetaProperty) {
    // The object's name is the host's (lookups and streaming use it): read-only.
    if (!m.prop.isWritable() || m.prop.enclosingMetaObject() == &QObject::staticMetaObject)
      KvRt::error(QStringLiteral("Właściwość %1 jest tylko do odczytu").arg(name));
    const QMetaType pt = m.prop.metaType();
    if (v.t == KvVt::Array && ((pt.flags() & QMetaType::IsEnumeration) || pt.id() == QMetaType::Int ||
                               pt.id() == QMetaType::UInt || pt.id() == QMetaType::LongLong)) {
      // A set of ordinals for a host set property: bit k for the member of ordinal k.
      quint64 mask = 0;
      if (v.a)
        for (const auto& e : v.a->items) {
          const qint64 k = KvSv::toInt(e);
          if (k < 0 || k > 63) KvRt::error(QStringLiteral("Przekroczenie zakresu"), QStringLiteral("ERangeError"));
          mask |= quint64(1) << k;
        }
      v = KvScriptValue::fromInt(qint64(mask));
    }
    QVariant qv = KvSv::toVariant(v);
    if (pt.id() == QMetaType::QVariant) {
      qv = QVariant::fromValue(qv);
    } else if (pt.flags() & QMetaType::PointerToQObject) {
      // An object (or nil) for a property typed with a QObject class: checked, then
      // passed as a pointer of the property's own type.
      QObject* target = KvSv::toObject(v);
      if (target && pt.metaObject() && !target->metaObject()->inherits(pt.metaObject()))
        KvRt::error(QStringLiteral("Incompatible types: Oczekiwano %1, a znaleziono %2")
                        .arg(QString::fromLatin1(pt.metaObject()->className()), KvRt::classNameOf(target)),
                    QStringLiteral("EInvalidCast"));
      qv = QVariant(pt, &target);
    }
    if (!m.prop.write(o, qv))
      KvRt::error(QStringLiteral("Nie można przypisać %1 do właściwości %2").arg(KvSv::typeName(v), name),
                  QStringLiteral("EVariantTypeCastError"));
    return;
  }
  if (m.kind == KvMemberRef::Kind::Registered && m.member->kind == KvScriptClass::MemberKind::Property) {
    if (!m.member->setter) KvRt::error(QStringLiteral("Właściwość %1 jest tylko do odczytu").arg(name));
    m.member->setter(o, m.cls, upper, KvSv::toVariant(v));
    return;
  }
  if (m.kind == KvMemberRef::Kind::None)
    KvRt::error(QStringLiteral("Nieznana składowa '%1' klasy %2").arg(name, KvRt::classNameOf(o)));
  KvRt::error(QStringLiteral("Nie można przypisać wartości do %1").arg(name));
}

KvExpr* KvWithMemberExpr::pick(KvFrame& f) {
  for (auto& m : members) {
    const KvScriptValue* v = m->obj->peek(f);
    QObject* o = v ? KvSv::toObject(*v) : nullptr;
    if (o && m->servedBy(*f.ctx, o)) return m.get();
  }
  if (outside) return outside.get();
  KvRt::error(QStringLiteral("Nieznany identyfikator: '%1'").arg(name));
}

KvScriptValue KvMemberIndexExpr::eval(KvFrame& f) {
  KvScriptValue ov = obj->eval(f);
  QObject* o = KvRt::objectOf(ov, name);
  const KvMemberRef m = cache.resolve(*f.ctx, obj->type, o, name);
  const QPointer<QObject> guard(o);
  std::vector<KvScriptValue> idx;
  for (auto& e : index) idx.push_back(e->eval(f));
  o = stillAlive(guard, name);
  if (m.kind == KvMemberRef::Kind::Registered && m.member->kind == KvScriptClass::MemberKind::IndexedProperty) {
    KvScriptCallArgs ca(toVariants(idx), f.ctx->engine(), f.ctx->data->holder.get());
    return KvSv::fromVariant(m.member->method(o, m.cls, upper + QStringLiteral(".GET"), ca));
  }
  KvScriptValue base;
  if (m.kind == KvMemberRef::Kind::MetaProperty) base = KvSv::fromVariant(m.prop.read(o));
  else if (m.kind == KvMemberRef::Kind::Registered && m.member->kind == KvScriptClass::MemberKind::Property &&
           m.member->getter)
    base = KvSv::fromVariant(m.member->getter(o, m.cls, upper));
  else if (m.kind == KvMemberRef::Kind::Registered && m.member->kind == KvScriptClass::MemberKind::Method) {
    std::vector<KvExprP> none;
    base = callRegisteredMethod(f, o, m, upper, none);
  } else
    KvRt::error(QStringLiteral("Nieznana składowa '%1' klasy %2").arg(name, KvRt::classNameOf(o)));
  return indexGet(*f.ctx, base, idx);
}

void KvMemberIndexExpr::assign(KvFrame& f, KvScriptValue v) {
  KvScriptValue ov = obj->eval(f);
  QObject* o = KvRt::objectOf(ov, name);
  const KvMemberRef m = cache.resolve(*f.ctx, obj->type, o, name);
  const QPointer<QObject> guard(o);
  std::vector<KvScriptValue> idx;
  for (auto& e : index) idx.push_back(e->eval(f));
  o = stillAlive(guard, name);
  if (m.kind == KvMemberRef::Kind::Registered && m.member->kind == KvScriptClass::MemberKind::IndexedProperty) {
    if (m.member->readOnly) KvRt::error(QStringLiteral("Właściwość %1 jest tylko do odczytu").arg(name));
    QVariantList list = toVariants(idx);
    list.append(KvSv::toVariant(v));
    KvScriptCallArgs ca(std::move(list), f.ctx->engine(), f.ctx->data->holder.get());
    m.member->method(o, m.cls, upper + QStringLiteral(".SET"), ca);
    return;
  }
  KvScriptValue base;
  if (m.kind == KvMemberRef::Kind::MetaProperty) base = KvSv::fromVariant(m.prop.read(o));
  else if (m.kind == KvMemberRef::Kind::Registered && m.member->kind == KvScriptClass::MemberKind::Property &&
           m.member->getter)
    base = KvSv::fromVariant(m.member->getter(o, m.cls, upper));
  if (base.t != KvVt::Object) KvRt::error(QStringLiteral("Nie można przypisać wartości do %1[]").arg(name));
  QObject* inner = KvRt::objectOf(base, name);
  KvMemberRef def = defaultProperty(*f.ctx, inner);
  if (def.kind != KvMemberRef::Kind::Registered || def.member->readOnly)
    KvRt::error(QStringLiteral("Nie można przypisać wartości do %1[]").arg(name));
  QVariantList list = toVariants(idx);
  list.append(KvSv::toVariant(v));
  KvScriptCallArgs ca(std::move(list), f.ctx->engine(), f.ctx->data->holder.get());
  def.member->method(inner, def.cls, def.member->name.toUpper() + QStringLiteral(".SET"), ca);
}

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
  for (const auto& iv : idx) {
    if (!cur || cur->t != KvVt::Array || !cur->a) return nullptr;
    qint64 i = KvSv::toInt(iv);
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
  return walkElements(base->ref(f), idx);
}

void KvIndexExpr::assign(KvFrame& f, KvScriptValue v) {
  std::vector<KvScriptValue> idx;
  idx.reserve(index.size());
  for (auto& e : index) idx.push_back(e->eval(f));
  KvScriptValue* b = base->ref(f);
  if (b && b->t == KvVt::Array) {
    KvScriptValue* cell = walkElements(b, idx);
    if (!cell) KvRt::error(QStringLiteral("Wymagany typ tablicowy"));
    *cell = KvTypes::coerce(type, std::move(v));
    return;
  }
  if (b && b->t == KvVt::String && idx.size() == 1) {
    qint64 i = KvSv::toInt(idx[0]);
    if (i < 1 || i > b->s.size()) KvRt::error(QStringLiteral("Błąd sprawdzania zakresu"), QStringLiteral("ERangeError"));
    QString c = KvSv::toStr(v);
    b->s[qsizetype(i - 1)] = c.isEmpty() ? QChar() : c[0];
    return;
  }
  KvScriptValue bv = b ? *b : base->eval(f);
  if (bv.t != KvVt::Object) KvRt::error(QStringLiteral("Nie można przypisać wartości do lewej strony"));
  QObject* o = KvRt::objectOf(bv, QStringLiteral("[]"));
  KvMemberRef def = defaultProperty(*f.ctx, o);
  if (def.kind != KvMemberRef::Kind::Registered || def.member->kind != KvScriptClass::MemberKind::IndexedProperty)
    KvRt::error(QStringLiteral("Klasa %1 nie ma właściwości domyślnej").arg(KvRt::classNameOf(o)));
  if (def.member->readOnly) KvRt::error(QStringLiteral("Właściwość %1 jest tylko do odczytu").arg(def.member->name));
  QVariantList list = toVariants(idx);
  list.append(KvSv::toVariant(v));
  KvScriptCallArgs ca(std::move(list), f.ctx->engine(), f.ctx->data->holder.get());
  def.member->method(o, def.cls, def.member->name.toUpper() + QStringLiteral(".SET"), ca);
}

KvScriptValue KvConstructExpr::eval(KvFrame& f) {
  auto cls = f.ctx->findClass(className);
  if (!cls) KvRt::error(QStringLiteral("Nieznana klasa %1").arg(className));
  const KvScriptClass::Member* ctor = nullptr;
  auto c = cls;
  for (int guard = 0; c && guard < 64 && !ctor; ++guard) {
    const auto* mem = c->findMember(ctorName);
    if (mem && mem->kind == KvScriptClass::MemberKind::Constructor) ctor = mem;
    if (ctor || c->parentName().compare(c->name(), Qt::CaseInsensitive) == 0) break;
    c = f.ctx->findClass(c->parentName());
  }
  QObject* o = nullptr;
  if (ctor) {
    const KvScriptSignature* sig = ctor->signature.get();
    std::vector<KvScriptValue> vals = evalArgs(f, sig, args);
    KvScriptCallArgs ca(toVariants(vals), f.ctx->engine(), f.ctx->data->holder.get());
    // The handler gets the class the script named, so one constructor serves its descendants.
    QVariant r = ctor->method(nullptr, cls.get(), ctorName.toUpper(), ca);
    o = KvSv::toObject(KvSv::fromVariant(r));
  } else if (cls->metaObject() && cls->metaObject()->constructorCount() > 0 && args.empty()) {
    o = cls->metaObject()->newInstance();
  } else {
    KvRt::error(QStringLiteral("Klasa %1 nie ma konstruktora %2").arg(className, ctorName));
  }
  if (o && !o->parent()) KvRt::adopt(*f.ctx->data, o);
  return KvScriptValue::fromObject(o);
}

KvScriptValue KvIntrinsicExpr::eval(KvFrame& f) {
  KvScriptValue v = arg->eval(f);
  switch (fn) {
    case Fn::Length:
      if (v.t == KvVt::String) return KvScriptValue::fromInt(v.s.size());
      if (v.t == KvVt::Array) return KvScriptValue::fromInt(v.a ? qint64(v.a->items.size()) : 0);
      if (v.isEmpty() || v.isNull()) return KvScriptValue::fromInt(0);
      return KvScriptValue::fromInt(KvSv::toStr(v).size());
    case Fn::High:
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
      if (v.t == KvVt::Int) return KvScriptValue::fromBool(v.i != 0);
      return KvScriptValue::fromBool(!(v.isEmpty() || v.isNull()));
    case Fn::Succ:
    case Fn::Pred: {
      qint64 d = fn == Fn::Succ ? 1 : -1;
      if (v.t == KvVt::String && v.s.size() == 1) return KvScriptValue::fromString(QString(QChar(char16_t(v.s[0].unicode() + d))));
      if (v.t == KvVt::Bool) {
        if (v.b == (d > 0)) KvRt::error(QStringLiteral("Przekroczenie zakresu"), QStringLiteral("ERangeError"));
        return KvScriptValue::fromBool(d > 0);
      }
      return KvScriptValue::fromInt(qint64(quint64(KvSv::toInt(v)) + quint64(d)));
    }
  }
  return {};
}

// --- statements -------------------------------------------------------------

KvFlow KvAppendStmt::exec(KvFrame& f) {
  kvMark(f, this);
  KvScriptValue r = value->eval(f);
  KvScriptValue* p = target->ref(f);
  if (p && p->t == KvVt::String && r.t == KvVt::String) {
    p->s += r.s;
    return KvFlow::Normal;
  }
  qint64 added = 0;
  if (p && p->t == KvVt::Int && r.t == KvVt::Int && !__builtin_add_overflow(p->i, r.i, &added)) {
    p->i = added;
    return KvFlow::Normal;
  }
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
  KvScriptValue a = from->eval(f);
  KvScriptValue b = to->eval(f);
  bool chars = a.t == KvVt::String && a.s.size() == 1;
  const bool bools = a.t == KvVt::Bool || (var->type && var->type->kind == KvTk::Bool);
  auto ordinal = [&](const KvScriptValue& v) -> qint64 {
    if (chars) return v.text().isEmpty() ? 0 : v.text()[0].unicode();
    if (bools) return v.t == KvVt::Bool ? (v.b ? 1 : 0) : (KvSv::toBool(v) ? 1 : 0);  // False < True
    return KvSv::toInt(v);
  };
  qint64 x = ordinal(a);
  qint64 y = ordinal(b);
  KvScriptValue* p = var->ref(f);
  if (!p) KvRt::error(QStringLiteral("Nieprawidłowa zmienna pętli"));
  if (down ? x < y : x > y) return KvFlow::Normal;
  for (qint64 i = x;; down ? --i : ++i) {  // stops at y itself, so y = High(Int64) cannot overflow
    if (chars) *p = KvScriptValue::fromString(QString(QChar(char16_t(i))));
    else if (bools) *p = KvScriptValue::fromBool(i != 0);
    else if (p->t == KvVt::Int) p->i = i;
    else *p = KvScriptValue::fromInt(i);
    KvFlow fl = body ? kvExec(*body, f) : KvFlow::Normal;
    if (fl == KvFlow::Break) break;
    if (fl == KvFlow::Exit) return fl;
    if (i == y) break;
  }
  return KvFlow::Normal;
}

KvFlow KvWhileStmt::exec(KvFrame& f) {
  kvMark(f, this);
  while (cond->evalBool(f)) {
    KvFlow fl = body ? kvExec(*body, f) : KvFlow::Normal;
    if (fl == KvFlow::Break) break;
    if (fl == KvFlow::Exit) return fl;
  }
  return KvFlow::Normal;
}

KvFlow KvRepeatStmt::exec(KvFrame& f) {
  kvMark(f, this);
  for (;;) {
    for (auto& s : body) {
      KvFlow fl = s->exec(f);
      if (fl == KvFlow::Break) return KvFlow::Normal;
      if (fl == KvFlow::Exit) return fl;
      if (fl == KvFlow::Continue) break;
    }
    if (cond->evalBool(f)) break;
  }
  return KvFlow::Normal;
}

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
      if (!KvRt::instanceIs(*f.ctx, eo, h.className)) continue;
      if (h.slot >= 0) f.cells[h.slot] = KvScriptValue::fromObject(eo);
      HandlingGuard guard(*f.ctx, ep);
      return h.body ? h.body->exec(f) : KvFlow::Normal;
    }
    if (otherwise.empty()) std::rethrow_exception(ep);
  }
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
  f.ctx->depth = depth;
  for (auto& s : fin) {
    KvFlow ff = s->exec(f);
    if (ff != KvFlow::Normal) break;
  }
  if (ep) std::rethrow_exception(ep);
  return fl;
}

KvFlow KvRaiseStmt::exec(KvFrame& f) {
  kvMark(f, this);
  if (!e) {
    if (f.ctx->handling.empty()) KvRt::error(QStringLiteral("Ponowne zgłoszenie wyjątku poza jego obsługą"));
    std::rethrow_exception(f.ctx->handling.back());
  }
  KvScriptValue v = e->eval(f);
  QObject* o = KvSv::toObject(v);
  auto* eo = qobject_cast<KvScriptExceptionObject*>(o);
  if (!eo) KvRt::error(QStringLiteral("Zgłosić można tylko obiekt wyjątku"));
  std::shared_ptr<KvScriptExceptionObject> sp = eo->weak_from_this().lock();
  if (!sp) {
    eo->setParent(nullptr);
    sp = std::shared_ptr<KvScriptExceptionObject>(eo);
  }
  throw KvScriptRaised(std::move(sp));
}

KvFlow KvWithStmt::exec(KvFrame& f) {
  kvMark(f, this);
  for (auto& [slot, e] : objects) f.cells[slot] = e->eval(f);
  return body ? body->exec(f) : KvFlow::Normal;
}

KvFlow KvIncStmt::exec(KvFrame& f) {
  kvMark(f, this);
  qint64 d = delta ? KvSv::toInt(delta->eval(f)) : 1;
  if (dec) d = -d;
  KvScriptValue* p = target->ref(f);
  if (p && p->t == KvVt::Int) {
    p->i = qint64(quint64(p->i) + quint64(d));
    return KvFlow::Normal;
  }
  KvScriptValue cur = p ? *p : target->eval(f);
  if (cur.t == KvVt::String && cur.s.size() == 1)
    target->assign(f, KvScriptValue::fromString(QString(QChar(char16_t(cur.s[0].unicode() + d)))));
  else
    target->assign(f, KvSv::binary(Op::Add, cur, KvScriptValue::fromInt(d)));
  return KvFlow::Normal;
}

KvFlow KvIncludeStmt::exec(KvFrame& f) {
  kvMark(f, this);
  KvScriptValue e = elem->eval(f);
  KvScriptValue cur = target->eval(f);
  const KvTypeP& t = target->type;
  const bool members = cur.t == KvVt::Array || (t && t->kind == KvTk::Set && t->elem);
  KvScriptValue one = members ? KvScriptValue::fromArray({e}) : e;  // a host set's member is its bit
  target->assign(f, KvSetBinExpr::apply(exclude ? Op::Sub : Op::Add, cur, one));
  return KvFlow::Normal;
}

KvFlow KvSetLengthStmt::exec(KvFrame& f) {
  kvMark(f, this);
  qint64 n = KvSv::toInt(length->eval(f));
  if (n < 0) n = 0;
  if (n > (qint64(1) << 26)) KvRt::error(QStringLiteral("Błąd sprawdzania zakresu"), QStringLiteral("ERangeError"));
  KvScriptValue* p = target->ref(f);
  if (!p) KvRt::error(QStringLiteral("Wymagana zmienna"));
  KvTypeP t = target->type;
  if (p->t == KvVt::String || (t && (t->kind == KvTk::String || t->kind == KvTk::Char))) {
    QString s = p->t == KvVt::String ? p->s : QString();
    s.resize(qsizetype(n), QChar(u' '));
    *p = KvScriptValue::fromString(std::move(s));
    return KvFlow::Normal;
  }
  if (p->t != KvVt::Array || !p->a) *p = KvScriptValue::fromArray({});
  detach(*p);
  KvTypeP elem = t && t->kind == KvTk::Array ? t->elem : KvTypes::variant();
  p->a->items.resize(size_t(n), KvTypes::initial(elem));
  return KvFlow::Normal;
}

// --- run-time services ----------------------------------------------------

namespace KvRt {

void error(const QString& message, const QString& className) { throw KvScriptError(message, className); }

KvScriptValue runFrame(KvScriptCtx& ctx, KvRoutine& r, KvScriptValue* cells, KvFrame* outer) {
  return kvRunBody(ctx, r, cells, outer);
}

KvScriptValue callRoutine(KvScriptCtx& ctx, KvRoutine& r, KvScriptValue* args, int count) {
  const int np = int(r.sig->params.size());
  KvFrameStorage frame(std::max(r.nSlots, np));
  KvScriptValue* cells = frame.cells();
  for (int i = 0; i < np && i < count; ++i) cells[i] = std::move(args[i]);
  KvScriptValue res = runFrame(ctx, r, cells);
  for (int i = 0; i < np && i < count; ++i) args[i] = std::move(cells[i]);
  return res;
}

KvScriptValue callFunction(KvScriptCtx& ctx, const KvScriptItem& item, std::vector<KvScriptValue>& args) {
  if (item.native) return item.native(ctx, args.data(), int(args.size()));
  const KvScriptSignature* sig = item.sig.get();
  KvScriptCallArgs ca(toVariants(args), ctx.engine(), ctx.data->holder.get());
  QVariant r = item.handler(nullptr, nullptr, sig ? sig->name.toUpper() : item.name.toUpper(), ca);
  if (sig)
    for (size_t i = 0; i < args.size() && i < sig->params.size(); ++i)
      if (sig->params[i].byRef()) args[i] = KvSv::fromVariant(ca.value(int(i)));
  if (sig && !sig->isFunction) return {};
  return KvTypes::coerce(sig ? sig->resultType : KvTypeP(), KvSv::fromVariant(r));
}

QString classNameOf(const QObject* obj) {
  if (!obj) return QStringLiteral("nil");
  if (auto* eo = qobject_cast<const KvScriptExceptionObject*>(obj)) return eo->className();
  QVariant own = obj->property("kvScriptClass");
  if (own.isValid()) return own.toString();
  return QString::fromLatin1(obj->metaObject()->className());
}

bool instanceIs(KvScriptCtx& ctx, const QObject* obj, const QString& className) {
  if (!obj) return false;
  if (className.compare(QLatin1String("TObject"), Qt::CaseInsensitive) == 0) return true;
  auto target = ctx.findClass(className);
  if (target && target->metaObject() && obj->metaObject()->inherits(target->metaObject())) return true;
  auto walk = [&](QString name) {
    for (int guard = 0; guard < 64 && !name.isEmpty(); ++guard) {
      if (name.compare(className, Qt::CaseInsensitive) == 0) return true;
      auto c = ctx.findClass(name);
      if (!c || c->parentName().compare(name, Qt::CaseInsensitive) == 0) return false;
      name = c->parentName();
    }
    return false;
  };
  if (auto* eo = qobject_cast<const KvScriptExceptionObject*>(obj)) return walk(eo->className());
  if (auto c = ctx.classOf(obj); c && walk(c->name())) return true;
  for (const QMetaObject* m = obj->metaObject(); m; m = m->superClass())
    if (walk(QString::fromLatin1(m->className()))) return true;
  return false;
}

bool isScriptOwned(const QObject* obj) {
  return obj && dynamic_cast<const KvScriptOwnedObjects*>(obj->parent()) != nullptr;
}

bool adopt(KvScriptEngineData& data, QObject* obj) {
  if (!obj || obj->parent() || !data.holder) return false;
  obj->setParent(data.holder.get());
  return true;
}

void freeObject(QObject* obj) {
  if (isScriptOwned(obj)) delete obj;
}

QObject* objectOf(const KvScriptValue& v, const QString& member) {
  QObject* o = KvSv::toObject(v);
  if (!o) error(QStringLiteral("Obiekt jest nil (%1)").arg(member), QStringLiteral("EAccessViolation"));
  return o;
}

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
